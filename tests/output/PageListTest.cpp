// Page lists as users type them, and the names of the files an export writes.
#include "TGR32_PageExport.h"
#include "TGR32_PageRange.h"

#include <gtest/gtest.h>

TEST(PageRange, ParsesNumbersAndRangesInTheOrderWritten)
{
    const struct {
        const char* Text;
        int Count;
        QList<int> Expected;
    } cases[] = {
        {"1,3,5-7", 6, {0, 2, 4, 5}}, // 7 does not exist
        {"7-5", 10, {6, 5, 4}},       // descending
        {"", 3, {0, 1, 2}},           // nothing typed: every page
        {"   ", 2, {0, 1}},
        {"2, 2 ,1", 3, {1, 1, 0}}, // duplicates stay
        {" 2 - 3 ", 4, {1, 2}},    // spaces around the sides
        {"-3", 5, {2}},            // a side that is not a number takes the other's value
        {"5-", 6, {4}},
        {"a-b", 6, {}},      // neither side is a number
        {"1,,2", 3, {0, 1}}, // the empty part is skipped
        {"x,2", 3, {1}},
        {"0", 3, {}},
        {"999", 6, {}},
        {"1-999999999", 3, {0, 1, 2}}, // clipped before it is expanded
        {"999999999-2", 3, {2, 1}},
        {"4-9", 3, {}},                  // wholly past the last page
        {"99999999999999999999", 3, {}}, // does not fit a number at all
        {"3", 0, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TGR32_PageRange::Parse(QString::fromUtf8(c.Text), c.Count), c.Expected)
            << "\"" << c.Text << "\" of " << c.Count;
}

TEST(PageRange, StrictListsAreNumbersFromOneWithoutEmptyParts)
{
    for (const char* good : {"1", "1,3,5-7", "7-5", " 2 - 3 , 4", "1-999999999", "010"})
        EXPECT_TRUE(TGR32_PageRange::IsStrict(QString::fromUtf8(good))) << good;
    for (const char* bad :
         {"", " ", "0", "-3", "5-", "a-b", "1,,2", "1,", "0-2", "1-0", "1.5", "1--2", "1234567890123456789"})
        EXPECT_FALSE(TGR32_PageRange::IsStrict(QString::fromUtf8(bad))) << bad;
}

TEST(PageExport, NamesOneFilePerPageOrTheChosenOne)
{
    const struct {
        const char* Chosen;
        QList<int> Pages;
        QStringList Expected;
    } cases[] = {
        {"/d/Новый коллаж.jpg",
         {0, 2, 4, 5},
         {"/d/Новый коллаж_1.jpg", "/d/Новый коллаж_3.jpg", "/d/Новый коллаж_5.jpg", "/d/Новый коллаж_6.jpg"}},
        {"/d/a.jpg", {2}, {"/d/a.jpg"}},                                // one page: exactly the chosen name
        {"/d/a.pdf", {0, 1, 2}, {"/d/a.pdf"}},                          // one PDF for every page
        {"/d/a.tar.png", {6, 5}, {"/d/a.tar_7.png", "/d/a.tar_6.png"}}, // only the last extension
        {"/d.e/a", {0, 1}, {"/d.e/a_1", "/d.e/a_2"}},                   // no extension; the folder's dot is not one
    };
    for (const auto& c : cases)
        EXPECT_EQ(TGR32_PageExport::OutputFiles(QString::fromUtf8(c.Chosen), c.Pages), c.Expected) << c.Chosen;
}
