/*
 * Checks a page format that holds width, height, units, resolution and orientation, records each
 * change as an undoable step in a history, and announces changes through a rebuild callback. The
 * fixture builds a format over an enabled history and counts the callbacks. The tests drive the
 * setters, Assign, undo and redo, tag saving and loading, and the pixel and on-screen size
 * calculations. After each call they check the step count, the stored values and the number of
 * callbacks. Loading treats well-formed but unusable values, which are ignored, apart from text
 * that is no number, which throws. A second fixture restores the static screen size provider after
 * each test so that one test's screen does not leak into the next.
 */
#include "TGR32_PageFormat.h"

#include "EGR32_ZelException.h"
#include "TGR32_History.h"
#include "TGR32_HistoryNote.h"
#include "TZelSon.h"
#include "TZelSonTag.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// A page format on an enabled history, counting its notifications.
class PageFormatTest : public ::testing::Test
{
protected:
    PageFormatTest()
    {
        History.SetEnable(true);
        Format = std::make_unique<TGR32_PageFormat>(&History);
        // The handler also checks that the format itself is passed as sender; Rebuilds is the
        // count every test compares.
        Format->SetOnRebuild([this](TGR32_PageFormat* ASender) {
            EXPECT_EQ(ASender, Format.get());
            ++Rebuilds;
        });
    }

    // A4 entered upright in millimetres at 300 dpi; the orientation is left as it was.
    void SetA4()
    {
        Format->SetWidth(210);
        Format->SetHeight(297);
        Format->SetUnits(pfuMm);
        Format->SetQuality(300);
    }

    TGR32_History History; // declared first: it outlives the format
    std::unique_ptr<TGR32_PageFormat> Format;
    int Rebuilds = 0;
};

// Outputs start at -1 so that a call leaving one untouched fails the comparison instead of passing
// on a stale value.
std::pair<int, int> Original(const TGR32_PageFormat& AFormat)
{
    std::pair<int, int> size{-1, -1};
    AFormat.OriginalSize(size.first, size.second);
    return size;
}

std::pair<int, int> Disign(const TGR32_PageFormat& AFormat, int APercent)
{
    std::pair<int, int> size{-1, -1};
    AFormat.DisignSize(size.first, size.second, APercent);
    return size;
}

// One tag under a parent, as a file would hold it.
void LoadOne(TGR32_PageFormat& AFormat, const QString& AName, const QString& AValue)
{
    // A fresh parent holding only this tag, so a load can change at most this one property.
    TZelSonTag parent;
    parent.CreateTag(AName, AValue);
    AFormat.LoadSonTags(&parent);
}

// A format whose subclass keeps tags of its own through the hooks.
class TTaggedFormat : public TGR32_PageFormat
{
public:
    // Name=value of every child the base loader passed to the hook, in file order.
    QStringList Unknown;

protected:
    void LoadSonTagsUnknown(TZelSonTag* ATag) override { Unknown.append(ATag->Name() + "=" + ATag->Value()); }
    // Adds one extra child on save; the test below finds it after the five standard tags.
    void SaveSonTagsUnknown(TZelSonTag* AParent) const override { AParent->CreateTag("Bleed", "3"); }
};

} // namespace

TEST_F(PageFormatTest, DefaultsAndPixelSizes)
{
    EXPECT_EQ(Format->Width(), 800);
    EXPECT_EQ(Format->Height(), 600);
    EXPECT_EQ(Format->Units(), pfuPx);
    EXPECT_EQ(Format->Quality(), 96);
    EXPECT_EQ(Format->Orientation(), pfoLandscape);
    EXPECT_TRUE(Format->RebuildEnable());
    EXPECT_EQ(Format->History(), &History);
    EXPECT_EQ(Original(*Format), std::make_pair(800, 600));
    // Portrait swaps width and height and landscape keeps them as stored, which is why A4 entered
    // as 210 × 297 stays upright under landscape below.
    Format->SetOrientation(pfoPortrait);
    EXPECT_EQ(Original(*Format), std::make_pair(600, 800));

    Format->SetOrientation(pfoLandscape);
    SetA4();
    // 210 ÷ 25.4 × 300 = 2480.3 and 297 ÷ 25.4 × 300 = 3507.9, each rounded to the nearest pixel.
    EXPECT_EQ(Original(*Format), std::make_pair(2480, 3508));
    // The overload takes another resolution when it is above 0.
    int w = 0;
    int h = 0;
    // At 72 dpi: 210 ÷ 25.4 × 72 = 595.3 and 297 ÷ 25.4 × 72 = 841.9, giving 595 × 842; the zero
    // and negative values below fall back to the format's own 300.
    Format->OriginalSize(w, h, 72);
    EXPECT_EQ(std::make_pair(w, h), std::make_pair(595, 842));
    Format->OriginalSize(w, h, 0);
    EXPECT_EQ(std::make_pair(w, h), std::make_pair(2480, 3508));
    Format->OriginalSize(w, h, -72);
    EXPECT_EQ(std::make_pair(w, h), std::make_pair(2480, 3508));
}

