/*
 * Edits a new shape on a preview-only project view: one 256-pixel page holding one shape layer,
 * with the undo history off. The type combo replaces the layer's builder, indexing
 * TGR32_ShapeBuilder::ClassNames. The tabs report changes as codes; Queue collects them and
 * TickNow applies the whole batch once the single-shot timer expires. ChooseType and Confirm call
 * TickNow first, so no change waits across a builder swap or a save. Confirm writes the files and
 * accepts the dialog only when the write succeeded.
 */
#include "TWEditorShape.h"

#include "TBitmap32.h"
#include "TGR32_CorePage.h"
#include "TGR32_CoreProject.h"
#include "TGR32_History.h"
#include "TGR32_LayerCollection.h"
#include "TGR32_PageFormat.h"
#include "TGR32_Shape.h"
#include "TGR32_ShapeBuilder.h"
#include "TGR32_ShapeLayer.h"
#include "TGR32_ZelProjectView.h"
#include "TLangWidgets.h"
#include "TMainThemes.h"
#include "TMessageCatalog.h"
#include "TSkinApplier.h"
#include "TWShapeTabs.h"
#include "TZelMessageBox.h"
#include "TZelShapeFiles.h"
#include "TZelDialogParts.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

TWEditorShape::TWEditorShape(QWidget* AParent) : QDialog(AParent)
{
    setObjectName(QStringLiteral("WEditorShape"));
    setWindowTitle(QStringLiteral("Редактор фигур"));

    FView = new TGR32_ZelProjectView(this);
    FView->setObjectName(QStringLiteral("WShapeProject"));
    // The view is 24 px wider and taller than the page it shows.
    FView->setFixedSize(PreviewSide + 24, PreviewSide + 24);
    // A picture to look at, not to edit: no selection, no frame, no gestures.
    FView->viewport()->setAttribute(Qt::WA_TransparentForMouseEvents);
    FView->setFocusPolicy(Qt::NoFocus);
    TGR32_CoreProject& project = FView->Project();
    // With history off, changes to the preview leave no undo steps.
    project.History().SetEnable(false);
    auto* page = new TGR32_CorePage(&project.Pages());
    page->PageFormat().SetUnits(pfuPx);
    // The page is measured in pixels at PreviewSide, the same size Thumbnail asks for.
    page->PageFormat().SetWidth(PreviewSide);
    page->PageFormat().SetHeight(PreviewSide);
    project.SetActivePage(page);
    // Called once the page format is final.
    page->ResizeLayers();
    FShape = new TGR32_ShapeLayer(&page->Layers());
    FShape->LocationFull();
    // "Нет": the free polygon with no points, so the page starts empty.
    FShape->LayerShape().CreateBuilder(TGR32_ShapeBuilder::ClassNames().value(0));
    TSkinApplier::ApplyBackground(TMainThemes::Folder(TMainThemes::tkSkin), project);
    FView->SetZoomFit();

    auto* typeLabel = new QLabel(QStringLiteral("Тип фигуры"), this);
    typeLabel->setObjectName(QStringLiteral("LabelTypes"));
    FTypes = new QComboBox(this);
    FTypes->setObjectName(QStringLiteral("WTypesValue"));
    // The item order must match ClassNames, because ChooseType uses the combo index to look up the
    // builder name.
    FTypes->addItems({QStringLiteral("Нет"), QStringLiteral("Звезда"), QStringLiteral("Треугольник"),
                      QStringLiteral("Овал"), QStringLiteral("Прямоугольник"), QStringLiteral("Стрелка")});
    // Connected after addItems, so the index change made while filling the combo does not reach
    // ChooseType.
    connect(FTypes, &QComboBox::currentIndexChanged, this, &TWEditorShape::ChooseType);

    FPageControl = new QTabWidget(this);
    FPageControl->setObjectName(QStringLiteral("PageControl"));
    FTabs = new TWShapeTabs(FPageControl);
    // Each tab change arrives as a code that Queue batches until the timer expires.
    connect(FTabs, &TWShapeTabs::Changed, this, &TWEditorShape::Queue);

    QDialogButtonBox* buttons = ZelOkCancelBox(this, &FOk, false);
    connect(FOk, &QPushButton::clicked, this, &TWEditorShape::Confirm);

    auto* right = new QVBoxLayout;
    auto* typeRow = new QHBoxLayout;
    typeRow->addWidget(typeLabel);
    typeRow->addWidget(FTypes, 1);
    right->addLayout(typeRow);
    right->addWidget(FPageControl, 1);
    auto* top = new QHBoxLayout;
    top->addWidget(FView, 0, Qt::AlignTop);
    top->addLayout(right, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addWidget(buttons);

    FTimer.setSingleShot(true);
    FTimer.setInterval(DelayMs);
    connect(&FTimer, &QTimer::timeout, this, &TWEditorShape::TickNow);

    TLangWidgets().TranslateForm(this);
    // Leaves OK disabled on "Нет" and fills the tabs from the starting builder.
    Refresh();
}

TWEditorShape::~TWEditorShape() = default;

bool TWEditorShape::ExecuteShow(const QString& APath)
{
    Prepare(APath);
    return exec() == QDialog::Accepted;
}

void TWEditorShape::Prepare(const QString& APath)
{
    FPath = APath;
    // The previous run's saved name is cleared. setCurrentIndex(0) reaches ChooseType only when
    // the index actually changes.
    FSavedName.clear();
    FTypes->setCurrentIndex(0);
    FPageControl->setCurrentIndex(0);
    Refresh();
}

void TWEditorShape::ChooseType(int AIndex)
{
    // The changes still waiting were made for the builder being replaced.
    TickNow();
    const QString name = TGR32_ShapeBuilder::ClassNames().value(AIndex);
    // An index that has no builder name leaves the current builder in place.
    if (!name.isEmpty())
        FShape->LayerShape().CreateBuilder(name);
    Refresh();
}

void TWEditorShape::Queue(int ACode)
{
    // Duplicate codes are merged and the first-arrival order is kept. Restarting the timer means a
    // burst of changes is applied once, DelayMs after the last one.
    if (!FPending.contains(ACode))
        FPending.append(ACode);
    FTimer.start();
}

void TWEditorShape::TickNow()
{
    FTimer.stop();
    if (FPending.isEmpty())
        return;
    // The list is emptied before the codes are applied.
    const QList<int> codes = std::exchange(FPending, {});
    for (int code : codes)
        FTabs->Apply(code, FShape->LayerShape());
    Refresh();
}

void TWEditorShape::Refresh()
{
    // OK is enabled only for a real shape type; index 0 is "Нет".
    FOk->setEnabled(FTypes->currentIndex() > 0);
    FTabs->Refresh(FShape->LayerShape());
    FView->viewport()->update();
}

QImage TWEditorShape::Thumbnail() const
{
    TGR32_CorePage* page = FView->Project().ActivePage();
    TBitmap32 bitmap;
    // Returns an empty image when there is no active page or the thumbnail could not be made.
    if (!page || !page->GetThumbnail(bitmap, QSize(PreviewSide, PreviewSide), 0))
        return {};
    return bitmap.Image();
}

bool TWEditorShape::Confirm()
{
    // Applies waiting changes first, so the saved shape includes the last edits.
    TickNow();
    if (FTypes->currentIndex() <= 0)
        return false;
    const TZelShapeFiles::TResult result =
        TZelShapeFiles::SaveNewShape(FShape->LayerShape(), Thumbnail(), FPath, Now());
    if (!result.Ok) {
        // On failure FSavedName is left unchanged and the dialog stays open.
        TZelMessageBox::Show(this,
                             TMessageCatalog::Text(QStringLiteral("LANG_SHAPE_SAVE_FAILED"))
                                 .replace(QStringLiteral("$File$"), result.FailedFile),
                             TZelMessageBox::mbOk | TZelMessageBox::mbIconError);
        return false;
    }
    FSavedName = result.BaseName;
    accept();
    return true;
}
