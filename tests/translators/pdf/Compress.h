#pragma once

// zlib and Zstandard compression for test and benchmark data, written apart from the
// importer's decoders.

#include <QByteArray>

#include <zlib.h>
#include <zstd.h>

namespace kxtest {

inline QByteArray Deflate(const QByteArray &in)
{
    uLongf size = compressBound(uLong(in.size()));
    QByteArray out(int(size), '\0');
    compress(reinterpret_cast<Bytef *>(out.data()), &size,
             reinterpret_cast<const Bytef *>(in.constData()), uLong(in.size()));
    out.resize(int(size));
    return out;
}

inline QByteArray ZstdCompress(const QByteArray &in)
{
    QByteArray out(int(ZSTD_compressBound(size_t(in.size()))), '\0');
    out.resize(int(ZSTD_compress(out.data(), size_t(out.size()), in.constData(),
                                 size_t(in.size()), 3)));
    return out;
}

} // namespace kxtest
