#include "TLanguageApplier.h"

#include "TGR32_Bitmap.h"
#include "TLangCatalog.h"
#include "TLangWidgets.h"
#include "TManagerFolder.h"
#include "TZel_Lang.h"

#include <QApplication>
#include <QMenu>
#include <QMessageBox>

TLanguageApplier::TLanguageApplier(TZel_Lang& ALang, TLangCatalog& ACatalog) : FLang(ALang), FCatalog(ACatalog) {}

TLanguageApplier::TLanguageApplier() : TLanguageApplier(TZel_Lang::Instance(), TLangCatalog::Instance()) {}

bool TLanguageApplier::Apply(const QString& ALanguageFolder)
{
    // The folder is a setting, so outside input: it is only looked up inside the resource folders.
    const QString file = TManagerFolder::Global().ResolveResourceName(ALanguageFolder + QStringLiteral("/Language.son"),
                                                                      TManagerFolderFlag(mffAdvance | mffBase));
    const bool loaded = !file.isEmpty() && FLang.LoadSon(file);
    if (!loaded)
        ReportError();
    // The INI file follows the folder whatever happened to the document; a folder without one leaves the built-in
    // texts and messages.
    FCatalog.LoadLanguageOfFolder(ALanguageFolder);
    TGR32_Bitmap::SetFrenchPlaceholders(TLangCatalog::LanguageOfFolder(ALanguageFolder) == TLangCatalog::French);
    TranslateAll();
    if (FOnApplied)
        FOnApplied();
    return loaded;
}

void TLanguageApplier::TranslateForm(QWidget* AForm)
{
    if (!AForm || AForm->objectName().isEmpty())
        return;
    TLangWidgets widgets(FLang, FCatalog);
    TLangWidgets::RestoreBuiltInTexts(AForm);
    widgets.ApplyIniTexts(AForm);
    widgets.ApplyIniTexts(AForm, QStringLiteral("VERSION500"));
    if (AForm == FMainWindow)
        for (const char* section : {"VERSION700", "VERSION900", "VERSION935"})
            widgets.ApplyIniTexts(AForm, QString::fromLatin1(section));
    FLang.ClearIgnoreList();
    if (FIgnored)
        for (QObject* object : FIgnored())
            FLang.AddIgnore(object);
    widgets.LoadControl(AForm);
}

void TLanguageApplier::TranslateAll()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        const QString name = widget->objectName();
        if (name.isEmpty() || name.startsWith(QLatin1String("qt_")))
            continue;
        // A menu shown from a menu bar or another menu is translated with the form that holds it.
        if (auto* menu = qobject_cast<QMenu*>(widget); menu && !menu->menuAction()->associatedObjects().isEmpty())
            continue;
        TranslateForm(widget);
    }
}

void TLanguageApplier::ReportError()
{
    if (FOnError) {
        FOnError(ErrorText(), ErrorCaption());
        return;
    }
    QMessageBox::critical(FMainWindow, ErrorCaption(), ErrorText());
}
