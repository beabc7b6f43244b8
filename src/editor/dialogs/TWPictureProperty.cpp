/*
 * Edits a picture layer through four tabs: main (opacity, angle, location, auto-crop, tone),
 * decoration (frame and mask switches), effects (contour and shadow) and outline shape (a browser
 * of shape files plus parameter bars). Sliders, checks and colour buttons are registered under a
 * change code, and their changes go to QueueChange; ApplyChange then writes the value for one code
 * into the layer, and ExecuteRefresh fills every control back from the layer. The shape parameter
 * bars have no code and restart a 500 ms single-shot timer instead. TickShapeNow rebuilds the
 * outline when that timer fires, and BeforeFinish runs it if it is still pending. ExecuteShow runs
 * BeginShow, the modal loop and Finish in that order, and on an exception it calls Finish(false)
 * before rethrowing.
 */
#include "TWPictureProperty.h"

#include "TGR32_AutoContrastFilter.h"
#include "TGR32_BCSCorrectFilter.h"
#include "TGR32_Bitmap.h"
#include "TGR32_CorePage.h"
#include "TGR32_CoreProject.h"
#include "TGR32_FilterCollection.h"
#include "TGR32_FrameBitmap.h"
#include "TGR32_MultiShape.h"
#include "TGR32_PictureLayer.h"
#include "TGR32_ShapeBuilders.h"
#include "TGR32_SoftShadow.h"
#include "TLangWidgets.h"
#include "TMainThemes.h"
#include "TManagerFolder.h"
#include "TWLocationEdits.h"
#include "TZelColorDialog.h"
#include "ZelValues.h"

#include <QCheckBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cmath>

namespace {

// The tab shown at the next opening: the one the user left the dialog on.
int GLastTab = 0;

// Side of a browser thumbnail in pixels. Each grid cell adds 12 px of margin, so the list's
// minimum height of two rows is 2 * 76 + 8 = 160 px.
constexpr int ShapeThumb = 64;

// True only for the exact rectangle class, not rounded. The ClassName test rejects other classes
// that the dynamic_cast alone would accept. A null builder gives false.
bool IsPlainRectangle(const TGR32_Shape& AShape)
{
    const TGR32_ShapeBuilder* builder = AShape.Builder();
    const auto* rect = dynamic_cast<const TGR32_RectangleShape*>(builder);
    return rect && rect->ClassName() == QLatin1String("TGR32_RectangleShape") && !rect->Rounded();
}

// Rounded means a round-rectangle builder, or the exact rectangle class with its Rounded flag set.
// Any other builder, or null, gives false.
bool IsRounded(const TGR32_ShapeBuilder* ABuilder)
{
    const auto* rect = dynamic_cast<const TGR32_RectangleShape*>(ABuilder);
    return rect && (dynamic_cast<const TGR32_RoundRectangleShape*>(ABuilder) ||
                    (rect->ClassName() == QLatin1String("TGR32_RectangleShape") && rect->Rounded()));
}

// Forces the alpha byte to FF, so swatches and the colour chooser show the colour without its
// transparency: 0x40112233 becomes 0xFF112233.
QColor Opaque(TColor32 AColor)
{
    return QColor::fromRgb(QRgb(AColor | 0xFF000000u));
}

} // namespace

// One browser entry: the thumbnail's file and the shape loaded from the .son file beside it.
// FShapes owns the entries, and each list item's UserRole holds its index in FShapes.
struct TWPictureProperty::TShapeItem {
    QString Picture;
    std::unique_ptr<TGR32_Shape> Shape;
};

// The tabs are built in a fixed order with the shape tab last, and BeginShow relies on that when
// it picks count() - 1. TranslateForm runs after every widget exists, so all object names are
// already set.
TWPictureProperty::TWPictureProperty(TGR32_CoreProject& AProject, QWidget* AParent)
    : TWPropertyDialog(AProject, 400, AParent)
{
    setObjectName(QStringLiteral("TWPictureProperty"));
    setWindowTitle(QStringLiteral("Свойства изображения"));
    // Wide enough for the four tabs side by side.
    setMinimumWidth(440);
    auto* layout = new QVBoxLayout(this);
    FTabs = new QTabWidget(this);
    FTabs->setObjectName(QStringLiteral("PageControl"));
    layout->addWidget(FTabs);
    BuildMainTab();
    BuildDecorTab();
    BuildEffectsTab();
    BuildShapeTab();
    layout->addWidget(MakeButtons());
    connect(FTabs, &QTabWidget::currentChanged, this, [](int AIndex) { GLastTab = AIndex; });

    FShapeTimer.setSingleShot(true);
    FShapeTimer.setInterval(500);
    connect(&FShapeTimer, &QTimer::timeout, this, [this] { TickShapeNow(); });
    // Default chooser. Tests can replace FChooseColor to answer without a modal dialog; an empty
    // optional means the choice was cancelled.
    FChooseColor = [](QWidget* AParent, const QColor& AInitial) {
        return TZelColorDialog::Execute(AParent, AInitial);
    };
    TLangWidgets().TranslateForm(this);
}

TWPictureProperty::~TWPictureProperty() = default;

// Valid only while a layer is set. The cast takes for granted that the layer given to Begin is a
// picture layer.
TGR32_PictureLayer& TWPictureProperty::Picture() const
{
    return *static_cast<TGR32_PictureLayer*>(Layer());
}

