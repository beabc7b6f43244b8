#include "TWWizardGenerateCollage.h"

#include "GR32_ZelCollage.h"
#include "GR32_ZelCollageApply.h"
#include "GR32_ZelCollageTemplate.h"
#include "GR32_ZelCollageTextMask.h"
#include "TCollageRandom.h"
#include "TCollageThumbnails.h"
#include "TGR32_Bitmap.h"
#include "TGR32_CorePage.h"
#include "TGR32_CoreProject.h"
#include "TGR32_Gradient.h"
#include "TGR32_History.h"
#include "TGR32_LayerCollection.h"
#include "TGR32_PageCollection.h"
#include "TGR32_PageFormat.h"
#include "TGR32_PictureLayer.h"
#include "TGR32_ZelProjectView.h"
#include "TManagerFolder.h"
#include "TWCollagePhotoList.h"
#include "TZelImageCodec.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPainter>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSlider>
#include <QSpinBox>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Side in pixels of the template icons, including the grey placeholder shown until a thumbnail is
// ready.
constexpr int KTemplateThumb = 112;
// Holds a template's full path in its list item; used to match thumbnails as they arrive, to
// delete the files and to reselect the template after a refill.
constexpr int KFileRole = Qt::UserRole + 1;
// Most layers and photos the starting list is taken from.
constexpr int KPagePhotosMax = 100;

QSlider* Track(QWidget* AParent, const char* AName, int AMin, int AMax)
{
    auto* track = new QSlider(Qt::Horizontal, AParent);
    track->setObjectName(QLatin1String(AName));
    track->setRange(AMin, AMax);
    return track;
}

// A track with its value shown beside it.
QWidget* Labelled(QSlider* ATrack)
{
    // The box takes the slider's current parent and the slider moves into it, so callers add the
    // box to the form, not the slider.
    auto* box = new QWidget(ATrack->parentWidget());
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* value = new QLabel(QString::number(ATrack->value()), box);
    // Sized for "-180", the widest value these tracks show, so the label keeps its width as the
    // value changes.
    value->setMinimumWidth(value->fontMetrics().horizontalAdvance(QStringLiteral("-180")) + 4);
    QObject::connect(ATrack, &QSlider::valueChanged, value, [value](int AValue) { value->setNum(AValue); });
    ATrack->setParent(box);
    layout->addWidget(ATrack, 1);
    layout->addWidget(value);
    return box;
}

// Values are shown in percent with one decimal; handlers divide by 100, so 5.0 % becomes 0.05.
QDoubleSpinBox* Percent(QWidget* AParent, const char* AName, double AMin, double AMax)
{
    auto* spin = new QDoubleSpinBox(AParent);
    spin->setObjectName(QLatin1String(AName));
    spin->setRange(AMin, AMax);
    spin->setDecimals(1);
    spin->setSingleStep(0.5);
    spin->setSuffix(QStringLiteral(" %"));
    return spin;
}

QPushButton* ColourButton(QWidget* AParent, const char* AName)
{
    auto* button = new QPushButton(QStringLiteral("Цвет…"), AParent);
    button->setObjectName(QLatin1String(AName));
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return button;
}

void ShowSwatch(QPushButton* AButton, TColor32 AColor)
{
    // Outlined, so that a white border shows on a light button too.
    QPixmap swatch(16, 16);
    // The alpha byte is forced to full so a colour stored transparent still shows on the swatch.
    swatch.fill(QColor::fromRgb(AColor | 0xFF000000u));
    QPainter painter(&swatch);
    painter.setPen(QColor(96, 96, 96));
    painter.drawRect(0, 0, 15, 15);
    painter.end();
    AButton->setIcon(QIcon(swatch));
}

QLabel* Title(QWidget* AParent, const QString& AText)
{
    auto* label = new QLabel(AText, AParent);
    QFont font = label->font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 1.15);
    label->setFont(font);
    label->setWordWrap(true);
    return label;
}

// Whether a page shows a background of its own (not the blank white page).
bool HasBackground(const TGR32_CorePage& APage)
{
    // Only a solid fill of opaque white counts as no background; any other colour or fill type
    // counts as one.
    return !(APage.FillType() == pftSolid && APage.FillSolidColor() == 0xFFFFFFFF);
}

// Picture files of a resource folder and its sub-folders, in the installation's and the user's roots.
QStringList ResourcePictures(const QString& AFolder, const QStringList& AExtensions)
{
    QStringList folders;
    TManagerFolder::Global().EnumPath(folders, AFolder,
                                      mffBase | mffAdvance | mffRootFolder | mffSubFolder | mffRecursive);
    QStringList files;
    for (const QString& folder : folders) {
        // Each folder's files come sorted by name, ignoring case; suffixes are compared in lower
        // case, so the extensions passed must be lower case.
        const QFileInfoList entries = QDir(folder).entryInfoList(QDir::Files, QDir::Name | QDir::IgnoreCase);
        for (const QFileInfo& entry : entries)
            if (AExtensions.contains(entry.suffix().toLower()))
                files << entry.absoluteFilePath();
    }
    return files;
}

} // namespace

