/*
 * Checks an ordering of strings in which runs of digits compare by value and text compares without
 * regard to case. A table of pairs goes through NaturalCompare and only the sign of each result is
 * looked at; a second test then uses the same function as the comparison of std::sort.
 */
#include "core/platform/NaturalCompare.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <algorithm>

namespace {

// Brings any result down to -1, 0 or 1, so that the size of the returned number does not matter: 5
// gives 1 - 0 = 1, and -3 gives 0 - 1 = -1.
int Sign(int v) { return (v > 0) - (v < 0); }

TEST(NaturalCompareTest, Order)
{
    struct Case { const char *a; const char *b; int sign; };
    const Case cases[] = {
        {"file2", "file10", -1},
        {"file10", "file2", 1},
        {"a007", "a7", -1},      // equal values: the longer run first
        {"a7", "a007", 1},
        {"abc", "abcd", -1},     // a prefix first
        {"abcd", "abc", 1},
        {"", "a", -1},
        {"a", "", 1},
        {"", "", 0},
        {"Item 2", "item 2", 0}, // text without regard to case
        {"x9y", "x10y", -1},
        {"x10b", "x10a", 1},
        // runs beyond the int range still compare by value
        {"scan99999999999999", "scan2", 1},
        {"scan2", "scan99999999999999", -1},
        {"n12345678901234567890", "n12345678901234567891", -1},
        {"n007x", "n7x", -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        EXPECT_EQ(Sign(NaturalCompare(QString::fromLatin1(c.a), QString::fromLatin1(c.b))), c.sign);
    }
    // Both arguments are the same object here.
    const QString same = QStringLiteral("shared");
    EXPECT_EQ(NaturalCompare(same, same), 0);
}

TEST(NaturalCompareTest, SortsALibraryList)
{
    QStringList names{"Box 10", "box 9", "Box 1", "Lid", "Box 100", "Box 02"};
    std::sort(names.begin(), names.end(),
              [](const QString &a, const QString &b) { return NaturalCompare(a, b) < 0; });
    // "Box 02" stands between 1 and 9 because its digits count as 2, and "box 9" keeps its place
    // despite the small letter.
    EXPECT_EQ(names, (QStringList{"Box 1", "Box 02", "box 9", "Box 10", "Box 100", "Lid"}));
}

} // namespace
