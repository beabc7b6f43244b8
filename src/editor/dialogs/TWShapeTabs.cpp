/*
 * Builds the geometry, fill and contour pages into a given tab widget and maps between their
 * controls and a shape. The constructor sets the default pickers in FUi and then builds the pages.
 * Each control handler emits Changed with its code. Refresh loads the controls from a shape while
 * this object's signals are blocked, and records the builder's geometry in FGeometry. Apply then
 * reads the controls for one code and writes the result into the shape. A chosen gradient or
 * texture is checked first and kept as a path in FPendingGradient or FPendingTexture until Apply
 * loads it. Refresh must run before parameter codes are applied, because FGeometry decides which
 * control they read.
 */
#include "TWShapeTabs.h"

#include "TBitmap32.h"
#include "TGR32_Bitmap.h"
#include "TGR32_Gradient.h"
#include "TGR32_Shape.h"
#include "TManagerFolder.h"
#include "TMessageCatalog.h"
#include "TZelMessageBox.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QImageReader>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QStackedWidget>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace TZelShapeParams;

namespace {

// Height in pixels of the gradient swatch pixmap; its width is 48.
constexpr int SwatchSide = 18;

QLabel* Caption(QWidget* AParent, const QString& AText, const QString& AName)
{
    auto* label = new QLabel(AText, AParent);
    label->setObjectName(AName);
    return label;
}

// Draws the gradient over a bitmap of ASize that starts with a fixed fill, and returns it as an
// image. The gradient menu icons and the fill swatch both use it.
QImage GradientImage(const TGR32_Gradient& AGradient, QSize ASize)
{
    TBitmap32 bitmap(ASize.width(), ASize.height(), 0xFFFFFFFF);
    AGradient.Draw(bitmap, QRect(QPoint(0, 0), ASize));
    return bitmap.Image();
}

} // namespace

TWShapeTabs::TWShapeTabs(QTabWidget* ATabs) : QObject(ATabs), FTabs(ATabs)
{
    FUi.ChooseColor = TWPropertyRows::DefaultChooseColor();
    // Builds a menu of the presets and skips any file that LoadSon rejects. Each action keeps its
    // full path in its data. The menu opens under the gradient button, and the result is the
    // chosen path, or empty when the menu is dismissed. FGradientButton is only created in
    // BuildFill, but this lambda reads it only when it is called.
    FUi.ChooseGradient = [this](QWidget* AParent) {
        QMenu menu(AParent);
        for (const QString& file : GradientPresets()) {
            TGR32_Gradient gradient;
            if (!gradient.LoadSon(file))
                continue;
            QAction* action = menu.addAction(QIcon(QPixmap::fromImage(GradientImage(gradient, QSize(48, 18)))),
                                             QFileInfo(file).completeBaseName());
            action->setData(file);
        }
        QAction* chosen = menu.exec(FGradientButton->mapToGlobal(QPoint(0, FGradientButton->height())));
        return chosen ? chosen->data().toString() : QString();
    };
    // Opens the system file dialog at ACurrent, limited to the listed image types. Cancelling
    // gives an empty string.
    FUi.ChooseTexture = [](QWidget* AParent, const QString& ACurrent) {
        return QFileDialog::getOpenFileName(AParent, QString(), ACurrent,
                                            QStringLiteral("*.jpg *.jpeg *.png *.bmp *.gif *.tif *.tiff *.webp"));
    };
    // The tabs are appended in this order: Геометрия, Заливка, Эффекты.
    BuildGeometry();
    BuildFill();
    BuildEffects();
}

bool TWShapeTabs::IsCode(int ACode)
{
    // 300..305 and 400..403 belong here, plus the two parameter codes. 404, the property dialog's
    // shadow base code, falls outside both ranges.
    return ACode == CodeParam1 || ACode == CodeParam2 || (ACode >= CodeSolid && ACode <= CodeTextureChoose) ||
           (ACode >= CodeConture && ACode <= CodeContureWidth);
}

