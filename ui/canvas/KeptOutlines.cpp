#include "ui/canvas/KeptOutlines.h"

#include "core/base/Prefetch.h"
#include "core/base/ThreadedBlocks.h"
#include "core/shapes/PathShape.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <thread>

bool OutlineBandsOff = false;

namespace {

// Fewer points than this are drawn on this thread alone: starting threads would cost more.
constexpr size_t MinPointsForBands = 20000;
// Pixels an outline's drawing may reach past its points (antialiasing, rounding).
constexpr double BandMargin = 2.0;
// How far the points of a kept outline may lie from the lines drawn in their place: a tenth
// of a pixel seldom moves a pixel of a plain line and barely shades antialiased ones.
constexpr double StraightToleranceSquared = 0.01;
// Runs ahead whose points a band asks for while it draws.
constexpr int PointsPrefetchDistance = 8;

// The box of the finite points; an empty one when there are none.
QRectF BoxOf(const QPointF *points, size_t count)
{
    double x0 = INFINITY, x1 = -INFINITY, y0 = INFINITY, y1 = -INFINITY;
    for (size_t i = 0; i < count; ++i) {
        const double x = points[i].x(), y = points[i].y();
        if (!std::isfinite(x) || !std::isfinite(y))
            continue;
        x0 = std::min(x0, x);
        x1 = std::max(x1, x);
        y0 = std::min(y0, y);
        y1 = std::max(y1, y);
    }
    if (x0 > x1)
        return QRectF(0, 0, -1, -1);
    return QRectF(QPointF(x0, y0), QPointF(x1, y1));
}

void DrawRun(QPainter &painter, const QPointF *points, int count)
{
    if (count == 1)
        painter.drawPoint(points[0]);
    else
        painter.drawPolyline(points, count);
}

void Begin(QPainter &painter, const PenSets &pen)
{
    painter.setRenderHint(QPainter::Antialiasing, pen.antialiased);
    painter.setPen(pen.pen);
    painter.setBrush(Qt::NoBrush);
}

// The pen for one band's painter, with a dash pattern of its own: the raster engine copies
// the pattern at every polyline, and a pattern shared by the bands would have its count
// bounce between their threads.
PenSets BandPen(const PenSets &shared)
{
    PenSets own = shared;
    if (shared.pen.style() == Qt::CustomDashLine) {
        const QVector<qreal> dashes = shared.pen.dashPattern();
        own.pen.setDashPattern(QVector<qreal>(dashes.cbegin(), dashes.cend()));
    }
    return own;
}

} // namespace

const KeptOutline *KeptOutlines::Get(Shape *shape, const PathShape &outline,
                                     const QTransform &t, float toleranceSquared, bool subdivide,
                                     const QRectF &visible)
{
    KeptOutline *found;
    if (next < lastOrder.size() && lastOrder[next]->shape == shape) {
        found = lastOrder[next++];
        PrefetchAhead();
    } else {
        found = &kept[shape];
        found->shape = shape;
        if (found->frame + 1 == frame)
            next = found->position + 1;
    }
    KeptOutline &k = *found;
    const PathListStorage *verts = outline.verts.Storage(), *prims = outline.prims.Storage();
    const quint64 vertsId = verts ? verts->id : 0, vertWrites = verts ? verts->writes : 0;
    const quint64 primsId = prims ? prims->id : 0, primWrites = prims ? prims->writes : 0;
    const bool sameForm = k.verts == vertsId && k.vertWrites == vertWrites && k.prims == primsId
                          && k.primWrites == primWrites && k.m11 == t.m11()
                          && k.m12 == t.m12() && k.m21 == t.m21() && k.m22 == t.m22()
                          && k.toleranceSquared == toleranceSquared && k.subdivide == subdivide;
    const double ddx = t.dx() - k.dx, ddy = t.dy() - k.dy;
    if (sameForm && ddx == 0.0 && ddy == 0.0 && (!k.culled || k.visible == visible)) {
        ++reused;
    } else if (k.frame == frame) {
        return nullptr;
    } else if (sameForm && !k.culled) {
        // Thinning and flattening in pixels do not change under a move by whole or part
        // pixels: the points move by the same offset.
        const QPointF d(ddx, ddy);
        if (k.shift.isNull())
            shifting.push_back(&k);
        k.shift += d;
        k.box.translate(d);
        k.dx = t.dx();
        k.dy = t.dy();
        ++shifted;
    } else {
        k.runs.Clear();
        ScreenOutliner outliner(&k.runs);
        outliner.transform = t;
        outliner.toleranceSquared = toleranceSquared;
        outliner.straightToleranceSquared = StraightToleranceSquared;
        outliner.visible = visible;
        outliner.Outline(outline, subdivide, true);
        k.verts = vertsId;
        k.vertWrites = vertWrites;
        k.prims = primsId;
        k.primWrites = primWrites;
        k.m11 = t.m11();
        k.m12 = t.m12();
        k.m21 = t.m21();
        k.m22 = t.m22();
        k.dx = t.dx();
        k.dy = t.dy();
        k.toleranceSquared = toleranceSquared;
        k.subdivide = subdivide;
        k.culled = outliner.culledCurves;
        k.visible = visible;
        k.box = BoxOf(k.runs.points.data(), k.runs.points.size());
        ++made;
    }
    if (k.frame != frame) {
        k.frame = frame;
        k.position = order.size();
        order.push_back(&k);
    }
    return &k;
}

