#include "core/base/ExprEval.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <limits>

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
// The degree conversions use this rounding of pi, not the full value that "pi" gives.
constexpr double kDegPi = 3.14159265359;
constexpr double kUMax = 4294967295.0;

using Fn = double (*)(const double *args);

double FnAbs(const double *a) { return std::fabs(a[0]); }
double FnAcos(const double *a) { return std::acos(a[0]) * 180.0 / kDegPi; }
double FnAsin(const double *a) { return std::asin(a[0]) * 180.0 / kDegPi; }
double FnAtan(const double *a) { return std::atan(a[0]) * 180.0 / kDegPi; }
double FnAtan2(const double *a) { return std::atan2(a[0], a[1]); }
double FnCeil(const double *a) { return std::ceil(a[0]); }
double FnCos(const double *a) { return std::cos(a[0] / 180.0 * kDegPi); }
double FnCosh(const double *a) { return std::cosh(a[0]); }
double FnE(const double *) { return 2.718281828459045; }
double FnExp(const double *a) { return std::exp(a[0]); }
double FnFloor(const double *a) { return std::floor(a[0]); }
double FnLn(const double *a) { return std::log(a[0]); }
double FnLog10(const double *a) { return std::log10(a[0]); }
double FnPi(const double *) { return 3.141592653589793; }
double FnPow(const double *a) { return std::pow(a[0], a[1]); }
double FnSin(const double *a) { return std::sin(a[0] / 180.0 * kDegPi); }
double FnSinh(const double *a) { return std::sinh(a[0]); }
double FnSqrt(const double *a) { return std::sqrt(a[0]); }
double FnTan(const double *a) { return std::tan(a[0] / 180.0 * kDegPi); }
double FnTanh(const double *a) { return std::tanh(a[0]); }

// Factorial in unsigned 32-bit arithmetic of the truncated argument; +inf on overflow.
double Factorial(double x)
{
    if (!(x >= 0))
        return kNaN;
    if (x > kUMax)
        return kInf;
    const uint32_t n = uint32_t(x);
    uint32_t result = 1;
    for (uint32_t i = 2; i <= n; ++i) {
        if (result > UINT32_MAX / i)
            return kInf;
        result *= i;
    }
    return double(result);
}

double Combinations(double n, double r)
{
    if (!(n >= 0) || !(r >= 0) || n < r)
        return kNaN;
    if (n > kUMax || r > kUMax)
        return kInf;
    const uint32_t un = uint32_t(n);
    uint32_t ur = uint32_t(r);
    if (ur > un)
        return kNaN;
    if (ur > un / 2)
        ur = un - ur;
    uint32_t result = 1;
    for (uint32_t i = 1; i <= ur; ++i) {
        const uint32_t k = un - ur + i;
        if (UINT32_MAX / k < result)
            return kInf;
        result = result * k / i;
    }
    return double(result);
}

double FnFac(const double *a) { return Factorial(a[0]); }
double FnNcr(const double *a) { return Combinations(a[0], a[1]); }
double FnNpr(const double *a) { return Combinations(a[0], a[1]) * Factorial(a[1]); }

double OpAdd(const double *a) { return a[0] + a[1]; }
double OpSub(const double *a) { return a[0] - a[1]; }
double OpMul(const double *a) { return a[0] * a[1]; }
double OpDiv(const double *a) { return a[0] / a[1]; }
double OpMod(const double *a) { return std::fmod(a[0], a[1]); }
double OpPow(const double *a) { return std::pow(a[0], a[1]); }
double OpNeg(const double *a) { return -a[0]; }
double OpComma(const double *a) { return a[1]; }

struct Builtin
{
    const char *name;
    int arity;
    Fn fn;
};

// Sorted by name (strcmp order) for the search by halving.
const Builtin kBuiltins[] = {
    {"abs", 1, FnAbs},     {"acos", 1, FnAcos},   {"asin", 1, FnAsin},   {"atan", 1, FnAtan},
    {"atan2", 2, FnAtan2}, {"ceil", 1, FnCeil},   {"cos", 1, FnCos},     {"cosh", 1, FnCosh},
    {"e", 0, FnE},         {"exp", 1, FnExp},     {"fac", 1, FnFac},     {"floor", 1, FnFloor},
    {"ln", 1, FnLn},       {"log", 1, FnLog10},   {"log10", 1, FnLog10}, {"ncr", 2, FnNcr},
    {"npr", 2, FnNpr},     {"pi", 0, FnPi},       {"pow", 2, FnPow},     {"sin", 1, FnSin},
    {"sinh", 1, FnSinh},   {"sqrt", 1, FnSqrt},   {"tan", 1, FnTan},     {"tanh", 1, FnTanh},
};

