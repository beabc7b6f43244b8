/*
 * Implements the shared editing cycle: Begin opens one history change and fills the controls,
 * QueueChange collects change codes behind a single-shot debounce timer, Tick applies them and
 * refills the controls, and Finish flushes, calls BeforeFinish and closes the change. done() and
 * the destructor make every other way out either apply what is pending or close the change as not
 * done. Any exception while applying sets FFailed, which stops further applying, rejects the
 * dialog and ends the change as not done.
 */
#include "TWPropertyDialog.h"

#include "TGR32_CoreProject.h"
#include "TGR32_History.h"
#include "TMessageCatalog.h"
#include "TZelLog.h"
#include "TZelDialogParts.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>

TWPropertyDialog::TWPropertyDialog(TGR32_CoreProject& AProject, int AIntervalMs, QWidget* AParent)
    : QDialog(AParent), FProject(AProject)
{
    // Single-shot and restarted by every QueueChange, so a tick fires only after AIntervalMs of
    // quiet.
    FTimer.setSingleShot(true);
    FTimer.setInterval(AIntervalMs);
    connect(&FTimer, &QTimer::timeout, this, [this] { Tick(); });
    FHintTimer.setSingleShot(true);
    FHintTimer.setInterval(4000);
    connect(&FHintTimer, &QTimer::timeout, this, [this] { HideInvalidHint(); });
    FHint = new QLabel(this);
    FHint->setObjectName(QStringLiteral("WHint"));
    FHint->setStyleSheet(QStringLiteral("QLabel { background: #ffffe1; color: black; border: 1px solid #767676; "
                                        "padding: 2px; }"));
    FHint->hide();
}

TWPropertyDialog::~TWPropertyDialog()
{
    // A dialog destroyed while a change is open (an exception unwinding the caller) leaves nothing half done.
    if (FChangeOpen) {
        FChangeOpen = false;
        FProject.History().EndChange(false);
    }
}

bool TWPropertyDialog::Execute(TGR32_CoreLayer& ALayer)
{
    try {
        Begin(ALayer);
        const int result = exec();
        return Finish(result == QDialog::Accepted && !FFailed);
    } catch (...) {
        Finish(false);
        throw;
    }
}

void TWPropertyDialog::Begin(TGR32_CoreLayer& ALayer)
{
    FLayer = &ALayer;
    FFailed = false;
    FTimerTags.clear();
    FTimer.stop();
    // Records whether a change was really opened; only then is EndChange called later.
    FChangeOpen = FProject.History().BeginChange();
    Refresh(true);
}

bool TWPropertyDialog::Finish(bool AOk)
{
    // Without a Begin, or on a second call, nothing is applied and the history is left alone.
    if (!FLayer)
        return AOk;
    if (!FFailed)
        FlushPending();
    FTimer.stop();
    FTimerTags.clear();
    try {
        // A throw from BeforeFinish marks the dialog failed, so the change below ends as not done.
        BeforeFinish(AOk && !FFailed);
    } catch (const std::exception& e) {
        TZelLog::Write(QStringLiteral("TWPropertyDialog: %1").arg(QString::fromUtf8(e.what())));
        FFailed = true;
    }
    const bool ok = AOk && !FFailed;
    if (FChangeOpen) {
        FChangeOpen = false;
        FProject.History().EndChange(ok);
    }
    FLayer = nullptr;
    HideInvalidHint();
    RenderPage();
    return ok;
}

void TWPropertyDialog::QueueChange(int ACode)
{
    // Widget signals raised while ExecuteRefresh sets values queue nothing.
    if (!FLayer || Refreshing())
        return;
    HideInvalidHint();
    FTimer.stop();
    FTimerTags.append(ACode);
    FTimer.start();
}

void TWPropertyDialog::TickNow()
{
    FTimer.stop();
    Tick();
}

void TWPropertyDialog::FlushPending()
{
    // Each TickNow removes at least one code, so the loop ends; it also stops at a failure or once
    // the layer is gone.
    while (FLayer && !FFailed && !FTimerTags.isEmpty())
        TickNow();
    FTimer.stop();
}

void TWPropertyDialog::Tick()
{
    if (!FLayer || FFailed || FTimerTags.isEmpty())
        return;
    // Duplicates go; the first of each stays where it was.
    QList<int> codes;
    for (int code : std::as_const(FTimerTags))
        if (!codes.contains(code))
            codes.append(code);
    FTimerTags = codes;
    try {
        do {
            const int code = FTimerTags.takeFirst();
            ApplyChange(code);
            AfterChange();
        } while (FApplyAll && !FTimerTags.isEmpty());
        // The rest waits one more interval; controls are refilled only when the list is empty.
        if (!FTimerTags.isEmpty()) {
            FTimer.start();
            RenderPage();
            return;
        }
        Refresh(false);
    } catch (const std::exception& e) {
        TZelLog::Write(QStringLiteral("TWPropertyDialog: %1").arg(QString::fromUtf8(e.what())));
        FFailed = true;
    } catch (...) {
        TZelLog::Write(QStringLiteral("TWPropertyDialog: unknown exception"));
        FFailed = true;
    }
    if (FFailed) {
        // Whatever was applied goes back with the change; the dialog closes as cancelled.
        FTimerTags.clear();
        if (isVisible())
            QMetaObject::invokeMethod(this, [this] { reject(); }, Qt::QueuedConnection);
        return;
    }
    RenderPage();
}

void TWPropertyDialog::Refresh(bool AFirst)
{
    // A counter rather than a flag keeps nested refreshes guarded, and the scope guard lowers it
    // even when ExecuteRefresh throws.
    ++FRefreshing;
    const auto done = qScopeGuard([this] { --FRefreshing; });
    ExecuteRefresh(AFirst);
}

void TWPropertyDialog::RenderPage()
{
    FProject.BeginUpdate();
    FProject.EndUpdate(false);
}

QWidget* TWPropertyDialog::MakeButtons()
{
    return ZelOkCancelBox(this);
}

void TWPropertyDialog::done(int AResult)
{
    // Every way of closing applies what is pending first, so that OK right after a change keeps it.
    if (!FFailed)
        FlushPending();
    // A failed dialog always closes as rejected, whatever button was pressed.
    QDialog::done(FFailed ? int(QDialog::Rejected) : AResult);
}

void TWPropertyDialog::ShowInvalidHint(QWidget* AEdit)
{
    FHintTarget = AEdit;
    FHint->setText(TMessageCatalog::Text(QStringLiteral("LANG_BAD_VALUE")));
    FHint->adjustSize();
    if (AEdit) {
        const QPoint at = AEdit->mapTo(this, QPoint(AEdit->width() + 4, 0));
        // Placed 4 px right of the edit, but kept inside the dialog: with width 300 and a hint 100
        // wide, an x of 250 becomes 200.
        FHint->move(qMin(at.x(), qMax(0, width() - FHint->width())), at.y());
    }
    FHint->raise();
    FHint->show();
    FHintTimer.start();
}

void TWPropertyDialog::HideInvalidHint()
{
    FHintTimer.stop();
    FHint->hide();
    FHintTarget = nullptr;
}

bool TWPropertyDialog::InvalidHintVisible() const
{
    return !FHint->isHidden();
}
