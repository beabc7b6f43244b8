// plimsor-cli render --pages: page lists, file names, every file type, the PDF, and outputs that cannot be written.
#include "CliRunner.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

QString TwoPages()
{
    return FixtureDir() + QStringLiteral("/projects/two-pages.zpj");
}

QStringList Files(const QString& AFolder)
{
    return QDir(AFolder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

TCliResult Render(const QStringList& AArgs)
{
    return RunCli(QStringList{QStringLiteral("render"), TwoPages()} + AArgs);
}

// Runs a program of poppler-utils; empty when it is not installed.
QString Poppler(const QString& AProgram, const QStringList& AArgs)
{
    const QString path = QStandardPaths::findExecutable(AProgram);
    if (path.isEmpty())
        return QString();
    QProcess p;
    p.start(path, AArgs);
    p.waitForFinished();
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

TEST(CliExport, PageListsChooseThePagesAndTheirNames)
{
    const struct {
        const char* Pages;
        QStringList Files; // written, in the folder's name order
        QStringList Order; // the pages' sizes as progress shows them does not tell pages apart: compared by bytes
        bool LeftOut;
    } cases[] = {
        {"2,1", {"x_1.jpg", "x_2.jpg"}, {"x_2.jpg", "x_1.jpg"}, false},
        {"2,1,5-7", {"x_1.jpg", "x_2.jpg"}, {}, true},
        {"2-1", {"x_1.jpg", "x_2.jpg"}, {}, false},
        {"2", {"x.jpg"}, {}, false},                       // one page: exactly the chosen name
        {"1-999999999", {"x_1.jpg", "x_2.jpg"}, {}, true}, // clipped, not expanded to a billion pages
    };
    for (const auto& c : cases) {
        QTemporaryDir dir;
        const TCliResult r = Render({QStringLiteral("--pages"), QString::fromLatin1(c.Pages), QStringLiteral("--out"),
                                     dir.filePath(QStringLiteral("x.jpg"))});
        ASSERT_EQ(r.Code, 0) << c.Pages << r.Err.toStdString();
        EXPECT_EQ(Files(dir.path()), c.Files) << c.Pages;
        EXPECT_EQ(r.Err.contains(QStringLiteral("left out")), c.LeftOut) << c.Pages << r.Err.toStdString();
    }
    // The same page under the one-page name and the several-pages name is the same file.
    QTemporaryDir dir;
    ASSERT_EQ(Render({"--pages", "2", "--out", dir.filePath("one.jpg")}).Code, 0);
    ASSERT_EQ(Render({"--pages", "1,2", "--out", dir.filePath("two.jpg")}).Code, 0);
    EXPECT_EQ(ReadAll(dir.filePath("one.jpg")), ReadAll(dir.filePath("two_2.jpg")));
    EXPECT_NE(ReadAll(dir.filePath("one.jpg")), ReadAll(dir.filePath("two_1.jpg")));
}

TEST(CliExport, BadPageListsAreBadInputAndWriteNothing)
{
    for (const char* pages : {"", "0", "-3", "5-", "a-b", "1,,2", "999", "3-9"}) {
        QTemporaryDir dir;
        const TCliResult r = Render(
            {QStringLiteral("--pages"), QString::fromLatin1(pages), QStringLiteral("--out"), dir.filePath("x.jpg")});
        EXPECT_EQ(r.Code, 2) << "\"" << pages << "\"";
        EXPECT_TRUE(r.Err.startsWith(QStringLiteral("plimsor-cli: "))) << r.Err.toStdString();
        EXPECT_TRUE(Files(dir.path()).isEmpty()) << pages;
    }
    const struct {
        QStringList Args;
    } usage[] = {
        {{"--pages", "1", "--page", "1", "--out", "x.jpg"}},     // both ways of choosing
        {{"--pages", "1", "--out", "x.png", "--format", "jpg"}}, // the types disagree
        {{"--pages", "1", "--out", "x.txt"}},                    // not a type that is written
        {{"--pages", "1", "--out", "x.jpg", "--optimize", "maybe"}},
        {{"--pages", "1", "--out", "x.jpg", "--smoothing", "101"}},
        {{"--page", "all", "--out", "folder", "--format", "pdf"}}, // a PDF is one file
    };
    for (const auto& u : usage)
        EXPECT_EQ(Render(u.Args).Code, 1) << u.Args.join(' ').toStdString();
}

// Every type is written at the page's full size (400 x 300 at 96 dpi), whatever the extension's case.
TEST(CliExport, EveryFileTypeIsWritten)
{
    QTemporaryDir dir;
    const struct {
        const char* Name;
        QByteArray Magic;
    } cases[] = {{"a.jpg", "\xFF\xD8\xFF"}, {"a.JPEG", "\xFF\xD8\xFF"}, {"a.png", "\x89PNG"},  {"a.bmp", "BM"},
                 {"a.tif", "II*"},          {"a.gif", "GIF89a"},        {"a.pdf", "%PDF-1.4"}, {"a.tga", ""}};
    for (const auto& c : cases) {
        const QString file = dir.filePath(QString::fromLatin1(c.Name));
        const TCliResult r = Render({"--pages", "1", "--out", file});
        ASSERT_EQ(r.Code, 0) << c.Name << r.Err.toStdString();
        EXPECT_TRUE(ReadAll(file).startsWith(c.Magic)) << c.Name;
    }
    // TGA has no signature: its footer says what it is.
    EXPECT_TRUE(ReadAll(dir.filePath("a.tga")).endsWith(QByteArray("TRUEVISION-XFILE.\0", 18)));
    // "--format" names the type of a name without extension.
    ASSERT_EQ(Render({"--pages", "1,2", "--out", dir.filePath("book"), "--format", "pdf"}).Code, 0);
    EXPECT_TRUE(ReadAll(dir.filePath("book.pdf")).startsWith("%PDF"));
    // The JPEG settings reach the file.
    ASSERT_EQ(Render({"--pages", "1", "--out", dir.filePath("plain.jpg"), "--optimize", "off"}).Code, 0);
    ASSERT_EQ(Render({"--pages", "1", "--out", dir.filePath("smooth.jpg"), "--smoothing", "60"}).Code, 0);
    ASSERT_EQ(Render({"--pages", "1", "--out", dir.filePath("low.jpg"), "--quality", "20"}).Code, 0);
    const QByteArray base = ReadAll(dir.filePath("a.jpg"));
    EXPECT_GT(ReadAll(dir.filePath("plain.jpg")).size(), base.size());
    EXPECT_NE(ReadAll(dir.filePath("smooth.jpg")), base);
    EXPECT_LT(ReadAll(dir.filePath("low.jpg")).size(), base.size());
}

// One PDF for the chosen pages, checked with poppler's own tools where they are installed.
TEST(CliExport, PdfIsOneFileOfJpegPages)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Новый коллаж.pdf"));
    const TCliResult r = Render({"--pages", "2,1,2", "--out", file});
    ASSERT_EQ(r.Code, 0) << r.Err.toStdString();
    EXPECT_EQ(Files(dir.path()), QStringList{QStringLiteral("Новый коллаж.pdf")});
    const QString info = Poppler(QStringLiteral("pdfinfo"), {file});
    if (info.isEmpty())
        GTEST_SKIP() << "pdfinfo and pdfimages (poppler-utils) are not installed";
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+3\\n")))) << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Page size:\\s+300 x 225 pts\\n"))))
        << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Title:\\s+Новый коллаж\\n")))) << info.toStdString();
    const QStringList images =
        Poppler(QStringLiteral("pdfimages"), {QStringLiteral("-list"), file}).split(u'\n', Qt::SkipEmptyParts).mid(2);
    ASSERT_EQ(images.size(), 3);
    for (const QString& line : images)
        EXPECT_TRUE(line.contains(QRegularExpression(QStringLiteral("image\\s+400\\s+300\\s+rgb\\s+3\\s+8\\s+jpeg"))))
            << line.toStdString();
}

