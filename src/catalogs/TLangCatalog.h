#pragma once

#include "TLangIni.h"

#include <QString>

#include <optional>

// The language INI file of the chosen language and the lookups that read texts from it.
//
// The INI files are "English.ini", "French.ini", … in the INI folder, which is a parameter: by default the folder
// "Data/Lang" beside the program (the installation's data folder, where the build puts them), set otherwise with
// SetIniFolder. A file is read whole into memory each time a language is loaded, that is once per language change;
// lookups never touch the disk.
//
// Texts from the INI file go through DecodeText: "||" stands for a line break, and the result is trimmed.
// Without an INI file (a language folder that has none, or a file that is missing) every lookup gives the
// built-in text.
class TLangCatalog
{
public:
    // Language numbers of the settings; any number not listed stands for English.
    static constexpr int English = 0;
    static constexpr int French = 1;
    static constexpr int German = 2;
    static constexpr int Italian = 3;
    static constexpr int Polish = 4;
    static constexpr int Russian = 5;
    static constexpr int Spanish = 6;
    static constexpr int Custom = 999;
    static constexpr int NoLanguage = -1;

    // The process-wide catalog used by the program's forms and messages.
    static TLangCatalog& Instance();

    // "English.ini" for 0 and for any number without a file of its own, "French.ini" for 1, … "Custom.ini" for 999.
    static QString IniFileName(int ALanguage);
    // The language whose INI file goes with a language folder: a path ending in "Language\Eng" gives English,
    // "Language\Fr" French and "Language\Rus" Russian, compared without regard to case, with "\" or "/" as
    // separators and with or without a final separator. Any other folder has no INI file (nothing).
    static std::optional<int> LanguageOfFolder(const QString& ALanguageFolder);
    // "||" becomes a line break ("\n"); the result is trimmed.
    static QString DecodeText(const QString& AText);
    // "Data/Lang" beside the program file.
    static QString DefaultIniFolder();

    TLangCatalog();

    void SetIniFolder(const QString& AFolder) { FIniFolder = AFolder; }
    const QString& IniFolder() const { return FIniFolder; }

    // Reads the language's INI file from the INI folder. When the file is missing or unreadable the catalog is left
    // without an INI file (the built-in texts apply) and the result is false.
    bool LoadLanguage(int ALanguage);
    // Loads the INI file that goes with a language folder (LanguageOfFolder); a folder without one leaves the
    // catalog without an INI file and returns false.
    bool LoadLanguageOfFolder(const QString& ALanguageFolder);
    // No INI file: built-in texts everywhere.
    void Clear();

    // The language whose INI file is loaded, NoLanguage when none is.
    int Language() const { return FLanguage; }
    bool HasIni() const { return FHasIni; }
    const TLangIni& Ini() const { return FIni; }
    // Replaces the INI content directly (for tests and tools); the language becomes NoLanguage.
    void SetIni(const TLangIni& AIni);

    // A message of the catalog: the INI value of the section and key; when an INI file is loaded but has no such
    // value, "Missing LANG-resource string: [section] key=built-in" goes to the debug output and the built-in text is
    // used. The text is decoded (DecodeText); a result that is empty falls back to the decoded built-in text.
    QString Message(const QString& ASection, const QString& AKey, const QString& ABuiltIn) const;
    // A form text: the decoded INI value, or nothing when the INI file has no such value.
    std::optional<QString> Text(const QString& ASection, const QString& AKey) const;

private:
    QString FIniFolder;
    int FLanguage = NoLanguage;
    bool FHasIni = false;
    TLangIni FIni;
};
