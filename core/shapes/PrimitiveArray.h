#pragma once

#include "core/geometry/PathRecords.h"
#include "core/shapes/PathList.h"

inline bool SameRecord(const Prim &a, const Prim &b)
{
    return a.kind == b.kind && a.start == b.start && a.end == b.end;
}

// MD5 over the prims in order: kind, start, end as 4-byte little-endian integers. An empty
// list gives an empty digest.
QByteArray HashPrimitives(const QVector<Prim> &prims);
inline QByteArray PathListDigest(const QVector<Prim> &prims) { return HashPrimitives(prims); }

// The primitive list of a path: copy-on-write, optionally pooled by digest.
class PrimitiveArray : public PathList<Prim>
{
public:
    using PathList<Prim>::PathList;
    using PathList<Prim>::operator=;
    PrimitiveArray() = default;
    PrimitiveArray(const PathList<Prim> &o) : PathList<Prim>(o) {}
};

inline QByteArray HashPrimitives(const PrimitiveArray &prims) { return prims.Digest(); }
