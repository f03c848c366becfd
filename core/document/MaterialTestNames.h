#pragma once

#include <QMap>
#include <QString>

// Parameter names of the galvo material test's rows and columns, by index 0..5.
extern const QMap<int, QString> MaterialTestParamNames;
// Suffixes of the material test's preset keys ("X%1", "Y%1"), by index 0..4.
extern const QMap<int, QString> MaterialTestKeySuffixes;