// A positive ACode registers the bar and routes its changes to QueueChange. Code 0 leaves it out
// of FSliders and unconnected, so the caller wires it: the angle bar registers itself, and the
// shape bars use the timer.
QSlider* TWPictureProperty::AddSlider(QWidget* AParent, int ACode, int AMin, int AMax, int APage, int ATicks,
                                      const char* AName)
{
    auto* bar = new QSlider(Qt::Horizontal, AParent);
    bar->setObjectName(QString::fromLatin1(AName));
    bar->setRange(AMin, AMax);
    bar->setPageStep(APage);
    bar->setSingleStep(1);
    bar->setTickInterval(ATicks);
    bar->setTickPosition(QSlider::TicksBelow);
    bar->setMinimumWidth(160);
    if (ACode > 0) {
        FSliders.emplace_back(ACode, bar);
        connect(bar, &QSlider::valueChanged, this, [this, ACode] { QueueChange(ACode); });
    }
    return bar;
}

// Unlike sliders, every check is registered and connected, whatever its code.
QCheckBox* TWPictureProperty::AddCheck(QWidget* AParent, int ACode, const QString& ACaption, const char* AName)
{
    auto* check = new QCheckBox(ACaption, AParent);
    check->setObjectName(QString::fromLatin1(AName));
    FChecks.emplace_back(ACode, check);
    connect(check, &QCheckBox::toggled, this, [this, ACode] { QueueChange(ACode); });
    return check;
}

QPushButton* TWPictureProperty::AddColorButton(QWidget* AParent, int ACode, const char* AName)
{
    auto* button = new QPushButton(QStringLiteral("Выбрать"), AParent);
    button->setObjectName(QString::fromLatin1(AName));
    button->setIconSize(QSize(18, 18));
    FColorButtons.emplace_back(ACode, button);
    // The colour dialog is itself the change: it opens at once, not after the debounce.
    connect(button, &QPushButton::clicked, this, [this, ACode] { ChooseColor(ACode); });
    return button;
}

// Linear search in which the first registration wins. It returns nullptr for an unknown code, but
// ApplyChange and ExecuteRefresh dereference the result directly, so every code they read must be
// registered.
QSlider* TWPictureProperty::Slider(int ACode) const
{
    for (const auto& [code, bar] : FSliders)
        if (code == ACode)
            return bar;
    return nullptr;
}

QCheckBox* TWPictureProperty::Check(int ACode) const
{
    for (const auto& [code, check] : FChecks)
        if (code == ACode)
            return check;
    return nullptr;
}

QPushButton* TWPictureProperty::ColorButton(int ACode) const
{
    for (const auto& [code, button] : FColorButtons)
        if (code == ACode)
            return button;
    return nullptr;
}

void TWPictureProperty::BuildMainTab()
{
    auto* tab = new QWidget(FTabs);
    tab->setObjectName(QStringLiteral("TabMain"));
    FTabs->addTab(tab, QStringLiteral("Основное"));
    auto* grid = new QGridLayout(tab);
    // row is read by the label lambda by reference and advanced only after the control on the same
    // row is placed.
    int row = 0;
    const auto label = [&](const QString& ACaption, const char* AName) {
        auto* l = new QLabel(ACaption, tab);
        l->setObjectName(QString::fromLatin1(AName));
        grid->addWidget(l, row, 0);
    };
    label(QStringLiteral("Прозрачность"), "LabelAlpha");
    grid->addWidget(AddSlider(tab, pcAlpha, 0, 255, 1, 53, "TrackBarAlpha"), row++, 1, 1, 2);

    label(QStringLiteral("Поворот"), "LabelAngle");
    // Built with code 0 so that AddSlider attaches no handler, then registered under pcAngleBar by
    // hand so that Slider and SetSlider find it. While the bar is dragged, valueChanged is
    // ignored; keyboard, wheel and track clicks still queue at once.
    QSlider* angle = AddSlider(tab, 0, 0, 360, 30, 90, "TrackBarAngle");
    FSliders.emplace_back(pcAngleBar, angle);
    // The page is turned only when the bar is let go: rotating a large photo on every step would lag.
    connect(angle, &QSlider::sliderPressed, this, [this] { HoldChanges(); });
    connect(angle, &QSlider::sliderReleased, this, [this] { QueueChange(pcAngleBar); });
    connect(angle, &QSlider::valueChanged, this, [this, angle] {
        if (!angle->isSliderDown())
            QueueChange(pcAngleBar);
    });
    grid->addWidget(angle, row, 1);
    // The edit has its own code so that ApplyChange knows which angle control was the source and
    // can mirror the value into the other.
    FAngleEdit = new QDoubleSpinBox(tab);
    FAngleEdit->setObjectName(QStringLiteral("EditAngle"));
    FAngleEdit->setRange(0, 360);
    FAngleEdit->setSingleStep(1);
    FAngleEdit->setDecimals(1);
    FAngleEdit->setSuffix(QStringLiteral("°"));
    FAngleEdit->setLocale(QLocale(QLocale::Russian)); // the comma, as every value the dialogs show
    connect(FAngleEdit, &QDoubleSpinBox::valueChanged, this, [this] { QueueChange(pcAngleEdit); });
    grid->addWidget(FAngleEdit, row++, 2);

    FLocation = new TWLocationEdits(tab);
    // The location widget reports edit index 0..3. Adding it to pcLeft must reach the four
    // location codes that ApplyChange handles together.
    connect(FLocation, &TWLocationEdits::Edited, this, [this](int AIndex) { QueueChange(pcLeft + AIndex); });
    connect(FLocation, &TWLocationEdits::UnitsChanged, this, [this] {
        // Pending edits are applied before the new units take effect, and then the location is
        // shown again in those units.
        FlushPending();
        if (Layer())
            FLocation->ShowLocation(Layer()->Location());
    });
    grid->addWidget(FLocation, row++, 0, 1, 3);

    grid->addWidget(AddCheck(tab, pcAutoCrop, QStringLiteral("Автоматическое кадрирование"), "CheckBoxAutoCrop"),
                    row++, 0, 1, 3);
    label(QStringLiteral("Яркость"), "LabelBrightness");
    grid->addWidget(AddSlider(tab, pcBrightness, 0, 255, 1, 53, "TrackBarBrightness"), row++, 1, 1, 2);
    label(QStringLiteral("Насыщенность"), "LabelSaturation");
    grid->addWidget(AddSlider(tab, pcSaturation, 0, 255, 1, 53, "TrackBarSaturation"), row++, 1, 1, 2);
    label(QStringLiteral("Контрастность"), "LabelContrast");
    // Contrast runs 0..100, while brightness and saturation run 0..255.
    grid->addWidget(AddSlider(tab, pcContrast, 0, 100, 1, 40, "TrackBarContrast"), row++, 1, 1, 2);
    grid->addWidget(AddCheck(tab, pcAutoContrast, QStringLiteral("Автоконтраст"), "CheckBoxAutoContrast"), row++, 0,
                    1, 3);
    grid->setRowStretch(row, 1);
}

