#pragma once

#include <QString>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

// Value elements of the XML file forms: an empty element named after the key whose first
// attribute, "Value", holds the value. The readers look at the current element's first
// attribute only, do not move the reader, and change the target only when they return true.

bool XmlReadValueInt(const QXmlStreamReader &reader, int &target);
bool XmlReadValueFloat(const QXmlStreamReader &reader, float &target);
// Base-10 integer, nonzero is true; "True" does not parse.
bool XmlReadValueBool(const QXmlStreamReader &reader, bool &target);
// Any text, the empty text included.
bool XmlReadValueString(const QXmlStreamReader &reader, QString &target);

// %g text with the given significant digits, C locale: 1234567 -> "1.23457e+06".
QString FormatFloatG(double value, int digits = 6);

void XmlWriteValue(QXmlStreamWriter &writer, const QString &key, const QString &text);
void XmlWriteValueInt(QXmlStreamWriter &writer, const QString &key, int value);
void XmlWriteValueFloat(QXmlStreamWriter &writer, const QString &key, float value, int digits = 6);
void XmlWriteValueBool(QXmlStreamWriter &writer, const QString &key, bool value);

// Calls read(reader) for each child element of the element the reader is on, in document
// order; afterwards skips to the child's end unless read got there. Stops at the parent's
// end, at the end of the input or at a stream error.
template <class Read>
void XmlForEachChild(QXmlStreamReader &reader, Read read)
{
    while (reader.readNextStartElement()) {
        read(reader);
        if (reader.isStartElement())
            reader.skipCurrentElement();
    }
}
