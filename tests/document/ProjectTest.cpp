/*
 * Exercises the core project end to end: rendering into its buffer, stretching the workspace
 * picture, nested update counting, repaint requests to a host, page deletion, moves and
 * active-page changes with undo, view fitting, layer selection, and loading and saving both
 * project and editor-settings files. Most tests build a `TDocument` from the fixture and read
 * results back through the project's buffer, page collection and history. Two helpers read page
 * order: one from the saved tags and one from the live page list. A counting host records how
 * often the project asks for a repaint.
 */
#include "DocumentFixture.h"

#include "TGR32_PageCollection.h"
#include "TGR32_ProjectHost.h"

#include <QTemporaryDir>

namespace {

// Host stub that always reports itself as showing and gives a fixed 320 x 240 canvas. It counts
// `Invalidate` and `Flush` calls so a test can tell that the project asked for a repaint, and
// `ProcessEvents` does nothing.
class TCountingHost : public TGR32_ProjectHost
{
public:
    bool IsShowing() const override { return true; }
    QSize CanvasSize() const override { return {320, 240}; }
    void Invalidate() override { ++Invalidates; }
    void Flush() override { ++Flushes; }
    void ProcessEvents() override {}
    int Invalidates = 0;
    int Flushes = 0;
};

// Saves the project into a fresh tree and collects the `Caption` value of each child of its
// `Pages` tag, in saved order. The saved tree must contain a `Pages` tag, because its pointer is
// used directly.
QStringList SavedCaptions(const TGR32_CoreProject& AProject)
{
    TZelSon son;
    AProject.SaveSonTags(son.Root());
    QStringList captions;
    const TZelSonTag* pages = son.Root()->FindTag(QStringLiteral("Pages"));
    for (TZelSonTag* page = pages->FirstTag(); page; page = page->Next())
        captions << page->FindValue(QStringLiteral("Caption"));
    return captions;
}

// Walks only the active pages, so a deleted page that is still held in the collection for undo is
// skipped.
QStringList ActiveCaptions(const TGR32_PageCollection& APages)
{
    QStringList captions;
    for (int i = 0; i < APages.ActivePagesCount(); ++i)
        captions << APages.ActivePages(i)->Caption();
    return captions;
}

} // namespace

// No page is added here, so only the project colour can reach the buffer. Scale and shift are set
// away from identity first, to show that rendering resets them.
TEST(Project, RenderingWithNoPagesPaintsOnlyTheBackgroundAndResetsTheView)
{
    TGR32_CoreProject project;
    project.SetCanvasSize({64, 48});
    project.SetColor(0xFF102030);
    project.SetScale({3, 3});
    project.SetShift({10, 20});
    project.DoRenderBuffer();
    ASSERT_EQ(project.Buffer().Width(), 64);
    // Samples every seventh pixel in both directions rather than the whole 64 x 48 buffer.
    for (int y = 0; y < 48; y += 7)
        for (int x = 0; x < 64; x += 7)
            ASSERT_EQ(project.Buffer().Pixel(x, y), 0xFF102030u);
    EXPECT_EQ(project.Scale(), (TFloatPoint{1, 1}));
    EXPECT_EQ(project.Shift(), (TFloatPoint{0, 0}));
    EXPECT_EQ(project.RenderedFrame(), 1);
}

