#include "core/shapes/PrimitiveArray.h"

#include <QCryptographicHash>
#include <QtEndian>

QByteArray HashPrimitives(const QVector<Prim> &prims)
{
    if (prims.isEmpty())
        return QByteArray();
    constexpr int kRecord = 12;
    constexpr int kBatch = 1024;
    char buffer[kRecord * kBatch];
    QCryptographicHash md5(QCryptographicHash::Md5);
    const int n = prims.size();
    for (int i = 0; i < n;) {
        char *p = buffer;
        const int stop = qMin(n, i + kBatch);
        for (; i < stop; ++i) {
            const Prim &r = prims[i];
            qToLittleEndian(qint32(r.kind), p);
            qToLittleEndian(qint32(r.start), p + 4);
            qToLittleEndian(qint32(r.end), p + 8);
            p += kRecord;
        }
        md5.addData(buffer, int(p - buffer));
    }
    return md5.result();
}
