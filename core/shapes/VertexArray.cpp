/*
 * Digests vertices through a fixed byte layout, so neither struct padding nor host byte order
 * affects the result.
 */
#include "core/shapes/VertexArray.h"

#include "core/shapes/RecordDigest.h"

#include <QtEndian>

#include <cstring>

namespace {

void PutFloat(char *p, float v)
{
    quint32 bits;
    std::memcpy(&bits, &v, 4);
    qToLittleEndian(bits, p);
}

} // namespace

QByteArray HashVertices(const QVector<Vert> &verts)
{
    // Six floats of 4 bytes plus the flag make 25.
    return RecordDigest<25, 512>(verts, [](const Vert &v, char *p) {
        PutFloat(p, v.pos.x);
        PutFloat(p + 4, v.pos.y);
        PutFloat(p + 8, v.out.x);
        PutFloat(p + 12, v.out.y);
        PutFloat(p + 16, v.in.x);
        PutFloat(p + 20, v.in.y);
        p[24] = char(v.flag);
    });
}
