/*
 * Turns vertex and prim lists into compact text or XML attributes and reads the compact text back,
 * with number conversions that do not depend on the locale. On the way out, coordinates go through
 * WriteG8, which tries whole numbers first, then scaled integer arithmetic, then std::to_chars. On
 * the way in, one template per list scans either bytes or QChars, reading numbers in place where
 * it can and through a small token buffer otherwise. Spelled-out lists are collected locally and
 * added to the caller's list only at the end, so a failed read leaves that list as it was. Nothing
 * is kept between calls; the static tables are constant.
 */
#include "core/projectio/PathDataText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }
inline bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// A stop character ends a number but is not consumed, so the letter that opens the next record is
// still there for the list loop: in "V1 2c0x1" the 2 ends at 'c'. 'T' here, and 'N' and 'V' in
// PrimStop, end a number too, but the list loops then skip them.
inline bool VertStop(char c) { return c == ' ' || c == 'V' || c == 'c' || c == 'S' || c == 'T'; }
inline bool PrimStop(char c) { return c == ' ' || c == 'L' || c == 'B' || c == 'N' || c == 'V'; }

} // namespace

namespace {

// %.8g of a float-sized value with 1e-4 <= |v| < 1e8 (always the plain form there), by exact
// integer arithmetic on the binary value; false when v is not such a value.
char *WriteG8Fast(char *p, double v)
{
    const double a = std::fabs(v);
    // Written as a negated range so that NaN, which fails every comparison, is turned away as
    // well.
    if (!(a >= 1e-4 && a < 1e8))
        return nullptr;
    quint64 bits;
    std::memcpy(&bits, &a, 8);
    const int biased = int(bits >> 52); // sign is clear
    if (biased == 0)
        return nullptr; // subnormal: never in range
    // Puts back the implicit leading bit of a normal double. It also makes m non-zero, which
    // __builtin_ctzll requires.
    quint64 m = (bits & ((quint64(1) << 52) - 1)) | (quint64(1) << 52);
    int shift = biased - 1075; // a = m * 2^shift
    const int e2 = biased - 1022; // a = frac * 2^e2 with frac in [0.5, 1)
    const int zeros = __builtin_ctzll(m);
    // Dropping the trailing zero bits makes m odd and as small as it can be; 1.0 becomes m = 1
    // with shift = 0. The 24-bit test that follows depends on this.
    m >>= zeros;
    shift += zeros;
    if (m >> 24)
        return nullptr; // more bits than a float holds: leave it to the general path
    static const quint64 kPow10[] = {1ull, 10ull, 100ull, 1000ull, 10000ull, 100000ull,
                                     1000000ull, 10000000ull, 100000000ull, 1000000000ull,
                                     10000000000ull, 100000000000ull, 1000000000000ull};
    // log10(2) ~ 0.30103: a first guess within one of the decade, set right by comparing
    // with the powers of ten (the loop below still checks the digit count).
    int exp10 = ((e2 - 1) * 78913) >> 18; // floor((e2 - 1) * log10(2)) for this range
    static const double kDecades[] = {1e-4, 1e-3, 1e-2, 1e-1, 1e0, 1e1, 1e2, 1e3,
                                      1e4,  1e5,  1e6,  1e7,  1e8, 1e9};
    // Both limits keep the kDecades index inside the table. The guess for 1e-4 is -5, for example,
    // and is raised to -4 here.
    if (exp10 < -4)
        exp10 = -4;
    if (exp10 > 7)
        exp10 = 7;
    // The guess comes from the power of two alone and can be one decade off: 12 has e2 = 4 and a
    // guess of 0, and since 12 >= 10 it becomes 1.
    if (a >= kDecades[exp10 + 5])
        ++exp10;
    else if (a < kDecades[exp10 + 4] && exp10 > -4)
        --exp10;
    quint64 n = 0;
    for (int attempt = 0; attempt < 3; ++attempt) {
        const int k = 7 - exp10; // digits after scaling: n = round(a * 10^k)
        if (k < 0 || k > 12)
            return nullptr;
        // a * 10^k = m * 10^k * 2^shift; m < 2^24 and 10^12 < 2^40 fit in 64 bits.
        const quint64 num = m * kPow10[k];
        if (shift >= 0) {
            // Larger whole values, such as 2^26 with m = 1 and shift = 26, are left to the
            // caller's other path.
            if (shift > 20)
                return nullptr;
            n = num << shift;
        } else {
            const int s = -shift;
            // Shifting a 64-bit value by 64 or more is undefined, so such values are refused.
            if (s >= 64)
                return nullptr;
            n = num >> s;
            const quint64 rest = num & ((quint64(1) << s) - 1);
            const quint64 half = quint64(1) << (s - 1);
            // Rounds to nearest with ties to even. 2000000.25 scales to 20000002.5 and stays at
            // 20000002, giving 2000000.2; 2000000.75 scales to 20000007.5 and goes up to 20000008,
            // giving 2000000.8.
            if (rest > half || (rest == half && (n & 1)))
                ++n;
        }
        if (n == kPow10[8]) { // rounds up to the next power of ten
            n = kPow10[7];
            ++exp10;
            break;
        }
        // More or fewer than eight digits means that exp10 is still off by one, so the scaling is
        // repeated with the neighbouring power.
        if (n > kPow10[8]) {
            ++exp10;
            continue;
        }
        if (n < kPow10[7]) {
            --exp10;
            continue;
        }
        break;
    }
    // Also catches a value that rounding has carried up to 1e8, where the g form with eight digits
    // changes to an exponent.
    if (n < kPow10[7] || n >= kPow10[8] || exp10 > 7 || exp10 < -4)
        return nullptr;
    // n holds 8 digits; the point goes after 1 + exp10 of them.
    static const char kPairs[] =
        "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
        "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
        "8081828384858687888990919293949596979899";
    char digits[8];
    // Splits the eight digits into halves and then pairs, each copied from the table: 12345678
    // gives 1234 and 5678, then 12, 34, 56 and 78.
    const quint32 hi = quint32(n / 10000), lo = quint32(n % 10000);
    std::memcpy(digits, kPairs + 2 * (hi / 100), 2);
    std::memcpy(digits + 2, kPairs + 2 * (hi % 100), 2);
    std::memcpy(digits + 4, kPairs + 2 * (lo / 100), 2);
    std::memcpy(digits + 6, kPairs + 2 * (lo % 100), 2);
    int last = 7;
    const int intDigits = 1 + exp10; // -3 .. 8
    // Only zeros behind the point may go. 1200 has n = 12000000 and intDigits = 4, so last stops
    // at 3 and the two zeros of the whole part remain.
    while (last >= 0 && last >= intDigits && digits[last] == '0')
        --last;
    if (v < 0)
        *p++ = '-';
    if (intDigits <= 0) {
        *p++ = '0';
        *p++ = '.';
        // Writes the zeros between the point and the first digit: 0.00012 has exp10 = -4 and
        // intDigits = -3, so three zeros come before "12".
        for (int i = intDigits; i < 0; ++i)
            *p++ = '0';
        for (int i = 0; i <= last; ++i)
            *p++ = digits[i];
    } else {
        for (int i = 0; i < intDigits; ++i)
            *p++ = digits[i];
        if (last >= intDigits) {
            *p++ = '.';
            for (int i = intDigits; i <= last; ++i)
                *p++ = digits[i];
        }
    }
    // The text has no terminating zero; the returned pointer marks its end. At most 14 characters
    // are written, as in a minus sign, "0.000" and eight digits.
    return p;
}

} // namespace

