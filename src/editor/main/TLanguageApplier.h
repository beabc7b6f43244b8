#pragma once

#include <QList>
#include <QPointer>
#include <QString>

#include <functional>

class QObject;
class QWidget;
class TLangCatalog;
class TZel_Lang;

// Puts a language on the running program: loads the language folder's "Language.son" into the language document,
// picks the INI file that goes with the folder (which also re-reads the message catalog), and translates every open
// form (top-level widget), the main window with the INI sections "VERSION500", "VERSION700", "VERSION900" and
// "VERSION935" as well. The window calls it at start and after the language setting changed.
//
// Switching languages: a language only sets the texts it has, so before translating, every form gets back the texts
// it was built with (TLangWidgets::RestoreBuiltInTexts); a switch back to the built-in language (Russian) then
// shows the built-in texts even where its language files are silent.
//
// A "Language.son" that is missing or unreadable is reported ("Error parse file \"Language.son\"", caption "System
// error") and the previous language document stays; the INI file still follows the folder and the forms are
// translated again, so the program goes on with the texts it had.
class TLanguageApplier
{
public:
    explicit TLanguageApplier(TZel_Lang& ALang, TLangCatalog& ACatalog);
    TLanguageApplier();

    // The form that also gets the later INI sections; may be null.
    void SetMainWindow(QWidget* AWindow) { FMainWindow = AWindow; }
    // Objects no translation may touch (the theme menus' items), asked for before every form is translated.
    void SetIgnored(std::function<QList<QObject*>()> AIgnored) { FIgnored = std::move(AIgnored); }
    // How a failure is shown; by default a critical message box over the main window.
    void SetOnError(std::function<void(const QString& AText, const QString& ACaption)> AOnError)
    {
        FOnError = std::move(AOnError);
    }
    // Called after the texts were applied, for what the window fills from the message catalog itself.
    void SetOnApplied(std::function<void()> AOnApplied) { FOnApplied = std::move(AOnApplied); }

    // Applies the language folder (relative to the resource folders, e.g. "Language/Eng"). False when its
    // "Language.son" could not be loaded (after reporting it).
    bool Apply(const QString& ALanguageFolder);
    // Translates one form with the loaded language: built-in texts back, the INI texts of its own section and
    // "VERSION500" (and the later sections for the main window), then the language document. Forms made after a
    // language was applied call it when created.
    void TranslateForm(QWidget* AForm);
    // Every open form.
    void TranslateAll();

    static QString ErrorText() { return QStringLiteral("Error parse file \"Language.son\""); }
    static QString ErrorCaption() { return QStringLiteral("System error"); }

private:
    void ReportError();

    TZel_Lang& FLang;
    TLangCatalog& FCatalog;
    QPointer<QWidget> FMainWindow;
    std::function<QList<QObject*>()> FIgnored;
    std::function<void(const QString&, const QString&)> FOnError;
    std::function<void()> FOnApplied;
};