void KeptOutlines::PrefetchAhead() const
{
    if (next + 2 * PrefetchDistance < lastOrder.size()) {
        const char *far = reinterpret_cast<const char *>(lastOrder[next + 2 * PrefetchDistance]);
        for (size_t at = 0; at < sizeof(KeptOutline); at += 64)
            Prefetch(far + at);
        Prefetch(far + sizeof(KeptOutline) - 1);
    }
    if (next + PrefetchDistance < lastOrder.size()) {
        const OutlineRuns &runs = lastOrder[next + PrefetchDistance]->runs;
        Prefetch(runs.points.data());
        Prefetch(runs.ends.data());
    }
}

void KeptOutlines::ApplyShifts()
{
    const auto shift = [this](size_t i) {
        KeptOutline &k = *shifting[i];
        const QPointF d = k.shift;
        for (QPointF &p : k.runs.points)
            p += d;
        k.shift = QPointF();
    };
    if (!RunInThreadedBlocks(shifting.size(), 2048, shift))
        for (size_t i = 0; i < shifting.size(); ++i)
            shift(i);
    shifting.clear();
}

void KeptOutlines::EndFrame()
{
    ApplyShifts();
    if (kept.size() > 2 * order.size() + 1024) {
        for (auto it = kept.begin(); it != kept.end();) {
            if (it->second.frame != frame)
                it = kept.erase(it);
            else
                ++it;
        }
    }
}

void OutlineSets::Add(const KeptOutline &outline)
{
    const OutlineRuns &runs = outline.runs;
    const float top = float(outline.box.top()), bottom = float(outline.box.bottom());
    int start = 0;
    for (int end : runs.ends) {
        kept.push_back(Run{runs.points.data() + start, end - start, top, bottom});
        start = end;
    }
    keptPoints += runs.points.size();
}