const Builtin *FindBuiltin(const char *name, int length)
{
    int lo = 0, hi = int(sizeof(kBuiltins) / sizeof(kBuiltins[0])) - 1;
    while (lo <= hi) {
        const int mid = (lo + hi) / 2;
        const char *candidate = kBuiltins[mid].name;
        int c = std::strncmp(candidate, name, size_t(length));
        if (c == 0 && candidate[length] != '\0')
            c = 1; // the candidate is longer
        if (c == 0)
            return &kBuiltins[mid];
        if (c < 0)
            lo = mid + 1;
        else
            hi = mid - 1;
    }
    return nullptr;
}

} // namespace

struct ExprNode
{
    enum Kind { Constant, Variable, Call };
    Kind kind = Constant;
    double value = 0;
    const double *address = nullptr;
    Fn fn = nullptr;
    int arity = 0;
    ExprNode *args[2] = {nullptr, nullptr};
};

void ExprFree(ExprNode *root)
{
    if (!root)
        return;
    ExprFree(root->args[0]);
    ExprFree(root->args[1]);
    delete root;
}

namespace {

bool Evaluate(const ExprNode *node, double *out)
{
    switch (node->kind) {
    case ExprNode::Constant:
        *out = node->value;
        return std::isfinite(*out);
    case ExprNode::Variable:
        *out = *node->address;
        return std::isfinite(*out);
    case ExprNode::Call:
        break;
    }
    double args[2] = {0, 0};
    for (int i = 0; i < node->arity; ++i)
        if (!Evaluate(node->args[i], &args[i]))
            return false;
    *out = node->fn(args);
    return std::isfinite(*out);
}

enum class Tok { End, Number, Variable, Function, Plus, Minus, Star, Slash, Percent, Caret, Comma, Open, Close, Bad };

struct Parser
{
    const char *text;
    const char *p;
    const ExprVariable *vars;
    int varCount;
    int depth = 0;
    ExprError error = ExprError::None;

    Tok tok = Tok::End;
    double number = 0;
    const double *address = nullptr;
    const Builtin *builtin = nullptr;

    bool Fail(ExprError e)
    {
        if (error == ExprError::None)
            error = e;
        return false;
    }

    void Next()
    {
        while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n')
            ++p;
        const char c = *p;
        if (c == '\0') {
            tok = Tok::End;
            return;
        }
        if ((c >= '0' && c <= '9') || c == '.') {
            p += ExprReadNumber(p, &number);
            tok = Tok::Number;
            return;
        }
        if (c >= 'a' && c <= 'z') {
            const char *start = p;
            while ((*p >= 'a' && *p <= 'z') || (*p >= '0' && *p <= '9') || *p == '_')
                ++p;
            const int length = int(p - start);
            for (int i = 0; i < varCount; ++i) {
                const char *name = vars[i].name;
                if (name && std::strncmp(name, start, size_t(length)) == 0 && name[length] == '\0') {
                    address = vars[i].address;
                    tok = address ? Tok::Variable : Tok::Bad;
                    if (!address)
                        Fail(ExprError::UnknownName);
                    return;
                }
            }
            builtin = FindBuiltin(start, length);
            tok = builtin ? Tok::Function : Tok::Bad;
            if (!builtin)
                Fail(ExprError::UnknownName);
            return;
        }
        ++p;
        switch (c) {
        case '+': tok = Tok::Plus; return;
        case '-': tok = Tok::Minus; return;
        case '*': tok = Tok::Star; return;
        case '/': tok = Tok::Slash; return;
        case '%': tok = Tok::Percent; return;
        case '^': tok = Tok::Caret; return;
        case ',': tok = Tok::Comma; return;
        case '(': tok = Tok::Open; return;
        case ')': tok = Tok::Close; return;
        default: tok = Tok::Bad; return;
        }
    }

