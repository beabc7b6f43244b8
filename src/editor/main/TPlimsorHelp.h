#pragma once

#include <QString>
#include <QUrl>

// The program's help: HTML pages of the data folder's "Help" ("Help/en/index.html", "Help/ru/index.html"), shown
// in the user's web browser.
class TPlimsorHelp
{
public:
    // The start page for a language folder setting ("Language\Rus" gives the Russian pages, any other English);
    // empty when the help is not installed. APage: a page of the help ("index.html", "shortcuts.html").
    static QString PageFile(const QString& ALanguage, const QString& APage = QStringLiteral("index.html"));
    static QUrl PageUrl(const QString& ALanguage, const QString& APage = QStringLiteral("index.html"));
    // Opens the page in the browser for the current language setting; false when the help is missing or no
    // browser could be started.
    static bool Open(const QString& APage = QStringLiteral("index.html"));
};
