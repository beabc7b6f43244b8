/*
 * Turns a TZelSonTag tree into the XML format described below and back. WriteTag walks the tree
 * recursively through QXmlStreamWriter, choosing per tag between the plain element name and the
 * "_" form, and between plain and escaped attributes. ReadDocument rebuilds the tree from
 * QXmlStreamReader events with an explicit stack, checking depth, tag count and stray text as it
 * goes. The TZelSon methods clear the document before loading and again after any failure, and
 * SaveTo sends the bytes through TZelAtomicFile.
 */
#include "TZelSon.h"

#include "TZelAtomicFile.h"

#include <QBuffer>
#include <QFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <vector>

// File format: UTF-8 XML, one element per tag, the document element being the root tag.
//   <Name v="value">children</Name>
// - The value is always the attribute "v" (absent when empty). Attributes keep CR, LF and TAB exactly because the
//   writer turns them into character references; element text would not (XML folds CR LF to LF).
// - A tag whose name is not a plain ASCII XML name (or is "_") is written <_ n="name" …>.
// - Characters XML 1.0 cannot carry at all (most C0 controls, U+FFFE/U+FFFF, unpaired surrogates) make the
//   element carry x="1"; its n and v attributes are then escaped: "\\" for a backslash and "\uXXXX" for such a
//   UTF-16 unit. Files without such characters never contain the escape, so they stay plain to read and edit.
// Whitespace between elements is indentation only; any other text is a format error.

namespace {

const QString KValueAttr = QStringLiteral("v");
const QString KNameAttr = QStringLiteral("n");
const QString KEscapedAttr = QStringLiteral("x");
const QString KPlainElement = QStringLiteral("_");

// Whether one UTF-16 unit may appear in XML 1.0: among the controls only TAB, LF and CR, and above
// them every unit but U+FFFE and U+FFFF. Surrogates pass here; the callers check their pairing.
bool IsXmlChar(char16_t c)
{
    if (c < 0x20)
        return c == 0x09 || c == 0x0A || c == 0x0D;
    return c != 0xFFFE && c != 0xFFFF;
}

bool NeedsEscape(const QString& AText)
{
    const char16_t* p = reinterpret_cast<const char16_t*>(AText.constData());
    const qsizetype n = AText.size();
    // A high surrogate followed by a low one is a valid pair, and both units are skipped. Any
    // other surrogate, or any unit IsXmlChar refuses, means the tag must be escaped.
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = p[i];
        if (QChar::isHighSurrogate(c)) {
            if (i + 1 < n && QChar::isLowSurrogate(p[i + 1])) {
                ++i;
                continue;
            }
            return true;
        }
        if (QChar::isLowSurrogate(c) || !IsXmlChar(c))
            return true;
    }
    return false;
}

QString Escape(const QString& AText)
{
    QString out;
    out.reserve(AText.size() + 8);
    const char16_t* p = reinterpret_cast<const char16_t*>(AText.constData());
    const qsizetype n = AText.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = p[i];
        bool ok = IsXmlChar(c) && !QChar::isSurrogate(c);
        // A valid pair is copied as it is, before the single-unit rules below can see its halves.
        if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(p[i + 1])) {
            out.append(QChar(c));
            out.append(QChar(p[++i]));
            continue;
        }
        if (c == u'\\')
            out.append(QLatin1String("\\\\"));
        else if (ok)
            out.append(QChar(c));
        else
            out.append(QStringLiteral("\\u%1").arg(uint(c), 4, 16, QLatin1Char('0')));
    }
    return out;
}

bool Unescape(QStringView AText, QString& AOut)
{
    AOut.clear();
    AOut.reserve(AText.size());
    for (qsizetype i = 0; i < AText.size(); ++i) {
        const QChar c = AText[i];
        if (c != u'\\') {
            AOut.append(c);
            continue;
        }
        if (i + 1 >= AText.size())
            return false;
        if (AText[i + 1] == u'\\') {
            AOut.append(u'\\');
            ++i;
            continue;
        }
        // With i at the backslash, i + 5 is the last hex digit, so it must lie inside the text.
        if (AText[i + 1] != u'u' || i + 5 >= AText.size())
            return false;
        bool ok = false;
        const uint code = AText.mid(i + 2, 4).toUInt(&ok, 16);
        if (!ok)
            return false;
        AOut.append(QChar(char16_t(code)));
        // Together with the loop's ++i this steps past all six characters.
        i += 5;
    }
    return true;
}