    // A call node; folded into a constant at once when every argument is one. A fold that is
    // not finite fails the compilation here, at the characters read so far.
    ExprNode *MakeCall(Fn fn, int arity, ExprNode *a, ExprNode *b)
    {
        bool constant = true;
        for (ExprNode *n : {a, b})
            if (n && n->kind != ExprNode::Constant)
                constant = false;
        if (constant) {
            double args[2] = {a ? a->value : 0, b ? b->value : 0};
            const double v = fn(args);
            ExprFree(a);
            ExprFree(b);
            if (!std::isfinite(v)) {
                Fail(ExprError::NotFinite);
                return nullptr;
            }
            auto *n = new ExprNode;
            n->value = v;
            return n;
        }
        auto *n = new ExprNode;
        n->kind = ExprNode::Call;
        n->fn = fn;
        n->arity = arity;
        n->args[0] = a;
        n->args[1] = b;
        return n;
    }

    ExprNode *Constant(double v)
    {
        if (!std::isfinite(v)) {
            Fail(ExprError::NotFinite);
            return nullptr;
        }
        auto *n = new ExprNode;
        n->value = v;
        return n;
    }

    ExprNode *Binary(Fn fn, ExprNode *left, ExprNode *(Parser::*operand)())
    {
        Next();
        ExprNode *right = (this->*operand)();
        if (!right) {
            ExprFree(left);
            return nullptr;
        }
        return MakeCall(fn, 2, left, right);
    }

    ExprNode *List()
    {
        ExprNode *n = Expr();
        while (n && tok == Tok::Comma)
            n = Binary(OpComma, n, &Parser::Expr);
        return n;
    }

    ExprNode *Expr()
    {
        ExprNode *n = Term();
        while (n && (tok == Tok::Plus || tok == Tok::Minus))
            n = Binary(tok == Tok::Plus ? OpAdd : OpSub, n, &Parser::Term);
        return n;
    }

    ExprNode *Term()
    {
        ExprNode *n = Factor();
        while (n && (tok == Tok::Star || tok == Tok::Slash || tok == Tok::Percent))
            n = Binary(tok == Tok::Star ? OpMul : tok == Tok::Slash ? OpDiv : OpMod, n, &Parser::Factor);
        return n;
    }

    ExprNode *Factor()
    {
        ExprNode *n = Power();
        while (n && tok == Tok::Caret)
            n = Binary(OpPow, n, &Parser::Power);
        return n;
    }

    ExprNode *Power()
    {
        bool negate = false;
        while (tok == Tok::Plus || tok == Tok::Minus) {
            if (tok == Tok::Minus)
                negate = !negate;
            Next();
        }
        ExprNode *n = Base();
        if (n && negate)
            n = MakeCall(OpNeg, 1, n, nullptr);
        return n;
    }

    bool Expect(Tok t)
    {
        if (tok != t)
            return Fail(ExprError::Syntax);
        Next();
        return true;
    }

    ExprNode *Base()
    {
        if (++depth > ExprMaxDepth) {
            Fail(ExprError::TooDeep);
            return nullptr;
        }
        ExprNode *n = BaseInner();
        --depth;
        return n;
    }

    ExprNode *BaseInner()
    {
        switch (tok) {
        case Tok::Number: {
            ExprNode *n = Constant(number);
            if (n)
                Next();
            return n;
        }
        case Tok::Variable: {
            auto *n = new ExprNode;
            n->kind = ExprNode::Variable;
            n->address = address;
            Next();
            return n;
        }
        case Tok::Function: {
            const Builtin *b = builtin;
            Next();
            if (b->arity == 0) {
                if (tok == Tok::Open) {
                    Next();
                    if (!Expect(Tok::Close))
                        return nullptr;
                }
                return MakeCall(b->fn, 0, nullptr, nullptr);
            }
            if (b->arity == 1) {
                ExprNode *a = Power();
                return a ? MakeCall(b->fn, 1, a, nullptr) : nullptr;
            }
            if (!Expect(Tok::Open))
                return nullptr;
            ExprNode *a = Expr();
            if (!a)
                return nullptr;
            if (!Expect(Tok::Comma)) {
                ExprFree(a);
                return nullptr;
            }
            ExprNode *c = Expr();
            if (!c || !Expect(Tok::Close)) {
                ExprFree(a);
                ExprFree(c);
                return nullptr;
            }
            return MakeCall(b->fn, 2, a, c);
        }
        case Tok::Open: {
            Next();
            ExprNode *n = List();
            if (n && !Expect(Tok::Close)) {
                ExprFree(n);
                return nullptr;
            }
            return n;
        }
        default:
            Fail(ExprError::Syntax);
            return nullptr;
        }
    }
};

} // namespace