QStringList TWShapeTabs::GradientPresets()
{
    // Folders come in EnumPath's order. Within each folder only regular *.son files are taken,
    // sorted by name, so the list holds all of one folder's presets before the next folder's.
    QStringList folders;
    TManagerFolder::Global().EnumPath(folders, QStringLiteral("Gradients"), mffAdvance | mffBase | mffRootFolder);
    QStringList files;
    for (const QString& folder : folders)
        for (const QFileInfo& info : QDir(folder).entryInfoList({QStringLiteral("*.son")}, QDir::Files, QDir::Name))
            files << info.absoluteFilePath();
    return files;
}

// --- pages ----------------------------------------------------------------------------------------------------------

void TWShapeTabs::BuildGeometry()
{
    FGeometryPage = new QWidget(FTabs);
    FGeometryPage->setObjectName(QStringLiteral("TabSheetGeometry"));
    FGeometryPanels = new QStackedWidget(FGeometryPage);
    auto* layout = new QVBoxLayout(FGeometryPage);
    layout->addWidget(FGeometryPanels);
    layout->addStretch();

    // Each panel is a grid whose column 1 takes the spare width and whose row 3 takes the spare
    // height. The stack index of a panel is the order of its panel() call: none 0, star 1,
    // triangle 2, rectangle 3, arrow 4. Refresh selects the panel with int(FGeometry), so this
    // order must follow TGeometry's values.
    auto panel = [this](const QString& AName) {
        auto* page = new QWidget(FGeometryPanels);
        page->setObjectName(AName);
        auto* grid = new QGridLayout(page);
        grid->setColumnStretch(1, 1);
        grid->setRowStretch(3, 1);
        FGeometryPanels->addWidget(page);
        return std::pair{page, grid};
    };
    // The empty panel shown for a builder without parameters; it needs no controls.
    auto [none, noneGrid] = panel(QStringLiteral("PanelNone"));
    (void)none;
    (void)noneGrid;
    auto [star, starGrid] = panel(QStringLiteral("PanelStar"));
    FBeamCount =
        TWPropertyRows::AddSlider(star, starGrid, 0, QStringLiteral("Кол-во лучей"), QStringLiteral("BeamCount"),
                                  BeamCountMin, BeamCountMax, 15, 15, [this] { emit Changed(CodeParam1); });
    FBeamLength =
        TWPropertyRows::AddSlider(star, starGrid, 1, QStringLiteral("Длина лучей"), QStringLiteral("BeamLength"),
                                  BeamLengthMin, BeamLengthMax, 20, 20, [this] { emit Changed(CodeParam2); });
    auto [triangle, triangleGrid] = panel(QStringLiteral("PanelTriangle"));
    FTriangleType = new QComboBox(triangle);
    FTriangleType->setObjectName(QStringLiteral("ComboBoxTriangleType"));
    FTriangleType->addItems({QStringLiteral("Равнобедренный"), QStringLiteral("Прямоугольный")});
    // The combo index itself is the parameter value that Apply writes.
    connect(FTriangleType, &QComboBox::currentIndexChanged, this, [this] { emit Changed(CodeParam1); });
    triangleGrid->addWidget(Caption(triangle, QStringLiteral("Тип"), QStringLiteral("LabelTriangleType")), 0, 0);
    triangleGrid->addWidget(FTriangleType, 0, 1, 1, 2);
    auto [rect, rectGrid] = panel(QStringLiteral("PanelRectangle"));
    FRounded = new QCheckBox(QStringLiteral("Закруглить края"), rect);
    FRounded->setObjectName(QStringLiteral("CheckBoxRounded"));
    // The radius only makes sense for rounded corners, so the checkbox enables it. The checkbox's
    // own parameter is CodeParam1.
    connect(FRounded, &QCheckBox::toggled, this, [this](bool AOn) {
        FRadius->setEnabled(AOn);
        emit Changed(CodeParam1);
    });
    rectGrid->addWidget(FRounded, 0, 0, 1, 3);
    FRadius = TWPropertyRows::AddSlider(rect, rectGrid, 1, QStringLiteral("Радиус"), QStringLiteral("Radius"),
                                        RadiusMin, RadiusMax, 14, 14, [this] { emit Changed(CodeParam2); });
    auto [arrow, arrowGrid] = panel(QStringLiteral("PanelArrow"));
    FArrowWidth = TWPropertyRows::AddSlider(arrow, arrowGrid, 0, QStringLiteral("Ширина"), QStringLiteral("ArrowWidth"),
                                            ArrowMin, ArrowMax, 10, 10, [this] { emit Changed(CodeParam1); });
    FArrowHeight =
        TWPropertyRows::AddSlider(arrow, arrowGrid, 1, QStringLiteral("Высота"), QStringLiteral("ArrowHeight"),
                                  ArrowMin, ArrowMax, 10, 10, [this] { emit Changed(CodeParam2); });
    for (QSlider* bar : {FBeamCount, FBeamLength, FRadius, FArrowWidth, FArrowHeight})
        bar->setValue(5); // the controls' start; Refresh shows the builder's values
    FTabs->addTab(FGeometryPage, QStringLiteral("Геометрия"));
}