TWWizardGenerateCollage::TWWizardGenerateCollage(TGR32_CoreProject& AProject, QSettings& ASettings, QWidget* AParent)
    : QDialog(AParent), FProject(AProject), FSettings(ASettings)
{
    setObjectName(QStringLiteral("TWWizardGenerateCollage"));
    setWindowTitle(QStringLiteral("Создание коллажа"));
    // The remembered values are read before the pages exist; SetTypes puts them into the controls
    // later.
    FWizard.Read(FSettings);

    FPages = new QStackedWidget(this);
    FPages->setObjectName(QStringLiteral("PageControl"));
    FPages->setMinimumWidth(420);
    // CurrentPage casts the stack index straight to TPage, so each page must land at the index of
    // its own TPage value.
    BuildKindPage();
    BuildTemplatePage();
    BuildGridPage();
    BuildPhotoPage();
    BuildEffectPage();
    BuildMaskPage();
    BuildTextPage();

    FView = new TGR32_ZelProjectView(this);
    FView->setObjectName(QStringLiteral("WProjectPreview"));
    FView->setMinimumSize(480, 360);
    FPreviewNote = new QLabel(this);
    FPreviewNote->setObjectName(QStringLiteral("LabelPreviewNote"));
    FPreviewNote->setWordWrap(true);
    FPreviewButton = new QPushButton(QStringLiteral("Предпросмотр"), this);
    FPreviewButton->setObjectName(QStringLiteral("ButtonPreview"));
    FPreviewButton->setToolTip(QStringLiteral("Разложить фотографии заново"));

    auto* right = new QVBoxLayout;
    right->addWidget(FView, 1);
    auto* note = new QHBoxLayout;
    note->addWidget(FPreviewNote, 1);
    note->addWidget(FPreviewButton);
    right->addLayout(note);

    FClearPrevious = new QCheckBox(QStringLiteral("Очистить предыдущие слои"), this);
    FClearPrevious->setObjectName(QStringLiteral("CheckBoxClearLayers"));
    FBack = new QPushButton(QStringLiteral("Назад"), this);
    FBack->setObjectName(QStringLiteral("ButtonBack"));
    FNext = new QPushButton(QStringLiteral("Далее"), this);
    FNext->setObjectName(QStringLiteral("ButtonNext"));
    FFinish = new QPushButton(QStringLiteral("Готово"), this);
    FFinish->setObjectName(QStringLiteral("ButtonFinish"));
    FCancel = new QPushButton(QStringLiteral("Отмена"), this);
    FCancel->setObjectName(QStringLiteral("ButtonCancel"));
    FNext->setDefault(true);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(FClearPrevious);
    buttons->addStretch();
    for (QPushButton* b : {FBack, FNext, FFinish, FCancel})
        buttons->addWidget(b);
    auto* top = new QHBoxLayout;
    top->addWidget(FPages, 0);
    top->addLayout(right, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addLayout(buttons);

    connect(FBack, &QPushButton::clicked, this, &TWWizardGenerateCollage::Back);
    connect(FNext, &QPushButton::clicked, this, &TWWizardGenerateCollage::Next);
    connect(FFinish, &QPushButton::clicked, this, &TWWizardGenerateCollage::Finish);
    connect(FCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(FPreviewButton, &QPushButton::clicked, this, &TWWizardGenerateCollage::RegeneratePreview);

    // Single-shot and restarted by every change, so a burst of edits within PreviewDelayMs gives
    // one regeneration.
    FPreviewTimer.setSingleShot(true);
    FPreviewTimer.setInterval(PreviewDelayMs);
    connect(&FPreviewTimer, &QTimer::timeout, this, &TWWizardGenerateCollage::RegeneratePreview);

    // Must follow BuildMaskPage: ApplyBackground, called inside, reads the background combo and
    // check box made there.
    SetUpPreviewPage();
    // Checks the grid radio while FShowing is set, so its toggled handler does not call SetTypes
    // again.
    SetTypes(wgcGrid);
    resize(1100, 680);
    ShowPage(wpKind);
}

TWWizardGenerateCollage::~TWWizardGenerateCollage() = default;

// --- pages ---------------------------------------------------------------------------------------------------------

void TWWizardGenerateCollage::BuildKindPage()
{
    auto* page = new QWidget(FPages);
    page->setObjectName(QStringLiteral("TabSheetType"));
    FKindGrid = new QRadioButton(QStringLiteral("Коллаж сеткой"), page);
    FKindGrid->setObjectName(QStringLiteral("RadioButtonGrid"));
    FKindMask = new QRadioButton(QStringLiteral("Коллаж по форме"), page);
    FKindMask->setObjectName(QStringLiteral("RadioButtonMask"));
    FKindText = new QRadioButton(QStringLiteral("Коллаж по тексту"), page);
    FKindText->setObjectName(QStringLiteral("RadioButtonText"));
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(Title(page, QStringLiteral("Выберите тип коллажа:")));
    for (QRadioButton* radio : {FKindGrid, FKindMask, FKindText}) {
        layout->addWidget(radio);
        // Only the radio turning on acts, so each switch of kind runs SetTypes once; the FShowing
        // test stops the call SetTypes itself causes by checking a radio.
        connect(radio, &QRadioButton::toggled, this, [this, radio](bool AOn) {
            if (AOn && !FShowing)
                SetTypes(radio == FKindGrid ? wgcGrid : radio == FKindMask ? wgcMask : wgcText);
        });
    }
    layout->addStretch();
    FPages->insertWidget(wpKind, page);
}

void TWWizardGenerateCollage::BuildTemplatePage()
{
    auto* page = new QWidget(FPages);
    page->setObjectName(QStringLiteral("TabSheetTemplate"));
    // Thumbnails are made in the background and arrive later through Ready, matched to items by
    // file path.
    FTemplateThumbnails = new TCollageThumbnails(QSize(KTemplateThumb, KTemplateThumb), this);
    FTemplates = FTemplateThumbnails->NewList(page, QStringLiteral("ListTemplates"));
    connect(FTemplateThumbnails, &TCollageThumbnails::Ready, this,
            [this](const QString& AFile, const QImage& AImage, const QString&) {
                if (AImage.isNull())
                    return;
                // All items are searched because the list may have been refilled since the
                // request; a null image leaves the placeholder.
                for (int i = 0; i < FTemplates->count(); ++i)
                    if (FTemplates->item(i)->data(KFileRole).toString() == AFile)
                        FTemplates->item(i)->setIcon(QIcon(QPixmap::fromImage(AImage)));
            });
    // FillTemplates' reselection on entering the page also lands here, so the kept template is
    // read again; away from the page only the buttons change.
    connect(FTemplates, &QListWidget::itemSelectionChanged, this, [this] {
        // The chosen template shows on the preview at once.
        if (CurrentPage() == wpTemplate && FTemplates->currentItem()) {
            TemplateChosen();
            PreviewLater();
        }
        UpdateButtons();
    });
    // Next makes its own checks, so a double click does nothing while Next is disabled.
    connect(FTemplates, &QListWidget::itemDoubleClicked, this, &TWWizardGenerateCollage::Next);
    FDeleteTemplate = new QAction(QStringLiteral("Удалить"), FTemplates);
    FDeleteTemplate->setObjectName(QStringLiteral("ActionDeleteTemplate"));
    FTemplates->addAction(FDeleteTemplate);
    // The delete action shows on a right click; UpdateButtons enables it only for the user's own
    // templates.
    FTemplates->setContextMenuPolicy(Qt::ActionsContextMenu);
    connect(FDeleteTemplate, &QAction::triggered, this, &TWWizardGenerateCollage::DeleteTemplate);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(Title(page, QStringLiteral("Выберите шаблон:")));
    layout->addWidget(FTemplates, 1);
    FPages->insertWidget(wpTemplate, page);
}

void TWWizardGenerateCollage::BuildGridPage()
{
    auto* page = new QWidget(FPages);
    page->setObjectName(QStringLiteral("TabSheetGrid"));
    FColumns = new QSpinBox(page);
    FColumns->setObjectName(QStringLiteral("SpinEditColumns"));
    FRows = new QSpinBox(page);
    FRows->setObjectName(QStringLiteral("SpinEditRows"));
    for (QSpinBox* spin : {FColumns, FRows})
        spin->setRange(CollageGridCountMin, CollageGridCountMax);
    FMargin = Percent(page, "SpinEditMargin", 0, 40);
    FSpacing = Percent(page, "SpinEditSpacing", 0, 20);
    FCenterGroup = new QGroupBox(QStringLiteral("Центральное фото"), page);
    FCenterGroup->setObjectName(QStringLiteral("GroupBoxCenter"));
    FCenter = new QCheckBox(QStringLiteral("Большое фото в центре"), FCenterGroup);
    FCenter->setObjectName(QStringLiteral("CheckBoxCenter"));
    FCenterWidth = Percent(FCenterGroup, "SpinEditCenterWidth", 1, 100);
    FCenterHeight = Percent(FCenterGroup, "SpinEditCenterHeight", 1, 100);
    auto* center = new QFormLayout(FCenterGroup);
    center->addRow(FCenter);
    center->addRow(QStringLiteral("Ширина:"), FCenterWidth);
    center->addRow(QStringLiteral("Высота:"), FCenterHeight);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Столбцов:"), FColumns);
    form->addRow(QStringLiteral("Строк:"), FRows);
    form->addRow(QStringLiteral("Поля страницы:"), FMargin);
    form->addRow(QStringLiteral("Промежуток между фото:"), FSpacing);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(Title(page, QStringLiteral("Настройки сетки")));
    layout->addLayout(form);
    layout->addWidget(FCenterGroup);
    layout->addStretch();
    FPages->insertWidget(wpGrid, page);

    // Reads both counts into FGridProp; while the central photo is off, its size is recomputed for
    // the new count. ShowGridProp then writes FGridProp back under FShowing, which also shows or
    // hides the centre group for the new count.
    const auto counts = [this] {
        if (FShowing)
            return;
        FGridProp.Layer.Count = {FColumns->value(), FRows->value()};
        if (!FGridProp.Layer.Center.Enable) {
            // A central photo switched off still shows a sensible size for when it is switched on.
            DefaultCollageCenterSize(PreviewProject(), FGridProp);
        }
        ShowGridProp();
        PreviewLater();
    };
    connect(FColumns, &QSpinBox::valueChanged, this, counts);
    connect(FRows, &QSpinBox::valueChanged, this, counts);
    connect(FMargin, &QDoubleSpinBox::valueChanged, this, [this](double AValue) {
        if (FShowing)
            return;
        // The one spin sets all four page margins: 5.0 gives 0.05 on every side, and ShowGridProp
        // shows the left one back.
        const float m = float(AValue / 100);
        FGridProp.Page.Margin = {m, m, m, m};
        PreviewLater();
    });
    connect(FSpacing, &QDoubleSpinBox::valueChanged, this, [this](double AValue) {
        if (FShowing)
            return;
        // The same spacing is used across and down: 2.0 gives 0.02 on both axes.
        FGridProp.Layer.Offset = {float(AValue / 100), float(AValue / 100)};
        PreviewLater();
    });
    const auto centre = [this] {
        if (FShowing)
            return;
        FGridProp.Layer.Center.Enable = FCenter->isChecked();
        // Width and height in percent of the page: 50.0 and 40.0 give a size of 0.5 by 0.4.
        FGridProp.Layer.Center.Size = {float(FCenterWidth->value() / 100), float(FCenterHeight->value() / 100)};
        PreviewLater();
    };
    connect(FCenter, &QCheckBox::toggled, this, centre);
    connect(FCenterWidth, &QDoubleSpinBox::valueChanged, this, centre);
    connect(FCenterHeight, &QDoubleSpinBox::valueChanged, this, centre);
}

void TWWizardGenerateCollage::BuildPhotoPage()
{
    auto* page = new QWidget(FPages);
    page->setObjectName(QStringLiteral("TabSheetPhotos"));
    FPhotoList = new TWCollagePhotoList(page);
    FPhotoCount = new QLabel(page);
    FPhotoCount->setObjectName(QStringLiteral("LabelPhotoCount"));
    FPhotoCount->setWordWrap(true);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(Title(page, QStringLiteral("Добавьте ваши фотографии")));
    layout->addWidget(FPhotoList, 1);
    layout->addWidget(FPhotoCount);
    // Changed refreshes the count and the Next button, which needs at least one photo.
    connect(FPhotoList, &TWCollagePhotoList::Changed, this, [this] {
        ShowPhotoCount();
        UpdateButtons();
    });
    FPages->insertWidget(wpPhotos, page);
}

void TWWizardGenerateCollage::BuildEffectPage()
{
    auto* page = new QWidget(FPages);
    page->setObjectName(QStringLiteral("TabSheetEffect"));
    FContureGrid = new QCheckBox(QStringLiteral("Рамка вокруг фото"), page);
    FContureGrid->setObjectName(QStringLiteral("CheckBoxContureGrid"));
    FContureSizeGrid = Track(page, "TrackBarContureSizeGrid", 0, 10);
    FContureColorGrid = ColourButton(page, "ButtonContureColorGrid");
    FShadow = new QCheckBox(QStringLiteral("Тень"), page);
    FShadow->setObjectName(QStringLiteral("CheckBoxShadowGrid"));
    // ReadEffect divides the shadow tracks by 10, so their 0 to 25 give 0.0 to 2.5.
    FShadowSize = Track(page, "TrackBarShadowSizeGrid", 0, 25);
    FShadowSmooth = Track(page, "TrackBarShadowSmoothGrid", 0, 25);
    FShadowAngle = Track(page, "TrackBarShadowAngleGrid", -180, 180);
    FShadowColor = ColourButton(page, "ButtonShadowColorGrid");
    FShuffle = new QPushButton(QStringLiteral("Перемешать"), page);
    FShuffle->setObjectName(QStringLiteral("ButtonShuffle"));
    FSaveTemplate = new QPushButton(QStringLiteral("Сохранить как шаблон"), page);
    FSaveTemplate->setObjectName(QStringLiteral("ButtonSaveTemplate"));

    auto* form = new QFormLayout;
    form->addRow(FContureGrid);
    form->addRow(QStringLiteral("Ширина рамки:"), Labelled(FContureSizeGrid));
    form->addRow(QStringLiteral("Цвет рамки:"), FContureColorGrid);
    form->addRow(FShadow);
    form->addRow(QStringLiteral("Длина тени:"), Labelled(FShadowSize));
    form->addRow(QStringLiteral("Размытие тени:"), Labelled(FShadowSmooth));
    form->addRow(QStringLiteral("Угол тени:"), Labelled(FShadowAngle));
    form->addRow(QStringLiteral("Цвет тени:"), FShadowColor);
    auto* actions = new QHBoxLayout;
    actions->addWidget(FShuffle);
    actions->addWidget(FSaveTemplate);
    actions->addStretch();
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(Title(page, QStringLiteral("Настройки контура и тени")));
    layout->addLayout(form);
    layout->addLayout(actions);
    layout->addStretch();
    FPages->insertWidget(wpEffect, page);

    // Border and shadow changes are reapplied to the photos already placed rather than laid out
    // again, so their positions stay.
    const auto changed = [this] {
        if (FShowing)
            return;
        ReadEffect();
        ReapplyEffect();
    };
    connect(FContureGrid, &QCheckBox::toggled, this, changed);
    connect(FShadow, &QCheckBox::toggled, this, changed);
    for (QSlider* track : {FContureSizeGrid, FShadowSize, FShadowSmooth, FShadowAngle})
        connect(track, &QSlider::valueChanged, this, changed);
    // The colour goes straight into FEffect; ReadEffect never touches colours, so a picked colour
    // survives later reads.
    connect(FContureColorGrid, &QPushButton::clicked, this, [this] {
        PickColor(FContureColorGrid, FEffect.Conture.Color);
        ReapplyEffect();
    });
    connect(FShadowColor, &QPushButton::clicked, this, [this] {
        PickColor(FShadowColor, FEffect.Shadow.Color);
        ReapplyEffect();
    });
    // Rearranges the photos already on the preview page with a fresh random source each click,
    // without a new layout.
    connect(FShuffle, &QPushButton::clicked, this, [this] {
        TCollageRandom random;
        PreviewProject().BeginUpdate();
        ShuffleCollageLayers(*PreviewPage(), random);
        PreviewProject().EndUpdate(true);
        emit PreviewUpdated();
    });
    connect(FSaveTemplate, &QPushButton::clicked, this, &TWWizardGenerateCollage::SaveTemplate);
}

void TWWizardGenerateCollage::BuildMaskPage()
{
    auto* page = new QWidget(FPages);
    page->setObjectName(QStringLiteral("TabSheetMask"));
    FAngle = Track(page, "TrackBarAngle", -180, 180);
    FAmplitude = Track(page, "TrackBarAmplitude", 0, 180);
    FOffset = Track(page, "TrackBarOffset", 0, 100);
    // SetTypes lowers the minimum to 2 for a text collage; GetPictureMaskProp divides by 100, so
    // 10 makes each photo 0.1 of the page.
    FSize = Track(page, "TrackBarSize", 3, 15);
    FContureMask = new QCheckBox(QStringLiteral("Рамка вокруг фото"), page);
    FContureMask->setObjectName(QStringLiteral("CheckBoxContureMask"));
    FContureSizeMask = Track(page, "TrackBarContureSizeMask", 0, 10);
    FContureColorMask = ColourButton(page, "ButtonContureColorMask");
    FBackground = new QComboBox(page);
    FBackground->setObjectName(QStringLiteral("ComboBoxBackground"));
    // Each entry's data is its kind and path joined by a colon; ApplyBackground splits them again.
    for (const QString& file : ResourcePictures(QStringLiteral("Background"), CollagePhotoExtensions()))
        FBackground->addItem(QStringLiteral("Картинка: %1").arg(QFileInfo(file).completeBaseName()),
                             QStringLiteral("picture:") + file);
    // Found by its data "solid:" when a colour is picked, wherever it falls among the pictures and
    // gradients.
    FBackground->addItem(QStringLiteral("Сплошной цвет"), QStringLiteral("solid:"));
    for (const QString& file : ResourcePictures(QStringLiteral("Gradients"), {QStringLiteral("son")}))
        FBackground->addItem(QStringLiteral("Градиент: %1").arg(QFileInfo(file).completeBaseName()),
                             QStringLiteral("gradient:") + file);
    FBackgroundColorButton = ColourButton(page, "ButtonBackgroundColor");
    ShowSwatch(FBackgroundColorButton, FBackgroundColor);
    FProjectBackground = new QCheckBox(QStringLiteral("Использовать фон проекта"), page);
    FProjectBackground->setObjectName(QStringLiteral("CheckBoxProjectBackground"));

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Угол поворота:"), Labelled(FAngle));
    form->addRow(QStringLiteral("Разброс угла:"), Labelled(FAmplitude));
    form->addRow(QStringLiteral("Смещение:"), Labelled(FOffset));
    form->addRow(QStringLiteral("Размер фото:"), Labelled(FSize));
    form->addRow(FContureMask);
    form->addRow(QStringLiteral("Ширина рамки:"), Labelled(FContureSizeMask));
    form->addRow(QStringLiteral("Цвет рамки:"), FContureColorMask);
    auto* backgroundRow = new QHBoxLayout;
    backgroundRow->addWidget(FBackground, 1);
    backgroundRow->addWidget(FBackgroundColorButton);
    form->addRow(QStringLiteral("Фон:"), backgroundRow);
    form->addRow(FProjectBackground);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(Title(page, QStringLiteral("Изменение параметров коллажа")));
    layout->addLayout(form);
    layout->addStretch();
    FPages->insertWidget(wpMask, page);

    // Mask settings change the layout itself, so the photos are laid out again after the pause
    // rather than reapplied.
    const auto changed = [this] {
        if (FShowing)
            return;
        ReadEffect();
        PreviewLater();
    };
    for (QSlider* track : {FAngle, FAmplitude, FOffset, FSize, FContureSizeMask})
        connect(track, &QSlider::valueChanged, this, changed);
    connect(FContureMask, &QCheckBox::toggled, this, changed);
    connect(FContureColorMask, &QPushButton::clicked, this, [this] {
        PickColor(FContureColorMask, FEffect.Conture.Color);
        PreviewLater();
    });
    // Lays only the background; the photos stay where they are.
    const auto background = [this] {
        if (FShowing)
            return;
        ApplyBackground();
        PreviewProject().BeginUpdate();
        PreviewProject().EndUpdate(true);
        UpdateButtons();
    };
    connect(FBackground, &QComboBox::currentIndexChanged, this, background);
    connect(FProjectBackground, &QCheckBox::toggled, this, background);
    connect(FBackgroundColorButton, &QPushButton::clicked, this, [this, background] {
        PickColor(FBackgroundColorButton, FBackgroundColor);
        // Picking a colour always switches the choice to the solid fill so the colour is seen.
        const int solid = FBackground->findData(QStringLiteral("solid:"));
        if (FBackground->currentIndex() != solid)
            FBackground->setCurrentIndex(solid); // lays the background itself
        else
            background();
    });
}

void TWWizardGenerateCollage::BuildTextPage()
{
    auto* page = new QWidget(FPages);
    page->setObjectName(QStringLiteral("TabSheetText"));
    FText = new QLineEdit(TCollageTextMask::DefaultText(), page);
    FText->setObjectName(QStringLiteral("EditText"));
    // Letters of a longer text are too thin for photos.
    FText->setMaxLength(100);
    FBold = new QCheckBox(QStringLiteral("Жирный"), page);
    FBold->setObjectName(QStringLiteral("CheckBoxBold"));
    FBold->setChecked(true);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Текст:"), FText);
    form->addRow(FBold);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(Title(page, QStringLiteral("Изменение формы коллажа")));
    layout->addWidget(new QLabel(QStringLiteral("Фотографии лягут в буквы этого текста."), page));
    layout->addLayout(form);
    layout->addStretch();
    FPages->insertWidget(wpText, page);
    // The buttons follow every edit, since Next needs text that is not blank; an empty text keeps
    // the last preview instead of laying out nothing.
    const auto changed = [this] {
        UpdateButtons();
        if (!FShowing && !FText->text().trimmed().isEmpty())
            PreviewLater();
    };
    connect(FText, &QLineEdit::textChanged, this, changed);
    connect(FBold, &QCheckBox::toggled, this, changed);
}

// --- moving between pages ------------------------------------------------------------------------------------------

TWWizardGenerateCollage::TPage TWWizardGenerateCollage::CurrentPage() const
{
    return TPage(FPages->currentIndex());
}

void TWWizardGenerateCollage::SetTypes(TWizardGenerateCollageType AType)
{
    // Any other value is ignored and keeps the current kind.
    if (AType != wgcGrid && AType != wgcMask && AType != wgcText)
        return;
    FTypes = AType;
    // FShowing keeps the handlers from writing FEffect or scheduling previews while the controls
    // are set; ReadEffect after takes them all at once.
    FShowing = true;
    (AType == wgcGrid ? FKindGrid : AType == wgcMask ? FKindMask : FKindText)->setChecked(true);
    // The remembered values of the kind.
    const TCollageWizardSettings& w = FWizard;
    // A fresh effect drops what the other kind left, such as a shadow; colours are set from the
    // remembered values.
    FEffect = TGR32_CollageEffect();
    if (AType == wgcGrid) {
        FContureGrid->setChecked(w.ParamContureEnabledGrid);
        FContureSizeGrid->setValue(w.ParamContureSizeGrid);
        FEffect.Conture.Color = TCollageWizardSettings::ToColor32(w.ParamContureColorGrid);
        FShadow->setChecked(w.ParamShadowEnabledGrid);
        FShadowSize->setValue(w.ParamShadowSizeGrid);
        FShadowSmooth->setValue(w.ParamShadowSmoothGrid);
        FShadowAngle->setValue(w.ParamShadowAngleGrid);
        FEffect.Shadow.Color = TCollageWizardSettings::ToColor32(w.ParamShadowColorGrid);
        ShowSwatch(FContureColorGrid, FEffect.Conture.Color);
        ShowSwatch(FShadowColor, FEffect.Shadow.Color);
    } else {
        const bool text = AType == wgcText;
        // The minimum is set before the value, or a remembered text size of 2 would be raised to
        // 3.
        FSize->setMinimum(text ? 2 : 3);
        FAngle->setValue(text ? w.ParamAngleText : w.ParamAngleMask);
        FAmplitude->setValue(text ? w.ParamAmplitudeText : w.ParamAmplitudeMask);
        FOffset->setValue(text ? w.ParamOffsetText : w.ParamOffsetMask);
        FSize->setValue(text ? w.ParamSizeText : w.ParamSizeMask);
        FContureMask->setChecked(text ? w.ParamContureEnabledText : w.ParamContureEnabledMask);
        FContureSizeMask->setValue(text ? w.ParamContureSizeText : w.ParamContureSizeMask);
        FEffect.Conture.Color =
            TCollageWizardSettings::ToColor32(text ? w.ParamContureColorText : w.ParamContureColorMask);
        ShowSwatch(FContureColorMask, FEffect.Conture.Color);
    }
    FShowing = false;
    ReadEffect();
    // The mask source changes with the kind, so the next LoadMask builds it again.
    FMaskKey.clear();
}

TWWizardGenerateCollage::TPage TWWizardGenerateCollage::NextPage() const
{
    // Grid runs kind, template, grid, photos, effect; mask runs kind, template, photos, mask; text
    // runs kind, text, photos, mask. The last pages give themselves, which Next treats as nowhere
    // to go.
    switch (CurrentPage()) {
    case wpKind: return FTypes == wgcText ? wpText : wpTemplate;
    case wpTemplate: return FTypes == wgcGrid ? wpGrid : wpPhotos;
    case wpGrid:
    case wpText: return wpPhotos;
    case wpPhotos: return FTypes == wgcGrid ? wpEffect : wpMask;
    default: return CurrentPage();
    }
}

void TWWizardGenerateCollage::Next()
{
    // Next is also reached by a template double click and as the default button, so it checks the
    // button's state itself.
    if (!FNext->isEnabled() || FNext->isHidden())
        return;
    const TPage page = CurrentPage(), next = NextPage();
    if (next == page)
        return;
    switch (page) {
    case wpTemplate: TemplateChosen(); break;
    case wpPhotos:
        WaitForPhotos();
        FFileList = FPhotoList->Files();
        // A mask's cells are small: their photos are decoded from the small stand-ins.
        FPreviewFiles = FPhotoList->StandIns(FTypes != wgcGrid);
        break;
    default: break;
    }
    // A layout still waiting for its pause is made before the page changes.
    if (FPreviewTimer.isActive())
        RegeneratePreview();
    // Back pops this page, so the history follows the path the chosen kind actually took.
    FVisited.push_back(page);
    ShowPage(next);
}

void TWWizardGenerateCollage::WaitForPhotos()
{
    if (FPhotoList->Ready())
        return;
    // The stand-ins of the last photos are still being made (a camera photo takes a moment each).
    QProgressDialog progress(QStringLiteral("Подготовка фотографий..."), QString(), 0, 0, this);
    progress.setWindowTitle(QStringLiteral("Пожалуйста, подождите"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(300);
    // Blocks for at most 10 * 60 * 1000 ms, that is ten minutes.
    FPhotoList->Thumbnails().WaitForDone(10 * 60 * 1000);
}

void TWWizardGenerateCollage::Back()
{
    if (FVisited.empty())
        return;
    // The page is removed from the history, so repeated Back steps walk the path in reverse.
    const TPage page = FVisited.back();
    FVisited.pop_back();
    ShowPage(page);
}

void TWWizardGenerateCollage::ShowPage(TPage APage)
{
    // A layout pending from the old page would otherwise be made for the new one; pages that need
    // a preview make it below at once.
    FPreviewTimer.stop();
    FPages->setCurrentIndex(APage);
    switch (APage) {
    case wpTemplate: FillTemplates(); break;
    case wpGrid:
        ShowGridProp();
        RegeneratePreview();
        break;
    case wpPhotos: ShowPhotoCount(); break;
    case wpEffect:
    case wpText: RegeneratePreview(); break;
    case wpMask:
        // The project's background can be used only when the user's page has one other than plain
        // white; otherwise the box is unchecked and ApplyBackground uses the combo.
        FProjectBackground->setEnabled(FProject.ActivePage() && HasBackground(*FProject.ActivePage()));
        if (!FProjectBackground->isEnabled())
            FProjectBackground->setChecked(false);
        RegeneratePreview();
        break;
    default: break;
    }
    UpdateButtons();
}

void TWWizardGenerateCollage::UpdateButtons()
{
    const TPage page = CurrentPage();
    // The effect page ends the grid path and the mask page ends the mask and text paths.
    const bool last = page == wpEffect || page == wpMask;
    FBack->setEnabled(!FVisited.empty());
    FNext->setVisible(!last);
    bool next = true;
    if (page == wpTemplate)
        next = FTemplates->currentItem() != nullptr && !FTemplates->selectedItems().isEmpty();
    else if (page == wpPhotos)
        next = FPhotoList->List()->count() > 0;
    else if (page == wpText)
        next = !FText->text().trimmed().isEmpty();
    FNext->setEnabled(next);
    // The installation's templates stay; the user's own may go.
    const QListWidgetItem* chosen = FTemplates->currentItem();
    FDeleteTemplate->setEnabled(chosen &&
                                !TManagerFolder::Global().CheckPath(chosen->data(KFileRole).toString(), mffBase));
    FFinish->setVisible(last);
    // Finish needs the last preview to have placed at least one photo.
    FFinish->setEnabled(last && FPreviewCount > 0);
    FFinish->setDefault(last);
    FNext->setDefault(!last);
    FPreviewButton->setVisible(page == wpGrid || page == wpEffect || page == wpMask || page == wpText);
    FClearPrevious->setVisible(last);
}

// --- templates -----------------------------------------------------------------------------------------------------

void TWWizardGenerateCollage::FillTemplates()
{
    // The chosen template's path is kept so it can be chosen again after the list is rebuilt.
    const QString selected =
        FTemplates->currentItem() ? FTemplates->currentItem()->data(KFileRole).toString() : QString();
    FTemplates->clear();
    const bool grid = FTypes == wgcGrid;
    // A grid template is a .jpg thumbnail with its .son settings beside it; a mask template is any
    // picture with a photo extension.
    const QStringList files = grid ? ResourcePictures(QStringLiteral("Collage/Grid"), {QStringLiteral("jpg")})
                                   : ResourcePictures(QStringLiteral("Collage/Mask"), CollagePhotoExtensions());
    QPixmap empty(KTemplateThumb, KTemplateThumb);
    empty.fill(QColor(240, 240, 240));
    for (const QString& file : files) {
        const QFileInfo info(file);
        // A grid template is the thumbnail beside its tag file; a lone picture is none.
        if (grid &&
            !QFileInfo::exists(info.path() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral(".son")))
            continue;
        auto* item = new QListWidgetItem(QIcon(empty), info.completeBaseName(), FTemplates);
        item->setData(KFileRole, file);
        item->setToolTip(QDir::toNativeSeparators(file));
        FTemplateThumbnails->Request(file);
        // Reselecting fires the selection handler, which reads the template again on this page.
        if (file == selected)
            FTemplates->setCurrentItem(item);
    }
}

bool TWWizardGenerateCollage::DeleteTemplate()
{
    const QListWidgetItem* item = FTemplates->currentItem();
    if (!item || !FDeleteTemplate->isEnabled())
        return false;
    const QFileInfo info(item->data(KFileRole).toString());
    const QString question = QStringLiteral("Удалить шаблон") + QStringLiteral("?");
    // When the AskYesNo callback is set it answers instead of the message box.
    const bool yes = AskYesNo ? AskYesNo(this, question)
                              : QMessageBox::question(this, QStringLiteral("Внимание"), question) == QMessageBox::Yes;
    if (!yes)
        return false;
    QFile::remove(info.absoluteFilePath());
    // A grid template's .son settings file goes with its thumbnail.
    if (FTypes == wgcGrid)
        QFile::remove(info.path() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral(".son"));
    // Cleared first so FillTemplates does not look for the deleted path to reselect.
    FTemplates->setCurrentItem(nullptr);
    FillTemplates();
    UpdateButtons();
    return true;
}

void TWWizardGenerateCollage::TemplateChosen()
{
    const QListWidgetItem* item = FTemplates->currentItem();
    if (!item)
        return;
    const QFileInfo info(item->data(KFileRole).toString());
    if (FTypes == wgcGrid) {
        TGR32_CollageEffect effect;
        // A template that cannot be read leaves the settings as they were.
        if (LoadCollageGridTemplate(
                FGridProp, effect, info.path() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral(".son"))) {
            FEffect = effect;
            FShowing = true;
            FContureGrid->setChecked(effect.Conture.Enable);
            FContureSizeGrid->setValue(std::clamp(effect.Conture.Size.Left, 0, 10));
            FShadow->setChecked(effect.Shadow.Enable);
            FShadowSize->setValue(std::clamp(qRound(effect.Shadow.Length * 10), 0, 25));
            FShadowSmooth->setValue(std::clamp(qRound(effect.Shadow.Smooth * 10), 0, 25));
            FShadowAngle->setValue(std::clamp(qRound(effect.Shadow.Angle), -180, 180));
            ShowSwatch(FContureColorGrid, FEffect.Conture.Color);
            ShowSwatch(FShadowColor, FEffect.Shadow.Color);
            FShowing = false;
        }
    } else {
        // A mask template is only its picture; clearing the key makes the next preview read it
        // afresh.
        Fmaskname = info.absoluteFilePath();
        FMaskKey.clear();
    }
}

void TWWizardGenerateCollage::SaveTemplate()
{
    const QString folder =
        TManagerFolder::Global().PathCollapse(QStringLiteral("Collage/Grid/"), mffAdvance | mffOverride);
    // The name is the current time down to milliseconds, so saves in quick succession get
    // different files.
    const QString base = folder + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmsszzz"));
    // The thumbnail is the preview page as shown, at most 256 pixels a side.
    const QRect pageRect = PreviewProject().GetPageRect(-1).intersected(FView->viewport()->rect());
    const QImage thumbnail =
        FView->viewport()->grab(pageRect).toImage().scaled(256, 256, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    // The steps stop at the first failure, and a failure removes any .son already written.
    const bool saved =
        !folder.isEmpty() && QDir().mkpath(folder) &&
        SaveCollageGridTemplate(FGridProp, FEffect, base + QStringLiteral(".son")) && !thumbnail.isNull() &&
        TZelImageCodec::Encode(thumbnail.convertToFormat(QImage::Format_ARGB32), false, base + QStringLiteral(".jpg"));
    if (!saved) {
        QFile::remove(base + QStringLiteral(".son"));
        Message(QStringLiteral("Шаблон не может быть сохранен"));
    }
}

// --- settings ------------------------------------------------------------------------------------------------------

void TWWizardGenerateCollage::ShowGridProp()
{
    // Under FShowing the spins' handlers do not write half-updated values back into FGridProp.
    FShowing = true;
    const TGR32_CollageGridGenerate& g = FGridProp;
    FColumns->setValue(g.Layer.Count.x());
    FRows->setValue(g.Layer.Count.y());
    FMargin->setValue(g.Page.Margin.Left * 100.0);
    FSpacing->setValue(g.Layer.Offset.X * 100.0);
    FCenter->setChecked(g.Layer.Center.Enable);
    FCenterWidth->setValue(g.Layer.Center.Size.X * 100.0);
    FCenterHeight->setValue(g.Layer.Center.Size.Y * 100.0);
    // The central photo needs four columns or four rows.
    FCenterGroup->setVisible(g.Layer.Count.x() >= 4 || g.Layer.Count.y() >= 4);
    FShowing = false;
}

void TWWizardGenerateCollage::ReadEffect()
{
    if (FTypes == wgcGrid) {
        FEffect.Conture.Enable = FContureGrid->isChecked();
        // Track values go into the effect as they are for the border; the shadow tracks are
        // divided by 10, so 15 gives 1.5.
        FEffect.SetContureWidth(FContureSizeGrid->value());
        FEffect.Shadow.Enable = FShadow->isChecked();
        FEffect.Shadow.Length = FShadowSize->value() / 10.0f;
        FEffect.Shadow.Smooth = FShadowSmooth->value() / 10.0f;
        FEffect.Shadow.Angle = float(FShadowAngle->value());
    } else {
        // Mask and text collages get the border only.
        FEffect.Conture.Enable = FContureMask->isChecked();
        FEffect.SetContureWidth(FContureSizeMask->value());
        FEffect.Shadow.Enable = false;
    }
}

TGR32_CollageMaskGenerate TWWizardGenerateCollage::GetPictureMaskProp() const
{
    TGR32_CollageMaskGenerate mask;
    // A text collage has no mask file: LoadMask draws its mask from the text.
    mask.Name = FTypes == wgcText ? QString() : Fmaskname;
    // The tracks are percent of the page: size 10 and offset 50 give 0.1 and 0.5.
    const float size = FSize->value() / 100.0f, offset = FOffset->value() / 100.0f;
    mask.Layer.Size = {size, size};
    mask.Layer.Random.Enable = true;
    // The angle track sets the base rotation and the amplitude track how far each photo may vary
    // from it.
    mask.Layer.Random.Angle.Add = float(FAngle->value());
    mask.Layer.Random.Angle.Noise = float(FAmplitude->value());
    mask.Layer.Random.Offset = {offset, offset};
    return mask;
}

void TWWizardGenerateCollage::RememberSettings()
{
    TCollageWizardSettings& w = FWizard;
    // The kind tells Write which group of values to store; grid unless set below.
    TCollageWizardSettings::TKind kind = TCollageWizardSettings::ckGrid;
    if (FTypes == wgcGrid) {
        w.ParamContureEnabledGrid = FContureGrid->isChecked();
        w.ParamContureSizeGrid = FContureSizeGrid->value();
        w.ParamContureColorGrid = TCollageWizardSettings::ToWindowsColour(FEffect.Conture.Color);
        w.ParamShadowEnabledGrid = FShadow->isChecked();
        w.ParamShadowSizeGrid = FShadowSize->value();
        w.ParamShadowSmoothGrid = FShadowSmooth->value();
        w.ParamShadowAngleGrid = FShadowAngle->value();
        w.ParamShadowColorGrid = TCollageWizardSettings::ToWindowsColour(FEffect.Shadow.Color);
    } else {
        const bool text = FTypes == wgcText;
        kind = text ? TCollageWizardSettings::ckText : TCollageWizardSettings::ckMask;
        (text ? w.ParamAngleText : w.ParamAngleMask) = FAngle->value();
        (text ? w.ParamAmplitudeText : w.ParamAmplitudeMask) = FAmplitude->value();
        (text ? w.ParamOffsetText : w.ParamOffsetMask) = FOffset->value();
        (text ? w.ParamSizeText : w.ParamSizeMask) = FSize->value();
        (text ? w.ParamContureEnabledText : w.ParamContureEnabledMask) = FContureMask->isChecked();
        (text ? w.ParamContureSizeText : w.ParamContureSizeMask) = FContureSizeMask->value();
        (text ? w.ParamContureColorText : w.ParamContureColorMask) =
            TCollageWizardSettings::ToWindowsColour(FEffect.Conture.Color);
    }
    w.Write(FSettings, kind);
}

void TWWizardGenerateCollage::PickColor(QPushButton* AButton, TColor32& AColor)
{
    const QColor current = QColor::fromRgb(AColor | 0xFF000000u);
    // When the ChooseColor callback is set it answers instead of the colour dialog; a cancelled
    // choice leaves colour and swatch unchanged.
    const QColor chosen = ChooseColor ? ChooseColor(this, current) : QColorDialog::getColor(current, this);
    if (!chosen.isValid())
        return;
    // The stored colour is always opaque.
    AColor = TColor32(chosen.rgb()) | 0xFF000000u;
    ShowSwatch(AButton, AColor);
}

void TWWizardGenerateCollage::Message(const QString& AText)
{
    // When the ShowMessage callback is set it shows the text instead of the warning box.
    if (ShowMessage)
        ShowMessage(this, AText);
    else
        QMessageBox::warning(this, QStringLiteral("Внимание"), AText);
}

void TWWizardGenerateCollage::ShowPhotoCount()
{
    const int n = FPhotoList->List()->count();
    if (FTypes != wgcGrid) {
        FPhotoCount->setText(QStringLiteral("Добавлено изображений: ") + QString::number(n));
        return;
    }
    // The number of places the last grid preview made.
    const int count = FImageCount;
    QString text;
    if (n == 0)
        text = QStringLiteral("Рекомендуется добавить $Count$ фото.");
    else if (n < count)
        text = QStringLiteral("Рекомендуется добавить ещё $IntPhoto$ фото.");
    else if (n > count)
        text = QStringLiteral("Вы добавили $IntPhoto$ фото (рекомендовано $Count$). Пожалуйста, удалите лишние "
                              "фотографии.");
    else
        text = QStringLiteral("Вы добавили $Count$ фото (рекомендовано $Count$).");
    // With 9 places, 6 photos give "add 3 more" and 12 photos give 12 with 9 recommended;
    // $IntPhoto$ is replaced before $Count$.
    text.replace(QStringLiteral("$IntPhoto$"), QString::number(n < count ? count - n : n));
    text.replace(QStringLiteral("$Count$"), QString::number(count));
    FPhotoCount->setText(text);
}

// --- preview -------------------------------------------------------------------------------------------------------

TGR32_CoreProject& TWWizardGenerateCollage::PreviewProject() const
{
    return FView->Project();
}

TGR32_CorePage* TWWizardGenerateCollage::PreviewPage() const
{
    return FView->Project().ActivePage();
}

void TWWizardGenerateCollage::SetUpPreviewPage()
{
    TGR32_CoreProject& preview = PreviewProject();
    // The preview is rebuilt over and over, so its project records no undo history.
    preview.History().SetEnable(false);
    auto* page = new TGR32_CorePage(&preview.Pages());
    if (const TGR32_CorePage* user = FProject.ActivePage())
        page->PageFormat().Assign(&user->PageFormat());
    preview.SetActivePage(page);
    // Runs after the format is set so the layers match the new page size.
    page->ResizeLayers();
    ApplyBackground();
    FView->SetZoomFit();
}

void TWWizardGenerateCollage::ApplyBackground()
{
    TGR32_CorePage* page = PreviewPage();
    const TGR32_CorePage* user = FProject.ActivePage();
    // Without a preview page there is nothing to paint.
    if (!page)
        return;
    // A grid keeps the page's own background; so does a mask or text collage told to use it.
    if (FTypes == wgcGrid || (FProjectBackground->isChecked() && FProjectBackground->isEnabled())) {
        if (user)
            CopyCollageBackground(*user, *page);
        return;
    }
    const QString choice = FBackground->currentData().toString();
    // Only the first colon splits, so "picture:C:/x/y.jpg" gives kind "picture" and file
    // "C:/x/y.jpg".
    const QString kind = choice.section(QLatin1Char(':'), 0, 0), file = choice.section(QLatin1Char(':'), 1);
    page->SetContureEnable(false);
    if (kind == QLatin1String("picture")) {
        // The picture's filters are reset so the background shows the file as it is, stretched to
        // the page.
        page->SetFillPictureLightnessOrDarknessValue(0);
        page->SetFillPictureGaussianBlurValue(0);
        page->SetFillPictureGrayScaleFilterValue(false);
        page->SetFillPictureFromFileType(pfptStretch);
        page->FillPictureFromFile().SetName(file);
        page->SetFillType(pftPictureFromFile);
    } else if (kind == QLatin1String("gradient") && page->FillGradient().LoadSon(file)) {
        page->SetFillType(pftGradient);
    } else {
        page->SetFillSolidColor(FBackgroundColor);
        page->SetFillType(pftSolid);
    }
}

bool TWWizardGenerateCollage::LoadMask()
{
    const TGR32_CorePage* page = PreviewPage();
    const QSize area = page->GetSize();
    const bool text = FTypes == wgcText;
    // The key joins the untrimmed text or mask path, the bold setting, the kind and the page size;
    // while it is unchanged FMask is reused.
    const QString key = QStringLiteral("%1|%2|%3|%4x%5")
                            .arg(text ? QStringLiteral("text:") + FText->text() : Fmaskname)
                            .arg(FBold->isChecked())
                            .arg(int(FTypes))
                            .arg(area.width())
                            .arg(area.height());
    if (key == FMaskKey)
        return !FMask.Empty();
    // The key is kept before loading, so a mask that fails is not loaded again until one of its
    // inputs changes.
    FMaskKey = key;
    if (text) {
        TCollageTextMask settings;
        settings.Text = FText->text().trimmed();
        settings.Bold = FBold->isChecked();
        const TGR32_PageFormat& format = page->PageFormat();
        // A non-zero orientation counts as portrait, and the canvas is sized from the page format.
        settings.Portrait = format.Orientation() != 0;
        const QSize canvas = CollageMaskCanvasSize(format.Width(), format.Height(), format.Orientation() == 0);
        FMask.SetImage(DrawCollageTextMask(settings, canvas), area);
    } else {
        FMask.Load(Fmaskname, area);
    }
    return !FMask.Empty();
}

void TWWizardGenerateCollage::PreviewLater()
{
    FPreviewTimer.start();
}

void TWWizardGenerateCollage::RegeneratePreview()
{
    // A direct call cancels any layout still pending, so it is not made twice.
    FPreviewTimer.stop();
    TGR32_CoreProject& preview = PreviewProject();
    TGR32_CorePage* page = PreviewPage();
    if (!page)
        return;
    const TPage current = CurrentPage();
    QString note;
    int made = 0;
    preview.BeginUpdate();
    // Every layer is cleared and the background laid again before a new layout.
    page->Layers().Clear();
    ApplyBackground();
    if (FTypes == wgcGrid) {
        // The settings page shows the places alone; the border page the photos with their border and shadow.
        if (current == wpGrid)
            made = GenerateCollageGrid(preview, {}, FGridProp, TGR32_CollageEffect());
        else
            made = GenerateCollageGrid(preview, FPreviewFiles, FGridProp, FEffect);
        FImageCount = made;
        note = QStringLiteral("Мест для фото: %1").arg(made);
    } else {
        // The settings the preview is made from are kept in FMaskProp, so Finish can tell whether
        // the controls have changed since.
        FMaskPropTemp = GetPictureMaskProp();
        if (LoadMask()) {
            TCollageMaskOptions options;
            options.Mask = &FMask;
            made = GenerateCollageMask(preview, FPreviewFiles, FMaskPropTemp, FEffect, options);
            if (made == 0)
                note = FTypes == wgcText ? QStringLiteral("В тексте нет места для фото: выберите размер фото меньше.")
                                         : QStringLiteral("В маске нет тёмных мест: фото ставить некуда. Выберите "
                                                          "другую маску.");
            else if (made >= TGR32_CorePage::MaxLayers)
                note = QStringLiteral("На странице не больше %1 фото; остальные места пусты.")
                           .arg(TGR32_CorePage::MaxLayers);
            else
                note = QStringLiteral("Мест для фото: %1").arg(made);
        } else {
            note = FTypes == wgcText ? QStringLiteral("Введите текст.")
                                     : QStringLiteral("Маску не удалось прочитать: %1").arg(FMask.Error());
        }
        FMaskProp = FMaskPropTemp;
    }
    preview.EndUpdate(true);
    // FPreviewCount gates the Finish button and Finish itself.
    FPreviewCount = made;
    FPreviewNote->setText(note);
    UpdateButtons();
    emit PreviewUpdated();
}

void TWWizardGenerateCollage::ReapplyEffect()
{
    // Only the effect page reapplies; the mask page lays the photos out again instead.
    if (CurrentPage() != wpEffect || !PreviewPage())
        return;
    PreviewProject().BeginUpdate();
    ReapplyCollageEffect(*PreviewPage(), FEffect);
    PreviewProject().EndUpdate(true);
    emit PreviewUpdated();
}

// --- applying ------------------------------------------------------------------------------------------------------

bool TWWizardGenerateCollage::Finish()
{
    const TPage page = CurrentPage();
    if (page != wpEffect && page != wpMask)
        return false;
    TGR32_CorePage* target = FProject.ActivePage();
    if (!target) {
        Message(QStringLiteral("В проекте нет страницы для коллажа."));
        return false;
    }
    QProgressDialog progress(QStringLiteral("Идет генерация..."), QString(), 0, 0, this);
    progress.setWindowTitle(QStringLiteral("Пожалуйста, подождите"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(0);
    progress.show();
    // Input events are left out so the progress dialog paints before the blocking work without
    // clicks reaching the wizard.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    // The preview must be what the controls say: a layout still waiting, or a mask collage whose settings changed
    // since, is made now.
    if (FPreviewTimer.isActive() || (FTypes != wgcGrid && GetPictureMaskProp() != FMaskProp))
        RegeneratePreview();
    // With nothing placed, the preview note already says why.
    if (FPreviewCount == 0) {
        progress.close();
        Message(FPreviewNote->text());
        return false;
    }
    if (FTypes == wgcGrid)
        ReapplyCollageEffect(*PreviewPage(), FEffect);
    // The user's layers show the photos themselves, not the preview's stand-ins.
    QHash<QString, QString> photos;
    for (int i = 0; i < FPreviewFiles.size() && i < FFileList.size(); ++i)
        photos.insert(FPreviewFiles[i], FFileList[i]);
    try {
        // An exception from ApplyCollage is shown with its text and keeps the wizard open.
        FAppliedCount =
            ApplyCollage(*PreviewPage(), *target,
                         {.ClearPrevious = FClearPrevious->isChecked(),
                          .CopyBackground = FTypes != wgcGrid,
                          .PictureName = [&photos](const QString& AName) { return photos.value(AName, AName); }});
    } catch (const std::exception& AError) {
        progress.close();
        Message(QStringLiteral("Коллаж не удалось создать: %1").arg(QString::fromUtf8(AError.what())));
        return false;
    }
    // Registry errors only lose the remembered values.
    RememberSettings();
    progress.close();
    accept();
    return true;
}

bool TWWizardGenerateCollage::ExecuteShow()
{
    // True only when the wizard was accepted and ApplyCollage placed at least one layer.
    return exec() == QDialog::Accepted && FAppliedCount > 0;
}

QStringList TWWizardGenerateCollage::PagePhotos(const TGR32_CorePage& APage)
{
    QStringList photos;
    const TGR32_LayerCollection& layers = APage.Layers();
    const int last = layers.Count() - 1;
    // Walks from the top layer down, looking at most KPagePhotosMax layers and keeping at most
    // that many photos: with 150 layers only indices 149 to 50 are looked at.
    for (int i = last; i >= 0 && last - i < KPagePhotosMax && photos.size() < KPagePhotosMax; --i) {
        // Layers that are not pictures, deleted or hidden are skipped.
        const auto* layer = dynamic_cast<const TGR32_PictureLayer*>(layers.Items(i));
        if (!layer || layer->Deleted() || !layer->Visible())
            continue;
        const QString name = QDir::fromNativeSeparators(layer->Picture().Name());
        // An empty photo slot is no photo.
        if (name.isEmpty() || name.endsWith(QStringLiteral("Image/Blank.png"), Qt::CaseInsensitive))
            continue;
        // An empty collapsed path is skipped and a repeated one kept only once, at its topmost
        // place.
        const QString file = TManagerFolder::Global().PathCollapse(name, mffTemp | mffAdvance | mffBase);
        if (!file.isEmpty() && !photos.contains(file))
            photos << file;
    }
    return photos;
}

bool TWWizardGenerateCollage::Execute(QWidget* AParent, TGR32_CoreProject& AProject)
{
    // Checked before anything is built, since the preview and Finish both need the user's active
    // page.
    if (!AProject.ActivePage()) {
        QMessageBox::information(AParent, QStringLiteral("Коллаж"),
                                 QStringLiteral("В проекте нет страницы для коллажа."));
        return false;
    }
    // The wizard reads these settings when built and writes them back on a successful Finish.
    QSettings settings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Vorlane"),
                       QStringLiteral("Plimsor"));
    TWWizardGenerateCollage dialog(AProject, settings, AParent);
    // The list starts with the photos already on the active page.
    dialog.PhotoList()->AddFiles(PagePhotos(*AProject.ActivePage()));
    return dialog.ExecuteShow();
}
