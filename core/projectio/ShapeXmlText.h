#pragma once

#include "core/geometry/Point2.h"
#include "core/geometry/XForm.h"

#include <QString>
#include <QVector>

// Texts of the shape element's "XForm" and "Tabs" children.

// m11 m12 m21 m22 dx dy, g8, one blank apart.
QString FormatXFormText(const XForm &t);
// Splits at every blank, keeping empty parts; parts 1 to 6 fill m11 ... dy (unparsable or
// empty gives 0); members past the last part keep their value.
void ParseXFormText(const QString &text, XForm &t);
// "x,y " for each point, the last included.
QString FormatTabsText(const QVector<Point2> &points);
// Each non-empty blank-separated part of exactly two comma pieces gives a point.
QVector<Point2> ParseTabsText(const QString &text);
