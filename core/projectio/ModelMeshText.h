#pragma once

#include "core/geometry/XForm.h"
#include "core/shapes/ModelShape.h"

#include <QByteArray>
#include <QString>
#include <QVector>

// The texts of a model shape's mesh and 3-D transform in project files.

// "V", x, blank, y, blank, z (g8) for each vertex, nothing between vertices.
void AppendVert3ListText(QByteArray &out, const QVector<Point3> &vertices);
// "T" (three indices) or "P", the indices one blank apart, "N", the normal (g8, one blank
// apart) for each face: "T0 1 2N0 0 1".
void AppendFaceListText(QByteArray &out, const QVector<ModelFace> &faces);
// Append what the texts hold; false, appending nothing, on a number token longer than
// kMaxNumberToken. A face without its "N" is not appended.
bool ParseVert3List(const QByteArray &text, QVector<Point3> &vertices);
bool ParseFaceList(const QByteArray &text, QVector<ModelFace> &faces);
// The twelve members, m0 .. m8 then tx, ty, tz, with `digits` significant digits.
QString FormatXForm3dText(const XForm3d &t, int digits);
// Parts split at every blank; the first twelve parse into the members (unparsable gives 0),
// members without a part keep the identity's values.
XForm3d ParseXForm3dText(const QString &text);