void TWShapeTabs::BuildFill()
{
    FFillPage = new QWidget(FTabs);
    FFillPage->setObjectName(QStringLiteral("TabSheetFill"));
    auto* grid = new QGridLayout(FFillPage);
    grid->setColumnStretch(2, 1);
    // The button group makes the three radios exclusive. A switch toggles twice, once off and once
    // on. The handlers below emit only on the "on" toggle, so switching from solid to gradient
    // emits just CodeGradient, while EnableFillRows runs both times.
    auto* group = new QButtonGroup(FFillPage);

    FSolid = new QRadioButton(QStringLiteral("Однотонный"), FFillPage);
    FSolid->setObjectName(QStringLiteral("RadioButtonSolid"));
    FGradient = new QRadioButton(QStringLiteral("Градиент"), FFillPage);
    FGradient->setObjectName(QStringLiteral("RadioButtonGradient"));
    FTexture = new QRadioButton(QStringLiteral("Текстура"), FFillPage);
    FTexture->setObjectName(QStringLiteral("RadioButtonTexture"));
    for (QRadioButton* radio : {FSolid, FGradient, FTexture})
        group->addButton(radio);

    grid->addWidget(FSolid, 0, 0, 1, 3);
    auto* solidGrid = new QGridLayout;
    // The row gets a pointer to FUi.ChooseColor, so a picker placed later through SetUi or Ui() is
    // the one it calls.
    FSolidButton = TWPropertyRows::AddColorRow(FFillPage, solidGrid, 0, QStringLiteral("SolidColor"), FSolidSwatch,
                                               &FUi.ChooseColor, [this] { emit Changed(CodeSolidColor); });
    grid->addLayout(solidGrid, 1, 1, 1, 2);

    grid->addWidget(FGradient, 2, 0, 1, 3);
    FGradientSwatch = new QLabel(FFillPage);
    FGradientSwatch->setObjectName(QStringLiteral("ImageGradient"));
    FGradientButton = new QPushButton(QStringLiteral("Обзор"), FFillPage);
    FGradientButton->setObjectName(QStringLiteral("ButtonGradient"));
    auto* gradientRow = new QHBoxLayout;
    gradientRow->addWidget(Caption(FFillPage, QStringLiteral("Тип"), QStringLiteral("LabelGradient")));
    gradientRow->addWidget(FGradientSwatch);
    gradientRow->addWidget(FGradientButton);
    gradientRow->addStretch();
    grid->addLayout(gradientRow, 3, 1, 1, 2);

    grid->addWidget(FTexture, 4, 0, 1, 3);
    FTextureName = new QLabel(FFillPage);
    FTextureName->setObjectName(QStringLiteral("LabelTextureName"));
    FTextureName->setMinimumWidth(120);
    FTextureButton = new QPushButton(QStringLiteral("Обзор"), FFillPage);
    FTextureButton->setObjectName(QStringLiteral("ButtonTexture"));
    auto* textureRow = new QHBoxLayout;
    textureRow->addWidget(Caption(FFillPage, QStringLiteral("Файл"), QStringLiteral("LabelTexture")));
    textureRow->addWidget(FTextureName, 1);
    textureRow->addWidget(FTextureButton);
    grid->addLayout(textureRow, 5, 1, 1, 2);
    grid->setRowStretch(6, 1);
    grid->setColumnMinimumWidth(0, 16);

    connect(FSolid, &QRadioButton::toggled, this, [this](bool AOn) {
        EnableFillRows();
        if (AOn)
            emit Changed(CodeSolid);
    });
    connect(FGradient, &QRadioButton::toggled, this, [this](bool AOn) {
        EnableFillRows();
        if (AOn)
            emit Changed(CodeGradient);
    });
    connect(FTexture, &QRadioButton::toggled, this, [this](bool AOn) {
        EnableFillRows();
        if (AOn)
            emit Changed(CodeTexture);
    });
    connect(FGradientButton, &QPushButton::clicked, this, &TWShapeTabs::ChooseGradient);
    connect(FTextureButton, &QPushButton::clicked, this, &TWShapeTabs::ChooseTexture);
    // Checking the radio fires toggled, which runs EnableFillRows to set the rows' first enabled
    // state. This has to come after every row is created.
    FSolid->setChecked(true);
    FTabs->addTab(FFillPage, QStringLiteral("Заливка"));
}

