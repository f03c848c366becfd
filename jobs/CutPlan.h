#pragma once

#include "core/geometry/Point2.h"
#include "core/geometry/Rect2.h"
#include "jobs/ShapeLinkGraph.h"

#include <QString>
#include <QStringList>
#include <QVector>
#include <QtGlobal>

#include <functional>
#include <map>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

class CutSetting;
class Shape;

// Pairs of shapes in the order they were added, in one list: adding one allocates nothing of
// its own. A key added again takes its newest value; looking one up walks the list.
class ShapePairs
{
public:
    using value_type = std::pair<Shape *, Shape *>;
    using const_iterator = std::vector<value_type>::const_iterator;
    void Add(Shape *key, Shape *value) { pairs.emplace_back(key, value); }
    // The newest value of key; std::out_of_range when there is none.
    Shape *at(const Shape *key) const;
    void reserve(size_t n) { pairs.reserve(n); }
    size_t size() const { return pairs.size(); }
    bool empty() const { return pairs.empty(); }
    const_iterator begin() const { return pairs.begin(); }
    const_iterator end() const { return pairs.end(); }

private:
    std::vector<value_type> pairs;
};

// One plan cut setting of a batch with the shapes cut with it.
struct LayerShapes
{
    CutSetting *setting = nullptr;                  // a plan copy; not owned
    std::vector<Shape *> shapes;                    // not owned; entries may become null
    bool lastSubLayer = false;                      // the setting stands for its layer's last pass
    ShapePairs sourceOf;                            // shape of the list -> batch shape
    ShapePairs copyOf;                              // batch shape -> shape of the list
};

// Output of the second and later global repeats of a fill or raster output.
struct RepeatOutputs
{
    RepeatOutputs() = default;
    RepeatOutputs(const RepeatOutputs &) = delete;
    RepeatOutputs &operator=(const RepeatOutputs &) = delete;
    ~RepeatOutputs();

    Shape *first = nullptr;          // the first repeat's output; not owned
    CutSetting *setting = nullptr;   // not owned
    std::vector<Shape *> shapes;     // owned
};

// A design layer of a plan: its priority and the project layer setting it came from.
struct LayerKey
{
    qint32 priority = 0;
    const CutSetting *layer = nullptr;
    bool operator<(const LayerKey &o) const
    {
        if (priority != o.priority)
            return priority < o.priority;
        return std::less<const CutSetting *>()(layer, o.layer);
    }
};

// The job under construction and, once built, the job a protocol encodes. The plan owns
// every shape and cut setting the build makes; the design's shapes and layers are only
// pointed at. A caller keeping output shapes past the plan sets their entries to null.
class CutPlan
{
public:
    enum Option : quint32 {
        OptimizeOrder = 1,
        InnerToOuter = 2,
        ByLayer = 4,
        ReduceTravel = 8,
        ReduceDirChanges = 16,
        OptimalEntryPoint = 32,
        AllowReverse = 64,
        RemoveOverlaps = 128,
        PreviewJob = 1024,
    };

    CutPlan() = default;
    ~CutPlan();
    CutPlan(const CutPlan &) = delete;
    CutPlan &operator=(const CutPlan &) = delete;

    void SetOption(quint32 bit, bool on);
    bool HasOption(quint32 bit) const { return (options & bit) != 0; }

    // Union of the output's bounds; the empty rectangle at (0, 0) for an empty output.
    Rect2 GetBounds() const;

    // Deletes every owned shape and setting (each once, a group's members with the group)
    // and empties the lists and maps; options, flags, graph and points stay.
    void Clear();
    void ClearGeneratedShapes();
    void ClearLayerShapes();

    // Appends an owned setting and returns it.
    CutSetting *AddCutSetting(std::unique_ptr<CutSetting> setting);
    void AddSourceSetting(CutSetting *setting);
    bool HasSourceSetting(const CutSetting *setting) const;
    // The batch record of a plan setting, or null; LayerShapesFor makes it when missing.
    LayerShapes *FindLayerShapes(const CutSetting *setting) const;
    LayerShapes &LayerShapesFor(CutSetting *setting, bool lastSubLayer);
    // The design layer a plan copy stands for (a copy the plan did not make: its priority
    // alone).
    LayerKey LayerKeyOf(const CutSetting *copy) const;
    // The pass number a position of a plan copy's pass list had before disabled passes were
    // removed from it.
    int OriginalSubLayer(const CutSetting *setting, int position) const;

    // The parts of the output inside [lo, hi) on x (axisIsX) or y, appended to out as new
    // shapes the caller owns; the output is unchanged.
    void SliceOutputToBand(float lo, float hi, bool axisIsX, QVector<Shape *> &out) const;

    // Files output under the repeat record of first (made with setting when missing).
    void AddRepeatOutput(Shape *first, CutSetting *setting, Shape *output);

    // Stable: equal priorities keep their order.
    void SortCutSettingsByPriority();
    // Stable sort by sequence number; then each shape's number becomes its position.
    void SortOutputBySequence();

    // --- fields ---
    quint32 options = 0;
    bool cancelled = false;
    bool showProblemShapes = false;
    float fastPauseInterval = 0.0f;   // seconds; 0 off
    ShapeLinkGraph linkGraph;
    std::unordered_map<const CutSetting *, std::unique_ptr<LayerShapes>> layerShapes;
    std::vector<LayerShapes *> layerShapesOrder;            // creation order; not owning
    std::multimap<Shape *, std::unique_ptr<RepeatOutputs>> repeatOutputs;
    std::vector<Shape *> pendingShapes;                     // owned; null once taken
    std::vector<Shape *> orderedShapes;                     // owned
    std::vector<Shape *> output;                            // owned
    std::vector<CutSetting *> cutSettings;                  // owned
    // The plan copies of each design layer by pass number; not owning.
    std::map<LayerKey, std::map<qint32, CutSetting *>> settingsByLayer;
    // Plan copy -> the project layer it stands for, so that layers of equal priority keep
    // their own copies.
    std::unordered_map<const CutSetting *, const CutSetting *> designLayerOf;
    std::unordered_map<const CutSetting *, bool> layerHasTabs;
    std::vector<CutSetting *> sourceSettings;               // insertion order, unique; not owned
    std::unordered_map<const Shape *, Shape *> sourceOf;    // flat shape -> design shape
    QStringList warnings;
    std::vector<Shape *> generatedShapes;                   // owned: array copies
    // Owned shapes that no output list holds for the moment (the pass copies of a batch
    // until the batch's shapes are gathered into output).
    std::vector<Shape *> looseShapes;
    // Plan copy -> the original pass numbers of its remaining passes, for copies whose
    // disabled passes were removed.
    std::unordered_map<const CutSetting *, std::vector<int>> keptSubLayers;
    Point2 batchStart;
    Point2 batchDirection;
    Point2 jobOrigin;
    Rect2 jobBounds;
    float startZ = 0.0f;
};
