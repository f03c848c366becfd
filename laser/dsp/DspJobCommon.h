#pragma once

#include "core/geometry/Point2.h"
#include "core/geometry/Rect2.h"

#include <QColor>
#include <QtGlobal>

#include <vector>

class CutPlan;
class CutSetting;
class PathShape;
class Shape;
struct Vert;

// Pieces the three DSP job encoders read from a plan the same way.
namespace DspJob {

// Union of the output shapes' bounds (all of them; empty plan: the empty rectangle).
Rect2 OutputBounds(CutPlan *plan);
// Union of the bounds of the output shapes cut with setting; false when there are none.
bool SettingBounds(CutPlan *plan, const CutSetting *setting, Rect2 &bounds);
// A plan copy that carries one of its layer's further passes.
bool IsClone(const CutSetting *setting);
// Angle brought into (-180, 180].
float NormalizeAngle(float degrees);
// 0 for line and offset-fill settings; else 1 (at 0 or 180 degrees) or 2 (at +-90),
// each split by bidir as `bidirFirst` says: the bidirectional value is the first of its
// pair (layer blocks) or the second (the Ruida layer table). 0 for other angles.
int ScanMode(const CutSetting *setting, float angle, bool bidirFirst);
// Power scale a job-path vertex carries (the x of its handles).
float PowerScale(const Vert &vertex);
// Some vertex carries a power scale other than 1.
bool HasVariablePower(const PathShape *path);
// The output shape as a job path with geometry; null otherwise.
PathShape *JobPath(Shape *shape);
// blue x 65536 + green x 256 + red.
qint32 ColourNumber(const QColor &colour);
// The top 5, 6 and 5 bits of red, green and blue as three bytes.
void AppendColour565(QByteArray &out, QRgb colour);

// One step of an overcut: a travel to start first when the head is not there, then a cut
// to end.
struct OvercutStep
{
    bool travel = false;
    Point2 start;
    Point2 end;
};
// The overcut of a closed path after its last pass (TopWisdom and Trocen form): overcut mm
// round the path from primitive 0, each step measured from its primitive's start vertex;
// `at` is where the head stands and is moved on. A path of no length stops after one round.
std::vector<OvercutStep> Overcut(const PathShape *path, float overcutMm, Point2 &at);

} // namespace DspJob
