/*
 * Exercises the text engine from outside: font registration and family fallback, line splitting
 * and measuring, glyph scale and skew, saving and loading tags, undo through a history, style
 * copying and comparison, fitting into a rectangle, texture tiling, complex scripts, style
 * collections and golden renderings. The fixture registers the shipped data fonts once before the
 * suite's first test, so every later layout resolves families against that set. Most tests build a
 * TGR32_Text, change it through setters, then measure it with CallSize or FullSize, read outlines
 * through LinePath, or Draw it into a TBitmap32 and inspect the pixels. Texts bound to an enabled
 * TGR32_History are expected to record one step per changing setter and to replay them with Undo
 * and Redo.
 */
#include "EGR32_ZelException.h"
#include "ImageCompare.h"
#include "TBitmap32.h"
#include "TGR32_Bitmap.h"
#include "TGR32_Gradient.h"
#include "TGR32_History.h"
#include "TGR32_SoftShadow.h"
#include "TGR32_Text.h"
#include "TGR32_TextCollection.h"
#include "TGR32_TextFonts.h"
#include "TZelSon.h"
#include "TZelSonTag.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

namespace {

// Texts are drawn with the fonts the build ships only, so that results are the same on every machine.
class Text : public ::testing::Test
{
protected:
    // Runs once per suite, before any test; the thread test below relies on this being the first
    // registration, since it expects every later call to add nothing.
    static void SetUpTestSuite() { TGR32_TextFonts::RegisterDataFonts(QStringLiteral(PLIMSOR_BIN_DIR)); }
};

// The asserts below treat y = 0 as the line's baseline: glyph tops are negative and descenders
// positive.
QRectF Box(const TGR32_Text& AText, int ALine)
{
    return AText.LinePath(ALine).boundingRect();
}

} // namespace

TEST_F(Text, ShippedFontsStandInForMissingFamilies)
{
    // Every family the build ships must be registered; a failure prints the family that is
    // missing.
    for (const char* family : {"Liberation Sans", "Liberation Serif", "Liberation Mono", "Carlito", "DejaVu Sans",
                               "Comfortaa", "Yanone Kaffeesatz", "Old Standard TT", "PT Sans", "PT Serif"})
        EXPECT_TRUE(TGR32_TextFonts::HasFamily(QString::fromLatin1(family))) << family;
    struct TCase {
        const char* Stored;
        const char* Drawn;
    };
    // Each pair is a stored family name and the family expected to be drawn; an unknown name falls
    // back to Liberation Sans.
    const TCase cases[] = {{"Comfortaa", "Comfortaa"},
                           {"comfortaa", "Comfortaa"},
                           {"Times New Roman", "Liberation Serif"},
                           {"Courier New", "Liberation Mono"},
                           {"Calibri", "Carlito"},
                           {"Tahoma", "DejaVu Sans"},
                           {"Georgia", "DejaVu Serif"},
                           {"No Such Family 42", "Liberation Sans"}};
    for (const TCase& c : cases) {
        // A family actually installed on the machine may resolve to itself, so only absent names
        // are checked; "comfortaa" is checked regardless, because it must still resolve to the
        // exact spelling "Comfortaa".
        if (!TGR32_TextFonts::HasFamily(QString::fromLatin1(c.Stored)) || QByteArray(c.Stored) == "comfortaa") {
            EXPECT_EQ(TGR32_TextFonts::ResolveFamily(QString::fromLatin1(c.Stored)), QString::fromLatin1(c.Drawn))
                << c.Stored;
        }
    }
    // These values are only asserted, not interpreted: PT Sans is listed among the Russian fonts
    // with char set 0, and an unknown family gives 1.
    EXPECT_TRUE(TGR32_TextFonts::RussianFonts().contains(QStringLiteral("PT Sans")));
    EXPECT_EQ(TGR32_TextFonts::CharSet(QStringLiteral("PT Sans")), 0);
    EXPECT_EQ(TGR32_TextFonts::CharSet(QStringLiteral("No Such Family 42")), 1);
}

