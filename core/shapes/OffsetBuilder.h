#pragma once

#include <QVector>

#include <memory>
#include <vector>

class CutSetting;
class GroupShape;
class PathShape;
class PathTree;
class ProgressSink;
class Shape;

namespace ClipperLib {
class ClipperOffset;
struct IntPoint;
}

enum OffsetCornerStyle { Offset_Round = 0, Offset_Square = 1, Offset_Mitered = 2 };
// The way the offset dialog's offset grows (Prefs::OffsetDirection).
enum OffsetWay { Offset_Outward = 0, Offset_Inward = 1, Offset_BothWays = 2 };

// Grows or shrinks the outlines of shapes by a distance through Clipper's integer offset.
// A distance of 0 unions overlapping closed outlines (weld). The output is a GroupShape of
// paths, one PathShape or null, left in result for the caller to take over. With repeat and
// a negative distance, rings are offset further inside until nothing is left (offset fill);
// a repeat with a distance of 0 or more runs once.
class OffsetBuilder
{
public:
    OffsetBuilder();
    OffsetBuilder(float distance, int cornerStyle, const QVector<Shape *> &sources);
    ~OffsetBuilder();
    OffsetBuilder(const OffsetBuilder &) = delete;
    OffsetBuilder &operator=(const OffsetBuilder &) = delete;

    // Deletes the collected paths and the nesting tree.
    void Clear();
    void Run(bool coarse, bool fitArcs);
    // Reorders the rings of a repeat run (groups flattened into it): every ring before the
    // ring around it, each chain inward-out, each ring starting near the previous one's end.
    void PostSort(GroupShape *group);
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
    std::unique_ptr<Shape> result;   // for the caller to take
    bool coarse = false;
    bool fitArcs = false;
    bool quiet = false;       // no progress, no nesting tree (kerf compensation)
    bool outerOnly = false;   // only the paths at the top of the nesting tree
    bool reverseRings = false; // repeat: outermost ring first
    // Offset fill: each step offsets on their own the clusters of outlines whose offsets can
    // meet (false: the whole layer at once). The rings are those of the whole layer, but for
    // crossings the clipper's sweep rounds a few units (1/2048 mm) apart, since outlines
    // elsewhere in the layer set the steps of that sweep.
    bool clusterRings = true;
    ProgressSink *progress = nullptr; // not owned; the caller's dialog
    int progressBase = 0;
    double scale = 2048.0;
    double arcTolerance = 0.0;
    QVector<int> layerCounts;
    QVector<CutSetting *> layerCuts;

private:
    // Flattens the sources again unless the collected copies have the current tolerance
    // (nested and oriented unless quiet); true when it did.
    bool Collect();
    void Prepare();
    Shape *BuildOutput(const std::vector<std::vector<ClipperLib::IntPoint>> &solution) const;
    // One inward offset step of the loaded closed runs, cluster by cluster; false (solution
    // untouched) when the whole layer must be offset at once.
    bool OffsetInClusters(std::vector<std::vector<ClipperLib::IntPoint>> &solution, double delta);
    void AddShape(Shape *shape);
    void AddPath(PathShape *path);
    void CountLayer(CutSetting *setting);
    CutSetting *OutputCutSetting() const;

    std::unique_ptr<ClipperLib::ClipperOffset> m_offset;
    std::vector<std::vector<ClipperLib::IntPoint>> m_closedRuns; // as loaded into m_offset
    // The closed runs as the offset orients them, for the cluster steps of a repeat run;
    // made at the first such step after a load.
    struct RingContours;
    std::unique_ptr<RingContours> m_rings;
    std::unique_ptr<PathTree> m_tree;
    int m_loadedJoin = -1;
    bool m_loadedOuterOnly = false;
};
