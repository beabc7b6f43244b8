#pragma once

class QDialog;
class QDialogButtonBox;
class QPushButton;

// The "Сохранить" and "Отмена" buttons of the export dialogs. "Сохранить" is the default button and, with
// AAccepts, accepts the dialog (otherwise the dialog connects it itself); "Отмена" rejects it.
struct TWSaveCancel {
    static QDialogButtonBox* Make(QDialog* ADialog, bool AAccepts, QPushButton*& ASave);
};
