#pragma once

// A small arithmetic evaluator for what a user types into a number field: numbers, the
// operators + - * / % ^ and the comma, brackets, 24 built-in functions and constants
// (trigonometry in degrees), and names the caller binds to doubles. Its own parser: no
// script engine. Input is plain 8-bit text; nothing is kept between calls.
//
// It never yields a non-finite value: a step that gives NaN or an infinity (1/0, sqrt(-1),
// fac(13), an exponent out of range) makes the whole expression fail. The text and its
// nesting are bounded, so hostile input fails instead of exhausting the stack.

// One caller binding: a name and the double read each time the tree is evaluated.
struct ExprVariable
{
    const char *name;
    const double *address;
};

struct ExprNode;

enum class ExprError {
    None,
    Syntax,      // a token where it does not belong, or a missing one
    UnknownName, // a name that is neither bound nor built in
    TooLong,     // more than ExprMaxLength characters
    TooDeep,     // brackets or function calls nested deeper than ExprMaxDepth
    NotFinite,   // a step gives NaN or an infinity
};

constexpr int ExprMaxLength = 1024;
constexpr int ExprMaxDepth = 100;

// Compiles text (NUL-terminated) and folds its constant parts. Returns the tree (free it with
// ExprFree), or null on failure; errorPosition (may be null) is then the number of characters
// read when parsing stopped, at least 1, and 0 on success; error (may be null) says why.
ExprNode *ExprCompile(const char *text, const ExprVariable *variables, int variableCount,
                      int *errorPosition, ExprError *error = nullptr);

// The value of a tree into *value; false (and *value untouched) when the tree is null or a
// step is not finite.
bool ExprEvaluateFinite(const ExprNode *root, double *value);

// Frees a whole tree; null is fine.
void ExprFree(ExprNode *root);

// Reads a number the way the tokenizer does: digits with at most one ".", then an optional
// exponent ("e" or "E", a sign, digits). Returns the characters consumed (0 when there is no
// digit) and the value in *value.
int ExprReadNumber(const char *text, double *value);

// One line for the user, in English (translated by the field that shows it).
const char *ExprErrorText(ExprError error);
