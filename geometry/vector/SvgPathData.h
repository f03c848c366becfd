#pragma once

#include <QString>

class PathShape;

// Appends SVG path data ("d": M L H V C S Q T A Z, absolute and relative) to the path as
// line and cubic prims, in the file's own coordinates. A subpath closed by "z" ends on its
// first vertex. Malformed data is read up to the first fault: what came before stays, the
// result is false and error says where it stopped.
bool ParseSvgPathData(const QString &d, PathShape &path, QString *error = nullptr);
