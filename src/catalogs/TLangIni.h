#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// One language INI file held in memory: sections of "key=value" lines.
//
// The syntax is that of Windows profile files, read by our own small parser because QSettings rewrites keys
// holding "/" or "%" (our keys hold dots, brackets and sometimes slashes):
//   - "[Section]" opens a section; text after the closing bracket is ignored;
//   - "key=value" splits at the first "="; key and value are trimmed; lines without "=" are ignored;
//   - blank lines and lines starting with ";" or "#" are comments; lines before the first section are ignored;
//   - section names and keys are matched without regard to case (Unicode case folding, no locale);
//   - when a key is repeated within a section the first one counts, and a repeated section header continues the
//     section already seen, as Windows does.
// The text is UTF-8 (with or without a byte-order mark); UTF-16 files with a byte-order mark are read as well.
// Values are kept as written: the "||" line breaks are decoded by the readers of texts (TLangCatalog).
class TLangIni
{
public:
    struct TEntry {
        QString Key; // as written in the file
        QString Value;
    };

    void Clear();
    // Replaces the content by the file's. A missing or unreadable file leaves the object empty and returns false.
    bool LoadFromFile(const QString& AFileName, QString* AError = nullptr);
    void LoadFromData(const QByteArray& AData);
    void LoadFromText(const QString& AText);

    bool IsEmpty() const { return FSections.empty(); }
    // The file the content came from (empty after Clear or when loaded from memory).
    const QString& FileName() const { return FFileName; }

    // The trimmed value, or nothing when the section or key is absent. An empty value is a value.
    std::optional<QString> Value(const QString& ASection, const QString& AKey) const;
    bool HasSection(const QString& ASection) const;
    // Section names in file order, as first written.
    QStringList Sections() const;
    // The keys and values of a section in file order (duplicates left out); empty for an unknown section.
    QList<TEntry> Entries(const QString& ASection) const;

private:
    struct TSection {
        QString Name;
        QList<TEntry> Entries;
        QHash<QString, qsizetype> Index; // folded key -> position in Entries
    };

    const TSection* FindSection(const QString& ASection) const;

    QString FFileName;
    std::vector<TSection> FSections;
    QHash<QString, size_t> FSectionIndex; // folded name -> position in FSections
};
