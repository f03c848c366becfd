/*
 * Reads values of each supported type from JSON objects and checks two things per read: the
 * returned flag and the target variable. Targets start with a preset value, because a reader that
 * finds no usable value must return false and leave its target alone. The tables share one
 * constant object; numbers that JSON text can't express come from an object built in code.
 */
#include "core/base/JsonRead.h"

#include <gtest/gtest.h>

#include <QJsonDocument>

#include <cfloat>
#include <climits>
#include <cmath>
#include <limits>

namespace {

QJsonObject Parse(const char *text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

// Shared by the tables and never changed. "s" holds a digit as text to show that strings aren't
// converted to numbers.
const QJsonObject kObj = Parse(R"({
    "t": true, "f": false, "one": 1, "zero": 0, "n": null,
    "pos": 7.99, "neg": -7.99, "tenth": 0.1, "s": "7", "empty": "",
    "big": 1e12, "nbig": -1e12, "huge": 1e300, "arr": [1], "obj": {"a": 1}
})");

// Serves both the int and the float table: a double holds INT_MAX, INT_MIN and every finite float
// exactly, so converting expected back loses nothing.
struct Case
{
    const char *key;
    bool changed;
    double expected; // for numeric targets; ignored when unchanged
};

} // namespace

// Fractions are cut toward zero, so 7.99 gives 7 and -7.99 gives -7, not -8. 1e12 doesn't fit an
// int and stops at INT_MAX, which still counts as read.
TEST(JsonRead, IntTable)
{
    const Case cases[] = {
        {"missing", false, 0}, {"n", false, 0}, {"s", false, 0}, {"t", false, 0},
        {"arr", false, 0}, {"obj", false, 0},
        {"pos", true, 7}, {"neg", true, -7}, {"one", true, 1}, {"zero", true, 0},
        {"big", true, INT_MAX}, {"nbig", true, INT_MIN},
    };
    for (const Case &c : cases) {
        int v = 42;
        EXPECT_EQ(JsonReadInt(kObj, QString::fromLatin1(c.key), v), c.changed) << c.key;
        EXPECT_EQ(v, c.changed ? int(c.expected) : 42) << c.key;
    }
}

// Expected values are written as floats widened to double, because the target holds the rounded
// value: 7.99 itself would describe a number no float has. 1e300 stops at FLT_MAX and doesn't
// become infinity.
TEST(JsonRead, FloatTable)
{
    const Case cases[] = {
        {"missing", false, 0}, {"n", false, 0}, {"s", false, 0}, {"f", false, 0},
        {"arr", false, 0},
        {"pos", true, double(7.99f)}, {"neg", true, double(-7.99f)},
        {"tenth", true, double(0.1f)}, {"huge", true, double(FLT_MAX)},
    };
    for (const Case &c : cases) {
        float v = 42.5f;
        EXPECT_EQ(JsonReadFloat(kObj, QString::fromLatin1(c.key), v), c.changed) << c.key;
        EXPECT_EQ(v, c.changed ? float(c.expected) : 42.5f) << c.key;
    }
    // The float nearest 0.1, widened back, is what a writer puts out.
    float tenth = 0;
    JsonReadFloat(kObj, QStringLiteral("tenth"), tenth);
    EXPECT_EQ(double(tenth), 0.10000000149011612);
}

TEST(JsonRead, BoolAndStringTable)
{
    struct BoolCase { const char *key; bool changed; bool expected; };
    const BoolCase bools[] = {
        {"missing", false, false}, {"n", false, false}, {"one", false, false},
        {"zero", false, false}, {"s", false, false}, {"t", true, true}, {"f", true, false},
    };
    for (const BoolCase &c : bools) {
        // Starts true so that a reader taking the number 0 for false would show in the value as
        // well as in the flag.
        bool v = true;
        EXPECT_EQ(JsonReadBool(kObj, QString::fromLatin1(c.key), v), c.changed) << c.key;
        EXPECT_EQ(v, c.changed ? c.expected : true) << c.key;
    }

    struct StrCase { const char *key; bool changed; const char *expected; };
    const StrCase strs[] = {
        {"missing", false, ""}, {"n", false, ""}, {"one", false, ""}, {"t", false, ""},
        {"s", true, "7"}, {"empty", true, ""},
    };
    // An empty string is still a string: it replaces "keep" and counts as read, unlike null or a
    // missing key.
    for (const StrCase &c : strs) {
        QString v = QStringLiteral("keep");
        EXPECT_EQ(JsonReadString(kObj, QString::fromLatin1(c.key), v), c.changed) << c.key;
        EXPECT_EQ(v, c.changed ? QString::fromLatin1(c.expected) : QStringLiteral("keep"))
            << c.key;
    }
}

TEST(JsonRead, NonFiniteNumbersInBuiltObjects)
{
    // Only objects built in code can hold these; the readers must stay defined.
    QJsonObject o;
    o.insert(QStringLiteral("nan"), std::numeric_limits<double>::quiet_NaN());
    o.insert(QStringLiteral("inf"), std::numeric_limits<double>::infinity());
    int i = 3;
    float f = 3.0f;
    // NaN has no nearest limit to stop at, so it is refused and both targets keep their 3.
    // Infinity is treated like a number that is too large and gives the type's maximum.
    EXPECT_FALSE(JsonReadInt(o, QStringLiteral("nan"), i));
    EXPECT_FALSE(JsonReadFloat(o, QStringLiteral("nan"), f));
    EXPECT_EQ(i, 3);
    EXPECT_EQ(f, 3.0f);
    EXPECT_TRUE(JsonReadInt(o, QStringLiteral("inf"), i));
    EXPECT_EQ(i, INT_MAX);
    EXPECT_TRUE(JsonReadFloat(o, QStringLiteral("inf"), f));
    EXPECT_EQ(f, FLT_MAX);
}

TEST(JsonRead, ForEachObjectSkipsOtherElements)
{
    const QJsonObject o = Parse(R"({"rows": [{"a": 1}, 5, "x", null, [], {"a": 2}], "one": {"a": 3}})");
    QVector<int> seen;
    // Starting from 0 makes a row without a readable "a" show up as a 0 in the list instead of
    // repeating the previous row's number.
    const auto collect = [&seen](const QJsonObject &row) {
        int a = 0;
        JsonReadInt(row, QStringLiteral("a"), a);
        seen.append(a);
    };
    EXPECT_TRUE(JsonForEachObject(o.value(QStringLiteral("rows")), collect));
    EXPECT_EQ(seen, QVector<int>({1, 2}));
    // Not an array (an object, or missing): nothing is read.
    EXPECT_FALSE(JsonForEachObject(o.value(QStringLiteral("one")), collect));
    EXPECT_FALSE(JsonForEachObject(o.value(QStringLiteral("none")), collect));
    // Still two entries: the refused calls didn't run the callback, although "one" is itself an
    // object whose "a" is 3.
    EXPECT_EQ(seen.size(), 2);
}
