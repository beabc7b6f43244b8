// plimsor-cli info, render, pack and unpack on the sample projects of tests/data/projects.
#include "CliRunner.h"
#include "ImageCompare.h"
#include "TZelArchive.h"

#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

namespace {

// Path of a sample project in the projects folder of the fixtures.
QString Sample(const char* AName)
{
    return FixtureDir() + QStringLiteral("/projects/") + QString::fromLatin1(AName);
}

// Maps each file's path relative to AFolder, hidden files and subfolders included, to its bytes;
// std::map sorts by name, so two maps are equal only when the same names hold the same contents.
std::map<QString, QByteArray> FolderFiles(const QString& AFolder)
{
    std::map<QString, QByteArray> files;
    QDirIterator it(AFolder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        files[QDir(AFolder).relativeFilePath(path)] = f.readAll();
    }
    return files;
}

} // namespace

TEST(CliProject, InfoListsPagesLayersAndFiles)
{
    // The text form of info quotes each page caption, including the Cyrillic one, and reports no
    // missing files.
    const TCliResult text = RunCli({QStringLiteral("info"), Sample("two-pages.zpj")});
    ASSERT_EQ(text.Code, 0) << text.Err.toStdString();
    EXPECT_TRUE(text.Out.contains(QStringLiteral("Pages: 2")));
    EXPECT_TRUE(text.Out.contains(QStringLiteral("Page 1 \"Первая\": 400 x 300 px at 96 dpi")));
    EXPECT_TRUE(text.Out.contains(QStringLiteral("TGR32_ClipartLayer \"Clipart\"")));
    EXPECT_TRUE(text.Out.contains(QStringLiteral("Missing files: none")));

    const TCliResult json = RunCli({QStringLiteral("info"), Sample("collage.zpj"), QStringLiteral("--json")});
    ASSERT_EQ(json.Code, 0) << json.Err.toStdString();
    // The JSON form gives the fill as "solid" followed by an ARGB hex colour.
    const QJsonObject root = QJsonDocument::fromJson(json.Out.toUtf8()).object();
    const QJsonArray pages = root.value(QStringLiteral("pages")).toArray();
    ASSERT_EQ(pages.size(), 1);
    const QJsonObject page = pages[0].toObject();
    EXPECT_EQ(page.value(QStringLiteral("pixelWidth")).toInt(), 400);
    EXPECT_EQ(page.value(QStringLiteral("fill")).toString(), QStringLiteral("solid #FFF4EEE0"));
    const QJsonArray layers = page.value(QStringLiteral("layers")).toArray();
    ASSERT_EQ(layers.size(), 7); // five photos and cliparts, a shape and a text
    EXPECT_EQ(layers[3].toObject().value(QStringLiteral("files")).toArray().size(), 3); // photo, mask, frame
    EXPECT_TRUE(root.value(QStringLiteral("missing")).toArray().isEmpty());

    // A photo taken out of the project is reported missing.
    QTemporaryDir dir;
    // Unpack the collage, delete the first file of layer 0, and pack it again to get a project
    // with a file missing.
    ASSERT_EQ(RunCli({QStringLiteral("unpack"), Sample("collage.zpj"), dir.filePath(QStringLiteral("u"))}).Code, 0);
    // The file name in the JSON is relative to the project folder, so it is appended to the unpack
    // folder "u/".
    const QString photo = layers[0].toObject().value(QStringLiteral("files")).toArray()[0].toString();
    ASSERT_TRUE(QFile::remove(dir.filePath(QStringLiteral("u/")) + photo));
    ASSERT_EQ(
        RunCli({QStringLiteral("pack"), dir.filePath(QStringLiteral("u")), dir.filePath(QStringLiteral("m.zpj"))}).Code,
        0);
    const TCliResult missing = RunCli({QStringLiteral("info"), dir.filePath(QStringLiteral("m.zpj"))});
    // A missing file is reported but is not an error: info still exits 0.
    EXPECT_EQ(missing.Code, 0);
    EXPECT_TRUE(missing.Out.contains(QStringLiteral("Missing files: ") + photo)) << missing.Out.toStdString();
}

