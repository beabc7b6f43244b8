/*
 * Lists the saved text styles as a grid of previews in a popup and gives the chosen one to a text
 * layer. ExecuteRefresh loads the entries into the popup's own collection, makes one table item
 * per entry holding its index in Qt::UserRole, and empties the preview cache. ExecuteInit selects
 * the entry that matches the layer's current text and shadow while FUpdating is set, so that
 * selection is not applied back to the layer. The delegate asks Preview for each cell's image,
 * which is drawn once from a copy of the style and kept per index until the next refresh. Picking
 * a cell calls TTextStyleStore::Apply on the layer, and hiding the popup lets the layer go.
 */
#include "TWTextStyle.h"

#include "TBitmap32.h"
#include "TGR32_Text.h"
#include "TGR32_TextCollection.h"
#include "TGR32_TextLayer.h"
#include "TLangWidgets.h"
#include "TMessageCatalog.h"
#include "TZelMessageBox.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QHeaderView>
#include <QMenu>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Entry i sits at row i / Columns, column i % Columns: with 5 entries, entry 4 is at row 2, column
// 0, and 3 rows are made.
constexpr int Columns = 2;
// FitCells divides the viewport height by this, so this many rows fill the visible part of the
// grid and the rest scroll.
constexpr int VisibleRows = 3;
// Height of the text a preview is drawn at: large enough for contours and shadows to show, small enough to draw a
// grid of them at once.
constexpr float PreviewFontHeight = 44;

// Each cell shows its style's preview fitted into it, on the grid's base (or selection) colour.
class TStyleDelegate : public QStyledItemDelegate
{
public:
    explicit TStyleDelegate(TWTextStyle* AOwner) : QStyledItemDelegate(AOwner), FOwner(AOwner) {}

    // Draws the standard item background (selection and focus) with the text removed, then the
    // preview centred in a box inset 4 pixels on each side, scaled down to fit but never enlarged.
    void paint(QPainter* APainter, const QStyleOptionViewItem& AOption, const QModelIndex& AIndex) const override
    {
        QStyleOptionViewItem option(AOption);
        initStyleOption(&option, AIndex);
        option.text.clear();
        const QWidget* widget = option.widget;
        (widget ? widget->style() : QApplication::style())
            ->drawControl(QStyle::CE_ItemViewItem, &option, APainter, widget);
        // A cell with no index in Qt::UserRole, such as the disabled filler of an odd last row,
        // gets only its background.
        const int index = AIndex.data(Qt::UserRole).isValid() ? AIndex.data(Qt::UserRole).toInt() : -1;
        if (index < 0)
            return;
        const QImage image = FOwner->Preview(index);
        if (image.isNull())
            return;
        const QRect box = option.rect.adjusted(4, 4, -4, -4);
        if (box.width() <= 0 || box.height() <= 0)
            return;
        // A 300x60 preview in a 182x92 box is scaled to 182x36 with its aspect kept; a 100x40
        // preview stays 100x40 because boundedTo stops any enlarging.
        const QSize size = image.size().scaled(box.size(), Qt::KeepAspectRatio).boundedTo(image.size());
        const QRect target(box.x() + (box.width() - size.width()) / 2, box.y() + (box.height() - size.height()) / 2,
                           size.width(), size.height());
        APainter->save();
        APainter->setRenderHint(QPainter::SmoothPixmapTransform);
        APainter->drawImage(target, image);
        APainter->restore();
    }

private:
    TWTextStyle* FOwner;
};

} // namespace

TWTextStyle::TWTextStyle(QWidget* AParent)
    : QWidget(AParent, Qt::Popup), FCollection(std::make_unique<TGR32_TextCollection>())
{
    // Existing finds the popup by this object name, so changing it would make Of create a second
    // popup on each call.
    setObjectName(QStringLiteral("WTextStyle"));
    setWindowTitle(QStringLiteral("Стили"));
    resize(380, 300);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    FGrid = new QTableWidget(0, Columns, this);
    FGrid->setObjectName(QStringLiteral("WGrid"));
    FGrid->horizontalHeader()->hide();
    FGrid->verticalHeader()->hide();
    FGrid->setShowGrid(false);
    FGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    FGrid->setSelectionBehavior(QAbstractItemView::SelectItems);
    FGrid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    FGrid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    FGrid->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    FGrid->setItemDelegate(new TStyleDelegate(this));
    FGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(FGrid);

    FMenu = new QMenu(this);
    FMenu->setObjectName(QStringLiteral("PopupMenuStyle"));
    FRefreshAction = FMenu->addAction(QStringLiteral("Обновить"));
    FRefreshAction->setObjectName(QStringLiteral("MenuStyleRefresh"));
    FDeleteAction = FMenu->addAction(QStringLiteral("Удалить"));
    FDeleteAction->setObjectName(QStringLiteral("MenuStyleDelete"));
    // ExecuteRefresh clears every item and so the selection, which is why ExecuteInit follows to
    // select the layer's style again.
    connect(FRefreshAction, &QAction::triggered, this, [this] {
        ExecuteRefresh();
        ExecuteInit();
    });
    connect(FDeleteAction, &QAction::triggered, this, &TWTextStyle::DeleteSelected);
    connect(FGrid, &QWidget::customContextMenuRequested, this, &TWTextStyle::ShowMenu);
    connect(FGrid, &QTableWidget::itemSelectionChanged, this, &TWTextStyle::SelectionChanged);
    // The first click of a double click has already applied the style through SelectionChanged, so
    // the double click only closes the popup.
    connect(FGrid, &QTableWidget::cellDoubleClicked, this, [this](int, int) { hide(); });

    TLangWidgets().TranslateForm(this);
}

