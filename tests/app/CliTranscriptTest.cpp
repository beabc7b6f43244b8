// What plimsor-cli prints and returns, kept as committed transcripts (tests/data/golden/cli), and every page of the
// sample projects rendered against committed goldens: restructuring the program must change neither.
//
// To write the transcripts anew (after a deliberate change of a message): PLIMSOR_UPDATE_GOLDEN=1 test_app
// --gtest_filter='CliTranscript.*', then read the diff before committing.
#include "CliRunner.h"
#include "ImageCompare.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Path of a sample project in the projects folder of the fixtures.
QString Sample(const QString& AName)
{
    return FixtureDir() + QStringLiteral("/projects/") + AName;
}

// The run as text: exit code, stdout and stderr, with the machine's folders replaced by fixed names so that the
// transcript is the same on every machine.
QString Transcript(const TCliResult& AResult, const QString& ATemp)
{
    // The multi-argument arg fills all three placeholders in one pass, so a "%1" inside the
    // program's output is not substituted again; stdout and stderr are appended as they are, so a
    // missing final newline shows in the transcript.
    QString text = QStringLiteral("exit %1\n--- stdout\n%2--- stderr\n%3")
                       .arg(QString::number(AResult.Code), AResult.Out, AResult.Err);
    text.replace(FixtureDir(), QStringLiteral("<fixtures>"));
    // An empty temporary path is not replaced.
    if (!ATemp.isEmpty())
        text.replace(ATemp, QStringLiteral("<tmp>"));
    return text;
}

::testing::AssertionResult MatchesTranscript(const QString& AActual, const QString& AName)
{
    // Transcripts live at <golden>/cli/<name>.txt.
    const QString path = GoldenDir() + QStringLiteral("/cli/") + AName + QStringLiteral(".txt");
    // In update mode the actual text is written (creating the folder) and the check passes;
    // otherwise the file must exist and match exactly.
    if (qEnvironmentVariableIsSet("PLIMSOR_UPDATE_GOLDEN")) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly) || out.write(AActual.toUtf8()) < 0)
            return ::testing::AssertionFailure() << "cannot write " << path.toStdString();
        return ::testing::AssertionSuccess();
    }
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly))
        return ::testing::AssertionFailure() << "no transcript " << path.toStdString()
                                             << " (make it with PLIMSOR_UPDATE_GOLDEN=1)";
    const QString expected = QString::fromUtf8(in.readAll());
    if (expected == AActual)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << AName.toStdString() << " differs.\n--- expected\n"
                                         << expected.toStdString() << "\n--- actual\n"
                                         << AActual.toStdString();
}

} // namespace

