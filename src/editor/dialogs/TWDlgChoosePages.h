#pragma once

#include <QDialog>
#include <QList>

class QLineEdit;
class QPushButton;
class QRadioButton;

// "Which pages": every page, or the pages of a typed list ("1,3,5-12"). The chosen pages are positions from 0
// among the pages that are not deleted, in the order the list gives them (TGR32_PageRange::Parse).
class TWDlgChoosePages : public QDialog
{
    Q_OBJECT
public:
    TWDlgChoosePages(int APagesCount, int AActivePageActiveIndex, QWidget* AParent = nullptr);

    // With one page the list is [0] and the result true, without showing anything; otherwise the dialog is shown
    // modally, and on "Сохранить" AChoosedPages is the chosen list (possibly empty: the caller says so).
    static bool ExecuteShow(QList<int>& AChoosedPages, int APagesCount, int AActivePageActiveIndex,
                            QWidget* AParent = nullptr);

    // The list the dialog stands for now.
    QList<int> ChoosedPages() const;

    QRadioButton* AllButton() const { return FAll; }
    QRadioButton* OnlyButton() const { return FOnly; }
    QLineEdit* PagesEdit() const { return FPages; }
    QPushButton* SaveButton() const { return FSave; }

protected:
    bool eventFilter(QObject* AObject, QEvent* AEvent) override;

private:
    int FPagesCount;
    int FActivePageActiveIndex;
    QRadioButton* FAll = nullptr;
    QRadioButton* FOnly = nullptr;
    QLineEdit* FPages = nullptr;
    QPushButton* FSave = nullptr;
};