// Frame and mask can only be switched on or off here. The "none" labels and the disabled checks
// come from ExecuteRefresh when the layer has no named frame or mask.
void TWPictureProperty::BuildDecorTab()
{
    auto* tab = new QWidget(FTabs);
    tab->setObjectName(QStringLiteral("TabDecor"));
    FTabs->addTab(tab, QStringLiteral("Оформление"));
    auto* grid = new QGridLayout(tab);
    FFrameNone = new QLabel(QStringLiteral("(рамка не выбрана)"), tab);
    FFrameNone->setObjectName(QStringLiteral("LabelFrameNone"));
    grid->addWidget(FFrameNone, 0, 0, 1, 2);
    grid->addWidget(AddCheck(tab, pcFrame, QStringLiteral("Использовать рамку"), "CheckBoxFrame"), 1, 0, 1, 2);
    auto* size = new QLabel(QStringLiteral("Ширина рамки"), tab);
    size->setObjectName(QStringLiteral("LabelFrameSize"));
    grid->addWidget(size, 2, 0);
    grid->addWidget(AddSlider(tab, pcFrameSize, 0, 25, 5, 5, "TrackBarFrameSize"), 2, 1);
    FMaskNone = new QLabel(QStringLiteral("(маска не выбрана)"), tab);
    FMaskNone->setObjectName(QStringLiteral("LabelMaskNone"));
    grid->addWidget(FMaskNone, 3, 0, 1, 2);
    grid->addWidget(AddCheck(tab, pcMask, QStringLiteral("Использовать маску"), "CheckBoxMask"), 4, 0, 1, 2);
    grid->setRowStretch(5, 1);
}

