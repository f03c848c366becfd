#pragma once

#include "core/shapes/GroupShape.h"
#include "core/shapes/PathShape.h"
#include "core/shapes/TextShape.h"
#include "tests/translators/ImportTestEnv.h"
#include "translators/dxf/DXFTranslator.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

namespace kxtest {

// One DXF import: the translator (kept for its buckets) and its result.
struct DxfImport : ImportResult<DXFTranslator>
{
    // The colour a shape was filed under.
    QColor ColourOf(const Shape *shape) const
    {
        const int b = translator->BucketOf(shape);
        if (b < 0)
            return QColor();
        const ColorBucket &bucket = translator->Buckets()[size_t(b)];
        return QColor(bucket.red, bucket.green, bucket.blue);
    }
};

using DxfPair = std::pair<int, QByteArray>;

// Group-code pairs as a DXF writer puts them: the code right-aligned in three columns.
inline QByteArray DxfPairs(std::initializer_list<DxfPair> pairs, const char *eol = "\n")
{
    QByteArray out;
    for (const DxfPair &p : pairs)
        out += QByteArray::number(p.first).rightJustified(3, ' ') + eol + p.second + eol;
    return out;
}

inline QByteArray DxfSection(const char *name, const QByteArray &body)
{
    return DxfPairs({{0, "SECTION"}, {2, name}}) + body + DxfPairs({{0, "ENDSEC"}});
}

// A drawing of the given sections' bodies, ENTITIES last, then EOF.
inline QByteArray DxfDrawing(const QByteArray &entities, const QByteArray &header = QByteArray(),
                             const QByteArray &tables = QByteArray(),
                             const QByteArray &blocks = QByteArray())
{
    QByteArray out;
    if (!header.isEmpty())
        out += DxfSection("HEADER", header);
    if (!tables.isEmpty())
        out += DxfSection("TABLES", tables);
    if (!blocks.isEmpty())
        out += DxfSection("BLOCKS", blocks);
    out += DxfSection("ENTITIES", entities);
    return out + DxfPairs({{0, "EOF"}});
}

inline void RunImport(DxfImport &imp, const QByteArray &bytes)
{
    imp.Run(bytes);
}

inline DxfImport ImportDxf(const QByteArray &bytes)
{
    DxfImport imp;
    RunImport(imp, bytes);
    return imp;
}

// The shape's outline in document space as segments, flattened finely.
inline std::vector<std::pair<Point2, Point2>> DocumentSegments(Shape *shape)
{
    std::unique_ptr<PathShape> flat(shape->ToFlatPath(0.002f, XForm::Identity));
    std::vector<std::pair<Point2, Point2>> out;
    for (int i = 0; i < flat->prims.size(); ++i)
        out.emplace_back(flat->StartPoint(i), flat->EndPoint(i));
    return out;
}

} // namespace kxtest

namespace kxtest {

// A LINE entity's pairs, with extra pairs before its end point.
inline QByteArray DxfLine(double x1, double y1, double x2, double y2,
                          const QByteArray &extra = QByteArray())
{
    return DxfPairs({{0, "LINE"}, {8, "0"}, {10, QByteArray::number(x1)},
                     {20, QByteArray::number(y1)}})
           + extra
           + DxfPairs({{11, QByteArray::number(x2)}, {21, QByteArray::number(y2)}});
}

inline QByteArray DxfLayerEntry(const char *name, int colour, const QByteArray &extra = {})
{
    return DxfPairs({{0, "LAYER"}, {2, name}, {70, "0"}, {62, QByteArray::number(colour)}})
           + extra;
}

// Debug lines written while it lives.
class CapturedLog
{
public:
    CapturedLog() { previous = qInstallMessageHandler(&Capture); Lines().clear(); }
    ~CapturedLog() { qInstallMessageHandler(previous); }
    static QStringList &Lines()
    {
        static QStringList lines;
        return lines;
    }

private:
    static void Capture(QtMsgType, const QMessageLogContext &, const QString &text)
    {
        Lines() << text;
    }
    QtMessageHandler previous = nullptr;
};

} // namespace kxtest
