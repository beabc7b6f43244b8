#include "TZelPageCommands.h"

#include "TMessageCatalog.h"
#include "TGR32_Bitmap.h"
#include "TGR32_CorePage.h"
#include "TGR32_CoreProject.h"
#include "TGR32_FrameBitmap.h"
#include "TGR32_Gradient.h"
#include "TGR32_History.h"
#include "TGR32_HistoryChange.h"
#include "TGR32_HistoryPause.h"
#include "TGR32_PageCollection.h"
#include "TGR32_PageFormat.h"
#include "TGR32_SuspendRebuild.h"
#include "TZelClipboard.h"
#include "TGR32_CoreLayer.h"
#include "TGR32_LayerCollection.h"
#include "ZelValues.h"

#include <algorithm>

namespace {

// Background picture names of pages made by the program under its earlier name.
const QString OldProgramToken = QStringLiteral("PlimsorA420BB174");
const QString ProgramToken = QStringLiteral("Plimsor");

// Everything of the active page's background, contour and frame, in that order; the layers stay.
void CopyBackground(TGR32_CorePage& APage, const TGR32_CorePage& ASource)
{
    // Fill type and colour, gradient, texture and its scale, fill picture and its placing, background picture
    // file and its placing, its lightness, blur and grey filters, the foreground switch.
    APage.Copy(&ASource);
    APage.SetContureEnable(ASource.ContureEnable());
    APage.SetContureColor(ASource.ContureColor());
    APage.SetContureSize(ASource.ContureSize());
    APage.Frame().Assign(ASource.Frame());
}

void ReplaceOldProgramToken(TGR32_CoreProject& AProject, TGR32_CorePage& APage)
{
    TGR32_Bitmap& picture = APage.FillPictureFromFile();
    if (!picture.Name().contains(OldProgramToken, Qt::CaseInsensitive))
        return;
    QString name = picture.Name();
    name.replace(OldProgramToken, ProgramToken, Qt::CaseInsensitive);
    // A correction of a stale name, not an edit of the user's.
    const bool saved = AProject.Saved(), modified = AProject.Modifed();
    {
        TGR32_HistoryPause pause(&AProject.History());
        picture.SetName(name);
    }
    AProject.SetSaved(saved);
    AProject.SetModifed(modified);
}

} // namespace

QSize TZelPageCommands::ThumbnailBox(int AWidth, int AHeight)
{
    if (AWidth <= 0 || AHeight <= 0)
        return {};
    const int width = std::min(RoundInt(double(AWidth) / AHeight * ThumbnailSide), ThumbnailSide);
    return {width, RoundInt(double(width) * AHeight / AWidth)};
}

QString TZelPageCommands::Caption(int AIndex)
{
    return TMessageCatalog::Text(QStringLiteral("CAPTION_PAGE")) + QLatin1Char(' ') + QString::number(AIndex + 1);
}

int TZelPageCommands::DropIndex(const std::vector<int>& AMiddles, int AY)
{
    int last = -1;
    for (int i = 0; i < int(AMiddles.size()); ++i)
        if (AMiddles[size_t(i)] < AY)
            last = i;
    return last + 1;
}

bool TZelPageCommands::MovePageToNewIndex(TGR32_PageCollection& APages, int AIndex, int AIndex2)
{
    const int count = APages.ActivePagesCount();
    if (AIndex < 0 || AIndex >= count || AIndex2 < 0)
        return false;
    // The collection's move puts the page exactly at its target index; "before the page at AIndex2" is one less
    // when the page moves down, since it leaves its own place first.
    const int target = AIndex2 > AIndex ? std::min(AIndex2 - 1, count - 1) : AIndex2;
    if (target == AIndex)
        return false;
    return APages.MovePageToNewIndex(AIndex, target) != AIndex;
}

bool TZelPageCommands::CanMoveUp(const TGR32_PageCollection& APages, int AIndex)
{
    return AIndex > 0 && AIndex < APages.ActivePagesCount();
}

