#pragma once

#include <QChar>

// The decimal point and group separator that number fields map to "." and "," before
// evaluating what was typed. "." and "," at start; the main window follows the system locale
// on a locale change and puts "." and "," back when it applies the interface language.
struct LocaleSeparators
{
    static QChar DecimalPoint;
    static QChar GroupSeparator;
    static void Set(QChar decimalPoint, QChar groupSeparator);
    static void Reset() { Set(QLatin1Char('.'), QLatin1Char(',')); }
};
