/*
 * Tests the page-size helpers used when editing a page format. They cover reading and writing
 * decimals with a comma, the pixel limits on a size and how an out-of-range size is corrected, the
 * numbering of new preset captions, the checks on a preset name against a preset manager, and
 * matching a typed size to a loaded preset. Each test is table-driven: rows of input and expected
 * result go through one helper, and each failure is labelled with its input. Only the last test
 * reads files, loading the Russian preset list from the build's data folder.
 */
#include "TManagerPagePreset.h"
#include "TManagerPreset.h"
#include "TPageSizeRules.h"

#include <QString>

#include <gtest/gtest.h>

#include <cmath>

using namespace PageSizeRules;

namespace {

// Joins the build-time PLIMSOR_BIN_DIR macro and "/Data" by literal concatenation, so the path is
// fixed when the test is compiled.
QString DataFolder()
{
    return QStringLiteral(PLIMSOR_BIN_DIR "/Data");
}

} // namespace

// Comma and dot both count as the decimal point, outer spaces are trimmed and an exponent is
// allowed. Empty or blank text, NaN, inf and 1e309 are refused, since 1e309 is beyond double
// range. So are a doubled sign, a second separator, trailing unit text and hex.
TEST(PageSizeRules, ParseDecimalTakesEitherSeparatorAndRefusesTheRest)
{
    struct Case {
        const char* Text;
        bool Parsed;
        double Value;
    };
    const Case cases[] = {
        {"210", true, 210},      {"21,5", true, 21.5},   {"21.5", true, 21.5}, {" 7 ", true, 7},
        {"-5", true, -5},        {",5", true, 0.5},      {"1e3", true, 1000},  {"", false, 0},
        {"   ", false, 0},       {"NaN", false, 0},      {"inf", false, 0},    {"1e309", false, 0},
        {"--5", false, 0},       {"1,2,3", false, 0},    {"5 мм", false, 0},   {"0x10", false, 0},
    };
    for (const Case& c : cases) {
        const std::optional<double> value = ParseDecimal(QString::fromUtf8(c.Text));
        EXPECT_EQ(value.has_value(), c.Parsed) << c.Text;
        // The value is compared only when both sides say parsed, so a wrong has_value is reported
        // once above and an empty optional is never dereferenced.
        if (value && c.Parsed)
            EXPECT_DOUBLE_EQ(*value, c.Value) << c.Text;
    }
    EXPECT_EQ(FormatDecimal(21, 2), QStringLiteral("21,00"));
    EXPECT_EQ(FormatDecimal(297, 3), QStringLiteral("297,000"));
    // Rounding -0.001 to two places must not leave a minus sign in front of the zeros.
    EXPECT_EQ(FormatDecimal(-0.001, 2), QStringLiteral("0,00"));
}

// The limits hold in pixels at the chosen resolution; a number out of range is corrected to the nearest limit in
// the chosen units, and the correction itself lies inside the range.
TEST(PageSizeRules, CheckSizeLimitsAndCorrections)
{
    // Corrected is checked only for rows that parse but fall out of range; in-range and unparsed
    // rows leave it 0.
    struct Case {
        const char* Text;
        TGR32_PageFormatUnits Units;
        double Dpi;
        bool Number;
        bool InRange;
        double Corrected;
    };
    // The pixel rows fix the limits at 100 and 10000 px. For example, 40 in at 300 dpi is 12000
    // px, which is too big, and 10000 px is 33.33 in.
    const Case cases[] = {
        {"50", pfuPx, 96, true, false, 100},
        {"0", pfuPx, 96, true, false, 100},
        {"-300", pfuPx, 96, true, false, 100},
        {"100000", pfuPx, 96, true, false, 10000},
        {"1e300", pfuPx, 96, true, false, 10000},
        {"100", pfuPx, 96, true, true, 0},
        {"10000", pfuPx, 96, true, true, 0},
        {"210", pfuMm, 300, true, true, 0},
        {"5", pfuMm, 300, true, false, 8.47},     // 100 px at 300 dpi = 8,4666 mm; 8,47 mm is 100 px again
        {"1000", pfuMm, 300, true, false, 846.67}, // 10000 px = 846,666 mm
        {"40", pfuInch, 300, true, false, 33.33},
        {"abc", pfuMm, 300, false, false, 0},
        {"", pfuPx, 96, false, false, 0},
    };
    for (const Case& c : cases) {
        const TSizeCheck check = CheckSize(QString::fromLatin1(c.Text), c.Units, c.Dpi);
        EXPECT_EQ(check.Number, c.Number) << c.Text;
        EXPECT_EQ(check.InRange, c.InRange) << c.Text;
        if (c.Number && !c.InRange) {
            // The 0.005 tolerance fits expected values written to two decimals. Converting the
            // correction back to pixels checks that it lands inside the limits, not just near
            // them.
            EXPECT_NEAR(check.Corrected, c.Corrected, 0.005) << c.Text;
            const double back = ToPixels(check.Corrected, c.Units, c.Dpi);
            EXPECT_TRUE(back >= MinPixels && back <= MaxPixels) << c.Text << " corrects to " << back << " px";
        }
    }
}

