#pragma once

#include <QString>

#include <vector>

class TLangCatalog;

// The program's messages: every user-visible message has a section and a key of the language INI files and a
// built-in Russian text, used when the chosen language has no INI file or the file lacks the message.
// Placeholders such as "$Count$" are left in the text; the caller replaces them.
//
// A few keys are listed in two sections (the popup captions of "VERSION900" again in "VERSION935", "LANG_NEXT" in
// "VERSION500" and "VERSION700"): the later section wins, so a lookup by key reads the last one.
// The section "Filters" holds the display names of the image filters, keyed by filter class name.
class TMessageCatalog
{
public:
    struct TEntry {
        QString Section;
        QString Key;
        QString BuiltIn;
    };

    // Every message in catalog order, repeated keys included.
    static const std::vector<TEntry>& Entries();
    // The entry a lookup by key reads (the later section for repeated keys); null for an unknown key.
    static const TEntry* Find(const QString& AKey);

    // The message in the current language (TLangCatalog::Instance()), or in the given catalog's language. An unknown
    // key is a programming error: it is reported to the debug output and the key itself is returned.
    static QString Text(const QString& AKey);
    static QString Text(const QString& AKey, const TLangCatalog& ACatalog);
};
