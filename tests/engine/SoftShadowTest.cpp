// Soft shadow settings: setters and their history, equality, tags, and handing the drawing to DrawShadow.
#include "TGR32_SoftShadow.h"

#include "EGR32_ZelException.h"
#include "GR32_ZelShadow.h"
#include "TBitmap32.h"
#include "TGR32_History.h"
#include "TGR32_HistoryNote.h"
#include "TZelSonTag.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>

namespace {

// Each test gets a history that records changes and a shadow bound to it, and OnRebuild both
// counts calls and checks that the sender is this fixture's shadow.
class SoftShadowTest : public ::testing::Test
{
protected:
    SoftShadowTest()
    {
        // Recording is switched on before any setter runs, so every real change becomes a note in
        // History and Count() measures the steps taken.
        History.SetEnable(true);
        Shadow = std::make_unique<TGR32_SoftShadow>(&History);
        Shadow->SetOnRebuild([this](TGR32_SoftShadow* ASender) {
            EXPECT_EQ(ASender, Shadow.get());
            ++Rebuilds;
        });
    }

    TGR32_History History; // declared first: it outlives the shadow
    std::unique_ptr<TGR32_SoftShadow> Shadow;
    // Compared with the number of changes, undos and redos that should rebuild; a setter that
    // changes nothing must leave it at 0.
    int Rebuilds = 0;
};

// Gives every one of the five settings a value that differs from the defaults checked in Defaults,
// so equality, Assign and tag tests cover each field; the call order matches the tag order
// expected on save.
void SetNonDefaults(TGR32_SoftShadow& AShadow)
{
    AShadow.SetEnable(true);
    AShadow.SetAngle(30);
    AShadow.SetLength(1.25f);
    AShadow.SetSmooth(6);
    AShadow.SetColor(0x80203040);
}

// Overrides both tag hooks: LoadSonTags hands it each tag it does not know, and SaveSonTags lets
// it add its own tag after the known ones.
class TTaggedShadow : public TGR32_SoftShadow
{
public:
    QStringList Unknown;

protected:
    // Keeps each unknown tag as "Name=Value" in the order the loader meets them.
    void LoadSonTagsUnknown(TZelSonTag* ATag) override { Unknown.append(ATag->Name() + "=" + ATag->Value()); }
    // Adds one extra child after the shadow's own tags; the lenient test checks that it comes
    // last.
    void SaveSonTagsUnknown(TZelSonTag* AParent) const override { AParent->CreateTag("Spread", "2"); }
};

// Walks the direct children through FirstTag and Next and returns their names in order, or an
// empty list for a tag with no children.
QStringList ChildNames(const TZelSonTag& AParent)
{
    QStringList names;
    for (TZelSonTag* tag = AParent.FirstTag(); tag; tag = tag->Next())
        names.append(tag->Name());
    return names;
}

// An opaque square on a transparent 40 x 30 picture.
TBitmap32 Picture()
{
    // The square covers x 10..29 and y 5..24, a 20 x 20 block with transparent margins on every
    // side where a shadow can land.
    TBitmap32 bitmap(40, 30, 0);
    for (int y = 5; y < 25; ++y)
        for (int x = 10; x < 30; ++x)
            bitmap.SetPixel(x, y, 0xFF3366CC);
    return bitmap;
}

bool SamePixels(const TBitmap32& A, const TBitmap32& B)
{
    // The sizes are compared before the pixel data, so pictures of different sizes are never
    // equal.
    return A.Width() == B.Width() && A.Height() == B.Height() && A.Image() == B.Image();
}

} // namespace

TEST_F(SoftShadowTest, Defaults)
{
    EXPECT_FALSE(Shadow->Enable());
    EXPECT_EQ(Shadow->Angle(), -45.0f);
    EXPECT_EQ(Shadow->Length(), 0.5f);
    EXPECT_EQ(Shadow->Smooth(), 2.0f);
    EXPECT_EQ(Shadow->Color(), 0xFF000000u);
    EXPECT_TRUE(Shadow->RebuildEnable());
}

