/*
 * Provides the dialog that edits one filter's settings. It has a gallery tab of presets with
 * thumbnails rendered in the background, and a settings tab built per filter class from Params.
 * ExecuteShow runs Begin, which snapshots the filter, opens a history change and builds the
 * controls; then the dialog; then StopWorker; then Finish, which commits or rolls back. Control
 * edits queue their parameter codes, and a single-shot timer applies them together in TickNow
 * between Changing and Changed. FillGallery reloads FPresets and starts one worker thread that
 * renders thumbnails from copies and posts each result back, tagged with FGeneration, so results
 * from an earlier fill are dropped.
 */
#include "TWFilterProperty.h"

#include "TGR32_AutoContrastFilter.h"
#include "TGR32_BCSCorrectFilter.h"
#include "TGR32_CoreFilter.h"
#include "TGR32_FilterCollection.h"
#include "TGR32_HistoryChange.h"
#include "TLangWidgets.h"
#include "TMessageCatalog.h"
#include "TZelColorDialog.h"
#include "TZelDialogParts.h"
#include "TZelMessageBox.h"
#include "TZelSon.h"

#include <QCheckBox>
#include <QDir>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QSlider>
#include <QTabWidget>
#include <QVBoxLayout>

#include <vector>

using namespace ZelFilterSettings;

namespace {

// Each gallery item stores its index into FPresets under this role. Selection handlers read it
// rather than relying on the row.
constexpr int KIndexRole = Qt::UserRole + 1;

// A filter list rebuilt from another's tags: a copy with no history, for a worker thread to run.
std::unique_ptr<TGR32_FilterCollection> CopyList(const TGR32_FilterCollection& ASource)
{
    // The round trip through tags produces a list that shares no objects with the source.
    TZelSon son;
    ASource.SaveSonTags(son.Root());
    auto copy = std::make_unique<TGR32_FilterCollection>();
    copy->LoadSonTags(son.Root());
    return copy;
}

// The alpha channel is forced to opaque, so a colour stored with zero alpha still shows in the
// swatch.
QIcon Swatch(TColor32 AColor)
{
    QPixmap pixmap(18, 18);
    pixmap.fill(QColor::fromRgb(AColor | 0xFF000000u));
    return QIcon(pixmap);
}

// Fills each gallery item until its thumbnail arrives. An item whose thumbnail comes back null
// keeps it.
QIcon Placeholder()
{
    QPixmap pixmap(TWFilterProperty::ThumbnailSide, TWFilterProperty::ThumbnailSide);
    pixmap.fill(Qt::lightGray);
    return QIcon(pixmap);
}

} // namespace

// The hook is a function-local static and empty by default. When set, ExecuteShow calls it instead
// of exec and treats its return value as OK.
std::function<bool(TWFilterProperty&)>& TWFilterProperty::TestRun()
{
    static std::function<bool(TWFilterProperty&)> run;
    return run;
}

// When set, ChooseColor returns this hook's answer instead of opening the colour dialog.
std::function<std::optional<QColor>(const QColor&)>& TWFilterProperty::TestColor()
{
    static std::function<std::optional<QColor>(const QColor&)> color;
    return color;
}

