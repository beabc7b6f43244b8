/*
 * Tests the ZelValues text conversions used for saved values. Doubles are written with a comma
 * separator and at most fifteen significant digits, and the readers accept either separator while
 * rejecting anything else. Integers are read in decimal or $/0x hex, colours are written as
 * $-prefixed eight-digit hex, and booleans have two written forms. Rounding takes halves to even
 * and truncation drops the fraction, both clamped to the int64 range.
 */
#include "ZelValues.h"
#include "EGR32_ZelException.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST(ZelValues, FloatWriterUsesCommaAndFifteenDigits)
{
    struct Case {
        double Value;
        const char* Text;
    };
    // Fifteen significant digits make 1/3 end in ...333 and round 2/3 up to ...667. Below 1e-5 and
    // from 1e15 up the writer uses exponent form with no plus sign or leading zeros. Trailing
    // zeros are dropped, and -0 writes as 0.
    const Case cases[] = {
        {0, "0"},
        {-0.0, "0"},
        {1920, "1920"},
        {0.1, "0,1"},
        {2.5, "2,5"},
        {-2.5, "-2,5"},
        {1.0 / 3.0, "0,333333333333333"},
        {2.0 / 3.0, "0,666666666666667"},
        {123456.789, "123456,789"},
        {0.00001, "0,00001"},
        {0.000001, "1E-6"},
        {1.5e-7, "1,5E-7"},
        {1e15, "1E15"},
        {999999999999999.0, "999999999999999"},
        {123456789012345678.0, "1,23456789012346E17"},
        {-1e300, "-1E300"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FloatToStrSon(c.Value).toStdString(), c.Text) << c.Value;
}

TEST(ZelValues, SingleFloatIsWidenedBeforeWriting)
{
    // 0.1f widened to double is 0.1000000014901161..., which fifteen digits show; 0.5f is exact
    // and stays short.
    EXPECT_EQ(FloatToStrSon(0.1f), QStringLiteral("0,100000001490116"));
    EXPECT_EQ(FloatToStrSon(0.5f), QStringLiteral("0,5"));
    EXPECT_EQ(FloatToStrSon(float(1) / 3), QStringLiteral("0,333333343267441"));
}

TEST(ZelValues, FloatReaderAcceptsBothSeparatorsAndRejectsJunk)
{
    struct Case {
        const char* Text;
        double Value;
    };
    // Accepted: either separator, surrounding spaces, a leading sign, exponents and a missing
    // integer part. Overflow gives infinity and underflow gives 0 rather than failing.
    const Case good[] = {{"1.5", 1.5},     {"1,5", 1.5}, {"2.5", 2.5},        {"2,5", 2.5},
                         {" 2,25 ", 2.25}, {"-3", -3},   {"1E3", 1000},       {"1,5e-2", 0.015},
                         {"+4", 4},        {",5", 0.5},  {"1e400", INFINITY}, {"1e-400", 0}};
    for (const Case& c : good) {
        auto v = TryStrToFloatAnySep(QString::fromUtf8(c.Text));
        ASSERT_TRUE(v.has_value()) << c.Text;
        EXPECT_DOUBLE_EQ(*v, c.Value) << c.Text;
    }
    // Rejected: empty or blank text, repeated separators, hex, inner spaces, an exponent without
    // digits, doubled signs, a trailing suffix and non-ASCII digits.
    for (const char* bad : {"", " ", "abc", "1,2,3", "1.2.3", "0x10", "1 2", "1e", "--1", "+-1", "1,5f", "١٢"})
        EXPECT_FALSE(TryStrToFloatAnySep(QString::fromUtf8(bad)).has_value()) << bad;
    // StrToFloatAnySep throws where TryStrToFloatAnySep returns no value, while the Def variant
    // returns its default.
    EXPECT_THROW(StrToFloatAnySep(QStringLiteral("x")), EGR32_ZelException);
    EXPECT_EQ(StrToFloatAnySepDef(QStringLiteral("x"), 7.5), 7.5);
    // The text NAN is accepted and reads as a NaN.
    EXPECT_TRUE(std::isnan(StrToFloatAnySep(QStringLiteral("NAN"))));
}

TEST(ZelValues, FloatsRoundTripThroughText)
{
    // Doubles must come back within a relative 1e-14, since fifteen digits cannot always hold
    // every bit of a double.
    for (double v : {0.1, 1e-5, 3.14159265358979, -123.456, 1e20, 0.30000000000000004})
        EXPECT_NEAR(StrToFloatAnySep(FloatToStrSon(v)), v, std::fabs(v) * 1e-14) << v;
    // Floats come back exactly: once widened to double, fifteen digits keep more than the nine a
    // float needs.
    for (float f : {0.1f, 1.1f, 1e-7f, 16777217.0f, -3.3f})
        EXPECT_EQ(float(StrToFloatAnySep(FloatToStrSon(f))), f) << f;
}

TEST(ZelValues, IntegersAndColours)
{
    EXPECT_EQ(StrToIntSon(QStringLiteral("42")), 42);
    EXPECT_EQ(StrToIntSon(QStringLiteral(" -7 ")), -7);
    // Both $ and 0x mark hexadecimal.
    EXPECT_EQ(StrToIntSon(QStringLiteral("$FF")), 255);
    EXPECT_EQ(StrToIntSon(QStringLiteral("0x1f")), 31);
    // The smallest int64 parses, while 9223372036854775808 in the bad list overflows and is
    // rejected.
    EXPECT_EQ(StrToIntSon(QStringLiteral("-9223372036854775808")), std::numeric_limits<int64_t>::min());
    for (const char* bad : {"", "4.5", "12a", "$", "9223372036854775808", "$1FFFFFFFFFFFFFFFF", "1 000"})
        EXPECT_FALSE(TryStrToIntSon(QString::fromUtf8(bad)).has_value()) << bad;

    EXPECT_EQ(ColorToStrSon(0xFF00FF00u), QStringLiteral("$FF00FF00"));
    EXPECT_EQ(ColorToStrSon(0x0000ABCDu), QStringLiteral("$0000ABCD"));
    EXPECT_EQ(StrToColorSon(QStringLiteral("$FF00FF00")), 0xFF00FF00u);
    EXPECT_EQ(StrToColorSon(QStringLiteral("$ff00ff00")), 0xFF00FF00u);
    EXPECT_EQ(StrToColorSon(QStringLiteral("$1FF00FF00")), 0xFF00FF00u); // 64-bit value cut to 32 bits
    EXPECT_EQ(StrToColorSon(QStringLiteral("$FFFF")), 0x0000FFFFu);
    // -1 read as a 64-bit integer keeps its low 32 bits, all ones.
    EXPECT_EQ(StrToColorSon(QStringLiteral("-1")), 0xFFFFFFFFu);
    EXPECT_EQ(StrToColorSon(QStringLiteral("16777215")), 0x00FFFFFFu);
    // Text that is not a number gives the default colour.
    EXPECT_EQ(StrToColorSonDef(QStringLiteral("red"), 0x12345678u), 0x12345678u);
}

TEST(ZelValues, Booleans)
{
    EXPECT_EQ(BoolToStrSon(true, TZelBoolForm::Integer), QStringLiteral("1"));
    EXPECT_EQ(BoolToStrSon(true, TZelBoolForm::Boolean), QStringLiteral("-1"));
    EXPECT_EQ(BoolToStrSon(false, TZelBoolForm::Boolean), QStringLiteral("0"));
    struct Case {
        const char* Text;
        std::optional<bool> Value;
    };
    // Any nonzero integer is true, and True/False are accepted in any case with surrounding
    // spaces. Other words, empty text and non-integer numbers give no value.
    const Case cases[] = {{"-1", true},       {"0", false},         {"1", true},      {"5", true},
                          {"True", true},     {"FALSE", false},     {" true ", true}, {"yes", std::nullopt},
                          {"", std::nullopt}, {"1.0", std::nullopt}};
    for (const Case& c : cases)
        EXPECT_EQ(TryStrToBoolSon(QString::fromUtf8(c.Text)), c.Value) << c.Text;
}

TEST(ZelValues, RoundingHalvesToEvenAndTruncation)
{
    struct Case {
        double Value;
        int64_t Rounded;
    };
    // Exact halves go to the even neighbour (2.5 to 2, 3.5 to 4, -2.5 to -2), while values just
    // off a half round normally. Values outside the int64 range clamp to its limits, and NaN gives
    // 0.
    const Case cases[] = {{0.5, 0},
                          {1.5, 2},
                          {2.5, 2},
                          {3.5, 4},
                          {-0.5, 0},
                          {-1.5, -2},
                          {-2.5, -2},
                          {2.4999999, 2},
                          {2.5000001, 3},
                          {-2.6, -3},
                          {1e19, std::numeric_limits<int64_t>::max()},
                          {NAN, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(RoundHalfEven(c.Value), c.Rounded) << c.Value;
    // Truncation drops the fraction toward zero, so -2.7 gives -2, not -3; -1e30 clamps to the
    // int64 minimum.
    EXPECT_EQ(TruncSon(-2.7), -2);
    EXPECT_EQ(TruncSon(2.7), 2);
    EXPECT_EQ(TruncSon(-1e30), std::numeric_limits<int64_t>::min());
}