// Each case gets its own history and shadow, so the note count starts at 0 and the rebuild count
// covers only that case.
TEST_F(SoftShadowTest, EveryPropertyUndoesAndRedoes)
{
    struct Case {
        const char* Key;
        std::function<void(TGR32_SoftShadow&)> Set;
        std::function<bool(const TGR32_SoftShadow&)> IsNew;
    };
    // Every new value differs from its default, so each setter must record exactly one step.
    const Case cases[] = {
        {"Enable", [](TGR32_SoftShadow& S) { S.SetEnable(true); },
         [](const TGR32_SoftShadow& S) { return S.Enable(); }},
        {"Angle", [](TGR32_SoftShadow& S) { S.SetAngle(135); },
         [](const TGR32_SoftShadow& S) { return S.Angle() == 135; }},
        {"Length", [](TGR32_SoftShadow& S) { S.SetLength(2); },
         [](const TGR32_SoftShadow& S) { return S.Length() == 2; }},
        {"Smooth", [](TGR32_SoftShadow& S) { S.SetSmooth(0.5f); },
         [](const TGR32_SoftShadow& S) { return S.Smooth() == 0.5f; }},
        {"Color", [](TGR32_SoftShadow& S) { S.SetColor(0xFFFF0000); },
         [](const TGR32_SoftShadow& S) { return S.Color() == 0xFFFF0000; }},
    };
    // A shadow without history, used to show that undo brings back every setting and not only the
    // one changed.
    const TGR32_SoftShadow defaults;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Key);
        TGR32_History history;
        history.SetEnable(true);
        TGR32_SoftShadow shadow(&history);
        int rebuilds = 0;
        shadow.SetOnRebuild([&](TGR32_SoftShadow*) { ++rebuilds; });
        c.Set(shadow);
        ASSERT_TRUE(c.IsNew(shadow));
        ASSERT_EQ(history.Count(), 1);
        // The note names only the one key that HistoryKey derives from the property name.
        EXPECT_EQ(history.Note(0)->Names(), QStringList{shadow.HistoryKey(c.Key)});
        history.Undo();
        EXPECT_TRUE(shadow.isEqualTo(&defaults));
        history.Redo();
        EXPECT_TRUE(c.IsNew(shadow));
        EXPECT_EQ(rebuilds, 3); // the change, undo, redo
    }
    // The colour is recorded as an integer, the switch as a boolean.
    Shadow->SetColor(0x11223344);
    Shadow->SetEnable(true);
    TGR32_HistoryValue redo, undo;
    // GetValue fills the new value into redo and the old one into undo; the default colour comes
    // back as the undo value.
    ASSERT_TRUE(History.Note(History.Count() - 2)->GetValue(Shadow->HistoryKey("Color"), redo, undo));
    EXPECT_EQ(std::get<int64_t>(redo), 0x11223344);
    EXPECT_EQ(std::get<int64_t>(undo), 0xFF000000);
    ASSERT_TRUE(History.Note(History.Count() - 1)->GetValue(Shadow->HistoryKey("Enable"), redo, undo));
    EXPECT_EQ(std::get<bool>(redo), true);
}

// Setting the current value, or a NaN or infinite float, must neither rebuild nor record, and the
// old value stays.
TEST_F(SoftShadowTest, EqualAndNonFiniteValuesChangeNothing)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    Shadow->SetEnable(false);
    Shadow->SetAngle(-45);
    Shadow->SetLength(0.5f);
    Shadow->SetSmooth(nan);
    Shadow->SetLength(std::numeric_limits<float>::infinity());
    Shadow->SetAngle(nan);
    Shadow->SetColor(0xFF000000);
    EXPECT_EQ(Rebuilds, 0);
    EXPECT_EQ(History.Count(), 0);
    EXPECT_EQ(Shadow->Smooth(), 2.0f);
}

// Copying all five settings makes one rebuild and one note carrying five values, and undo restores
// the defaults all at once.
TEST_F(SoftShadowTest, AssignIsOneStep)
{
    TGR32_SoftShadow source;
    SetNonDefaults(source);
    Shadow->Assign(&source);
    EXPECT_TRUE(Shadow->isEqualTo(&source));
    EXPECT_EQ(Rebuilds, 1);
    ASSERT_EQ(History.Count(), 1);
    EXPECT_EQ(History.Note(0)->ValueCount(), 5);
    History.Undo();
    const TGR32_SoftShadow defaults;
    EXPECT_TRUE(Shadow->isEqualTo(&defaults));
    History.Redo();
    EXPECT_TRUE(Shadow->isEqualTo(&source));
    // Assigning from null records nothing.
    Shadow->Assign(nullptr);
    EXPECT_EQ(History.Count(), 1);
}

