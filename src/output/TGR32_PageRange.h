#pragma once

#include <QList>
#include <QString>

// The page lists users type ("1,3,5-12"): page numbers from 1, ranges either way round, separated by commas. The
// result holds page positions from 0 among the project's pages that are not deleted.
class TGR32_PageRange
{
public:
    // The list the page dialog takes: an empty (or blank) text is every page 0..ACount - 1 in order. Otherwise each
    // comma-separated part, trimmed, is a number n (giving n - 1) or a range a-b (a side that is not a number takes
    // the other side's value; a <= b ascending, a > b descending); parts that are not numbers are skipped. Pages
    // outside 0..ACount - 1 are dropped; duplicates stay in the order written.
    //
    // A range is clipped to the pages that exist before it is expanded, so "1-999999999" costs the page count, not
    // a billion entries.
    static QList<int> Parse(const QString& AText, int ACount);

    // Whether AText is a list a script may give: parts "N" or "N-M" of digits (spaces around them allowed), numbers
    // from 1, no empty part. Empty texts, "0", "-3", "5-", "a-b" and "1,,2" are not. Which of the pages exist is
    // Parse's business.
    static bool IsStrict(const QString& AText);
};