void TWShapeTabs::BuildEffects()
{
    FEffectsPage = new QWidget(FTabs);
    FEffectsPage->setObjectName(QStringLiteral("TabSheetEffects"));
    FEffectsLayout = new QVBoxLayout(FEffectsPage);
    auto* box = new QGroupBox(FEffectsPage);
    box->setObjectName(QStringLiteral("GroupBoxConture"));
    auto* grid = new QGridLayout(box);
    grid->setColumnStretch(1, 1);
    FConture = new QCheckBox(QStringLiteral("Контур"), box);
    FConture->setObjectName(QStringLiteral("CheckBoxConture"));
    grid->addWidget(FConture, 0, 0, 1, 3);
    FContureButton = TWPropertyRows::AddColorRow(box, grid, 1, QStringLiteral("ContureColor"), FContureSwatch,
                                                 &FUi.ChooseColor, [this] { emit Changed(CodeContureColor); });
    FContureType = new QComboBox(box);
    FContureType->setObjectName(QStringLiteral("ComboBoxContureType"));
    FContureType->addItems({QStringLiteral("Сплошная"), QStringLiteral("Двойная"), QStringLiteral("Пунктир")});
    grid->addWidget(Caption(box, QStringLiteral("Стиль"), QStringLiteral("LabelContureType")), 2, 0);
    grid->addWidget(FContureType, 2, 1, 1, 2);
    FContureWidth =
        TWPropertyRows::AddSlider(box, grid, 3, QStringLiteral("Ширина"), QStringLiteral("ContureWidth"),
                                  ContureWidthMin, ContureWidthMax, 10, 10, [this] { emit Changed(CodeContureWidth); });
    // The contour width's starting position; Refresh shows the shape's own width.
    FContureWidth->setValue(5);
    // The style, colour and width controls are enabled only while the contour is on.
    connect(FConture, &QCheckBox::toggled, this, [this](bool AOn) {
        for (QWidget* control : {static_cast<QWidget*>(FContureButton), static_cast<QWidget*>(FContureType),
                                 static_cast<QWidget*>(FContureWidth)})
            control->setEnabled(AOn);
        emit Changed(CodeConture);
    });
    connect(FContureType, &QComboBox::currentIndexChanged, this, [this] { emit Changed(CodeContureType); });
    FEffectsLayout->addWidget(box);
    FEffectsLayout->addStretch();
    FTabs->addTab(FEffectsPage, QStringLiteral("Эффекты"));
}

// --- behaviour ------------------------------------------------------------------------------------------------------

void TWShapeTabs::EnableFillRows()
{
    // Only the row of the chosen fill kind can be used.
    FSolidButton->setEnabled(FSolid->isChecked());
    FSolidSwatch->setEnabled(FSolid->isChecked());
    FGradientButton->setEnabled(FGradient->isChecked());
    FGradientSwatch->setEnabled(FGradient->isChecked());
    FTextureButton->setEnabled(FTexture->isChecked());
    FTextureName->setEnabled(FTexture->isChecked());
}

