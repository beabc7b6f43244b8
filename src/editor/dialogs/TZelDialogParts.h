#pragma once

// Small pieces the dialogs build alike: the "ОК"/"Отмена" row or button box and the single-shot timer that waits for the
// user to pause.

#include <QBoxLayout>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

// "ОК" (default) and "Отмена" as a button box (objectNames "Buttons", "ButtonOk", "ButtonCancel"): "Отмена" rejects
// the dialog, "ОК" accepts it unless the caller confirms by itself (AOkAccepts false, e.g. after a check).
inline QDialogButtonBox* ZelOkCancelBox(QDialog* ADialog, QPushButton** AOk = nullptr, bool AOkAccepts = true)
{
    auto* buttons = new QDialogButtonBox(ADialog);
    buttons->setObjectName(QStringLiteral("Buttons"));
    QPushButton* ok = buttons->addButton(QStringLiteral("ОК"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("ButtonOk"));
    ok->setDefault(true);
    QPushButton* cancel = buttons->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("ButtonCancel"));
    if (AOkAccepts)
        QObject::connect(buttons, &QDialogButtonBox::accepted, ADialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, ADialog, &QDialog::reject);
    if (AOk)
        *AOk = ok;
    return buttons;
}

// "ОК" (default) and "Отмена" as plain buttons (objectNames "ButtonOk", "ButtonCancel"), for rows that hold more.
inline void ZelOkCancelButtons(QWidget* AParent, QPushButton*& AOk, QPushButton*& ACancel)
{
    AOk = new QPushButton(QStringLiteral("ОК"), AParent);
    AOk->setObjectName(QStringLiteral("ButtonOk"));
    AOk->setDefault(true);
    ACancel = new QPushButton(QStringLiteral("Отмена"), AParent);
    ACancel->setObjectName(QStringLiteral("ButtonCancel"));
}

// Appends a right-aligned row of "ОК" (default) and "Отмена" (objectNames "ButtonOk", "ButtonCancel") to ALayout.
inline void ZelAddOkCancel(QWidget* AParent, QBoxLayout* ALayout, QPushButton*& AOk, QPushButton*& ACancel)
{
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    ZelOkCancelButtons(AParent, AOk, ACancel);
    buttons->addWidget(AOk);
    buttons->addWidget(ACancel);
    ALayout->addLayout(buttons);
}

// A label with an objectName, so the language files can translate it.
inline QLabel* ZelNamedLabel(QWidget* AParent, const char* AName, const QString& AText)
{
    auto* label = new QLabel(AText, AParent);
    label->setObjectName(QString::fromLatin1(AName));
    return label;
}

// A stopped single-shot timer of AInterval ms.
inline QTimer* ZelWaitTimer(QObject* AParent, const QString& AName, int AInterval)
{
    auto* timer = new QTimer(AParent);
    timer->setObjectName(AName);
    timer->setSingleShot(true);
    timer->setInterval(AInterval);
    return timer;
}
