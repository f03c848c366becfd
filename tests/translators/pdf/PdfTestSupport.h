#pragma once

#include "core/shapes/BitmapShape.h"
#include "core/shapes/GroupShape.h"
#include "core/shapes/PathShape.h"
#include "tests/translators/ImportTestEnv.h"
#include "translators/pdf/AITranslator.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstring>
#include <memory>
#include <vector>

namespace kxtest {

// One PDF or Illustrator import: the translator (kept for its buckets) and its result.
struct PdfImport
{
    explicit PdfImport(const QByteArray &bytes) : data(bytes)
    {
        result.reset(translator->Import(data.constData(), data.size()));
    }
    std::unique_ptr<AITranslator> translator{new AITranslator};
    QByteArray data;
    std::unique_ptr<Shape> result;

    GroupShape *Group() const { return static_cast<GroupShape *>(result.get()); }
    std::vector<Shape *> Leaves() const
    {
        return result ? Group()->CollectLeaves() : std::vector<Shape *>();
    }
    std::vector<PathShape *> Paths() const
    {
        std::vector<PathShape *> out;
        for (Shape *s : Leaves())
            if (s->Type() == Shape::Type_Path)
                out.push_back(static_cast<PathShape *>(s));
        return out;
    }
    std::vector<BitmapShape *> Bitmaps() const
    {
        std::vector<BitmapShape *> out;
        for (Shape *s : Leaves())
            if (s->Type() == Shape::Type_Bitmap)
                out.push_back(static_cast<BitmapShape *>(s));
        return out;
    }
};

// Whether two paths have the same vertices, handles and prims, to the bit.
inline bool SamePath(const PathShape &a, const PathShape &b)
{
    auto same = [](const Point2 &p, const Point2 &q) {
        return std::memcmp(&p.x, &q.x, sizeof p.x) == 0 && std::memcmp(&p.y, &q.y, sizeof p.y) == 0;
    };
    if (a.verts.size() != b.verts.size() || a.prims.size() != b.prims.size())
        return false;
    for (int i = 0; i < a.verts.size(); ++i) {
        const Vert &v = a.verts[i], &w = b.verts[i];
        if (!same(v.pos, w.pos) || !same(v.in, w.in) || !same(v.out, w.out) || v.flag != w.flag)
            return false;
    }
    for (int i = 0; i < a.prims.size(); ++i) {
        const Prim &p = a.prims[i], &q = b.prims[i];
        if (p.kind != q.kind || p.start != q.start || p.end != q.end)
            return false;
    }
    return true;
}

// The colour of the bucket a shape was filed in; invalid when none.
inline QColor BucketColour(const AITranslator &t, const Shape *shape)
{
    for (const ColorBucket &b : t.Buckets())
        for (const Shape *s : b.shapes)
            if (s == shape)
                return QColor(b.red, b.green, b.blue);
    return QColor();
}

inline QByteArray ReadFixture(const QString &name)
{
    QFile file(QStringLiteral(KX_TEST_DATA_DIR "/") + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A PDF file of the given objects (bodies after "N 0 obj"), numbered from 1, with a
// cross-reference table the reader ignores.
inline QByteArray MakePdf(const std::vector<QByteArray> &bodies)
{
    QByteArray out("%PDF-1.4\n");
    for (size_t i = 0; i < bodies.size(); ++i)
        out += QByteArray::number(int(i + 1)) + " 0 obj\n" + bodies[i] + "\nendobj\n";
    out += "trailer\n<< /Root 1 0 R >>\n%%EOF\n";
    return out;
}

// A stream object body with a correct Length.
inline QByteArray StreamBody(const QByteArray &dict, const QByteArray &bytes)
{
    return "<<" + dict + " /Length " + QByteArray::number(bytes.size()) + ">>\nstream\n" + bytes
           + "\nendstream";
}

// A one-page document whose content stream is `content`, with extra objects from 4 on.
inline QByteArray OnePagePdf(const QByteArray &content, const QByteArray &pageExtra = {},
                             const std::vector<QByteArray> &extra = {})
{
    std::vector<QByteArray> bodies = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R " + pageExtra
            + " >>",
        StreamBody("", content)};
    bodies.insert(bodies.end(), extra.begin(), extra.end());
    return MakePdf(bodies);
}

} // namespace kxtest
