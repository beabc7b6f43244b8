/*
 * Exercises the filter list end to end: creating every registered filter class by name, writing
 * and reading the .son tag tree, undo and redo through an enabled TGR32_History, Assign, rebuild
 * and progress callbacks, and the preset and paper files found beside the binary. Written flattens
 * what a list saves into one string, so whole lists compare with a single equality. OnHistory
 * switches a history on before a list is built around it, so later creations, deletions and
 * property changes become undo steps. The test that changes the global folder manager puts its
 * folders back at the end.
 */
#include "FilterTestSupport.h"
#include "TGR32_AncientPhotoFilter.h"
#include "TGR32_AutoContrastFilter.h"
#include "TGR32_BloatFilter.h"
#include "TGR32_ColorizeFilter.h"
#include "TGR32_FilterCollection.h"
#include "TGR32_GammaFilter.h"
#include "TGR32_GausianBlurFilter.h"
#include "TGR32_HSLCorrectFilter.h"
#include "TGR32_History.h"
#include "TGR32_HistoryChange.h"
#include "TGR32_LightnessFilter.h"
#include "TGR32_MonochromeFilter.h"
#include "TGR32_NegativeFilter.h"
#include "TManagerFolder.h"
#include "TZelSon.h"
#include "TZelSonTag.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <thread>

namespace {

// The tags a list writes, as one text: "Class{Caption=..;Enable=..;Prop=..}" per filter.
QString Written(const TGR32_FilterCollection& AList)
{
    // The list writes into the root of a fresh tree; each child of the root is one filter named by
    // its class, and each grandchild is one property.
    TZelSon son;
    AList.SaveSonTags(son.Root());
    QString out;
    for (TZelSonTag* f = son.Root()->FirstTag(); f; f = f->Next()) {
        out += f->Name() + QStringLiteral("{");
        // The text keeps tag order, so two lists compare equal only with the same filters, order
        // and values.
        for (TZelSonTag* t = f->FirstTag(); t; t = t->Next())
            out += t->Name() + QStringLiteral("=") + t->Value() + QStringLiteral(";");
        out += QStringLiteral("}");
    }
    return out;
}

// Returns the pointer so the call fits inside a list's constructor; the history is switched on
// first, so the list's own creations are recorded.
TGR32_History* OnHistory(TGR32_History& AHistory)
{
    AHistory.SetEnable(true);
    return &AHistory;
}

} // namespace

TEST(FilterCollection, RegistryHoldsTheNineteenClassesInOrder)
{
    // The registry's order is fixed: the first, eighth and last names are checked by position.
    const QStringList& names = TGR32_CoreFilter::FilterClasses();
    ASSERT_EQ(names.size(), 19);
    EXPECT_EQ(names.first(), QStringLiteral("TGR32_AutoContrastFilter"));
    EXPECT_EQ(names[7], QStringLiteral("TGR32_AncientPhotoFilter"));
    EXPECT_EQ(names.last(), QStringLiteral("TGR32_GausianBlurFilter"));
    TGR32_FilterCollection list;
    for (const QString& name : names) {
        // Creating with the list as parent appends the filter, so its index is the last one.
        TGR32_CoreFilter* f = TGR32_CoreFilter::CreateByName(name, &list);
        ASSERT_NE(f, nullptr) << name.toStdString();
        EXPECT_EQ(f->ClassName(), name);
        EXPECT_FALSE(f->Description().isEmpty());
        EXPECT_EQ(f->Index(), list.Count() - 1);
    }
    // A name outside the registry, here the base class, yields nullptr.
    EXPECT_EQ(TGR32_CoreFilter::CreateByName(QStringLiteral("TGR32_CoreFilter"), &list), nullptr);
    EXPECT_EQ(list.Filter(0)->Description(), QStringLiteral("Автоконтраст"));
    EXPECT_FALSE(list.Filter(18)->DisplayName().isEmpty());
    // The lightness filter sits at registry position 10, and the lookup by class finds that same
    // instance.
    EXPECT_EQ(list.GetFilterByClass<TGR32_LightnessFilter>(), list.Filter(10));
}

