#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <gtest/gtest.h>

#include <ostream>

// Readable failure messages for texts. Internal linkage, so that other test files may print QString their own way.
static void PrintTo(const QString& AText, std::ostream* AStream)
{
    *AStream << '"' << AText.toStdString() << '"';
}

// Writes a file (folders made first).
inline void WriteLangFile(const QString& APath, const QByteArray& AContent)
{
    ASSERT_TRUE(QDir().mkpath(QFileInfo(APath).absolutePath()));
    QFile file(APath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(AContent);
}

// Collects what goes to the debug output while it lives.
class TDebugCapture
{
public:
    TDebugCapture()
    {
        Lines().clear();
        FPrevious = qInstallMessageHandler(&Handler);
    }
    ~TDebugCapture() { qInstallMessageHandler(FPrevious); }
    TDebugCapture(const TDebugCapture&) = delete;
    TDebugCapture& operator=(const TDebugCapture&) = delete;

    static QStringList& Lines()
    {
        static QStringList lines;
        return lines;
    }

private:
    static void Handler(QtMsgType AType, const QMessageLogContext&, const QString& AText)
    {
        if (AType == QtDebugMsg)
            Lines().append(AText);
    }
    QtMessageHandler FPrevious = nullptr;
};