// Usage texts, the project commands' output and their messages for wrong use and bad input.
TEST(CliTranscript, OutputAndExitCodesStayAsTheyAre)
{
    // Setup: a file that is not an archive, a folder "full" holding one file, and an empty folder.
    QTemporaryDir tmp;
    const QString t = tmp.path();
    const QString collage = Sample(QStringLiteral("collage.zpj")), twoPages = Sample(QStringLiteral("two-pages.zpj")),
                  page = Sample(QStringLiteral("page.ztm"));
    QFile notAProject(tmp.filePath(QStringLiteral("not-a-project.zpj")));
    ASSERT_TRUE(notAProject.open(QIODevice::WriteOnly));
    notAProject.write("not an archive");
    notAProject.close();
    QDir().mkpath(tmp.filePath(QStringLiteral("full")));
    // The temporary QFile creates an empty file x and is closed at the end of the statement.
    QFile(tmp.filePath(QStringLiteral("full/x"))).open(QIODevice::WriteOnly);
    QDir().mkpath(tmp.filePath(QStringLiteral("empty-folder")));
    // Each run names its transcript file and gives the arguments; names such as a.png and x.png do
    // not need to exist for these runs.
    const struct {
        const char* Name;
        QStringList Args;
    } runs[] = {
        {"no-arguments", {}},
        {"help", {QStringLiteral("--help")}},
        {"unknown-command", {QStringLiteral("nonsense")}},
        {"son-help", {QStringLiteral("son"), QStringLiteral("--help")}},
        {"son-no-arguments", {QStringLiteral("son")}},
        {"son-dump-arguments", {QStringLiteral("son"), QStringLiteral("dump")}},
        {"presets-help", {QStringLiteral("presets"), QStringLiteral("-h")}},
        {"presets-bad", {QStringLiteral("presets"), QStringLiteral("--file")}},
        {"presets-unknown", {QStringLiteral("presets"), QStringLiteral("--bogus")}},
        {"image-help", {QStringLiteral("image"), QStringLiteral("--help")}},
        {"image-no-arguments", {QStringLiteral("image")}},
        {"image-bad-size", {QStringLiteral("image"), QStringLiteral("convert"), QStringLiteral("a.png"),
                            QStringLiteral("b.png"), QStringLiteral("--size"), QStringLiteral("0x5"),
                            QStringLiteral("--bogus")}},
        {"image-unknown", {QStringLiteral("image"), QStringLiteral("resize")}},
        {"filter-help", {QStringLiteral("filter"), QStringLiteral("--help")}},
        {"filter-no-arguments", {QStringLiteral("filter")}},
        {"filter-unknown-option", {QStringLiteral("filter"), QStringLiteral("a.png"), QStringLiteral("b.png"),
                                   QStringLiteral("--bogus")}},
        {"shape-help", {QStringLiteral("shape"), QStringLiteral("--help")}},
        {"shape-bad-size", {QStringLiteral("shape"), QStringLiteral("render"), QStringLiteral("a.son"),
                            QStringLiteral("b.png"), QStringLiteral("--size")}},
        {"text-help", {QStringLiteral("text"), QStringLiteral("-h")}},
        {"text-bad-index", {QStringLiteral("text"), QStringLiteral("render"), QStringLiteral("a.son"),
                            QStringLiteral("b.png"), QStringLiteral("--index"), QStringLiteral("x")}},
        {"info-help", {QStringLiteral("info"), QStringLiteral("--help")}},
        {"info-collage", {QStringLiteral("info"), collage}},
        {"info-collage-json", {QStringLiteral("info"), collage, QStringLiteral("--json")}},
        {"info-two-pages", {QStringLiteral("info"), twoPages}},
        {"info-two-pages-json", {QStringLiteral("info"), QStringLiteral("--json"), twoPages}},
        {"info-template", {QStringLiteral("info"), page}},
        {"info-template-json", {QStringLiteral("info"), page, QStringLiteral("--json")}},
        {"info-no-file", {QStringLiteral("info")}},
        {"info-unknown-option", {QStringLiteral("info"), collage, QStringLiteral("--bogus")}},
        {"info-missing", {QStringLiteral("info"), tmp.filePath(QStringLiteral("missing.zpj"))}},
        {"info-not-a-project", {QStringLiteral("info"), notAProject.fileName()}},
        {"render-help", {QStringLiteral("render"), QStringLiteral("--help")}},
        {"render-no-page", {QStringLiteral("render"), collage, QStringLiteral("--out"), QStringLiteral("x.png")}},
        {"render-dpi-and-width", {QStringLiteral("render"), collage, QStringLiteral("--page"), QStringLiteral("1"),
                                  QStringLiteral("--out"), QStringLiteral("x.png"), QStringLiteral("--dpi"),
                                  QStringLiteral("50"), QStringLiteral("--width"), QStringLiteral("10")}},
        {"render-bad-dpi", {QStringLiteral("render"), collage, QStringLiteral("--dpi"), QStringLiteral("0.5"),
                            QStringLiteral("--bogus")}},
        {"render-bad-quality", {QStringLiteral("render"), collage, QStringLiteral("--quality")}},
        {"render-bad-format", {QStringLiteral("render"), collage, QStringLiteral("--page"), QStringLiteral("all"),
                               QStringLiteral("--out"), t, QStringLiteral("--format"), QStringLiteral("xyz")}},
        {"render-bad-out", {QStringLiteral("render"), collage, QStringLiteral("--page"), QStringLiteral("1"),
                            QStringLiteral("--out"), QStringLiteral("x.txt")}},
        {"render-no-such-page", {QStringLiteral("render"), twoPages, QStringLiteral("--page"), QStringLiteral("3"),
                                 QStringLiteral("--out"), tmp.filePath(QStringLiteral("x.png"))}},
        {"render-all", {QStringLiteral("render"), twoPages, QStringLiteral("--page"), QStringLiteral("all"),
                        QStringLiteral("--out"), tmp.filePath(QStringLiteral("all")), QStringLiteral("--width"),
                        QStringLiteral("40"), QStringLiteral("--format"), QStringLiteral("BMP")}},
        {"render-cannot-write", {QStringLiteral("render"), page, QStringLiteral("--page"), QStringLiteral("1"),
                                 QStringLiteral("--out"), tmp.filePath(QStringLiteral("no/such/x.png")),
                                 QStringLiteral("--width"), QStringLiteral("20")}},
        {"pack-help", {QStringLiteral("pack"), QStringLiteral("-h")}},
        {"pack-arguments", {QStringLiteral("pack"), QStringLiteral("--x")}},
        {"pack-no-son", {QStringLiteral("pack"), tmp.filePath(QStringLiteral("empty-folder")),
                         tmp.filePath(QStringLiteral("p.zpj"))}},
        {"unpack-help", {QStringLiteral("unpack"), QStringLiteral("--help")}},
        {"unpack-arguments", {QStringLiteral("unpack"), collage}},
        {"unpack-not-empty", {QStringLiteral("unpack"), collage, tmp.filePath(QStringLiteral("full"))}},
        {"unpack-missing", {QStringLiteral("unpack"), tmp.filePath(QStringLiteral("missing.zpj")),
                            tmp.filePath(QStringLiteral("u"))}},
    };
    // Every run is compared with its own transcript, and a mismatch prints both texts.
    for (const auto& run : runs) {
        const TCliResult result = RunCli(run.Args);
        QString text = Transcript(result, t);
        // Timings vary from run to run.
        static const QRegularExpression seconds(QStringLiteral("in [0-9]+\\.[0-9] s\\n"));
        text.replace(seconds, QStringLiteral("in <seconds> s\n"));
        EXPECT_TRUE(MatchesTranscript(text, QString::fromLatin1(run.Name)));
    }
}

