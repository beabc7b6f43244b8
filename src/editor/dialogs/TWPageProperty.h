#pragma once

#include <QColor>
#include <QDialog>

#include <functional>
#include <optional>

class QCheckBox;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QPushButton;
class QSlider;
class QTimer;
class QToolButton;
class TGR32_CorePage;
class TGR32_CoreProject;

// "Свойства страницы": the page's decorative frame and its contour line, applied live. The whole dialog is one
// history step of the page's project: OK keeps it, Cancel (or closing the window) takes everything back at once.
//
// A control change waits 500 ms for the next change of the same control; a change of another control applies the
// waiting one at once, and the one waiting when OK is pressed is applied before the step is kept.
//
// Frames are listed from the resource folders' "FramePages/Fragments" ("Классические") and "FramePages/Full"
// ("Лёгкие"): each picture there with a frame description of the same base name and ".son" beside it. Frames the
// user added (outside the installation) can be deleted, but only while the open project uses none of their files.
class TWPageProperty : public QDialog
{
    Q_OBJECT
public:
    enum TCode {
        pcNone = 0,
        pcContureEnable = 100,
        pcContureColor = 101,
        pcContureSize = 102,
        pcFrameEnable = 200,
        pcFrameSize = 201,
        pcFrameChoose = 202,
        pcForeground = 203,
    };

    explicit TWPageProperty(QWidget* AParent = nullptr);
    ~TWPageProperty() override;

    // Begin, the modal loop, Finish: true unless cancelled.
    bool ExecuteShow(TGR32_CorePage& APage);
    // Fills the controls from the page and opens the history step.
    void Begin(TGR32_CorePage& APage);
    // Applies what is still waiting, then closes the step: kept (AAccepted) or taken back.
    bool Finish(bool AAccepted);

    // Restarts the timer with the code (a different code waiting is applied first).
    void QueueChange(int ACode);
    int PendingCode() const { return FPending; }
    // Applies the waiting change at once (tests; the timer does it otherwise).
    void TickNow();

    // Shows the classic (true) or the light frames.
    void ShowFrames(bool AClassic);
    // Deletes the frame of the list's row (asked first); false when it was kept.
    bool DeleteFrame(int ARow);
    // Whether the row's frame may be deleted: it lies outside the installation's folders.
    bool CanDeleteFrame(int ARow) const;

    // How a colour is chosen; tests replace it (the colour dialog otherwise).
    std::function<std::optional<QColor>(const QColor& AInitial)> ChooseColor;

    QCheckBox* ContureBox() const { return FContureEnable; }
    QPushButton* ContureColorButton() const { return FContureColor; }
    QSlider* ContureSizeSlider() const { return FContureSize; }
    QCheckBox* FrameBox() const { return FFrameEnable; }
    QSlider* FrameSizeSlider() const { return FFrameSize; }
    QToolButton* ClassicButton() const { return FClassic; }
    QToolButton* LightButton() const { return FLight; }
    QListWidget* FrameList() const { return FFrames; }
    QMenu* FrameMenu() const { return FFrameMenu; }
    QCheckBox* ForegroundBox() const { return FForeground; }
    QPushButton* OkButton() const { return FOk; }
    QPushButton* CancelButton() const { return FCancel; }

protected:
    void closeEvent(QCloseEvent* AEvent) override;

private:
    void ApplyPending(bool ARefresh);
    void ApplyChange(int ACode);
    void ExecuteRefresh(bool AFirst);
    void ChangeColor();
    void FrameClicked(QListWidgetItem* AItem);
    QString FrameDescription(int ARow) const;

    TGR32_CorePage* FPage = nullptr;
    TGR32_CoreProject* FProject = nullptr;
    bool FChangeOpen = false;
    bool FSuspended = false;
    int FPending = pcNone;
    QColor FChosenColor;
    QString FChosenFrame;
    bool FClassicShown = true;

    QCheckBox* FContureEnable;
    QPushButton* FContureColor;
    QSlider* FContureSize;
    QCheckBox* FFrameEnable;
    QSlider* FFrameSize;
    QToolButton* FClassic;
    QToolButton* FLight;
    QListWidget* FFrames;
    QMenu* FFrameMenu;
    QAction* FRefreshAction;
    QAction* FDeleteAction;
    QCheckBox* FForeground;
    QPushButton* FOk;
    QPushButton* FCancel;
    QTimer* FTimer;
};
