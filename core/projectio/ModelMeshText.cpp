/*
 * Converts a model's vertices, faces and 3-D transform to the compact text kept in project files,
 * and back. In the lists, letters mark where a record starts, and the parsers walk the bytes with
 * one pointer that the small helpers advance. They collect into a local list and append it to the
 * caller's once the whole text has been read, so a failure leaves the caller's data as it was.
 */
#include "core/projectio/ModelMeshText.h"

#include "core/projectio/PathDataText.h"

#include <QStringList>

#include <cmath>
#include <cstring>

namespace {

// The end of the number starting at p: the first stop character or the end.
const char *TokenEnd(const char *p, const char *end, const char *stops)
{
    // strchr also finds the terminating zero of stops, so a zero byte in the text ends a token
    // too.
    while (p < end && !std::strchr(stops, *p))
        ++p;
    return p;
}

void SkipBlank(const char *&p, const char *end)
{
    // Skips one blank at most; a second one leaves an empty token for the number that follows.
    if (p < end && *p == ' ')
        ++p;
}

// One number up to a stop character; false on an overlong token.
bool ReadFloat(const char *&p, const char *end, const char *stops, float &value)
{
    const char *e = TokenEnd(p, end, stops);
    if (e - p > kMaxNumberToken)
        return false;
    value = float(ParseDecimal(p, e));
    if (!std::isfinite(value))
        value = 0.0f; // past the float range
    p = e;
    return true;
}

float *Members(XForm3d &t, int i)
{
    // This is the order of the numbers in the transform text, for writing and reading alike. The
    // index is not checked and must be 0 to 11.
    float *m[] = {&t.m0, &t.m1, &t.m2, &t.m3, &t.m4, &t.m5, &t.m6, &t.m7, &t.m8,
                  &t.tx, &t.ty, &t.tz};
    return m[i];
}

} // namespace

void AppendVert3ListText(QByteArray &out, const QVector<Point3> &vertices)
{
    for (const Point3 &v : vertices) {
        out.append('V');
        AppendG(out, v.x, 8);
        out.append(' ');
        AppendG(out, v.y, 8);
        out.append(' ');
        AppendG(out, v.z, 8);
    }
}

void AppendFaceListText(QByteArray &out, const QVector<ModelFace> &faces)
{
    for (const ModelFace &f : faces) {
        out.append(f.indices.size() == 3 ? 'T' : 'P');
        for (int i = 0; i < f.indices.size(); ++i) {
            if (i)
                out.append(' ');
            out.append(QByteArray::number(f.indices[i]));
        }
        out.append('N');
        AppendG(out, f.normal.x, 8);
        out.append(' ');
        AppendG(out, f.normal.y, 8);
        out.append(' ');
        AppendG(out, f.normal.z, 8);
    }
}

bool ParseVert3List(const QByteArray &text, QVector<Point3> &vertices)
{
    const char *p = text.constData();
    const char *end = p + text.size();
    QVector<Point3> read;
    while (p < end) {
        if (*p != 'V') {
            ++p;
            continue;
        }
        ++p;
        Point3 v;
        SkipBlank(p, end);
        if (!ReadFloat(p, end, " VcST", v.x))
            return false;
        SkipBlank(p, end);
        if (!ReadFloat(p, end, " VcST", v.y))
            return false;
        SkipBlank(p, end);
        // V is among the stops because vertices follow each other directly: in "V1 2 3V4 5 6" the
        // third number ends at the second V, which stays unread for the outer loop.
        if (!ReadFloat(p, end, " VcST", v.z))
            return false;
        read.append(v);
    }
    vertices += read;
    return true;
}

bool ParseFaceList(const QByteArray &text, QVector<ModelFace> &faces)
{
    const char *p = text.constData();
    const char *end = p + text.size();
    QVector<ModelFace> read;
    ModelFace face;
    while (p < end) {
        const char c = *p;
        if (c == 'P' || c == 'T') {
            ++p;
            while (p < end && *p != 'N') {
                SkipBlank(p, end);
                const char *e = TokenEnd(p, end, " LBNV");
                if (e - p > kMaxNumberToken)
                    return false;
                face.indices.append(ParseIntText(p, e));
                p = e;
                if (p < end && *p != 'N' && *p != ' ')
                    break; // "L", "B" or "V": not an index list
            }
        } else if (c == 'N') {
            ++p;
            SkipBlank(p, end);
            float *n[] = {&face.normal.x, &face.normal.y, &face.normal.z};
            for (float *m : n) {
                if (!ReadFloat(p, end, " VcSTP", *m))
                    return false;
                SkipBlank(p, end);
            }
            // A face is complete once its normal is read: "T0 1 2N0 0 1" gives indices 0, 1, 2 and
            // normal (0, 0, 1). The reset that follows keeps those indices out of the next face.
            read.append(face);
            face = ModelFace();
        } else {
            ++p;
        }
    }
    faces += read;
    return true;
}

QString FormatXForm3dText(const XForm3d &t, int digits)
{
    XForm3d copy = t;
    QByteArray out;
    for (int i = 0; i < 12; ++i) {
        if (i)
            out.append(' ');
        AppendG(out, *Members(copy, i), digits);
    }
    return QString::fromLatin1(out);
}

XForm3d ParseXForm3dText(const QString &text)
{
    XForm3d t;
    const QVector<QStringRef> parts = text.splitRef(QLatin1Char(' '));
    // Empty parts count: two blanks between "1" and "5" give the parts "1", "" and "5", so m1
    // becomes 0 and the 5 lands in m2.
    for (int i = 0; i < 12 && i < parts.size(); ++i) {
        bool ok = false;
        const float v = float(parts.at(i).toDouble(&ok));
        *Members(t, i) = ok && std::isfinite(v) ? v : 0.0f;
    }
    return t;
}
