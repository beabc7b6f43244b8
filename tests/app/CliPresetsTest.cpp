/*
 * Tests the presets command of the command-line program: the text listing of page, quality,
 * orientation and unit presets, its Russian form, the book and print preset files, the JSON form,
 * and refusals of wrong arguments and broken files. Each test calls RunCli with an argument list
 * and checks the exit code, stdout and stderr. PageLine picks one row of a listing by its caption,
 * and WriteSon makes preset files that parse as tag trees but hold the wrong content. Usage
 * mistakes exit with 1; files that cannot be found or read as presets exit with 2.
 */
#include "CliRunner.h"
#include "TZelSon.h"
#include "TZelSonText.h"
#include "TestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The page line of the listing whose caption starts with ACaption.
QString PageLine(const QString& AOut, const QString& ACaption)
{
    // The caption is matched after " | ", so it must be a column after the row number; the first
    // matching row wins, trimmed, and no match gives an empty string, which the book check below
    // relies on.
    for (const QString& line : AOut.split(QLatin1Char('\n')))
        if (line.contains(QStringLiteral(" | ") + ACaption))
            return line.trimmed();
    return QString();
}

// Parses indented text into a tag tree and saves it; a failed ASSERT here ends only this helper,
// not the calling test.
void WriteSon(const QString& AFileName, const QString& AText)
{
    TZelSon son;
    ASSERT_TRUE(TZelSonText::FromText(AText, son));
    ASSERT_TRUE(son.SaveTo(AFileName));
}

} // namespace

// The shipped data keeps the longer side as the width and shapes a page by its orientation: A4 is 297 × 210 mm,
// portrait, which makes a page of 2480 × 3508 pixels at 300 dpi; the photo books' A4 landscape is 3508 × 2480.
TEST(PlimsorCliPresets, ListsTheShippedPresetsWithTheirPixelSizes)
{
    // Without options the English Preset.son is listed, and its path is printed in the output.
    const TCliResult r = RunCli({QStringLiteral("presets")});
    ASSERT_EQ(r.Code, 0) << r.Err.toStdString();
    EXPECT_TRUE(r.Err.isEmpty()) << r.Err.toStdString();
    EXPECT_TRUE(r.Out.contains(QStringLiteral("/Data/Language/Eng/Preset.son")));
    // The exact row is row number, caption, size with units, quality, orientation and pixels; 210
    // mm / 25.4 × 300 = 2480.3 gives 2480 and 297 mm gives 3507.9, so 3508, which is rounding to
    // the nearest pixel.
    EXPECT_EQ(PageLine(r.Out, QStringLiteral("A4 (")),
              QStringLiteral("1 | A4 (210 × 297 mm) | 297 × 210 Millimetres | 300 dpi | Portrait | 2480 × 3508 px"));
    EXPECT_TRUE(PageLine(r.Out, QStringLiteral("Photo book A4 landscape"))
                    .endsWith(QStringLiteral("| 297 × 210 Millimetres | 300 dpi | Landscape | 3508 × 2480 px")));
    // Only the pixel column is checked for Story: 1080 × 1920 px.
    EXPECT_TRUE(PageLine(r.Out, QStringLiteral("Story")).endsWith(QStringLiteral("| 1080 × 1920 px")));
    // Units, qualities and orientations are listed as a caption followed by their key in
    // parentheses.
    for (const char* listed : {"Centimetres (cm)", "300 dpi (300)", "Landscape (landscape)", "Portrait (portrait)"})
        EXPECT_TRUE(r.Out.contains(QString::fromUtf8(listed))) << listed;

    // With --language Rus the captions, unit, quality and orientation names change, but the
    // numbers and the "px" suffix stay the same.
    const TCliResult rus = RunCli({QStringLiteral("presets"), QStringLiteral("--language"), QStringLiteral("Rus")});
    ASSERT_EQ(rus.Code, 0) << rus.Err.toStdString();
    EXPECT_EQ(
        PageLine(rus.Out, QStringLiteral("A4 (")),
        QStringLiteral("1 | A4 (210 × 297 мм) | 297 × 210 Миллиметры | 300 точек на дюйм | Книжная | 2480 × 3508 px"));
    EXPECT_TRUE(rus.Out.contains(QStringLiteral("Альбомная (landscape)")));

    // --book reads BookPreset.son; a 30 cm square at 300 dpi is 30 / 2.54 × 300 = 3543.3, so 3543
    // px on each side.
    const TCliResult book = RunCli({QStringLiteral("presets"), QStringLiteral("--book")});
    ASSERT_EQ(book.Code, 0) << book.Err.toStdString();
    EXPECT_TRUE(book.Out.contains(QStringLiteral("/Eng/BookPreset.son")));
    EXPECT_TRUE(PageLine(book.Out, QStringLiteral("Square 30 × 30 cm")).endsWith(QStringLiteral("| 3543 × 3543 px")));
    // An empty PageLine result means no row holds "A4 (", so the paper formats are not in the book
    // file.
    EXPECT_TRUE(PageLine(book.Out, QStringLiteral("A4 (")).isEmpty()) << "books hold no paper formats";

    // --print can be combined with --language; 10 × 15 cm at 300 dpi gives 1181.1 and 1771.7, so
    // 1181 × 1772 px.
    const TCliResult print = RunCli(
        {QStringLiteral("presets"), QStringLiteral("--print"), QStringLiteral("--language"), QStringLiteral("Rus")});
    ASSERT_EQ(print.Code, 0) << print.Err.toStdString();
    EXPECT_TRUE(print.Out.contains(QStringLiteral("/Rus/PrintPreset.son")));
    EXPECT_TRUE(PageLine(print.Out, QStringLiteral("A4 (")).endsWith(QStringLiteral("| 2480 × 3508 px")));
    EXPECT_TRUE(
        PageLine(print.Out, QStringLiteral("Фотобумага 10 × 15 см")).endsWith(QStringLiteral("| 1181 × 1772 px")));
}

