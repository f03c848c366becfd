#pragma once

#include "core/geometry/PathRecords.h"
#include "core/shapes/PathList.h"

// Vertex records are equal when all six coordinates compare equal as floats and the node
// flags match.
inline bool SameRecord(const Vert &a, const Vert &b)
{
    return a.pos == b.pos && a.out == b.out && a.in == b.in && a.flag == b.flag;
}
inline bool SameVertex(const Vert &a, const Vert &b) { return SameRecord(a, b); }

// MD5 over the vertices in order: position, out handle, in handle as x, y IEEE singles
// (little-endian), then the flag byte. An empty list gives an empty digest.
QByteArray HashVertices(const QVector<Vert> &verts);
inline QByteArray PathListDigest(const QVector<Vert> &verts) { return HashVertices(verts); }

// The vertex list of a path: copy-on-write, optionally pooled by digest.
class VertexArray : public PathList<Vert>
{
public:
    using PathList<Vert>::PathList;
    using PathList<Vert>::operator=;
    VertexArray() = default;
    VertexArray(const PathList<Vert> &o) : PathList<Vert>(o) {}
};

inline QByteArray HashVertices(const VertexArray &verts) { return verts.Digest(); }
