#include "core/projectio/PathDataText.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace {

inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }
inline bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// End of a number token starting at p: the first of the stop characters, or end.
template <class Stop>
const char *TokenEnd(const char *p, const char *end, Stop stop)
{
    while (p < end && !stop(*p))
        ++p;
    return p;
}

inline bool VertStop(char c) { return c == ' ' || c == 'V' || c == 'c' || c == 'S' || c == 'T'; }
inline bool PrimStop(char c) { return c == ' ' || c == 'L' || c == 'B' || c == 'N' || c == 'V'; }

} // namespace

void AppendG(QByteArray &out, double value, int digits)
{
    char buffer[40];
    if (std::isnan(value)) {
        out.append(std::signbit(value) ? "-nan" : "nan");
        return;
    }
    if (std::isinf(value)) {
        out.append(value < 0 ? "-inf" : "inf");
        return;
    }
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, value,
                                 std::chars_format::general, digits);
    out.append(buffer, int(r.ptr - buffer));
}

QByteArray FormatG(double value, int digits)
{
    QByteArray out;
    AppendG(out, value, digits);
    return out;
}

double ParseDecimal(const char *p, const char *end, bool *ok)
{
    if (ok)
        *ok = false;
    while (p < end && IsSpace(*p))
        ++p;
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-')) {
        negative = *p == '-';
        ++p;
    }
    // Only plain decimal forms; from_chars alone would also take "inf" and "nan".
    if (p >= end || !(IsDigit(*p) || (*p == '.' && p + 1 < end && IsDigit(p[1]))))
        return 0.0;
    double value = 0.0;
    const auto r = std::from_chars(p, end, value, std::chars_format::general);
    if (r.ec == std::errc::result_out_of_range) {
        // Too large or too small for a double: decide by the exponent's sign.
        const char *e = p;
        while (e < r.ptr && *e != 'e' && *e != 'E')
            ++e;
        const bool tiny = e + 1 < r.ptr && e[1] == '-';
        value = tiny ? 0.0 : std::numeric_limits<double>::infinity();
    } else if (r.ec != std::errc()) {
        return 0.0;
    }
    if (ok)
        *ok = true;
    return negative ? -value : value;
}

qint32 ParseIntText(const char *p, const char *end)
{
    while (p < end && IsSpace(*p))
        ++p;
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-')) {
        negative = *p == '-';
        ++p;
    }
    qint64 value = 0;
    for (; p < end && IsDigit(*p); ++p) {
        value = value * 10 + (*p - '0');
        if (value > qint64(std::numeric_limits<qint32>::max()) + 1)
            value = qint64(std::numeric_limits<qint32>::max()) + 1;
    }
    if (negative)
        value = -value;
    if (value > std::numeric_limits<qint32>::max())
        value = std::numeric_limits<qint32>::max();
    return qint32(value);
}

void AppendVertListText(QByteArray &out, const QVector<Vert> &verts)
{
    out.reserve(out.size() + verts.size() * 25);
    for (const Vert &v : verts) {
        out.append('V');
        AppendG(out, v.pos.x, 8);
        out.append(' ');
        AppendG(out, v.pos.y, 8);
        const struct {
            const char *key;
            float value;
        } handles[] = {{"c0x", v.out.x}, {"c0y", v.out.y}, {"c1x", v.in.x}, {"c1y", v.in.y}};
        for (const auto &h : handles) {
            if (h.value != 0.0f) {
                out.append(h.key);
                AppendG(out, h.value, 8);
            }
        }
        if (v.flag)
            out.append('S');
    }
}

