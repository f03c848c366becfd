/*
 * Reads and writes single values as the "Value" attribute of an element. The typed readers share
 * one attribute lookup and parse into a local first, so a failed parse leaves the target as it
 * was; the typed writers format their value and pass the text to one common writer.
 */
#include "core/document/XmlValues.h"

#include <cmath>

namespace {

// The text of the first attribute when it is named "Value".
bool ValueText(const QXmlStreamReader &reader, QStringRef &text)
{
    const QXmlStreamAttributes attrs = reader.attributes();
    if (attrs.isEmpty() || attrs.first().qualifiedName() != QLatin1String("Value"))
        return false;
    text = attrs.first().value();
    return true;
}

} // namespace

bool XmlReadValueInt(const QXmlStreamReader &reader, int &target)
{
    QStringRef text;
    if (!ValueText(reader, text))
        return false;
    bool ok = false;
    // Base 10 is fixed, so "0x10" and "2.5" are both refused.
    const int v = text.toInt(&ok, 10);
    if (!ok)
        return false;
    target = v;
    return true;
}

bool XmlReadValueFloat(const QXmlStreamReader &reader, float &target)
{
    QStringRef text;
    if (!ValueText(reader, text))
        return false;
    bool ok = false;
    const float v = text.toFloat(&ok);
    // toFloat accepts "inf" and "nan", so those are turned away separately.
    if (!ok || !std::isfinite(v))
        return false;
    target = v;
    return true;
}

bool XmlReadValueBool(const QXmlStreamReader &reader, bool &target)
{
    int v = 0;
    if (!XmlReadValueInt(reader, v))
        return false;
    target = v != 0;
    return true;
}

bool XmlReadValueString(const QXmlStreamReader &reader, QString &target)
{
    QStringRef text;
    if (!ValueText(reader, text))
        return false;
    target = text.toString();
    return true;
}

QString FormatFloatG(double value, int digits)
{
    return QString::asprintf("%.*g", digits, value);
}

void XmlWriteValue(QXmlStreamWriter &writer, const QString &key, const QString &text)
{
    // With nothing written between start and end, the element stays empty apart from its
    // attribute.
    writer.writeStartElement(key);
    writer.writeAttribute(QStringLiteral("Value"), text);
    writer.writeEndElement();
}

void XmlWriteValueInt(QXmlStreamWriter &writer, const QString &key, int value)
{
    XmlWriteValue(writer, key, QString::number(value));
}

void XmlWriteValueFloat(QXmlStreamWriter &writer, const QString &key, float value, int digits)
{
    // Few digits hide the float's rounding: 0.1f widens to 0.100000001..., which six digits write
    // as 0.1.
    XmlWriteValue(writer, key, FormatFloatG(double(value), digits));
}

void XmlWriteValueBool(QXmlStreamWriter &writer, const QString &key, bool value)
{
    XmlWriteValue(writer, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}