void AppendG(QByteArray &out, double value, int digits)
{
    // Zero has no leading digit to scale and the fast form refuses it, so it is written here, with
    // its sign kept.
    if (value == 0.0) {
        out.append(std::signbit(value) ? "-0" : "0");
        return;
    }
    if (digits == 8) {
        char buffer[24];
        // A double such as 0.1 has more than 24 significant bits and falls through to
        // std::to_chars, while the same number widened from a float is handled here.
        if (char *end = WriteG8Fast(buffer, value)) {
            out.append(buffer, int(end - buffer));
            return;
        }
    }
    char buffer[40];
    if (std::isnan(value)) {
        out.append(std::signbit(value) ? "-nan" : "nan");
        return;
    }
    if (std::isinf(value)) {
        out.append(value < 0 ? "-inf" : "inf");
        return;
    }
    // The precision counts significant digits. A sign, a point and an exponent such as e-308 add
    // up to seven characters, so 40 bytes are enough for digits up to 33.
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, value,
                                 std::chars_format::general, digits);
    out.append(buffer, int(r.ptr - buffer));
}

QByteArray FormatG(double value, int digits)
{
    QByteArray out;
    AppendG(out, value, digits);
    return out;
}

double ParseDecimal(const char *p, const char *end, bool *ok)
{
    if (ok)
        *ok = false;
    while (p < end && IsSpace(*p))
        ++p;
    bool negative = false;
    // The sign is taken off here because std::from_chars does not accept a leading plus; it is put
    // back on the result at the end.
    if (p < end && (*p == '+' || *p == '-')) {
        negative = *p == '-';
        ++p;
    }
    // Only plain decimal forms; from_chars alone would also take "inf" and "nan".
    if (p >= end || !(IsDigit(*p) || (*p == '.' && p + 1 < end && IsDigit(p[1]))))
        return 0.0;
    // Short numbers, which is all the writer makes, convert exactly with one multiplication
    // or division of two exact doubles; anything longer goes to the full conversion.
    {
        static const double kExact[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                        1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                        1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
        const char *q = p;
        quint64 mantissa = 0;
        int digits = 0, scale = 0;
        while (q < end && IsDigit(*q) && digits < 19) {
            mantissa = mantissa * 10 + quint64(*q++ - '0');
            // Leading zeros do not count as digits: "0.00012" ends with mantissa = 12 and scale =
            // -5. Nineteen counted digits always fit in 64 bits, and a twentieth clears simple.
            digits += mantissa != 0;
        }
        bool simple = q >= end || !IsDigit(*q);
        if (simple && q < end && *q == '.') {
            ++q;
            while (q < end && IsDigit(*q) && digits < 19) {
                mantissa = mantissa * 10 + quint64(*q++ - '0');
                digits += mantissa != 0;
                --scale;
            }
            simple = q >= end || !IsDigit(*q);
        }
        if (simple && q < end && (*q == 'e' || *q == 'E')) {
            const char *e = q + 1;
            bool negExp = false;
            if (e < end && (*e == '+' || *e == '-'))
                negExp = *e++ == '-';
            int exponent = 0, expDigits = 0;
            while (e < end && IsDigit(*e) && expDigits < 4) {
                exponent = exponent * 10 + (*e++ - '0');
                ++expDigits;
            }
            // An 'e' without digits is not an exponent. std::from_chars then reads "1e" as 1 and
            // ignores the letter.
            if (expDigits == 0 || (e < end && IsDigit(*e)))
                simple = false;
            scale += negExp ? -exponent : exponent;
        }
        // Whole numbers up to 2^53 and powers of ten up to 1e22 are exact doubles, so the single
        // operation below rounds once and gives the nearest double. "12.5e1" has mantissa 125 and
        // scale -1 + 1 = 0, giving 125.
        if (simple && mantissa <= (quint64(1) << 53) && scale >= -22 && scale <= 22) {
            double v = double(mantissa);
            v = scale >= 0 ? v * kExact[scale] : v / kExact[-scale];
            if (ok)
                *ok = true;
            return negative ? -v : v;
        }
    }
    double value = 0.0;
    const auto r = std::from_chars(p, end, value, std::chars_format::general);
    // The text was a well-formed number, so ok still becomes true: 1e999 reads as infinity and
    // 1e-999 as 0.
    if (r.ec == std::errc::result_out_of_range) {
        // Too large or too small for a double: decide by the exponent's sign.
        const char *e = p;
        while (e < r.ptr && *e != 'e' && *e != 'E')
            ++e;
        const bool tiny = e + 1 < r.ptr && e[1] == '-';
        value = tiny ? 0.0 : std::numeric_limits<double>::infinity();
    } else if (r.ec != std::errc()) {
        return 0.0;
    }
    if (ok)
        *ok = true;
    return negative ? -value : value;
}

qint32 ParseIntText(const char *p, const char *end)
{
    while (p < end && IsSpace(*p))
        ++p;
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-')) {
        negative = *p == '-';
        ++p;
    }
    qint64 value = 0;
    for (; p < end && IsDigit(*p); ++p) {
        value = value * 10 + (*p - '0');
        // Held at 2^31, one above the largest qint32, so that any number of digits cannot overflow
        // the sum and -2147483648 can still be reached. The positive case is brought down to
        // 2147483647 after the sign is applied.
        if (value > qint64(std::numeric_limits<qint32>::max()) + 1)
            value = qint64(std::numeric_limits<qint32>::max()) + 1;
    }
    if (negative)
        value = -value;
    if (value > std::numeric_limits<qint32>::max())
        value = std::numeric_limits<qint32>::max();
    return qint32(value);
}

