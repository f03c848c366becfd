/*
 * Each reader looks its key up once and tests the JSON type before writing. A missing key yields
 * an undefined value, which fails that test just as null does, so no separate presence check is
 * needed.
 */
#include "core/base/JsonRead.h"

#include <QJsonValue>

#include <cfloat>
#include <climits>
#include <cmath>

bool JsonReadBool(const QJsonObject &obj, const QString &key, bool &target)
{
    const QJsonValue v = obj.value(key);
    if (!v.isBool())
        return false;
    target = v.toBool();
    return true;
}

bool JsonReadInt(const QJsonObject &obj, const QString &key, int &target)
{
    const QJsonValue v = obj.value(key);
    if (!v.isDouble())
        return false;
    // Truncating first gives 2 for 2.9 and -2 for -2.9; infinities pass through and end at the
    // clamp.
    const double d = std::trunc(v.toDouble());
    if (std::isnan(d))
        return false;
    // Converting an out-of-range double to int is undefined; clamp first.
    if (d >= double(INT_MAX))
        target = INT_MAX;
    else if (d <= double(INT_MIN))
        target = INT_MIN;
    else
        target = int(d);
    return true;
}

bool JsonReadFloat(const QJsonObject &obj, const QString &key, float &target)
{
    const QJsonValue v = obj.value(key);
    if (!v.isDouble())
        return false;
    const double d = v.toDouble();
    if (std::isnan(d))
        return false;
    // The bounds are compared as doubles before narrowing: 1e39 becomes FLT_MAX.
    if (d >= double(FLT_MAX))
        target = FLT_MAX;
    else if (d <= -double(FLT_MAX))
        target = -FLT_MAX;
    else
        target = float(d);
    return true;
}

bool JsonReadString(const QJsonObject &obj, const QString &key, QString &target)
{
    const QJsonValue v = obj.value(key);
    if (!v.isString())
        return false;
    target = v.toString();
    return true;
}
