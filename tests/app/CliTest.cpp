/*
 * Tests the basics of the command-line program: version and help output, a lossless round trip of
 * a tag tree through son dump and son build, and the exit codes and stderr messages for wrong use
 * and bad input. Exit code 1 marks usage mistakes, 2 input that cannot be read or parsed, and 3
 * output that cannot be written.
 */
#include "CliRunner.h"
#include "SonFixtures.h"
#include "TZelSon.h"
#include "TestSupport.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(PlimsorCli, RunsWithoutADisplay)
{
    // --version writes a line starting with "plimsor-cli " to stdout and nothing to stderr.
    const TCliResult v = RunCli({QStringLiteral("--version")});
    EXPECT_EQ(v.Code, 0) << v.Err.toStdString();
    EXPECT_TRUE(v.Out.startsWith("plimsor-cli ")) << v.Out.toStdString();
    EXPECT_TRUE(v.Err.isEmpty()) << v.Err.toStdString();

    const TCliResult h = RunCli({QStringLiteral("--help")});
    EXPECT_EQ(h.Code, 0);
    EXPECT_TRUE(h.Out.contains("son dump"));
}

TEST(PlimsorCli, SonDumpAndBuildRoundTripAwkwardValues)
{
    QTemporaryDir dir;
    TZelSon son;
    // The tree built by FillAwkwardTree is saved, dumped to text, rebuilt from that text and
    // compared with IsEqual, so the text form must carry every value unchanged.
    FillAwkwardTree(son);
    const QString original = dir.filePath(QStringLiteral("original.son"));
    ASSERT_TRUE(son.SaveTo(original));

    const TCliResult dump = RunCli({QStringLiteral("son"), QStringLiteral("dump"), original});
    ASSERT_EQ(dump.Code, 0) << dump.Err.toStdString();
    const QString text = dir.filePath(QStringLiteral("tree.txt"));
    {
        QFile f(text);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(dump.Out.toUtf8());
    }
    const QString rebuilt = dir.filePath(QStringLiteral("rebuilt.son"));
    const TCliResult build = RunCli({QStringLiteral("son"), QStringLiteral("build"), text, rebuilt});
    ASSERT_EQ(build.Code, 0) << build.Err.toStdString();

    TZelSon back;
    ASSERT_TRUE(back.LoadFrom(rebuilt));
    EXPECT_TRUE(back.Root()->IsEqual(*son.Root()));
}

TEST(PlimsorCli, ExitCodesAndMessages)
{
    QTemporaryDir dir;
    const QString bad = dir.filePath(QStringLiteral("bad.txt"));
    {
        QFile f(bad);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("Root\n  Child = \"unclosed\n");
    }
    const QString good = dir.filePath(QStringLiteral("good.txt"));
    {
        QFile f(good);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("Root\n");
    }
    const QString notUtf8 = dir.filePath(QStringLiteral("latin1.txt"));
    {
        QFile f(notUtf8);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("Root = caf\xe9\n");
    }
    struct Case {
        QStringList Args;
        int Code;
        const char* Message;
    };
    const Case cases[] = {
        {{}, 1, "Usage"},
        {{QStringLiteral("frobnicate")}, 1, "unknown command"},
        {{QStringLiteral("son")}, 1, "Usage"},
        {{QStringLiteral("son"), QStringLiteral("dump")}, 1, "son dump takes one FILE"},
        {{QStringLiteral("son"), QStringLiteral("dump"), dir.filePath(QStringLiteral("missing.son"))},
         2,
         "missing.son"},
        {{QStringLiteral("son"), QStringLiteral("dump"), bad}, 2, "bad.txt"},
        {{QStringLiteral("son"), QStringLiteral("build"), bad, dir.filePath(QStringLiteral("o.son"))}, 2, "line 2"},
        {{QStringLiteral("son"), QStringLiteral("build"), notUtf8, dir.filePath(QStringLiteral("o.son"))}, 2, "UTF-8"},
        {{QStringLiteral("son"), QStringLiteral("build"), good, dir.filePath(QStringLiteral("no/dir/o.son"))},
         3,
         "o.son"},
    };
    for (const Case& c : cases) {
        const TCliResult r = RunCli(c.Args);
        EXPECT_EQ(r.Code, c.Code) << c.Args.join(u' ').toStdString();
        EXPECT_TRUE(r.Err.contains(c.Message)) << c.Args.join(u' ').toStdString() << " -> " << r.Err.toStdString();
    }
    // The failed builds targeted o.son here, and none of them left that file behind.
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("o.son"))));
}
