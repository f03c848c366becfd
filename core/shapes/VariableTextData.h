#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

class QJsonObject;
class QXmlStreamReader;
class QXmlStreamWriter;

// The project's merge settings for variable text: counter range and step, the current
// value that text and QR code shapes add their offset to, and the loaded CSV rows.
// CSV records: line breaks outside quotes end a record, runs of them make no empty
// records; the record text keeps its quotes.
QStringList SplitCsvRecords(const QString &text);
// The fields of one record; "" is a quote, a quoted section keeps commas and line breaks.
QStringList SplitCsvFields(const QString &record);

class VariableTextData
{
public:
    // The program's one instance (file name empty, no rows, 0..999 step 1, current 0).
    static VariableTextData &Global();

    // The field, or empty when the record or the column lies outside the data.
    QString Field(int record, int column) const;
    // Back to the start value; the other settings stay.
    void Reset() { current = start; }
    // One page forward; past End back to Start.
    void Next();
    // One page back; below Start to the start of the last complete page.
    void Previous();
    // Forgets the data file and its rows; the counter and range stay.
    void Clear();

    // Data files beyond these are refused (LoadCsv answers 3): the merge is meant for
    // label runs, and a stray multi-gigabyte file must not stall the window.
    static constexpr qint64 MaxCsvBytes = 64 * 1024 * 1024;
    static constexpr int MaxCsvRecords = 1000000;

    // Loads the CSV data file named by fileName, trying the file of that name in
    // projectFolder when the path does not open. 0 loaded (or no file named), 1 not found,
    // 2 rows of unequal field counts (recordCount: the records accepted before), 3 too large.
    // On an error the previous rows and range stay. resetRange sets the range to the rows.
    int LoadCsv(bool resetRange, const QString &projectFolder = QString());
    // fileName = path, then LoadCsv with reset.
    int OpenFile(const QString &path, const QString &projectFolder = QString());
    // Value elements inside the caller's "VariableText" element.
    bool WriteXml(QXmlStreamWriter &writer) const;
    // False only when a data file was named and could not be loaded.
    bool ReadXml(QXmlStreamReader &reader, const QString &projectFolder = QString());
    bool WriteJson(QJsonObject &obj) const;
    bool ReadJson(const QJsonObject &obj, const QString &projectFolder = QString());

    QString fileName;          // "Filename", written only when not empty
    QVector<QStringList> rows; // row 0 first
    int recordCount = 0;       // non-empty records accepted by the last load
    int current = 0;           // "Current"
    int start = 0;             // "Start"
    int end = 999;             // "End"
    int increment = 1;         // "Increment"
    bool autoAdvance = false;  // "AutoAdvance"
};