// Outputs that cannot be written: exit 3 with the reason, no partial file, and what was there stays as it was.
TEST(CliExport, UnwritableOutputsFailCleanly)
{
    QTemporaryDir dir;
    const QString keep = dir.filePath(QStringLiteral("keep.jpg"));
    ASSERT_TRUE(WriteAll(keep, "old bytes"));
    QDir(dir.path()).mkdir(QStringLiteral("folder.jpg"));
    // A read-only folder: made read-only where the permission holds, else (running as root) a file system that is.
    const QString readOnly = dir.filePath(QStringLiteral("ro"));
    QDir().mkpath(readOnly);
    QFile::setPermissions(readOnly, QFile::ReadOwner | QFile::ExeOwner);
    const bool permissionHolds = ::access(readOnly.toLocal8Bit().constData(), W_OK) != 0;
    const QString roTarget = permissionHolds ? readOnly + QStringLiteral("/x.pdf") : QStringLiteral("/proc/x.pdf");
    const struct {
        QStringList Args;
        const char* Says;
    } cases[] = {
        {{"--pages", "1", "--out", keep, "--width", "30000"}, "pixels; at most"}, // too large for any type
        {{"--pages", "1,2", "--out", dir.filePath("big.gif"), "--width", "30000"}, "pixels; at most"},
        {{"--pages", "1,2", "--out", dir.filePath("big.pdf"), "--width", "30000"}, "pixels; at most"},
        {{"--pages", "1", "--out", dir.filePath("folder.jpg")}, "it is a folder"},
        {{"--pages", "1", "--out", dir.filePath(".jpg")}, "no name before its extension"},
        {{"--pages", "1,2", "--out", roTarget}, "cannot write"},
        {{"--pages", "1", "--out", keep + QStringLiteral("/x.png")}, "cannot"}, // a file where a folder must be
    };
    for (const auto& c : cases) {
        const TCliResult r = Render(c.Args);
        EXPECT_EQ(r.Code, 3) << c.Args.join(' ').toStdString() << r.Err.toStdString();
        EXPECT_TRUE(r.Err.contains(QString::fromLatin1(c.Says))) << r.Err.toStdString();
        EXPECT_EQ(Files(dir.path()), QStringList{QStringLiteral("keep.jpg")}) << c.Args.join(' ').toStdString();
        EXPECT_EQ(ReadAll(keep), QByteArray("old bytes"));
    }
    EXPECT_TRUE(QDir(readOnly).entryList(QDir::Files | QDir::Hidden).isEmpty());
    QFile::setPermissions(readOnly, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// A disk that fills up while the file is written (a file size limit stands in for it: the write fails with EFBIG
// once the limit is reached) leaves the old file and no partial one.
TEST(CliExport, AFullDiskLeavesTheOldFile)
{
    QTemporaryDir dir;
    for (const char* name : {"keep.pdf", "keep.bmp"}) {
        const QString keep = dir.filePath(QString::fromLatin1(name));
        ASSERT_TRUE(WriteAll(keep, "old bytes"));
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("DISPLAY"));
        p.setProcessEnvironment(env);
        // 200 blocks of 512 bytes: room for the project's own files, not for the pages at 2000 pixels. SIGXFSZ is
        // ignored so that the write reports the error instead of ending the process.
        p.start(QStringLiteral("/bin/sh"),
                {QStringLiteral("-c"), QStringLiteral("trap '' XFSZ; ulimit -f 200; exec \"$0\" \"$@\""),
                 BinDir() + QStringLiteral("/plimsor-cli"), QStringLiteral("render"), TwoPages(),
                 QStringLiteral("--pages"), QStringLiteral("1,2"), QStringLiteral("--width"), QStringLiteral("2000"),
                 QStringLiteral("--out"), keep});
        ASSERT_TRUE(p.waitForFinished(60000));
        const QString err = QString::fromUtf8(p.readAllStandardError());
        EXPECT_EQ(p.exitCode(), 3) << name << err.toStdString();
        EXPECT_TRUE(err.contains(QStringLiteral("File too large"))) << err.toStdString();
        EXPECT_EQ(ReadAll(keep), QByteArray("old bytes")) << name;
    }
    EXPECT_EQ(Files(dir.path()), QStringList({QStringLiteral("keep.bmp"), QStringLiteral("keep.pdf")}));
}
