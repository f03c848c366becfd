/*
 * Times the tracing of a synthetic grayscale page at three image sizes. Drawing builds the page
 * before the timed loop, and one BitmapTracer then traces it over and over, so only Trace and the
 * reading of its result count are measured.
 */
#include "core/shapes/PathShape.h"
#include "geometry/raster/BitmapTracer.h"

#include <benchmark/benchmark.h>

#include <QPainter>
#include <QRandomGenerator>

namespace {

// A scanned-drawing-like page: strokes, circles and boxes on white with paper specks.
QImage Drawing(int side)
{
    QImage img(side, side, QImage::Format_Grayscale8);
    img.fill(255);
    // The fixed seed gives the same page for a given side on every run, so timings stay
    // comparable.
    QRandomGenerator rng(7);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const double unit = side / 100.0;
    for (int i = 0; i < 60; ++i) {
        p.setPen(QPen(QColor(20, 20, 20), unit * (0.2 + rng.bounded(1.0))));
        const QPointF a(rng.bounded(double(side)), rng.bounded(double(side)));
        const double r = unit * (1 + rng.bounded(12.0));
        switch (i % 3) {
        case 0: p.drawLine(a, a + QPointF(rng.bounded(30.0) * unit, rng.bounded(30.0) * unit)); break;
        case 1: p.drawEllipse(a, r, r * 0.7); break;
        default: p.drawRect(QRectF(a, QSizeF(r * 2, r))); break;
        }
    }
    p.end();
    // Written straight into the pixels, so the painter has to be ended first. One speck per 500
    // pixels: side 400 gives 320.
    for (int i = 0; i < side * side / 500; ++i)
        img.scanLine(rng.bounded(side))[rng.bounded(side)] = uchar(rng.bounded(100));
    return img;
}

void BM_TraceDrawing(benchmark::State &state)
{
    const QImage img = Drawing(int(state.range(0)));
    BitmapTracer t;
    t.SetImage(img);
    size_t shapes = 0;
    for (auto _ : state) {
        t.Trace();
        shapes = t.Results().size();
    }
    state.counters["shapes"] = double(shapes);
    state.SetItemsProcessed(state.iterations() * img.width() * img.height());
}

} // namespace

// Sides of about 160 000, 1.6 million and 16 million pixels.
BENCHMARK(BM_TraceDrawing)->Arg(400)->Arg(1265)->Arg(4000)->Unit(benchmark::kMillisecond);
