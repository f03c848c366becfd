#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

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

    QString fileName;          // "Filename", written only when not empty
    QVector<QStringList> rows; // row 0 first
    int current = 0;           // "Current"
    int start = 0;             // "Start"
    int end = 999;             // "End"
    int increment = 1;         // "Increment"
    bool autoAdvance = false;  // "AutoAdvance"
};