TEST(CliProject, RenderMatchesGoldenImages)
{
    QTemporaryDir dir;
    // One page rendered to PNG and compared with its golden image.
    const TCliResult one =
        RunCli({QStringLiteral("render"), Sample("collage.zpj"), QStringLiteral("--page"), QStringLiteral("1"),
                QStringLiteral("--out"), dir.filePath(QStringLiteral("c.png"))});
    ASSERT_EQ(one.Code, 0) << one.Err.toStdString();
    EXPECT_TRUE(
        ImageMatchesGolden(QImage(dir.filePath(QStringLiteral("c.png"))), QStringLiteral("project/collage"), 3, 40));

    // --page all writes one file per page into the --out folder, named page-NNN.png; --width 200
    // scales the 400 × 300 page to 200 × 300 × 200 / 400 = 150 rows.
    const TCliResult all = RunCli({QStringLiteral("render"), Sample("two-pages.zpj"), QStringLiteral("--page"),
                                   QStringLiteral("all"), QStringLiteral("--out"), dir.filePath(QStringLiteral("all")),
                                   QStringLiteral("--width"), QStringLiteral("200")});
    ASSERT_EQ(all.Code, 0) << all.Err.toStdString();
    // Progress such as "page 2 of 2" is written to stderr, not stdout.
    EXPECT_TRUE(all.Err.contains(QStringLiteral("page 2 of 2")));
    const QImage second(dir.filePath(QStringLiteral("all/page-002.png")));
    EXPECT_EQ(second.size(), QSize(200, 150));
    EXPECT_TRUE(ImageMatchesGolden(second, QStringLiteral("project/two-pages-2"), 3, 20));

    // A template (.ztm) renders like a project; a .jpg output takes --quality, and without --width
    // the page keeps its own 400 × 300 size.
    const TCliResult templ =
        RunCli({QStringLiteral("render"), Sample("page.ztm"), QStringLiteral("--page"), QStringLiteral("1"),
                QStringLiteral("--out"), dir.filePath(QStringLiteral("t.jpg")), QStringLiteral("--quality"),
                QStringLiteral("70")});
    ASSERT_EQ(templ.Code, 0) << templ.Err.toStdString();
    EXPECT_EQ(QImage(dir.filePath(QStringLiteral("t.jpg"))).size(), QSize(400, 300));
}

TEST(CliProject, RenderErrors)
{
    QTemporaryDir dir;
    QFile bad(dir.filePath(QStringLiteral("bad.zpj")));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    // The file starts with the ZIP signature, so it looks like an archive but cannot be read as
    // one.
    bad.write("PK\x03\x04 not really");
    bad.close();
    const struct {
        QStringList Args;
        int Code;
    } cases[] = {
        {{Sample("collage.zpj")}, 1},
        {{Sample("collage.zpj"), "--page", "1", "--out", dir.filePath("x.png"), "--dpi", "300", "--width", "9"}, 1},
        {{Sample("collage.zpj"), "--page", "1", "--out", dir.filePath("x.txt")}, 1},
        {{bad.fileName(), "--page", "1", "--out", dir.filePath("x.png")}, 2},
        {{Sample("collage.zpj"), "--page", "2", "--out", dir.filePath("x.png")}, 2},
        {{Sample("collage.zpj"), "--page", "1", "--out", dir.filePath("bad.zpj/x.png")}, 3},
    };
    for (const auto& c : cases) {
        const TCliResult r = RunCli(QStringList{QStringLiteral("render")} + c.Args);
        EXPECT_EQ(r.Code, c.Code) << c.Args.join(u' ').toStdString() << "\n" << r.Err.toStdString();
        // Every failure explains itself on stderr.
        EXPECT_FALSE(r.Err.isEmpty());
    }
    EXPECT_EQ(RunCli({QStringLiteral("render"), QStringLiteral("--help")}).Code, 0);
    // info rejects the fake archive with the same code 2 as render.
    EXPECT_EQ(RunCli({QStringLiteral("info"), bad.fileName()}).Code, 2);
}

