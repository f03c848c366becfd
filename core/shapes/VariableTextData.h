#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

class QJsonObject;
class QXmlStreamReader;
class QXmlStreamWriter;

// The project's merge settings for variable text: counter range and step, the current
// value that text and QR code shapes add their offset to, and the loaded CSV rows.
class VariableTextData
{
public:
    // The program's one instance (file name empty, no rows, 0..999 step 1, current 0).
    static VariableTextData &Global();

    // The field, or empty when the record or the column lies outside the data.
    QString Field(int record, int column) const;
    // Back to the start value; the other settings stay.
    void Reset() { current = start; }

    // Loads the CSV data file named by fileName, trying the file of that name in
    // projectFolder when the path does not open. 0 loaded (or no file named), 1 not found,
    // 2 rows of unequal field counts. resetRange sets the range to the rows.
    int LoadCsv(bool resetRange, const QString &projectFolder = QString());
    // Value elements inside the caller's "VariableText" element.
    bool WriteXml(QXmlStreamWriter &writer) const;
    // False only when a data file was named and could not be loaded.
    bool ReadXml(QXmlStreamReader &reader, const QString &projectFolder = QString());
    bool WriteJson(QJsonObject &obj) const;
    bool ReadJson(const QJsonObject &obj, const QString &projectFolder = QString());

    QString fileName;          // "Filename", written only when not empty
    QVector<QStringList> rows; // row 0 first
    int current = 0;           // "Current"
    int start = 0;             // "Start"
    int end = 999;             // "End"
    int increment = 1;         // "Increment"
    bool autoAdvance = false;  // "AutoAdvance"
};
