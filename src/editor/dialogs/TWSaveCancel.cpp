/*
 * Creates a "Сохранить"/"Отмена" button box whose accept and reject signals close ADialog, and
 * passes the save button back through ASave.
 */
#include "TWSaveCancel.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>

QDialogButtonBox* TWSaveCancel::Make(QDialog* ADialog, bool AAccepts, QPushButton*& ASave)
{
    auto* buttons = new QDialogButtonBox(ADialog);
    // Only the accept role makes the box emit accepted. With ActionRole, a press closes nothing
    // until the dialog connects ASave itself.
    ASave = buttons->addButton(QStringLiteral("Сохранить"),
                               AAccepts ? QDialogButtonBox::AcceptRole : QDialogButtonBox::ActionRole);
    ASave->setObjectName(QStringLiteral("ButtonSave"));
    ASave->setDefault(true);
    buttons->addButton(QStringLiteral("Отмена"), QDialogButtonBox::RejectRole)
        ->setObjectName(QStringLiteral("ButtonCancel"));
    // Accepted comes only from AcceptRole buttons; rejected comes from "Отмена".
    QObject::connect(buttons, &QDialogButtonBox::accepted, ADialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, ADialog, &QDialog::reject);
    return buttons;
}
