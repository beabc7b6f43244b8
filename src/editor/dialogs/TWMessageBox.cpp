/*
 * Builds and runs a modal yes/no question box. The constructor lays a word-wrapping text label
 * over a right-aligned pair of buttons wired to accept and reject. Prepare fills the caption and
 * text, and ExecuteShow either hands the question to the installed message box answerer or runs
 * the dialog and maps its result to mrYes or mrNo.
 */
#include "TWMessageBox.h"

#include "TLangWidgets.h"
#include "TMessageCatalog.h"
#include "TZelMessageBox.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TWMessageBox::TWMessageBox(QWidget* AParent) : QDialog(AParent)
{
    setObjectName(QStringLiteral("WMessageBox"));
    auto* layout = new QVBoxLayout(this);
    FText = new QLabel(this);
    FText->setObjectName(QStringLiteral("WText"));
    FText->setWordWrap(true);
    FText->setMinimumWidth(280);
    layout->addWidget(FText);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    FYes = new QPushButton(QStringLiteral("Да"), this);
    FYes->setObjectName(QStringLiteral("WButtonYes"));
    // As the default button, "Да" is what Enter presses.
    FYes->setDefault(true);
    FNo = new QPushButton(QStringLiteral("Нет"), this);
    FNo->setObjectName(QStringLiteral("WButtonNo"));
    buttons->addWidget(FYes);
    buttons->addWidget(FNo);
    layout->addLayout(buttons);
    connect(FYes, &QPushButton::clicked, this, &QDialog::accept);
    connect(FNo, &QPushButton::clicked, this, &QDialog::reject);
    TLangWidgets().TranslateForm(this);
}

void TWMessageBox::Prepare(const QString& ACaption, const QString& AText, TMode)
{
    setWindowTitle(ACaption);
    FText->setText(AText);
    FYes->setVisible(true);
    FNo->setVisible(true);
}

int TWMessageBox::ExecuteShow(QWidget* AParent, const QString& ACaption, const QString& AText)
{
    // With an answerer installed no dialog is built at all, and any answer other than idYes counts
    // as mrNo.
    if (const auto& answerer = TZelMessageBox::Answerer()) {
        TZelMessageBox::TRequest request;
        request.Text = AText;
        request.Caption = ACaption;
        request.Flags = TZelMessageBox::mbYesNo | TZelMessageBox::mbIconQuestion;
        return answerer(request) == TZelMessageBox::idYes ? mrYes : mrNo;
    }
    TWMessageBox box(AParent);
    box.Prepare(ACaption, AText);
    // The return value of exec is not used: Answer reads result(), which stays Rejected for the
    // "Нет" button and for any other way of closing.
    box.exec();
    return box.Answer();
}