bool TZelPageCommands::CanMoveDown(const TGR32_PageCollection& APages, int AIndex)
{
    return AIndex >= 0 && AIndex < APages.ActivePagesCount() - 1;
}

TGR32_CorePage* TZelPageCommands::CreateNewPage(TGR32_CoreProject& AProject, TCreateNewPageMode AMode)
{
    TGR32_CorePage* active = AProject.ActivePage();
    if (!active || active->Deleted() || AMode == cnpmTemplate)
        return nullptr;
    TGR32_CorePage* page = nullptr;
    {
        TGR32_HistoryChange change(AProject.History(), &AProject,
                                   TGR32_HistoryEvent::Method<&TGR32_CoreProject::HistoryEvent>(&AProject));
        page = new TGR32_CorePage(&AProject.Pages());
        // The new page takes the format all pages share without telling the project: that would re-place every
        // page's layers for a format they already have. Not recorded either: undoing the new page's own format
        // change would hand its default format to every page. Undo removes the page, format and all.
        TGR32_SuspendRebuild<TGR32_PageFormat> quiet(page->PageFormat());
        {
            TGR32_HistoryPause pause(page->History());
            page->PageFormat().Assign(&active->PageFormat());
        }
        page->ResizeLayers();
        switch (AMode) {
        case cnpmBlank:
            break;
        case cnpmCopyAll: {
            // The caption is the page's identity in the project (the file names the active page by it): the copy
            // keeps its own, or a saved project would open on the original instead of the copy.
            // Layers are copied through their tags: the layers' own Assign copies only what every layer class has and
            // would leave photos, masks, frames, texts and shapes empty. The files of the copies are kept apart, so
            // the copy keeps its pictures whatever happens to the original's.
            CopyBackground(*page, *active);
            const TGR32_LayerCollection& layers = active->Layers();
            for (int i = 0; i < layers.Count(); ++i)
                if (const TGR32_CoreLayer* layer = layers.Items(i); !layer->Deleted())
                    TZelClipboard::CopyLayer(*layer, page->Layers(), true);
            break;
        }
        case cnpmCopyBackground:
            CopyBackground(*page, *active);
            break;
        case cnpmTemplate:
            break;
        }
        AProject.SetActivePage(page);
        change.Commit();
    }
    ReplaceOldProgramToken(AProject, *page);
    return page;
}

bool TZelPageCommands::CanDeletePage(const TGR32_CoreProject& AProject)
{
    const TGR32_CorePage* active = AProject.ActivePage();
    return active && !active->Deleted() && AProject.Pages().ActivePagesCount() > 1;
}

TGR32_CorePage* TZelPageCommands::PageBefore(const TGR32_PageCollection& APages, const TGR32_CorePage* APage)
{
    const int count = APages.Count();
    const int at = APages.IndexOf(APage);
    if (at < 0 || count < 2)
        return nullptr;
    for (int step = 1; step < count; ++step) {
        TGR32_CorePage* page = APages.Items((at - step + count) % count);
        if (!page->Deleted())
            return page;
    }
    return nullptr;
}

bool TZelPageCommands::DeleteActivePage(TGR32_CoreProject& AProject)
{
    if (!CanDeletePage(AProject))
        return false;
    TGR32_CorePage* old = AProject.ActivePage();
    TGR32_CorePage* next = PageBefore(AProject.Pages(), old);
    if (!next)
        return false;
    TGR32_HistoryChange change(AProject.History(), &AProject,
                               TGR32_HistoryEvent::Method<&TGR32_CoreProject::HistoryEvent>(&AProject));
    AProject.SetActivePage(next);
    old->Delete();
    change.Commit();
    return true;
}

bool TZelPageCommands::EnsureLiveActivePage(TGR32_CoreProject& AProject)
{
    TGR32_CorePage* active = AProject.ActivePage();
    if (!active || !active->Deleted())
        return false;
    TGR32_CorePage* next = PageBefore(AProject.Pages(), active);
    TGR32_HistoryPause pause(&AProject.History());
    AProject.SetActivePage(next);
    return true;
}
