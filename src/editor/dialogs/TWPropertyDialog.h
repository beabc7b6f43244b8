#pragma once

#include <QDialog>
#include <QList>
#include <QTimer>

class QLabel;
class TGR32_CoreLayer;
class TGR32_CoreProject;

// What every layer property dialog shares: the controls change the layer while the dialog is open, so that the
// editing area shows the result at once, and everything changed becomes one undo step on OK and nothing on Cancel.
//
// A control that changes calls QueueChange(code): the debounce timer restarts and the code joins the pending list
// (a code already pending is not added again; the first stays). Each tick applies the first pending code through
// ApplyChange (or all of them with ApplyAllAtOnce), then AfterChange; when the list is empty every control is filled
// again from the layer (ExecuteRefresh(false)) and the page is drawn. Closing the dialog in any way applies what is
// still pending first. The whole time one history change is open: OK closes it as done, Cancel, closing the window
// or an exception as not done, which puts every property back at once.
//
// Use: a dialog derives, builds its controls in its constructor and calls QueueChange from their signals (guarded by
// Refreshing(), which is true while ExecuteRefresh fills them). Execute(layer) runs it modally. Tests drive it
// without a nested event loop: Begin(layer), change widgets, TickNow() or FlushPending(), Finish(true/false).
class TWPropertyDialog : public QDialog
{
    Q_OBJECT
public:
    // AProject: the project of the layers it will edit; AIntervalMs: the debounce interval.
    TWPropertyDialog(TGR32_CoreProject& AProject, int AIntervalMs, QWidget* AParent = nullptr);
    ~TWPropertyDialog() override;

    // Begin, exec, Finish: true when confirmed. An exception thrown while applying ends the change as not done.
    bool Execute(TGR32_CoreLayer& ALayer);
    // Keeps the layer, opens the history change, fills the controls (ExecuteRefresh(true)) and empties the pending
    // list.
    void Begin(TGR32_CoreLayer& ALayer);
    // Applies what is pending (unless AOk is false and applying failed), closes the history change (done when AOk)
    // and forgets the layer. Returns AOk. Safe to call twice.
    bool Finish(bool AOk);
    bool Active() const { return FLayer != nullptr; }

    TGR32_CoreLayer* Layer() const { return FLayer; }
    TGR32_CoreProject& Project() const { return FProject; }

    // A control changed: restarts the timer and adds ACode to the pending list.
    void QueueChange(int ACode);
    // Stops the timer without applying (a track bar held down queues its code only on release).
    void HoldChanges() { FTimer.stop(); }
    // One tick now, as the timer would (tests; nothing when nothing is pending).
    void TickNow();
    // Ticks until nothing is pending.
    void FlushPending();
    const QList<int>& PendingCodes() const { return FTimerTags; }
    QTimer& Timer() { return FTimer; }

    // The hint "Недопустимое значение" beside AEdit (hidden again after a few seconds or at the next change).
    void ShowInvalidHint(QWidget* AEdit);
    void HideInvalidHint();
    bool InvalidHintVisible() const;
    QWidget* InvalidHintTarget() const { return FHintTarget; }

protected:
    // Applies one change code to the layer.
    virtual void ApplyChange(int ACode) = 0;
    // Fills every control from the layer; AFirst on opening.
    virtual void ExecuteRefresh(bool AFirst) = 0;
    // After each applied code (the picture dialog sets the location again here).
    virtual void AfterChange() {}
    // Before the change is closed (timers of its own to flush).
    virtual void BeforeFinish(bool /*AOk*/) {}
    // True: one tick applies every pending code (dialogs whose codes do not depend on each other's order).
    void SetApplyAllAtOnce(bool AValue) { FApplyAll = AValue; }
    // True while ExecuteRefresh fills the controls: control signals then queue nothing.
    bool Refreshing() const { return FRefreshing > 0; }
    // ExecuteRefresh with Refreshing() true.
    void Refresh(bool AFirst);
    // Draws the page now with what was applied.
    void RenderPage();

    void done(int AResult) override;

private:
    void Tick();

    TGR32_CoreProject& FProject;
    TGR32_CoreLayer* FLayer = nullptr;
    QList<int> FTimerTags;
    QTimer FTimer;
    QTimer FHintTimer;
    QLabel* FHint = nullptr;
    QWidget* FHintTarget = nullptr;
    int FRefreshing = 0;
    bool FApplyAll = false;
    bool FChangeOpen = false;
    bool FFailed = false;
};