TEST(FilterCollection, CaptionsCountFiltersOfTheRun)
{
    // Numeric captions come from a counter shared across the run, so b's caption is a's plus one;
    // without a list, Index and FiltersCount both report -1.
    TGR32_NegativeFilter a, b;
    EXPECT_EQ(b.Caption().toLongLong(), a.Caption().toLongLong() + 1);
    EXPECT_EQ(a.Index(), -1);
    EXPECT_EQ(a.FiltersCount(), -1);
}

TEST(FilterCollection, SaveThenLoadKeepsClassesOrderCaptionsEnableAndProperties)
{
    TGR32_FilterCollection list;
    auto* hsl = new TGR32_HSLCorrectFilter(&list);
    hsl->SetHue(-33);
    hsl->SetCaption(QStringLiteral("warm"));
    auto* deleted = new TGR32_NegativeFilter(&list);
    auto* photo = new TGR32_AncientPhotoFilter(&list);
    photo->SetPaperColor(0x80FF0010u);
    photo->SetDrawPaper(false);
    photo->SetLuminosity(0.25);
    photo->SetEnable(false);
    auto* blur = new TGR32_GausianBlurFilter(&list);
    blur->SetRadius(0.3f);
    auto* mono = new TGR32_MonochromeFilter(&list);
    mono->SetLevel(3);
    auto* bloat = new TGR32_BloatFilter(&list);
    bloat->SetScale(-0.1f);
    // Deleted before saving, so only five of the six filters are written.
    deleted->Delete();

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("TGR32_BloatFilter.son"));
    ASSERT_TRUE(list.SaveSon(file));
    TGR32_FilterCollection back;
    // A filter already in the target must not survive the load.
    new TGR32_NegativeFilter(&back); // cleared by the load
    ASSERT_TRUE(back.LoadSon(file));
    ASSERT_EQ(back.Count(), 5);
    EXPECT_EQ(Written(back), Written(list));
    EXPECT_FALSE(Written(list).contains(QStringLiteral("TGR32_NegativeFilter")));
    EXPECT_EQ(back.Filter(0)->Caption(), QStringLiteral("warm"));
    // Index 1 is the photo filter, because the deleted negative filter no longer takes a place.
    EXPECT_FALSE(back.Filter(1)->Enable());
    const auto* photoBack = back.GetFilterByClass<TGR32_AncientPhotoFilter>();
    EXPECT_EQ(photoBack->PaperColor(), 0x80FF0010u);
    EXPECT_FALSE(photoBack->DrawPaper());
    // Exact equality: 0.25, 0.3f and -0.1f come back bit for bit.
    EXPECT_EQ(photoBack->Luminosity(), 0.25);
    EXPECT_EQ(back.GetFilterByClass<TGR32_GausianBlurFilter>()->Radius(), 0.3f);
    EXPECT_EQ(back.GetFilterByClass<TGR32_BloatFilter>()->Scale(), -0.1f);
    // Colours are written as $AARRGGBB text.
    EXPECT_TRUE(Written(list).contains(QStringLiteral("PaperColor=$80FF0010;")));
    // Floats are written widened to double with a comma as the decimal separator.
    EXPECT_TRUE(Written(list).contains(QStringLiteral("Scale=-0,100000001490116;")));
}

