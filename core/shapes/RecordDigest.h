#pragma once

#include <QCryptographicHash>
#include <QVector>

// MD5 over fixed-size records: write(item, p) puts one item's kRecord bytes at p. The bytes
// are gathered kBatch records at a time. An empty list gives an empty digest.
template <int kRecord, int kBatch, class T, class Write>
QByteArray RecordDigest(const QVector<T> &items, Write write)
{
    if (items.isEmpty())
        return QByteArray();
    char buffer[kRecord * kBatch];
    QCryptographicHash md5(QCryptographicHash::Md5);
    const int n = items.size();
    for (int i = 0; i < n;) {
        char *p = buffer;
        const int stop = qMin(n, i + kBatch);
        for (; i < stop; ++i, p += kRecord)
            write(items[i], p);
        md5.addData(buffer, int(p - buffer));
    }
    return md5.result();
}
