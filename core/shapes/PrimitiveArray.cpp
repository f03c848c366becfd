/*
 * Packs each primitive into a 12-byte record, so the digest depends on neither struct padding nor
 * host byte order.
 */
#include "core/shapes/PrimitiveArray.h"

#include "core/shapes/RecordDigest.h"

#include <QtEndian>

QByteArray HashPrimitives(const QVector<Prim> &prims)
{
    return RecordDigest<12, 1024>(prims, [](const Prim &r, char *p) {
        qToLittleEndian(qint32(r.kind), p);
        qToLittleEndian(qint32(r.start), p + 4);
        qToLittleEndian(qint32(r.end), p + 8);
    });
}
