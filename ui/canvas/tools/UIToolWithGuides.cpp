/*
 * Finds lines through the edges and centres of other shapes' bounds that a point nearly meets,
 * moves the point onto them and draws them. SnapToGuides takes a point that has been through the
 * ordinary snap, asks FindGuides for lines and stores the outcome in the guide fields, which
 * DrawGuides reads when painting. It raises changed when the guide differs from the previous one;
 * nothing here lowers the flag, so that is left to the user of the tool.
 */
#include "ui/canvas/tools/UIToolWithGuides.h"

#include "core/document/CurrentProject.h"
#include "core/document/Project.h"
#include "core/prefs/Prefs.h"
#include "core/shapes/Shape.h"
#include "core/platform/DebugLog.h"
#include "ui/canvas/CanvasView.h"
#include "ui/canvas/EditWindow.h"
#include "ui/canvas/ShapeIndex.h"

#include <QDebug>
#include <QPainter>

#include <cmath>
#include <vector>

void UIToolWithGuides::ShapesLinedUpWith(const std::vector<float> &xs,
                                         const std::vector<float> &ys, float distance,
                                         std::vector<Shape *> &out)
{
    out.clear();
    // This walk ignores the coordinates and the distance, so callers must measure for themselves,
    // as FindGuides does. It also needs a current project, which FindGuides checks beforehand.
    if (LiteralShapeWalk) {
        for (MinNode *n = CurrentProject()->shapes.head; n; n = n->next)
            out.push_back(static_cast<Shape *>(n));
        return;
    }
    const ShapeIndex &index = DocumentShapeIndex();
    std::vector<int> positions;
    for (float x : xs)
        index.QueryX(x, distance, positions);
    for (float y : ys)
        index.QueryY(y, distance, positions);
    ShapeIndex::Finish(positions);
    for (int i : positions)
        out.push_back(index.At(i));
}

void UIToolWithGuides::FindGuides(bool skipSelected, const Point2 &point, SnapResult &result)
{
    Prefs *prefs = Prefs::Singleton();
    if (!CurrentProject() || !prefs || prefs->ObjSnap() == 0.0f || !prefs->ObjSnapEnabled())
        return;
    // Converts pixels to document millimetres and reaches half as far again as an object snap: an
    // ObjSnap of 10 gives 15 pixels.
    const float f = prefs->ObjSnap() * MmPerPixel * 1.5f;
    // The axes are searched independently, so x may line up with one shape and y with another.
    float bestX = 1e26f, bestY = 1e26f;
    float lineX = 0.0f, lineY = 0.0f;
    int bitsX = 0, bitsY = 0;
    bool foundX = false, foundY = false;
    Shape *last = nullptr;
    std::vector<Shape *> shapes;
    ShapesLinedUpWith({point.x}, {point.y}, f, shapes);
    for (Shape *s : shapes) {
        if (!s || (skipSelected && s->IsSelected()) || s->IsLayerHidden())
            continue;
        const Rect2 &b = s->Bounds();
        // Accepted below f and strictly nearer than the best on its axis so far.
        auto tryAxis = [&](float v, float probe, int bits, float &best, float &line, int &lineBits,
                           bool &found) {
            const float dist = std::fabs(v - probe);
            if (dist < f && dist < best) {
                best = dist;
                line = v;
                lineBits = bits;
                found = true;
                // Shared by both axes: when the lines come from two shapes, this ends as the one
                // that improved a line last.
                last = s;
            }
        };
        auto tryX = [&](float v, int bits) { tryAxis(v, point.x, bits, bestX, lineX, bitsX, foundX); };
        auto tryY = [&](float v, int bits) { tryAxis(v, point.y, bits, bestY, lineY, bitsY, foundY); };
        // Centres go before edges and a tie keeps the earlier line, so a box of zero width reports
        // its centre, code 2, and not an edge.
        tryX(b.x + b.width / 2, 2);
        tryY(b.y + b.height / 2, 8);
        tryX(b.x, 1);
        tryX(b.x + b.width, 3);
        tryY(b.y, 4);
        tryY(b.y + b.height, 12);
    }
    if (!foundX && !foundY)
        return;
    result.shape = result.target = last;
    result.type = foundX && foundY ? SnapResult::GuideBoth
                  : foundY          ? SnapResult::GuideHorizontal
                                    : SnapResult::GuideVertical;
    result.point = Point2(foundX ? lineX : point.x, foundY ? lineY : point.y);
    // The low two bits name the x line (1 and 3 the edges, 2 the centre), the next two the y line
    // (4 and 12 the edges, 8 the centre), and 0 means none. An x centre with the upper y edge
    // gives 2 + 12 = 14, stored as 0xAE; SnapToGuides gets 14 back by masking with 0xF.
    result.subIndex = bitsX + bitsY + 0xA0;
    // An axis without a line still holds 1e26 and cannot win.
    result.distance = std::min(bestX, bestY);
}

