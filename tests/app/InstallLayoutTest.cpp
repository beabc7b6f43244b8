#include "CliRunner.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Installed, the programs sit in PREFIX/bin and their data in PREFIX/share/plimsor/Data, with no "Data" beside
// them: the data is still found.
TEST(InstallLayout, ProgramsInBinFindTheDataInShare)
{
    QTemporaryDir prefix;
    ASSERT_TRUE(QDir(prefix.path()).mkpath(QStringLiteral("bin")));
    ASSERT_TRUE(QDir(prefix.path()).mkpath(QStringLiteral("share/plimsor")));
    const QString cli = prefix.filePath(QStringLiteral("bin/plimsor-cli"));
    ASSERT_TRUE(QFile::copy(BinDir() + QStringLiteral("/plimsor-cli"), cli));
    ASSERT_TRUE(QFile::link(BinDir() + QStringLiteral("/Data"), prefix.filePath(QStringLiteral("share/plimsor/Data"))));

    QProcess p;
    p.start(cli,
            {QStringLiteral("presets"), QStringLiteral("--language"), QStringLiteral("Rus"), QStringLiteral("--json")});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    const QByteArray out = p.readAllStandardOutput();
    EXPECT_TRUE(out.contains("share/plimsor/Data/Language/Rus/Preset.son")) << out.left(300).toStdString();
}