// Each change alters one setting; both the member form and the static form, in either order, must
// then report the shadows as different.
TEST(SoftShadowEquality, AllFiveSettingsAndMissingShadows)
{
    const std::function<void(TGR32_SoftShadow&)> changes[] = {
        [](TGR32_SoftShadow& S) { S.SetEnable(true); }, [](TGR32_SoftShadow& S) { S.SetAngle(0); },
        [](TGR32_SoftShadow& S) { S.SetLength(1); },    [](TGR32_SoftShadow& S) { S.SetSmooth(3); },
        [](TGR32_SoftShadow& S) { S.SetColor(0); },
    };
    const TGR32_SoftShadow a;
    for (const auto& change : changes) {
        TGR32_SoftShadow b;
        EXPECT_TRUE(a.isEqualTo(&b));
        change(b);
        EXPECT_FALSE(a.isEqualTo(&b));
        EXPECT_FALSE(TGR32_SoftShadow::isEqualTo(&b, &a));
    }
    // Two missing shadows are equal; one missing and one present are not.
    EXPECT_TRUE(TGR32_SoftShadow::isEqualTo(nullptr, nullptr));
    EXPECT_FALSE(TGR32_SoftShadow::isEqualTo(&a, nullptr));
    EXPECT_FALSE(TGR32_SoftShadow::isEqualTo(nullptr, &a));
}

// Saving writes the five tags in a fixed order with fixed forms: the switch as "1", the length
// with a decimal comma and the colour as "$" followed by hex.
TEST_F(SoftShadowTest, TagsRoundTripInOrder)
{
    SetNonDefaults(*Shadow);
    TZelSonTag parent;
    Shadow->SaveSonTags(&parent);
    EXPECT_EQ(ChildNames(parent), (QStringList{"Enable", "Angle", "Length", "Smooth", "Color"}));
    EXPECT_EQ(parent.FindValue("Enable"), "1");
    EXPECT_EQ(parent.FindValue("Angle"), "30");
    EXPECT_EQ(parent.FindValue("Length"), "1,25");
    EXPECT_EQ(parent.FindValue("Smooth"), "6");
    EXPECT_EQ(parent.FindValue("Color"), "$80203040");

    TGR32_History history;
    history.SetEnable(true);
    // Loading into a shadow with history records the whole load as a single note.
    TGR32_SoftShadow copy(&history);
    copy.LoadSonTags(&parent);
    EXPECT_TRUE(copy.isEqualTo(Shadow.get()));
    EXPECT_EQ(history.Count(), 1);
}

// The loader accepts "-1" as on and a length written with a dot, keeps the default for a
// non-finite "NAN", and passes the unknown "Spread" tag to the hook.
TEST(SoftShadowTags, LenientOnFormsStrictOnNumbersAndHooksForTheRest)
{
    TTaggedShadow shadow;
    TZelSonTag parent;
    parent.CreateTag("Enable", "-1");
    parent.CreateTag("Length", "0.75");
    parent.CreateTag("Smooth", "NAN");
    parent.CreateTag("Spread", "4");
    shadow.LoadSonTags(&parent);
    EXPECT_TRUE(shadow.Enable());
    EXPECT_EQ(shadow.Length(), 0.75f);
    EXPECT_EQ(shadow.Smooth(), 2.0f);
    EXPECT_EQ(shadow.Unknown, QStringList{"Spread=4"});
    TZelSonTag saved;
    shadow.SaveSonTags(&saved);
    EXPECT_EQ(ChildNames(saved).last(), "Spread");

    // Each bad value follows a valid Length tag; the test expects the load to throw and the length
    // to stay at its default 0.5, so nothing from a failing load is applied.
    for (const auto& [name, value] :
         {std::pair{"Angle", "north"}, std::pair{"Color", "black"}, std::pair{"Enable", "yes"}}) {
        TZelSonTag bad;
        bad.CreateTag("Length", "3");
        bad.CreateTag(name, value);
        TGR32_SoftShadow untouched;
        EXPECT_THROW(untouched.LoadSonTags(&bad), EGR32_ZelException) << name;
        EXPECT_EQ(untouched.Length(), 0.5f) << name;
    }
}

// A shadow that is off leaves the picture unchanged, even with proportions on.
TEST(SoftShadowDrawSettings, DrawsOnlyWhenEnabledWithItsSettings)
{
    TGR32_SoftShadow shadow;
    TBitmap32 bitmap = Picture();
    const TBitmap32 original = Picture();
    shadow.Draw(bitmap, true);
    EXPECT_TRUE(SamePixels(bitmap, original));

    SetNonDefaults(shadow);
    for (const bool proportions : {false, true}) {
        TBitmap32 expected = Picture();
        // DrawShadow is called directly with the settings in the order colour, length, angle,
        // smooth, proportions; Draw must give the same pixels and must change the picture.
        DrawShadow(expected, 0x80203040, 1.25f, 30, 6, proportions);
        TBitmap32 drawn = Picture();
        shadow.Draw(drawn, proportions);
        EXPECT_TRUE(SamePixels(drawn, expected)) << proportions;
        EXPECT_FALSE(SamePixels(drawn, original)) << proportions;
    }
}