TEST_F(Text, RegistrationIsIdempotentAcrossThreads)
{
    // Atomic because four threads add to it at once.
    std::atomic<int> registered{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i)
        threads.emplace_back([&registered] {
            // The return values are summed; the final check expects repeat registrations to return
            // 0.
            registered += TGR32_TextFonts::RegisterDataFonts(QStringLiteral(PLIMSOR_BIN_DIR));
            // Resolution must still give a family while other threads are registering.
            EXPECT_FALSE(TGR32_TextFonts::ResolveFamily(QStringLiteral("Arial")).isEmpty());
        });
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(registered, 0); // the suite registered them already
}

TEST_F(Text, SettersKeepTheirRules)
{
    TGR32_Text text;
    // SetFontHeight does not keep 3 as given: it reads back as 6.
    text.SetFontHeight(3);
    EXPECT_FLOAT_EQ(text.FontHeight(), 6);
    text.SetText(QStringLiteral("  "));
    // Text() keeps the raw string, while Lines() is derived from it and turns two spaces into a
    // single " " line.
    EXPECT_EQ(text.Text(), QStringLiteral("  "));
    EXPECT_EQ(text.Lines(), QStringList{QStringLiteral(" ")});
    float w = -1, h = -1;
    // A line made only of a space measures 0 wide.
    text.CallSize(w, h, true);
    EXPECT_EQ(w, 0);
    // "\r\n" and "\n" both split, and a trailing newline adds no empty fourth line.
    text.SetText(QStringLiteral("one\r\ntwo\nthree\n"));
    EXPECT_EQ(text.Lines(), (QStringList{QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")}));
}

TEST_F(Text, FurtherBaselinesLieLineHeightPlusOffsetPlusDescentBelow)
{
    TGR32_Text text;
    text.SetFontName(QStringLiteral("Liberation Sans"));
    text.SetFontHeight(40);
    // With the contour off the size is the glyph outlines alone; the contour is switched back on
    // below to measure what it adds.
    text.SetContureEnable(false);
    text.SetText(QStringLiteral("Ag\nAg\nAg"));
    const QRectF b0 = Box(text, 0), b1 = Box(text, 1), b2 = Box(text, 2);
    ASSERT_LT(b0.top(), 0);
    ASSERT_GT(b0.bottom(), 0); // the descent of "g"
    float w = 0, h = 0;
    text.CallSize(w, h, true);
    // The block height is the first line's whole box, then, for each further line, a step of 30 at
    // height 40 plus that line's descent below its baseline.
    EXPECT_NEAR(h, (b0.bottom() - b0.top()) + (30 + b1.bottom()) + (30 + b2.bottom()), 1e-3);
    EXPECT_NEAR(w, b0.width(), 1e-3);
    float fw = 0, fh = 0;
    text.SetContureEnable(true); // 5 % of the line height
    // At height 40 the contour adds 0.05 × 40 = 2 pixels to both width and height.
    text.FullSize(fw, fh, true);
    EXPECT_NEAR(fw - w, 2, 1e-4);
    EXPECT_NEAR(fh - h, 2, 1e-4);

    // Drawn top-aligned: the first line's glyphs touch the top, the third ends at the block's height.
    text.SetContureEnable(false);
    text.SetFillMode(tfmSolid);
    // Top alignment makes the first inked row the block's top, so the last inked row shows the
    // measured height.
    text.SetCoreVAlign(tavTop);
    TBitmap32 buffer(200, 200, 0);
    text.Draw(buffer, {0, 0, 200, 200});
    int first = -1, last = -1;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 200; ++x)
            if ((buffer.Pixel(x, y) >> 24) > 128) {
                if (first < 0)
                    first = y;
                last = y;
            }
    EXPECT_LE(first, 1);
    // Last row index + 1 is the number of rows from the top, which should match h within
    // antialiasing.
    EXPECT_NEAR(last + 1, h, 1.5);
}

TEST_F(Text, ScaleAndSkewShapeTheGlyphBoxes)
{
    TGR32_Text text;
    text.SetFontName(QStringLiteral("Liberation Sans"));
    text.SetFontHeight(50);
    text.SetText(QStringLiteral("H"));
    const QRectF plain = Box(text, 0);
    // Scale {2, 0.5} doubles the box width and halves its height.
    text.SetFontScale({2, 0.5f});
    const QRectF scaled = Box(text, 0);
    EXPECT_NEAR(scaled.width(), 2 * plain.width(), 0.01);
    EXPECT_NEAR(scaled.height(), 0.5 * plain.height(), 0.01);
    float w = 0, h = 0;
    // Passing false measures without the glyph scale, so the width equals the unscaled box.
    text.CallSize(w, h, false); // unscaled measuring ignores the glyph scale
    EXPECT_NEAR(w, plain.width(), 0.01);
    text.SetFontScale({1, 1});
    // Horizontal skew of 0.3 widens the box by 0.3 of its height: a box 36 tall becomes 10.8
    // wider.
    text.SetFontSkew({0.3f, 0});
    const QRectF skewed = Box(text, 0);
    // An upright "H" leans right by 0.3 of its height.
    EXPECT_NEAR(skewed.width(), plain.width() + 0.3 * plain.height(), 0.5);
}

TEST_F(Text, TagsRoundTrip)
{
    TGR32_Text text;
    text.SetFontName(QStringLiteral("PT Serif"));
    text.SetFontHeight(44.5f);
    text.SetFontStyle(tfsBold | tfsItalic);
    text.SetFontScale({1.5f, 0.75f});
    text.SetFontSkew({0.3f, 0});
    text.SetCoreAngle(12.5f);
    text.SetCoreLineOffset(0.1f);
    text.SetCoreHAlign(tahRight);
    text.SetCoreVAlign(tavBottom);
    text.SetFillMode(tfmSolid);
    text.SetFillSolid(0x80123456);
    text.FillGradient()->SetColors({0xFF000000, 0xFF00FF00, 0xFFFFFFFF});
    text.SetContureEnable(false);
    text.SetContureLength(7.25f);
    text.SetContureColor(0xFFABCDEF);
    // Cyrillic and accented Latin check that non-ASCII text survives saving and loading.
    text.SetText(QStringLiteral("Первая строка\nSecond líne"));
    text.SetCurve(3);
    text.CreateShadow()->SetEnable(true);
    text.Shadow()->SetColor(0x80FF0000);

    TZelSon son;
    son.Root()->SetName(QStringLiteral("TGR32_Text"));
    text.SaveSonTags(son.Root());
    TZelSon reread;
    // The tags are written to bytes and parsed again, so loading reads the saved form and not the
    // live tags.
    ASSERT_TRUE(reread.LoadFromData(son.SaveToData()));
    TGR32_Text loaded;
    loaded.LoadSonTags(reread.Root());
    // FontSkew and Curve are checked on their own as well.
    EXPECT_TRUE(loaded.isEqualTo(&text));
    EXPECT_EQ(loaded.FontSkew(), (TFloatPoint{0.3f, 0}));
    EXPECT_FLOAT_EQ(loaded.Curve(), 3);
    ASSERT_NE(loaded.Shadow(), nullptr);

    // A text stored without a shadow has none after loading; a damaged number raises.
    TZelSonTag* shadow = reread.Root()->FindTag(QStringLiteral("Shadow"));
    // Loading into an object that already holds a shadow removes it when the tags carry none, so
    // absent parts are reset, not kept.
    reread.Root()->DeleteTag(shadow);
    loaded.LoadSonTags(reread.Root());
    EXPECT_EQ(loaded.Shadow(), nullptr);
    reread.Root()->FindTag(QStringLiteral("FontHeight"))->SetValue(QStringLiteral("big"));
    // A FontHeight that is not a number makes LoadSonTags throw EGR32_ZelException.
    EXPECT_THROW(loaded.LoadSonTags(reread.Root()), EGR32_ZelException);
}

TEST_F(Text, EverySetterIsUndoable)
{
    TGR32_History history;
    history.SetEnable(true);
    TGR32_Text text(&history);
    int rebuilds = 0;
    // The callback counts rebuilds; each changing setter is expected to cause exactly one.
    text.SetOnRebuild([&rebuilds](TGR32_Text*) { ++rebuilds; });
    text.SetFontName(QStringLiteral("PT Sans"));
    text.SetFontHeight(80);
    text.SetFontStyle(tfsBold);
    text.SetFontScale({2, 3});
    text.SetFontSkew({0.5f, 0.25f});
    text.SetCoreAngle(90);
    text.SetCoreLineOffset(0);
    text.SetCoreHAlign(tahLeft);
    text.SetCoreVAlign(tavTop);
    text.SetFillMode(tfmTexture);
    text.SetFillSolid(0xFF00FF00);
    text.SetContureEnable(false);
    text.SetContureLength(1);
    text.SetContureColor(0xFF0000FF);
    text.SetText(QStringLiteral("a\nb"));
    text.SetText(QStringLiteral("a\nb")); // equal: no step
    // Fifteen setter calls, each differing from the default value; the repeated SetText adds
    // neither a step nor a rebuild.
    EXPECT_EQ(history.Count(), 15);
    EXPECT_EQ(rebuilds, 15);

    // Undoing every step must give back a text equal to a freshly built one.
    while (history.UndoEnable())
        history.Undo();
    const TGR32_Text fresh;
    EXPECT_TRUE(text.isEqualTo(&fresh));
    EXPECT_TRUE(text.Lines().isEmpty());
    while (history.RedoEnable())
        history.Redo();
    EXPECT_EQ(text.FontName(), QStringLiteral("PT Sans"));
    EXPECT_EQ(text.FontScale(), (TFloatPoint{2, 3}));
    EXPECT_EQ(text.FontSkew(), (TFloatPoint{0.5f, 0.25f}));
    EXPECT_EQ(text.ContureColor(), 0xFF0000FFu);
    EXPECT_EQ(text.Lines(), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
}

TEST_F(Text, AssignIsOneStepAndFollowsTheSourceShadow)
{
    TGR32_History history;
    history.SetEnable(true);
    TGR32_Text text(&history);
    text.CreateShadow()->SetEnable(true);
    // Counted after CreateShadow, because building the shadow may already have recorded steps.
    const int before = history.Count();
    TGR32_Text source;
    source.SetText(QStringLiteral("copy"));
    source.SetFontHeight(99);
    source.SetFillMode(tfmSolid);
    // Assign records a single step and copies the source's lack of shadow, dropping the one the
    // text had.
    text.Assign(&source);
    EXPECT_EQ(history.Count(), before + 1);
    EXPECT_EQ(text.Shadow(), nullptr);
    EXPECT_TRUE(text.isEqualTo(&source));

    source.CreateShadow()->SetAngle(10);
    TGR32_Text styled;
    // AssignStyle copies the look, shadow included, but not the text or the font height.
    styled.AssignStyle(&source);
    EXPECT_TRUE(styled.isSameStyle(&source, source.Shadow()));
    EXPECT_NE(styled.Text(), source.Text());
    EXPECT_NE(styled.FontHeight(), source.FontHeight());
}

// A style applied to a text is undone whole: its gradient goes back with the rest, and a text made afresh records
// nothing.
TEST_F(Text, AssignedGradientIsUndone)
{
    TGR32_History history;
    history.SetEnable(true);
    TGR32_Text text(&history);
    // Building a text bound to a history records nothing.
    EXPECT_EQ(history.Count(), 0);
    const std::vector<TColor32> colors = text.FillGradient()->Colors();
    TGR32_Text source;
    source.FillGradient()->SetColors({0xFF102030, 0xFF405060, 0xFF708090});
    source.SetFontStyle(tfsBold);
    // One step covers both the gradient colours and the font style, so a single Undo restores
    // both.
    text.AssignStyle(&source);
    ASSERT_EQ(history.Count(), 1);
    EXPECT_EQ(text.FillGradient()->Colors(), source.FillGradient()->Colors());
    history.Undo();
    EXPECT_EQ(text.FillGradient()->Colors(), colors);
    EXPECT_EQ(text.FontStyle(), 0);
    history.Redo();
    EXPECT_EQ(text.FillGradient()->Colors(), source.FillGradient()->Colors());
}

// The shadow compared is the other text's: a text whose shadow lives on its layer finds the catalogue style that
// carries that shadow, whatever shadow the text itself holds; equality still compares both texts' own shadows.
TEST_F(Text, SameStyleComparesTheOtherTextsShadow)
{
    TGR32_Text style;
    style.SetFillMode(tfmSolid);
    style.CreateShadow()->SetAngle(30);
    TGR32_SoftShadow layerShadow;
    layerShadow.SetAngle(30);
    TGR32_SoftShadow otherShadow;
    otherShadow.SetAngle(-60);

    TGR32_Text text;
    text.AssignStyle(&style);
    // The text now carries the style without a shadow of its own, as when its shadow lives on its
    // layer.
    text.FreeShadow();
    struct Case {
        const char* Name;
        const TGR32_SoftShadow* Shadow;
        bool Same;
    } cases[] = {{"the style's shadow", &layerShadow, true},
                 {"another shadow", &otherShadow, false},
                 {"no shadow", nullptr, false}};
    for (const Case& c : cases)
        EXPECT_EQ(text.isSameStyle(&style, c.Shadow), c.Same) << c.Name;
    // The text's own shadow plays no part.
    text.CreateShadow()->SetAngle(-60);
    EXPECT_TRUE(text.isSameStyle(&style, &layerShadow));

    style.FreeShadow();
    // Once the style has no shadow, only nullptr matches it.
    EXPECT_TRUE(text.isSameStyle(&style, nullptr));
    EXPECT_FALSE(text.isSameStyle(&style, &layerShadow));
    // isEqualTo: this text's shadow against the other's.
    TGR32_Text copy;
    // isEqualTo compares the two texts' own shadows: a changed angle, or a shadow on one side
    // only, makes them differ, in both directions.
    copy.Assign(&text);
    EXPECT_TRUE(copy.isEqualTo(&text));
    copy.Shadow()->SetAngle(10);
    EXPECT_FALSE(copy.isEqualTo(&text));
    copy.FreeShadow();
    EXPECT_FALSE(copy.isEqualTo(&text));
    EXPECT_FALSE(text.isEqualTo(&copy));
}

TEST_F(Text, AdaptiveRect)
{
    TGR32_Text text;
    text.SetFontName(QStringLiteral("Liberation Sans"));
    text.SetFontHeight(40);
    text.SetText(QStringLiteral("Fit me\nplease"));
    float w = 0, h = 0;
    text.CallSize(w, h, true);
    // Rounded to whole pixels so the one-pixel tolerance below is measured from integers.
    const float rw = std::round(w), rh = std::round(h);

    // One pixel off counts as equal: the rectangle comes back unchanged.
    const TFloatRect wider{10, 20, 10 + rw + 1, 20 + rh};
    // A box only one pixel wider than the measured text is returned unchanged and the glyph scale
    // stays {1, 1}.
    const TFloatRect same = text.AdaptiveRect(wider, false);
    EXPECT_EQ(same.Right, wider.Right);
    EXPECT_EQ(text.FontScale(), (TFloatPoint{1, 1}));

    // Without proportions the glyphs are stretched until the text fills the box.
    const TFloatRect box{0, 0, 500, 300};
    // Without proportions the font scale stretches the glyphs to the 500 × 300 box while the font
    // height stays 40.
    const TFloatRect fitted = text.AdaptiveRect(box, false);
    text.CallSize(w, h, true);
    EXPECT_NEAR(w, 500, 1.5);
    EXPECT_NEAR(h, 300, 1.5);
    EXPECT_NEAR(fitted.Right - fitted.Left, 500, 1.5);
    EXPECT_FLOAT_EQ(text.FontHeight(), 40);

    // With the adaptive font and proportions the height is lowered in steps of 2 until the width fits.
    TGR32_Text adaptive;
    adaptive.SetFontName(QStringLiteral("Liberation Sans"));
    adaptive.SetText(QStringLiteral("A rather long line of text"));
    // A public field rather than a setter.
    adaptive.EnableAdaptiveFont = true;
    // With adaptive font and proportions the height starts from the box height 200 and drops by 2
    // until the width fits, so 200 − height is even.
    const TFloatRect result = adaptive.AdaptiveRect({0, 0, 300, 200}, true);
    adaptive.CallSize(w, h, false);
    EXPECT_LE(w, 300);
    EXPECT_EQ(std::fmod(200 - adaptive.FontHeight(), 2.0f), 0);
    // One step larger no longer fits, so the chosen height is the largest fitting one.
    adaptive.SetFontHeight(adaptive.FontHeight() + 2);
    adaptive.CallSize(w, h, false);
    EXPECT_GT(w, 300); // two pixels more would not fit
    EXPECT_LE(result.Right - result.Left, 301);
}

TEST_F(Text, TextureTileFollowsTheShorterSide)
{
    // Swapping the first size's sides changes the tile from 180 × 90 to 90 × 45; a zero texture
    // size gives an invalid QSize.
    EXPECT_EQ(TGR32_Text::TextureTileSize({400, 200}, {100, 50}, 45), QSize(180, 90));
    EXPECT_EQ(TGR32_Text::TextureTileSize({200, 400}, {100, 50}, 45), QSize(90, 45));
    EXPECT_EQ(TGR32_Text::TextureTileSize({200, 400}, {0, 0}, 45), QSize());
}

TEST_F(Text, LongAndEmptyTextsLayOut)
{
    QString longText;
    for (int i = 0; i < 10000; ++i)
        longText += i % 100 == 99 ? QChar(u'\n') : QChar(u'a' + i % 26);
    TGR32_Text text;
    text.SetText(longText);
    EXPECT_EQ(text.Lines().size(), 100);
    float w = 0, h = 0;
    text.CallSize(w, h, true);
    EXPECT_GT(w, 0);
    EXPECT_GT(h, 0);
    TBitmap32 buffer(300, 300, 0);
    // Most of the text falls outside the 300 × 300 buffer; drawing must still succeed.
    text.Draw(buffer, {0, 0, 300, 300});

    TGR32_Text empty;
    empty.CallSize(w, h, true);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
    empty.Draw(buffer, {0, 0, 300, 300});
    // For an empty text AdaptiveRect returns the box as given.
    EXPECT_EQ(empty.AdaptiveRect({0, 0, 10, 10}, true).Right, 10);
    TBitmap32 image;
    empty.SetText(QString());
    // Even an empty text gives a non-empty picture from DrawImage.
    empty.DrawImage(image);
    EXPECT_FALSE(image.Empty());
}

TEST_F(Text, ComplexScriptsAreShapedWithoutLosingCharacters)
{
    struct TSample {
        const char* Name;
        QString Text;
        bool EveryCharacter; // each non-space character alone has an outline
    };
    const TSample samples[] = {
        {"Cyrillic", QStringLiteral("Съешь же ещё этих мягких булок"), true},
        {"Latin diacritics", QStringLiteral("Čeština Ångström façade naïve Łódź"), true},
        {"Arabic", QStringLiteral("مرحبا بالعالم"), true},
        {"Hebrew", QStringLiteral("שלום עולם"), true},
        {"Devanagari", QStringLiteral("नमस्ते दुनिया"), true},
        // No colour font is shipped: emoji must only not break the layout of the text around them.
        {"Emoji", QStringLiteral("Hi 🎉👍🏽 there"), false},
    };
    for (const TSample& sample : samples) {
        TGR32_Text text;
        text.SetText(sample.Text);
        EXPECT_FALSE(text.LinePath(0).isEmpty()) << sample.Name;
        TBitmap32 buffer(200, 60, 0);
        text.Draw(buffer, {0, 0, 200, 60});
        if (!sample.EveryCharacter)
            continue;
        for (const QChar ch : sample.Text) {
            // Spaces and non-spacing marks, such as vowel signs and the virama, are skipped
            // because alone they may have no outline.
            if (ch.isSpace() || ch.category() == QChar::Mark_NonSpacing)
                continue;
            text.SetText(QString(ch));
            // On failure the message prints the character's code point in hex.
            EXPECT_FALSE(text.LinePath(0).isEmpty()) << sample.Name << " U+" << std::hex << int(ch.unicode());
        }
    }
}

TEST_F(Text, CollectionCopiesItsStylesAndCarriesTextures)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString texturePath = dir.filePath(QStringLiteral("stripes.png"));
    TBitmap32 stripes(8, 8, 0xFF204080);
    // The top half is painted over in a second colour, so the texture has two stripes.
    stripes.FillRect(QRect(0, 0, 8, 4), 0xFFE0C040);
    ASSERT_TRUE(stripes.Image().save(texturePath));

    TGR32_History history;
    history.SetEnable(true);
    TGR32_Text style(&history);
    style.SetFillMode(tfmTexture);
    style.FillTexture()->SetName(texturePath);
    style.CreateShadow()->SetEnable(true);
    TGR32_TextCollection collection;
    // Add stores a copy, which is not bound to the style's history; Add(nullptr) adds nothing, so
    // the count stays 1.
    TGR32_Text* copy = collection.Add(&style);
    collection.Add(nullptr);
    ASSERT_EQ(collection.GetCount(), 1);
    EXPECT_EQ(copy->History(), nullptr);
    EXPECT_TRUE(copy->isEqualTo(&style));
    collection.Add(&style);
    EXPECT_EQ(collection.IndexOf(collection.Item(1)), 1);

    const QString styles = dir.filePath(QStringLiteral("Styles/Text.son"));
    // The Styles folder must exist before SaveSon writes into it.
    QDir().mkpath(dir.filePath(QStringLiteral("Styles")));
    ASSERT_TRUE(collection.SaveSon(styles));
    TGR32_UsesFileList uses;
    collection.GetUsesFile(uses);
    ASSERT_FALSE(uses.empty());
    // Saving copies the texture into an Images folder beside the style file, and GetUsesFile names
    // that copy.
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("Styles/Images/")) + uses.front().Name));

    // Removing after saving leaves the file alone, so the reread collection still has two styles.
    collection.Remove(collection.Item(0));
    EXPECT_EQ(collection.GetCount(), 1);
    TGR32_TextCollection reread;
    ASSERT_TRUE(reread.LoadSon(styles, true));
    ASSERT_EQ(reread.GetCount(), 2);
    // The loaded texture path points at the copy under Styles/Images.
    EXPECT_TRUE(reread.Item(0)->FillTexture()->Name().contains(QStringLiteral("Styles/Images/")));
    EXPECT_NE(reread.Item(1)->Shadow(), nullptr);
    // A missing file makes LoadSon return false.
    EXPECT_FALSE(reread.LoadSon(dir.filePath(QStringLiteral("missing.son")), false));
}