void DrawOutlineSets(QPainter &painter, const std::vector<PenSets> &pens)
{
    size_t points = 0;
    for (const PenSets &p : pens)
        points += p.sets->Points();
    if (points == 0)
        return;
    QPaintDevice *device = painter.device();
    QImage *image = device && device->devType() == QInternal::Image ? static_cast<QImage *>(device)
                                                                    : nullptr;
    const unsigned threads = std::min(8u, std::max(1u, std::thread::hardware_concurrency()));
    const bool plain = image && !image->isNull() && image->devicePixelRatio() == 1.0
                       && painter.transform().isIdentity() && !painter.hasClipping()
                       && painter.opacity() == 1.0
                       && painter.compositionMode() == QPainter::CompositionMode_SourceOver;
    if (!plain || OutlineBandsOff || threads < 2 || points < MinPointsForBands) {
        const bool was = painter.testRenderHint(QPainter::Antialiasing);
        for (const PenSets &p : pens) {
            Begin(painter, p);
            p.sets->own.Draw(painter);
            for (const OutlineSets::Run &run : p.sets->kept)
                DrawRun(painter, run.points, run.count);
        }
        painter.setRenderHint(QPainter::Antialiasing, was);
        return;
    }

    // Each band draws, pen by pen in order, what reaches into its rows, clipped to them.
    struct Item
    {
        int pen;
        const QPointF *points;
        int count;
        float top, bottom;
    };
    std::vector<Item> items;
    size_t runs = 0;
    for (const PenSets &p : pens)
        runs += p.sets->own.ends.size() + p.sets->kept.size();
    items.reserve(runs);
    for (size_t i = 0; i < pens.size(); ++i) {
        const OutlineSets &sets = *pens[i].sets;
        int start = 0;
        for (int end : sets.own.ends) {
            const QRectF box = BoxOf(sets.own.points.data() + start, size_t(end - start));
            if (box.width() >= 0)
                items.push_back(Item{int(i), sets.own.points.data() + start, end - start,
                                     float(box.top()), float(box.bottom())});
            start = end;
        }
        for (const OutlineSets::Run &run : sets.kept)
            if (run.bottom >= run.top)
                items.push_back(Item{int(i), run.points, run.count, run.top, run.bottom});
    }
    const int w = image->width(), h = image->height();
    const int bands = std::min(h, int(threads) * 4);
    const int bandRows = (h + bands - 1) / bands;
    const auto reachTop = [&](int b) { return float(b * bandRows) - float(BandMargin); };
    const auto reachBottom = [&](int b) {
        return float(std::min(h, b * bandRows + bandRows)) + float(BandMargin);
    };
    // The items each band reaches, in order, listed once instead of every band testing every
    // item: the first and last bands are guessed from the rows, a margin's worth of bands
    // wide, and narrowed by the test of the reach.
    const int spread = int(std::ceil(BandMargin / bandRows)) + 1;
    const auto reach = [&](const Item &item, int &first, int &last) {
        const auto bandOf = [&](float y) {
            if (!(y > 0.0f))
                return 0;
            if (!(y < float(h)))
                return std::min(bands - 1, h / bandRows);
            return std::min(bands - 1, int(y) / bandRows);
        };
        first = std::max(0, bandOf(item.top) - spread);
        last = std::min(bands - 1, bandOf(item.bottom) + spread);
        while (first <= last && item.top > reachBottom(first))
            ++first;
        while (last >= first && item.bottom < reachTop(last))
            --last;
    };
    std::vector<int> bandStart(size_t(bands) + 1, 0);
    for (const Item &item : items) {
        int first, last;
        reach(item, first, last);
        for (int b = first; b <= last; ++b)
            ++bandStart[size_t(b) + 1];
    }
    for (int b = 0; b < bands; ++b)
        bandStart[size_t(b) + 1] += bandStart[size_t(b)];
    std::vector<int> bandItems(size_t(bandStart.back()));
    {
        std::vector<int> fill(bandStart.begin(), bandStart.end() - 1);
        for (size_t i = 0; i < items.size(); ++i) {
            int first, last;
            reach(items[i], first, last);
            for (int b = first; b <= last; ++b)
                bandItems[size_t(fill[size_t(b)]++)] = int(i);
        }
    }
    uchar *bits = image->bits();
    const qsizetype bytesPerLine = image->bytesPerLine();
    const QImage::Format format = image->format();
    const auto work = [&](size_t index) {
        const int b = int(index);
        const int y0 = b * bandRows;
        const int y1 = std::min(h, y0 + bandRows);
        if (y1 <= y0)
            return;
        // A clip, not a picture of the band's rows alone: Qt's stroker clips lines to
        // the picture's edges, which moves their pixels and their dashes.
        QImage whole(bits, w, h, int(bytesPerLine), format);
        QPainter band(&whole);
        band.setClipRect(QRect(0, y0, w, y1 - y0));
        int pen = -1;
        const int end = bandStart[size_t(b) + 1];
        for (int k = bandStart[size_t(b)]; k < end; ++k) {
            // The points of each run lie apart from the others'.
            if (k + PointsPrefetchDistance < end)
                Prefetch(items[size_t(bandItems[size_t(k + PointsPrefetchDistance)])].points);
            const Item &item = items[size_t(bandItems[size_t(k)])];
            if (item.pen != pen) {
                pen = item.pen;
                Begin(band, BandPen(pens[size_t(pen)]));
            }
            DrawRun(band, item.points, item.count);
        }
    };
    // A band at a time: the bands are few and their costs differ.
    if (!RunInThreadedBlocks(size_t(bands), 1, work, 1))
        for (int b = 0; b < bands; ++b)
            work(size_t(b));
}
