/*
 * Tests the expression evaluator through its whole cycle: compile text to a tree, evaluate the
 * tree, free it. Most tests go through one helper that folds both stages into a single result, so
 * a failure may come from either compiling or evaluating. The tables fix the grammar, the error
 * kinds and their 1-based positions, and later tests cover the size limits and variables bound by
 * address.
 */
#include "core/base/ExprEval.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

struct Result
{
    bool ok = false;
    double value = 0;
    int errorPosition = -1;
    ExprError error = ExprError::None;
};

// A null root means compiling failed and has already filled in the error and position. Otherwise
// evaluation decides, and its only failure is recorded as NotFinite. The tree is freed on both
// paths, as ExprFree accepts null.
Result Compute(const std::string &text, const ExprVariable *vars = nullptr, int count = 0)
{
    Result r;
    ExprNode *root = ExprCompile(text.c_str(), vars, count, &r.errorPosition, &r.error);
    if (root) {
        r.ok = ExprEvaluateFinite(root, &r.value);
        if (!r.ok)
            r.error = ExprError::NotFinite;
    }
    ExprFree(root);
    return r;
}

struct Good
{
    const char *text;
    double value;
    double tolerance;
};

TEST(ExprEval, EvaluatesNumbersOperatorsAndFunctions)
{
    // Several results differ from common calculator rules. Powers group from the left, so 2^3^2 is
    // 8^2 = 64, and a sign binds before a power, so -2^2 is 4. A function without brackets takes
    // just the next operand: sin 30^2 is 0.5^2 = 0.25. sin, cos and asin use degrees, while atan2
    // returns radians. A tolerance of 0 demands an exact match.
    const Good cases[] = {
        // numbers
        {"12.5", 12.5, 0}, {"1e3", 1000, 0}, {".5", 0.5, 0}, {"5.", 5, 0}, {"2e", 2, 0},
        {"2e+", 2, 0}, {"1.5E-2", 0.015, 1e-15}, {"000000000000000000000042", 42, 0},
        {"1234567890123456789012", 1.234567890123456789e21, 1e7}, {"0e400", 0, 0},
        {" \t\r\n7 ", 7, 0},
        // precedence and associativity
        {"2+3*4", 14, 0}, {"2*(3+4)", 14, 0}, {"10-4-3", 3, 0}, {"2^3^2", 64, 0},
        {"-2^2", 4, 0}, {"2^-1", 0.5, 0}, {"--3", 3, 0}, {"-+-3", 3, 0}, {"8/2/2", 2, 0},
        {"1,2", 2, 0}, {"(1,2)*3", 6, 0},
        // the remainder operator (sign of the dividend)
        {"10%3", 1, 0}, {"5%-3", 2, 0}, {"-5%3", -2, 0}, {"7.5%2", 1.5, 0},
        // functions and constants
        {"pi", 3.141592653589793, 0}, {"pi()", 3.141592653589793, 0}, {"e", 2.718281828459045, 0},
        {"sin 30", 0.5, 1e-12}, {"sin(30)*10", 5, 1e-11}, {"sin 30^2", 0.25, 1e-12},
        {"atan2(1,1)", 0.7853981633974483, 1e-15}, {"asin(1)", 90, 1e-9}, {"cos(60)", 0.5, 1e-12},
        {"log(100)", 2, 0}, {"log10(100)", 2, 0}, {"ln(e)", 1, 1e-15}, {"sqrt 16", 4, 0},
        {"pow(2,3)", 8, 0}, {"abs -3", 3, 0}, {"floor 2.7", 2, 0}, {"ceil 2.1", 3, 0},
        {"ncr(5,2)", 10, 0}, {"npr(5,2)", 20, 0}, {"fac(3.9)", 6, 0}, {"fac(0)", 1, 0},
        {"fac(12)", 479001600, 0}, {"2*pi*10", 62.83185307179586, 1e-12},
    };
    for (const Good &c : cases) {
        const Result r = Compute(c.text);
        ASSERT_TRUE(r.ok) << c.text << " error at " << r.errorPosition;
        EXPECT_EQ(r.errorPosition, 0) << c.text;
        EXPECT_NEAR(r.value, c.value, c.tolerance) << c.text;
    }
}

struct Bad
{
    const char *text;
    ExprError error;
    int position; // -1: not checked
};

