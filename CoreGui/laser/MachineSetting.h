#pragma once

#include <QMap>
#include <QString>
#include <QVariant>
#include <QVector>

// One entry of a choice row.
struct MachineSettingChoice
{
    qint32 value = 0;
    QString text;
};

// One row of a controller settings table, in display order.
struct MachineSettingDef
{
    enum Type { Bool = 0, Integer = 1, Real = 2, Choice = 3, Heading = 4, ReadOnlyText = 5 };

    qint32 id = 0; // key in the value map; headings: 0, or -2 for the separately grouped one
    QString label;
    qint32 type = Bool;
    double minimum = 0.0;
    double maximum = 0.0;
    qint32 decimals = 0;
    qint32 hasPreferred = 0;
    double preferred = 0.0;
    QVector<MachineSettingChoice> choices;
};

using MachineSettingTable = QVector<MachineSettingDef>;
// Setting id -> value (bool, integer, real or text). Bit rows use number * 65536 + bit.
using MachineSettingValues = QMap<qint32, QVariant>;
