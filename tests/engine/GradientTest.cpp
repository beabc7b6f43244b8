// Gradients as data: the colour table, the pattern layouts, the setters and their history, tags and preset files.
#include "TGR32_Gradient.h"

#include "EGR32_ZelException.h"
#include "TGR32_History.h"
#include "TGR32_HistoryNote.h"
#include "TZelSon.h"
#include "TZelSonTag.h"
#include "TestSupport.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>

namespace {

// Colours are packed with alpha in the top byte, so both constants are opaque. The mixing tests
// below read each of the four bytes as one channel.
constexpr TColor32 Black = 0xFF000000;
constexpr TColor32 White = 0xFFFFFFFF;

// A gradient on an enabled history, counting its notifications.
class GradientTest : public ::testing::Test
{
protected:
    // The history is enabled before the gradient is made, so every later setter records a step.
    // The rebuild callback checks that it is called with this gradient and counts each call. The
    // tests compare that count against how many notifications they expect.
    GradientTest()
    {
        History.SetEnable(true);
        Gradient = std::make_unique<TGR32_Gradient>(&History);
        Gradient->SetOnRebuild([this](TGR32_Gradient* ASender) {
            EXPECT_EQ(ASender, Gradient.get());
            ++Rebuilds;
        });
    }

    TGR32_History History; // declared first: it outlives the gradient
    std::unique_ptr<TGR32_Gradient> Gradient;
    // Holds the number of rebuild notifications so far. The Assign test sets it back to zero and
    // then expects no more calls from ignored sources.
    int Rebuilds = 0;
};

// A gradient whose subclass keeps tags of its own through the hooks.
class TTaggedGradient : public TGR32_Gradient
{
public:
    // Gets each tag the base loader did not read, as name=value, in the order the loader passed
    // them on.
    QStringList Unknown;

protected:
    // LoadSonTags passes every tag it does not know to this hook. UnknownTagsGoToTheHooks expects
    // the subclass's own saved tag and a foreign tag to arrive here, in file order.
    void LoadSonTagsUnknown(TZelSonTag* ATag) override { Unknown.append(ATag->Name() + "=" + ATag->Value()); }
    // Writes one extra child when saving. The hook test expects it to be the last child, after the
    // base class's five tags.
    void SaveSonTagsUnknown(TZelSonTag* AParent) const override { AParent->CreateTag("Texture", "Paper"); }
};

// Gives every stored property except the name a value that differs from the defaults, so a lost
// field shows up in round trips and in Assign. The third stop is fully transparent, which checks
// that an alpha of 00 survives.
void SetNonDefaults(TGR32_Gradient& AGradient)
{
    AGradient.SetColors({0x80102030, 0xFFA0B0C0, 0x00FFFFFF});
    AGradient.SetStyle(gsDiamond);
    AGradient.SetShift(0.75f);
    AGradient.SetAngle(12.5f);
    AGradient.SetReverse(true);
}

// Walks the sibling chain from FirstTag and returns the names of the direct children only, in
// order. Grandchildren are not visited.
QStringList ChildNames(const TZelSonTag& AParent)
{
    QStringList names;
    for (TZelSonTag* tag = AParent.FirstTag(); tag; tag = tag->Next())
        names.append(tag->Name());
    return names;
}

} // namespace

// --- The table of 256 colours ---

TEST(GradientTable, ShiftDecidesHowFarTheStopsRun)
{
    // t = shift * i / 256: with shift 0.5 the last entry is at t = 255/512, so black-white never reaches white.
    EXPECT_EQ(TGR32_Gradient::BuildTable({Black, White}, 0.5f)[255], 0xFF7F7F7Fu);
    // With shift 1, the last entry is at t = 255/256. Each channel is 255 × 255/256 = 254.004,
    // truncated to 254 = 0xFE.
    EXPECT_EQ(TGR32_Gradient::BuildTable({Black, White}, 1)[255], 0xFFFEFEFEu);
    // At index 0, t is 0, so the first stop comes through exactly.
    EXPECT_EQ(TGR32_Gradient::BuildTable({Black, White}, 1)[0], Black);
    // From t >= 1 on the table holds the last stop; t <= 0 gives the first.
    const TGR32_GradientTable doubled = TGR32_Gradient::BuildTable({Black, White}, 2);
    // With shift 2, index 127 gives t = 254/256, and 255 × 0.9922 = 253.0 truncates to 0xFD. Index
    // 128 gives t = 1, the last stop.
    EXPECT_EQ(doubled[127], 0xFFFDFDFDu);
    EXPECT_EQ(doubled[128], White);
    EXPECT_EQ(doubled[255], White);
    // A zero shift puts every t at 0. NaN is expected to fill the table with the first stop as
    // well.
    for (const float shift : {0.0f, std::numeric_limits<float>::quiet_NaN()})
        for (const TColor32 entry : TGR32_Gradient::BuildTable({Black, White}, shift))
            EXPECT_EQ(entry, Black) << shift;
}

