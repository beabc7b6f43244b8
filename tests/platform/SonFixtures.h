/*
 * Builds one fixed tag tree full of edge-case names and values, for tests that write a tree and
 * compare what reads back. Every call produces the same tree, including the large random string,
 * because its generator is seeded.
 */
#pragma once

#include "TZelSon.h"

#include <QRandomGenerator>

// A tree holding every awkward thing a document may carry: empty names and values, CR LF and LF, control
// characters, Cyrillic and emoji, unpaired surrogates, quotes, backslashes, XML-looking text, repeated sibling
// names and a value of 1 MB.
inline void FillAwkwardTree(TZelSon& ASon)
{
    TZelSonTag* root = ASon.Root();
    root->SetName(QStringLiteral("TGR32_ZelProjectView"));
    root->AddString(QStringLiteral("Empty"), QString());
    root->AddString(QString(), QStringLiteral("value of a nameless tag"));
    root->AddString(QStringLiteral("CrLf"), QStringLiteral("line one\r\nline two\r\n"));
    root->AddString(QStringLiteral("Lf"), QStringLiteral("\nleading and trailing\n"));
    root->AddString(QStringLiteral("Cr"), QStringLiteral("a\rb"));
    root->AddString(QStringLiteral("Tabs"), QStringLiteral("\tindented\t"));
    // One value holds every code unit from 0 to 0x1F, then 0x7F and the two noncharacters U+FFFE
    // and U+FFFF.
    QString controls;
    for (char16_t c = 0; c < 0x20; ++c)
        controls.append(QChar(c));
    controls.append(QChar(0x7F));
    controls.append(QChar(0xFFFE));
    controls.append(QChar(0xFFFF));
    root->AddString(QStringLiteral("Controls"), controls);
    root->AddString(QStringLiteral("Имя"), QStringLiteral("Страница 1 — привет"));
    root->AddString(QStringLiteral("Emoji"), QStringLiteral("😀👍🏽 family: 👨‍👩‍👧"));
    // A high surrogate and a low surrogate are separated by x, so neither forms a valid pair.
    root->AddString(QStringLiteral("Lone"), QString(QChar(0xD800)) + QStringLiteral("x") + QChar(0xDC00));
    root->AddString(QStringLiteral("Markup"), QStringLiteral("<a href=\"x\">&amp;</a> ]]> \\u0041 \\\\ \"q\" 'q'"));
    root->AddString(QStringLiteral("  spaced name  "), QStringLiteral("  spaced value  "));
    root->AddString(QStringLiteral("xmlName"), QStringLiteral("names starting with xml are reserved in XML"));
    root->AddString(QStringLiteral("1digit"), QStringLiteral("="));
    root->AddString(QStringLiteral("_"), QStringLiteral("#not a comment"));
    root->AddString(QStringLiteral("Path"), QStringLiteral("Image\\Blank.png"));
    // This tag carries a value beside its child tags.
    TZelSonTag* pages = root->CreateTag(QStringLiteral("Pages"), QStringLiteral("value beside children"));
    // Three siblings share the name TGR32_CorePage and differ only in their int, float and colour
    // values, so the count and order of same-named tags are both checked.
    for (int i = 0; i < 3; ++i) {
        TZelSonTag* page = pages->CreateTag(QStringLiteral("TGR32_CorePage"));
        page->AddInt(QStringLiteral("Index"), i);
        page->AddSingle(QStringLiteral("Angle"), 0.1f * float(i));
        page->AddColor(QStringLiteral("FillSolid"), 0xFF102030u + uint32_t(i));
    }
    QString big;
    // Seed 42 makes the string the same every run, and reserving the full size up front avoids
    // regrowth while filling.
    big.reserve(1 << 20);
    QRandomGenerator rng(42);
    while (big.size() < (1 << 20))
        big.append(QChar(char16_t(0x20 + rng.bounded(0x3000))));
    root->AddString(QStringLiteral("Big"), big);
}
