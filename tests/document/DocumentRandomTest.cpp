/*
 * Runs a seeded, random series of user-style edits on a fixture document and checks that the saved
 * tags survive a full undo and redo. TRandomEditor holds the document and a Mersenne Twister
 * seeded per run, so a given seed always replays the same edits. Each call to Edit wraps one edit
 * in a history change and commits it, so one edit is one undo step. Pages are picked only among
 * active pages and layers only among undeleted ones. The test compares whole tag trees with
 * IsEqual and then renders once more to show the document still paints.
 */
#include "DocumentFixture.h"

#include "TGR32_HistoryChange.h"
#include "TGR32_PageCollection.h"
#include "TGR32_PictureLayer.h"

#include <random>

namespace {

// Random edits of the kinds a user makes, each as one undo step. Page format changes are left out: they re-place
// every layer by scaling, which is not exactly reversible in floating point.
class TRandomEditor
{
public:
    TRandomEditor(TDocument& ADoc, unsigned ASeed) : FDoc(ADoc), FRandom(ASeed) {}

    void Edit()
    {
        TGR32_CoreProject& project = FDoc.Project;
        // Everything done before Commit at the end of this method is recorded as one history step.
        TGR32_HistoryChange change(&project.History());
        // Pick(12) yields 0 to 11. Cases 0 to 10 are listed, and 11 falls to the default, which
        // switches the active page.
        switch (Pick(12)) {
        case 0: { // add a layer
            TGR32_CorePage* page = RandomPage();
            // Half the time this adds a counting test layer; otherwise it adds a picture layer
            // with no picture name set.
            if (page && Pick(2))
                FDoc.AddLayer(RandomRect(), page);
            else if (page)
                (new TGR32_PictureLayer(&page->Layers()))->SetLocation(RandomRect());
            break;
        }
        case 1: // delete a layer
            if (TGR32_CoreLayer* layer = RandomLayer())
                layer->Delete();
            break;
        case 2: // move
            if (TGR32_CoreLayer* layer = RandomLayer()) {
                const TFloatRect r = layer->Location();
                // Offsets are drawn from [-80, 80), so a layer can be moved off the page.
                const float dx = Uniform(-80, 80), dy = Uniform(-80, 80);
                layer->SetLocation({r.Left + dx, r.Top + dy, r.Right + dx, r.Bottom + dy});
            }
            break;
        case 3: // resize (sometimes below the minimum, sometimes mirrored)
            if (TGR32_CoreLayer* layer = RandomLayer()) {
                const TFloatRect r = layer->Location();
                // Right can land left of Left and Bottom just above Top. For example, Left 10 with
                // a width draw of -30 gives Right -20, a mirrored rectangle.
                layer->SetLocation({r.Left, r.Top, r.Left + Uniform(-50, 200), r.Top + Uniform(-1, 150)});
            }
            break;
        case 4: // rotate
            if (TGR32_CoreLayer* layer = RandomLayer())
                layer->SetAngle(Uniform(-400, 800));
            break;
        case 5: // stacking, opacity, caption, lock
            if (TGR32_CoreLayer* layer = RandomLayer()) {
                // Picture layers get a picture-only setter half the time. The break below then
                // leaves the outer case, so no general setter runs as well.
                if (auto* picture = dynamic_cast<TGR32_PictureLayer*>(layer); picture && Pick(2)) {
                    switch (Pick(5)) {
                    case 0: picture->SetOrder(TGR32_PictureLayerOrder(Pick(2))); break;
                    case 1: picture->SetAutoCrop(!picture->AutoCrop()); break;
                    // The crop window can start left of the photo or end past its right edge.
                    case 2: picture->SetCropRect({Uniform(-0.3f, 0.5f), 0, Uniform(0.6f, 1.2f), 1}); break;
                    case 3: picture->SetContureEnable(!picture->ContureEnable()); break;
                    default: picture->SetContureSize({Pick(9), Pick(9), Pick(9), Pick(9)}); break;
                    }
                    break;
                }
                switch (Pick(4)) {
                case 0: Pick(2) ? layer->Up() : layer->Down(); break;
                case 1: layer->SetMasterAlpha(Pick(256)); break;
                case 2: layer->SetCaption(QStringLiteral("L%1").arg(Pick(1000))); break;
                default: layer->SetLock(!layer->Lock()); break;
                }
            }
            break;
        case 6: // page background
            if (TGR32_CorePage* page = RandomPage()) {
                switch (Pick(5)) {
                case 0: page->SetFillType(TGR32_PageFillType(Pick(5))); break;
                // OR-ing in 0xFF000000 forces the alpha byte to full, while the colour bytes come
                // from the 32-bit draw.
                case 1: page->SetFillSolidColor(0xFF000000u | FRandom()); break;
                case 2: page->SetFillTextureScale(Pick(60)); break;
                // Pick(201) - 100 ranges from -100 to 100.
                case 3: page->SetFillPictureLightnessOrDarknessValue(Pick(201) - 100); break;
                default: page->SetFillPictureGaussianBlurValue(float(Pick(5))); break;
                }
            }
            break;
        case 7: // page contour and frame switches
            if (TGR32_CorePage* page = RandomPage()) {
                switch (Pick(4)) {
                case 0: page->SetContureEnable(!page->ContureEnable()); break;
                case 1: page->SetContureSize({Pick(9), Pick(9), Pick(9), Pick(9)}); break;
                case 2: page->SetContureColor(0xFF000000u | FRandom()); break;
                default: page->SetFrameAndContureDrawOnForeground(!page->FrameAndContureDrawOnForeground()); break;
                }
            }
            break;
        case 8: { // page order
            const int n = project.Pages().ActivePagesCount();
            if (n > 1)
                project.Pages().MovePageToNewIndex(Pick(n), Pick(n));
            break;
        }
        case 9: // add a page
            // Pages are capped at six. AddPage pauses history only for the format setup, so the
            // page creation itself belongs to this step.
            if (project.Pages().ActivePagesCount() < 6)
                FDoc.AddPage(400, 300);
            break;
        case 10: // delete a page (not the last one)
            if (project.Pages().ActivePagesCount() > 1) {
                TGR32_CorePage* page = RandomPage();
                // The active page is never deleted here, so in that case the edit does nothing.
                if (page != project.ActivePage())
                    page->Delete();
            }
            break;
        default: // switch the active page
            project.SetActivePage(RandomPage());
            break;
        }
        change.Commit();
    }

private:
    // AN must be positive, because zero would divide by zero. Callers pass constants or checked
    // counts.
    int Pick(int AN) { return int(FRandom() % unsigned(AN)); }
    // A fresh distribution is built on each call, drawing from [A, B) with the shared engine.
    float Uniform(float A, float B) { return std::uniform_real_distribution<float>(A, B)(FRandom); }
    TFloatRect RandomRect()
    {
        const float x = Uniform(-50, 350), y = Uniform(-50, 250);
        // Left falls in [-50, 350) and Top in [-50, 250), with width 5 to 200 and height 5 to 150.
        // Rectangles can therefore stick out of a 400 x 300 page.
        return {x, y, x + Uniform(5, 200), y + Uniform(5, 150)};
    }
    TGR32_CorePage* RandomPage()
    {
        const int n = FDoc.Project.Pages().ActivePagesCount();
        return n ? FDoc.Project.Pages().ActivePages(Pick(n)) : nullptr;
    }
    TGR32_CoreLayer* RandomLayer()
    {
        TGR32_CorePage* page = RandomPage();
        if (!page)
            return nullptr;
        // Deleted layers stay in the collection with their Deleted flag set, so they are filtered
        // out here.
        std::vector<TGR32_CoreLayer*> live;
        for (int i = 0; i < page->Layers().Count(); ++i)
            if (!page->Layers().Items(i)->Deleted())
                live.push_back(page->Layers().Items(i));
        return live.empty() ? nullptr : live[size_t(Pick(int(live.size())))];
    }

