/*
 * Builds the locked-layer box: a bold title, a line of text with a lock button shown pressed, and
 * a default close button. Pressing the lock accepts the box and closing rejects it; Ask turns only
 * acceptance into true, or returns a test answerer's result without showing anything.
 */
#include "TFormCheckLock.h"

#include "TLangWidgets.h"
#include "TWControlLayerPanel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

TFormCheckLock::TFormCheckLock(QWidget* AParent) : QDialog(AParent)
{
    setObjectName(QStringLiteral("TFormCheckLock"));
    setWindowTitle(QStringLiteral("Plimsor"));
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(QStringLiteral("Слой заблокирован"), this);
    title->setObjectName(QStringLiteral("LabelTitle"));
    QFont font = title->font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 1.2);
    title->setFont(font);
    layout->addWidget(title);
    auto* row = new QHBoxLayout;
    auto* text = new QLabel(QStringLiteral("Для работы со слоем разблокируйте его кнопкой"), this);
    text->setObjectName(QStringLiteral("LabelText"));
    row->addWidget(text);
    FLock = new QToolButton(this);
    FLock->setObjectName(QStringLiteral("ButtonLock"));
    FLock->setIcon(ZelStripIcon(QStringLiteral("WActiveLayerLock")));
    FLock->setCheckable(true);
    // The button starts pressed, showing the layer as locked; the first click both releases it and
    // accepts the box.
    FLock->setChecked(true);
    FLock->setAutoRaise(false);
    row->addWidget(FLock);
    row->addStretch();
    layout->addLayout(row);
    auto* close = new QPushButton(QStringLiteral("Закрыть"), this);
    close->setObjectName(QStringLiteral("ButtonClose"));
    // As the default button, Enter closes the box without unlocking.
    close->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(close);
    layout->addLayout(buttons);
    // accept makes exec return Accepted, which Ask reports as true, so the caller unlocks.
    connect(FLock, &QToolButton::clicked, this, [this] { accept(); });
    connect(close, &QPushButton::clicked, this, [this] { reject(); });
    // Runs last, after every caption above is in place.
    TLangWidgets().TranslateForm(this);
}

std::function<bool()>& TFormCheckLock::Answerer()
{
    // A function-local static: one answerer shared by every call, empty until a test assigns it.
    static std::function<bool()> answerer;
    return answerer;
}

bool TFormCheckLock::Ask(QWidget* AParent)
{
    if (Answerer())
        return Answerer()();
    TFormCheckLock box(AParent);
    // Escape and the window's close button also reject, so they give false like the close button.
    return box.exec() == QDialog::Accepted;
}
