#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

// Typed readers for settings and document objects. Each changes its target only when the
// key is present, not null and of the matching JSON type, and returns whether it did, so
// missing or ill-typed keys keep the defaults already in the target.

// Needs a JSON boolean (1 and 0 are not booleans).
bool JsonReadBool(const QJsonObject &obj, const QString &key, bool &target);

// Needs a JSON number; truncated toward zero and clamped to the 32-bit range. NaN is refused.
bool JsonReadInt(const QJsonObject &obj, const QString &key, int &target);

// Needs a JSON number; rounded to the nearest float and clamped to the float range.
// NaN is refused.
bool JsonReadFloat(const QJsonObject &obj, const QString &key, float &target);

// Needs a JSON string (a number is not converted).
bool JsonReadString(const QJsonObject &obj, const QString &key, QString &target);

// Calls read(object) for each object element of an array value, skipping the others.
// False, calling nothing, when the value is not an array.
template <class Read>
bool JsonForEachObject(const QJsonValue &value, Read read)
{
    if (!value.isArray())
        return false;
    const QJsonArray array = value.toArray();
    for (const QJsonValue &el : array) {
        if (el.isObject())
            read(el.toObject());
    }
    return true;
}