// Only the gallery tab is built here. The settings tab depends on the filter's class and is added
// in Begin.
TWFilterProperty::TWFilterProperty(QWidget* AParent) : QDialog(AParent)
{
    setObjectName(QStringLiteral("WFilterProperty"));
    setWindowTitle(QStringLiteral("Настройки фильтра"));

    FTabs = new QTabWidget(this);
    FTabs->setObjectName(QStringLiteral("PageControl"));
    auto* gallery = new QWidget(FTabs);
    gallery->setObjectName(QStringLiteral("TabSheetGallery"));
    FGallery = new QListWidget(gallery);
    FGallery->setObjectName(QStringLiteral("WGalerryImages"));
    FGallery->setViewMode(QListView::IconMode);
    FGallery->setIconSize(QSize(ThumbnailSide, ThumbnailSide));
    FGallery->setResizeMode(QListView::Adjust);
    FGallery->setMovement(QListView::Static);
    FGallery->setSpacing(4);
    FGallery->setSelectionMode(QAbstractItemView::SingleSelection);
    FCreate = new QPushButton(QStringLiteral("Создать"), gallery);
    FCreate->setObjectName(QStringLiteral("ButtonCreate"));
    FEdit = new QPushButton(QStringLiteral("Изменить"), gallery);
    FEdit->setObjectName(QStringLiteral("ButtonEdit"));
    FDelete = new QPushButton(QStringLiteral("Удалить"), gallery);
    FDelete->setObjectName(QStringLiteral("ButtonDelete"));
    auto* galleryButtons = new QHBoxLayout;
    galleryButtons->addWidget(FCreate);
    galleryButtons->addWidget(FEdit);
    galleryButtons->addWidget(FDelete);
    galleryButtons->addStretch();
    auto* galleryLayout = new QVBoxLayout(gallery);
    galleryLayout->addWidget(FGallery, 1);
    galleryLayout->addLayout(galleryButtons);
    FTabs->addTab(gallery, QStringLiteral("Галерея"));

    ZelOkCancelButtons(this, FOk, FCancel);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(FOk);
    buttons->addWidget(FCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(FTabs, 1);
    layout->addLayout(buttons);

    // The timer is single-shot and restarted by every QueueChange, so queued changes are applied
    // TimerMs after the last one.
    FTimer.setSingleShot(true);
    FTimer.setInterval(TimerMs);
    connect(&FTimer, &QTimer::timeout, this, &TWFilterProperty::TickNow);
    connect(FOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(FCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(FGallery, &QListWidget::itemSelectionChanged, this, &TWFilterProperty::PresetChosen);
    // A double-click confirms only when the current item is actually selected.
    connect(FGallery, &QListWidget::itemDoubleClicked, this, [this] {
        if (FGallery->currentItem() && FGallery->currentItem()->isSelected())
            accept();
    });
    connect(FCreate, &QPushButton::clicked, this, &TWFilterProperty::CreatePreset);
    connect(FEdit, &QPushButton::clicked, this, &TWFilterProperty::EditPreset);
    connect(FDelete, &QPushButton::clicked, this, &TWFilterProperty::DeletePreset);
    resize(560, 480);
}

// Joins the worker so that the thread never outlives the dialog it posts to.
TWFilterProperty::~TWFilterProperty()
{
    StopWorker();
}

// Creates one control per parameter: a check box, a colour button or a slider. Each is stored in
// FControls under its code and queues that code when used. A colour button only queues; the colour
// dialog itself opens at the tick, in ApplyCode.
void TWFilterProperty::BuildSettings(const QString& AClassName)
{
    FFilterTab = new QWidget(FTabs);
    FFilterTab->setObjectName(QStringLiteral("TabSheetSettings"));
    auto* form = new QFormLayout(FFilterTab);
    for (const TParam& param : Params(AClassName)) {
        const QString code = QString::number(param.Code);
        QWidget* control = nullptr;
        if (param.Kind == TParam::pkCheck) {
            auto* box = new QCheckBox(param.Caption, FFilterTab);
            box->setObjectName(QStringLiteral("CheckBox") + code);
            connect(box, &QCheckBox::toggled, this, [this, c = param.Code] { QueueChange(c); });
            form->addRow(box);
            control = box;
        } else {
            auto* label = new QLabel(param.Caption, FFilterTab);
            label->setObjectName(QStringLiteral("Label") + code);
            if (param.Kind == TParam::pkColor) {
                auto* button = new QPushButton(QStringLiteral("Выбрать"), FFilterTab);
                button->setObjectName(QStringLiteral("ButtonColor") + code);
                connect(button, &QPushButton::clicked, this, [this, c = param.Code] { QueueChange(c); });
                control = button;
            } else {
                auto* slider = new QSlider(Qt::Horizontal, FFilterTab);
                slider->setObjectName(QStringLiteral("TrackBar") + code);
                slider->setRange(param.Min, param.Max);
                // The page step is a tenth of the range, at least 1. For example, 0..200 gives 20,
                // while 0..5 gives 0, which is raised to 1.
                slider->setPageStep(std::max(1, (param.Max - param.Min) / 10));
                connect(slider, &QSlider::valueChanged, this, [this, c = param.Code] { QueueChange(c); });
                control = slider;
            }
            form->addRow(label, control);
        }
        FControls.insert(param.Code, control);
    }
    FName = new QLineEdit(FFilterTab);
    FName->setObjectName(QStringLiteral("EditPresetName"));
    FName->setMaxLength(100);
    auto* nameLabel = new QLabel(QStringLiteral("Название"), FFilterTab);
    nameLabel->setObjectName(QStringLiteral("LabelPresetName"));
    form->addRow(nameLabel, FName);
    FFilterSave = new QPushButton(QStringLiteral("Сохранить"), FFilterTab);
    FFilterSave->setObjectName(QStringLiteral("ButtonSave"));
    form->addRow(FFilterSave);
    connect(FFilterSave, &QPushButton::clicked, this, &TWFilterProperty::SavePreset);
    // A new name alone is a change worth saving.
    connect(FName, &QLineEdit::textEdited, this, [this] {
        FSaved = false;
        UpdateButtons();
    });
    FTabs->addTab(FFilterTab, QStringLiteral("Расширенная настройка"));
}

// Returns false when there is nothing to show: a null filter, auto-contrast (which is switched on
// instead), or a class without settings. ExecuteShow then skips the dialog.
bool TWFilterProperty::Begin(TGR32_CoreFilter* AFilter, const QString& APhoto)
{
    if (!AFilter)
        return false;
    if (auto* autoContrast = dynamic_cast<TGR32_AutoContrastFilter*>(AFilter)) {
        // Nothing to set: choosing it means switching it on.
        autoContrast->SetEnable(true);
        return false;
    }
    const QString className = AFilter->ClassName();
    if (!HasSettings(className))
        return false;
    FFilter = AFilter;
    FPhoto = APhoto;
    // -1 means no preset is being edited, so saving creates a new one.
    FIndex = -1;
    FSaved = true;

    // The state to go back to: the filter and its list's tone filter (which two classes set).
    FOriginal = std::make_unique<TGR32_FilterCollection>();
    // FOriginal holds the filter at index 0 and, if present, the tone filter at index 1. Finish
    // reads them back in that order.
    TGR32_CoreFilter::CreateByName(className, FOriginal.get())->Assign(AFilter);
    if (AFilter->FilterCollection())
        if (auto* tone = AFilter->FilterCollection()->GetFilterByClass<TGR32_BCSCorrectFilter>())
            TGR32_CoreFilter::CreateByName(tone->ClassName(), FOriginal.get())->Assign(tone);
    // Every change from here until Commit belongs to this one history change.
    FChange = std::make_unique<TGR32_HistoryChange>(AFilter->History());

    BuildSettings(className);
    // Translation runs after the settings tab is built so its labels are translated too. The base
    // title is taken afterwards, in its translated form.
    TLangWidgets().TranslateForm(this);
    FBaseTitle = windowTitle();
    setWindowTitle(FBaseTitle + QStringLiteral(" - ") + AFilter->DisplayName());
    FTabs->setCurrentIndex(0);
    FillGallery();
    // Signals are not blocked here, so this selection triggers PresetChosen.
    if (FGallery->count() > 0)
        FGallery->item(0)->setSelected(true); // copies the first preset into the filter
    ShowValues();
    UpdateButtons();
    return true;
}

// The scope guard releases the change, the snapshot and the filter pointer on every path,
// including the early return. OK applies pending codes before committing.
bool TWFilterProperty::Finish(bool AOk)
{
    const auto release = qScopeGuard([this] {
        FChange.reset();
        FOriginal.reset();
        FFilter = nullptr;
    });
    if (!FFilter)
        return true;
    if (AOk) {
        TickNow();
        if (FChange)
            FChange->Commit();
        return true;
    }
    // Pending codes are dropped on Cancel so that no late tick touches the filter.
    FTimer.stop();
    FTimerCodes.clear();
    // This must be read before the reset below, which discards the change.
    const bool undone = FChange && FChange->Active();
    FChange.reset(); // not committed: every change of the dialog is undone at once
    if (!undone) {
        // No history to undo with: put the values back by hand.
        FFilter->Changing();
        FFilter->Assign(FOriginal->Filter(0));
        if (FOriginal->Count() > 1 && FFilter->FilterCollection())
            if (auto* tone = FFilter->FilterCollection()->GetFilterByClass<TGR32_BCSCorrectFilter>())
                tone->Assign(FOriginal->Filter(1));
        FFilter->Changed();
    }
    return false;
}

// Returns true when Begin declines. The worker is stopped before Finish on both paths. An
// exception from the test hook or exec rolls the dialog back, then propagates.
bool TWFilterProperty::ExecuteShow(TGR32_CoreFilter* AFilter, const QString& APhoto)
{
    if (!Begin(AFilter, APhoto))
        return true;
    try {
        const bool ok = TestRun() ? TestRun()(*this) : exec() == QDialog::Accepted;
        StopWorker();
        return Finish(ok);
    } catch (...) {
        StopWorker();
        Finish(false);
        throw;
    }
}

// Each control's signals are blocked while it is set, so showing a value does not queue it as a
// change.
void TWFilterProperty::ShowValues()
{
    if (!FFilter)
        return;
    for (auto it = FControls.cbegin(); it != FControls.cend(); ++it) {
        const QSignalBlocker block(it.value());
        if (auto* slider = qobject_cast<QSlider*>(it.value()))
            slider->setValue(Position(*FFilter, it.key()));
        else if (auto* box = qobject_cast<QCheckBox*>(it.value()))
            box->setChecked(Position(*FFilter, it.key()) != 0);
        else if (auto* button = qobject_cast<QPushButton*>(it.value()))
            button->setIcon(Swatch(Color(*FFilter, it.key())));
    }
    // The paper colour only matters while the paper is drawn.
    if (QWidget* paper = Control(301))
        paper->setEnabled(Position(*FFilter, 300) != 0);
}

// Returns -1 unless the selection maps to an in-range preset that is not Base. Base presets
// therefore cannot be edited or deleted.
int TWFilterProperty::SelectedOwnPreset() const
{
    const QList<QListWidgetItem*> selected = FGallery->selectedItems();
    const int index = selected.isEmpty() ? -1 : selected.first()->data(KIndexRole).toInt();
    return index >= 0 && index < FPresets.Count() && !FPresets.Items()[size_t(index)].Base ? index : -1;
}

// FFilterSave is null until BuildSettings has run.
void TWFilterProperty::UpdateButtons()
{
    const bool own = SelectedOwnPreset() >= 0;
    FEdit->setEnabled(own);
    FDelete->setEnabled(own);
    if (FFilterSave)
        FFilterSave->setEnabled(!FSaved);
}

void TWFilterProperty::QueueChange(int ACode)
{
    // Every control's change is kept until the tick: a quick move of a second control must not drop the first.
    if (!FTimerCodes.contains(ACode))
        FTimerCodes << ACode;
    // Restarting an active timer postpones the tick, which gathers a burst of changes into one.
    FTimer.start();
}

// The list is taken and emptied before applying. A code queued while a colour dialog is open
// restarts the timer and is applied at the next tick.
void TWFilterProperty::TickNow()
{
    FTimer.stop();
    if (!FFilter || FTimerCodes.isEmpty())
        return;
    const QList<int> codes = std::exchange(FTimerCodes, {});
    FSaved = false;
    FFilter->Changing();
    for (const int code : codes)
        ApplyCode(code);
    FFilter->Changed();
    // After an edit the filter holds a value worth confirming, even if no gallery item is
    // selected.
    FOk->setEnabled(true);
    ShowValues();
    UpdateButtons();
}

// A control that is neither a slider nor a check box is a colour button. Cancelling the colour
// dialog leaves the value unchanged.
void TWFilterProperty::ApplyCode(int ACode)
{
    QWidget* control = Control(ACode);
    if (auto* slider = qobject_cast<QSlider*>(control)) {
        SetPosition(*FFilter, ACode, slider->value());
    } else if (auto* box = qobject_cast<QCheckBox*>(control)) {
        SetPosition(*FFilter, ACode, box->isChecked() ? 1 : 0);
    } else if (control) {
        const QColor initial = QColor::fromRgb(Color(*FFilter, ACode) | 0xFF000000u);
        if (const std::optional<QColor> chosen = ChooseColor(initial))
            SetColor(*FFilter, ACode, TColor32(chosen->rgb()) | 0xFF000000u);
    }
}

std::optional<QColor> TWFilterProperty::ChooseColor(const QColor& AInitial)
{
    if (TestColor())
        return TestColor()(AInitial);
    return TZelColorDialog::Execute(this, AInitial);
}

// Copies the selected preset into the filter. An empty selection disables OK.
void TWFilterProperty::PresetChosen()
{
    const QList<QListWidgetItem*> selected = FGallery->selectedItems();
    if (selected.isEmpty()) {
        // Clicking beside the thumbnails: nothing chosen, nothing to confirm.
        FOk->setEnabled(false);
        UpdateButtons();
        return;
    }
    const int index = selected.first()->data(KIndexRole).toInt();
    if (FFilter && index >= 0 && index < FPresets.Count()) {
        FFilter->Changing();
        FFilter->Assign(FPresets.Items()[size_t(index)].Filter);
        FFilter->Changed();
        ShowValues();
    }
    FOk->setEnabled(true);
    UpdateButtons();
}

// Switches to the settings tab with an empty name. Setting FSaved to false enables the save
// button.
void TWFilterProperty::CreatePreset()
{
    FIndex = -1;
    FSaved = false;
    FName->clear();
    FTabs->setCurrentWidget(FFilterTab);
    UpdateButtons();
}

// FIndex is remembered so that SavePreset overwrites this preset and CheckName can treat its own
// name as allowed.
void TWFilterProperty::EditPreset()
{
    const int index = SelectedOwnPreset();
    if (index < 0)
        return;
    FIndex = index;
    const TGR32_CoreFilter* preset = FPresets.Items()[size_t(index)].Filter;
    FFilter->Changing();
    FFilter->Assign(preset);
    FFilter->Changed();
    FName->setText(preset->Caption());
    ShowValues();
    FTabs->setCurrentWidget(FFilterTab);
    UpdateButtons();
}

// Pending changes are applied first so that the preset stores current values. The copy lives in a
// scratch list with the new caption and is always enabled.
void TWFilterProperty::SavePreset()
{
    TickNow();
    const QString name = FName->text().trimmed();
    const QString problem = CheckName(name, FPresets, FIndex);
    if (!problem.isEmpty()) {
        TZelMessageBox::Show(this, problem, TZelMessageBox::mbOk | TZelMessageBox::mbIconWarning);
        FName->setFocus();
        return;
    }
    const QString className = FFilter->ClassName();
    TGR32_FilterCollection scratch;
    TGR32_CoreFilter* copy = TGR32_CoreFilter::CreateByName(className, &scratch);
    copy->Assign(FFilter);
    copy->SetCaption(name);
    copy->SetEnable(true);
    bool saved = false;
    if (FIndex >= 0 && FIndex < FPresets.Count()) {
        // The changed preset takes the filter's values in its place; the gallery's list is read again afterwards.
        TGR32_CoreFilter* preset = FPresets.Items()[size_t(FIndex)].Filter;
        TGR32_FilterCollection keep;
        TGR32_CoreFilter* before = TGR32_CoreFilter::CreateByName(className, &keep);
        before->Assign(preset);
        preset->Assign(copy);
        // The preset is updated in place before writing. If writing fails, its earlier values are
        // put back from the copy held in keep.
        saved = FPresets.SaveUser(className, UserFolder(), -1, nullptr);
        if (!saved)
            preset->Assign(before);
    } else {
        saved = FPresets.SaveUser(className, UserFolder(), -1, copy);
    }
    if (!saved) {
        TZelMessageBox::Show(this, TMessageCatalog::Text(QStringLiteral("LANG_FILTER_PRESET_NOT_SAVED")),
                             TZelMessageBox::mbOk | TZelMessageBox::mbIconError);
        return;
    }
    FSaved = true;
    FIndex = -1;
    // Refilling the gallery restarts the thumbnails, so the saved preset is shown with its new
    // values.
    FillGallery();
    FTabs->setCurrentIndex(0);
    UpdateButtons();
}

void TWFilterProperty::DeletePreset()
{
    const int index = SelectedOwnPreset();
    if (index < 0)
        return;
    // Passes the selected preset's index and no filter. A failure leaves the gallery as it was.
    if (!FPresets.SaveUser(FFilter->ClassName(), UserFolder(), index, nullptr)) {
        TZelMessageBox::Show(this, TMessageCatalog::Text(QStringLiteral("LANG_FILTER_PRESET_NOT_SAVED")),
                             TZelMessageBox::mbOk | TZelMessageBox::mbIconError);
        return;
    }
    FIndex = -1;
    FillGallery();
    UpdateButtons();
}

// Raises the stop flag, waits for the thread to end, and drops the flag. With no worker running,
// only the reset happens.
void TWFilterProperty::StopWorker()
{
    if (FStop)
        FStop->store(true);
    if (FWorker.joinable())
        FWorker.join();
    FStop.reset();
}

void TWFilterProperty::FillGallery()
{
    // The old thread must be joined before FWorker is assigned again, because move-assigning onto
    // a joinable std::thread calls std::terminate.
    StopWorker();
    const QString className = FFilter->ClassName();
    const QString user = UserFolder();
    FPresets.Load(className, Folders(), user);
    {
        // Signals are blocked while clearing and refilling so that PresetChosen does not fire for
        // the interim states.
        const QSignalBlocker block(FGallery);
        FGallery->clear();
        for (int i = 0; i < FPresets.Count(); ++i) {
            const TGR32_CoreFilter* preset = FPresets.Items()[size_t(i)].Filter;
            auto* item = new QListWidgetItem(Placeholder(), preset->Caption(), FGallery);
            item->setData(KIndexRole, i);
            item->setToolTip(preset->Caption());
        }
    }
    // The new generation makes thumbnails still queued from an earlier worker be ignored.
    ++FGeneration;
    FThumbsLeft = FPresets.Count();
    // With no presets there is nothing to wait for, so the signal is emitted at once.
    if (FThumbsLeft == 0) {
        emit ThumbnailsReady();
        return;
    }

    // What the worker needs, copied here: it never touches the dialog's or the layer's objects.
    struct TJob {
        QString Base;   // the picture, or empty to use the folder's sample
        QString Folder; // of the preset
        std::unique_ptr<TGR32_FilterCollection> Preset;
    };
    // Shared ownership lets the jobs outlive this call while the worker uses them.
    auto jobs = std::make_shared<std::vector<TJob>>();
    for (const TPreset& preset : FPresets.Items()) {
        TJob job;
        job.Base = FPhoto;
        job.Folder = preset.Folder;
        job.Preset = std::make_unique<TGR32_FilterCollection>();
        TGR32_CoreFilter::CreateByName(className, job.Preset.get())->Assign(preset.Filter);
        jobs->push_back(std::move(job));
    }
    std::shared_ptr<TGR32_FilterCollection> list;
    int except = -1;
    // ThumbnailBase receives a copy of the filter's own list and this filter's position in it.
    // Without a list it receives null and -1.
    if (const TGR32_FilterCollection* own = FFilter->FilterCollection()) {
        list = CopyList(*own);
        except = own->IndexOf(FFilter);
    }
    FStop = std::make_shared<std::atomic<bool>>(false);
    QPointer<TWFilterProperty> self(this);
    const int generation = FGeneration;
    // Everything is captured by value. The stop flag is checked before each job and again after
    // rendering, so StopWorker waits for at most one preset.
    FWorker = std::thread([self, jobs, list, except, generation, stop = FStop] {
        // One base per picture: the photo is decoded once at thumbnail size whatever the number of presets.
        QMap<QString, QImage> bases;
        for (size_t i = 0; i < jobs->size() && !stop->load(); ++i) {
            const TJob& job = (*jobs)[i];
            // An empty Base means the preset folder's Preview/Preview.jpg is used.
            const QString file =
                job.Base.isEmpty() ? QDir(job.Folder).filePath(QStringLiteral("Preview/Preview.jpg")) : job.Base;
            if (!bases.contains(file))
                bases.insert(file, ThumbnailBase(file, ThumbnailSide, list.get(), except));
            const QImage& base = bases[file];
            // A base that could not be made yields a null thumbnail. It is still posted, so the
            // countdown in ThumbnailArrived reaches zero.
            QImage thumb = base.isNull() ? QImage() : ApplyPreset(base, *job.Preset->Filter(0));
            if (stop->load())
                return;
            QMetaObject::invokeMethod(
                self.data(),
                [self, generation, i, thumb = std::move(thumb)] {
                    if (self)
                        self->ThumbnailArrived(generation, int(i), thumb);
                },
                Qt::QueuedConnection);
        }
    });
}

// Runs on the dialog's thread through the queued call. Results from another generation are
// discarded.
void TWFilterProperty::ThumbnailArrived(int AGeneration, int AIndex, const QImage& AImage)
{
    if (AGeneration != FGeneration)
        return;
    if (QListWidgetItem* item = FGallery->item(AIndex); item && !AImage.isNull()) {
        // Centred on a square, so that upright and lying photos line up in the grid.
        QPixmap square(ThumbnailSide, ThumbnailSide);
        square.fill(Qt::transparent);
        QPainter painter(&square);
        // Example: for a side of 100 and an image of 100 by 75, the offsets are 0 and 12.
        painter.drawImage((ThumbnailSide - AImage.width()) / 2, (ThumbnailSide - AImage.height()) / 2, AImage);
        painter.end();
        item->setIcon(QIcon(square));
    }
    // The guard keeps the count from going below zero. ThumbnailsReady fires once per fill, after
    // the last thumbnail arrives, null ones included.
    if (FThumbsLeft > 0 && --FThumbsLeft == 0)
        emit ThumbnailsReady();
}
