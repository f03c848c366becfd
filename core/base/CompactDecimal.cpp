/*
 * Turns a float into short decimal text by splitting it into a whole part and a fraction scaled to
 * an integer, so that rounding and zero trimming work on integers. OmitLeadingZero can then
 * shorten the finished text in place.
 */
#include "core/base/CompactDecimal.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace {
const long long PowersOfTen[10] = {1,      10,      100,      1000,      10000,
                                   100000, 1000000, 10000000, 100000000, 1000000000};
}

double DecimalScale(int places)
{
    return places >= 0 && places <= 9 ? double(PowersOfTen[places]) : std::pow(10.0, places);
}

int FormatCompactDecimal(char *out, float value, int places)
{
    if (places < 0)
        places = 0;
    if (places > 9)
        places = 9;
    // Beyond the range of a 64-bit integer part (or NaN) there is nothing sensible to cut.
    if (!std::isfinite(value) || std::fabs(value) >= 9.2e18f) {
        std::strcpy(out, "0");
        return 1;
    }
    const long long scale = PowersOfTen[places];
    const long long whole = static_cast<long long>(value);
    const float fraction = std::fabs(value - float(whole));
    long long q = static_cast<long long>(std::round(double(scale) * double(fraction)));
    unsigned long long magnitude = static_cast<unsigned long long>(whole < 0 ? -whole : whole);
    // The fraction can round up to a full unit: 0.9996 at 3 places gives q = 1000, which becomes 1
    // with no fraction.
    if (q == scale) {
        q = 0;
        ++magnitude;
    }
    char *p = out;
    // Taken from value because whole has lost the sign for numbers such as -0.5.
    if (value < 0.0f)
        *p++ = '-';
    p = std::to_chars(p, out + 31, magnitude).ptr;
    // q = 0 has to stay out, or the trimming loop would never end. 2.0625 at 4 places gives q =
    // 625, filled in from the back over four digits as 0625.
    if (places != 0 && q != 0) {
        // The fraction's digits, leading zeros kept, trailing zeros dropped.
        while (q % 10 == 0) {
            q /= 10;
            --places;
        }
        *p++ = '.';
        char *const end = p + places;
        for (char *d = end; d != p; q /= 10)
            *--d = char('0' + q % 10);
        p = end;
    }
    *p = '\0';
    return int(p - out);
}

QString CompactDecimal(float value, int places)
{
    char buffer[32];
    const int n = FormatCompactDecimal(buffer, value, places);
    return QString::fromLatin1(buffer, n);
}

int OmitLeadingZero(char *text, int length)
{
    if (length == 3 && text[0] == '0' && text[1] == '.') {
        std::memmove(text, text + 1, 3);
        return 2;
    }
    if (length > 3 && text[0] == '-' && text[1] == '0' && text[2] == '.') {
        // The byte count includes the terminating zero: "-0.25" has length 5, and four bytes move.
        std::memmove(text + 1, text + 2, size_t(length - 1));
        return length - 1;
    }
    if (length > 3 && text[0] == '0' && text[1] == '.') {
        std::memmove(text, text + 1, size_t(length));
        return length - 1;
    }
    return length;
}