TWTextStyle::~TWTextStyle() = default;

TWTextStyle* TWTextStyle::Existing(QWidget* AWindow)
{
    // Only a direct child with this object name counts; a null window gives null.
    return AWindow ? AWindow->findChild<TWTextStyle*>(QStringLiteral("WTextStyle"), Qt::FindDirectChildrenOnly)
                   : nullptr;
}

TWTextStyle& TWTextStyle::Of(QWidget* AWindow)
{
    if (TWTextStyle* popup = Existing(AWindow))
        return *popup;
    // The new popup is parented to the window, so the window owns it and later calls find it
    // through Existing.
    return *new TWTextStyle(AWindow);
}

void TWTextStyle::SetTextLayer(TGR32_TextLayer* ALayer)
{
    FTextLayer = ALayer;
}

void TWTextStyle::ExecuteRefresh()
{
    // While FUpdating is set, SelectionChanged applies nothing, so rebuilding the items cannot
    // change the layer.
    FUpdating = true;
    FGrid->clearContents();
    FEntries = TTextStyleStore::Load(*FCollection);
    // One null image per entry: Preview draws each again on demand after a reload, and indices
    // stay aligned with FEntries.
    FCache.assign(FEntries.size(), QImage());
    const int count = int(FEntries.size());
    // Rounds up: 5 entries in 2 columns give 3 rows.
    FGrid->setRowCount((count + Columns - 1) / Columns);
    for (int i = 0; i < count; ++i) {
        auto* item = new QTableWidgetItem;
        item->setData(Qt::UserRole, i);
        // The cell's text is the file its style came from.
        item->setToolTip(FEntries[size_t(i)].File);
        item->setData(Qt::UserRole + 1, FEntries[size_t(i)].File);
        FGrid->setItem(i / Columns, i % Columns, item);
    }
    // The empty half of an odd last row cannot be chosen.
    if (count % Columns) {
        auto* empty = new QTableWidgetItem;
        empty->setFlags(Qt::NoItemFlags);
        // With 5 entries the filler goes to row 2, column 1; having no flags, it cannot be
        // selected and SelectedIndex never sees it.
        FGrid->setItem(count / Columns, Columns - 1, empty);
    }
    FLoaded = true;
    // Runs after setRowCount so the new rows get the fitted height too.
    FitCells();
    FUpdating = false;
}

void TWTextStyle::ExecuteInit()
{
    // The style files are read lazily, on the first show.
    if (!FLoaded)
        ExecuteRefresh();
    FUpdating = true;
    // Clearing first means a layer whose style matches no entry shows no selection rather than the
    // previous one.
    FGrid->clearSelection();
    FGrid->setCurrentItem(nullptr);
    if (FTextLayer) {
        // FindSame compares the layer's text and its visible shadow with the entries and gives -1
        // when none matches.
        const int found =
            TTextStyleStore::FindSame(FEntries, FTextLayer->Text(), TTextStyleStore::VisibleShadow(*FTextLayer));
        if (found >= 0) {
            QTableWidgetItem* item = FGrid->item(found / Columns, found % Columns);
            FGrid->setCurrentItem(item);
            FGrid->scrollToItem(item);
        }
    }
    FUpdating = false;
}

void TWTextStyle::ExecuteShow(QWidget* AOwner)
{
    if (!AOwner) {
        ExecuteShowAt(QCursor::pos());
        return;
    }
    // mapToGlobal of (0, 0) is the owner's top-left corner, so the popup's bottom rests on the
    // owner's top edge.
    ExecuteShowAt(AOwner->mapToGlobal(QPoint(0, 0)));
}

void TWTextStyle::ExecuteShowAt(const QPoint& ABottomLeft)
{
    ExecuteInit();
    // The given point is the bottom-left corner, so the top is that y minus the popup's height.
    QPoint at(ABottomLeft.x(), ABottomLeft.y() - height());
    if (const QScreen* screen = QGuiApplication::screenAt(ABottomLeft)) {
        const QRect area = screen->availableGeometry();
        // The max keeps the upper bound at or above the lower one, as std::clamp requires, when
        // the popup is wider or taller than the area: with left 0, right 1919 and width 380, x is
        // kept within 0 to 1540.
        at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() - width() + 1)));
        at.setY(std::clamp(at.y(), area.top(), std::max(area.top(), area.bottom() - height() + 1)));
    }
    move(at);
    show();
    raise();
    activateWindow();
    // Focus goes to the grid so the arrow keys move between styles at once.
    FGrid->setFocus();
}