TEST(GradientTable, MixesEveryChannelAlphaIncludedAndTruncates)
{
    // Halfway between a transparent red and an opaque blue: each channel is trunc(127.5) = 127.
    EXPECT_EQ(TGR32_Gradient::BuildTable({0x00FF0000, 0xFF0000FF}, 1)[128], 0x7F7F007Fu);
    // Three stops: t = 0.5 lands exactly on the middle one; a quarter of the way is halfway between the first two.
    const TGR32_GradientTable table = TGR32_Gradient::BuildTable({0xFF000000, 0xFF00FF00, 0xFFFF0000}, 1);
    EXPECT_EQ(table[128], 0xFF00FF00u);
    // Index 64 is t = 0.25, halfway along the first segment. Green is trunc(127.5) = 0x7F.
    EXPECT_EQ(table[64], 0xFF007F00u);
    // Index 192 is halfway along the second segment: red rises to 0x7F and green falls to
    // trunc(127.5) = 0x7F.
    EXPECT_EQ(table[192], 0xFF7F7F00u);
    // Equal channels stay exact all the way (no entry one below the stops).
    for (const TColor32 entry : TGR32_Gradient::BuildTable({0xC8FFFFFF, 0xC8FFFFFF, 0xC8FFFFFF}, 1))
        EXPECT_EQ(entry, 0xC8FFFFFFu);
}

TEST(GradientTable, OneStopFillsTheTableAndNoStopsGiveNothing)
{
    // With a single stop there is nothing to mix, so the shift, even 3, cannot change any entry.
    for (const float shift : {0.01f, 0.5f, 1.0f, 3.0f})
        for (const TColor32 entry : TGR32_Gradient::BuildTable({0xFF336699}, shift))
            EXPECT_EQ(entry, 0xFF336699u) << shift;
    // An empty stop list still yields all 256 entries, each of them 0.
    for (const TColor32 entry : TGR32_Gradient::BuildTable({}, 1))
        EXPECT_EQ(entry, 0u);
}

// --- Pattern layouts ---

struct PatternCase {
    // The style under test, the size PatternSize must report for it, and sample pixels with the
    // table index each should get.
    TGR32_GradientStyle Style;
    int Width, Height;
    std::vector<std::array<int, 3>> Pixels; // x, y, table index
};

