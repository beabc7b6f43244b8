/*
 * Loads the chosen language's INI file into the process-wide catalog and answers text lookups from
 * it, falling back to built-in texts. A language number or language folder selects a file name,
 * and LoadLanguage reads it from FIniFolder into FIni. LoadLanguage, Clear and SetIni keep
 * FLanguage and FHasIni in step with FIni. Message and Text read FIni and pass every value through
 * DecodeText.
 */
#include "TLangCatalog.h"

#include "TManagerFolder.h"
#include "TZelLog.h"

#include <QCoreApplication>
#include <QDebug>
#include <QStringList>

TLangCatalog& TLangCatalog::Instance()
{
    static TLangCatalog instance;
    return instance;
}

QString TLangCatalog::IniFileName(int ALanguage)
{
    // Any number not listed, such as 7 or NoLanguage, falls to the default and reads
    // "English.ini".
    switch (ALanguage) {
    case French: return QStringLiteral("French.ini");
    case German: return QStringLiteral("German.ini");
    case Italian: return QStringLiteral("Italian.ini");
    case Polish: return QStringLiteral("Polish.ini");
    case Russian: return QStringLiteral("Russian.ini");
    case Spanish: return QStringLiteral("Spanish.ini");
    case Custom: return QStringLiteral("Custom.ini");
    default: return QStringLiteral("English.ini");
    }
}

std::optional<int> TLangCatalog::LanguageOfFolder(const QString& ALanguageFolder)
{
    // Example: " c:/data/Language/fr " becomes "C:\DATA\LANGUAGE\FR\", which matches the French
    // tail.
    QString path = ALanguageFolder.trimmed();
    path.replace(u'/', u'\\');
    if (!path.endsWith(u'\\'))
        path.append(u'\\');
    // QString::toUpper follows Unicode, not the process locale.
    path = path.toUpper();
    static const struct {
        const char* Tail;
        int Language;
    } known[] = {{"LANGUAGE\\ENG\\", English}, {"LANGUAGE\\FR\\", French}, {"LANGUAGE\\RUS\\", Russian}};
    for (const auto& entry : known) {
        const QString tail = QString::fromLatin1(entry.Tail);
        // The whole folder name must match: "MyLanguage\Eng" is not the folder "Language\Eng".
        if (path.endsWith(tail) && (path.size() == tail.size() || path[path.size() - tail.size() - 1] == u'\\'))
            return entry.Language;
    }
    return std::nullopt;
}

QString TLangCatalog::DecodeText(const QString& AText)
{
    QString text = AText;
    // Replacing before trimming lets a "||" at either end become a line break that trim then
    // removes, so " A||B|| " gives "A\nB".
    text.replace(QLatin1String("||"), QLatin1String("\n"));
    return text.trimmed();
}

QString TLangCatalog::DefaultIniFolder()
{
    return TManagerFolder::DefaultBaseRoot() + QStringLiteral("Lang");
}

// The folder is fixed here; SetIniFolder only affects later loads.
TLangCatalog::TLangCatalog() : FIniFolder(DefaultIniFolder()) {}

bool TLangCatalog::LoadLanguage(int ALanguage)
{
    // Clearing first means a failed load leaves HasIni false, so lookups give built-in texts.
    Clear();
    const QString fileName = FIniFolder + u'/' + IniFileName(ALanguage);
    QString error;
    if (!FIni.LoadFromFile(fileName, &error)) {
        TZelLog::Write(QStringLiteral("TLangCatalog.LoadLanguage: %1: %2").arg(fileName, error));
        return false;
    }
    // The language and the flag are set only after a successful read.
    FLanguage = ALanguage;
    FHasIni = true;
    return true;
}

bool TLangCatalog::LoadLanguageOfFolder(const QString& ALanguageFolder)
{
    const std::optional<int> language = LanguageOfFolder(ALanguageFolder);
    if (!language) {
        Clear();
        return false;
    }
    return LoadLanguage(*language);
}

void TLangCatalog::Clear()
{
    FIni.Clear();
    FLanguage = NoLanguage;
    FHasIni = false;
}

void TLangCatalog::SetIni(const TLangIni& AIni)
{
    FIni = AIni;
    FLanguage = NoLanguage;
    FHasIni = true;
}

QString TLangCatalog::Message(const QString& ASection, const QString& AKey, const QString& ABuiltIn) const
{
    QString text;
    if (const std::optional<QString> value = FIni.Value(ASection, AKey)) {
        text = DecodeText(*value);
    } else {
        // Without any INI file the built-in texts are the intended ones, not a gap worth reporting.
        if (HasIni())
            qDebug().noquote()
                << QStringLiteral("Missing LANG-resource string: [%1] %2=%3").arg(ASection, AKey, ABuiltIn);
        text = DecodeText(ABuiltIn);
    }
    // A value that decodes to an empty string counts as absent, so a blank "key=" still shows the
    // built-in text.
    return text.isEmpty() ? DecodeText(ABuiltIn) : text;
}

std::optional<QString> TLangCatalog::Text(const QString& ASection, const QString& AKey) const
{
    const std::optional<QString> value = FIni.Value(ASection, AKey);
    if (!value)
        return std::nullopt;
    return DecodeText(*value);
}
