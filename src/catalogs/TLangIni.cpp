/*
 * Holds one INI file in memory as a vector of sections in file order, each with its entries in
 * order and a hash from case-folded key to entry position. FSectionIndex maps the case-folded
 * section name to its position in the vector. LoadFromFile reads bytes for LoadFromData, which
 * picks the encoding and passes text to LoadFromText, and each step starts from Clear. Lookups
 * fold the query the same way and go through FindSection.
 */
#include "TLangIni.h"

#include <QFile>
#include <QStringConverter>
#include <QStringDecoder>

namespace {

// Every name stored in an index and every query goes through this one function, so stored names
// and queries always match the same way.
QString Fold(const QString& AText)
{
    return AText.toCaseFolded();
}

} // namespace

void TLangIni::Clear()
{
    FFileName.clear();
    FSections.clear();
    FSectionIndex.clear();
}

bool TLangIni::LoadFromFile(const QString& AFileName, QString* AError)
{
    Clear();
    QFile file(AFileName);
    if (!file.open(QIODevice::ReadOnly)) {
        if (AError)
            *AError = file.errorString();
        return false;
    }
    LoadFromData(file.readAll());
    // A read failure after open has already partly filled the object, which is why it is cleared
    // again below.
    if (file.error() != QFileDevice::NoError) {
        if (AError)
            *AError = file.errorString();
        Clear();
        return false;
    }
    // The file name is kept only after a complete read, so FileName stays empty on any failure.
    FFileName = AFileName;
    return true;
}

void TLangIni::LoadFromData(const QByteArray& AData)
{
    // UTF-8 unless a byte-order mark says otherwise; the decoder drops the mark itself.
    const auto encoding = QStringConverter::encodingForData(AData).value_or(QStringConverter::Utf8);
    QStringDecoder decoder(encoding);
    LoadFromText(decoder.decode(AData));
}

void TLangIni::LoadFromText(const QString& AText)
{
    Clear();
    TSection* current = nullptr;
    const QStringView text(AText);
    qsizetype start = 0;
    // Using "<=" parses a last line that has no final newline. A trailing newline yields one extra
    // empty line, which is skipped.
    while (start <= text.size()) {
        qsizetype end = text.indexOf(u'\n', start);
        if (end < 0)
            end = text.size();
        // Trimming also removes the "\r" of CRLF line ends.
        const QStringView line = text.mid(start, end - start).trimmed();
        start = end + 1;

        if (line.isEmpty() || line.front() == u';' || line.front() == u'#')
            continue;
        if (line.front() == u'[') {
            const qsizetype close = line.indexOf(u']');
            // A header without "]" takes the rest of the line as its name, so "[Main" names
            // "Main".
            const QString name = (close < 0 ? line.mid(1) : line.mid(1, close - 1)).trimmed().toString();
            const QString folded = Fold(name);
            const auto found = FSectionIndex.constFind(folded);
            if (found != FSectionIndex.constEnd()) {
                current = &FSections[*found];
            } else {
                FSectionIndex.insert(folded, FSections.size());
                FSections.push_back(TSection{name, {}, {}});
                // Growing the vector can move its sections, so current is always reset here. No
                // older pointer is kept across push_back.
                current = &FSections.back();
            }
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        // Lines before any header, lines without "=", and lines starting with "=" are all skipped.
        if (!current || eq <= 0)
            continue;
        const QString key = line.left(eq).trimmed().toString();
        if (key.isEmpty())
            continue;
        const QString folded = Fold(key);
        // A later duplicate key is dropped, so Value returns the first one written.
        if (current->Index.contains(folded))
            continue;
        current->Index.insert(folded, current->Entries.size());
        current->Entries.append(TEntry{key, line.mid(eq + 1).trimmed().toString()});
    }
}

const TLangIni::TSection* TLangIni::FindSection(const QString& ASection) const
{
    const auto found = FSectionIndex.constFind(Fold(ASection));
    // The index positions stay valid because sections are only appended during a load and never
    // removed apart from Clear.
    return found == FSectionIndex.constEnd() ? nullptr : &FSections[*found];
}

std::optional<QString> TLangIni::Value(const QString& ASection, const QString& AKey) const
{
    const TSection* section = FindSection(ASection);
    if (!section)
        return std::nullopt;
    const auto found = section->Index.constFind(Fold(AKey));
    if (found == section->Index.constEnd())
        return std::nullopt;
    return section->Entries[*found].Value;
}

bool TLangIni::HasSection(const QString& ASection) const
{
    return FindSection(ASection) != nullptr;
}

QStringList TLangIni::Sections() const
{
    QStringList names;
    names.reserve(qsizetype(FSections.size()));
    for (const TSection& section : FSections)
        names.append(section.Name);
    return names;
}

QList<TLangIni::TEntry> TLangIni::Entries(const QString& ASection) const
{
    const TSection* section = FindSection(ASection);
    return section ? section->Entries : QList<TEntry>();
}