TEST(GradientPattern, SizesAndIndicesOfEveryStyle)
{
    // The samples fit simple rules. LinearH/V use the index x or y. ReflectedH runs 255 down to 0
    // over rows 0–255 and back up after that, so row 300 is 300 − 256 = 44. DiagonalLF uses x + y
    // and DiagonalLB uses (127 − x) + y, so (10, 20) gives 137. DiagonalRF uses |255 − x − y|, so
    // (200, 100) gives 45, and DiagonalRB uses |x − y|. Diamond uses |x − 127.5| + |y − 127.5|, so
    // its centre pixels give 1. RadialTL's (3, 4) is the 3-4-5 triangle.
    const PatternCase cases[] = {
        {gsRadialC,
         362,
         362,
         {{0, 0, 255}, {361, 361, 255}, {180, 180, 0}, {181, 181, 0}, {0, 180, 180}, {190, 181, 9}}},
        {gsRadialT, 362, 181, {{180, 0, 0}, {181, 0, 0}, {0, 0, 180}, {181, 100, 100}, {0, 180, 255}}},
        {gsRadialB, 362, 181, {{180, 180, 0}, {181, 180, 0}, {180, 0, 180}, {361, 0, 255}}},
        {gsRadialL, 181, 362, {{0, 180, 0}, {0, 181, 0}, {180, 180, 180}, {180, 0, 255}}},
        {gsRadialR, 181, 362, {{180, 180, 0}, {180, 181, 0}, {0, 181, 180}, {0, 361, 255}}},
        {gsRadialTL, 181, 181, {{0, 0, 0}, {3, 4, 5}, {180, 180, 255}}},
        {gsRadialTR, 181, 181, {{180, 0, 0}, {177, 4, 5}, {0, 180, 255}}},
        {gsRadialBL, 181, 181, {{0, 180, 0}, {3, 176, 5}, {180, 0, 255}}},
        {gsRadialBR, 181, 181, {{180, 180, 0}, {177, 176, 5}, {0, 0, 255}}},
        {gsLinearH, 256, 1, {{0, 0, 0}, {100, 0, 100}, {255, 0, 255}}},
        {gsLinearV, 1, 256, {{0, 0, 0}, {0, 77, 77}, {0, 255, 255}}},
        {gsReflectedH, 1, 512, {{0, 0, 255}, {0, 255, 0}, {0, 256, 0}, {0, 300, 44}, {0, 511, 255}}},
        {gsReflectedV, 512, 1, {{0, 0, 255}, {255, 0, 0}, {256, 0, 0}, {300, 0, 44}, {511, 0, 255}}},
        {gsDiagonalLF, 128, 129, {{0, 0, 0}, {10, 20, 30}, {127, 128, 255}}},
        {gsDiagonalLB, 128, 129, {{127, 0, 0}, {10, 20, 137}, {0, 128, 255}}},
        {gsDiagonalRF, 256, 256, {{0, 0, 255}, {100, 154, 1}, {255, 0, 0}, {200, 100, 45}, {255, 255, 255}}},
        {gsDiagonalRB, 256, 256, {{0, 0, 0}, {10, 50, 40}, {255, 0, 255}, {0, 255, 255}}},
        {gsArrowL, 129, 256, {{0, 0, 255}, {128, 127, 0}, {128, 128, 0}, {10, 200, 190}, {0, 255, 255}}},
        {gsArrowR, 129, 256, {{0, 127, 0}, {128, 0, 255}, {0, 128, 0}, {10, 200, 82}, {128, 255, 255}}},
        {gsArrowU, 256, 129, {{0, 0, 255}, {127, 128, 0}, {128, 128, 0}, {200, 10, 190}, {255, 0, 255}}},
        {gsArrowD, 256, 129, {{127, 0, 0}, {0, 128, 255}, {128, 0, 0}, {200, 10, 82}, {255, 128, 255}}},
        {gsDiamond,
         256,
         256,
         {{0, 0, 255}, {127, 127, 1}, {128, 127, 1}, {255, 0, 255}, {0, 255, 255}, {255, 255, 255}}},
        {gsButterfly,
         256,
         256,
         {{127, 0, 255}, {0, 127, 1}, {128, 0, 255}, {255, 127, 1}, {0, 128, 0}, {128, 255, 255}}},
    };
    // Adding a style to the enumeration without a case here fails this assertion, not silently
    // skips it.
    ASSERT_EQ(std::size(cases), size_t(GradientStyleCount));
    for (const PatternCase& c : cases) {
        // Names the failing style in each message, because the pixel loop below does not print it.
        SCOPED_TRACE(GradientStyleName(c.Style));
        EXPECT_EQ(TGR32_Gradient::PatternSize(c.Style), QSize(c.Width, c.Height));
        for (const auto& [x, y, index] : c.Pixels)
            EXPECT_EQ(TGR32_Gradient::PatternIndex(c.Style, x, y), index) << "pixel " << x << ", " << y;
    }
}

TEST(GradientPattern, EveryStyleUsesTheWholeTableWithinItsPattern)
{
    // Each layout reaches both ends of the table and, asked outside its pattern, still answers within it.
    for (int s = 0; s < GradientStyleCount; ++s) {
        const auto style = TGR32_GradientStyle(s);
        SCOPED_TRACE(GradientStyleName(style));
        const QSize size = TGR32_Gradient::PatternSize(style);
        // Starting outside 0–255 makes sure both bounds are set by real pattern pixels.
        int lowest = 256, highest = -1;
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x) {
                lowest = std::min(lowest, TGR32_Gradient::PatternIndex(style, x, y));
                highest = std::max(highest, TGR32_Gradient::PatternIndex(style, x, y));
            }
        // Allows 1 rather than demanding 0, because Diamond's four centre pixels all expect index
        // 1.
        EXPECT_LE(lowest, 1);
        EXPECT_EQ(highest, 255);
        // Points far outside the pattern, negative ones included, must still clamp into the
        // table's range.
        for (const auto& [x, y] : {std::pair{-500, -500}, std::pair{5000, 5000}, std::pair{-1000, 3000}}) {
            const int index = TGR32_Gradient::PatternIndex(style, x, y);
            EXPECT_TRUE(index >= 0 && index <= 255) << index;
        }
    }
    // A style one past the enumeration has no pattern: its size is 0 × 0.
    EXPECT_EQ(TGR32_Gradient::PatternSize(TGR32_GradientStyle(GradientStyleCount)), QSize(0, 0));
}

