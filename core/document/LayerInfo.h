#pragma once

#include <QColor>
#include <QString>

// The record of one layer slot. The layer table's records are shared by the vector and
// image settings of their slot and are never deleted by a setting (owned false); a
// setting made on its own carries a private record (owned true) that it copies and deletes.
struct LayerInfo
{
    enum Kind { Private = 0, CutLayer = 1, ToolLayer = 2 };

    int index = 0;     // slot 0..31 (30, 31 are tool layers); -1 for a record of no slot
    QColor color;      // invalid until the layer table gives it the palette colour
    int kind = Private;
    bool owned = true;
    QString name;
    int useCount = 0;  // shapes on the layer, kept by Shape::UpdateRefCounts
};
