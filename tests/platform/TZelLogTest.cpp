/*
 * Checks that TZelLog writes nothing until a file named log.txt exists in its folder. Once it
 * does, each message is appended as a CRLF-ended UTF-8 line to a file named after the current day,
 * month and year.
 */
#include "TZelLog.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(TZelLog, WritesOnlyWhenSwitchedOnByLogTxt)
{
    QTemporaryDir dir;
    TZelLog::SetFolder(dir.path());
    TZelLog::Write(QStringLiteral("nobody asked"));
    EXPECT_TRUE(TZelLog::CurrentFile().isEmpty());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 0);

    // Creating an empty log.txt is what switches logging on; its content does not matter.
    QFile(dir.filePath(QStringLiteral("log.txt"))).open(QIODevice::WriteOnly);
    TZelLog::Write(QStringLiteral("TWTextStyle.ExecuteRefresh"));
    TZelLog::Write(QStringLiteral("Ошибка"));
    const QDate d = QDate::currentDate();
    const QString expected =
        dir.filePath(QStringLiteral("_log_%1.%2.%3.txt").arg(d.day()).arg(d.month()).arg(d.year()));
    EXPECT_EQ(TZelLog::CurrentFile(), expected);
    QFile f(expected);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(f.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral("_:TWTextStyle.ExecuteRefresh")));
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral("_:Ошибка")));
    // Resets the shared folder so later tests do not log into this temporary folder after it is
    // removed.
    TZelLog::SetFolder(QString());
}