// --- Properties ---

TEST_F(GradientTest, Defaults)
{
    // These defaults are the starting state that SetNonDefaults departs from and that the undo
    // tests compare against through a fresh gradient.
    EXPECT_EQ(Gradient->Name(), QString());
    EXPECT_EQ(Gradient->Colors(), (std::vector<TColor32>{Black, White}));
    EXPECT_EQ(Gradient->Style(), gsLinearV);
    EXPECT_EQ(Gradient->Shift(), 1.0f);
    EXPECT_EQ(Gradient->Angle(), 0.0f);
    EXPECT_FALSE(Gradient->Reverse());
    EXPECT_TRUE(Gradient->RebuildEnable());
    EXPECT_FALSE(Gradient->HistoryName().isEmpty());
}

TEST_F(GradientTest, AngleIsKeptWithinZeroTo360)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Positive multiples of 360 keep 360, while −360 gives 0: 720 → 360, 725 → 5, −390 → 330. 1e9
    // is exact in float, and 1e9 mod 360 = 280. Non-finite angles become 0.
    const std::pair<float, float> cases[] = {
        {-30, 330},  {720, 360},  {360, 360}, {45.5f, 45.5f}, {725, 5}, {-360, 0},
        {-390, 330}, {1e9f, 280}, {0, 0},     {nan, 0},       {inf, 0}, {-inf, 0},
    };
    for (const auto& [given, stored] : cases) {
        // Resets to 0 first, so that each stored value depends on the given angle and not on the
        // case before it.
        Gradient->SetAngle(0);
        Gradient->SetAngle(given);
        EXPECT_EQ(Gradient->Angle(), stored) << "SetAngle(" << given << ")";
    }
}

TEST_F(GradientTest, ShiftBelowZeroBecomesOneHundredth)
{
    // Negative shifts, even tiny ones, become 0.01, but exactly 0 is kept. 0 is the shift that
    // fills the table with the first stop.
    const std::pair<float, float> cases[] = {
        {-1, 0.01f}, {-0.0001f, 0.01f}, {0, 0}, {0.5f, 0.5f}, {2, 2}, {std::numeric_limits<float>::quiet_NaN(), 1}};
    for (const auto& [given, stored] : cases) {
        // Each case starts from 1, so the NaN case expects 1 whether the setter ignores NaN or
        // turns it into 1.
        Gradient->SetShift(1);
        Gradient->SetShift(given);
        EXPECT_EQ(Gradient->Shift(), stored) << "SetShift(" << given << ")";
    }
}

// Each setter gets the value already held, or one that becomes it: −360 is normalised to 0. An
// unknown style is dropped. None of them may notify or record a step.
TEST_F(GradientTest, EqualValuesAndUnknownStylesChangeNothing)
{
    Gradient->SetColors({Black, White});
    Gradient->SetStyle(gsLinearV);
    Gradient->SetShift(1);
    Gradient->SetAngle(0);
    Gradient->SetAngle(-360); // the same angle once brought into range
    Gradient->SetReverse(false);
    Gradient->SetStyle(TGR32_GradientStyle(GradientStyleCount));
    EXPECT_EQ(Gradient->Style(), gsLinearV);
    EXPECT_EQ(Rebuilds, 0);
    EXPECT_EQ(History.Count(), 0);
}

TEST_F(GradientTest, AddAndRemoveStops)
{
    // AddColor appends NewStopColor and returns the new stop's index, here 2 for a two-stop list.
    EXPECT_EQ(Gradient->AddColor(), 2);
    EXPECT_EQ(Gradient->Colors(), (std::vector<TColor32>{Black, White, TGR32_Gradient::NewStopColor}));
    Gradient->SetColors({0xFF000001, 0xFF000002, 0xFF000003});
    Gradient->RemoveColor(1);
    EXPECT_EQ(Gradient->Colors(), (std::vector<TColor32>{0xFF000001, 0xFF000003}));
    const int rebuilds = Rebuilds;
    // Index 2 is now past the end, and −1 is negative. Both are ignored without a notification,
    // which the unchanged rebuild count checks.
    Gradient->RemoveColor(2);
    Gradient->RemoveColor(-1);
    EXPECT_EQ(Gradient->Colors().size(), 2u);
    EXPECT_EQ(Rebuilds, rebuilds);
    Gradient->RemoveColor(0);
    Gradient->RemoveColor(0);
    EXPECT_TRUE(Gradient->Colors().empty());
    Gradient->RemoveColor(0); // nothing on an empty list
    EXPECT_TRUE(Gradient->Colors().empty());
    // On an empty list the appended stop has index 0.
    EXPECT_EQ(Gradient->AddColor(), 0);
}

