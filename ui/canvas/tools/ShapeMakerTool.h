#pragma once

#include "ui/canvas/tools/UITool.h"

#include <memory>
#include <set>
#include <tuple>
#include <vector>

class PathShape;

// Mode 17: cuts the selected outlines into the regions they enclose where they cross, and
// joins the regions the user picks into new shapes. When the tool ends, the shapes it made
// replace the selected shapes in one undo step; without any, the selection is put back.
class ShapeMakerTool : public UITool
{
public:
    explicit ShapeMakerTool(EditWindow *canvas);
    ~ShapeMakerTool() override;

    void MousePress(const Point2 &point) override;
    void Update() override {}
    void MouseMove(const Point2 &point) override;
    void MouseRelease(const Point2 &point) override;
    void Paint(QPainter &painter) override;
    bool AcceptsCommands() override { return false; }
    const char *Name() const override { return "ShapeMaker"; }

    struct Crossing
    {
        int a = 0, b = 0;       // working paths
        int primA = 0, primB = 0;
        float tA = 0, tB = 0;
        Point2 point;
    };
    struct Step
    {
        int path = 0;
        int startPrim = 0;
        float startT = 0;
        int startCrossing = 0;
        int endPrim = 0;
        float endT = 0;
        int endCrossing = 0;
        bool forward = true;
    };
    struct Region
    {
        std::vector<Step> steps;
        PathShape *shape = nullptr;
        bool result = false;
    };

    // The crossings of the working paths, primitive pairs chosen by their boxes (literal:
    // every pair of primitives of two paths whose bounds meet, for tests that compare).
    static std::vector<Crossing> FindCrossings(const std::vector<PathShape *> &paths,
                                               bool literal = false);

    const std::vector<Region> &Regions() const { return regions; }
    // The next crossing along a path is found by a scan of every crossing instead of the
    // path's sorted list; tests compare both ways.
    static bool literalTrace;
    const std::vector<Crossing> &Crossings() const { return crossings; }

private:
    using StepKey = std::tuple<int, int, int, bool>;

    bool Trace(int start, int side, bool forward, std::vector<Step> &steps);
    double Position(const Crossing &c, int path) const;
    int NextCrossing(int path, double here, int current, bool forward) const;
    PathShape *BuildShape(std::vector<Step> steps) const;
    void Join();
    Shape *FinishUp();

    std::vector<Shape *> sources;
    std::vector<Shape *> predecessors;
    std::vector<std::unique_ptr<PathShape>> paths;
    std::vector<Crossing> crossings;
    // Per working path: (position, crossing index) of its crossings, ascending.
    std::vector<std::vector<std::pair<double, int>>> along;
    std::vector<Region> regions;
    std::set<StepKey> visited;
    std::vector<PathShape *> picked;
    QVector<Shape *> savedSelection;
    bool pressed = false;
    bool savedFilledView = false;
};
