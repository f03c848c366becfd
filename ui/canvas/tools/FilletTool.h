#pragma once

#include "ui/canvas/tools/UITool.h"

class PathShape;

// Mode 8: rounds a corner between two straight edges of a selected path, rectangle or
// polygon with an arc of the host's fillet radius (a negative radius cuts a cove), and
// clicking such an arc makes the corner sharp again. A press away from corners selects.
class FilletTool : public UITool
{
public:
    explicit FilletTool(EditWindow *canvas);
    ~FilletTool() override;

    void MousePress(const Point2 &point) override;
    void Update() override { Hover(); }
    void MouseMove(const Point2 &point) override;
    void MouseRelease(const Point2 &point) override;
    void Paint(QPainter &painter) override;
    bool KeyPress(QKeyEvent *event) override;
    const char *Name() const override { return "Fillet"; }

    // 0 the rounding fits, 1 not applicable, 2 no room, 3 an edge is curved.
    struct Corner
    {
        int state = 1;
        int incoming = -1, outgoing = -1;
        Point2 centre, t1, t2, u1, u2; // document coordinates
    };
    static Corner StraightCorner(Shape *shape, int vertex, float radius);
    // A rounding between edges of which one or both are curved: the arc's centre and its
    // tangent points on the primitive leaving the corner (forward) and on one before it.
    struct CurvedCorner
    {
        int state = 1; // as Corner, without 3
        Point2 centre;
        int forward = -1, backward = -1;
        float forwardT = 0, backwardT = 0;
        bool flag = false; // orientation of the corner
    };
    static CurvedCorner FindCurvedCorner(Shape *shape, int vertex, float radius);
    // A cubic of a path that is part of a circular rounding between two straight lines;
    // first and last receive the run of arc primitives.
    static bool IsRemovableArc(PathShape *path, int prim, int &first, int &last);

    int CornerState() const { return cornerState; }
    // Brings two atan2 angles in line for an arc from first to second sweeping up (second
    // not below first) or down.
    static void OrderArcAngles(float &first, float &second, bool up);

private:
    void Hover();
    bool Round(Shape *shape, int vertex);
    bool RoundPath(PathShape *path, int vertex);
    bool RoundCurved(PathShape *path, const CurvedCorner &c);
    float Radius() const;

    Point2 hoverPoint, pressPoint, releasePoint;
    Shape *targetShape = nullptr;
    int targetNode = -1;
    int targetPrim = -1;
    int arcFirst = -1, arcLast = -1;
    int cornerState = 2;
    CurvedCorner curved;
};