TEST_F(PageFormatTest, EachPropertyIsRecordedUndoneAndRedone)
{
    struct Case {
        const char* Name;
        std::function<void(TGR32_PageFormat&)> Set;     // to a new value
        std::function<void(TGR32_PageFormat&)> SetSame; // to the current value
        std::function<TGR32_HistoryValue(const TGR32_PageFormat&)> Get;
        TGR32_HistoryValue Old;
        TGR32_HistoryValue New;
    };
    // Enumerations compare as integer variants of their ordinals (pixels 0, inches 3, landscape 0,
    // portrait 1), the other properties as float variants.
    const Case cases[] = {
        {"Width", [](auto& f) { f.SetWidth(1000); }, [](auto& f) { f.SetWidth(800); },
         [](const auto& f) { return TGR32_HistoryValue(f.Width()); }, 800.0f, 1000.0f},
        {"Height", [](auto& f) { f.SetHeight(12.5f); }, [](auto& f) { f.SetHeight(600); },
         [](const auto& f) { return TGR32_HistoryValue(f.Height()); }, 600.0f, 12.5f},
        {"Units", [](auto& f) { f.SetUnits(pfuInch); }, [](auto& f) { f.SetUnits(pfuPx); },
         [](const auto& f) { return TGR32_HistoryValue(int64_t(f.Units())); }, int64_t(0), int64_t(3)},
        {"Quality", [](auto& f) { f.SetQuality(300); }, [](auto& f) { f.SetQuality(96); },
         [](const auto& f) { return TGR32_HistoryValue(f.Quality()); }, 96.0f, 300.0f},
        {"Orientation", [](auto& f) { f.SetOrientation(pfoPortrait); }, [](auto& f) { f.SetOrientation(pfoLandscape); },
         [](const auto& f) { return TGR32_HistoryValue(int64_t(f.Orientation())); }, int64_t(0), int64_t(1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // A fresh history and format per case keep step counts and callbacks from carrying over
        // between properties.
        TGR32_History history;
        history.SetEnable(true);
        TGR32_PageFormat format(&history);
        int rebuilds = 0;
        format.SetOnRebuild([&](TGR32_PageFormat*) { ++rebuilds; });

        // The current value: no step, no notification.
        c.SetSame(format);
        EXPECT_EQ(history.Count(), 0);
        EXPECT_EQ(rebuilds, 0);

        c.Set(format);
        EXPECT_EQ(rebuilds, 1);
        EXPECT_EQ(c.Get(format), c.New);
        ASSERT_EQ(history.Count(), 1);
        const TGR32_HistoryNote* note = history.Note(0);
        // A note is named by the format's history name, a dot and the property name.
        EXPECT_EQ(note->Names(), QStringList{format.HistoryName() + "." + c.Name});
        TGR32_HistoryValue redo;
        TGR32_HistoryValue undo;
        // GetValue fails when the note holds no value under the format's key for this property;
        // otherwise it yields the new value for redo and the old one for undo.
        ASSERT_TRUE(note->GetValue(format.HistoryKey(c.Name), redo, undo));
        EXPECT_EQ(redo, c.New); // floats as float variants, enumerations as integer variants
        EXPECT_EQ(undo, c.Old);

        // Undo and redo write the property back through the format, and each announces one
        // rebuild.
        history.Undo();
        EXPECT_EQ(c.Get(format), c.Old);
        EXPECT_EQ(rebuilds, 2);
        history.Redo();
        EXPECT_EQ(c.Get(format), c.New);
        EXPECT_EQ(rebuilds, 3);
        EXPECT_EQ(history.Count(), 1); // undo and redo record nothing
    }
}

TEST_F(PageFormatTest, WithoutHistoryOrNotificationsSettersJustStore)
{
    TGR32_PageFormat plain;
    EXPECT_EQ(plain.History(), nullptr);
    plain.SetWidth(5);
    EXPECT_EQ(plain.Width(), 5);

    // Turning notifications off suppresses the callback, even an explicit DoOnRebuild, but not the
    // history step.
    Format->SetRebuildEnable(false);
    Format->SetWidth(1000);
    EXPECT_EQ(Rebuilds, 0);
    EXPECT_EQ(History.Count(), 1); // still recorded
    Format->DoOnRebuild();
    EXPECT_EQ(Rebuilds, 0);
    Format->SetRebuildEnable(true);
    Format->DoOnRebuild();
    EXPECT_EQ(Rebuilds, 1);
}

TEST_F(PageFormatTest, AssignIsOneStepAndOneNotification)
{
    TGR32_PageFormat source;
    source.SetWidth(210);
    source.SetHeight(297);
    source.SetUnits(pfuMm);
    source.SetQuality(300);
    source.SetOrientation(pfoPortrait);
    const TGR32_PageFormat defaults;

    // The five changes land in one step with one callback, and afterwards the enable flag is what
    // it was before.
    Format->Assign(&source);
    EXPECT_TRUE(Format->isEqual(source));
    EXPECT_EQ(Rebuilds, 1);
    EXPECT_TRUE(Format->RebuildEnable());
    ASSERT_EQ(History.Count(), 1);
    // Each of the five properties differs from the defaults of 800 × 600 pixels, 96 dpi and
    // landscape, so the single note carries five values.
    EXPECT_EQ(History.Note(0)->ValueCount(), 5);

    History.Undo();
    EXPECT_TRUE(Format->isEqual(defaults));
    EXPECT_EQ(Rebuilds, 2);
    History.Redo();
    EXPECT_TRUE(Format->isEqual(source));
    EXPECT_EQ(Rebuilds, 3);

    // An equal source leaves no step but is announced all the same.
    Format->Assign(&source);
    EXPECT_EQ(History.Count(), 1);
    EXPECT_EQ(Rebuilds, 4);

    // With notifications off nothing fires and they stay off.
    Format->SetRebuildEnable(false);
    Format->Assign(&defaults);
    EXPECT_TRUE(Format->isEqual(defaults));
    EXPECT_FALSE(Format->RebuildEnable());
    EXPECT_EQ(Rebuilds, 4);
    Format->SetRebuildEnable(true);

    // A source of another kind, or none, changes nothing and is announced.
    struct TOther : TGR32_HistoryObject {
    } other;
    Format->Assign(&other);
    Format->Assign(nullptr);
    EXPECT_TRUE(Format->isEqual(defaults));
    // Six: the earlier four plus one for each rejected source; the assign with notifications off
    // added none.
    EXPECT_EQ(Rebuilds, 6);
}

TEST_F(PageFormatTest, IsEqualComparesTheFiveProperties)
{
    TGR32_PageFormat other;
    EXPECT_TRUE(Format->isEqual(other));
    // Each change moves one property off its default by a small step (800.5 against 800, 95.99
    // against 96), so a comparison that rounded or skipped it would fail.
    const std::function<void(TGR32_PageFormat&)> changes[] = {
        [](auto& f) { f.SetWidth(800.5f); },
        [](auto& f) { f.SetHeight(1); },
        [](auto& f) { f.SetUnits(pfuCm); },
        [](auto& f) { f.SetQuality(95.99f); },
        [](auto& f) { f.SetOrientation(pfoPortrait); },
    };
    for (const auto& change : changes) {
        TGR32_PageFormat changed;
        change(changed);
        EXPECT_FALSE(Format->isEqual(changed));
        EXPECT_FALSE(changed.isEqual(*Format));
    }
    other.SetRebuildEnable(false); // not part of the format
    EXPECT_TRUE(Format->isEqual(other));
}

TEST_F(PageFormatTest, FreedStepsAreNotAnnouncedAndADeadFormatLeavesTheHistory)
{
    Format->SetWidth(1000);
    Rebuilds = 0;
    History.Clear(); // frees the step (destroy mode): no notification
    EXPECT_EQ(Rebuilds, 0);

    // A step that becomes permanent is announced like undo and redo.
    History.SetDepth(3);
    for (float w : {1.0f, 2.0f, 3.0f})
        Format->SetWidth(w);
    Rebuilds = 0;
    Format->SetWidth(4);
    // Two: one for the fourth change and one for the oldest step pushed out of a history three
    // deep.
    EXPECT_EQ(Rebuilds, 2);

    // The format takes itself out of the history when it dies, so undo never reaches it.
    Format.reset();
    // Nothing is asserted; the test passes if these undos finish without touching the destroyed
    // format.
    History.Undo();
    History.Undo();
    SUCCEED();
}

TEST_F(PageFormatTest, TagsAreWrittenInOrderAndReadBack)
{
    SetA4();
    Format->SetWidth(12.5f);
    Format->SetOrientation(pfoPortrait);
    TZelSonTag parent;
    Format->SaveSonTags(&parent);
    QStringList written;
    for (TZelSonTag* tag = parent.FirstTag(); tag; tag = tag->Next())
        written.append(tag->Name() + "=" + tag->Value());
    // Children come in this fixed order; the width is written with a comma separator, whole values
    // without a fraction and enumerations as ordinals.
    EXPECT_EQ(written, (QStringList{"Width=12,5", "Height=297", "Units=1", "Quality=300", "Orientation=1"}));

    TGR32_PageFormat loaded;
    int rebuilds = 0;
    loaded.SetOnRebuild([&](TGR32_PageFormat*) { ++rebuilds; });
    loaded.LoadSonTags(&parent);
    EXPECT_TRUE(loaded.isEqual(*Format));
    EXPECT_EQ(rebuilds, 1); // five changes, one notification
    EXPECT_TRUE(loaded.RebuildEnable());

    // Either decimal separator, whatever the process locale; a missing tag leaves its property.
    for (const char* text : {"12,5", "12.5", " 12.5 "}) {
        TGR32_PageFormat f;
        LoadOne(f, "Width", text);
        EXPECT_EQ(f.Width(), 12.5f) << text;
        EXPECT_EQ(f.Height(), 600);
        LoadOne(f, "Height", text);
        EXPECT_EQ(f.Height(), 12.5f) << text;
    }

    // With notifications off a load announces nothing and leaves them off.
    loaded.SetRebuildEnable(false);
    loaded.LoadSonTags(&parent);
    EXPECT_EQ(rebuilds, 1);
    EXPECT_FALSE(loaded.RebuildEnable());
}

TEST_F(PageFormatTest, UnknownTagsGoThroughTheHooks)
{
    TTaggedFormat format;
    TZelSonTag parent;
    parent.CreateTag("Bleed", "3");
    parent.CreateTag("Width", "100");
    parent.CreateTag("width", "5"); // names match exactly
    format.LoadSonTags(&parent);
    // Bleed and the lower-case width reach the hook in file order; only the exact Width sets the
    // property.
    EXPECT_EQ(format.Unknown, (QStringList{"Bleed=3", "width=5"}));
    EXPECT_EQ(format.Width(), 100);

    TZelSonTag saved;
    format.SaveSonTags(&saved);
    // Five standard tags, plus the one from the saving hook, which comes last.
    ASSERT_EQ(saved.Count(), 6);
    EXPECT_EQ(saved.Tag(5)->Name(), QStringLiteral("Bleed"));
}

TEST_F(PageFormatTest, DamagedValuesInAFileKeepTheOldValue)
{
    Format->SetWidth(500);
    Format->SetHeight(400);
    Format->SetUnits(pfuCm);
    Format->SetQuality(150);
    Format->SetOrientation(pfoPortrait);
    // A copy taken through Assign is the reference that every damaged load is compared with.
    TGR32_PageFormat before;
    before.Assign(Format.get());

    // None of these throws: non-positive or non-finite resolutions, numbers beyond what the
    // property holds and ordinals outside the enumerations are dropped, and the property keeps its
    // value.
    const std::pair<const char*, const char*> cases[] = {
        {"Quality", "0"}, {"Quality", "-5"},    {"Quality", "NAN"},    {"Quality", "INF"}, {"Quality", "1e39"},
        {"Width", "NAN"}, {"Width", "-INF"},    {"Height", "1e300"},   {"Units", "4"},     {"Units", "-1"},
        {"Units", "$FF"}, {"Orientation", "2"}, {"Orientation", "-1"},
    };
    for (const auto& [name, value] : cases) {
        LoadOne(*Format, name, value);
        EXPECT_TRUE(Format->isEqual(before)) << name << " = " << value;
    }
}

TEST_F(PageFormatTest, AMalformedNumberFailsTheLoadButRestoresNotifications)
{
    const std::pair<const char*, const char*> cases[] = {
        {"Width", "12,5,1"}, {"Height", "abc"}, {"Quality", ""}, {"Units", "1.5"}, {"Orientation", "portrait"},
    };
    for (const auto& [name, value] : cases) {
        Rebuilds = 0;
        TZelSonTag parent;
        parent.CreateTag(name, value);
        // Text that is no number throws, yet notifications are back on and nothing was announced,
        // so a failed load never leaves the format silenced.
        EXPECT_THROW(Format->LoadSonTags(&parent), EGR32_ZelException) << name << " = " << value;
        EXPECT_TRUE(Format->RebuildEnable()) << name;
        EXPECT_EQ(Rebuilds, 0) << name;
    }
    // Tags before the bad one were applied; the caller discards the object.
    TZelSonTag parent;
    parent.CreateTag("Width", "320");
    parent.CreateTag("Units", "x");
    EXPECT_THROW(Format->LoadSonTags(&parent), EGR32_ZelException);
    EXPECT_EQ(Format->Width(), 320);
}

TEST_F(PageFormatTest, PixelSizesAreCapped)
{
    struct Case {
        float Width, Height;
        TGR32_PageFormatUnits Units;
        float Quality;
        std::pair<int, int> Size;
    };
    // 30001 is cut to 30000 while 30000 stays, so the cap sits at 30000 pixels; negative sizes
    // give 0, and in pixel units the resolution plays no part.
    const Case cases[] = {
        {1e9f, 297, pfuMm, 300, {TGR32_PageFormat::MaxPixelSize, 3508}},
        {1e30f, 1e30f, pfuPx, 96, {TGR32_PageFormat::MaxPixelSize, TGR32_PageFormat::MaxPixelSize}},
        {30000, 30001, pfuPx, 72, {30000, 30000}},
        {-100, 50, pfuPx, 96, {0, 50}},
        {100, 100, pfuMm, 0, {0, 0}}, // a resolution of nothing gives nothing, never a division fault
    };
    for (const Case& c : cases) {
        TGR32_PageFormat f;
        f.SetWidth(c.Width);
        f.SetHeight(c.Height);
        f.SetUnits(c.Units);
        f.SetQuality(c.Quality);
        EXPECT_EQ(Original(f), c.Size) << c.Width << " x " << c.Height;
    }
}

namespace {

class DisignSizeTest : public ::testing::Test
{
protected:
    // The provider is static, so resetting it here keeps one test's screen from changing
    // ScreenSize for the tests after it.
    ~DisignSizeTest() override { TGR32_PageFormat::SetScreenSizeProvider(nullptr); }
};

} // namespace

TEST_F(DisignSizeTest, FitsTheRoundedSizeIntoAShareOfTheScreen)
{
    EXPECT_EQ(TGR32_PageFormat::ScreenSize(), QSize(1920, 1080)); // the default without a screen

    TGR32_PageFormat format;
    // Box (1920 div 100) × 50 by (1080 div 100) × 50 = 950 × 500: 800 × 600 becomes 950 × 712, then 667 × 500.
    EXPECT_EQ(Disign(format, 50), std::make_pair(667, 500));
    format.SetOrientation(pfoPortrait);
    // Portrait 600 × 800 scaled to width 950 is 950 × 1266, which is too tall, so scaled to height
    // 500 it becomes 375 × 500.
    EXPECT_EQ(Disign(format, 50), std::make_pair(375, 500));

    TGR32_PageFormat::SetScreenSizeProvider([] { return QSize(1000, 1000); });
    EXPECT_EQ(TGR32_PageFormat::ScreenSize(), QSize(1000, 1000));
    format.SetOrientation(pfoLandscape);
    // Box (1000 div 100) × 100 each way = 1000 × 1000; 800 × 600 scaled to width 1000 is 1000 ×
    // 750, which fits.
    EXPECT_EQ(Disign(format, 100), std::make_pair(1000, 750));

    // The unit plays no part: width and height are rounded as plain numbers.
    format.SetWidth(200.5f); // rounds to 200
    format.SetHeight(99.5f); // rounds to 100
    format.SetUnits(pfuMm);
    // Ties go to the even neighbour; 200 × 100 in a 100 × 100 box becomes 100 × 50.
    EXPECT_EQ(Disign(format, 10), std::make_pair(100, 50));

    // A zero size gives the box; absurd percentages stay within the cap and above 0.
    format.SetWidth(0);
    EXPECT_EQ(Disign(format, 10), std::make_pair(100, 100));
    format.SetWidth(800);
    format.SetHeight(600);
    const auto huge = Disign(format, 100000);
    EXPECT_EQ(huge, std::make_pair(TGR32_PageFormat::MaxPixelSize, TGR32_PageFormat::MaxPixelSize));
    // A negative share shrinks the box to nothing, so both sides are 0.
    EXPECT_EQ(Disign(format, -50), std::make_pair(0, 0));

    TGR32_PageFormat::SetScreenSizeProvider(nullptr);
    EXPECT_EQ(TGR32_PageFormat::ScreenSize(), QSize(1920, 1080));
}
