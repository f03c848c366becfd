#include "core/shapes/VariableTextData.h"

#include "core/base/JsonRead.h"
#include "core/document/XmlValues.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

namespace {

// One CSV line: commas separate fields, double quotes enclose fields and "" is a quote.
QStringList SplitCsvLine(const QString &line)
{
    QStringList fields;
    QString field;
    bool quoted = false;
    for (int i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (quoted) {
            if (c == QLatin1Char('"')) {
                if (i + 1 < line.size() && line.at(i + 1) == QLatin1Char('"')) {
                    field += c;
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                field += c;
            }
        } else if (c == QLatin1Char('"')) {
            quoted = true;
        } else if (c == QLatin1Char(',')) {
            fields.append(field);
            field.clear();
        } else {
            field += c;
        }
    }
    fields.append(field);
    return fields;
}

} // namespace

int VariableTextData::LoadCsv(bool resetRange, const QString &projectFolder)
{
    if (fileName.isEmpty())
        return 0;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        qDebug().noquote() << "Unable to find " + fileName;
        if (projectFolder.isEmpty())
            return 1;
        const QString other = QDir(projectFolder).filePath(QFileInfo(fileName).fileName());
        qDebug().noquote() << "Atempting to open " + other + " instead.";
        file.setFileName(other);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            return 1;
        fileName = other;
    }
    QTextStream in(&file);
    in.setCodec("UTF-8");
    QVector<QStringList> loaded;
    int fieldCount = -1;
    while (!in.atEnd()) {
        QString line = in.readLine();
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.isEmpty() && in.atEnd())
            break;
        QStringList fields = SplitCsvLine(line);
        if (fieldCount >= 0 && fields.size() != fieldCount)
            return 2;
        fieldCount = fields.size();
        loaded.append(fields);
    }
    rows = loaded;
    if (resetRange) {
        start = 0;
        end = rows.size() - 1;
        increment = 1;
        current = 0;
    } else {
        if (end > rows.size())
            end = rows.size();
        if (current > end)
            current = 0;
    }
    return 0;
}

bool VariableTextData::WriteXml(QXmlStreamWriter &w) const
{
    XmlWriteValueInt(w, QStringLiteral("Start"), start);
    XmlWriteValueInt(w, QStringLiteral("End"), end);
    XmlWriteValueInt(w, QStringLiteral("Current"), current);
    XmlWriteValueInt(w, QStringLiteral("Increment"), increment);
    XmlWriteValueBool(w, QStringLiteral("AutoAdvance"), autoAdvance);
    if (!fileName.isEmpty())
        XmlWriteValue(w, QStringLiteral("Filename"), fileName);
    return true;
}

bool VariableTextData::ReadXml(QXmlStreamReader &reader, const QString &projectFolder)
{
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
    if (name.isEmpty())
        return true;
    fileName = name;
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
    fileName = name;
    return LoadCsv(true, projectFolder) == 0;
}