void TWShapeTabs::ChooseGradient()
{
    if (!FUi.ChooseGradient)
        return;
    const QString file = FUi.ChooseGradient(FGradientButton->window());
    // An empty path means the user cancelled; nothing changes.
    if (file.isEmpty())
        return;
    // The file is loaded again because the picker can be replaced and may return any path. On
    // failure, a message names the file in native form, and the swatch and pending path stay as
    // they were.
    TGR32_Gradient probe;
    if (!probe.LoadSon(file)) {
        TZelMessageBox::Show(FGradientButton->window(),
                             TMessageCatalog::Text(QStringLiteral("LANG_SHAPE_FILL_UNREADABLE"))
                                 .replace(QStringLiteral("$File$"), QDir::toNativeSeparators(file)),
                             TZelMessageBox::mbOk | TZelMessageBox::mbIconWarning);
        return;
    }
    // Only the path is kept; Apply loads the file again for CodeGradientChoose.
    FPendingGradient = file;
    FGradientSwatch->setPixmap(QPixmap::fromImage(GradientImage(probe, QSize(48, SwatchSide))));
    emit Changed(CodeGradientChoose);
}

void TWShapeTabs::ChooseTexture()
{
    if (!FUi.ChooseTexture)
        return;
    // ACurrent is the texture accepted last, or the shape's own texture set by Refresh.
    const QString file = FUi.ChooseTexture(FTextureButton->window(), FPendingTexture);
    if (file.isEmpty())
        return;
    // Read the whole picture once: a file that only has a readable header would otherwise fill the shape with
    // the "not found" placeholder.
    QImageReader reader(file);
    if (reader.read().isNull()) {
        TZelMessageBox::Show(FTextureButton->window(),
                             TMessageCatalog::Text(QStringLiteral("LANG_SHAPE_FILL_UNREADABLE"))
                                 .replace(QStringLiteral("$File$"), QDir::toNativeSeparators(file)),
                             TZelMessageBox::mbOk | TZelMessageBox::mbIconWarning);
        return;
    }
    // The full path is kept for Apply, while the label shows only the file name.
    FPendingTexture = file;
    FTextureName->setText(QFileInfo(file).fileName());
    emit Changed(CodeTextureChoose);
}

bool TWShapeTabs::GeometryVisible() const
{
    // Reflects the visibility that the last Refresh set.
    return FTabs->isTabVisible(FTabs->indexOf(FGeometryPage));
}

void TWShapeTabs::Refresh(const TGR32_Shape& AShape)
{
    // Blocking this object stops only its own Changed emissions. The controls still emit their
    // signals, so their handlers still adjust the enabled states while the values are set.
    const QSignalBlocker blockThis(this);
    // FGeometry picks which controls Apply reads for the parameter codes.
    FGeometry = GeometryOf(AShape.Builder());
    FTabs->setTabVisible(FTabs->indexOf(FGeometryPage), FGeometry != sgNone);
    FGeometryPanels->setCurrentIndex(int(FGeometry));
    switch (FGeometry) {
    case sgStar:
        FBeamCount->setValue(GeometryValue(AShape, CodeParam1));
        FBeamLength->setValue(GeometryValue(AShape, CodeParam2));
        break;
    case sgTriangle: FTriangleType->setCurrentIndex(GeometryValue(AShape, CodeParam1)); break;
    case sgRectangle:
        FRounded->setChecked(GeometryValue(AShape, CodeParam1) != 0);
        FRadius->setValue(GeometryValue(AShape, CodeParam2));
        // Set explicitly because setChecked emits toggled only when the state changes. If FRounded
        // already had this state, its handler would not run.
        FRadius->setEnabled(FRounded->isChecked());
        break;
    case sgArrow:
        FArrowWidth->setValue(GeometryValue(AShape, CodeParam1));
        FArrowHeight->setValue(GeometryValue(AShape, CodeParam2));
        break;
    case sgNone: break;
    }

    switch (AShape.FillMode()) {
    case sfmSolid: FSolid->setChecked(true); break;
    case sfmGradient: FGradient->setChecked(true); break;
    case sfmTexture: FTexture->setChecked(true); break;
    }
    // Called directly for the same reason: checking a radio that is already checked emits no
    // toggled.
    EnableFillRows();
    TWPropertyRows::ShowSwatch(FSolidSwatch, QColor::fromRgba(AShape.FillSolid()));
    FGradientSwatch->setPixmap(QPixmap::fromImage(GradientImage(*AShape.FillGradient(), QSize(48, SwatchSide))));
    // The swatch shows the shape's own gradient, so nothing is pending. An empty pending path
    // makes CodeGradientChoose apply nothing.
    FPendingGradient.clear();
    // Starts from the shape's current texture, so the file dialog opens there and
    // CodeTextureChoose would set the same name again.
    FPendingTexture = AShape.FillTexture()->Name();
    FTextureName->setText(FPendingTexture.isEmpty() ? QString() : QFileInfo(FPendingTexture).fileName());

    FConture->setChecked(AShape.ContureEnable());
    TWPropertyRows::ShowSwatch(FContureSwatch, QColor::fromRgba(AShape.ContureColor()));
    FContureType->setCurrentIndex(int(AShape.ContureType()));
    // The slider holds a position, converted from the length here. ContureLengthOf in Apply
    // converts it back.
    FContureWidth->setValue(ContureWidthPosition(AShape.ContureLength()));
    // Set explicitly since FConture's toggled handler does not run when its state is unchanged.
    for (QWidget* control : {static_cast<QWidget*>(FContureButton), static_cast<QWidget*>(FContureType),
                             static_cast<QWidget*>(FContureWidth)})
        control->setEnabled(FConture->isChecked());
}