int ExprReadNumber(const char *text, double *value)
{
    const char *p = text;
    bool point = false, anyDigit = false;
    // At most 18 significant digits (leading zeros are not significant); later ones only
    // move the point.
    uint64_t digits = 0;
    int used = 0;
    int exponent = 0;
    for (;; ++p) {
        const char c = *p;
        if (c >= '0' && c <= '9') {
            anyDigit = true;
            if (used == 0 && c == '0') {
                if (point)
                    --exponent;
            } else if (used < 18) {
                digits = digits * 10 + uint64_t(c - '0');
                ++used;
                if (point)
                    --exponent;
            } else if (!point) {
                ++exponent;
            }
        } else if (c == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (!anyDigit) {
        *value = 0;
        return 0;
    }
    const double mantissa = double(uint32_t(digits / 1000000000u)) * 1e9 + double(uint32_t(digits % 1000000000u));
    if (*p == 'e' || *p == 'E') {
        ++p;
        bool negative = false;
        if (*p == '+' || *p == '-') {
            negative = *p == '-';
            ++p;
        }
        int written = 0;
        while (*p >= '0' && *p <= '9') {
            if (written < 100000)
                written = written * 10 + (*p - '0');
            ++p;
        }
        exponent += negative ? -written : written;
    }
    if (digits == 0) {
        *value = 0;
        return int(p - text);
    }
    const bool negativeExponent = exponent < 0;
    int magnitude = negativeExponent ? -exponent : exponent;
    if (magnitude > 511)
        magnitude = 511;
    static const double powers[] = {10., 100., 1e4, 1e8, 1e16, 1e32, 1e64, 1e128, 1e256};
    double scale = 1.0;
    for (int i = 0; magnitude; ++i, magnitude >>= 1)
        if (magnitude & 1)
            scale *= powers[i];
    *value = negativeExponent ? mantissa / scale : mantissa * scale;
    return int(p - text);
}

ExprNode *ExprCompile(const char *text, const ExprVariable *variables, int variableCount,
                      int *errorPosition, ExprError *error)
{
    auto report = [&](int position, ExprError e) {
        if (errorPosition)
            *errorPosition = position;
        if (error)
            *error = e;
    };
    if (!text) {
        report(1, ExprError::Syntax);
        return nullptr;
    }
    const size_t length = std::strlen(text);
    if (length > size_t(ExprMaxLength)) {
        report(ExprMaxLength + 1, ExprError::TooLong);
        return nullptr;
    }
    Parser parser{text, text, variables, variables ? variableCount : 0};
    parser.Next();
    ExprNode *root = parser.List();
    if (root && parser.tok != Tok::End) {
        parser.Fail(ExprError::Syntax);
        ExprFree(root);
        root = nullptr;
    }
    if (!root) {
        const int consumed = int(parser.p - text);
        report(consumed < 1 ? 1 : consumed,
               parser.error == ExprError::None ? ExprError::Syntax : parser.error);
        return nullptr;
    }
    report(0, ExprError::None);
    return root;
}

bool ExprEvaluateFinite(const ExprNode *root, double *value)
{
    if (!root)
        return false;
    double v = 0;
    if (!Evaluate(root, &v))
        return false;
    *value = v;
    return true;
}

const char *ExprErrorText(ExprError error)
{
    switch (error) {
    case ExprError::None: return "";
    case ExprError::Syntax: return "not a number or expression";
    case ExprError::UnknownName: return "unknown name";
    case ExprError::TooLong: return "too long";
    case ExprError::TooDeep: return "nested too deeply";
    case ExprError::NotFinite: return "not a finite number";
    }
    return "";
}
