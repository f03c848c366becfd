#include "core/document/XmlValues.h"

#include "core/projectio/PathDataText.h"

bool XmlHasAttr(const QXmlStreamAttributes &attrs, QLatin1String key, bool emptyIsAbsent)
{
    if (!attrs.hasAttribute(key))
        return false;
    return !emptyIsAbsent || !attrs.value(key).isEmpty();
}

int XmlAttrInt(const QXmlStreamAttributes &attrs, QLatin1String key)
{
    bool ok = false;
    const int v = attrs.value(key).toInt(&ok, 10);
    return ok ? v : 0;
}

float XmlAttrFloat(const QXmlStreamAttributes &attrs, QLatin1String key)
{
    bool ok = false;
    const double v = attrs.value(key).toDouble(&ok);
    return ok ? float(v) : 0.0f;
}

void XmlWriteG(QXmlStreamWriter &writer, QLatin1String key, double value, int digits)
{
    writer.writeAttribute(key, QString::fromLatin1(FormatG(value, digits)));
}

void XmlWriteInt(QXmlStreamWriter &writer, QLatin1String key, int value)
{
    writer.writeAttribute(key, QString::number(value));
}