int TWTextStyle::SelectedIndex() const
{
    const QList<QTableWidgetItem*> items = FGrid->selectedItems();
    if (items.isEmpty())
        return -1;
    // Selection is single, so the first selected item is the only one.
    const QVariant index = items.front()->data(Qt::UserRole);
    return index.isValid() ? index.toInt() : -1;
}

void TWTextStyle::SelectIndex(int AIndex)
{
    if (AIndex < 0 || AIndex >= int(FEntries.size())) {
        FGrid->clearSelection();
        return;
    }
    // setCurrentItem also selects, which fires itemSelectionChanged and applies the style unless
    // FUpdating is set.
    FGrid->setCurrentItem(FGrid->item(AIndex / Columns, AIndex % Columns));
}

void TWTextStyle::SelectionChanged()
{
    // Nothing is applied during a rebuild or ExecuteInit, nor after a hide has let the layer go.
    if (FUpdating || !FTextLayer)
        return;
    const int index = SelectedIndex();
    if (index >= 0)
        TTextStyleStore::Apply(*FTextLayer, *FEntries[size_t(index)].Style);
}

void TWTextStyle::ShowMenu(const QPoint& AAt)
{
    const int index = SelectedIndex();
    // Only a selected entry that is not Base can be deleted.
    FDeleteAction->setEnabled(index >= 0 && !FEntries[size_t(index)].Base);
    // AAt comes in viewport coordinates from customContextMenuRequested.
    FMenu->popup(FGrid->viewport()->mapToGlobal(AAt));
}

void TWTextStyle::DeleteSelected()
{
    const int index = SelectedIndex();
    // Checked again because DeleteSelected is public and can be called without the menu.
    if (index < 0 || FEntries[size_t(index)].Base)
        return;
    if (TZelMessageBox::Show(this, TMessageCatalog::Text(QStringLiteral("LANG_DELETE_STYLE")),
                             TZelMessageBox::mbOkCancel | TZelMessageBox::mbIconQuestion,
                             TMessageCatalog::Text(QStringLiteral("LANG_WARNING"))) != TZelMessageBox::idOk)
        return;
    // Deleting shifts the indices of later entries, so items and cache are rebuilt and the layer's
    // style selected again.
    TTextStyleStore::DeleteStyle(FEntries, index);
    ExecuteRefresh();
    ExecuteInit();
}

QImage TWTextStyle::Preview(int AIndex)
{
    if (AIndex < 0 || AIndex >= int(FEntries.size()))
        return {};
    // A reference into the cache, so the drawn image is stored in place for later paints.
    QImage& cached = FCache[size_t(AIndex)];
    if (cached.isNull()) {
        const TGR32_Text* style = FEntries[size_t(AIndex)].Style;
        TGR32_Text sample;
        sample.Assign(style);
        const QString text = style->Text().trimmed();
        // The style's own text is kept when 1 to 16 characters remain after trimming; an empty or
        // 20-character text shows the fixed sample word instead.
        sample.SetText(text.isEmpty() || text.size() > 16 ? QStringLiteral("Текст") : text);
        sample.SetFontHeight(PreviewFontHeight);
        // A scale of 1:1 draws every style at the same proportions, whatever stretch it was saved
        // with.
        sample.SetFontScale({1, 1});
        TBitmap32 bitmap;
        sample.DrawImage(bitmap);
        // The copy keeps the image after the bitmap is destroyed at the end of this block.
        cached = bitmap.Image().copy();
        if (cached.isNull())
            cached = QImage(1, 1, QImage::Format_ARGB32);
    }
    return cached;
}

void TWTextStyle::FitCells()
{
    // A 360 by 270 viewport gives columns of 180 and rows of 90; the max of 1 keeps sizes positive
    // while the viewport has no size yet.
    const int width = FGrid->viewport()->width(), height = FGrid->viewport()->height();
    for (int c = 0; c < Columns; ++c)
        FGrid->setColumnWidth(c, std::max(1, width / Columns));
    for (int r = 0; r < FGrid->rowCount(); ++r)
        FGrid->setRowHeight(r, std::max(1, height / VisibleRows));
}

void TWTextStyle::resizeEvent(QResizeEvent* AEvent)
{
    QWidget::resizeEvent(AEvent);
    FitCells();
}

void TWTextStyle::showEvent(QShowEvent* AEvent)
{
    QWidget::showEvent(AEvent);
    FitCells();
}

void TWTextStyle::hideEvent(QHideEvent* AEvent)
{
    QWidget::hideEvent(AEvent);
    // With no layer SelectionChanged applies nothing until SetTextLayer names one again.
    FTextLayer = nullptr;
}
