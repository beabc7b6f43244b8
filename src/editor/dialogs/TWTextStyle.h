#pragma once

#include "TTextStyleStore.h"

#include <QImage>
#include <QWidget>

#include <memory>
#include <vector>

class QAction;
class QMenu;
class QTableWidget;
class TGR32_Text;
class TGR32_TextCollection;
class TGR32_TextLayer;

// "Стили": the saved text styles as a two-column grid of previews drawn by the text engine, in a popup that closes
// when it loses the focus. Choosing a cell gives the text layer that style as one undo step; a double click also
// closes the popup. The context menu reloads the files ("Обновить") and deletes a user style ("Удалить"; the
// installation's styles cannot be deleted).
//
// Made once and shown on demand: the caller sets the layer (SetTextLayer), then ExecuteShow.
class TWTextStyle : public QWidget
{
    Q_OBJECT

public:
    explicit TWTextStyle(QWidget* AParent = nullptr);
    ~TWTextStyle() override;

    // The window's popup, made on first use; Existing gives null while there is none.
    static TWTextStyle& Of(QWidget* AWindow);
    static TWTextStyle* Existing(QWidget* AWindow);

    void SetTextLayer(TGR32_TextLayer* ALayer);
    TGR32_TextLayer* TextLayer() const { return FTextLayer; }

    // Reads the style files again (the first time on the first show).
    void ExecuteRefresh();
    // Places the popup with its left edge at AOwner's left and its bottom at AOwner's top (kept on the screen) and
    // shows it with the layer's current style selected; without an owner, at the pointer.
    void ExecuteShow(QWidget* AOwner);
    // The same with the popup's bottom-left corner at a global point.
    void ExecuteShowAt(const QPoint& ABottomLeft);
    // Selects the cell of the layer's current style (none when no style matches), without applying it.
    void ExecuteInit();

    const std::vector<TTextStyleStore::TEntry>& Entries() const { return FEntries; }
    QTableWidget* Grid() const { return FGrid; }
    // The entry of the selected cell, -1 without one.
    int SelectedIndex() const;
    // Selects a cell as a click does (applies the style); -1 clears the selection.
    void SelectIndex(int AIndex);
    // Asks "Удалить стиль?" and deletes the selected user style.
    void DeleteSelected();
    QAction* RefreshAction() const { return FRefreshAction; }
    QAction* DeleteAction() const { return FDeleteAction; }
    // The preview of an entry (drawn on first use and kept until the next refresh).
    QImage Preview(int AIndex);

protected:
    void resizeEvent(QResizeEvent* AEvent) override;
    void showEvent(QShowEvent* AEvent) override;
    // The layer is let go when the popup closes: the next show names the layer again.
    void hideEvent(QHideEvent* AEvent) override;

private:
    void FitCells();
    void SelectionChanged();
    void ShowMenu(const QPoint& AAt);

    TGR32_TextLayer* FTextLayer = nullptr;
    QTableWidget* FGrid;
    QMenu* FMenu;
    QAction* FRefreshAction;
    QAction* FDeleteAction;
    // The loaded styles; the popup's own, so that nothing else can free what its cells point to.
    std::unique_ptr<TGR32_TextCollection> FCollection;
    std::vector<TTextStyleStore::TEntry> FEntries;
    std::vector<QImage> FCache;
    bool FLoaded = false;
    bool FUpdating = false;
};