// Decides whether the name can be the element name itself: an ASCII letter or "_" first, then also
// digits, "." and "-". An empty name, "_" itself (which marks the other form) and names starting
// with "xml" in any case go to the "_" form. So does, for example, "1st", or any name with a space
// or a non-ASCII letter.
bool IsPlainName(const QString& AName)
{
    if (AName.isEmpty() || AName == KPlainElement)
        return false;
    if (AName.startsWith(QLatin1String("xml"), Qt::CaseInsensitive))
        return false;
    for (qsizetype i = 0; i < AName.size(); ++i) {
        const char16_t c = AName[i].unicode();
        const bool letter = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_';
        const bool other = (c >= u'0' && c <= u'9') || c == u'.' || c == u'-';
        if (!(letter || (i > 0 && other)))
            return false;
    }
    return true;
}

void WriteTag(QXmlStreamWriter& AWriter, const TZelSonTag& ATag)
{
    // Recursion depth equals the tree's depth; documents of this program are shallow (a dozen levels).
    const bool escaped = NeedsEscape(ATag.Name()) || NeedsEscape(ATag.Value());
    if (IsPlainName(ATag.Name())) {
        AWriter.writeStartElement(ATag.Name());
    } else {
        AWriter.writeStartElement(KPlainElement);
        AWriter.writeAttribute(KNameAttr, escaped ? Escape(ATag.Name()) : ATag.Name());
    }
    if (escaped)
        AWriter.writeAttribute(KEscapedAttr, QStringLiteral("1"));
    // An empty value writes no v attribute; the reader leaves the value empty when v is absent.
    if (!ATag.Value().isEmpty())
        AWriter.writeAttribute(KValueAttr, escaped ? Escape(ATag.Value()) : ATag.Value());
    for (const auto& child : ATag.Tags())
        WriteTag(AWriter, *child);
    AWriter.writeEndElement();
}

bool WriteDocument(QIODevice& ADevice, const TZelSonTag& ARoot)
{
    QXmlStreamWriter writer(&ADevice);
    writer.setAutoFormatting(true);
    // One space per level between elements; the reader skips this whitespace.
    writer.setAutoFormattingIndent(1);
    writer.writeStartDocument();
    WriteTag(writer, ARoot);
    writer.writeEndDocument();
    return !writer.hasError();
}

bool ReadDocument(QXmlStreamReader& AReader, TZelSonTag& ARoot, QString& AError)
{
    // stack holds the open tags from the root to the innermost one, so its size is the current
    // depth.
    std::vector<TZelSonTag*> stack;
    bool rootSeen = false;
    qint64 tags = 0;
    QString scratch;
    while (!AReader.atEnd()) {
        switch (AReader.readNext()) {
        case QXmlStreamReader::StartElement: {
            // The stack is empty again once the root has closed, so another start element would be
            // a second root.
            if (stack.empty() && rootSeen) {
                AError = QStringLiteral("more than one root tag");
                return false;
            }
            // Checked before the push, so a file may nest at most MaxDepth levels.
            if (int(stack.size()) >= TZelSon::MaxDepth) {
                AError = QStringLiteral("tags nested deeper than %1 levels").arg(TZelSon::MaxDepth);
                return false;
            }
            if (++tags > TZelSon::MaxTags) {
                AError = QStringLiteral("damaged or too large: more than %1 tags").arg(TZelSon::MaxTags);
                return false;
            }
            // The first element fills ARoot itself, which callers have cleared. Each later one
            // becomes the last child of the innermost open tag, keeping the file's order.
            TZelSonTag* tag = stack.empty() ? &ARoot : stack.back()->CreateTag();
            const QXmlStreamAttributes attrs = AReader.attributes();
            // Only exactly "1" switches unescaping on.
            const bool escaped = attrs.value(KEscapedAttr) == QLatin1String("1");
            const QStringView element = AReader.name();
            if (element == KPlainElement) {
                if (!attrs.hasAttribute(KNameAttr)) {
                    AError = QStringLiteral("a tag without a name");
                    return false;
                }
                if (escaped) {
                    if (!Unescape(attrs.value(KNameAttr), scratch)) {
                        AError = QStringLiteral("a badly escaped tag name");
                        return false;
                    }
                    tag->SetName(scratch);
                } else {
                    tag->SetName(attrs.value(KNameAttr).toString());
                }
            } else {
                tag->SetName(element.toString());
            }
            // An absent v reads as an empty view, matching the writer, which omits v for empty
            // values.
            const QStringView value = attrs.value(KValueAttr);
            if (!value.isEmpty()) {
                if (escaped) {
                    if (!Unescape(value, scratch)) {
                        AError = QStringLiteral("a badly escaped value in tag \"%1\"").arg(tag->Name());
                        return false;
                    }
                    tag->SetValue(scratch);
                } else {
                    tag->SetValue(value.toString());
                }
            }
            stack.push_back(tag);
            rootSeen = true;
            break;
        }
        // The reader reports only end elements that close an open start, so each pop matches a
        // push; bad nesting ends in a reader error instead.
        case QXmlStreamReader::EndElement: stack.pop_back(); break;
        case QXmlStreamReader::Characters:
            if (!AReader.isWhitespace()) {
                AError = QStringLiteral("text outside of tag values");
                return false;
            }
            break;
        case QXmlStreamReader::DTD:
        case QXmlStreamReader::EntityReference:
            // Documents never declare entities; refusing DTDs keeps entity tricks out entirely.
            AError = QStringLiteral("document type declarations are not allowed");
            return false;
        default: break;
        }
    }
    // atEnd also turns true on a parse error, such as a truncated file, so the reason must be
    // checked here.
    if (AReader.hasError()) {
        AError = QStringLiteral("line %1: %2").arg(AReader.lineNumber()).arg(AReader.errorString());
        return false;
    }
    // Input with no element at all gets through the loop without setting rootSeen.
    if (!rootSeen) {
        AError = QStringLiteral("no root tag");
        return false;
    }
    return true;
}

