/*
 * Builds and runs the dialog that edits one text layer. Its four tabs of controls turn each edit
 * into a numbered change code, ApplyChange writes that code's value onto the layer, and
 * ExecuteRefresh reads the layer back into the controls. Most controls queue their code through
 * QueueChange from TWPropertyDialog; bold, italic and alignment go through ApplyNow, which flushes
 * at once. Values picked in a colour, texture or gradient chooser are stored in FChosenColor,
 * FChosenTexture or FChosenGradient and are read only when their code is applied. BeginShow must
 * run before the dialog is shown, ExecuteShow hands the exec result to Finish, and the
 * BeforeFinish override puts the texture name back on cancel.
 */
#include "TWTextProperty.h"

#include "GR32_Zel.h"
#include "TGR32_Bitmap.h"
#include "TGR32_CorePage.h"
#include "TGR32_CoreProject.h"
#include "TGR32_Gradient.h"
#include "TGR32_SoftShadow.h"
#include "TGR32_Text.h"
#include "TGR32_TextLayer.h"
#include "TLangWidgets.h"
#include "TManagerFolder.h"
#include "TMessageCatalog.h"
#include "TWLocationEdits.h"
#include "TWTextStyle.h"
#include "TZelColorDialog.h"
#include "TZelMessageBox.h"
#include "ZelValues.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Sets the range, page step and tick spacing of a horizontal slider and draws its ticks below it.
// The object name is what tests and the form translation can look the slider up by.
QSlider* MakeBar(QWidget* AParent, const char* AName, int AMin, int AMax, int APage, int ATicks)
{
    auto* bar = new QSlider(Qt::Horizontal, AParent);
    bar->setObjectName(QLatin1String(AName));
    bar->setRange(AMin, AMax);
    bar->setPageStep(APage);
    bar->setTickInterval(ATicks);
    bar->setTickPosition(QSlider::TicksBelow);
    return bar;
}

QLabel* MakeLabel(QWidget* AParent, const char* AName, const QString& ACaption)
{
    auto* label = new QLabel(ACaption, AParent);
    label->setObjectName(QLatin1String(AName));
    return label;
}

QPushButton* MakeButton(QWidget* AParent, const char* AName, const QString& ACaption)
{
    auto* button = new QPushButton(ACaption, AParent);
    button->setObjectName(QLatin1String(AName));
    return button;
}

// The top byte of a TColor32 is read as alpha, because QColor::fromRgba takes an ARGB value.
QColor ToQColor(TColor32 AColor)
{
    return QColor::fromRgba(AColor);
}

// Takes the alpha from the old value and the red, green and blue from the chosen colour. For
// example, an old 0x80FF0000 with a chosen pure green gives 0x8000FF00, so the half opacity is
// kept.
TColor32 FromQColor(const QColor& AColor, TColor32 AOld)
{
    // The dialog edits the colour; the alpha of the property stays as it was.
    return (AOld & 0xFF000000u) | (AColor.rgb() & 0x00FFFFFFu);
}

} // namespace

// A function-local static shared by every dialog. It is empty until a test assigns it, and while
// it is empty ChooseColor opens TZelColorDialog.
std::function<std::optional<QColor>(const QColor&)>& TWTextProperty::ColorChooser()
{
    static std::function<std::optional<QColor>(const QColor&)> chooser;
    return chooser;
}

// Like ColorChooser: a shared static that stays empty until it is set, and while it is empty
// ChooseTexture falls back to QFileDialog.
std::function<QString(const QString&)>& TWTextProperty::TextureChooser()
{
    static std::function<QString(const QString&)> chooser;
    return chooser;
}

// Maps a layer height to the number shown in the size box, using the absolute height so a flipped
// height still gives a positive size.
int TWTextProperty::ShownSize(double AHeight)
{
    // For example, a height of 70 gives 70 × 14 / 49 = 20, and a height of -70 gives 20 as well.
    const double size = std::fabs(AHeight) * SizeTag / 49;
    // A NaN or infinite height shows 0. The value is capped at 1e6 before rounding so the
    // conversion to int cannot overflow.
    return std::isfinite(size) ? int(std::lround(std::min(size, 1e6))) : 0;
}

