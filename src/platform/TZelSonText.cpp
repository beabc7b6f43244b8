/*
 * Converts a tag tree to indented text and back. ToText walks the tree depth first through
 * WriteTag. Each tag becomes one line holding its name and an optional "= value", indented two
 * spaces per depth. A name or value is quoted with escapes whenever IsRawName or IsRawValue says
 * the raw form would not read back unchanged. FromText splits the text into lines and skips blank
 * and '#' lines. It parses each remaining line with ParseLine and ReadQuoted, and keeps a stack of
 * open tags keyed by indentation to pick each new line's parent. The first tag line fills the
 * document's root. Any failure clears the document and reports the line number.
 */
#include "TZelSonText.h"

#include <algorithm>
#include <vector>

namespace {

// Characters that are never written raw: controls, the separators that would break lines, byte-order marks and
// unpaired surrogates.
bool IsInvisible(char16_t c)
{
    // Covers the C0 and C1 controls, DEL, the line and paragraph separators, the byte-order mark
    // and U+FFFE/U+FFFF. Surrogates are left to the callers, since a paired one is valid text.
    return c < 0x20 || c == 0x7F || (c >= 0x80 && c <= 0x9F) || c == 0x2028 || c == 0x2029 || c == 0xFEFF ||
           c == 0xFFFE || c == 0xFFFF;
}

bool HasInvisible(const QString& AText)
{
    const qsizetype n = AText.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = AText[i].unicode();
        // A valid high-low pair is skipped as a unit, so only a lone half, such as 0xD800, makes
        // the text need quoting.
        if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(AText[i + 1].unicode())) {
            ++i;
            continue;
        }
        if (QChar::isSurrogate(c) || IsInvisible(c))
            return true;
    }
    return false;
}

QString Quote(const QString& AText)
{
    QString out;
    out.reserve(AText.size() + 2);
    out.append(u'"');
    const qsizetype n = AText.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = AText[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(AText[i + 1].unicode())) {
            out.append(AText[i]);
            out.append(AText[++i]);
            continue;
        }
        // The five short escapes are matched before the invisible test, which would otherwise also
        // catch tab, CR and LF.
        switch (c) {
        case u'\\': out.append(QLatin1String("\\\\")); break;
        case u'"': out.append(QLatin1String("\\\"")); break;
        case u'\n': out.append(QLatin1String("\\n")); break;
        case u'\r': out.append(QLatin1String("\\r")); break;
        case u'\t': out.append(QLatin1String("\\t")); break;
        default:
            if (QChar::isSurrogate(c) || IsInvisible(c))
                out.append(QStringLiteral("\\u%1").arg(uint(c), 4, 16, QLatin1Char('0')));
            else
                out.append(QChar(c));
        }
    }
    out.append(u'"');
    return out;
}

bool IsRawName(const QString& AName)
{
    // A raw name must read back unchanged: an empty name would vanish, a leading quote would start
    // a quoted read, and a leading '#' would make FromText skip the line as a comment.
    if (AName.isEmpty() || AName[0] == u'"' || AName[0] == u'#' || HasInvisible(AName))
        return false;
    for (QChar c : AName)
        if (c.isSpace() || c == u'=')
            return false;
    return true;
}

bool IsRawValue(const QString& AValue)
{
    if (AValue.isEmpty() || AValue[0] == u'"' || HasInvisible(AValue))
        return false;
    // ParseLine skips blanks after '=' and cuts trailing ones, so blanks at either end need
    // quotes; an '=' or '#' inside a raw value reads back as it is.
    return !AValue.front().isSpace() && !AValue.back().isSpace();
}

void WriteTag(QString& AOut, const TZelSonTag& ATag, int ADepth)
{
    AOut.append(QString(ADepth * 2, u' '));
    AOut.append(IsRawName(ATag.Name()) ? ATag.Name() : Quote(ATag.Name()));
    // An empty value writes no '=' part, and FromText reads a bare name as an empty value, so it
    // round-trips.
    if (!ATag.Value().isEmpty()) {
        AOut.append(QLatin1String(" = "));
        AOut.append(IsRawValue(ATag.Value()) ? ATag.Value() : Quote(ATag.Value()));
    }
    AOut.append(u'\n');
    for (const auto& child : ATag.Tags())
        WriteTag(AOut, *child, ADepth + 1);
}

// Reads a quoted string starting at APos (on the opening quote); APos ends after the closing quote.
bool ReadQuoted(QStringView ALine, qsizetype& APos, QString& AOut, QString& AError)
{
    AOut.clear();
    ++APos;
    while (APos < ALine.size()) {
        const QChar c = ALine[APos++];
        if (c == u'"')
            return true;
        if (c != u'\\') {
            AOut.append(c);
            continue;
        }
        if (APos >= ALine.size())
            break;
        const QChar e = ALine[APos++];
        switch (e.unicode()) {
        case u'\\': AOut.append(u'\\'); break;
        case u'"': AOut.append(u'"'); break;
        case u'n': AOut.append(u'\n'); break;
        case u'r': AOut.append(u'\r'); break;
        case u't': AOut.append(u'\t'); break;
        case u'u': {
            bool ok = false;
            const uint code = APos + 4 <= ALine.size() ? ALine.mid(APos, 4).toUInt(&ok, 16) : 0;
            if (!ok) {
                AError = QStringLiteral("\\u needs four hexadecimal digits");
                return false;
            }
            AOut.append(QChar(char16_t(code)));
            APos += 4;
            break;
        }
        default: AError = QStringLiteral("unknown escape \\%1").arg(e); return false;
        }
    }
    AError = QStringLiteral("a quoted text is not closed on its line");
    return false;
}

