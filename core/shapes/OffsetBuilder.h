#pragma once

#include <QVector>

#include <memory>
#include <vector>

class CutSetting;
class PathShape;
class Shape;

namespace ClipperLib {
class ClipperOffset;
struct IntPoint;
}

enum OffsetCornerStyle { Offset_Round = 0, Offset_Square = 1, Offset_Mitered = 2 };

// Grows or shrinks the outlines of shapes by a distance through Clipper's integer offset.
// A distance of 0 unions overlapping closed outlines (weld). The output is a GroupShape of
// paths, one PathShape or null, left in result for the caller to take over.
class OffsetBuilder
{
public:
    OffsetBuilder();
    OffsetBuilder(float distance, int cornerStyle, const QVector<Shape *> &sources);
    ~OffsetBuilder();
    OffsetBuilder(const OffsetBuilder &) = delete;
    OffsetBuilder &operator=(const OffsetBuilder &) = delete;

    // Deletes the collected paths.
    void Clear();
    void Run(bool coarse, bool fitArcs);
    // The union of the closed outlines of the sources, the region a zero-distance Run gives,
    // computed cluster by cluster (outlines whose bounds never touch never meet) and a long
    // cluster in vertical strips, so that the cost grows with the number of outlines rather
    // than with its square. Fine flattening; the result is left as Run leaves it, the
    // clusters in order of their first outline.
    void RunLocalUnion(bool fitArcs);

    float distance = 0.0f;
    int cornerStyle = Offset_Round;
    QVector<Shape *> sources;        // not owned
    bool repeat = false;
    float cachedTolerance = -1.0f;
    QVector<PathShape *> collected;  // owned flattened copies
    Shape *result = nullptr;         // handed to the caller
    bool coarse = false;
    bool fitArcs = false;
    bool quiet = false;
    bool outerOnly = false;
    double scale = 2048.0;
    double arcTolerance = 0.0;
    QVector<int> layerCounts;
    QVector<CutSetting *> layerCuts;

private:
    // Flattens the sources again unless the collected copies have the current tolerance;
    // true when it did.
    bool Collect();
    void Prepare();
    Shape *BuildOutput(const std::vector<std::vector<ClipperLib::IntPoint>> &solution) const;
    void AddShape(Shape *shape);
    void CountLayer(CutSetting *setting);
    CutSetting *OutputCutSetting() const;

    std::unique_ptr<ClipperLib::ClipperOffset> m_offset;
    int m_loadedJoin = -1;
    bool m_loadedOuterOnly = false;
};