// The expected number is one past the highest N among captions of the form "base N" with N from 0
// to 1000, and 0 when none count. Gaps are not filled, so {0, 3} gives 4.
TEST(PageSizeRules, NewPresetNumbersFollowTheHighestUsed)
{
    const QString base = QStringLiteral("Новый формат");
    struct Case {
        std::vector<const char*> Captions;
        int Expected;
    };
    const Case cases[] = {
        {{}, 0},
        {{"Новый формат 0", "Новый формат 3"}, 4},
        {{"Новый формат 0"}, 1},
        {{"Новый формат 1000"}, 1001},
        {{"Новый формат 1001", "Новый формат x", "Новый формат"}, 0}, // only 0..1000 count
    };
    for (const Case& c : cases) {
        // Each row gets a fresh manager, so captions from earlier rows do not count.
        TManagerPreset manager;
        for (const char* caption : c.Captions)
            TManagerPagePreset::Create(&manager)->SetCaption(QString::fromUtf8(caption));
        // Rows have no text of their own, so failures are labelled with the caption count.
        EXPECT_EQ(NextPresetNumber(manager, base), c.Expected) << c.Captions.size();
    }
}

// The second argument is the preset being named. The rows show that names are compared trimmed and
// case-insensitively, and that '/', '\', ':' and a tab are refused.
TEST(PageSizeRules, PresetNamesMustBeFilledUniqueAndFileSafe)
{
    TManagerPreset manager;
    TManagerPagePreset* a4 = TManagerPagePreset::Create(&manager);
    a4->SetCaption(QStringLiteral("A4"));
    TManagerPagePreset* other = TManagerPagePreset::Create(&manager);
    other->SetCaption(QStringLiteral("Открытка"));
    struct Case {
        const char* Name;
        TNameProblem Problem;
    };
    const Case cases[] = {
        {"", npEmpty},          {"   ", npEmpty},          {"ОТКРЫТКА", npDuplicate},  {" Открытка ", npDuplicate},
        {"a/b", npPathCharacters}, {"a\\b", npPathCharacters}, {"a:b", npPathCharacters}, {"a\tb", npPathCharacters},
        {"A4 (другой)", npNone}, {"Открытка 2", npNone},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CheckPresetName(manager, a4, QString::fromUtf8(c.Name)), c.Problem) << c.Name;
    // "a4" clashes with "A4" when it is the other preset being named…
    EXPECT_EQ(CheckPresetName(manager, other, QStringLiteral("a4")), npDuplicate);
    // …while the same preset may keep its own caption, since it is not a duplicate of itself.
    EXPECT_EQ(CheckPresetName(manager, a4, QStringLiteral("A4")), npNone) << "a preset keeps its own name";
}

TEST(PageSizeRules, TypedSizeMatchesThePresetWithTheSameUnitsAndResolution)
{
    TManagerPreset manager;
    // ASSERT stops the test if the shipped preset file is missing or empty.
    ASSERT_TRUE(manager.LoadSon(DataFolder() + QStringLiteral("/Language/Rus/Preset.son")));
    ASSERT_FALSE(manager.Page().empty());
    // The loop does not break, so the last caption starting with "A4" gives the index.
    int a4 = -1;
    for (size_t i = 0; i < manager.Page().size(); ++i)
        if (manager.Page()[i]->Caption().startsWith(QLatin1String("A4")))
            a4 = int(i);
    ASSERT_GE(a4, 0);
    const QString mm = QStringLiteral("Миллиметры"), dpi300 = QStringLiteral("300 точек на дюйм");
    // Units and resolution are passed as their display texts. The second call shows that "297,000"
    // equals 297 and that the units text is matched regardless of case. The following calls show
    // that other units, a size one millimetre off, or unparsable text give -1.
    EXPECT_EQ(MatchPreset(manager, QStringLiteral("297"), QStringLiteral("210"), mm, dpi300), a4);
    EXPECT_EQ(MatchPreset(manager, QStringLiteral("297,000"), QStringLiteral("210,000"), mm.toUpper(), dpi300), a4);
    EXPECT_EQ(MatchPreset(manager, QStringLiteral("297"), QStringLiteral("210"), QStringLiteral("Пиксели"), dpi300),
              -1);
    EXPECT_EQ(MatchPreset(manager, QStringLiteral("297"), QStringLiteral("211"), mm, dpi300), -1);
    EXPECT_EQ(MatchPreset(manager, QStringLiteral("NaN"), QStringLiteral("210"), mm, dpi300), -1);
}