// The JSON form of the print presets: width stays a string as written in the file, pixel sizes are
// integers and dpi is a number.
TEST(PlimsorCliPresets, JsonHoldsTheSameListing)
{
    const TCliResult r = RunCli({QStringLiteral("presets"), QStringLiteral("--print"), QStringLiteral("--json")});
    ASSERT_EQ(r.Code, 0) << r.Err.toStdString();
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(r.Out.toUtf8(), &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
    const QJsonObject root = doc.object();
    EXPECT_TRUE(root[QStringLiteral("file")].toString().endsWith(QStringLiteral("/Eng/PrintPreset.son")));
    const QJsonArray pages = root[QStringLiteral("pages")].toArray();
    QJsonObject a4;
    // Every page is scanned and the last caption starting with "A4 (" wins; with no match a4 stays
    // empty and the checks below fail on empty values.
    for (const QJsonValue& page : pages)
        if (page[QStringLiteral("caption")].toString().startsWith(QStringLiteral("A4 (")))
            a4 = page.toObject();
    EXPECT_EQ(a4[QStringLiteral("width")].toString(), QStringLiteral("297"));
    EXPECT_EQ(a4[QStringLiteral("units")].toString(), QStringLiteral("Millimetres"));
    EXPECT_EQ(a4[QStringLiteral("orientation")].toString(), QStringLiteral("Portrait"));
    EXPECT_EQ(a4[QStringLiteral("pixelWidth")].toInt(), 2480);
    EXPECT_EQ(a4[QStringLiteral("pixelHeight")].toInt(), 3508);
    const QJsonArray qualities = root[QStringLiteral("qualities")].toArray();
    // The size check guards the index read on the next line; the third quality is 300 dpi.
    ASSERT_GE(qualities.size(), 3);
    EXPECT_EQ(qualities[2][QStringLiteral("dpi")].toDouble(), 300.0);
    const QJsonArray orientations = root[QStringLiteral("orientations")].toArray();
    // Exactly two orientations, landscape first, and four units.
    ASSERT_EQ(orientations.size(), 2);
    EXPECT_EQ(orientations[0][QStringLiteral("orientation")].toString(), QStringLiteral("landscape"));
    EXPECT_EQ(root[QStringLiteral("units")].toArray().size(), 4);
}

TEST(PlimsorCliPresets, WrongUsageAndBadFiles)
{
    QTemporaryDir dir;
    const QString other = dir.filePath(QStringLiteral("other.son"));
    // A valid tag tree whose root is a project, not a preset.
    WriteSon(other, QStringLiteral("ManagerProject\n  Depth = 5\n"));
    const QString badNumber = dir.filePath(QStringLiteral("badnumber.son"));
    // A quality whose Value is not a number, and below a page whose Width is not a number.
    WriteSon(badNumber, QStringLiteral("ManagerPreset\n  QualityPreset\n    Quality\n      Value = lots\n"));
    const QString badWidth = dir.filePath(QStringLiteral("badwidth.son"));
    WriteSon(badWidth,
             QStringLiteral("ManagerPreset\n  PagePreset\n    Page\n      Caption = Odd\n      Width = wide\n"));
    const QString notSon = dir.filePath(QStringLiteral("notson.son"));
    {
        // Written with QFile rather than WriteSon, because this text must not parse; the block
        // closes the file before the program reads it.
        QFile f(notSon);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("this is no tag tree");
    }

    struct Case {
        QStringList Args;
        int Code;
        const char* Message;
    };
    // Exit code 1 covers an unknown option, a missing value, --book with --print, --file with
    // --book, and a language name that is a path; exit code 2 names the file that failed, even for
    // an unknown language (Klingon/Preset.son).
    const Case cases[] = {
        {{"presets", "--bogus"}, 1, "unknown presets argument"},
        {{"presets", "--language"}, 1, "--language needs a value"},
        {{"presets", "--book", "--print"}, 1, "not both"},
        {{"presets", "--file", other, "--book"}, 1, "--file does not go with"},
        {{"presets", "--language", "../Eng"}, 1, "no language folder name"},
        {{"presets", "--language", "Klingon"}, 2, "Klingon/Preset.son"},
        {{"presets", "--file", dir.filePath(QStringLiteral("missing.son"))}, 2, "missing.son"},
        {{"presets", "--file", other}, 2, "other.son"},
        {{"presets", "--file", notSon}, 2, "notson.son"},
        {{"presets", "--file", badNumber}, 2, "badnumber.son"},
        {{"presets", "--file", badWidth, "--json"}, 2, "badwidth.son"},
    };
    for (const Case& c : cases) {
        const TCliResult r = RunCli(c.Args);
        EXPECT_EQ(r.Code, c.Code) << c.Args.join(u' ').toStdString();
        EXPECT_TRUE(r.Err.contains(QString::fromUtf8(c.Message)))
            << c.Args.join(u' ').toStdString() << " -> " << r.Err.toStdString();
        // No refusal writes anything to stdout, including the --json case.
        EXPECT_TRUE(r.Out.isEmpty()) << c.Args.join(u' ').toStdString();
    }

    // Both the presets help and the top-level help exit 0 and mention the command or its options.
    const TCliResult help = RunCli({QStringLiteral("presets"), QStringLiteral("--help")});
    EXPECT_EQ(help.Code, 0);
    EXPECT_TRUE(help.Out.contains(QStringLiteral("--print")));
    const TCliResult usage = RunCli({QStringLiteral("--help")});
    EXPECT_TRUE(usage.Out.contains(QStringLiteral("presets")));
}
