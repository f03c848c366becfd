/*
 * Reads XML attributes leniently, giving 0 for a number that is missing or malformed, and writes
 * numbers as attributes of the element the writer has just started.
 */
#include "core/document/XmlValues.h"

#include "core/projectio/PathDataText.h"

#include <cmath>

bool XmlHasAttr(const QXmlStreamAttributes &attrs, QLatin1String key, bool emptyIsAbsent)
{
    if (!attrs.hasAttribute(key))
        return false;
    // With emptyIsAbsent, key="" is reported like a missing attribute.
    return !emptyIsAbsent || !attrs.value(key).isEmpty();
}

int XmlAttrInt(const QXmlStreamAttributes &attrs, QLatin1String key)
{
    bool ok = false;
    // The whole text must be a decimal int: "12" gives 12, "12px" and "0x10" give 0.
    const int v = attrs.value(key).toInt(&ok, 10);
    return ok ? v : 0;
}

float XmlAttrFloat(const QXmlStreamAttributes &attrs, QLatin1String key)
{
    bool ok = false;
    const float v = float(attrs.value(key).toDouble(&ok));
    // "inf", "nan" and numbers past the float range are bad numbers too.
    return ok && std::isfinite(v) ? v : 0.0f;
}

void XmlWriteG(QXmlStreamWriter &writer, QLatin1String key, double value, int digits)
{
    writer.writeAttribute(key, QString::fromLatin1(FormatG(value, digits)));
}

void XmlWriteInt(QXmlStreamWriter &writer, QLatin1String key, int value)
{
    writer.writeAttribute(key, QString::number(value));
}