// The contour panel holds one width bar and four per-side bars; ExecuteRefresh and ApplyChange
// show exactly one of those groups, following the extended-settings check.
void TWPictureProperty::BuildEffectsTab()
{
    auto* tab = new QWidget(FTabs);
    tab->setObjectName(QStringLiteral("TabEffects"));
    FTabs->addTab(tab, QStringLiteral("Эффекты"));
    auto* layout = new QVBoxLayout(tab);

    layout->addWidget(AddCheck(tab, pcContour, QStringLiteral("Контур"), "CheckBoxContour"));
    auto* contour = new QWidget(tab);
    contour->setObjectName(QStringLiteral("PanelContour"));
    auto* cgrid = new QGridLayout(contour);
    cgrid->setContentsMargins(16, 0, 0, 0);
    auto* color = new QLabel(QStringLiteral("Цвет"), contour);
    color->setObjectName(QStringLiteral("LabelContourColor"));
    cgrid->addWidget(color, 0, 0);
    cgrid->addWidget(AddColorButton(contour, pcContourColor, "ButtonContourColor"), 0, 1);
    FContourSingle = new QWidget(contour);
    auto* single = new QHBoxLayout(FContourSingle);
    single->setContentsMargins(0, 0, 0, 0);
    auto* width = new QLabel(QStringLiteral("Ширина"), FContourSingle);
    width->setObjectName(QStringLiteral("LabelContourWidth"));
    single->addWidget(width);
    single->addWidget(AddSlider(FContourSingle, pcContourWidth, 0, 40, 10, 10, "TrackBarContourWidth"));
    cgrid->addWidget(FContourSingle, 1, 0, 1, 2);
    cgrid->addWidget(AddCheck(contour, pcContourExt, QStringLiteral("Расширенная настройка"), "CheckBoxContourExt"), 2,
                     0, 1, 2);
    FContourSides = new QWidget(contour);
    FContourSides->setObjectName(QStringLiteral("PanelContourSides"));
    auto* sides = new QGridLayout(FContourSides);
    sides->setContentsMargins(0, 0, 0, 0);
    const char* sideNames[] = {"Left", "Top", "Right", "Bottom"};
    const char* sideCaptions[] = {"Слева", "Сверху", "Справа", "Снизу"};
    for (int i = 0; i < 4; ++i) {
        auto* l = new QLabel(QString::fromUtf8(sideCaptions[i]), FContourSides);
        l->setObjectName(QStringLiteral("LabelContour") + QString::fromLatin1(sideNames[i]));
        sides->addWidget(l, i, 0);
        const QByteArray name = QByteArray("TrackBarContour") + sideNames[i];
        // Side i gets code pcContourLeft + i in the order Left, Top, Right, Bottom. That is the
        // order of the side array in ApplyChange.
        sides->addWidget(AddSlider(FContourSides, pcContourLeft + i, 0, 40, 10, 10, name.constData()), i, 1);
    }
    cgrid->addWidget(FContourSides, 3, 0, 1, 2);
    layout->addWidget(contour);

    layout->addWidget(AddCheck(tab, pcShadow, QStringLiteral("Тень"), "CheckBoxShadow"));
    FShadowBox = new QWidget(tab);
    FShadowBox->setObjectName(QStringLiteral("PanelShadow"));
    auto* sgrid = new QGridLayout(FShadowBox);
    sgrid->setContentsMargins(16, 0, 0, 0);
    const auto row = [&](int ARow, const QString& ACaption, const char* AName, QWidget* AControl) {
        auto* l = new QLabel(ACaption, FShadowBox);
        l->setObjectName(QString::fromLatin1(AName));
        sgrid->addWidget(l, ARow, 0);
        sgrid->addWidget(AControl, ARow, 1);
    };
    row(0, QStringLiteral("Цвет"), "LabelShadowColor", AddColorButton(FShadowBox, pcShadowColor, "ButtonShadowColor"));
    row(1, QStringLiteral("Длина"), "LabelShadowLength",
        AddSlider(FShadowBox, pcShadowLength, 0, 100, 25, 25, "TrackBarShadowLength"));
    row(2, QStringLiteral("Мягкость"), "LabelShadowSmooth",
        AddSlider(FShadowBox, pcShadowSmooth, 0, 100, 25, 25, "TrackBarShadowSmooth"));
    row(3, QStringLiteral("Угол"), "LabelShadowAngle",
        AddSlider(FShadowBox, pcShadowAngle, -180, 180, 45, 45, "TrackBarShadowAngle"));
    layout->addWidget(FShadowBox);
    layout->addStretch();
}

// The outline parameter bars stay outside the code system. A change restarts FShapeTimer, but only
// with a layer set and outside a refresh, so that ExecuteRefresh setting the bars does not trigger
// a rebuild.
void TWPictureProperty::BuildShapeTab()
{
    auto* tab = new QWidget(FTabs);
    tab->setObjectName(QStringLiteral("TabShape"));
    FTabs->addTab(tab, QStringLiteral("Форма слоя"));
    auto* layout = new QVBoxLayout(tab);
    FShapeList = new QListWidget(tab);
    FShapeList->setObjectName(QStringLiteral("ListShapes"));
    FShapeList->setViewMode(QListView::IconMode);
    FShapeList->setIconSize(QSize(ShapeThumb, ShapeThumb));
    FShapeList->setGridSize(QSize(ShapeThumb + 12, ShapeThumb + 12));
    FShapeList->setResizeMode(QListView::Adjust);
    FShapeList->setMovement(QListView::Static);
    FShapeList->setMinimumHeight(2 * (ShapeThumb + 12) + 8);
    connect(FShapeList, &QListWidget::itemClicked, this, [this](QListWidgetItem* AItem) { ShapeClicked(AItem); });
    layout->addWidget(FShapeList);

    const auto panel = [&](const char* AName) {
        auto* w = new QWidget(tab);
        w->setObjectName(QString::fromLatin1(AName));
        auto* grid = new QGridLayout(w);
        grid->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(w);
        return grid;
    };
    const auto bar = [&](QGridLayout* AGrid, int ARow, const QString& ACaption, const char* ALabel, const char* AName,
                         int AMin, int AMax, int APage) {
        auto* l = new QLabel(ACaption, AGrid->parentWidget());
        l->setObjectName(QString::fromLatin1(ALabel));
        AGrid->addWidget(l, ARow, 0);
        QSlider* s = AddSlider(AGrid->parentWidget(), 0, AMin, AMax, APage, APage, AName);
        // Set before the handler is connected, so this starting value never starts the timer.
        s->setValue(5);
        connect(s, &QSlider::valueChanged, this, [this] {
            if (Layer() && !Refreshing())
                FShapeTimer.start();
        });
        AGrid->addWidget(s, ARow, 1);
        return s;
    };
    QGridLayout* round = panel("PanelRoundRect");
    FRoundPanel = round->parentWidget();
    FRadius = bar(round, 0, QStringLiteral("Радиус"), "LabelRadius", "TrackBarRadius", 0, 45, 14);
    QGridLayout* bevel = panel("PanelBevelRect");
    FBevelPanel = bevel->parentWidget();
    FBevel = bar(bevel, 0, QStringLiteral("Длина скоса"), "LabelBevel", "TrackBarBevel", 0, 90, 14);
    QGridLayout* star = panel("PanelStar");
    FStarPanel = star->parentWidget();
    FBeamLength = bar(star, 0, QStringLiteral("Длина лучей"), "LabelBeamLength", "TrackBarBeamLength", 0, 80, 20);
    FBeamCount = bar(star, 1, QStringLiteral("Количество лучей"), "LabelBeamCount", "TrackBarBeamCount", 5, 55, 15);
    layout->addStretch();
}