// Passes 500 to the base dialog, then builds the four tabs and the button row. Every tab builder
// uses FTabs, so FTabs must exist before any of them runs.
TWTextProperty::TWTextProperty(TGR32_CoreProject& AProject, QWidget* AParent)
    : TWPropertyDialog(AProject, 500, AParent)
{
    setObjectName(QStringLiteral("WTextProperty"));
    setWindowTitle(QStringLiteral("Свойства текста"));
    SetApplyAllAtOnce(true);
    auto* layout = new QVBoxLayout(this);
    FTabs = new QTabWidget(this);
    FTabs->setObjectName(QStringLiteral("PageControl"));
    layout->addWidget(FTabs);
    BuildMainTab();
    BuildStyleTab();
    BuildFillTab();
    BuildEffectsTab();

    auto* buttons = new QHBoxLayout;
    FSaveStyle = MakeButton(this, "ButtonSaveStyle", QStringLiteral("Сохранить стиль"));
    FOk = MakeButton(this, "ButtonOk", QStringLiteral("ОК"));
    FCancel = MakeButton(this, "ButtonCancel", QStringLiteral("Отмена"));
    // OK is the default button, so Enter accepts the dialog. With autoDefault off, the save button
    // does not become the Enter target when it takes the focus.
    FOk->setDefault(true);
    FSaveStyle->setAutoDefault(false);
    buttons->addWidget(FSaveStyle);
    buttons->addStretch();
    buttons->addWidget(FOk);
    buttons->addWidget(FCancel);
    layout->addLayout(buttons);
    connect(FOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(FCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(FSaveStyle, &QPushButton::clicked, this, [this] { SaveStyle(); });

    // Runs last, once every tab and button has been built, so it sees all the widgets.
    TLangWidgets().TranslateForm(this);
}

TWTextProperty::~TWTextProperty() = default;

void TWTextProperty::BuildMainTab()
{
    auto* tab = new QWidget;
    tab->setObjectName(QStringLiteral("TabMain"));
    auto* grid = new QGridLayout(tab);
    FAlpha = MakeBar(tab, "TrackBarAlpha", 0, 255, 1, 64);
    grid->addWidget(MakeLabel(tab, "LabelAlpha", QStringLiteral("Прозрачность")), 0, 0);
    grid->addWidget(FAlpha, 0, 1, 1, 2);
    FAngleBar = MakeBar(tab, "TrackBarAngle", 0, 360, 30, 90);
    FAngleEdit = new QDoubleSpinBox(tab);
    FAngleEdit->setObjectName(QStringLiteral("EditAngle"));
    FAngleEdit->setRange(0, 360);
    FAngleEdit->setDecimals(0);
    FAngleEdit->setSuffix(QStringLiteral("°"));
    grid->addWidget(MakeLabel(tab, "LabelAngle", QStringLiteral("Поворот")), 1, 0);
    grid->addWidget(FAngleBar, 1, 1);
    grid->addWidget(FAngleEdit, 1, 2);
    FLocation = new TWLocationEdits(tab);
    grid->addWidget(FLocation, 2, 0, 1, 3);
    grid->setRowStretch(3, 1);
    FTabs->addTab(tab, QStringLiteral("Основное"));

    connect(FAlpha, &QSlider::valueChanged, this, [this] { QueueChange(tcAlpha); });
    connect(FAngleBar, &QSlider::valueChanged, this, [this] { QueueChange(tcAngleBar); });
    connect(FAngleEdit, &QDoubleSpinBox::valueChanged, this, [this] { QueueChange(tcAngleEdit); });
    // Edited sends the index of the edit that changed. Index 0 to 3 maps onto tcLeft to tcHeight,
    // so 2 gives tcWidth (102).
    connect(FLocation, &TWLocationEdits::Edited, this, [this](int AIndex) { QueueChange(tcLeft + AIndex); });
    connect(FLocation, &TWLocationEdits::UnitsChanged, this, [this] {
        // Flushes first so that any edit still pending is applied in the old units before the
        // edits are filled again in the new ones.
        FlushPending();
        if (TGR32_TextLayer* layer = TextLayer())
            FLocation->ShowLocation(layer->Location());
    });
}

void TWTextProperty::BuildStyleTab()
{
    auto* tab = new QWidget;
    tab->setObjectName(QStringLiteral("TabStyle"));
    auto* layout = new QVBoxLayout(tab);
    FMemo = new QPlainTextEdit(tab);
    FMemo->setObjectName(QStringLiteral("MemoText"));
    layout->addWidget(FMemo, 1);

    auto* row = new QHBoxLayout;
    FFont = new QComboBox(tab);
    FFont->setObjectName(QStringLiteral("ComboBoxFont"));
    FFont->setMinimumWidth(180);
    FSize = new QSpinBox(tab);
    FSize->setObjectName(QStringLiteral("EditSize"));
    // Wider than the sizes taken, so that a typed 0 or 150 reaches the dialog, which puts it back into 1..100.
    FSize->setRange(0, 999);
    FSize->setValue(SizeTag);
    // With keyboard tracking off, valueChanged fires only when the value is committed. Typing "15"
    // therefore queues one tcSize, not a size of 1 followed by 15.
    FSize->setKeyboardTracking(false);
    row->addWidget(MakeLabel(tab, "LabelFont", QStringLiteral("Шрифт")));
    row->addWidget(FFont, 1);
    row->addWidget(MakeLabel(tab, "LabelSize", QStringLiteral("Размер")));
    row->addWidget(FSize);
    layout->addLayout(row);

    auto* buttons = new QHBoxLayout;
    auto makeTool = [tab](const char* AName, const QString& AText) {
        auto* button = new QToolButton(tab);
        button->setObjectName(QLatin1String(AName));
        button->setText(AText);
        button->setCheckable(true);
        return button;
    };
    FBold = makeTool("ButtonBold", QStringLiteral("Ж"));
    QFont bold = FBold->font();
    bold.setBold(true);
    FBold->setFont(bold);
    FItalic = makeTool("ButtonItalic", QStringLiteral("К"));
    QFont italic = FItalic->font();
    italic.setItalic(true);
    FItalic->setFont(italic);
    FAlign[0] = makeTool("ButtonAlignLeft", QStringLiteral("◀"));
    FAlign[1] = makeTool("ButtonAlignCenter", QStringLiteral("≡"));
    FAlign[2] = makeTool("ButtonAlignRight", QStringLiteral("▶"));
    FAlign[0]->setToolTip(QStringLiteral("По левому краю"));
    FAlign[1]->setToolTip(QStringLiteral("По центру"));
    FAlign[2]->setToolTip(QStringLiteral("По правому краю"));
    // The exclusive group keeps exactly one of the three alignment buttons checked.
    auto* group = new QButtonGroup(tab);
    group->setExclusive(true);
    for (QToolButton* button : FAlign)
        group->addButton(button);
    buttons->addWidget(FBold);
    buttons->addWidget(FItalic);
    buttons->addSpacing(12);
    for (QToolButton* button : FAlign)
        buttons->addWidget(button);
    buttons->addStretch();
    layout->addLayout(buttons);

    auto* spacing = new QHBoxLayout;
    FSpacing = MakeBar(tab, "TrackBarSpacing", -50, 50, 5, 25);
    spacing->addWidget(MakeLabel(tab, "LabelSpacing", QStringLiteral("Интервал")));
    spacing->addWidget(FSpacing, 1);
    layout->addLayout(spacing);
    FTabs->addTab(tab, QStringLiteral("Стиль"));

    connect(FMemo, &QPlainTextEdit::textChanged, this, [this] { QueueChange(tcText); });
    connect(FFont, &QComboBox::currentIndexChanged, this, [this] { QueueChange(tcFont); });
    connect(FSize, &QSpinBox::valueChanged, this, [this] { QueueChange(tcSize); });
    connect(FBold, &QToolButton::clicked, this, [this] { ApplyNow(tcBold); });
    connect(FItalic, &QToolButton::clicked, this, [this] { ApplyNow(tcItalic); });
    // The index i is captured by value, so each button sends its own code: tcLeftAlign + 0, 1 or
    // 2.
    for (int i = 0; i < 3; ++i)
        connect(FAlign[i], &QToolButton::clicked, this, [this, i] { ApplyNow(tcLeftAlign + i); });
    connect(FSpacing, &QSlider::valueChanged, this, [this] { QueueChange(tcSpacing); });
}

void TWTextProperty::BuildFillTab()
{
    auto* tab = new QWidget;
    tab->setObjectName(QStringLiteral("TabFill"));
    auto* grid = new QGridLayout(tab);
    FSolid = new QRadioButton(QStringLiteral("Однотонный"), tab);
    FSolid->setObjectName(QStringLiteral("RadioSolid"));
    FGradient = new QRadioButton(QStringLiteral("Градиент"), tab);
    FGradient->setObjectName(QStringLiteral("RadioGradient"));
    FTexture = new QRadioButton(QStringLiteral("Текстура"), tab);
    FTexture->setObjectName(QStringLiteral("RadioTexture"));
    FSolidLabel = MakeLabel(tab, "LabelSolidColor", QStringLiteral("Цвет"));
    FGradientLabel = MakeLabel(tab, "LabelGradient", QStringLiteral("Тип"));
    FTextureLabel = MakeLabel(tab, "LabelTexture", QStringLiteral("Файл"));
    FSolidColor = MakeButton(tab, "ButtonSolidColor", QStringLiteral("Выбрать"));
    FGradientButton = MakeButton(tab, "ButtonGradient", QStringLiteral("Обзор"));
    FTextureButton = MakeButton(tab, "ButtonTexture", QStringLiteral("Обзор"));
    grid->addWidget(FSolid, 0, 0);
    grid->addWidget(FSolidLabel, 0, 1);
    grid->addWidget(FSolidColor, 0, 2);
    grid->addWidget(FGradient, 1, 0);
    grid->addWidget(FGradientLabel, 1, 1);
    grid->addWidget(FGradientButton, 1, 2);
    grid->addWidget(FTexture, 2, 0);
    grid->addWidget(FTextureLabel, 2, 1);
    grid->addWidget(FTextureButton, 2, 2);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(3, 1);
    FTabs->addTab(tab, QStringLiteral("Заливка"));

    // The gradient presets as a menu under "Обзор".
    auto* menu = new QMenu(FGradientButton);
    menu->setObjectName(QStringLiteral("PopupMenuGradient"));
    // The menu is rebuilt each time it opens, so presets added or removed since the last opening
    // show up. clear() deletes the actions it created before.
    connect(menu, &QMenu::aboutToShow, this, [this, menu] {
        menu->clear();
        for (const QString& file : GradientPresets()) {
            // The entry shows the file name up to its first dot. For example, "sunset.v2.son"
            // appears as "sunset".
            QAction* action = menu->addAction(QFileInfo(file).completeBaseName().section(QLatin1Char('.'), 0, 0));
            connect(action, &QAction::triggered, this, [this, file] { ChooseGradient(file); });
        }
    });
    FGradientButton->setMenu(menu);

    // Switching fill mode fires toggled twice, once for the button turned off and once for the
    // button turned on. Only the button turned on queues a code, but both calls refresh which rows
    // are enabled.
    connect(FSolid, &QRadioButton::toggled, this, [this](bool AOn) {
        if (AOn)
            QueueChange(tcSolid);
        EnableFillRows();
    });
    connect(FGradient, &QRadioButton::toggled, this, [this](bool AOn) {
        if (AOn)
            QueueChange(tcGradient);
        EnableFillRows();
    });
    connect(FTexture, &QRadioButton::toggled, this, [this](bool AOn) {
        if (AOn)
            QueueChange(tcTexture);
        EnableFillRows();
    });
    // The current fill colour opens the chooser. Without a text layer, clicking does nothing.
    connect(FSolidColor, &QPushButton::clicked, this, [this] {
        if (TGR32_TextLayer* layer = TextLayer())
            ChooseColor(tcSolidColor, ToQColor(layer->Text().FillSolid()));
    });
    connect(FTextureButton, &QPushButton::clicked, this, [this] { ChooseTexture(); });
}

void TWTextProperty::BuildEffectsTab()
{
    auto* tab = new QWidget;
    tab->setObjectName(QStringLiteral("TabEffects"));
    auto* layout = new QVBoxLayout(tab);

    auto* contour = new QGroupBox(tab);
    contour->setObjectName(QStringLiteral("GroupContour"));
    auto* contourGrid = new QGridLayout(contour);
    FContour = new QCheckBox(QStringLiteral("Контур"), contour);
    FContour->setObjectName(QStringLiteral("CheckBoxContour"));
    FContourColor = MakeButton(contour, "ButtonContourColor", QStringLiteral("Выбрать"));
    FContourWidth = MakeBar(contour, "TrackBarContourWidth", 0, 100, 25, 25);
    FContourWidth->setValue(5);
    contourGrid->addWidget(FContour, 0, 0, 1, 3);
    contourGrid->addWidget(MakeLabel(contour, "LabelContourColor", QStringLiteral("Цвет")), 1, 0);
    contourGrid->addWidget(FContourColor, 1, 1);
    contourGrid->addWidget(MakeLabel(contour, "LabelContourWidth", QStringLiteral("Ширина")), 2, 0);
    contourGrid->addWidget(FContourWidth, 2, 1, 1, 2);
    layout->addWidget(contour);

    auto* shadow = new QGroupBox(tab);
    shadow->setObjectName(QStringLiteral("GroupShadow"));
    auto* shadowGrid = new QGridLayout(shadow);
    FShadow = new QCheckBox(QStringLiteral("Тень"), shadow);
    FShadow->setObjectName(QStringLiteral("CheckBoxShadow"));
    FShadowColor = MakeButton(shadow, "ButtonShadowColor", QStringLiteral("Выбрать"));
    FShadowLength = MakeBar(shadow, "TrackBarShadowLength", 0, 100, 25, 25);
    FShadowSmooth = MakeBar(shadow, "TrackBarShadowSmooth", 0, 100, 25, 25);
    FShadowAngle = MakeBar(shadow, "TrackBarShadowAngle", -180, 180, 45, 45);
    shadowGrid->addWidget(FShadow, 0, 0, 1, 3);
    shadowGrid->addWidget(MakeLabel(shadow, "LabelShadowColor", QStringLiteral("Цвет")), 1, 0);
    shadowGrid->addWidget(FShadowColor, 1, 1);
    shadowGrid->addWidget(MakeLabel(shadow, "LabelShadowLength", QStringLiteral("Длина")), 2, 0);
    shadowGrid->addWidget(FShadowLength, 2, 1, 1, 2);
    shadowGrid->addWidget(MakeLabel(shadow, "LabelShadowSmooth", QStringLiteral("Мягкость")), 3, 0);
    shadowGrid->addWidget(FShadowSmooth, 3, 1, 1, 2);
    shadowGrid->addWidget(MakeLabel(shadow, "LabelShadowAngle", QStringLiteral("Угол")), 4, 0);
    shadowGrid->addWidget(FShadowAngle, 4, 1, 1, 2);
    layout->addWidget(shadow);
    layout->addStretch();
    FTabs->addTab(tab, QStringLiteral("Эффекты"));

    connect(FContour, &QCheckBox::toggled, this, [this] { QueueChange(tcContour); });
    connect(FContourColor, &QPushButton::clicked, this, [this] {
        if (TGR32_TextLayer* layer = TextLayer())
            ChooseColor(tcContourColor, ToQColor(layer->Text().ContureColor()));
    });
    connect(FContourWidth, &QSlider::valueChanged, this, [this] { QueueChange(tcContourWidth); });
    connect(FShadow, &QCheckBox::toggled, this, [this] { QueueChange(tcShadow); });
    connect(FShadowColor, &QPushButton::clicked, this, [this] {
        if (TGR32_TextLayer* layer = TextLayer())
            ChooseColor(tcShadowColor, ToQColor(layer->Shadow().Color()));
    });
    connect(FShadowLength, &QSlider::valueChanged, this, [this] { QueueChange(tcShadowLength); });
    connect(FShadowSmooth, &QSlider::valueChanged, this, [this] { QueueChange(tcShadowSmooth); });
    connect(FShadowAngle, &QSlider::valueChanged, this, [this] { QueueChange(tcShadowAngle); });
}

// Returns null when the base dialog's Layer() is null or is not a text layer. The callers check
// for this before using the layer.
TGR32_TextLayer* TWTextProperty::TextLayer() const
{
    return dynamic_cast<TGR32_TextLayer*>(Layer());
}

// Blocks the combo box's signals so that clearing and refilling the list does not queue a tcFont
// change.
void TWTextProperty::RefreshFonts()
{
    // Fonts may have been installed or removed since the last opening.
    const QSignalBlocker block(FFont);
    FFont->clear();
    FFont->addItems(QFontDatabase::families());
}

// Refreshes the font list before Begin, so the refresh that follows can find the layer's font in
// the list.
void TWTextProperty::BeginShow(TGR32_TextLayer& ALayer, int ATab)
{
    RefreshFonts();
    // The texture name is recorded before anything can change it, and BeforeFinish compares
    // against this name.
    FTextureAtStart = ALayer.Text().FillTexture()->Name();
    Begin(ALayer);
    // Any ATab outside 0..3, including the default -1, opens the "Стиль" tab (index 1).
    FTabs->setCurrentIndex(ATab >= ttMain && ATab <= ttEffects ? ATab : int(ttStyle));
}

// Blocks in exec until OK or Cancel, then returns the result of Finish for that outcome.
bool TWTextProperty::ExecuteShow(TGR32_TextLayer& ALayer, int ATab)
{
    BeginShow(ALayer, ATab);
    const bool ok = exec() == QDialog::Accepted;
    return Finish(ok);
}

void TWTextProperty::BeforeFinish(bool AOk)
{
    TGR32_TextLayer* layer = TextLayer();
    // Only a cancelled dialog whose layer still exists and whose texture name changed is restored.
    // After the name is put back, DoOnRebuild is called, as tcTextureChoose does after setting a
    // name.
    if (!AOk && layer && layer->Text().FillTexture()->Name() != FTextureAtStart) {
        layer->Text().FillTexture()->SetName(FTextureAtStart);
        layer->Text().DoOnRebuild();
    }
}

// Queues and flushes at once, so the change does not wait for the delay. Focus then goes back to
// the memo so the user can keep typing.
void TWTextProperty::ApplyNow(int ACode)
{
    QueueChange(ACode);
    FlushPending();
    FMemo->setFocus();
}

// Draws an opaque 18×18 square with a one-pixel grey frame at 0..17. Because QColor(rgb()) drops
// the alpha, a fully transparent colour still shows its hue.
void TWTextProperty::ShowSwatch(QPushButton* AButton, const QColor& AColor)
{
    QPixmap swatch(18, 18);
    swatch.fill(QColor(AColor.rgb()));
    QPainter painter(&swatch);
    painter.setPen(Qt::gray);
    painter.drawRect(0, 0, 17, 17);
    painter.end();
    AButton->setIcon(QIcon(swatch));
}

// Only the row of the checked fill mode has an enabled label and button; the other two rows are
// greyed out.
void TWTextProperty::EnableFillRows()
{
    FSolidLabel->setEnabled(FSolid->isChecked());
    FSolidColor->setEnabled(FSolid->isChecked());
    FGradientLabel->setEnabled(FGradient->isChecked());
    FGradientButton->setEnabled(FGradient->isChecked());
    FTextureLabel->setEnabled(FTexture->isChecked());
    FTextureButton->setEnabled(FTexture->isChecked());
}

void TWTextProperty::ChooseColor(int ACode, const QColor& ACurrent)
{
    // The test hook answers if it is set; otherwise TZelColorDialog is opened on the current
    // colour.
    std::optional<QColor> chosen = ColorChooser() ? ColorChooser()(ACurrent) : TZelColorDialog::Execute(this, ACurrent);
    // A cancelled choice (no value) or an invalid colour leaves the layer and the pending codes
    // untouched.
    if (!chosen || !chosen->isValid())
        return;
    // The colour is stored under its own change code. This lets fill, contour and shadow colours
    // chosen in quick succession each keep their own value until ApplyChange reads it.
    FChosenColor[ACode] = *chosen;
    QueueChange(ACode);
}

void TWTextProperty::ChooseTexture()
{
    TGR32_TextLayer* layer = TextLayer();
    if (!layer)
        return;
    const QString current = layer->Text().FillTexture()->Name();
    // The current texture name is passed as the starting path of the file dialog, or to the hook.
    const QString file = TextureChooser() ? TextureChooser()(current)
                                          : QFileDialog::getOpenFileName(
                                                this, QStringLiteral("Текстура"), current,
                                                QStringLiteral("*.jpg *.jpeg *.png *.bmp *.gif *.tif *.tiff *.webp"));
    // An empty result means cancelled, and nothing is queued.
    if (file.isEmpty())
        return;
    FChosenTexture = file;
    QueueChange(tcTextureChoose);
}

// Collects the *.son files from the "Gradients" folders, installation roots before user roots, and
// sorts them by name within each folder.
QStringList TWTextProperty::GradientPresets()
{
    QStringList files;
    const TManagerFolder& folders = TManagerFolder::Global();
    for (const TManagerFolderFlag roots : {TManagerFolderFlag(mffBase), TManagerFolderFlag(mffAdvance)}) {
        QStringList dirs;
        folders.EnumPath(dirs, QStringLiteral("Gradients"), roots | mffRootFolder);
        for (const QString& dir : dirs)
            for (const QFileInfo& file : QDir(dir).entryInfoList({QStringLiteral("*.son")}, QDir::Files, QDir::Name))
                files << file.absoluteFilePath();
    }
    return files;
}

// Stores the path and queues tcGradientChoose. The file is read only when that code is applied.
void TWTextProperty::ChooseGradient(const QString& AFile)
{
    FChosenGradient = AFile;
    QueueChange(tcGradientChoose);
}

// Returns false when there is no text layer or when TTextStyleStore::SaveStyle fails. On success
// it refreshes any open TWTextStyle popup of the parent and shows a confirmation.
bool TWTextProperty::SaveStyle()
{
    TGR32_TextLayer* layer = TextLayer();
    if (!layer)
        return false;
    // Flushes first so that the saved look includes edits still waiting in the queue.
    FlushPending();
    // A failed save says nothing and changes nothing: the layer is never touched by it.
    if (!TTextStyleStore::SaveStyle(*layer))
        return false;
    if (TWTextStyle* popup = TWTextStyle::Existing(parentWidget()))
        popup->ExecuteRefresh();
    TZelMessageBox::Show(this, TMessageCatalog::Text(QStringLiteral("LANG_STYLE_SAVED")),
                         TZelMessageBox::mbOk | TZelMessageBox::mbIconInformation,
                         TMessageCatalog::Text(QStringLiteral("LANG_WARNING")));
    return true;
}

// Rescales the layer so that its shown size matches the number in the box.
void TWTextProperty::ApplySize()
{
    TGR32_TextLayer* layer = TextLayer();
    const int value = FSize->value();
    // An out-of-range value is clamped back into the box with signals blocked, so the clamping
    // does not queue another tcSize. For example, 150 becomes 100 and 0 becomes 1, and the layer
    // is left unchanged.
    if (value < 1 || value > 100) {
        const QSignalBlocker block(FSize);
        FSize->setValue(std::clamp(value, 1, 100));
        return;
    }
    const int shown = ShownSize(layer->Location().Height());
    // A shown size of 0, from a zero or non-finite height, would divide by zero, so it is skipped.
    // An unchanged value needs no rescale.
    if (shown <= 0 || value == shown)
        return;
    // The factor is the ratio of the new size to the shown size. For example, a box value of 30
    // over a shown 20 scales the layer by 1.5.
    layer->UpdateLocation(float(value) / float(shown));
    layer->SetManualStretchValue(1);
}

// Width and height are range-checked here before FLocation applies anything. All four coordinates
// then go through FLocation->Apply.
void TWTextProperty::ApplyLocation(int ACode)
{
    TGR32_TextLayer* layer = TextLayer();
    if (ACode == tcWidth || ACode == tcHeight) {
        // Width (102) and height (103) map to edit indexes 2 and 3.
        QLineEdit* edit = FLocation->Edit(ACode - tcLeft);
        const std::optional<double> pixels = FLocation->Units().Parse(edit->text());
        // Text that does not parse yields no value and skips this check, leaving it to Apply. A
        // negative entry is replaced by "0", and one above MaxPixels by MaxPixels in the current
        // units.
        if (pixels && (*pixels > TZelLocationUnits::MaxPixels || *pixels < 0)) {
            const QSignalBlocker block(edit);
            edit->setText(*pixels < 0 ? QStringLiteral("0") : FLocation->Units().Format(TZelLocationUnits::MaxPixels));
            ShowInvalidHint(edit);
            // Tells the next ExecuteRefresh not to overwrite the edits, so the value that was put
            // back stays on screen with its hint.
            FKeepEdits = true;
            return;
        }
    }
    // Apply fills bad with the index of an edit it refused, and that edit then gets the
    // invalid-value hint.
    std::optional<int> bad;
    FLocation->Apply(*layer, &bad);
    if (bad)
        ShowInvalidHint(FLocation->Edit(*bad));
}

// Writes the control value behind one change code onto the layer. Codes not listed here do
// nothing, and nothing happens without a text layer.
void TWTextProperty::ApplyChange(int ACode)
{
    TGR32_TextLayer* layer = TextLayer();
    if (!layer)
        return;
    TGR32_Text& text = layer->Text();
    TGR32_SoftShadow& shadow = layer->Shadow();
    switch (ACode) {
    case tcLeft:
    case tcTop:
    case tcWidth:
    case tcHeight:
        ApplyLocation(ACode);
        break;
    case tcAngleBar:
        layer->SetAngle(float(FAngleBar->value()));
        break;
    case tcAngleEdit:
        layer->SetAngle(float(FAngleEdit->value()));
        break;
    case tcAlpha:
        layer->SetMasterAlpha(FAlpha->value());
        break;
    case tcText: {
        // Blank words would leave nothing to see or click: a space line stands in (the text's own rule).
        text.SetText(FMemo->toPlainText().left(TGR32_Text::MaxTextLength));
        layer->UpdateLocation(1);
        break;
    }
    case tcFont:
        // An empty font name, as when the list is empty, is not applied.
        if (!FFont->currentText().isEmpty())
            text.SetFontName(FFont->currentText());
        break;
    case tcSize:
        ApplySize();
        break;
    case tcBold:
    case tcItalic: {
        // Sets the style bit when the button is checked and clears it otherwise, leaving the other
        // style bits as they were.
        const uint8_t bit = ACode == tcBold ? tfsBold : tfsItalic;
        const bool on = (ACode == tcBold ? FBold : FItalic)->isChecked();
        text.SetFontStyle(on ? uint8_t(text.FontStyle() | bit) : uint8_t(text.FontStyle() & ~bit));
        break;
    }
    case tcLeftAlign:
    case tcCenterAlign:
    case tcRightAlign:
        // The three alignment codes are consecutive, so subtracting tcLeftAlign gives 0, 1 or 2.
        text.SetCoreHAlign(TGR32_TextHAlign(ACode - tcLeftAlign));
        break;
    case tcSpacing:
        // The slider's -50..50 becomes a line offset of -0.5..0.5. UpdateLocation(1) then follows,
        // as it does after a text change.
        text.SetCoreLineOffset(float(FSpacing->value()) / 100);
        layer->UpdateLocation(1);
        break;
    case tcSolid:
        text.SetFillMode(tfmSolid);
        break;
    case tcGradient:
        text.SetFillMode(tfmGradient);
        break;
    case tcTexture:
        text.SetFillMode(tfmTexture);
        break;
    case tcSolidColor:
        // FromQColor keeps the layer's current alpha and takes only the chosen red, green and
        // blue.
        text.SetFillSolid(FromQColor(FChosenColor[ACode], text.FillSolid()));
        break;
    case tcGradientChoose:
        if (!FChosenGradient.isEmpty()) {
            // A damaged preset leaves the gradient as it was.
            TGR32_Gradient preset;
            if (preset.LoadSon(FChosenGradient))
                text.FillGradient()->Assign(&preset);
        }
        break;
    case tcTextureChoose:
        if (!FChosenTexture.isEmpty()) {
            text.FillTexture()->SetName(FChosenTexture);
            text.DoOnRebuild();
        }
        break;
    case tcContour:
        text.SetContureEnable(FContour->isChecked());
        break;
    case tcContourColor:
        text.SetContureColor(FromQColor(FChosenColor[ACode], text.ContureColor()));
        break;
    case tcContourWidth:
        // The contour width and the shadow length and smoothness sliders all run 0..100 and are
        // divided by 10, giving 0..10.
        text.SetContureLength(float(FContourWidth->value()) / 10);
        break;
    case tcShadow:
        shadow.SetEnable(FShadow->isChecked());
        break;
    case tcShadowColor:
        shadow.SetColor(FromQColor(FChosenColor[ACode], shadow.Color()));
        break;
    case tcShadowLength:
        shadow.SetLength(float(FShadowLength->value()) / 10);
        break;
    case tcShadowSmooth:
        shadow.SetSmooth(float(FShadowSmooth->value()) / 10);
        break;
    case tcShadowAngle:
        shadow.SetAngle(float(FShadowAngle->value()));
        break;
    default:
        break;
    }
}

// Copies the layer's state into the controls. AFirst marks the first fill after Begin.
void TWTextProperty::ExecuteRefresh(bool AFirst)
{
    TGR32_TextLayer* layer = TextLayer();
    if (!layer)
        return;
    const TGR32_Text& text = layer->Text();
    const TGR32_SoftShadow& shadow = layer->Shadow();
    // The page and the words are loaded only the first time, so later refreshes leave the memo as
    // the user typed it.
    if (AFirst) {
        FLocation->SetPage(layer->Page(), true);
        FMemo->setPlainText(text.Text());
    }
    // The value put back in a refused width or height stays in view with its hint.
    if (AFirst || !FKeepEdits)
        FLocation->ShowLocation(layer->Location());
    FKeepEdits = false;
    FAlpha->setValue(layer->MasterAlpha());
    const float angle = layer->Angle();
    FAngleBar->setValue(std::isfinite(angle) ? int(std::lround(angle)) : 0);
    FAngleEdit->setValue(std::isfinite(angle) ? double(angle) : 0);

    // A font that is not installed stays named in the list, so that it is not replaced behind the user's back.
    int font = FFont->findText(text.FontName(), Qt::MatchFixedString);
    if (font < 0 && !text.FontName().isEmpty()) {
        FFont->addItem(text.FontName());
        font = FFont->count() - 1;
    }
    FFont->setCurrentIndex(font);
    // The size follows the layer when the layer's size changed; a size put back into 1..100 stays in the box.
    const int shown = ShownSize(layer->Location().Height());
    if (AFirst || shown != FShownSize)
        FSize->setValue(std::clamp(shown, 1, 100));
    FShownSize = shown;
    FBold->setChecked(text.FontStyle() & tfsBold);
    FItalic->setChecked(text.FontStyle() & tfsItalic);
    // The clamp keeps the index inside FAlign even if the stored alignment lies outside 0..2.
    FAlign[std::clamp(int(text.CoreHAlign()), 0, 2)]->setChecked(true);
    const float spacing = text.CoreLineOffset() * 100;
    FSpacing->setValue(std::isfinite(spacing) ? int(std::lround(spacing)) : 0);

    FSolid->setChecked(text.FillMode() == tfmSolid);
    FGradient->setChecked(text.FillMode() == tfmGradient);
    FTexture->setChecked(text.FillMode() == tfmTexture);
    EnableFillRows();
    ShowSwatch(FSolidColor, ToQColor(text.FillSolid()));
    const QString gradient = text.FillGradient()->Name();
    FGradientLabel->setToolTip(gradient);
    const QString texture = text.FillTexture()->Name();
    FTextureLabel->setToolTip(texture);

    FContour->setChecked(text.ContureEnable());
    ShowSwatch(FContourColor, ToQColor(text.ContureColor()));
    // The contour and shadow values are clamped to the 0..10 range that the sliders cover, so a
    // larger stored value shows the slider at its end.
    FContourWidth->setValue(int(std::lround(std::clamp(text.ContureLength() * 10, 0.0f, 100.0f))));
    FContourColor->setEnabled(text.ContureEnable());
    FContourWidth->setEnabled(text.ContureEnable());

    FShadow->setChecked(shadow.Enable());
    ShowSwatch(FShadowColor, ToQColor(shadow.Color()));
    FShadowLength->setValue(int(std::lround(std::clamp(shadow.Length() * 10, 0.0f, 100.0f))));
    FShadowSmooth->setValue(int(std::lround(std::clamp(shadow.Smooth() * 10, 0.0f, 100.0f))));
    FShadowAngle->setValue(int(std::lround(std::clamp(shadow.Angle(), -180.0f, 180.0f))));
    // The shadow's colour, length, smoothness and angle controls are enabled only while the shadow
    // is on, just as the contour controls follow the contour checkbox.
    for (QWidget* control : std::initializer_list<QWidget*>{FShadowColor, FShadowLength, FShadowSmooth, FShadowAngle})
        control->setEnabled(shadow.Enable());
}
