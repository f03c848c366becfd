#include "core/shapes/VertexArray.h"

#include <QCryptographicHash>
#include <QtEndian>

#include <cstring>

namespace {

void PutFloat(char *&p, float v)
{
    quint32 bits;
    std::memcpy(&bits, &v, 4);
    qToLittleEndian(bits, p);
    p += 4;
}

} // namespace

QByteArray HashVertices(const QVector<Vert> &verts)
{
    if (verts.isEmpty())
        return QByteArray();
    constexpr int kRecord = 25;
    constexpr int kBatch = 512;
    char buffer[kRecord * kBatch];
    QCryptographicHash md5(QCryptographicHash::Md5);
    const int n = verts.size();
    for (int i = 0; i < n;) {
        char *p = buffer;
        const int stop = qMin(n, i + kBatch);
        for (; i < stop; ++i) {
            const Vert &v = verts[i];
            PutFloat(p, v.pos.x);
            PutFloat(p, v.pos.y);
            PutFloat(p, v.out.x);
            PutFloat(p, v.out.y);
            PutFloat(p, v.in.x);
            PutFloat(p, v.in.y);
            *p++ = char(v.flag);
        }
        md5.addData(buffer, int(p - buffer));
    }
    return md5.result();
}