// Folders come in the order the folder manager gives them, and files in each folder are sorted by
// name ignoring case. Only pictures with a same-named .son file count. The first base name seen
// wins, ignoring case: with "Star.jpg" and "Star.png" in one folder only the jpg is kept, and an
// earlier folder hides the same name in a later one.
QStringList TWPictureProperty::ShapePictures()
{
    QStringList folders;
    TManagerFolder::Global().EnumPath(folders, QStringLiteral("LayerShape"),
                                      TManagerFolderFlag(mffBase | mffRootFolder));
    QStringList pictures;
    QStringList seen;
    const QStringList patterns{QStringLiteral("*.png"), QStringLiteral("*.jpg"), QStringLiteral("*.jpeg"),
                               QStringLiteral("*.bmp")};
    for (const QString& folder : folders) {
        const QDir dir(folder);
        for (const QFileInfo& info : dir.entryInfoList(patterns, QDir::Files, QDir::Name | QDir::IgnoreCase)) {
            // A picture without its shape file is only a picture.
            if (!QFileInfo(dir.filePath(info.completeBaseName() + QStringLiteral(".son"))).isFile())
                continue;
            if (seen.contains(info.completeBaseName(), Qt::CaseInsensitive))
                continue;
            seen << info.completeBaseName();
            pictures << info.filePath();
        }
    }
    return pictures;
}

