#pragma once

// The main window shown offscreen with a sample project open, for the tests of editing commands: settings in
// folders of their own, Russian texts, every message box answered with OK.

#include "PrefsFixture.h"
#include "TGR32_CorePage.h"
#include "TGR32_CoreProject.h"
#include "TGR32_LayerCollection.h"
#include "TGR32_PictureLayer.h"
#include "TMainThemes.h"
#include "TWPlimsorMain.h"
#include "TZelMessageBox.h"
#include "TZelSon.h"

#include <QStandardPaths>
#include <QTest>

#include <memory>

class EditWindowFixture : public PrefsFixture
{
protected:
    // The sample of tests/data/projects/ to open.
    virtual const char* ProjectName() const { return "collage.zpj"; }

    void SetUp() override
    {
        PrefsFixture::SetUp();
        QStandardPaths::setTestModeEnabled(true);
        TMainThemes::WriteSetting(QStringLiteral("Language"), QStringLiteral("Language/Rus"));
        TZelMessageBox::Answerer() = [](const TZelMessageBox::TRequest&) { return TZelMessageBox::idOk; };
        Window = std::make_unique<TWPlimsorMain>();
        Window->resize(1000, 700);
        Window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Window.get()));
        ASSERT_TRUE(Window->DoOpenProject(QStringLiteral(PLIMSOR_TEST_FIXTURES "/projects/") +
                                          QString::fromLatin1(ProjectName())));
    }

    void TearDown() override
    {
        Window.reset();
        TZelMessageBox::Answerer() = nullptr;
        QStandardPaths::setTestModeEnabled(false);
        PrefsFixture::TearDown();
    }

    TGR32_CoreProject& Project() const { return Window->Project(); }

    // The active page's first photo layer that is not deleted; null when it has none.
    TGR32_PictureLayer* FirstPhoto() const
    {
        const TGR32_LayerCollection& layers = Project().ActivePage()->Layers();
        for (int i = 0; i < layers.Count(); ++i)
            if (auto* picture = dynamic_cast<TGR32_PictureLayer*>(layers.Items(i)); picture && !picture->Deleted())
                return picture;
        return nullptr;
    }

    // The project's tags as a file would hold them.
    QByteArray Tags() const
    {
        TZelSon son;
        Project().SaveSonTags(son.Root());
        return son.SaveToData();
    }

    std::unique_ptr<TWPlimsorMain> Window;
};