bool TWShapeTabs::Apply(int ACode, TGR32_Shape& AShape)
{
    switch (ACode) {
    case CodeParam1:
        // Which control is read depends on the geometry recorded by Refresh. The result is true
        // even for sgNone, because the code still belongs to these tabs.
        switch (FGeometry) {
        case sgStar: ApplyGeometry(AShape, ACode, FBeamCount->value()); break;
        case sgTriangle: ApplyGeometry(AShape, ACode, FTriangleType->currentIndex()); break;
        case sgRectangle: ApplyGeometry(AShape, ACode, FRounded->isChecked() ? 1 : 0); break;
        case sgArrow: ApplyGeometry(AShape, ACode, FArrowWidth->value()); break;
        case sgNone: break;
        }
        return true;
    case CodeParam2:
        switch (FGeometry) {
        case sgStar: ApplyGeometry(AShape, ACode, FBeamLength->value()); break;
        case sgRectangle: ApplyGeometry(AShape, ACode, FRadius->value()); break;
        case sgArrow: ApplyGeometry(AShape, ACode, FArrowHeight->value()); break;
        // A triangle has only one parameter, so CodeParam2 does nothing for it.
        case sgTriangle:
        case sgNone: break;
        }
        return true;
    case CodeSolid:
    case CodeGradient:
    case CodeTexture:
        // All three mode codes read the radios rather than the code. So if 300 and 302 are both
        // waiting, both set the mode of the radio that is checked.
        if (FSolid->isChecked())
            AShape.SetFillMode(sfmSolid);
        else if (FGradient->isChecked())
            AShape.SetFillMode(sfmGradient);
        else
            AShape.SetFillMode(sfmTexture);
        return true;
    // The colour is read back from the swatch label that the colour row shows.
    case CodeSolidColor: AShape.SetFillSolid(TColor32(TWPropertyRows::SwatchColor(FSolidSwatch).rgba())); return true;
    case CodeGradientChoose:
        if (!FPendingGradient.isEmpty()) {
            TGR32_Gradient gradient;
            // The file is loaded again here. If it no longer loads, the shape keeps its gradient.
            if (gradient.LoadSon(FPendingGradient))
                AShape.FillGradient()->Assign(&gradient);
        }
        return true;
    case CodeTextureChoose:
        if (!FPendingTexture.isEmpty())
            AShape.FillTexture()->SetName(FPendingTexture);
        return true;
    case CodeConture: AShape.SetContureEnable(FConture->isChecked()); return true;
    case CodeContureColor:
        AShape.SetContureColor(TColor32(TWPropertyRows::SwatchColor(FContureSwatch).rgba()));
        return true;
    case CodeContureType:
        // The clamp keeps the index within the three styles; an empty selection (-1) becomes 0.
        AShape.SetContureType(TGR32_ShapeContureType(std::clamp(FContureType->currentIndex(), 0, 2)));
        return true;
    case CodeContureWidth: AShape.SetContureLength(ContureLengthOf(FContureWidth->value())); return true;
    // False lets the owner send the code to another handler.
    default: return false;
    }
}