bool OnlySpacesFrom(QStringView ALine, qsizetype APos)
{
    for (; APos < ALine.size(); ++APos)
        if (ALine[APos] != u' ' && ALine[APos] != u'\t')
            return false;
    return true;
}

bool ParseLine(QStringView ALine, qsizetype APos, QString& AName, QString& AValue, QString& AError)
{
    AName.clear();
    AValue.clear();
    if (ALine[APos] == u'"') {
        if (!ReadQuoted(ALine, APos, AName, AError))
            return false;
    } else {
        const qsizetype start = APos;
        while (APos < ALine.size() && ALine[APos] != u' ' && ALine[APos] != u'\t' && ALine[APos] != u'=')
            ++APos;
        AName = ALine.mid(start, APos - start).toString();
    }
    while (APos < ALine.size() && (ALine[APos] == u' ' || ALine[APos] == u'\t'))
        ++APos;
    if (APos >= ALine.size())
        return true;
    if (ALine[APos] != u'=') {
        AError = QStringLiteral("expected \"=\" after the name \"%1\"").arg(AName);
        return false;
    }
    ++APos;
    while (APos < ALine.size() && (ALine[APos] == u' ' || ALine[APos] == u'\t'))
        ++APos;
    if (APos >= ALine.size())
        return true;
    if (ALine[APos] == u'"') {
        if (!ReadQuoted(ALine, APos, AValue, AError))
            return false;
        if (!OnlySpacesFrom(ALine, APos)) {
            AError = QStringLiteral("text after the closing quote");
            return false;
        }
        return true;
    }
    // A raw value is the rest of the line with trailing blanks cut, so "Caption = a b  " gives "a
    // b".
    qsizetype end = ALine.size();
    while (end > APos && (ALine[end - 1] == u' ' || ALine[end - 1] == u'\t'))
        --end;
    AValue = ALine.mid(APos, end - APos).toString();
    return true;
}

} // namespace

QString TZelSonText::ToText(const TZelSonTag& ARoot)
{
    QString out;
    WriteTag(out, ARoot, 0);
    return out;
}

bool TZelSonText::FromText(const QString& AText, TZelSon& ASon, QString* AError)
{
    ASon.Clear();
    struct Open {
        qsizetype Indent;
        TZelSonTag* Tag;
    };
    std::vector<Open> stack;
    bool rootSeen = false;
    QString name, value, error;
    QStringView text(AText);
    // A leading byte-order mark is dropped so it does not become part of the first name.
    if (text.startsWith(QChar(0xFEFF)))
        text = text.mid(1);

    auto fail = [&](qsizetype ALineNo, const QString& AWhat) {
        ASon.Clear();
        if (AError)
            *AError = QStringLiteral("line %1: %2").arg(ALineNo).arg(AWhat);
        return false;
    };

    qsizetype lineNo = 0;
    qsizetype start = 0;
    while (start < text.size()) {
        // The text is split on '\n' and a trailing '\r' is cut, so LF and CRLF both work and a
        // last line without a newline is still read.
        qsizetype end = text.indexOf(u'\n', start);
        if (end < 0)
            end = text.size();
        QStringView line = text.mid(start, end - start);
        start = end + 1;
        ++lineNo;
        if (line.endsWith(u'\r'))
            line.chop(1);

        qsizetype indent = 0;
        while (indent < line.size() && line[indent] == u' ')
            ++indent;
        if (indent == line.size() || line[indent] == u'#')
            continue; // blank line or comment
        if (line[indent] == u'\t')
            return fail(lineNo, QStringLiteral("indent with spaces, not tabs"));

        if (!ParseLine(line, indent, name, value, error))
            return fail(lineNo, error);

        // Pops every open tag indented as far as or farther than this line, and the top that
        // remains is the parent. With root at 0, A at 2 and B at 4, a line at 2 pops B and A and
        // becomes a child of the root. A line at 3 pops B, then finds A at 2, below 3, and fails,
        // since 3 matches no level.
        while (!stack.empty() && stack.back().Indent >= indent) {
            const qsizetype closed = stack.back().Indent;
            stack.pop_back();
            if (closed > indent && !stack.empty() && stack.back().Indent < indent)
                return fail(lineNo, QStringLiteral("the indentation matches no enclosing tag"));
        }
        TZelSonTag* tag;
        if (stack.empty()) {
            if (rootSeen)
                return fail(lineNo, QStringLiteral("a document has one root tag; this line is a second one"));
            if (indent != 0)
                return fail(lineNo, QStringLiteral("the root tag must not be indented"));
            rootSeen = true;
            tag = ASon.Root();
            tag->SetName(name);
            tag->SetValue(value);
        } else {
            // The stack holds the new tag's ancestors, so the deepest accepted tag sits at level
            // MaxDepth, counting the root as level 1.
            if (int(stack.size()) >= TZelSon::MaxDepth)
                return fail(lineNo, QStringLiteral("tags nested deeper than %1 levels").arg(TZelSon::MaxDepth));
            tag = stack.back().Tag->CreateTag(name, value);
        }
        stack.push_back({indent, tag});
    }
    if (!rootSeen)
        return fail(std::max<qsizetype>(lineNo, 1), QStringLiteral("no tag in the text"));
    return true;
}
