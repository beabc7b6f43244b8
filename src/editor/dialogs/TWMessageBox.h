#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

// The small yes/no box of the page dialogs and the frame and mask panels: a caption, a text and the buttons "Да"
// (default, 6) and "Нет" (cancel, 7). Closing it any other way answers "Нет". While the program's message box is
// answered by someone else (TZelMessageBox::Answerer, tests and scripted runs), so is this one: it is asked as a
// yes/no question and nothing is shown.
class TWMessageBox : public QDialog
{
    Q_OBJECT
public:
    static constexpr int mrYes = 6;
    static constexpr int mrNo = 7;
    enum TMode { mbfYesNo };

    explicit TWMessageBox(QWidget* AParent = nullptr);

    // Shows the question modally; mrYes or mrNo.
    static int ExecuteShow(QWidget* AParent, const QString& ACaption, const QString& AText);

    // Fills the box without showing it.
    void Prepare(const QString& ACaption, const QString& AText, TMode AMode = mbfYesNo);
    QLabel* TextLabel() const { return FText; }
    QPushButton* YesButton() const { return FYes; }
    QPushButton* NoButton() const { return FNo; }
    // The answer once the box closed.
    int Answer() const { return result() == QDialog::Accepted ? mrYes : mrNo; }

private:
    QLabel* FText;
    QPushButton* FYes;
    QPushButton* FNo;
};