namespace {

// A g8 number at p; the general conversion for what the fast form leaves out.
char *WriteG8(char *p, double v)
{
    // Must come before the whole-number branch, which would lose the sign of -0.
    if (v == 0.0) {
        if (std::signbit(v))
            *p++ = '-';
        *p++ = '0';
        return p;
    }
    // Whole numbers (handles of 1, integer coordinates) need no rounding.
    const double a = std::fabs(v);
    // The size test has to come first: converting NaN or a value too large for quint32 would be
    // undefined. From 1e8 upwards the g form with eight digits uses an exponent, so plain digits
    // would be wrong there.
    if (a < 1e8 && a == double(quint32(a))) {
        if (v < 0)
            *p++ = '-';
        return std::to_chars(p, p + 12, quint32(a)).ptr;
    }
    if (char *end = WriteG8Fast(p, v))
        return end;
    QByteArray text;
    AppendG(text, v, 8);
    std::memcpy(p, text.constData(), size_t(text.size()));
    return p + text.size();
}

} // namespace

void AppendVertListText(QByteArray &out, const QVector<Vert> &verts)
{
    // An estimate of the text per vertex that saves most reallocations; the array still grows when
    // the numbers are longer.
    out.reserve(out.size() + verts.size() * 25);
    // One vertex is at most "V", six numbers of under 20 characters, the handle keys and "S".
    char buffer[160];
    for (const Vert &v : verts) {
        char *p = buffer;
        *p++ = 'V';
        p = WriteG8(p, v.pos.x);
        *p++ = ' ';
        p = WriteG8(p, v.pos.y);
        const struct {
            char axis, which;
            float value;
        } handles[] = {{'0', 'x', v.out.x}, {'0', 'y', v.out.y}, {'1', 'x', v.in.x}, {'1', 'y', v.in.y}};
        for (const auto &h : handles) {
            // A member without a key reads back as whatever Vert() starts with, so this test and
            // those initial values belong together. A vertex at 1, 2.5 with out.x = 1 and the flag
            // set becomes "V1 2.5c0x1S".
            if (h.value != 0.0f) {
                *p++ = 'c';
                *p++ = h.axis;
                *p++ = h.which;
                p = WriteG8(p, h.value);
            }
        }
        if (v.flag)
            *p++ = 'S';
        out.append(buffer, int(p - buffer));
    }
}

