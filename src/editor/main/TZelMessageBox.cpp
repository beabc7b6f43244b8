/*
 * Shows a modal message box whose buttons and icon come from two nibbles of a flags value, and
 * returns one of the id results. Show first settles the caption through CaptionFor, then hands the
 * request to Answerer when one is set, and only otherwise builds a QMessageBox from Buttons and
 * Icon, with button captions read from the message catalog. The pressed button is mapped back to
 * its result through the pairs kept while the buttons were added.
 */
#include "TZelMessageBox.h"

#include "TMessageCatalog.h"

#include <QApplication>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>

#include <utility>
#include <vector>

namespace {

// One button of a set: the result Show returns for it, the catalog key of its caption, and the Qt
// role that places it in the box.
struct TButton {
    int Result;
    const char* CaptionKey;
    QMessageBox::ButtonRole Role;
};

std::vector<TButton> Buttons(int AFlags)
{
    // Only the low four bits choose the set; mbOk and any value without a case of its own give the
    // single OK button. For mbYesNo | mbIconQuestion = 0x24 the set is Yes, No.
    switch (AFlags & 0xF) {
    case TZelMessageBox::mbOkCancel:
        return {{TZelMessageBox::idOk, "CAPTION_DLG_OK", QMessageBox::AcceptRole},
                {TZelMessageBox::idCancel, "CAPTION_DLG_CANCEL", QMessageBox::RejectRole}};
    case TZelMessageBox::mbAbortRetryIgnore:
        return {{TZelMessageBox::idAbort, "CAPTION_DLG_ABORT", QMessageBox::RejectRole},
                {TZelMessageBox::idRetry, "CAPTION_DLG_RETRY", QMessageBox::AcceptRole},
                {TZelMessageBox::idIgnore, "CAPTION_DLG_IGNORE", QMessageBox::DestructiveRole}};
    case TZelMessageBox::mbYesNoCancel:
        return {{TZelMessageBox::idYes, "CAPTION_DLG_YES", QMessageBox::YesRole},
                {TZelMessageBox::idNo, "CAPTION_DLG_NO", QMessageBox::NoRole},
                {TZelMessageBox::idCancel, "CAPTION_DLG_CANCEL", QMessageBox::RejectRole}};
    case TZelMessageBox::mbYesNo:
        return {{TZelMessageBox::idYes, "CAPTION_DLG_YES", QMessageBox::YesRole},
                {TZelMessageBox::idNo, "CAPTION_DLG_NO", QMessageBox::NoRole}};
    case TZelMessageBox::mbRetryCancel:
        return {{TZelMessageBox::idRetry, "CAPTION_DLG_RETRY", QMessageBox::AcceptRole},
                {TZelMessageBox::idCancel, "CAPTION_DLG_CANCEL", QMessageBox::RejectRole}};
    default:
        return {{TZelMessageBox::idOk, "CAPTION_DLG_OK", QMessageBox::AcceptRole}};
    }
}

QMessageBox::Icon Icon(int AFlags)
{
    // Only bits 4 to 7 choose the icon, so 0x24 gives Question; zero or an unknown value gives no
    // icon.
    switch (AFlags & 0xF0) {
    case TZelMessageBox::mbIconError:
        return QMessageBox::Critical;
    case TZelMessageBox::mbIconQuestion:
        return QMessageBox::Question;
    case TZelMessageBox::mbIconWarning:
        return QMessageBox::Warning;
    case TZelMessageBox::mbIconInformation:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

} // namespace

std::function<int(const TZelMessageBox::TRequest&)>& TZelMessageBox::Answerer()
{
    // A function-local static, made on first use; while it is empty it tests false in Show and the
    // real dialog is shown.
    static std::function<int(const TRequest&)> answerer;
    return answerer;
}

QString TZelMessageBox::CaptionFor(QWidget* AParent, const QString& ACaption)
{
    // An explicit caption wins; then the active window's title, then the title of AParent's window
    // if that is a main window, then that of the first top-level main window, and last the program
    // caption from the catalog. Windows with an empty title are passed over.
    if (!ACaption.isEmpty())
        return ACaption;
    if (const QWidget* active = QApplication::activeWindow(); active && !active->windowTitle().isEmpty())
        return active->windowTitle();
    const QWidget* window = AParent ? AParent->window() : nullptr;
    if (!qobject_cast<const QMainWindow*>(window))
        window = nullptr;
    if (!window)
        for (const QWidget* top : QApplication::topLevelWidgets())
            if (qobject_cast<const QMainWindow*>(top)) {
                window = top;
                break;
            }
    if (window && !window->windowTitle().isEmpty())
        return window->windowTitle();
    return TMessageCatalog::Text(QStringLiteral("LANG_PROGRAM_CAPTION"));
}

int TZelMessageBox::Show(QWidget* AParent, const QString& AText, int AFlags, const QString& ACaption)
{
    const TRequest request{AText, CaptionFor(AParent, ACaption), AFlags};
    // The answerer sees the caption the dialog would have shown, and its return value is passed on
    // unchecked.
    if (const auto& answerer = Answerer())
        return answerer(request);
    QMessageBox box(Icon(AFlags), request.Caption, AText, QMessageBox::NoButton,
                    AParent ? AParent : QApplication::activeWindow());
    box.setObjectName(QStringLiteral("TZelMessageBox"));
    const std::vector<TButton> buttons = Buttons(AFlags);
    std::vector<std::pair<QAbstractButton*, int>> made;
    // The result when the box closes without a button: Cancel if the set has it, else the last
    // button, so Abort, Retry, Ignore closes as Ignore and a lone OK as OK.
    int escape = buttons.back().Result;
    for (const TButton& b : buttons) {
        QPushButton* button = box.addButton(TMessageCatalog::Text(QString::fromLatin1(b.CaptionKey)), b.Role);
        made.emplace_back(button, b.Result);
        if (b.Result == idCancel) {
            box.setEscapeButton(button);
            escape = idCancel;
        }
    }
    if (!made.empty())
        box.setDefaultButton(static_cast<QPushButton*>(made.front().first));
    box.exec();
    // clickedButton is matched against the buttons made here; when none of them was clicked, the
    // close result is returned.
    for (const auto& [button, result] : made)
        if (box.clickedButton() == button)
            return result;
    return escape;
}
