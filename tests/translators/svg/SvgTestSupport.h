#pragma once

#include "core/shapes/GroupShape.h"
#include "core/shapes/PathShape.h"
#include "tests/translators/ImportTestEnv.h"
#include "translators/svg/SVGTranslator.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <vector>

namespace kxtest {

// One SVG import: the translator (kept for its buckets and warnings) and its result.
struct SvgImport : ImportResult<SVGTranslator>
{
    PathShape *Path(size_t i) const
    {
        const std::vector<Shape *> leaves = Leaves();
        return i < leaves.size() && leaves[i]->Type() == Shape::Type_Path
                   ? static_cast<PathShape *>(leaves[i])
                   : nullptr;
    }
};

inline void RunImport(SvgImport &imp, const QByteArray &bytes)
{
    imp.Run(bytes);
}

// Imports body inside an svg root element carrying rootAttributes.
inline SvgImport ImportSvg(const QString &body, const QString &rootAttributes = QString())
{
    SvgImport imp;
    const QString doc = QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" "
                                       "xmlns:xlink=\"http://www.w3.org/1999/xlink\" %1>%2</svg>")
                            .arg(rootAttributes, body);
    RunImport(imp, doc.toUtf8());
    return imp;
}

// The shape's outline in document space, flattened finely, in drawing order (a closed
// outline ends where it began).
inline std::vector<Point2> DocumentPoints(Shape *shape)
{
    std::unique_ptr<PathShape> flat(shape->ToFlatPath(0.001f, XForm::Identity));
    std::vector<Point2> out;
    for (int i = 0; i < flat->prims.size(); ++i) {
        if (i == 0)
            out.push_back(flat->StartPoint(0));
        out.push_back(flat->EndPoint(i));
    }
    return out;
}

} // namespace kxtest
