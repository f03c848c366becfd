#pragma once

#include <QString>

// Numbers for G-code: at most `places` decimals (0 to 9), rounded half away from zero,
// without trailing zeros or an exponent. Writes the text and a terminating zero into out,
// which holds at least 32 bytes, and returns the text's length. Values beyond ±2^63 and
// non-finite values are written as "0".
int FormatCompactDecimal(char *out, float value, int places);
// 10^places, exact for 0 to 9 places.
double DecimalScale(int places);
// The same text as a string.
QString CompactDecimal(float value, int places);
// Drops the zero before the point of a number text written by FormatCompactDecimal
// ("0.5" -> ".5", "-0.25" -> "-.25"); a lone "0" and other texts stay. Returns the new length.
int OmitLeadingZero(char *text, int length);
