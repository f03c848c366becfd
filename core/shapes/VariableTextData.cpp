/*
 * Provides the one shared settings object, created on the first Global() call, and bounds-checked
 * reading of its rows.
 */
#include "core/shapes/VariableTextData.h"

VariableTextData &VariableTextData::Global()
{
    static VariableTextData data;
    return data;
}

QString VariableTextData::Field(int record, int column) const
{
    if (record < 0 || record >= rows.size())
        return QString();
    const QStringList &row = rows.at(record);
    // Tested per row, since the row of an empty record has no fields.
    if (column < 0 || column >= row.size())
        return QString();
    return row.at(column);
}