// Out of memory while reading is a document too large for this machine, never a crash.
bool ReadDocumentGuarded(QXmlStreamReader& AReader, TZelSonTag& ARoot, QString& AError)
{
    try {
        return ReadDocument(AReader, ARoot, AError);
    } catch (const std::bad_alloc&) {
        AError = QStringLiteral("damaged or too large: out of memory");
        return false;
    }
}

} // namespace

void TZelSon::Clear()
{
    // ClearTag frees the children without recursion; the name and value are reset separately.
    FRoot.ClearTag();
    FRoot.SetName(QString());
    FRoot.SetValue(QString());
}

bool TZelSon::LoadFromData(const QByteArray& AData, QString* AError)
{
    // Cleared first so ReadDocument fills an empty root, and cleared again on failure so a
    // half-read tree never stays behind.
    Clear();
    QXmlStreamReader reader(AData);
    QString error;
    if (!ReadDocumentGuarded(reader, FRoot, error)) {
        Clear();
        if (AError)
            *AError = error;
        return false;
    }
    return true;
}

bool TZelSon::LoadFrom(const QString& AFileName, QString* AError)
{
    Clear();
    QFile file(AFileName);
    if (!file.open(QIODevice::ReadOnly)) {
        if (AError)
            *AError = QStringLiteral("cannot open \"%1\": %2").arg(AFileName, file.errorString());
        return false;
    }
    // Checked before parsing, so an oversized file is refused without reading its content.
    if (file.size() > MaxFileSize) {
        if (AError)
            *AError = QStringLiteral("\"%1\" is damaged or too large: %2 bytes").arg(AFileName).arg(file.size());
        return false;
    }
    QXmlStreamReader reader(&file);
    QString error;
    if (!ReadDocumentGuarded(reader, FRoot, error)) {
        Clear();
        if (AError)
            *AError = QStringLiteral("\"%1\": %2").arg(AFileName, error);
        return false;
    }
    return true;
}

QByteArray TZelSon::SaveToData() const
{
    QByteArray data;
    // The buffer writes into data, so the writer's bytes end up in the returned array.
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    WriteDocument(buffer, FRoot);
    return data;
}

bool TZelSon::SaveTo(const QString& AFileName, QString* AError) const
{
    // When any step fails before Commit, the destructor of target removes the partial and
    // AFileName stays as it was.
    TZelAtomicFile target(AFileName);
    QFile file;
    if (target.Open()) {
        // The document is written by name into the partial, and Commit then flushes the file as it
        // is on disk.
        file.setFileName(target.PartialPath());
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate) && WriteDocument(file, FRoot) && file.flush() &&
            file.error() == QFileDevice::NoError) {
            // Closed before Commit, so all of QFile's buffer is in the file when Commit flushes
            // and renames it.
            file.close();
            if (target.Commit())
                return true;
        }
    }
    // The atomic file's reason comes first when it has one, that is when Open or Commit failed;
    // otherwise the failure was in writing through QFile.
    if (AError)
        *AError = !target.ErrorString().isEmpty()
                      ? target.ErrorString()
                      : QStringLiteral("cannot write \"%1\": %2").arg(AFileName, file.errorString());
    return false;
}
