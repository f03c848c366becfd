#pragma once

#include "core/geometry/PathRecords.h"

#include <QByteArray>
#include <QStringView>
#include <QVector>

// The compact texts of a path's lists in the "kxpt2" form and the number scanners shared
// by the path readers. Scanners work on UTF-8 bytes in one pass without allocating.

// A float with `digits` significant digits, as the C library's g conversion writes it
// (trailing zeros dropped, exponent form e+09 when shorter); never locale dependent.
void AppendG(QByteArray &out, double value, int digits);
QByteArray FormatG(double value, int digits);

// Longest number token accepted; the writer never produces one this long.
constexpr int kMaxNumberToken = 31;

// A decimal number: white space, optional sign, digits with one optional point and an
// optional exponent. ok (when given) is false when no digits were found.
double ParseDecimal(const char *begin, const char *end, bool *ok = nullptr);
// Base-10 integer in the manner of atoi (leading digits with a sign, none gives 0),
// clamped to the int32 range.
qint32 ParseIntText(const char *begin, const char *end);

// "V", x, blank, y, then the non-zero handle members and "S" for smooth, for each vertex.
void AppendVertListText(QByteArray &out, const QVector<Vert> &verts);
// "LineClosed" or "LineOpen" for simple polylines over all vertices, else L/B start end.
void AppendPrimListText(QByteArray &out, const QVector<Prim> &prims, int vertexCount);

// The "V" elements of the vertices, then the "P" elements of the prims, of the "kxpt" form as
// QXmlStreamWriter writes them, for the elements first..end-1 (vertices count first): the
// attributes of element 0, and for each later one "/>", lead and the element opened with
// its attributes. The last is left open for the writer to close.
void AppendForm0Elements(QByteArray &out, const QVector<Vert> &verts, const QVector<Prim> &prims,
                         int first, int end, const QByteArray &lead);

// Appends the vertices of a "VertList" text. False (nothing appended) on a number token
// longer than kMaxNumberToken.
bool ParseVertList(const QByteArray &text, QVector<Vert> &verts);
bool ParseVertList(QStringView text, QVector<Vert> &verts);
// Appends the prims of a "PrimList" text; prims naming vertices outside 0..vertexCount-1
// are dropped and counted in dropped. False (nothing appended) on an overlong token.
bool ParsePrimList(const QByteArray &text, int vertexCount, QVector<Prim> &prims,
                   int *dropped = nullptr);
bool ParsePrimList(QStringView text, int vertexCount, QVector<Prim> &prims,
                   int *dropped = nullptr);
