#pragma once

#include "core/geometry/XForm.h"

#include <QImage>
#include <QThread>

// One band of rows of a halftone: reads the source, writes its own rows of the cleared 1-bit
// destination. Three bands share one image; run() may also be called on the caller's thread.
class HT_Worker : public QThread
{
    Q_OBJECT
public:
    HT_Worker(const QImage *source, QImage *destination, float cellSize, const XForm &cell,
              int band, int bands);

    void run() override;

    const QImage *source;  // not owned; Grayscale8 or a 32-bit format
    QImage *destination;   // not owned
    float cellSize;
    XForm cell;            // pixel -> cell coordinates
    int band;
    int bandCount;

private:
    // Taken on the creating thread, so that the bands never detach the image concurrently.
    uchar *bits;
    qsizetype bytesPerLine;
};