TEST(FilterCollection, ReadingSkipsUnknownClassesAndTagsAndRejectsOtherRoots)
{
    TZelSon son;
    // The tree is built by hand, to feed the reader input the writer never produces.
    son.Root()->SetName(QStringLiteral("TGR32_FilterCollection"));
    // A tag of an unknown class is skipped as a whole.
    son.Root()->CreateTag(QStringLiteral("TGR32_NoSuchFilter"))->AddInt(QStringLiteral("Amount"), 5);
    TZelSonTag* light = son.Root()->CreateTag(QStringLiteral("TGR32_LightnessFilter"));
    light->AddString(QStringLiteral("Amount"), QStringLiteral("77"));
    // An unknown property of a known class is skipped.
    light->AddString(QStringLiteral("Colour"), QStringLiteral("?"));
    TZelSonTag* mono = son.Root()->CreateTag(QStringLiteral("TGR32_MonochromeFilter"));
    mono->AddString(QStringLiteral("Level"), QStringLiteral("513")); // the low 8 bits
    // Nine hex digits: only the low 32 bits, 0xFF00FF00, are kept.
    mono->AddString(QStringLiteral("AColor"), QStringLiteral("$1FF00FF00"));
    // A value written with a point is read, then written back with a comma exactly once.
    son.Root()
        ->CreateTag(QStringLiteral("TGR32_GammaFilter"))
        ->AddString(QStringLiteral("Gamma"), QStringLiteral("2.5"));
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("list.son"));
    ASSERT_TRUE(son.SaveTo(file));

    TGR32_FilterCollection list;
    ASSERT_TRUE(list.LoadSon(file));
    // Three filters: the unknown class left no entry.
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(static_cast<TGR32_LightnessFilter*>(list.Filter(0))->Amount(), 77);
    EXPECT_EQ(static_cast<TGR32_MonochromeFilter*>(list.Filter(1))->Level(), 1);
    EXPECT_EQ(static_cast<TGR32_MonochromeFilter*>(list.Filter(1))->AColor(), 0xFF00FF00u);
    EXPECT_EQ(Written(list).count(QStringLiteral("Gamma=2,5;")), 1);

    // With any other root name the load fails and still empties the list.
    son.Root()->SetName(QStringLiteral("TGR32_Other"));
    ASSERT_TRUE(son.SaveTo(file));
    EXPECT_FALSE(list.LoadSon(file));
    EXPECT_EQ(list.Count(), 0);
    // A missing file also fails.
    EXPECT_FALSE(list.LoadSon(dir.filePath(QStringLiteral("missing.son"))));
}

TEST(FilterCollection, UndoAndRedoOfCreateDeleteAndProperties)
{
    TGR32_History history;
    TGR32_FilterCollection list(OnHistory(history));
    auto* neg = new TGR32_NegativeFilter(&list);
    auto* light = new TGR32_LightnessFilter(&list);
    light->SetAmount(100);
    light->SetCaption(QStringLiteral("x"));
    // Four steps: two creations, the amount and the caption.
    EXPECT_EQ(history.Count(), 4);

    // The first undo restores the caption, the second the amount.
    history.Undo();
    history.Undo();
    EXPECT_EQ(light->Amount(), 0);
    // The caption goes back to its numeric default, not to empty.
    EXPECT_EQ(light->Caption().toLongLong() > 0, true);
    history.Redo();
    EXPECT_EQ(light->Amount(), 100);

    // Undoing a creation only disables the filter; the list still writes it.
    history.Undo();
    // After the redo above, these two undos take back the amount again and then the lightness
    // filter's creation.
    history.Undo();
    EXPECT_FALSE(light->Enable());
    EXPECT_TRUE(Written(list).contains(QStringLiteral("TGR32_LightnessFilter{")));
    history.Redo();
    EXPECT_TRUE(light->Enable());

    // A deleted filter is neither painted nor saved; undoing the deletion paints it again.
    neg->Delete();
    // With its amount undone, the lightness filter leaves this pixel as it is, so an unchanged
    // pixel shows that the deleted negative filter was skipped.
    TBitmap32 b = FilterRow({Color32(10, 20, 30)});
    list.DoPaint(b);
    EXPECT_EQ(b.Pixel(0, 0), Color32(10, 20, 30));
    EXPECT_FALSE(Written(list).contains(QStringLiteral("Negative")));
    history.Undo();
    EXPECT_FALSE(neg->Deleted());
    b = FilterRow({Color32(10, 20, 30)});
    list.DoPaint(b);
    // Now the negative filter inverts each channel: 255 − 10 = 245, 255 − 20 = 235, 255 − 30 =
    // 225.
    EXPECT_EQ(b.Pixel(0, 0), Color32(245, 235, 225));
    history.Redo();
    EXPECT_TRUE(neg->Deleted());

    // When the deletion becomes permanent the filter is destroyed and leaves the list.
    history.SetDepth(3);
    // Clearing the history does not destroy the deleted filter; it is still counted.
    history.Clear();
    EXPECT_EQ(list.Count(), 2);
    // Deleting again records a step, and the three amount changes that follow push it past the
    // depth of 3, which makes it permanent.
    neg->Delete();
    for (int i = 0; i < 3; ++i)
        light->SetAmount(i + 1);
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(list.Filter(0), light);
}

