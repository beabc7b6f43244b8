/*
 * Finds a help page in the installation's "Help" folder for a language setting and hands it to the
 * desktop's browser as a local file URL; Open reads the language from the program settings and
 * logs a page that could not be found.
 */
#include "TPlimsorHelp.h"

#include "TManagerFolder.h"
#include "TPlimsorSettings.h"
#include "TZelLog.h"

#include <QDesktopServices>
#include <QFileInfo>

QString TPlimsorHelp::PageFile(const QString& ALanguage, const QString& APage)
{
    QString language = ALanguage;
    language.replace(u'\\', u'/');
    // Only the last component decides: "Language\Rus" and "rus" select the Russian pages, and
    // anything else selects the English ones.
    const bool russian = language.section(u'/', -1).compare(QStringLiteral("Rus"), Qt::CaseInsensitive) == 0;
    // Only the installation's pages: a user's file of the same name must not decide what the browser opens.
    for (const QString& folder : {russian ? QStringLiteral("ru") : QStringLiteral("en"), QStringLiteral("en")}) {
        const QString file =
            TManagerFolder::Global().ResolveResourceName(QStringLiteral("Help/") + folder + u'/' + APage, mffBase);
        // A missing page in the Russian folder falls back to the English one; isFile also skips a
        // directory of that name.
        if (!file.isEmpty() && QFileInfo(file).isFile())
            return file;
    }
    return {};
}

QUrl TPlimsorHelp::PageUrl(const QString& ALanguage, const QString& APage)
{
    const QString file = PageFile(ALanguage, APage);
    return file.isEmpty() ? QUrl() : QUrl::fromLocalFile(file);
}

bool TPlimsorHelp::Open(const QString& APage)
{
    const QUrl url = PageUrl(TPlimsorSettings().Language(), APage);
    if (url.isEmpty()) {
        TZelLog::Write(QStringLiteral("TPlimsorHelp: no help page %1").arg(APage));
        return false;
    }
    return QDesktopServices::openUrl(url);
}
