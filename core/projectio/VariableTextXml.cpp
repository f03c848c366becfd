/*
 * Stores variable-text settings as XML elements or JSON members under the same keys, and reads
 * them back into the object. Both readers fill the number fields first and then, if a file name
 * was stored, load the CSV it names through LoadCsv, whose result decides whether the read
 * succeeds.
 */
#include "core/shapes/VariableTextData.h"

#include "core/base/JsonRead.h"
#include "core/document/XmlValues.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

bool VariableTextData::WriteXml(QXmlStreamWriter &w) const
{
    XmlWriteValueInt(w, QStringLiteral("Start"), start);
    XmlWriteValueInt(w, QStringLiteral("End"), end);
    XmlWriteValueInt(w, QStringLiteral("Current"), current);
    XmlWriteValueInt(w, QStringLiteral("Increment"), increment);
    XmlWriteValueBool(w, QStringLiteral("AutoAdvance"), autoAdvance);
    // With no file name the element is left out, which ReadXml takes as no CSV to load.
    if (!fileName.isEmpty())
        XmlWriteValue(w, QStringLiteral("Filename"), fileName);
    return true;
}

bool VariableTextData::ReadXml(QXmlStreamReader &reader, const QString &projectFolder)
{
    // The name waits in a local until every child is read, so LoadCsv runs after the numbers are
    // set, whatever the order of the elements.
    QString name;
    XmlForEachChild(reader, [&](QXmlStreamReader &r) {
        const QStringRef key = r.name();
        if (key == QLatin1String("Start"))
            XmlReadValueInt(r, start);
        else if (key == QLatin1String("End"))
            XmlReadValueInt(r, end);
        else if (key == QLatin1String("Current"))
            XmlReadValueInt(r, current);
        else if (key == QLatin1String("Increment"))
            XmlReadValueInt(r, increment);
        else if (key == QLatin1String("AutoAdvance"))
            XmlReadValueBool(r, autoAdvance);
        else if (key == QLatin1String("Filename"))
            XmlReadValueString(r, name);
    });
    // A missing or empty name counts as success and leaves the fileName the object already had.
    if (name.isEmpty())
        return true;
    fileName = name;
    // A non-zero result makes the read fail, but the fields assigned above are not rolled back.
    return LoadCsv(true, projectFolder) == 0;
}

bool VariableTextData::WriteJson(QJsonObject &obj) const
{
    obj.insert(QStringLiteral("Start"), start);
    obj.insert(QStringLiteral("End"), end);
    obj.insert(QStringLiteral("Current"), current);
    obj.insert(QStringLiteral("Increment"), increment);
    obj.insert(QStringLiteral("AutoAdvance"), autoAdvance);
    if (!fileName.isEmpty())
        obj.insert(QStringLiteral("Filename"), fileName);
    return true;
}

bool VariableTextData::ReadJson(const QJsonObject &obj, const QString &projectFolder)
{
    JsonReadInt(obj, QStringLiteral("Start"), start);
    JsonReadInt(obj, QStringLiteral("End"), end);
    JsonReadInt(obj, QStringLiteral("Current"), current);
    JsonReadInt(obj, QStringLiteral("Increment"), increment);
    JsonReadBool(obj, QStringLiteral("AutoAdvance"), autoAdvance);
    QString name;
    JsonReadString(obj, QStringLiteral("Filename"), name);
    if (name.isEmpty())
        return true;
    // fileName is set before LoadCsv is called, as in ReadXml.
    fileName = name;
    return LoadCsv(true, projectFolder) == 0;
}
