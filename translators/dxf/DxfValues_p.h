#pragma once

#include <QByteArray>

#include <cmath>

// Value conversions of the DXF reader: what does not convert, or is not finite, reads as 0.

inline int DxfInt(const QByteArray &v)
{
    bool ok = false;
    const int n = v.toInt(&ok);
    return ok ? n : 0;
}

inline unsigned DxfUInt(const QByteArray &v)
{
    bool ok = false;
    const unsigned n = v.toUInt(&ok);
    return ok ? n : 0u;
}

inline int DxfHex(const QByteArray &v)
{
    bool ok = false;
    const unsigned n = v.toUInt(&ok, 16);
    return ok ? int(n) : 0;
}

inline double DxfDouble(const QByteArray &v)
{
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok && std::isfinite(d) ? d : 0.0;
}

inline float DxfFloat(const QByteArray &v)
{
    const double d = DxfDouble(v);
    return std::fabs(d) < 3e38 ? float(d) : 0.0f;
}