void AppendPrimListText(QByteArray &out, const QVector<Prim> &prims, int m)
{
    const int n = prims.size();
    bool allLines = true;
    bool chain = true;
    bool closed = false;
    for (int i = 0; i < n && (allLines || chain); ++i) {
        const Prim &p = prims.at(i);
        if (p.kind != PRIM_LINE)
            allLines = false;
        if (i < n - 1) {
            if (p.start != i || p.end != i + 1)
                chain = false;
        } else if (p.start == n - 1 && p.end == 0 && n == m) {
            closed = true;
        } else if (!(p.start == n - 1 && p.end == n && n + 1 == m)) {
            chain = false;
        }
    }
    if (n == 0) {
        out.append("LineOpen");
        return;
    }
    if (allLines && chain) {
        out.append(closed ? "LineClosed" : "LineOpen");
        return;
    }
    out.reserve(out.size() + n * 12);
    char buffer[16];
    for (const Prim &p : prims) {
        // No separator is needed between prims, since the next letter ends the number before it:
        // "L0 1B1 2". Each kind other than PRIM_CUBIC is written as 'L'.
        out.append(p.kind == PRIM_CUBIC ? 'B' : 'L');
        auto r = std::to_chars(buffer, buffer + sizeof buffer, p.start);
        out.append(buffer, int(r.ptr - buffer));
        out.append(' ');
        r = std::to_chars(buffer, buffer + sizeof buffer, p.end);
        out.append(buffer, int(r.ptr - buffer));
    }
}

