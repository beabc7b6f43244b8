#pragma once

#include "TZelFilterSettings.h"

#include <QColor>
#include <QDialog>
#include <QImage>
#include <QMap>
#include <QTimer>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSlider;
class QTabWidget;
class TGR32_CoreFilter;
class TGR32_FilterCollection;
class TGR32_HistoryChange;

// "Настройки фильтра - <name>": the settings of one filter of a layer's list. The gallery shows the saved presets of
// the filter's class, each drawn on the layer's own photo (or the folder's sample picture) by a worker thread at
// thumbnail size, so the dialog answers at once and the thumbnails arrive one by one; choosing one copies it into
// the filter. The settings tab of the class edits the filter directly (applied 500 ms after the last move) and saves
// it as a new preset or into the preset being changed; the user's presets of a class live in one file of the user's
// "Filter" folder and may be deleted, the installation's may not.
//
// Every change to the filter while the dialog is open is one change of its history: Cancel puts the filter (and the
// tone filter that the contrast and saturation classes set) back exactly as it was.
class TWFilterProperty : public QDialog
{
    Q_OBJECT
public:
    static constexpr int ThumbnailSide = 96;
    static constexpr int TimerMs = 500;

    explicit TWFilterProperty(QWidget* AParent = nullptr);
    ~TWFilterProperty() override;

    // False only when the dialog was cancelled; true when confirmed or not shown at all (an auto-contrast filter is
    // just switched on; a class without settings is left alone). APhoto: the image the thumbnails show (the layer's
    // photo or clipart); empty: each folder's "Preview/Preview.jpg".
    bool ExecuteShow(TGR32_CoreFilter* AFilter, const QString& APhoto = QString());

    // The modal run split for tests: Begin prepares (false: nothing to show, ExecuteShow answers true); Finish ends
    // the history change, applying on AOk.
    bool Begin(TGR32_CoreFilter* AFilter, const QString& APhoto);
    bool Finish(bool AOk);
    static std::function<bool(TWFilterProperty&)>& TestRun();
    // Set by tests: stands in for the colour dialog.
    static std::function<std::optional<QColor>(const QColor&)>& TestColor();

    // Applies every pending change now (what the timer would do).
    void TickNow();
    bool Pending() const { return FTimer.isActive(); }
    // The worker has drawn every thumbnail of the last gallery fill.
    bool ThumbnailsDone() const { return FThumbsLeft == 0; }
    int ThumbnailsLeft() const { return FThumbsLeft; }
    bool Saved() const { return FSaved; }
    int EditIndex() const { return FIndex; }
    const ZelFilterSettings::TPresetList& Presets() const { return FPresets; }

    QTabWidget* Tabs() const { return FTabs; }
    QListWidget* Gallery() const { return FGallery; }
    QPushButton* CreateButton() const { return FCreate; }
    QPushButton* EditButton() const { return FEdit; }
    QPushButton* DeleteButton() const { return FDelete; }
    QPushButton* SaveButton() const { return FFilterSave; }
    QLineEdit* NameEdit() const { return FName; }
    QPushButton* OkButton() const { return FOk; }
    QPushButton* CancelButton() const { return FCancel; }
    // The control of a change code (a QSlider, QCheckBox or colour QPushButton), or null.
    QWidget* Control(int ACode) const { return FControls.value(ACode); }

    // Refills the gallery from the preset files and starts the thumbnails.
    void FillGallery();

signals:
    void ThumbnailsReady();

private:
    void BuildSettings(const QString& AClassName);
    void ShowValues();
    void UpdateButtons();
    // The selected preset when it is the user's (the installation's are not changed or deleted), else -1.
    int SelectedOwnPreset() const;
    void QueueChange(int ACode);
    void ApplyCode(int ACode);
    void PresetChosen();
    void CreatePreset();
    void EditPreset();
    void SavePreset();
    void DeletePreset();
    void StopWorker();
    void ThumbnailArrived(int AGeneration, int AIndex, const QImage& AImage);
    std::optional<QColor> ChooseColor(const QColor& AInitial);

    TGR32_CoreFilter* FFilter = nullptr;
    QString FPhoto;
    ZelFilterSettings::TPresetList FPresets;
    int FIndex = -1;
    bool FSaved = true;
    QString FBaseTitle;
    // The filter (and its list's tone filter) as they were at opening, for a Cancel without a history.
    std::unique_ptr<TGR32_FilterCollection> FOriginal;
    std::unique_ptr<TGR32_HistoryChange> FChange;

    QTimer FTimer;
    QList<int> FTimerCodes;

    std::thread FWorker;
    std::shared_ptr<std::atomic<bool>> FStop;
    int FGeneration = 0;
    int FThumbsLeft = 0;

    QTabWidget* FTabs = nullptr;
    QWidget* FFilterTab = nullptr;
    QListWidget* FGallery = nullptr;
    QPushButton* FCreate = nullptr;
    QPushButton* FEdit = nullptr;
    QPushButton* FDelete = nullptr;
    QPushButton* FFilterSave = nullptr;
    QLineEdit* FName = nullptr;
    QPushButton* FOk = nullptr;
    QPushButton* FCancel = nullptr;
    QMap<int, QWidget*> FControls;
};