TEST(CliProject, UnpackAndPackGiveTheSameMembers)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("u"));
    const TCliResult unpack = RunCli({QStringLiteral("unpack"), Sample("two-pages.zpj"), folder});
    ASSERT_EQ(unpack.Code, 0) << unpack.Err.toStdString();
    // Unpacking writes the project document and dublicates.txt into the folder.
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/Project.son")));
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/dublicates.txt")));
    // "Project.son" can be dumped as text.
    const TCliResult dump =
        RunCli({QStringLiteral("son"), QStringLiteral("dump"), folder + QStringLiteral("/Project.son")});
    EXPECT_EQ(dump.Code, 0);
    EXPECT_TRUE(dump.Out.contains(QStringLiteral("TGR32_ZelProjectView")));

    const QString packed = dir.filePath(QStringLiteral("p.zpj"));
    const TCliResult pack = RunCli({QStringLiteral("pack"), folder, packed});
    ASSERT_EQ(pack.Code, 0) << pack.Err.toStdString();
    const QString again = dir.filePath(QStringLiteral("again"));
    ASSERT_EQ(RunCli({QStringLiteral("unpack"), packed, again}).Code, 0);
    // Packing and unpacking again gives byte-identical files under the same names, so pack neither
    // drops nor changes members.
    EXPECT_TRUE(FolderFiles(again) == FolderFiles(folder));
    EXPECT_EQ(RunCli({QStringLiteral("info"), packed}).Code, 0);

    // Refusals: a folder that is not empty, a folder without a project document, an unsafe archive.
    EXPECT_EQ(RunCli({QStringLiteral("unpack"), Sample("collage.zpj"), folder}).Code, 3);
    EXPECT_EQ(RunCli({QStringLiteral("pack"), dir.filePath(QStringLiteral("nothing")), packed}).Code, 2);
    // An archive with a member named "../escape.son" that would land outside the target folder.
    const QString evil = dir.filePath(QStringLiteral("evil.zpj"));
    {
        TZelArchive archive;
        archive.AddFile(folder + QStringLiteral("/Project.son"), QStringLiteral("Project.son"));
        archive.AddFile(folder + QStringLiteral("/Project.son"), QStringLiteral("../escape.son"));
        // The block ends the archive object once the file is written.
        ASSERT_TRUE(archive.Compress(evil));
    }
    // Unpacking exits 2 and writes nothing into the parent of the target folder; info refuses the
    // same archive.
    EXPECT_EQ(RunCli({QStringLiteral("unpack"), evil, dir.filePath(QStringLiteral("e/inner"))}).Code, 2);
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("e/escape.son"))));
    EXPECT_EQ(RunCli({QStringLiteral("info"), evil}).Code, 2);
}

// Captions are the user's text: a caption that looks like a placeholder is printed as it is.
TEST(CliProject, InfoPrintsCaptionsAsTheyAre)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("u"));
    ASSERT_EQ(RunCli({QStringLiteral("unpack"), Sample("collage.zpj"), folder}).Code, 0);
    QFile son(folder + QStringLiteral("/Project.son"));
    ASSERT_TRUE(son.open(QIODevice::ReadOnly));
    QByteArray text = son.readAll();
    son.close();
    // The caption is stored in the document as v="Collage"; checking that it is there makes sure
    // the replace below has something to change.
    ASSERT_TRUE(text.contains("v=\"Collage\""));
    text.replace("v=\"Collage\"", "v=\"%3 and %10\"");
    // Truncate drops the old bytes, so no tail of the previous document is left if the new text is
    // shorter.
    ASSERT_TRUE(son.open(QIODevice::WriteOnly | QIODevice::Truncate));
    son.write(text);
    son.close();
    const QString project = dir.filePath(QStringLiteral("p.zpj"));
    ASSERT_EQ(RunCli({QStringLiteral("pack"), folder, project}).Code, 0);
    const TCliResult info = RunCli({QStringLiteral("info"), project});
    ASSERT_EQ(info.Code, 0) << info.Err.toStdString();
    // The output holds %3 and %10 as written, so the caption is not passed through placeholder
    // substitution.
    EXPECT_TRUE(info.Out.contains(QStringLiteral("Page 1 \"%3 and %10\": 400 x 300 px at 96 dpi")))
        << info.Out.toStdString();
}