namespace {

// ` key="number"` at p.
char *Form0G(char *p, const char *key, size_t keyLength, float value)
{
    *p++ = ' ';
    std::memcpy(p, key, keyLength);
    p += keyLength;
    *p++ = '=';
    *p++ = '"';
    p = WriteG8(p, value);
    *p++ = '"';
    return p;
}

// Like Form0G, but the key must have exactly two characters. The twelve bytes offered to
// std::to_chars cover the eleven of the smallest 32-bit integer.
char *Form0Int(char *p, const char *key, int value)
{
    *p++ = ' ';
    *p++ = key[0];
    *p++ = key[1];
    *p++ = '=';
    *p++ = '"';
    p = std::to_chars(p, p + 12, value).ptr;
    *p++ = '"';
    return p;
}

} // namespace

// What is written for an element depends only on its index and the lists, so texts made for
// adjoining ranges can be joined in order and equal one call over the whole range. The caller
// keeps end within the number of vertices plus prims, as the indices are not tested here.
void AppendForm0Elements(QByteArray &out, const QVector<Vert> &verts, const QVector<Prim> &prims,
                         int first, int end, const QByteArray &lead)
{
    const int m = verts.size();
    // Attributes of one element are at most six numbers of under 24 characters and their keys.
    char buffer[256];
    for (int i = first; i < end; ++i) {
        char *p = buffer;
        // Element 0 gets attributes only, because its start tag is already open in the caller's
        // output. Each later element first closes the one before it.
        if (i != 0) {
            out.append("/>", 2);
            out.append(lead);
            *p++ = '<';
            *p++ = i < m ? 'V' : 'P';
        }
        if (i < m) {
            const Vert &v = verts.at(i);
            p = Form0G(p, "vx", 2, v.pos.x);
            p = Form0G(p, "vy", 2, v.pos.y);
            // Handle members are left out at 1 for x and 0 for y here, unlike the compact text,
            // which leaves them out at 0 for both.
            if (v.out.x != 1.0f)
                p = Form0G(p, "c0x", 3, v.out.x);
            if (v.out.y != 0.0f)
                p = Form0G(p, "c0y", 3, v.out.y);
            if (v.in.x != 1.0f)
                p = Form0G(p, "c1x", 3, v.in.x);
            if (v.in.y != 0.0f)
                p = Form0G(p, "c1y", 3, v.in.y);
            if (v.flag)
                p = Form0Int(p, "sm", v.flag);
        } else {
            const Prim &prim = prims.at(i - m);
            // A prim of another kind gets no T attribute. The copied text is exactly six
            // characters, including the leading blank.
            if (prim.kind == PRIM_LINE || prim.kind == PRIM_CUBIC) {
                std::memcpy(p, prim.kind == PRIM_CUBIC ? " T=\"B\"" : " T=\"L\"", 6);
                p += 6;
            }
            p = Form0Int(p, "p0", prim.start);
            p = Form0Int(p, "p1", prim.end);
        }
        out.append(buffer, int(p - buffer));
    }
}

