#pragma once

#include "core/geometry/Rect2.h"

#include <QImage>
#include <QString>

#include <vector>

class CutSetting;
class PathShape;
struct potrace_param_s;

// Traces the dark (sketch: the light) regions of an image into closed paths of cubic and line
// prims in the image's pixel coordinates (y down from the top row) through potrace. Outer
// boundaries and holes come out as separate shapes.
class BitmapTracer
{
public:
    BitmapTracer();
    ~BitmapTracer();
    BitmapTracer(const BitmapTracer &) = delete;
    BitmapTracer &operator=(const BitmapTracer &) = delete;

    // Stores a shared copy of the image and prepares the working grey image.
    void SetImage(const QImage &image);
    // True when potrace succeeded (results may still be empty); false, results empty and
    // lastError set, on failure.
    bool Trace();
    // Hands the result shapes to the caller.
    std::vector<PathShape *> TakeResults();
    const std::vector<PathShape *> &Results() const { return results; }
    const QString &LastError() const { return lastError; }

    // The 1-bit mask of the working image packed as potrace's bitmap (set bits traced).
    // Exposed for checks; the words are potrace's own word type.
    int BitmapWidth() const { return bmWidth; }
    int BitmapHeight() const { return bmHeight; }
    int WordsPerLine() const { return wordsPerLine; }
    const unsigned long *Words() const { return words.empty() ? nullptr : words.data(); }

    int threshold = 128;     // highest grey traced (sketch: the adaptive constant)
    int cutoff = 0;          // lowest grey traced
    int turdSize = 5;        // specks of fewer pixels are dropped
    float smoothness = 1.0f; // corner threshold (alphamax)
    float optimise = 1.0f;   // curve optimisation tolerance; 0 turns it off
    bool sketch = false;
    bool traceTransparency = false;
    CutSetting *cutSetting = nullptr; // given to every result, not owned
    Rect2 boundary;                   // image pixels
    bool useBoundary = false;

private:
    void PrepareGrey();
    bool ImageToPotrace();
    void ClearResults();

    std::vector<PathShape *> results; // owned until taken
    potrace_param_s *params = nullptr;
    int bmWidth = 0;
    int bmHeight = 0;
    int wordsPerLine = 0;
    std::vector<unsigned long> words;
    QImage working; // 8-bit grey
    QImage source;
    bool preparedTransparency = false;
    QString lastError;
};