TEST(FilterCollection, DiscardedCreationDestroysTheFilter)
{
    TGR32_History history;
    TGR32_FilterCollection list(OnHistory(history));
    new TGR32_NegativeFilter(&list);
    // Undoing the creation only disables the filter; it stays in the list.
    history.Undo();
    EXPECT_EQ(list.Count(), 1);
    new TGR32_GammaFilter(&list); // cuts the redo branch
    // Recording a new step drops the undone creation, and the negative filter is destroyed with
    // it.
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.Filter(0)->ClassName(), QStringLiteral("TGR32_GammaFilter"));
}

TEST(FilterCollection, AssignCopiesTheListAsOneStep)
{
    TGR32_FilterCollection source;
    auto* colour = new TGR32_ColorizeFilter(&source);
    colour->SetHue(200);
    colour->SetEnable(false);
    auto* photo = new TGR32_AncientPhotoFilter(&source);
    photo->SetPaperColor(0xFF102030u);
    photo->SetImageIndex(3);
    TGR32_History history;
    TGR32_FilterCollection copy(OnHistory(history));
    new TGR32_NegativeFilter(&copy);
    // Assign replaces the copy's own negative filter, leaving exactly the two copied ones.
    copy.Assign(source);
    EXPECT_EQ(Written(copy), Written(source));
    // One step: a single undo takes back the creation of both copies.
    ASSERT_EQ(copy.Count(), 2);
    history.Undo();
    // The photo copy was enabled, so the undo shows as disabled.
    EXPECT_FALSE(copy.Filter(1)->Enable());
    // The colorize copy was already disabled, so its hue shows the undo instead: copied as 200, it
    // reads 50.
    EXPECT_EQ(static_cast<TGR32_ColorizeFilter*>(copy.Filter(0))->Hue(), 50);
}

TEST(FilterCollection, NotificationsAndProgressOnlyOnTheWindowThread)
{
    TGR32_FilterCollection list;
    QStringList keys;
    int progress = 0;
    // Each notification passes a key that names what changed.
    list.SetOnRebuild([&keys](const QString& AKey) { keys << AKey; });
    list.SetOnProgress([&progress] { ++progress; });
    auto* light = new TGR32_LightnessFilter(&list);
    light->SetAmount(4);
    light->SetAmount(4); // equal: nothing
    new TGR32_NegativeFilter(&list);
    // The second, equal SetAmount adds no key, and Add is sent for each new filter.
    EXPECT_EQ(keys,
              (QStringList{QStringLiteral("FilterCollection.Add"), QStringLiteral("FilterCollection.FilterRebuild"),
                           QStringLiteral("FilterCollection.FilterRebuild"), QStringLiteral("FilterCollection.Add"),
                           QStringLiteral("FilterCollection.FilterRebuild")}));
    TBitmap32 b = FilterRow({0});
    list.DoPaint(b);
    // One paint of this two-filter list raises progress to 2.
    EXPECT_EQ(progress, 2);
    // Painting from another thread sends no progress, so the count stays at 2.
    std::thread([&] {
        TBitmap32 other = FilterRow({0});
        list.DoPaint(other);
    }).join();
    EXPECT_EQ(progress, 2);
    // Destroying a filter directly removes it from its list and sends the Remove key.
    delete light;
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(keys.last(), QStringLiteral("FilterCollection.Remove"));
}

