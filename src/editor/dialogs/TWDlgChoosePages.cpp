/*
 * Lets the user pick which pages to save: all of them, or the pages of a typed list such as
 * "1,3,5-12". The constructor builds a group with two radio buttons and a line edit. Typing in the
 * edit, or clicking into it, switches the choice to "only", through the textEdited connection and
 * the event filter. ChoosedPages reads the radio state and the text whenever it is called.
 * ExecuteShow wraps building, the modal loop and that read into one call.
 */
#include "TWDlgChoosePages.h"

#include "TGR32_PageRange.h"
#include "TWSaveCancel.h"

#include <QDialogButtonBox>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

TWDlgChoosePages::TWDlgChoosePages(int APagesCount, int AActivePageActiveIndex, QWidget* AParent)
    : QDialog(AParent), FPagesCount(APagesCount), FActivePageActiveIndex(AActivePageActiveIndex)
{
    setObjectName(QStringLiteral("WDlgChoosePages"));
    setWindowTitle(QStringLiteral("Параметры сохранения"));
    auto* group = new QGroupBox(QStringLiteral("Выберите страницы для сохранения"), this);
    group->setObjectName(QStringLiteral("GroupPages"));
    FAll = new QRadioButton(QStringLiteral("Все"), group);
    FAll->setObjectName(QStringLiteral("RadioAll"));
    // Starting on "All" means a dialog that is confirmed untouched yields every page.
    FAll->setChecked(true);
    FOnly = new QRadioButton(QStringLiteral("Только:"), group);
    FOnly->setObjectName(QStringLiteral("RadioOnly"));
    FPages = new QLineEdit(group);
    FPages->setObjectName(QStringLiteral("EditPages"));
    // Digits, commas and dashes only; whatever else the list holds is sorted out when it is read.
    FPages->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9,\\-]*")), FPages));
    // Typing alone is covered by textEdited; the filter also selects "only" when the user merely
    // clicks into the edit.
    FPages->installEventFilter(this);
    // textEdited fires only for user edits, so text set by code leaves the radio choice alone.
    connect(FPages, &QLineEdit::textEdited, this, [this] { FOnly->setChecked(true); });
    auto* hint1 = new QLabel(QStringLiteral("Введите номера или диапазоны страниц,"), group);
    hint1->setObjectName(QStringLiteral("LabelHint1"));
    auto* hint2 = new QLabel(QStringLiteral("разделенные запятыми. Например: 1,3,5-12"), group);
    hint2->setObjectName(QStringLiteral("LabelHint2"));

    auto* only = new QHBoxLayout;
    only->addWidget(FOnly);
    only->addWidget(FPages, 1);
    auto* inner = new QVBoxLayout(group);
    inner->addWidget(FAll);
    inner->addLayout(only);
    inner->addWidget(hint1);
    inner->addWidget(hint2);

    QDialogButtonBox* buttons = TWSaveCancel::Make(this, true, FSave);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addWidget(buttons);
}

bool TWDlgChoosePages::eventFilter(QObject* AObject, QEvent* AEvent)
{
    if (AObject == FPages && AEvent->type() == QEvent::MouseButtonPress)
        FOnly->setChecked(true);
    // The press is not swallowed here; it goes on to the base class, so the edit still receives
    // the click.
    return QDialog::eventFilter(AObject, AEvent);
}

QList<int> TWDlgChoosePages::ChoosedPages() const
{
    if (FAll->isChecked()) {
        QList<int> all;
        // With FPagesCount 3 this gives [0, 1, 2]; with 0 it gives an empty list.
        for (int p = 0; p < FPagesCount; ++p)
            all << p;
        return all;
    }
    // The page count is passed so the parser can bound the numbers it accepts.
    return TGR32_PageRange::Parse(FPages->text(), FPagesCount);
}

bool TWDlgChoosePages::ExecuteShow(QList<int>& AChoosedPages, int APagesCount, int AActivePageActiveIndex,
                                   QWidget* AParent)
{
    // Cleared first, so a cancelled dialog leaves the caller an empty list.
    AChoosedPages.clear();
    // Only exactly one page skips the dialog; zero pages still shows it.
    if (APagesCount == 1) {
        AChoosedPages << 0;
        return true;
    }
    TWDlgChoosePages dialog(APagesCount, AActivePageActiveIndex, AParent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    AChoosedPages = dialog.ChoosedPages();
    return true;
}
