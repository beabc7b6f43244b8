#pragma once

#include <QSize>
#include <QString>

#include <vector>

class TGR32_CorePage;
class TGR32_CoreProject;
class TGR32_PageCollection;

// How a new page is made: empty, a copy of the active page, a copy of its background only, or from a page
// template chosen in the new-project wizard.
enum TCreateNewPageMode { cnpmBlank, cnpmCopyAll, cnpmCopyBackground, cnpmTemplate };

// The page commands over a project, without widgets: new, copy, delete and reorder pages, and the arithmetic of
// the page list (thumbnail sizes, captions, where a dragged thumbnail lands). Each change is one step of the
// project's history. Indices are active indices (counting only the pages that are not deleted).
class TZelPageCommands
{
public:
    // The longer side of a page thumbnail.
    static constexpr int ThumbnailSide = 136;
    // The thumbnail box of a page of AWidth x AHeight: width = min(round(w / h x 136), 136), height =
    // round(width x h / w). Empty for a page without size.
    static QSize ThumbnailBox(int AWidth, int AHeight);
    // The caption of the thumbnail at active index AIndex: "Страница 1" for the first.
    static QString Caption(int AIndex);
    // Where a thumbnail dropped at AY lands, given the vertical middles of the thumbnails in list order (same
    // coordinates): one past the last thumbnail whose middle lies above AY, 0 when none does. The result is the
    // target of MovePageToNewIndex.
    static int DropIndex(const std::vector<int>& AMiddles, int AY);

    // Moves the page at AIndex so that it comes just before the page now at AIndex2 (after the last page when
    // AIndex2 is the count or more): one place up is (i, i - 1), one place down (i, i + 2), and a page dropped
    // before the thumbnail at a goes to (i, a). One history step; false when nothing moved (AIndex2 is i or i + 1,
    // or an index is out of range).
    static bool MovePageToNewIndex(TGR32_PageCollection& APages, int AIndex, int AIndex2);
    // Whether the page at AIndex may move one place up (down).
    static bool CanMoveUp(const TGR32_PageCollection& APages, int AIndex);
    static bool CanMoveDown(const TGR32_PageCollection& APages, int AIndex);

    // A new page after the last one, of the active page's format, as one step with its activation; it becomes
    // the active page. Null (and no step) without an active page, and for cnpmTemplate, whose page comes from the
    // wizard. A picture background named with the old program token gets the current name (not a step; the
    // project's saved flag stays as it was).
    static TGR32_CorePage* CreateNewPage(TGR32_CoreProject& AProject, TCreateNewPageMode AMode);
    // Whether the active page may be deleted: only while more than one page is left.
    static bool CanDeletePage(const TGR32_CoreProject& AProject);
    // The page that takes over from APage: the nearest page before it that is not deleted, wrapping round to the
    // last page; null when there is no other page.
    static TGR32_CorePage* PageBefore(const TGR32_PageCollection& APages, const TGR32_CorePage* APage);
    // Deletes the active page (kept for undo) and activates PageBefore it, as one step. False when refused.
    static bool DeleteActivePage(TGR32_CoreProject& AProject);
    // When the active page is deleted (a step undone under it), the page before it becomes active; no step of
    // the history. True when the active page changed.
    static bool EnsureLiveActivePage(TGR32_CoreProject& AProject);
};