TEST(GradientEquality, EveryFieldCountsTheNameIncluded)
{
    const std::vector<std::function<void(TGR32_Gradient&)>> changes = {
        [](TGR32_Gradient& G) { G.LoadSon("no such preset"); }, // changes the name alone
        [](TGR32_Gradient& G) {
            // The same stops in another order are unequal, so IsEqualTo compares stops by
            // position.
            G.SetColors({White, Black});
        },
        [](TGR32_Gradient& G) {
            G.SetColors({Black, White, Black});
        },
        [](TGR32_Gradient& G) { G.SetStyle(gsRadialC); },
        [](TGR32_Gradient& G) { G.SetShift(0.5f); },
        [](TGR32_Gradient& G) { G.SetAngle(90); },
        [](TGR32_Gradient& G) { G.SetReverse(true); },
    };
    TGR32_Gradient a;
    // A null gradient is never equal, and a gradient is always equal to itself.
    EXPECT_FALSE(a.IsEqualTo(nullptr));
    EXPECT_TRUE(a.IsEqualTo(&a));
    for (size_t i = 0; i < changes.size(); ++i) {
        TGR32_Gradient b;
        EXPECT_TRUE(a.IsEqualTo(&b));
        changes[i](b);
        // Checked both ways, so neither side's comparison may skip a field that only the other one
        // has changed.
        EXPECT_FALSE(a.IsEqualTo(&b)) << "change " << i;
        EXPECT_FALSE(b.IsEqualTo(&a)) << "change " << i;
    }
}

// --- History ---

struct PropertyCase {
    // The property name given to HistoryKey to find the key that the recorded note must carry.
    const char* Key;
    std::function<void(TGR32_Gradient&)> Set;
    // Tells whether the gradient holds the value that Set produced, used before undo and again
    // after redo.
    std::function<bool(const TGR32_Gradient&)> IsNew;
};

TEST(GradientHistory, EveryPropertyUndoesAndRedoes)
{
    const PropertyCase cases[] = {
        {"Colors",
         [](TGR32_Gradient& G) {
             G.SetColors({0x11223344, 0x55667788, 0x99AABBCC});
         },
         [](const TGR32_Gradient& G) {
             return G.Colors() == std::vector<TColor32>{0x11223344, 0x55667788, 0x99AABBCC};
         }},
        {"Colors", [](TGR32_Gradient& G) { G.AddColor(); },
         [](const TGR32_Gradient& G) { return G.Colors().size() == 3; }},
        {"Colors", [](TGR32_Gradient& G) { G.RemoveColor(0); },
         [](const TGR32_Gradient& G) { return G.Colors().size() == 1; }},
        {"Style", [](TGR32_Gradient& G) { G.SetStyle(gsButterfly); },
         [](const TGR32_Gradient& G) { return G.Style() == gsButterfly; }},
        {"Shift", [](TGR32_Gradient& G) { G.SetShift(-1); },
         [](const TGR32_Gradient& G) { return G.Shift() == 0.01f; }},
        {"Angle", [](TGR32_Gradient& G) { G.SetAngle(-30); }, [](const TGR32_Gradient& G) { return G.Angle() == 330; }},
        {"Reverse", [](TGR32_Gradient& G) { G.SetReverse(true); }, [](const TGR32_Gradient& G) { return G.Reverse(); }},
    };
    // An untouched gradient that each undo must bring the tested gradient back to equal with.
    const TGR32_Gradient defaults;
    for (const PropertyCase& c : cases) {
        SCOPED_TRACE(c.Key);
        // Each case gets its own history and gradient, so Count() = 1 refers to that one setter
        // call.
        TGR32_History history;
        history.SetEnable(true);
        TGR32_Gradient gradient(&history);
        int rebuilds = 0;
        gradient.SetOnRebuild([&](TGR32_Gradient*) { ++rebuilds; });
        c.Set(gradient);
        ASSERT_TRUE(c.IsNew(gradient));
        ASSERT_EQ(history.Count(), 1);
        // The note carries only the changed property's key, even for AddColor and RemoveColor,
        // which are filed under Colors.
        EXPECT_EQ(history.Note(0)->Names(), QStringList{gradient.HistoryKey(c.Key)});
        EXPECT_EQ(rebuilds, 1);

        // Undo and redo each notify once: 1 from the setter, then 2 after undo, then 3 after redo.
        history.Undo();
        EXPECT_TRUE(gradient.IsEqualTo(&defaults));
        EXPECT_EQ(rebuilds, 2);
        history.Redo();
        EXPECT_TRUE(c.IsNew(gradient));
        EXPECT_EQ(rebuilds, 3);
    }
}