namespace {

inline char Narrow(char c) { return c; }
// Plain truncation would turn U+0156 into 'V', its low byte. A '?' is neither a digit, a stop
// character nor a record letter, so other characters cannot pass for syntax.
inline char Narrow(QChar c) { return c.unicode() < 128 ? char(c.unicode()) : '?'; }

// Copies the token at p (after one optional blank) up to a stop character into a buffer of
// kMaxNumberToken + 1 bytes; false when it is longer.
template <class Ch, class Stop>
bool TakeToken(const Ch *&p, const Ch *end, Stop stop, char *buffer, int &length)
{
    if (p < end && Narrow(*p) == ' ')
        ++p;
    length = 0;
    while (p < end) {
        const char c = Narrow(*p);
        if (stop(c))
            break;
        // Tested before storing, so the buffer never receives more than kMaxNumberToken
        // characters. An empty token is a success with length 0.
        if (length == kMaxNumberToken)
            return false;
        buffer[length++] = c;
        ++p;
    }
    return true;
}

// A coordinate beyond the float range (or written as inf) reads as 0, as in the older form.
inline float FiniteOrZero(float v) { return std::isfinite(v) ? v : 0.0f; }

const double kExactPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                               1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                               1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// A plain number at p (sign, at most 19 significant digits, one point, a short exponent)
// converted as ParseDecimal converts it; q receives its end. False for anything else.
template <class Ch>
bool ShortDecimal(const Ch *p, const Ch *end, double &value, const Ch *&q)
{
    q = p;
    bool negative = false;
    if (q < end && (Narrow(*q) == '-' || Narrow(*q) == '+'))
        negative = Narrow(*q++) == '-';
    quint64 mantissa = 0;
    int digits = 0, scale = 0, seen = 0;
    for (; q < end && IsDigit(Narrow(*q)); ++q, ++seen) {
        if (digits == 19)
            return false;
        mantissa = mantissa * 10 + quint64(Narrow(*q) - '0');
        digits += mantissa != 0;
    }
    if (q < end && Narrow(*q) == '.') {
        ++q;
        for (; q < end && IsDigit(Narrow(*q)); ++q, ++seen) {
            if (digits == 19)
                return false;
            mantissa = mantissa * 10 + quint64(Narrow(*q) - '0');
            digits += mantissa != 0;
            --scale;
        }
    }
    // A sign or point alone is not a number; seen counts zeros too, so "0" passes although its
    // digits count stays 0.
    if (seen == 0)
        return false;
    if (q < end && (Narrow(*q) == 'e' || Narrow(*q) == 'E')) {
        ++q;
        bool negExp = false;
        if (q < end && (Narrow(*q) == '-' || Narrow(*q) == '+'))
            negExp = Narrow(*q++) == '-';
        int exponent = 0, expDigits = 0;
        for (; q < end && IsDigit(Narrow(*q)); ++q) {
            if (++expDigits > 4)
                return false;
            exponent = exponent * 10 + (Narrow(*q) - '0');
        }
        if (expDigits == 0)
            return false;
        scale += negExp ? -exponent : exponent;
    }
    if (mantissa > (quint64(1) << 53) || scale < -22 || scale > 22)
        return false;
    const double v = double(mantissa);
    value = scale >= 0 ? v * kExactPowers[scale] : v / kExactPowers[-scale];
    if (negative)
        value = -value;
    return true;
}

template <class Ch>
bool ReadVertNumber(const Ch *&p, const Ch *end, float &value)
{
    if (p < end && Narrow(*p) == ' ')
        ++p;
    // Most numbers are plain and end at a stop character: read them in place.
    double quick = 0.0;
    const Ch *q = nullptr;
    // p has not moved yet, so when something else follows the number the token path starts again
    // from the same place.
    if (ShortDecimal(p, end, quick, q) && (q == end || VertStop(Narrow(*q)))) {
        // Leading zeros can make a simple number overlong. Without this test the quick path would
        // accept tokens that TakeToken refuses.
        if (q - p > kMaxNumberToken)
            return false;
        value = FiniteOrZero(float(quick));
        p = q;
        return true;
    }
    char buffer[kMaxNumberToken + 1];
    int n = 0;
    if (!TakeToken(p, end, VertStop, buffer, n))
        return false;
    // A missing number gives an empty token, for which ParseDecimal returns 0, so "V" alone reads
    // as a vertex at 0, 0.
    value = FiniteOrZero(float(ParseDecimal(buffer, buffer + n)));
    return true;
}

template <class Ch>
bool ReadIntToken(const Ch *&p, const Ch *end, qint32 &value)
{
    char buffer[kMaxNumberToken + 1];
    int n = 0;
    if (!TakeToken(p, end, PrimStop, buffer, n))
        return false;
    // The blank between start and end is skipped by the next TakeToken. In "L0 1B1 2" the first
    // call stops at the blank and the second at 'B'.
    value = ParseIntText(buffer, buffer + n);
    return true;
}

template <class Ch>
int CountChars(const Ch *p, const Ch *end, char a, char b)
{
    int n = 0;
    for (; p < end; ++p) {
        const char c = Narrow(*p);
        n += int(c == a || c == b);
    }
    return n;
}

template <class Ch>
bool ParseVertListT(const Ch *p, const Ch *end, QVector<Vert> &verts)
{
    // Every vertex starts with a 'V': the list gets exactly the room it needs.
    QVector<Vert> read;
    read.reserve(CountChars(p, end, 'V', 'V'));
    Vert v;
    bool building = false;
    while (p < end) {
        const char c = Narrow(*p);
        if (c == 'S') {
            v.flag = 1;
            ++p;
        } else if (c == 'V') {
            // Handles and the flag follow the position, so a vertex is complete only when the next
            // 'V' or the end of the text is reached. Resetting v keeps them from leaking into the
            // next vertex.
            if (building) {
                read.append(v);
                v = Vert();
            }
            ++p;
            if (!ReadVertNumber(p, end, v.pos.x) || !ReadVertNumber(p, end, v.pos.y))
                return false;
            building = true;
        } else if (c == 'c') {
            const char axis = p + 1 < end ? Narrow(p[1]) : 0;
            if (axis != '0' && axis != '1') {
                // Only the 'c' is skipped, because the character after it may itself open a
                // record, such as a 'V'. The test of the third character below leaves that one to
                // be read again for the same reason.
                ++p;
                continue;
            }
            const char which = p + 2 < end ? Narrow(p[2]) : 0;
            if (which != 'x' && which != 'y') {
                p += 2;
                continue;
            }
            Point2 &handle = axis == '0' ? v.out : v.in;
            float &member = which == 'x' ? handle.x : handle.y;
            p += 3;
            if (!ReadVertNumber(p, end, member))
                return false;
        } else {
            ++p;
        }
    }
    if (building)
        read.append(v);
    // Reached only when every number was accepted; the earlier returns leave verts unchanged.
    verts += read;
    return true;
}

template <class Ch>
bool IsWord(const Ch *p, const Ch *end, const char *word)
{
    // The whole text has to match: a longer text fails the final comparison with end, a shorter
    // one fails inside the loop.
    for (; *word; ++word, ++p) {
        if (p >= end || Narrow(*p) != *word)
            return false;
    }
    return p == end;
}

template <class Ch>
bool ParsePrimListT(const Ch *p, const Ch *end, int m, QVector<Prim> &prims, int *dropped)
{
    if (dropped)
        *dropped = 0;
    const bool closed = IsWord(p, end, "LineClosed");
    if (closed || IsWord(p, end, "LineOpen")) {
        // A negative count must not reduce the reserved size; the loop below then adds nothing.
        prims.reserve(prims.size() + std::max(m, 0));
        for (int i = 0; i + 1 < m; ++i)
            prims.append(Prim{PRIM_LINE, i, i + 1});
        if (m >= 1 && closed)
            prims.append(Prim{PRIM_LINE, m - 1, 0});
        return true;
    }
    QVector<Prim> read;
    read.reserve(CountChars(p, end, 'L', 'B'));
    int bad = 0;
    while (p < end) {
        const char c = Narrow(*p);
        if (c != 'L' && c != 'B') {
            ++p;
            continue;
        }
        ++p;
        Prim prim;
        prim.kind = c == 'B' ? PRIM_CUBIC : PRIM_LINE;
        if (!ReadIntToken(p, end, prim.start) || !ReadIntToken(p, end, prim.end))
            return false;
        // With m = 3, "L0 1L2 3" keeps the first prim and counts the second as dropped, since 3 is
        // not a vertex. The read goes on and still succeeds.
        if (prim.start >= 0 && prim.start < m && prim.end >= 0 && prim.end < m)
            read.append(prim);
        else
            ++bad;
    }
    prims += read;
    if (dropped)
        *dropped = bad;
    return true;
}

} // namespace

// An empty text succeeds and adds nothing.
bool ParseVertList(const QByteArray &text, QVector<Vert> &verts)
{
    return ParseVertListT(text.constData(), text.constData() + text.size(), verts);
}

bool ParseVertList(QStringView text, QVector<Vert> &verts)
{
    return ParseVertListT(text.data(), text.data() + text.size(), verts);
}

bool ParsePrimList(const QByteArray &text, int m, QVector<Prim> &prims, int *dropped)
{
    return ParsePrimListT(text.constData(), text.constData() + text.size(), m, prims, dropped);
}

// Gives the same prims as the byte version for the same text, since both run through one template
// and differ only in the Narrow overload used.
bool ParsePrimList(QStringView text, int m, QVector<Prim> &prims, int *dropped)
{
    return ParsePrimListT(text.data(), text.data() + text.size(), m, prims, dropped);
}
