/*
 * Holds one decimal point and group separator for the whole program, replaced together by Set.
 */
#include "core/base/LocaleSeparators.h"

QChar LocaleSeparators::DecimalPoint = QLatin1Char('.');
QChar LocaleSeparators::GroupSeparator = QLatin1Char(',');

void LocaleSeparators::Set(QChar decimalPoint, QChar groupSeparator)
{
    DecimalPoint = decimalPoint;
    GroupSeparator = groupSeparator;
}