TEST(FilterCollection, ShippedPresetsAndPapersLoad)
{
    // Presets sit beside the test binary, one file named after each filter class that has one.
    const QString data = BinDir() + QStringLiteral("/Data/Filter/");
    int files = 0;
    for (const QString& name : TGR32_CoreFilter::FilterClasses()) {
        const QString file = data + name + QStringLiteral(".son");
        if (!QFileInfo::exists(file))
            continue;
        ++files;
        TGR32_FilterCollection list;
        ASSERT_TRUE(list.LoadSon(file)) << file.toStdString();
        // Each preset file holds at least three filters, all of its own class and each with a
        // caption.
        EXPECT_GE(list.Count(), 3) << file.toStdString();
        for (int i = 0; i < list.Count(); ++i) {
            EXPECT_EQ(list.Filter(i)->ClassName(), name);
            EXPECT_FALSE(list.Filter(i)->Caption().isEmpty());
        }
    }
    // Twelve of the nineteen classes have preset files.
    EXPECT_EQ(files, 12);
    // Four papers, each in a small and a big size.
    for (int index = 1; index <= 4; ++index)
        for (bool big : {false, true}) {
            const QString paper = BinDir() + QStringLiteral("/Data/") + TGR32_AncientPhotoFilter::PaperName(index, big);
            ASSERT_TRUE(QFileInfo::exists(paper)) << paper.toStdString();
        }
}

TEST(FilterCollection, AncientPhotoLaysThePhotoOnPaper)
{
    // The folder manager is global, so its folders are saved here and put back at the end.
    const QStringList savedBase = TManagerFolder::Global().BaseFolder();
    const QStringList savedUser = TManagerFolder::Global().AdvanceFolder();
    TManagerFolder::Global().SetBaseFolder({BinDir() + QStringLiteral("/Data")});
    // With no user folders, the papers come only from the shipped data.
    TManagerFolder::Global().SetAdvanceFolder({});
    TGR32_FilterCollection list;
    auto* photo = new TGR32_AncientPhotoFilter(&list);
    photo->SetPaperColor(0xFF0000FFu);
    TBitmap32 b(64, 48, 0xFFFFFFFFu);
    list.DoPaint(b);
    // The paper's dark border takes the paper colour; its middle shows the colourised photo (white → 126, 116, 64).
    EXPECT_EQ(b.Pixel(0, 0), 0xFF0000FFu);
    const TColor32 middle = b.Pixel(32, 24);
    EXPECT_NEAR(RedComponent(middle), 126, 30);
    EXPECT_LT(BlueComponent(middle), 100);
    photo->SetDrawPaper(false);
    b = TBitmap32(64, 48, 0xFFFFFFFFu);
    list.DoPaint(b);
    // Without the paper the corner stays fully transparent, while the middle still shows the photo
    // mostly opaque.
    EXPECT_EQ(AlphaComponent(b.Pixel(0, 0)), 0);
    EXPECT_GT(AlphaComponent(b.Pixel(32, 24)), 150);
    TManagerFolder::Global().SetBaseFolder(savedBase);
    TManagerFolder::Global().SetAdvanceFolder(savedUser);
}

// Made and switched off and on again in one step: undone, the filter is disabled all the same (the step's first
// recorded switch value is the one from after the creation); redone, it is as the step left it.
TEST(FilterCollection, UndoOfACreationThatAlsoSwitchedTheFilter)
{
    TGR32_History history;
    TGR32_FilterCollection list(OnHistory(history));
    TGR32_NegativeFilter* made = nullptr;
    {
        // Changes made while change is alive form one step, which Commit records.
        TGR32_HistoryChange change(history);
        made = new TGR32_NegativeFilter(&list);
        made->SetEnable(false);
        made->SetEnable(true);
        change.Commit();
    }
    // One undo takes back the creation and both switches together.
    history.Undo();
    EXPECT_FALSE(made->Enable());
    history.Redo();
    EXPECT_TRUE(made->Enable());
}