// Every page of every sample project, at its own resolution.
TEST(CliTranscript, SamplePagesMatchGoldenImages)
{
    // Each sample is rendered page by page at its own resolution into a folder named after the
    // project file, such as <tmp>/collage.zpj.
    QTemporaryDir tmp;
    for (const QString& name : {QStringLiteral("collage.zpj"), QStringLiteral("two-pages.zpj"),
                                QStringLiteral("page.ztm")}) {
        const QString out = tmp.filePath(name);
        const TCliResult r = RunCli({QStringLiteral("render"), Sample(name), QStringLiteral("--page"),
                                     QStringLiteral("all"), QStringLiteral("--out"), out});
        ASSERT_EQ(r.Code, 0) << r.Err.toStdString();
        // Page files are listed sorted by name, PNG only.
        const QStringList pages = QDir(out).entryList({QStringLiteral("*.png")}, QDir::Files, QDir::Name);
        // A page list that was empty would leave the loop below with nothing to check, so it is a
        // failure.
        ASSERT_FALSE(pages.isEmpty()) << name.toStdString();
        for (const QString& file : pages) {
            // The golden name joins the project's base name and the page's, such as
            // "project/samples/two-pages-page-002" for page-002.png of two-pages.zpj.
            const QString golden = QStringLiteral("project/samples/") + QFileInfo(name).completeBaseName() +
                                   QStringLiteral("-") + QFileInfo(file).completeBaseName();
            EXPECT_TRUE(ImageMatchesGolden(QImage(QDir(out).filePath(file)), golden, 3, 40));
        }
    }
}
