#pragma once

#include <QDialog>

#include <functional>

class QToolButton;

// "Слой заблокирован": shown instead of a locked layer's properties. The pressed lock button unlocks the layer and
// closes the box; "Закрыть" only closes it.
class TFormCheckLock : public QDialog
{
    Q_OBJECT
public:
    explicit TFormCheckLock(QWidget* AParent = nullptr);

    // True when the user pressed the lock button (the caller unlocks the layer).
    static bool Ask(QWidget* AParent);
    // While set, Ask shows nothing and returns its answer (tests).
    static std::function<bool()>& Answerer();

    QToolButton* LockButton() const { return FLock; }

private:
    QToolButton* FLock = nullptr;
};
