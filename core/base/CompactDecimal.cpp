#include "core/base/CompactDecimal.h"

#include <cmath>
#include <cstdio>
#include <cstring>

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
    long long scale = static_cast<long long>(std::trunc(std::pow(10.0, places)));
    const long long whole = static_cast<long long>(value);
    const float fraction = std::fabs(value - float(whole));
    long long q = static_cast<long long>(std::round(double(scale) * double(fraction)));
    unsigned long long magnitude = static_cast<unsigned long long>(whole < 0 ? -whole : whole);
    if (q == scale) {
        q = 0;
        ++magnitude;
    }
    int n = std::snprintf(out, 32, "%s%llu", value < 0.0f ? "-" : "", magnitude);
    if (places != 0 && q != 0) {
        out[n++] = '.';
        for (int left = places; left > 0 && q != 0; --left) {
            scale /= 10;
            const long long digit = q / scale;
            q -= digit * scale;
            out[n++] = char('0' + digit);
        }
        out[n] = '\0';
    }
    return n;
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
        std::memmove(text + 1, text + 2, size_t(length - 1));
        return length - 1;
    }
    if (length > 3 && text[0] == '0' && text[1] == '.') {
        std::memmove(text, text + 1, size_t(length));
        return length - 1;
    }
    return length;
}