void UIToolWithGuides::SnapToGuides(bool guidesOn, bool skipSelected, SnapResult &snapResult,
                                    Point2 &point)
{
    const bool wasActive = guideActive;
    const int wasEdges = guideEdges;
    const bool wasHorizontal = guideHorizontal, wasVertical = guideVertical;
    const Point2 wasPosition = guidePosition;
    if (!guidesOn) {
        // The other guide fields keep their old values and mean something only while guideActive
        // is set.
        guideActive = false;
        if (wasActive)
            changed = true;
        return;
    }
    SnapResult found;
    FindGuides(skipSelected, point, found);
    guideActive = false;
    if (found.type != SnapResult::None
        && (snapResult.type == SnapResult::None || snapResult.type == SnapResult::Grid
            || Point2::LengthSquared(point - snapResult.point) > found.distance)) {
        guideActive = true;
        guideHorizontal = found.type == SnapResult::GuideHorizontal
                          || found.type == SnapResult::GuideBoth;
        guideVertical = found.type == SnapResult::GuideVertical
                        || found.type == SnapResult::GuideBoth;
        guidePosition = found.point;
        guideEdges = found.subIndex & 0xF;
        // Only an axis that has a line is moved; the other keeps what the earlier snap gave it.
        // snapResult keeps its type too, so the guide is known from the guide fields alone.
        if (guideEdges & 0x3) {
            snapResult.point.x = guidePosition.x;
            point.x = guidePosition.x;
        }
        const int y = guideEdges & 0xC;
        if (y == 4 || y == 8 || y == 12) {
            snapResult.point.y = guidePosition.y;
            point.y = guidePosition.y;
        }
    }
    if (guideActive)
        qInfo().noquote() << "Snap to guide:" << guidePosition.x << guidePosition.y;
    // When a guide is lost the remaining fields still equal the saved ones, so guideActive is the
    // only one to differ.
    if (guideActive != wasActive || guideEdges != wasEdges || guideHorizontal != wasHorizontal
        || guideVertical != wasVertical || guidePosition.x != wasPosition.x
        || guidePosition.y != wasPosition.y)
        changed = true;
}

void UIToolWithGuides::DrawGuides(QPainter &painter) const
{
    if (!guideActive)
        return;
    const QPen previous = painter.pen();
    painter.setPen(QPen(QColor(64, 0, 255, 96), 1));
    const QTransform &view = canvas->ViewTransform();
    // The painter works in widget pixels, so the ends are mapped from document coordinates. They
    // are fixed far out instead of being fitted to the visible area.
    if (guideHorizontal)
        painter.drawLine(view.map(QPointF(-10000, guidePosition.y)),
                         view.map(QPointF(20000, guidePosition.y)));
    if (guideVertical)
        painter.drawLine(view.map(QPointF(guidePosition.x, -10000)),
                         view.map(QPointF(guidePosition.x, 20000)));
    painter.setPen(previous);
}
