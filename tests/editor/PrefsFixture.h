#pragma once

// The environment of the settings, theme and language tests: the installation's data folder of the build as the
// base resource root, an empty user folder, the program settings in a folder of their own, and the language state
// (document, INI catalog) put back afterwards.

#include "TLangCatalog.h"
#include "TManagerFolder.h"
#include "TZel_Lang.h"

#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>

inline void PrintTo(const QString& AText, std::ostream* AStream)
{
    *AStream << '"' << AText.toStdString() << '"';
}

class PrefsFixture : public ::testing::Test
{
protected:
    static QString DataFolder() { return QStringLiteral(PLIMSOR_BIN_DIR "/Data"); }

    void SetUp() override
    {
        ASSERT_TRUE(User.isValid() && Settings.isValid());
        TManagerFolder& folders = TManagerFolder::Global();
        FOldBase = folders.BaseFolder();
        FOldAdvance = folders.AdvanceFolder();
        folders.SetBaseFolder({DataFolder()});
        folders.SetAdvanceFolder({User.path()});
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, Settings.path());
        FOldIniFolder = TLangCatalog::Instance().IniFolder();
        TLangCatalog::Instance().SetIniFolder(DataFolder() + QStringLiteral("/Lang"));
    }

    void TearDown() override
    {
        TManagerFolder& folders = TManagerFolder::Global();
        folders.SetBaseFolder(FOldBase);
        folders.SetAdvanceFolder(FOldAdvance);
        TLangCatalog::Instance().Clear();
        TLangCatalog::Instance().SetIniFolder(FOldIniFolder);
        TZel_Lang::Instance().Clear();
        TZel_Lang::Instance().ClearIgnoreList();
    }

    QTemporaryDir User;
    QTemporaryDir Settings;

private:
    QStringList FOldBase;
    QStringList FOldAdvance;
    QString FOldIniFolder;
};