    TDocument& FDoc;
    std::mt19937 FRandom;
};

} // namespace

TEST(DocumentRandom, UndoingEveryEditRestoresTheTagsAndRedoingRestoresTheEnd)
{
    // Each seed gets a fresh document.
    for (unsigned seed : {1u, 7u, 2026u}) {
        TDocument doc;
        TGR32_CorePage* second = doc.AddPage(400, 300);
        doc.AddLayer({10, 10, 100, 80});
        doc.AddLayer({50, 40, 200, 160}, second);
        doc.Project.History().SetDepth(1000);
        // History is switched on only after setup, so the start tags are the point a full undo
        // must return to. A depth of 1000 exceeds the 300 edits.
        doc.Project.History().SetEnable(true);
        const auto start = doc.Tags();

        TRandomEditor editor(doc, seed);
        for (int i = 0; i < 300; ++i)
            editor.Edit();
        const auto end = doc.Tags();
        // If the edits left the tags unchanged, the round trip below would prove nothing.
        ASSERT_FALSE(start->Root()->IsEqual(*end->Root())) << "seed " << seed;

        int undone = 0;
        while (doc.Project.History().UndoEnable()) {
            doc.Project.History().Undo();
            ++undone;
        }
        // Some edits find nothing to act on, so fewer than 300 steps may exist. The test only
        // requires more than 100.
        EXPECT_GT(undone, 100);
        EXPECT_TRUE(start->Root()->IsEqual(*doc.Tags()->Root())) << "seed " << seed;
        while (doc.Project.History().RedoEnable())
            doc.Project.History().Redo();
        EXPECT_TRUE(end->Root()->IsEqual(*doc.Tags()->Root())) << "seed " << seed;
        // The picture still paints after all that.
        doc.Project.DoRenderBuffer();
    }
}
