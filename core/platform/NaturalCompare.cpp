#include "core/platform/NaturalCompare.h"

namespace {

bool AllDigits(const QString &s, int from, int len)
{
    for (int i = from; i < from + len; ++i) {
        if (!s.at(i).isDigit())
            return false;
    }
    return true;
}

// Compares two runs of decimal digits by value, of any length: leading zeros dropped,
// then the longer run is the larger number, then digit by digit.
int CompareDigitRuns(const QString &a, int j, int l, const QString &b, int i, int m)
{
    while (l > 1 && a.at(j).digitValue() == 0) {
        ++j;
        --l;
    }
    while (m > 1 && b.at(i).digitValue() == 0) {
        ++i;
        --m;
    }
    if (l != m)
        return l < m ? -1 : 1;
    for (int k = 0; k < l; ++k) {
        const int da = a.at(j + k).digitValue();
        const int db = b.at(i + k).digitValue();
        if (da != db)
            return da < db ? -1 : 1;
    }
    return 0;
}

int CompareNumberRuns(const QString &a, int j, int l, const QString &b, int i, int m)
{
    if (AllDigits(a, j, l) && AllDigits(b, i, m))
        return CompareDigitRuns(a, j, l, b, i, m);
    // Other numeric characters (superscripts, fractions) are not decimal numbers: value 0.
    const int va = a.mid(j, l).toInt();
    const int vb = b.mid(i, m).toInt();
    return va < vb ? -1 : (va > vb ? 1 : 0);
}

} // namespace

int NaturalCompare(const QString &a, const QString &b)
{
    if (a.constData() == b.constData())
        return 0;
    const int la = a.length();
    const int lb = b.length();
    int j = 0;
    int i = 0;
    while (j < la && i < lb) {
        if (a.at(j).isNumber() && b.at(i).isNumber()) {
            int l = 1;
            while (j + l < la && a.at(j + l).isNumber())
                ++l;
            int m = 1;
            while (i + m < lb && b.at(i + m).isNumber())
                ++m;
            const int byValue = CompareNumberRuns(a, j, l, b, i, m);
            if (byValue != 0)
                return byValue;
            if (l != m)
                return l > m ? -1 : 1;
            j += l;
            i += m;
            continue;
        }
        int k = j + 1;
        int n = i + 1;
        while (k < la && n < lb && !(a.at(k).isDigit() && b.at(n).isDigit())) {
            ++k;
            ++n;
        }
        const int c = QString::localeAwareCompare(a.mid(j, k - j).toUpper(), b.mid(i, n - i).toUpper());
        if (c != 0)
            return c;
        j = k;
        i = n;
    }
    if (j < la)
        return 1;
    return i < lb ? -1 : 0;
}