// The 4 x 3 picture has a different colour in every pixel, so a wrong stretch or offset changes
// some canvas pixel.
TEST(Project, TheWorkspacePictureIsStretchedOverTheCanvasAndFollowsItsChanges)
{
    TGR32_CoreProject project;
    TBitmap32 picture(4, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            picture.SetPixel(x, y, Color32(uint8_t(60 * x), uint8_t(100 * y), 90, 255));
    project.Background().Assign(picture);
    // Each check resizes the canvas and renders through an empty update pair. It then compares
    // every buffer pixel with a bitmap onto which the picture is drawn over the whole bounds rect.
    const auto expect = [&](QSize ACanvas) {
        project.SetCanvasSize(ACanvas);
        project.BeginUpdate();
        project.EndUpdate(false);
        TBitmap32 stretched(ACanvas.width(), ACanvas.height());
        stretched.Draw(stretched.BoundsRect(), project.Background());
        ASSERT_EQ(project.Buffer().Width(), ACanvas.width());
        ASSERT_EQ(project.Buffer().Height(), ACanvas.height());
        for (int y = 0; y < ACanvas.height(); ++y)
            for (int x = 0; x < ACanvas.width(); ++x)
                ASSERT_EQ(project.Buffer().Pixel(x, y), stretched.Pixel(x, y))
                    << x << "," << y << " of " << ACanvas.width() << " x " << ACanvas.height();
    };
    expect({64, 48});
    // A changed picture and a changed canvas are stretched again.
    project.Background().SetPixel(1, 1, 0xFFFFFFFF);
    expect({64, 48});
    expect({50, 70});
}

// Two outer updates are open when the page's fill changes, so no frame may be rendered until the
// outer count returns to zero.
TEST(Project, NestedUpdatesRenderOnceWhenTheOutermostEnds)
{
    TDocument doc;
    const int frames = doc.Project.RenderedFrame();
    doc.Project.BeginUpdate();
    doc.Project.BeginUpdate();
    doc.Page->SetFillSolidColor(0xFF00FF00); // a change inside: its own update nests too
    doc.Project.EndUpdate(false);
    // The inner `EndUpdate` only lowers the count, so the frame counter has not moved yet.
    EXPECT_EQ(doc.Project.RenderedFrame(), frames);
    doc.Project.EndUpdate(false);
    EXPECT_EQ(doc.Project.RenderedFrame(), frames + 1);
    // The page is on the canvas: its centre shows the new colour.
    const QRect rect = doc.Page->CachedRect();
    EXPECT_EQ(doc.Project.Buffer().Pixel(rect.center().x(), rect.center().y()), 0xFF00FF00u);
}

TEST(Project, ChangesAskTheHostToRepaintAndTheRefreshHandlerSeesTheirKeys)
{
    TCountingHost host;
    TDataFolders folders;
    // The project takes the host, and the page is attached by passing the project's page
    // collection to its constructor.
    TGR32_CoreProject project(&host);
    auto* page = new TGR32_CorePage(&project.Pages());
    project.SetActivePage(page);
    QStringList seen;
    // The handler keeps a copy of the keys in the rebuild event. The key from `SetFillType` must
    // still be present when `Paint` delivers the event.
    project.SetOnRefresh([&](TGR32_RebuildEvent* AEvent) { seen = AEvent->Keys(); });
    const int before = host.Invalidates;
    page->SetFillType(pftGradient);
    // Only an increase is required, since one change may invalidate more than once.
    EXPECT_GT(host.Invalidates, before);
    project.Paint();
    EXPECT_TRUE(seen.contains(QStringLiteral("Page.FillType")));
    // The buffer takes its width of 320 from the host's canvas size.
    EXPECT_EQ(project.Buffer().Width(), 320);
}

TEST(Project, ADeletedPageIsNeitherCountedShownSavedNorPreviewedButUndoBringsItBack)
{
    TDocument doc;
    TGR32_CorePage* second = doc.AddPage();
    TGR32_CorePage* third = doc.AddPage();
    doc.Project.SetPreviewWidth(40);
    doc.Project.SetPreviewHeight(30);
    doc.Project.History().SetEnable(true);
    // With history enabled the deleted page stays in the collection, so `Count` stays 3 while the
    // active list shrinks to 2. The third page moves up to active index 1.
    second->Delete();
    TGR32_PageCollection& pages = doc.Project.Pages();
    EXPECT_EQ(pages.Count(), 3);
    EXPECT_EQ(pages.ActivePagesCount(), 2);
    EXPECT_EQ(pages.ActivePages(1), third);
    EXPECT_EQ(pages.IndexInActivePages(second), -1);
    EXPECT_EQ(SavedCaptions(doc.Project), (QStringList{doc.Page->Caption(), third->Caption()}));
    // All pages are flagged for a preview, but only live pages are rendered. The deleted page
    // keeps its flag, and a rendered preview bitmap is named "Updated".
    doc.Project.SetAllPagesPreviewNeeded(true);
    doc.Project.ProgressVisible = [] { return true; };
    doc.Project.RenderPagesPreview();
    EXPECT_TRUE(second->PagePreviewNeeded);
    EXPECT_FALSE(third->PagePreviewNeeded);
    EXPECT_EQ(third->PreviewBitmap().Name(), QStringLiteral("Updated"));

    // Undo makes the page live again in its old place; redo deletes it again.
    doc.Project.History().Undo();
    EXPECT_FALSE(second->Deleted());
    EXPECT_EQ(pages.ActivePagesCount(), 3);
    EXPECT_EQ(SavedCaptions(doc.Project), (QStringList{doc.Page->Caption(), second->Caption(), third->Caption()}));
    doc.Project.History().Redo();
    EXPECT_EQ(pages.ActivePagesCount(), 2);
}

TEST(Project, PageMovesCountOnlyLivePagesAndUndoRestoresTheOrder)
{
    TDocument doc;
    TGR32_PageCollection& pages = doc.Project.Pages();
    TGR32_CorePage* b = doc.AddPage();
    TGR32_CorePage* c = doc.AddPage();
    TGR32_CorePage* d = doc.AddPage();
    const QString A = doc.Page->Caption(), B = b->Caption(), C = c->Caption(), D = d->Caption();
    TGR32_History& history = doc.Project.History();
    history.SetEnable(true);
    b->Delete(); // kept in the list for undo: it must not shift the moves below

    // Step count taken before a move to the page's own index; that move must add nothing.
    const int steps = history.Count();
    // Indices count only live pages (A, C, D), so index 1 here is C and not the deleted B.
    EXPECT_EQ(pages.MovePageToNewIndex(1, 1), 1);
    EXPECT_EQ(history.Count(), steps) << "a move to its own place records nothing";

    struct TCase {
        int From, To;
        QStringList Expected;
    };
    // Each case starts from the previous case's result. For example, from {A, C, D} moving 0 to 2
    // takes A out and puts it at index 2, giving {C, D, A}. Then moving 2 to 0 gives back {A, C,
    // D}.
    const TCase cases[] = {
        {0, 2, {C, D, A}}, // down: the page ends exactly at the target
        {2, 0, {A, C, D}}, // up
        {1, 2, {A, D, C}},
        {2, 1, {A, C, D}},
    };
    // Every move is undone and redone once, so each iteration ends on its expected order and each
    // move counts as exactly one history step.
    for (const TCase& step : cases) {
        const QStringList before = ActiveCaptions(pages);
        EXPECT_EQ(pages.MovePageToNewIndex(step.From, step.To), step.To);
        EXPECT_EQ(ActiveCaptions(pages), step.Expected) << step.From << " -> " << step.To;
        history.Undo();
        EXPECT_EQ(ActiveCaptions(pages), before) << "undo of " << step.From << " -> " << step.To;
        history.Redo();
        EXPECT_EQ(ActiveCaptions(pages), step.Expected) << "redo of " << step.From << " -> " << step.To;
    }
    // The four moves are undone one step each, which leaves the order as it was right after the
    // deletion.
    for (int i = 0; i < 4; ++i)
        history.Undo();
    EXPECT_EQ(ActiveCaptions(pages), (QStringList{A, C, D}));
    history.Undo(); // the deletion
    EXPECT_EQ(ActiveCaptions(pages), (QStringList{A, B, C, D}));
}

TEST(Project, ActivePageChangesAreUndoable)
{
    TDocument doc;
    TGR32_CorePage* second = doc.AddPage();
    doc.Project.History().SetEnable(true);
    // With history on, the change of active page is recorded as its own step.
    doc.Project.SetActivePage(second);
    EXPECT_EQ(doc.Project.ActivePage(), second);
    doc.Project.History().Undo();
    EXPECT_EQ(doc.Project.ActivePage(), doc.Page);
    doc.Project.History().Redo();
    EXPECT_EQ(doc.Project.ActivePage(), second);
}

TEST(Project, ViewFittingCentresTheScaledPage)
{
    // The page keeps this design size, and `AdjustPageSize` shrinks it to 800 x 600 as the
    // assertion below expects.
    TDocument doc(1600, 1200);
    doc.Project.SetCanvasSize({700, 500});
    doc.Project.AdjustPageSize(-1);
    const QSize size = doc.Page->GetSize();
    ASSERT_EQ(size, QSize(800, 600)); // the design size, fitted into 60 % of the screen
    // For a 700 x 500 canvas the scale is min(0.875, 0.8333), which is 0.8333, so height is the
    // limiting side.
    const double scale = std::min(700.0 / 800, 500.0 / 600);
    EXPECT_FLOAT_EQ(doc.Project.Scale().X, float(scale));
    // The shifts use integer halves. Across: 700 / 2 - lround(666.67) / 2 = 350 - 333 = 17. Down:
    // 250 - 500 / 2 = 0. So the page is centred across and fills the height.
    EXPECT_EQ(doc.Project.Shift().X, float(700 / 2 - int(std::lround(800 * scale)) / 2));
    EXPECT_EQ(doc.Project.Shift().Y, float(500 / 2 - int(std::lround(600 * scale)) / 2));
    EXPECT_EQ(doc.Page->CachedRect(), doc.Project.GetPageRect(-1));
    // The page size is rounded from the float scale, matching how the fitted rect is built.
    EXPECT_EQ(doc.Project.GetPageSize(-1), QSize(std::lround(800 * float(scale)), std::lround(600 * float(scale))));
}

TEST(Project, SelectionOfOneOrSeveralLayers)
{
    TDocument doc;
    TTestLayer* a = doc.AddLayer({10, 10, 60, 60});
    TTestLayer* b = doc.AddLayer({70, 10, 120, 60});
    TTestLayer* c = doc.AddLayer({130, 10, 180, 60});
    doc.Project.SelectLayer(a, false);
    EXPECT_EQ(doc.Page->ActiveLayer(), a);
    doc.Project.SelectLayer(b, true); // a joins the group with b
    // While two layers are grouped, the page has no single active layer.
    EXPECT_EQ(doc.Page->ActiveLayer(), nullptr);
    EXPECT_EQ(doc.Project.SelectedGroup().size(), 2u);
    EXPECT_TRUE(doc.Project.IsSelectLayer(a) && doc.Project.IsSelectLayer(b) && !doc.Project.IsSelectLayer(c));
    doc.Project.SelectLayer(a, true); // toggled out: b alone becomes the active layer
    EXPECT_EQ(doc.Page->ActiveLayer(), b);
    EXPECT_TRUE(doc.Project.SelectedGroup().empty());
    doc.Project.SelectLayer(c, true);
    // Selecting `c` with the add flag groups `b` and `c`. Removing `b` leaves one layer, which
    // becomes active again, as the toggle case above does.
    doc.Project.UnSelectLayer(b);
    EXPECT_EQ(doc.Page->ActiveLayer(), c);
    doc.Project.ClearSelect();
    EXPECT_FALSE(doc.Project.IsSelectLayer(c));
    doc.Project.SelectPictureOnly = true;
    // With the picture-only mode on, a test layer cannot be selected.
    EXPECT_FALSE(doc.Project.CanSelectPictureOnly(c));
}

TEST(Project, FilesWithAnotherRootAreRefusedAndTheActivePageIsFoundByCaption)
{
    QTemporaryDir dir;
    TDocument doc;
    TGR32_CorePage* second = doc.AddPage();
    // A non-ASCII caption, so the saved file must keep it intact for the active page to be found
    // again after loading.
    second->SetCaption(QStringLiteral("Обложка"));
    doc.Project.SetActivePage(second);
    doc.Project.SetBookStyleName(QStringLiteral("Style"));
    const QString name = dir.filePath(QStringLiteral("Project.son"));
    ASSERT_TRUE(doc.Project.SaveSon(name));

    TDataFolders folders;
    TGR32_CoreProject loaded;
    ASSERT_TRUE(loaded.LoadSon(name));
    ASSERT_EQ(loaded.Pages().Count(), 2);
    // The loaded active page is the second item, the one that was active when saved.
    EXPECT_EQ(loaded.ActivePage(), loaded.Pages().Items(1));
    EXPECT_EQ(loaded.BookStyleName(), QStringLiteral("Style"));

    TZelSon other;
    // A tree whose root has another name is refused, even though it holds a `Pages` tag. Refusing
    // leaves the project with no pages.
    other.Root()->SetName(QStringLiteral("TSomethingElse"));
    other.Root()->CreateTag(QStringLiteral("Pages"));
    const QString otherName = dir.filePath(QStringLiteral("Other.son"));
    ASSERT_TRUE(other.SaveTo(otherName));
    TGR32_CoreProject refused;
    EXPECT_FALSE(refused.LoadSon(otherName));
    EXPECT_EQ(refused.Pages().Count(), 0);
}

TEST(Project, EditorSettingsRoundTripInTheirOrder)
{
    QTemporaryDir dir;
    TGR32_CoreProject project;
    project.SetDesignQuality(45);
    project.SetReleaseKernel(QStringLiteral("TLanczosKernel"));
    project.SetLayerAlphaHitSize(7);
    project.SetLayerPictureAutoCrop(false);
    const QString name = dir.filePath(QStringLiteral("Env.son"));
    ASSERT_TRUE(project.SaveEnvSon(name));
    TZelSon son;
    ASSERT_TRUE(son.LoadFrom(name));
    QStringList names;
    for (TZelSonTag* tag = son.Root()->FirstTag(); tag; tag = tag->Next())
        names << tag->Name();
    // The settings file lists the transform, history and selection sections first, then the
    // quality, resampler and hit settings, in exactly this order.
    EXPECT_EQ(names, (QStringList{"TGR32_TransformSelect", "TGR32_TransformLayer", "TGR32_TransformGroupLayer",
                                  "TGR32_TransformShape", "TGR32_History", "SelectedLayer", "DesignQuality",
                                  "DesignedResampler", "DesignedPixelAccess", "DesignedKernel", "ReleaseResampler",
                                  "ReleasePixelAccess", "ReleaseKernel", "LayerAlphaHit", "LayerAlphaHitSize",
                                  "LayerPictureAutoCrop"}));
    // The file is edited by hand: the history depth is set to 1 and an unknown resampler name is
    // written. Both are checked after reloading.
    son.Root()->FindTag(QStringLiteral("TGR32_History"))->FindTag(QStringLiteral("Depth"))->SetValue("1");
    son.Root()->FindTag(QStringLiteral("DesignedResampler"))->SetValue(QStringLiteral("TNoSuchResampler"));
    ASSERT_TRUE(son.SaveTo(name));
    TGR32_CoreProject loaded;
    ASSERT_TRUE(loaded.LoadEnvSon(name));
    EXPECT_EQ(loaded.DesignQuality(), 45);
    EXPECT_EQ(loaded.ReleaseKernel(), QStringLiteral("TLanczosKernel"));
    EXPECT_EQ(loaded.DesignedResampler(), QStringLiteral("TDraftResampler")); // unknown names keep the default
    EXPECT_EQ(loaded.LayerAlphaHitSize(), 7);
    EXPECT_FALSE(loaded.LayerPictureAutoCrop());
    // A depth of 1 in the file still loads as 3.
    EXPECT_EQ(loaded.History().Depth(), 3);
}

TEST(Project, ChangeKeysPostedOffTheProjectThreadAreDeliveredOnIt)
{
    TDocument doc;
    QStringList seen;
    doc.Project.SetOnRefresh([&](TGR32_RebuildEvent* AEvent) { seen = AEvent->Keys(); });
    // The key is posted from another thread. Once that thread has joined, the key is not yet in
    // the project's refresh event; it must arrive on the test thread.
    std::thread other([&] { doc.Project.RebuildEvent(QStringLiteral("Layer.FreeResource")); });
    other.join();
    EXPECT_FALSE(doc.Project.RefreshEvent().IsKey(QStringLiteral("Layer.FreeResource")));
    doc.Project.BeginUpdate();
    // An empty update cycle on the project's thread lets the posted key reach the refresh handler.
    doc.Project.EndUpdate(false);
    EXPECT_TRUE(seen.contains(QStringLiteral("Layer.FreeResource")));
}

TEST(Project, ADeletedActivePageIsNotShown)
{
    TDocument doc;
    doc.Page->SetFillSolidColor(0xFF00FF00);
    doc.Project.History().SetEnable(true);
    doc.Project.DoRenderBuffer();
    const QPoint centre = doc.Page->CachedRect().center();
    ASSERT_EQ(doc.Project.Buffer().Pixel(centre.x(), centre.y()), 0xFF00FF00u);
    // Deleting the only page with history on and rendering again shows the project colour where
    // the page was. Undo brings the green page back.
    doc.Page->Delete();
    doc.Project.BeginUpdate();
    doc.Project.EndUpdate(false);
    EXPECT_EQ(doc.Project.Buffer().Pixel(centre.x(), centre.y()), doc.Project.Color());
    doc.Project.History().Undo();
    doc.Project.BeginUpdate();
    doc.Project.EndUpdate(false);
    EXPECT_EQ(doc.Project.Buffer().Pixel(centre.x(), centre.y()), 0xFF00FF00u);
}
