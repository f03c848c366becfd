#pragma once

#include "core/geometry/Point2.h"
#include "core/geometry/Rect2.h"

#include <QByteArray>
#include <QColor>
#include <QtGlobal>

#include <functional>
#include <initializer_list>
#include <vector>

class CutPlan;
class DeviceProfile;
class CutSetting;
class PathShape;
class Shape;
struct JobOptions;
struct SubLayer;
struct Vert;

// What the three DSP job encoders read from a plan the same way.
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
// Output shape i as a path with a cut setting, or null: skipped by a resume, no path (logged
// as such), or without a setting.
PathShape *OutputPath(CutPlan *plan, int i, bool resume, int resumeShape);
// blue x 65536 + green x 256 + red.
qint32 ColourNumber(const QColor &colour);
// The top 5, 6 and 5 bits of red, green and blue as three bytes.
void AppendColour565(QByteArray &out, QRgb colour);

void AppendBytes(QByteArray &out, std::initializer_list<quint8> bytes);

// The move of the TopWisdom and Trocen streams from (x, y) to the target (micrometres from
// the origin): nothing when it stays; a cut below 8000 um on both axes relative (A1, A2,
// A3), anything else absolute (A0 cut, 80 travel), in the wide form when asked. Returns
// what it adds to a Trocen move count: 2 for a relative cut, 1 for an absolute one.
int AppendXorFamilyMove(QByteArray &out, bool cut, qint32 X, qint32 Y, qint32 &x, qint32 &y,
                        bool wide);

// Tracks when a shape needs a new layer block: another setting, clone flag, scan angle or
// raster flag than the shape before.
struct LayerChange
{
    bool Next(const PathShape *path);
    bool any = false;
    const CutSetting *setting = nullptr;
    bool clone = false, raster = false;
    float angle = 0.0f;
};

// The first primitive a pass starts at when resuming, or -1 when the pass is skipped.
int PassStart(bool resume, int resumeShape, int resumePass, int resumePrimitives, int shape,
              int pass);

// Origin and bounds of a TopWisdom or Trocen job: the options' origin less the process
// offset, the output's bounds relative to it, and those in micrometres.
struct JobFrame
{
    float originX = 0.0f, originY = 0.0f;
    qint32 originUmX = 0, originUmY = 0;
    Rect2 bounds;
    qint32 X = 0, Y = 0, W = 0, H = 0;
};
JobFrame XorFamilyFrame(CutPlan *plan, float originX, float originY,
                        const DeviceProfile *profile);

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

// What a TopWisdom or Trocen encoder writes while a path is walked.
struct PathMoves
{
    // The travel to a before a cut to b, in pass k at primitive j.
    std::function<void(const Vert &a, const Vert &b, int k, int j)> jump;
    // The power before a cut of some length to b (variable-power paths only).
    std::function<void(const Vert &b)> power;
    std::function<void(const Point2 &to)> cut;
    // The travel to an overcut step that does not start where the head is.
    std::function<void(const Point2 &to)> overcutTravel;
};
// The passes of output shape `shape` (from the resume point), then its overcut when closed;
// the path has primitives and vertices.
void WalkPath(PathShape *path, const SubLayer &m, const JobOptions &options, int shape,
              bool variable, const PathMoves &moves);

// The job's output shapes in order from the resume point: at each layer change the
// family's layer block (first: none was written before), then, for a path with primitives
// and vertices, its moves; shape is the output index.
void WalkJob(CutPlan *plan, const JobOptions &options,
             const std::function<void(PathShape *path, bool first)> &layerBlock,
             const std::function<void(PathShape *path, int shape)> &pathMoves);

} // namespace DspJob