// The list, FShapes and the selection are reset together, so the UserRole indices and
// FShapeSelected never point into an older set.
void TWPictureProperty::LoadShapes()
{
    FShapeList->clear();
    FShapes.clear();
    FShapeSelected = nullptr;
    // The skin's workspace picture behind the thumbnails; none, no wallpaper.
    const QString wallpaper = TManagerFolder::Global().ResolveResourceName(
        TMainThemes::Folder(TMainThemes::tkSkin) + QStringLiteral("/Background.jpg"),
        TManagerFolderFlag(mffAdvance | mffBase));
    // With no skin background found, or an unreadable one, the list keeps its palette.
    if (!wallpaper.isEmpty()) {
        QImageReader reader(wallpaper);
        reader.setScaledSize(QSize(512, 512));
        const QImage image = reader.read();
        if (!image.isNull()) {
            QPalette palette = FShapeList->palette();
            palette.setBrush(QPalette::Base, QBrush(image));
            FShapeList->setPalette(palette);
        }
    }
    for (const QString& picture : ShapePictures()) {
        auto item = std::make_unique<TShapeItem>();
        item->Picture = picture;
        item->Shape = std::make_unique<TGR32_Shape>();
        const QFileInfo info(picture);
        // Entries whose .son fails to load, that have no builder, or whose picture cannot be read
        // get no list item. The browser can therefore hold fewer entries than ShapePictures
        // returned, and every kept shape has a builder.
        if (!item->Shape->LoadSon(info.dir().filePath(info.completeBaseName() + QStringLiteral(".son"))) ||
            !item->Shape->Builder())
            continue;
        QImageReader reader(picture);
        QImage image = reader.read();
        if (image.isNull())
            continue;
        image = image.scaled(ShapeThumb, ShapeThumb, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        auto* listItem = new QListWidgetItem(QIcon(QPixmap::fromImage(image)), QString(), FShapeList);
        listItem->setToolTip(info.completeBaseName());
        // The index is taken before push_back, so it equals the entry's position in FShapes.
        listItem->setData(Qt::UserRole, int(FShapes.size()));
        FShapes.push_back(std::move(item));
    }
}

// Passes the permission for negative values on to the location edits.
void TWPictureProperty::SetAllowMirror(bool AValue)
{
    FAllowMirror = AValue;
    FLocation->SetAllowNegative(AValue);
}

// If anything throws after BeginShow, Finish(false) still closes what Begin started, and then the
// exception is rethrown.
bool TWPictureProperty::ExecuteShow(TGR32_PictureLayer& ALayer, TWPicturePropertyActivePage AActivePage)
{
    try {
        BeginShow(ALayer, AActivePage);
        const int result = exec();
        return Finish(result == QDialog::Accepted);
    } catch (...) {
        Finish(false);
        throw;
    }
}

// The shape list is filled first because RefreshShape, run from ExecuteRefresh, matches the
// layer's outline against the list's items. The last tab used is clamped to the tabs that exist.
void TWPictureProperty::BeginShow(TGR32_PictureLayer& ALayer, TWPicturePropertyActivePage AActivePage)
{
    LoadShapes();
    Begin(ALayer);
    FTabs->setCurrentIndex(AActivePage == ppapShape ? FTabs->count() - 1 : qBound(0, GLastTab, FTabs->count() - 1));
}

// Does nothing for a code that has no slider.
void TWPictureProperty::SetSlider(int ACode, int AValue, bool AEnabled)
{
    if (QSlider* bar = Slider(ACode)) {
        bar->setValue(AValue);
        bar->setEnabled(AEnabled);
    }
}

// AFirst marks the first fill. Only then is the page handed to the location edits and the
// extended-contour check derived from the sides; later refreshes keep the user's choice for that
// check.
void TWPictureProperty::ExecuteRefresh(bool AFirst)
{
    TGR32_PictureLayer& layer = Picture();
    if (AFirst)
        FLocation->SetPage(layer.Page(), true);
    FLocation->ShowLocation(layer.Location());

    // Angles are shown from 0 to 360.
    double angle = std::fmod(double(layer.Angle()), 360.0);
    if (angle < 0)
        angle += 360;
    SetSlider(pcAngleBar, RoundInt(angle) % 361);
    FAngleEdit->setValue(angle);
    SetSlider(pcAlpha, layer.MasterAlpha());
    Check(pcAutoCrop)->setChecked(layer.AutoCrop());

    // Frame and mask.
    TGR32_FrameBitmap& frame = layer.Frame();
    // A frame chosen from the gallery has a name; one made elsewhere may have only its picture.
    const bool hasFrame = !frame.Name().isEmpty() || !std::as_const(frame).Frame().Name().isEmpty();
    FFrameNone->setVisible(!hasFrame);
    Check(pcFrame)->setEnabled(hasFrame);
    Check(pcFrame)->setChecked(frame.Enable());
    // Frame width can be changed only for an enabled frame of the extended type.
    const bool extFrame = frame.Enable() && frame.Types() == fbtExt;
    SetSlider(pcFrameSize, RoundInt(frame.Size()), extFrame);
    const bool hasMask = !layer.Mask().Name().isEmpty();
    FMaskNone->setVisible(!hasMask);
    Check(pcMask)->setEnabled(hasMask);
    Check(pcMask)->setChecked(layer.MaskEnable());

    // Contour: not for a hand cut with a feathered selection; per side only for a plain rectangle.
    const bool featheredCut = dynamic_cast<const TGR32_FigureCutShape*>(layer.Shape().Builder()) &&
                              layer.FigureCutMaskSelectionFeather() != 0;
    QCheckBox* contour = Check(pcContour);
    contour->setEnabled(!featheredCut);
    contour->setChecked(layer.ContureEnable());
    const bool contourOn = layer.ContureEnable() && !featheredCut;
    const TGR32_ContureSize& sides = layer.ContureSize();
    QCheckBox* ext = Check(pcContourExt);
    const bool plain = IsPlainRectangle(layer.Shape());
    ext->setVisible(plain);
    if (!plain)
        ext->setChecked(false);
    else if (AFirst)
        ext->setChecked(!(sides.Left == sides.Top && sides.Top == sides.Right && sides.Right == sides.Bottom));
    ext->setEnabled(contourOn);
    ColorButton(pcContourColor)->setEnabled(contourOn);
    PaintSwatch(ColorButton(pcContourColor), Opaque(layer.ContureColor()));
    FContourSides->setVisible(ext->isChecked());
    FContourSingle->setVisible(!ext->isChecked());
    // The single width bar shows the rounded mean of the sides: 2, 4, 4, 6 gives 16 / 4 = 4.
    SetSlider(pcContourWidth, RoundInt((sides.Left + sides.Top + sides.Right + sides.Bottom) / 4.0), contourOn);
    const int values[] = {sides.Left, sides.Top, sides.Right, sides.Bottom};
    for (int i = 0; i < 4; ++i)
        SetSlider(pcContourLeft + i, values[i], contourOn);

    // Shadow.
    const TGR32_SoftShadow& shadow = layer.Shadow();
    Check(pcShadow)->setChecked(shadow.Enable());
    FShadowBox->setEnabled(shadow.Enable());
    PaintSwatch(ColorButton(pcShadowColor), Opaque(shadow.Color()));
    // Length and softness are shown in tenths, so 2.5 appears as 25; ApplyChange divides by 10 on
    // the way back.
    SetSlider(pcShadowLength, RoundIntFiniteClamped(shadow.Length() * 10.0, 100));
    SetSlider(pcShadowSmooth, RoundIntFiniteClamped(shadow.Smooth() * 10.0, 100));
    SetSlider(pcShadowAngle, RoundIntFiniteClamped(shadow.Angle(), 180));

    // Tone.
    const TGR32_BCSCorrectFilter* tone = layer.BCSFilter();
    const auto* autoContrast = layer.Filters().GetFilterByClass<TGR32_AutoContrastFilter>();
    const bool autoOn = autoContrast && autoContrast->Enable();
    Check(pcAutoContrast)->setChecked(autoOn);
    // Without a tone filter the brightness and saturation bars keep their previous positions. The
    // contrast bar stays disabled while auto-contrast is on.
    if (tone) {
        SetSlider(pcBrightness, tone->Brightness());
        SetSlider(pcSaturation, tone->Saturation());
        SetSlider(pcContrast, tone->Contrast(), !autoOn);
    } else
        Slider(pcContrast)->setEnabled(!autoOn);

    RefreshShape();
}

// Shows at most one parameter panel. The bevel test comes first and excludes the round panel, so a
// bevel builder that also passes IsRounded shows only the bevel bar.
void TWPictureProperty::RefreshShape()
{
    const TGR32_ShapeBuilder* builder = Picture().Shape().Builder();
    const auto* star = dynamic_cast<const TGR32_StarShape*>(builder);
    const bool bevel = dynamic_cast<const TGR32_RectangleSkosShape*>(builder) != nullptr;
    const bool round = !bevel && IsRounded(builder);
    FStarPanel->setVisible(star);
    FBevelPanel->setVisible(bevel);
    FRoundPanel->setVisible(round);
    if (star) {
        FBeamCount->setValue(star->BeamCount());
        // The bar shows beam length as 100 minus the centre size: a centre of 30 appears as 70.
        // ApplyShapeParameters turns it back with |70 - 100| = 30.
        FBeamLength->setValue(RoundIntFiniteClamped(100.0 - star->CenterSize(), 100));
    } else if (bevel || round) {
        const auto* rect = static_cast<const TGR32_RectangleShape*>(builder);
        (bevel ? FBevel : FRadius)->setValue(RoundIntFiniteClamped(rect->Radius(), 100));
    }
    // The browser shows the item of the layer's kind of outline.
    if (!FShapeSelected && builder) {
        for (int row = 0; row < FShapeList->count(); ++row) {
            const TShapeItem& item = *FShapes[size_t(FShapeList->item(row)->data(Qt::UserRole).toInt())];
            if (item.Shape->Builder()->ClassName() == builder->ClassName()) {
                FShapeSelected = FShapeList->item(row);
                const QSignalBlocker block(FShapeList);
                FShapeList->setCurrentItem(FShapeSelected);
                break;
            }
        }
    }
}

// An 18 px square in the colour; drawRect(0, 0, 17, 17) with a one-pixel pen draws a grey border
// on its outermost pixels.
void TWPictureProperty::PaintSwatch(QPushButton* AButton, const QColor& AColor)
{
    QPixmap swatch(18, 18);
    swatch.fill(AColor);
    QPainter painter(&swatch);
    painter.setPen(QColor(0x80, 0x80, 0x80));
    painter.drawRect(0, 0, 17, 17);
    AButton->setIcon(QIcon(swatch));
}

// Queued changes are applied before the chooser opens. Layer() is checked again afterwards because
// the modal chooser runs its own event loop. The colour is stored with full alpha.
void TWPictureProperty::ChooseColor(int ACode)
{
    if (!Layer())
        return;
    FlushPending();
    const QColor initial = ACode == pcContourColor ? Opaque(Picture().ContureColor()) : Opaque(Picture().Shadow().Color());
    const std::optional<QColor> color = FChooseColor ? FChooseColor(this, initial) : std::nullopt;
    if (!color || !color->isValid() || !Layer())
        return;
    const TColor32 value = TColor32(color->rgb()) | 0xFF000000u;
    if (ACode == pcContourColor)
        Picture().SetContureColor(value);
    else
        Picture().Shadow().SetColor(value);
    Refresh(false);
    RenderPage();
}

// Writes the value of the control behind one change code into the layer. Unknown codes do nothing.
void TWPictureProperty::ApplyChange(int ACode)
{
    TGR32_PictureLayer& layer = Picture();
    const auto value = [this](int ACodeOf) { return Slider(ACodeOf)->value(); };
    switch (ACode) {
    case pcLeft:
    case pcTop:
    case pcWidth:
    case pcHeight: {
        // The location widget reports the index of a rejected edit, if any, and the hint is shown
        // beside that edit.
        std::optional<int> bad;
        FLocation->Apply(layer, &bad);
        if (bad)
            ShowInvalidHint(FLocation->Edit(*bad));
        break;
    }
    case pcAngleBar:
        layer.SetAngle(float(value(pcAngleBar)));
        {
            // Signals are blocked while the other angle control mirrors the value, so the mirror
            // does not queue a second change under its own code.
            const QSignalBlocker block(FAngleEdit);
            FAngleEdit->setValue(value(pcAngleBar));
        }
        break;
    case pcAngleEdit:
        layer.SetAngle(float(FAngleEdit->value()));
        {
            const QSignalBlocker block(Slider(pcAngleBar));
            // The bar gets whole degrees while the layer keeps the edit's fractional angle.
            Slider(pcAngleBar)->setValue(RoundInt(FAngleEdit->value()));
        }
        break;
    case pcAlpha: layer.SetMasterAlpha(value(pcAlpha)); break;
    case pcAutoCrop: layer.SetAutoCrop(Check(pcAutoCrop)->isChecked()); break;
    case pcMask: layer.SetMaskEnable(Check(pcMask)->isChecked()); break;
    case pcFrame: layer.Frame().SetEnable(Check(pcFrame)->isChecked()); break;
    case pcFrameSize: layer.Frame().SetSize(float(value(pcFrameSize))); break;
    case pcContour: layer.SetContureEnable(Check(pcContour)->isChecked()); break;
    case pcContourExt: {
        const bool ext = Check(pcContourExt)->isChecked();
        FContourSides->setVisible(ext);
        FContourSingle->setVisible(!ext);
        // Switching extended settings on writes all four side bars; switching them off writes the
        // single width to every side.
        if (ext)
            layer.SetContureSize({value(pcContourLeft), value(pcContourTop), value(pcContourRight),
                                  value(pcContourBottom)});
        else {
            const int w = value(pcContourWidth);
            layer.SetContureSize({w, w, w, w});
        }
        break;
    }
    case pcContourWidth: {
        const int w = value(pcContourWidth);
        layer.SetContureSize({w, w, w, w});
        break;
    }
    case pcContourLeft:
    case pcContourTop:
    case pcContourRight:
    case pcContourBottom: {
        // Only the side named by the code changes: pcContourTop gives index 1, so only Top takes
        // the bar's value.
        TGR32_ContureSize sides = layer.ContureSize();
        int* side[] = {&sides.Left, &sides.Top, &sides.Right, &sides.Bottom};
        *side[ACode - pcContourLeft] = value(ACode);
        layer.SetContureSize(sides);
        break;
    }
    case pcShadow:
        layer.Shadow().SetEnable(Check(pcShadow)->isChecked());
        FShadowBox->setEnabled(layer.Shadow().Enable());
        break;
    case pcShadowLength: layer.Shadow().SetLength(float(value(pcShadowLength) / 10.0)); break;
    case pcShadowSmooth: layer.Shadow().SetSmooth(float(value(pcShadowSmooth) / 10.0)); break;
    case pcShadowAngle: layer.Shadow().SetAngle(float(value(pcShadowAngle))); break;
    case pcBrightness:
    case pcContrast:
    case pcSaturation: {
        TGR32_BCSCorrectFilter* tone = layer.BCSFilter();
        // A list read from a file may have lost its tone filter: the first tone change makes one again.
        if (!tone)
            tone = new TGR32_BCSCorrectFilter(&layer.Filters());
        if (ACode == pcBrightness)
            tone->SetBrightness(value(pcBrightness));
        else if (ACode == pcSaturation)
            tone->SetSaturation(value(pcSaturation));
        else
            tone->SetContrast(value(pcContrast));
        break;
    }
    case pcAutoContrast: {
        auto* autoContrast = layer.Filters().GetFilterByClass<TGR32_AutoContrastFilter>();
        if (Check(pcAutoContrast)->isChecked()) {
            // A missing auto-contrast filter is created on the layer's filter list the first time
            // it is switched on.
            if (!autoContrast)
                autoContrast = new TGR32_AutoContrastFilter(&layer.Filters());
            autoContrast->SetEnable(true);
        } else {
            // When auto-contrast is switched off, the manual contrast from the bar is written back
            // to the tone filter.
            if (TGR32_BCSCorrectFilter* tone = layer.BCSFilter())
                tone->SetContrast(value(pcContrast));
            if (autoContrast)
                autoContrast->SetEnable(false);
        }
        break;
    }
    default: break;
    }
}

// Pending changes are applied and the shape timer is stopped first, so an older bar change is not
// applied to the new outline. Assign gives the layer the browser entry's shape. A first click
// keeps that shape's own parameters; a second click on the same item applies the bars on top of
// it.
void TWPictureProperty::ShapeClicked(QListWidgetItem* AItem)
{
    if (!Layer() || !AItem)
        return;
    const size_t index = size_t(AItem->data(Qt::UserRole).toInt());
    if (index >= FShapes.size())
        return;
    FlushPending();
    FShapeTimer.stop();
    const bool again = AItem == FShapeSelected;
    FShapeSelected = AItem;
    TGR32_PictureLayer& layer = Picture();
    layer.Shape().Assign(FShapes[index]->Shape.get());
    // A second click on the same shape keeps the parameters the bars show.
    if (again)
        ApplyShapeParameters();
    layer.Rebuild();
    layer.Changed();
    Refresh(false);
    RenderPage();
}

// Selects a row and applies it as a click would; setCurrentItem alone does not emit itemClicked.
// An invalid row does nothing.
void TWPictureProperty::ChooseShape(int ARow)
{
    QListWidgetItem* item = FShapeList->item(ARow);
    if (!item)
        return;
    FShapeList->setCurrentItem(item);
    ShapeClicked(item);
}

// Copies the bars into the layer's builder for star, bevel and rounded outlines. Any other builder
// is left unchanged.
void TWPictureProperty::ApplyShapeParameters()
{
    TGR32_ShapeBuilder* builder = Picture().Shape().Builder();
    if (auto* star = dynamic_cast<TGR32_StarShape*>(builder)) {
        star->SetBeamCount(FBeamCount->value());
        star->SetCenterSize(float(std::abs(FBeamLength->value() - 100)));
    } else if (auto* bevel = dynamic_cast<TGR32_RectangleSkosShape*>(builder))
        bevel->SetRadius(float(FBevel->value()));
    else if (IsRounded(builder))
        static_cast<TGR32_RectangleShape*>(builder)->SetRadius(float(FRadius->value()));
}

// Called when the timer fires, from a click-free path, and from BeforeFinish. Stopping the timer
// first means a direct call will not be followed by a second rebuild.
void TWPictureProperty::TickShapeNow()
{
    FShapeTimer.stop();
    if (!Layer())
        return;
    ApplyShapeParameters();
    Picture().Rebuild();
    Picture().Changed();
    RenderPage();
}

// A bar moved less than 500 ms before closing would otherwise never reach the layer. The pending
// rebuild runs whether the dialog closes with OK or not.
void TWPictureProperty::BeforeFinish(bool /*AOk*/)
{
    if (FShapeTimer.isActive())
        TickShapeNow();
}