TEST_F(GradientTest, StopsAreRecordedAsAnIntegerArray)
{
    Gradient->SetColors({0xFFFF0000, 0x0000FF00});
    TGR32_HistoryValue redo, undo;
    ASSERT_TRUE(History.Note(0)->GetValue(Gradient->HistoryKey("Colors"), redo, undo));
    // Colours are widened as unsigned values: 0xFFFF0000 is stored as the positive 4294901760, not
    // sign-extended.
    EXPECT_EQ(std::get<std::vector<int64_t>>(redo), (std::vector<int64_t>{0xFFFF0000, 0x0000FF00}));
    // The undo side holds the default black-to-white stops that were there before.
    EXPECT_EQ(std::get<std::vector<int64_t>>(undo), (std::vector<int64_t>{0xFF000000, 0xFFFFFFFF}));
}

TEST_F(GradientTest, AssignIsOneStepAndOneNotification)
{
    TGR32_Gradient source;
    SetNonDefaults(source);
    // Loading a missing file gives the source a name, so the test can show that Assign leaves the
    // name behind.
    source.LoadSon("no such preset");
    Gradient->Assign(&source);
    EXPECT_EQ(Rebuilds, 1);
    ASSERT_EQ(History.Count(), 1);
    // Five values in one note: colours, style, shift, angle and reverse.
    EXPECT_EQ(History.Note(0)->ValueCount(), 5);
    EXPECT_EQ(Gradient->Name(), QString()); // the name is not copied
    EXPECT_EQ(Gradient->Colors(), source.Colors());
    EXPECT_EQ(Gradient->Style(), gsDiamond);
    EXPECT_EQ(Gradient->Shift(), 0.75f);
    EXPECT_EQ(Gradient->Angle(), 12.5f);
    EXPECT_TRUE(Gradient->Reverse());

    History.Undo();
    const TGR32_Gradient defaults;
    EXPECT_TRUE(Gradient->IsEqualTo(&defaults));
    History.Redo();
    EXPECT_EQ(Gradient->Colors(), source.Colors());
    EXPECT_EQ(Gradient->Angle(), 12.5f);

    // Anything but a gradient changes nothing.
    Rebuilds = 0;
    Gradient->Assign(nullptr);
    // Assigning from itself, like assigning from null, changes nothing. There is no step and no
    // notification.
    Gradient->Assign(Gradient.get());
    EXPECT_EQ(Rebuilds, 0);
    EXPECT_EQ(History.Count(), 1);
}

TEST_F(GradientTest, DyingGradientLeavesTheHistory)
{
    Gradient->SetStyle(gsArrowL);
    // The note records the gradient as its target when the setter runs.
    ASSERT_TRUE(History.Note(0)->HasTarget(Gradient.get()));
    Gradient.reset();
    // Destroying the gradient takes it out of every note's targets. Undo and redo below then have
    // nothing to call back into.
    EXPECT_EQ(History.Note(0)->TargetCount(), 0);
    History.Undo(); // no handler may reach the freed gradient
    History.Redo();
}

// --- Tags and preset files ---

TEST_F(GradientTest, TagsRoundTripInOrder)
{
    SetNonDefaults(*Gradient);
    TZelSonTag parent;
    Gradient->SaveSonTags(&parent);
    // The children are written in a fixed order, with the stops nested under Colors.
    EXPECT_EQ(ChildNames(parent), (QStringList{"Colors", "Style", "Shift", "Angle", "Reverse"}));
    const TZelSonTag* colors = parent.FindTag("Colors");
    EXPECT_EQ(ChildNames(*colors), (QStringList{"Color", "Color", "Color"}));
    // Each stop is written as "$" followed by eight hexadecimal digits, alpha included.
    EXPECT_EQ(colors->Tag(0)->Value(), "$80102030");
    EXPECT_EQ(colors->Tag(2)->Value(), "$00FFFFFF");
    // Style is written as its position in the enumeration: gsDiamond is 21.
    EXPECT_EQ(parent.FindValue("Style"), "21");
    // Floats are written with a comma as the decimal separator.
    EXPECT_EQ(parent.FindValue("Shift"), "0,75");
    EXPECT_EQ(parent.FindValue("Angle"), "12,5");
    EXPECT_EQ(parent.FindValue("Reverse"), "1");

    TGR32_History history;
    history.SetEnable(true);
    TGR32_Gradient copy(&history);
    int rebuilds = 0;
    copy.SetOnRebuild([&](TGR32_Gradient*) { ++rebuilds; });
    // Loading every property through the tags costs one notification and one history step, not one
    // for each field.
    copy.LoadSonTags(&parent);
    EXPECT_TRUE(copy.IsEqualTo(Gradient.get()));
    EXPECT_EQ(rebuilds, 1);
    ASSERT_EQ(history.Count(), 1); // one step for the whole load
    history.Undo();
    const TGR32_Gradient defaults;
    EXPECT_TRUE(copy.IsEqualTo(&defaults));
}

