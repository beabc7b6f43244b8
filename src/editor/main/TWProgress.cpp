/*
 * Shows a window-modal progress dialog with a bold title, a plain-text detail line and a bar that
 * runs without a share done. Start fills both labels and shows it, Finish hides it, and Title and
 * Detail read back the current text.
 */
#include "TWProgress.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

// CustomizeWindowHint with only the title hint gives a title bar without a close button.
TWProgress::TWProgress(QWidget* AParent) : QDialog(AParent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("WProgress"));
    setWindowModality(Qt::WindowModal);
    setWindowTitle(QStringLiteral("Plimsor"));
    auto* layout = new QVBoxLayout(this);
    FTitle = new QLabel(this);
    FTitle->setObjectName(QStringLiteral("LabelProgressTitle"));
    QFont font = FTitle->font();
    font.setBold(true);
    FTitle->setFont(font);
    FDetail = new QLabel(this);
    FDetail->setObjectName(QStringLiteral("LabelProgressDetail"));
    FDetail->setTextFormat(Qt::PlainText);
    auto* bar = new QProgressBar(this);
    bar->setRange(0, 0); // running: the work does not know its share done
    bar->setTextVisible(false);
    layout->addWidget(FTitle);
    layout->addWidget(FDetail);
    layout->addWidget(bar);
    setMinimumWidth(360);
}

void TWProgress::Start(const QString& ATitle, const QString& ADetail)
{
    FTitle->setText(ATitle);
    FDetail->setText(ADetail);
    show();
    raise();
    // Lets the dialog paint before the caller's work takes over the thread; user input is held
    // back meanwhile.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TWProgress::Finish()
{
    hide();
}

QString TWProgress::Title() const
{
    return FTitle->text();
}

QString TWProgress::Detail() const
{
    return FDetail->text();
}