TEST_F(Text, ShippedStylesLoadAndUseShippedFonts)
{
    TGR32_TextCollection styles;
    ASSERT_TRUE(styles.LoadSon(QStringLiteral(PLIMSOR_BIN_DIR) + QStringLiteral("/Data/Text/Text.son")));
    EXPECT_GE(styles.GetCount(), 8);
    // Every shipped style must name a registered family, so the styles draw the same on every
    // machine.
    for (int i = 0; i < styles.GetCount(); ++i)
        EXPECT_TRUE(TGR32_TextFonts::HasFamily(styles.Item(i)->FontName())) << styles.Item(i)->FontName().toStdString();
}

TEST_F(Text, GoldenImages)
{
    constexpr int W = 220, H = 90;
    const QString texturePath = QDir::tempPath() + QStringLiteral("/plimsor-text-texture.png");
    {
        // A 16 × 16 checkerboard of 8 × 8 squares, written to the temporary folder and removed at
        // the end.
        TBitmap32 checks(16, 16, 0xFFE0C040);
        checks.FillRect(QRect(0, 0, 8, 8), 0xFF306090);
        checks.FillRect(QRect(8, 8, 8, 8), 0xFF306090);
        ASSERT_TRUE(checks.Image().save(texturePath));
    }
    struct TCase {
        const char* Name;
        QString Text;
        const char* Font;
        std::function<void(TGR32_Text&)> Style;
        TFloatRect Rect;
    };
    // The usual target is the image inset by 10 pixels horizontally and 5 vertically.
    const TFloatRect normal{10, 5, W - 10.0f, H - 5.0f};
    const TCase cases[] = {
        {"solid", QStringLiteral("Solid fill"), "Liberation Sans",
         [](TGR32_Text& t) {
             t.SetFillMode(tfmSolid);
             t.SetFillSolid(0xFF1060C0);
             t.SetContureEnable(false);
         },
         normal},
        {"gradient_contour", QStringLiteral("Градиент"), "Comfortaa",
         [](TGR32_Text& t) {
             t.SetFontStyle(tfsBold);
             t.SetFontHeight(32);
         },
         normal},
        {"texture", QStringLiteral("Texture"), "PT Sans",
         [&texturePath](TGR32_Text& t) {
             t.SetFillMode(tfmTexture);
             t.FillTexture()->SetName(texturePath);
             t.SetFillTextureScale(20);
         },
         normal},
        {"two_lines_left", QStringLiteral("Первая\nsecond line"), "Old Standard TT",
         [](TGR32_Text& t) {
             t.SetCoreHAlign(tahLeft);
             t.SetFontHeight(32);
             t.SetContureColor(0xFFFFFFFF);
         },
         normal},
        {"mirrored",
         QStringLiteral("Mirror Зеркало"),
         "Liberation Serif",
         [](TGR32_Text& t) { t.SetFontHeight(26); },
         {W - 10.0f, 5, 10, H - 5.0f}},
        {"upside_down",
         QStringLiteral("Upside\nВверх"),
         "Liberation Sans",
         [](TGR32_Text&) {},
         {10, H - 5.0f, W - 10.0f, 5}},
        {"skewed", QStringLiteral("Skewed Наклон"), "PT Serif",
         [](TGR32_Text& t) {
             t.SetFontSkew({0.35f, 0.1f});
             t.SetFontHeight(28);
         },
         normal},
        {"rotated", QStringLiteral("Rotated"), "Yanone Kaffeesatz",
         [](TGR32_Text& t) {
             t.SetCoreAngle(20);
             t.SetFontHeight(44);
         },
         normal},
    };
    // Each case gets its font, height 40 and text first; the style callback then runs and may
    // override the height.
    for (const TCase& c : cases) {
        TGR32_Text text;
        text.SetFontName(QString::fromLatin1(c.Font));
        text.SetFontHeight(40);
        text.SetText(c.Text);
        c.Style(text);
        TBitmap32 image(W, H, 0xFFF4F4F4);
        // The mirrored and upside-down cases give rectangles whose right or bottom edge is smaller
        // than the left or top.
        text.Draw(image, c.Rect);
        // Each rendering is compared with the golden picture named engine/text/ followed by the
        // case name.
        EXPECT_TRUE(ImageMatchesGolden(image.Image(), QStringLiteral("engine/text/") + QLatin1String(c.Name)))
            << c.Name;
    }

    // The text as its own picture with its shadow, as a text layer makes it.
    TGR32_Text shadowed;
    shadowed.SetFontName(QStringLiteral("Comfortaa"));
    shadowed.SetFontHeight(48);
    shadowed.SetText(QStringLiteral("С тенью"));
    TGR32_SoftShadow* shadow = shadowed.CreateShadow();
    shadow->SetEnable(true);
    shadow->SetLength(1);
    shadow->SetSmooth(3);
    shadow->SetColor(0xA0000000);
    TBitmap32 picture;
    // DrawImage fills the empty bitmap with the text and its shadow.
    shadowed.DrawImage(picture);
    TBitmap32 onGrey(picture.Width(), picture.Height(), 0xFFF4F4F4);
    // Blending onto opaque grey gives the partly transparent shadow a fixed background for the
    // golden comparison.
    onGrey.SetDrawMode(dmBlend);
    onGrey.Draw(0, 0, picture);
    EXPECT_TRUE(ImageMatchesGolden(onGrey.Image(), QStringLiteral("engine/text/shadow")));
    QFile::remove(texturePath);
}
