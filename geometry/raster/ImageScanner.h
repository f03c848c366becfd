#pragma once

#include "core/geometry/Rect2.h"

#include <QImage>
#include <QMap>
#include <QString>
#include <QVector>

#include <memory>
#include <utility>
#include <vector>

class BitmapShape;
class PathShape;
class ProgressSink;
class Shape;

// One bitmap of an image layer rendered at the output pitch: the 1-bit pattern of its image
// mode (set = white; 8-bit grey for Grayscale and 3DSlice), and a 1-bit mask of the pixels
// that the image covers. Pixel (i, j) spans bounds.x + i p .. + p and bounds.y + j p .. + p.
struct TargetImage
{
    BitmapShape *shape = nullptr; // not owned
    QImage processed;
    QImage mask;
    Rect2 bounds;
};

// One burn run of a scan line.
struct ScanSegment
{
    float start = 0.0f;
    float end = 0.0f;
    float powerScale = 1.0f;
};

// Sorted, disjoint spans of one scan line.
using SpanSet = std::vector<std::pair<float, float>>;

// Parts of [a, b] not covered by set, in order.
void SpanSetSubtract(float a, float b, const SpanSet &set, SpanSet &parts);
// Adds [a, b]; overlapping and touching spans merge.
void SpanSetAdd(float a, float b, SpanSet &set);
// First index in [from, limit) of a LSB-first bit row whose bit equals set, else limit.
int NextBitOf(const uchar *row, int from, int limit, bool set);

// Turns the bitmaps of one image layer into horizontal engraving lines, one per output pixel
// row: every image is rendered at the pitch and converted by its layer's image mode, then
// each line is cut across all images, an image later in the list hiding those before it
// where it covers them (its transparent pixels let them show through).
class ImageScanner
{
public:
    ImageScanner();
    ~ImageScanner();
    ImageScanner(const ImageScanner &) = delete;
    ImageScanner &operator=(const ImageScanner &) = delete;

    // Replaces output by the scan lines of the bitmaps (shapes of other kinds are ignored).
    // angle 0 or 180 degrees; pitch in mm per pixel. An empty list does nothing; a pitch that
    // is not above 0 leaves no output and says why in lastError.
    void Scan(const QVector<Shape *> &shapes, float angleDegrees, bool mirrorY, float pitch,
              float overscan, bool bidirectional);
    // Renders and processes one bitmap into targets; stores nothing when it cannot be
    // rendered (no image, too large, allocation failure). False when nothing was stored.
    bool GenerateTargetImage(BitmapShape *shape, float pitch);
    void SetProgress(ProgressSink *sink, int base, int span);
    // Takes the output path; the caller owns it.
    PathShape *TakeOutput();

    // --- set by the caller before a scan ---
    float lineShift = 0.0f;   // mm, alternating sign on bidirectional lines
    float startAdjust = 0.0f; // mm, added to every x
    float endTrim = 0.0f;     // mm, taken off both ends of every segment
    std::unique_ptr<PathShape> output; // until taken
    QMap<BitmapShape *, TargetImage> targets;
    std::vector<std::vector<ScanSegment>> lines;
    std::vector<float> linePositions;
    ProgressSink *progress = nullptr;
    int progressBase = 0;
    int progressSpan = 1;

    // Why the last scan gave no or partial output; empty when it worked.
    QString lastError;

    // Largest canvas side and pixel count rendered for one image.
    static constexpr int kMaxSide = 32767;
    static constexpr qint64 kMaxPixels = qint64(1) << 29;
    // Most scan lines of one scan (images far apart at a fine pitch).
    static constexpr int kMaxLines = 1 << 22;

private:
    void BuildLines(const QVector<Shape *> &shapes, float angleDegrees, bool mirrorY,
                    float pitch, bool bidirectional, float overscan);
    void AddImageRow(const TargetImage &target, int row, float pitch, float power,
                     SpanSet &covered, std::vector<ScanSegment> &line);
    void EmitLines(float yOffset, bool bidirectional, float overscan);
};