TEST(ExprEval, RefusesWhatItDoesNotUnderstandAndNonFiniteResults)
{
    // When the text ends too soon, the position is that of its last character, so "1+" gives 2;
    // empty text gives 1. An unknown name is reported at its end, so "abc" gives 3.
    const Bad cases[] = {
        {"", ExprError::Syntax, 1},
        {"   ", ExprError::Syntax, 3},
        {"1+", ExprError::Syntax, 2},
        {"2**", ExprError::Syntax, 3},
        {"10 + 5%", ExprError::Syntax, 7}, // % is the remainder and needs its right operand
        {"abc", ExprError::UnknownName, 3},
        {"PI", ExprError::Syntax, 1},
        {"Sin(30)", ExprError::Syntax, 1},
        {"pow(2,3,4)", ExprError::Syntax, 8},
        {"1.2.3", ExprError::Syntax, -1},
        {".", ExprError::Syntax, 1},
        {"5m", ExprError::UnknownName, -1},
        {"(1", ExprError::Syntax, 2},
        {"1)", ExprError::Syntax, 2},
        {"2 3", ExprError::Syntax, 3},
        {"1#2", ExprError::Syntax, 2},
        {"\xb5m", ExprError::Syntax, 1},
        // never a non-finite value, also from a step of a finite result
        {"1/0", ExprError::NotFinite, 3},
        {"1/(1/0)", ExprError::NotFinite, -1},
        {"0/0", ExprError::NotFinite, -1},
        {"sqrt(-1)", ExprError::NotFinite, -1},
        {"ln(0)", ExprError::NotFinite, -1},
        {"1e400", ExprError::NotFinite, -1},
        {"10^400", ExprError::NotFinite, -1},
        {"exp(1000)-exp(1000)", ExprError::NotFinite, -1},
        {"fac(13)", ExprError::NotFinite, -1},
        {"fac(-1)", ExprError::NotFinite, -1},
        {"ncr(2,5)", ExprError::NotFinite, -1},
        {"5%0", ExprError::NotFinite, -1},
    };
    for (const Bad &c : cases) {
        const Result r = Compute(c.text);
        EXPECT_FALSE(r.ok) << c.text << " gave " << r.value;
        EXPECT_EQ(int(r.error), int(c.error)) << c.text;
        // Successful compiling leaves position 0, so this also requires constant non-finite steps
        // to be refused while compiling, not later. 1/(1/0) is refused for its inner step,
        // although the whole would come to 0.
        EXPECT_GE(r.errorPosition, 1) << c.text;
        if (c.position >= 0) {
            EXPECT_EQ(r.errorPosition, c.position) << c.text;
        }
    }
}

TEST(ExprEval, BoundsNestingAndLengthWithoutExhaustingTheStack)
{
    // With 20001 characters the length limit answers before the nesting limit is reached.
    const std::string deep = std::string(10000, '(') + "1" + std::string(10000, ')');
    Result r = Compute(deep);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, ExprError::TooLong);

    std::string nested = std::string(ExprMaxDepth + 1, '(') + "1" + std::string(ExprMaxDepth + 1, ')');
    r = Compute(nested);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, ExprError::TooDeep);
    // One level below the limit must still compile.
    nested = std::string(ExprMaxDepth - 1, '(') + "1" + std::string(ExprMaxDepth - 1, ')');
    r = Compute(nested);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.value, 1);

    // Function calls and signs nest as deeply as brackets do.
    std::string calls;
    // 200 nested calls pass the depth limit with only 801 characters, so length is not the cause.
    for (int i = 0; i < 200; ++i)
        calls += "abs ";
    r = Compute(calls + "1");
    EXPECT_EQ(r.error, ExprError::TooDeep);
    // A run of 900 signs is accepted where 200 calls are not; the even count cancels out to 1.
    r = Compute(std::string(900, '-') + "1");
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.value, 1);

    std::string sum = "1";
    // Grows to the longest such sum that fits. A sum of n characters holds (n + 1) / 2 ones, so
    // "1+1+1" has 5 characters and the value 3.
    while (sum.size() + 2 <= size_t(ExprMaxLength))
        sum += "+1";
    r = Compute(sum);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.value, double((sum.size() + 1) / 2));
    r = Compute(sum + "+1");
    EXPECT_EQ(r.error, ExprError::TooLong);
    // The position is the first character beyond the limit.
    EXPECT_EQ(r.errorPosition, ExprMaxLength + 1);

    const std::string digits(100000, '7');
    r = Compute(digits);
    EXPECT_EQ(r.error, ExprError::TooLong);
    double value = 0;
    // The number reader has no length limit of its own: it consumes all the digits and overflows
    // to infinity.
    EXPECT_EQ(ExprReadNumber(digits.c_str(), &value), 100000);
    EXPECT_FALSE(std::isfinite(value));
}

TEST(ExprEval, VariablesAreReadAtEvaluationAndHideBuiltins)
{
    double m = 25.4, e = 3;
    // The table holds addresses, so m and e must outlive any tree compiled with it.
    const ExprVariable vars[] = {{"m", &m}, {"e", &e}};
    int position = -1;
    ExprNode *root = ExprCompile("2*m", vars, 2, &position);
    ASSERT_NE(root, nullptr);
    double v = 0;
    ASSERT_TRUE(ExprEvaluateFinite(root, &v));
    EXPECT_DOUBLE_EQ(v, 50.8);
    // The same tree gives 2 now without being compiled again.
    m = 1;
    ASSERT_TRUE(ExprEvaluateFinite(root, &v));
    EXPECT_DOUBLE_EQ(v, 2);
    // A step that stops being finite after the binding changed fails at evaluation.
    ExprFree(root);
    // m is 1 here, so the divisor is already zero, yet compiling succeeds because variables are
    // not read until evaluation.
    root = ExprCompile("1/(m-1)", vars, 2, &position);
    ASSERT_NE(root, nullptr);
    double out = 42;
    EXPECT_FALSE(ExprEvaluateFinite(root, &out));
    // A failed evaluation leaves the output untouched.
    EXPECT_EQ(out, 42);
    ExprFree(root);

    // The bound e is 3 and wins over the constant, hence 6.
    EXPECT_EQ(Compute("e*2", vars, 2).value, 6);
    EXPECT_FALSE(ExprEvaluateFinite(nullptr, &out));
    ExprFree(nullptr);
}

} // namespace
