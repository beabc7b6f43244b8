#pragma once

// Small pieces the page dialogs build alike: the "ОК"/"Отмена" row and the single-shot timer that waits for the
// user to pause.

#include <QBoxLayout>
#include <QPushButton>
#include <QTimer>

// Appends a right-aligned row of "ОК" (default) and "Отмена" (objectNames "ButtonOk", "ButtonCancel") to ALayout.
inline void ZelAddOkCancel(QWidget* AParent, QBoxLayout* ALayout, QPushButton*& AOk, QPushButton*& ACancel)
{
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    AOk = new QPushButton(QStringLiteral("ОК"), AParent);
    AOk->setObjectName(QStringLiteral("ButtonOk"));
    AOk->setDefault(true);
    ACancel = new QPushButton(QStringLiteral("Отмена"), AParent);
    ACancel->setObjectName(QStringLiteral("ButtonCancel"));
    buttons->addWidget(AOk);
    buttons->addWidget(ACancel);
    ALayout->addLayout(buttons);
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