TEST(GradientTags, ReadingIsLenientWhereItCanBeAndStrictOnNumbers)
{
    struct Case {
        const char* Name;
        std::function<void(TZelSonTag&)> Build;
        std::function<void(const TGR32_Gradient&)> Check;
    };
    const Case cases[] = {
        {"either decimal separator",
         [](TZelSonTag& P) {
             P.CreateTag("Shift", "0.25");
             P.CreateTag("Angle", "-30,5");
         },
         [](const TGR32_Gradient& G) {
             EXPECT_EQ(G.Shift(), 0.25f);
             // The loaded angle passes through SetAngle, so −30.5 is normalised to 329.5.
             EXPECT_EQ(G.Angle(), 329.5f); // through the setter
         }},
        {"stops as 64-bit integers cut to 32 bits, other children skipped",
         [](TZelSonTag& P) {
             TZelSonTag* colors = P.CreateTag("Colors");
             // Nine hex digits overflow 32 bits, and only the low 32 bits, 0xFF00FF00, are kept.
             // "255" without "$" is read as decimal, and the Note child is skipped.
             colors->CreateTag("Color", "$1FF00FF00");
             colors->CreateTag("Note", "skipped");
             colors->CreateTag("Color", "255");
         },
         [](const TGR32_Gradient& G) {
             EXPECT_EQ(G.Colors(), (std::vector<TColor32>{0xFF00FF00, 0x000000FF}));
         }},
        {"a Colors tag without stops keeps the stops", [](TZelSonTag& P) { P.CreateTag("Colors"); },
         [](const TGR32_Gradient& G) { EXPECT_EQ(G.Colors().size(), 2u); }},
        {"a style outside the enumeration is skipped",
         [](TZelSonTag& P) {
             // 23 is one past the last style, so the default gsLinearV stays.
             P.CreateTag("Style", "23");
             // Any non-zero Reverse value counts as true.
             P.CreateTag("Reverse", "-1");
         },
         [](const TGR32_Gradient& G) {
             EXPECT_EQ(G.Style(), gsLinearV);
             EXPECT_TRUE(G.Reverse());
         }},
        {"non-finite floats are skipped",
         [](TZelSonTag& P) {
             // Non-finite values are dropped, not passed to the setters, so the defaults 1 and 0
             // remain.
             P.CreateTag("Shift", "NAN");
             P.CreateTag("Angle", "INF");
         },
         [](const TGR32_Gradient& G) {
             EXPECT_EQ(G.Shift(), 1.0f);
             EXPECT_EQ(G.Angle(), 0.0f);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TZelSonTag parent;
        c.Build(parent);
        TGR32_Gradient gradient;
        gradient.LoadSonTags(&parent);
        c.Check(gradient);
    }

    // A value that is no number raises before anything has changed, wherever it stands.
    for (const auto& [name, value] : {std::pair{"Shift", "half"}, std::pair{"Style", "x"},
                                      std::pair{"Reverse", "maybe"}, std::pair{"Color", "$GG"}}) {
        TZelSonTag parent;
        // A valid Style 0 and a valid stop come before the bad value. The gradient still equals
        // the defaults afterwards, so every value must be parsed before any of them is applied.
        parent.CreateTag("Style", "0");
        TZelSonTag* colors = parent.CreateTag("Colors");
        colors->CreateTag("Color", "$FF112233");
        if (QString(name) == "Color")
            colors->CreateTag("Color", value);
        else
            parent.CreateTag(name, value);
        TGR32_Gradient gradient;
        EXPECT_THROW(gradient.LoadSonTags(&parent), EGR32_ZelException) << name;
        const TGR32_Gradient defaults;
        EXPECT_TRUE(gradient.IsEqualTo(&defaults)) << name;
    }
}

TEST(GradientTags, UnknownTagsGoToTheHooks)
{
    TTaggedGradient gradient;
    TZelSonTag parent;
    gradient.SaveSonTags(&parent);
    // The subclass's tag comes after the base class's tags.
    EXPECT_EQ(ChildNames(parent).last(), "Texture");
    parent.CreateTag("Glow", "3");
    gradient.LoadSonTags(&parent);
    // The saved Texture tag and the added Glow tag both reach the hook, in file order.
    EXPECT_EQ(gradient.Unknown, (QStringList{"Texture=Paper", "Glow=3"}));
}

TEST(GradientFiles, PresetFilesRoundTripAndKeepTheirName)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Sunset.son");
    TGR32_Gradient saved;
    SetNonDefaults(saved);
    // With no name yet, SaveSon without a path has no file to write and returns false.
    EXPECT_FALSE(saved.SaveSon()); // no name yet
    ASSERT_TRUE(saved.SaveSon(path));
    // Saving to a path makes that path the gradient's name.
    EXPECT_EQ(saved.Name(), path);
    TZelSon son;
    ASSERT_TRUE(son.LoadFrom(path));
    // The file's root tag is named "Gradient". The next test shows that other root names are
    // refused.
    EXPECT_EQ(son.Root()->Name(), "Gradient");

    TGR32_Gradient loaded;
    ASSERT_TRUE(loaded.LoadSon(path));
    EXPECT_TRUE(loaded.IsEqualTo(&saved));
    // SetName loads the file it is given; the same name again does nothing.
    TGR32_History history;
    history.SetEnable(true);
    TGR32_Gradient named(&history);
    named.SetName(path);
    EXPECT_TRUE(named.IsEqualTo(&saved));
    // SetName with a new path loads the file as one history step.
    EXPECT_EQ(history.Count(), 1);
    named.SetName(path);
    EXPECT_EQ(history.Count(), 1);
    // An empty name means the file last loaded or saved.
    saved.SetAngle(90);
    // Without a path, SaveSon writes to the name set by the last load or save.
    ASSERT_TRUE(saved.SaveSon());
    ASSERT_TRUE(loaded.LoadSon(path));
    EXPECT_EQ(loaded.Angle(), 90.0f);
}

TEST(GradientFiles, AFileOfAnotherKindChangesOnlyTheName)
{
    QTemporaryDir dir;
    const QString other = dir.filePath("Other.son");
    TZelSon son;
    // A root named other than "Gradient" marks a file of another kind, even though its Style and
    // Angle tags are valid.
    son.Root()->SetName("Texture");
    son.Root()->CreateTag("Style", "0");
    son.Root()->CreateTag("Angle", "45");
    ASSERT_TRUE(son.SaveTo(other));
    const QString broken = dir.filePath("Broken.son");
    son.Root()->SetName("Gradient");
    // A good root, Style and Angle, but a Shift that is no number. The load fails as a whole, and
    // the valid tags are not applied either.
    son.Root()->CreateTag("Shift", "lots");
    ASSERT_TRUE(son.SaveTo(broken));

    // A file of another kind, a broken file and a missing file all return false and set only the
    // name.
    for (const QString& path : {other, broken, dir.filePath("Missing.son")}) {
        TGR32_Gradient gradient;
        EXPECT_FALSE(gradient.LoadSon(path));
        EXPECT_EQ(gradient.Name(), path);
        EXPECT_EQ(gradient.Style(), gsLinearV);
        EXPECT_EQ(gradient.Angle(), 0.0f);
        EXPECT_EQ(gradient.Shift(), 1.0f);
    }
}

TEST(GradientFiles, ShippedPresetsLoad)
{
    // Presets are looked up under the Data/Gradients folder beside the binaries.
    const QDir dir(BinDir() + "/Data/Gradients");
    const QStringList files = dir.entryList({"*.son"}, QDir::Files, QDir::Name);
    EXPECT_GE(files.size(), 10);
    for (const QString& file : files) {
        SCOPED_TRACE(file.toStdString());
        TGR32_Gradient gradient;
        ASSERT_TRUE(gradient.LoadSon(dir.filePath(file)));
        EXPECT_GE(gradient.Colors().size(), 2u);
        EXPECT_TRUE(IsGradientStyle(gradient.Style()));
        EXPECT_GT(gradient.Shift(), 0.0f);
        // Each preset differs from a new gradient, so loading one shows something.
        const TGR32_Gradient fresh;
        // A preset may share the default colours or the default style, but not both.
        EXPECT_FALSE(gradient.Colors() == fresh.Colors() && gradient.Style() == fresh.Style());
    }
}