void AppendPrimListText(QByteArray &out, const QVector<Prim> &prims, int m)
{
    const int n = prims.size();
    bool allLines = true;
    bool chain = true;
    bool closed = false;
    for (int i = 0; i < n && (allLines || chain); ++i) {
        const Prim &p = prims.at(i);
        if (p.kind != PRIM_LINE)
            allLines = false;
        if (i < n - 1) {
            if (p.start != i || p.end != i + 1)
                chain = false;
        } else if (p.start == n - 1 && p.end == 0 && n == m) {
            closed = true;
        } else if (!(p.start == n - 1 && p.end == n && n + 1 == m)) {
            chain = false;
        }
    }
    if (n == 0) {
        out.append("LineOpen");
        return;
    }
    if (allLines && chain) {
        out.append(closed ? "LineClosed" : "LineOpen");
        return;
    }
    out.reserve(out.size() + n * 12);
    char buffer[16];
    for (const Prim &p : prims) {
        out.append(p.kind == PRIM_CUBIC ? 'B' : 'L');
        auto r = std::to_chars(buffer, buffer + sizeof buffer, p.start);
        out.append(buffer, int(r.ptr - buffer));
        out.append(' ');
        r = std::to_chars(buffer, buffer + sizeof buffer, p.end);
        out.append(buffer, int(r.ptr - buffer));
    }
}

namespace {

// Reads a vertex-list number at p (after one optional blank); false for an overlong token.
bool ReadVertNumber(const char *&p, const char *end, float &value)
{
    if (p < end && *p == ' ')
        ++p;
    const char *stop = TokenEnd(p, end, VertStop);
    if (stop - p > kMaxNumberToken)
        return false;
    value = float(ParseDecimal(p, stop));
    p = stop;
    return true;
}

bool ReadIntToken(const char *&p, const char *end, qint32 &value)
{
    if (p < end && *p == ' ')
        ++p;
    const char *stop = TokenEnd(p, end, PrimStop);
    if (stop - p > kMaxNumberToken)
        return false;
    value = ParseIntText(p, stop);
    p = stop;
    return true;
}

} // namespace

bool ParseVertList(const QByteArray &text, QVector<Vert> &verts)
{
    const char *p = text.constData();
    const char *end = p + text.size();
    QVector<Vert> read;
    read.reserve(text.size() / 20 + 1);
    Vert v;
    bool building = false;
    while (p < end) {
        const char c = *p;
        if (c == 'S') {
            v.flag = 1;
            ++p;
        } else if (c == 'V') {
            if (building) {
                read.append(v);
                v = Vert();
            }
            ++p;
            if (!ReadVertNumber(p, end, v.pos.x))
                return false;
            if (!ReadVertNumber(p, end, v.pos.y))
                return false;
            building = true;
        } else if (c == 'c') {
            if (p + 1 >= end || (p[1] != '0' && p[1] != '1')) {
                ++p;
                continue;
            }
            if (p + 2 >= end || (p[2] != 'x' && p[2] != 'y')) {
                p += 2;
                continue;
            }
            Point2 &handle = p[1] == '0' ? v.out : v.in;
            float &member = p[2] == 'x' ? handle.x : handle.y;
            p += 3;
            if (!ReadVertNumber(p, end, member))
                return false;
        } else {
            ++p;
        }
    }
    if (building)
        read.append(v);
    verts += read;
    return true;
}

bool ParsePrimList(const QByteArray &text, int m, QVector<Prim> &prims, int *dropped)
{
    if (dropped)
        *dropped = 0;
    if (text == "LineOpen" || text == "LineClosed") {
        for (int i = 0; i + 1 < m; ++i)
            prims.append(Prim{PRIM_LINE, i, i + 1});
        if (m >= 1 && text == "LineClosed")
            prims.append(Prim{PRIM_LINE, m - 1, 0});
        return true;
    }
    const char *p = text.constData();
    const char *end = p + text.size();
    QVector<Prim> read;
    read.reserve(text.size() / 6 + 1);
    int bad = 0;
    while (p < end) {
        const char c = *p;
        if (c != 'L' && c != 'B') {
            ++p;
            continue;
        }
        ++p;
        Prim prim;
        prim.kind = c == 'B' ? PRIM_CUBIC : PRIM_LINE;
        if (!ReadIntToken(p, end, prim.start) || !ReadIntToken(p, end, prim.end))
            return false;
        if (prim.start >= 0 && prim.start < m && prim.end >= 0 && prim.end < m)
            read.append(prim);
        else
            ++bad;
    }
    prims += read;
    if (dropped)
        *dropped = bad;
    return true;
}
