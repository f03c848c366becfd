#pragma once

// The arc fit as it stood before long runs were tracked incrementally: every added point
// refits the whole run. Runs longer than literalRun points are decided by the double
// precision fit, refitted from scratch per point. Kept as the reference the fast form must
// reproduce; the building blocks that did not change come from PathFitting_p.h. Circles are
// fitted to the run's keys (points tol apart); keySpacing 0 makes every point a key, the fit as
// it was before keys.

#include "core/shapes/ArcRunFit.h"
#include "core/shapes/PathFitting_p.h"

#include <QBitArray>
#include <QVector>

namespace arcref {
namespace {

using namespace pathfit;

bool FitArcRuns(const QVector<Vert> &verts, const QVector<Prim> &prims, bool closed, float tol,
                QVector<Vert> &outVerts, QVector<Prim> &outPrims, int literalRun,
                float keySpacing = -1.0f)
{
    const float spacing = keySpacing < 0.0f ? tol : keySpacing;
    const int n = prims.size();
    if (n < 3 || !IndicesValid(prims, verts.size()))
        return false;

    ListBuilder out(verts, outVerts, outPrims);
    QBitArray primDone(n);
    QVector<Point2> pts;
    QVector<Point2> cp;
    bool changed = false;
    bool firstRun = true;
    auto isLine = [&](int i) { return prims[i].kind == PRIM_LINE; };

    int w = 0;
    for (;;) {
        const int begin = w;
        int last = w; // b
        bool made = false;
        if (isLine(w)) {
            pts.clear();
            pts.append(verts[prims[w].start].pos);
            pts.append(verts[prims[w].end].pos);
            QVector<int> keys{0};
            if (IsKey(pts[1], pts[0], spacing))
                keys.append(1);
            auto keyPoints = [&]() {
                QVector<Point2> k;
                for (int i : keys)
                    k.append(pts[i]);
                return k;
            };
            bool lastFitGood = false;
            int end = prims[w].end;
            for (int i = (w + 1) % n; i != w; i = (i + 1) % n) {
                // A run follows the prims' links; it never bridges a break between runs.
                if (!isLine(i) || prims[i].start != end)
                    break;
                pts.append(verts[prims[i].end].pos);
                bool accept = false;
                const bool key = IsKey(pts.last(), pts[keys.last()], spacing);
                if (key)
                    keys.append(pts.size() - 1);
                if (!key || keys.size() < 3) {
                    lastFitGood = true;
                    accept = !primDone.testBit(i);
                } else {
                    const QVector<Point2> k = keyPoints();
                    if (k.size() <= literalRun) {
                        const CircleFit fit = FitCircle(k.constData(), k.size());
                        lastFitGood = fit.error <= tol && fit.dot >= 0.0f;
                        accept = !primDone.testBit(i) && AcceptFit(fit, k.constData(), k.size(), tol);
                    } else {
                        const RunStep s = DecideRunStep(FitRunCircle(k.constData(), k.size()),
                                                        double(tol), primDone.testBit(i));
                        lastFitGood = s.good;
                        accept = s.accept;
                    }
                }
                if (accept) {
                    last = i;
                    end = prims[i].end;
                } else {
                    pts.removeLast();
                    if (key)
                        keys.removeLast();
                    break;
                }
            }
            int first = w;
            if (firstRun && closed && lastFitGood) {
                for (;;) {
                    const int k = (first + n - 1) % n;
                    if (k == last || !isLine(k) || prims[k].end != prims[first].start)
                        break;
                    pts.prepend(verts[prims[k].start].pos);
                    for (int &i : keys)
                        ++i;
                    const bool key = IsKey(pts[0], pts[keys[0]], spacing);
                    bool accept = true;
                    if (key)
                        keys.prepend(0);
                    if (key && keys.size() >= 3) {
                        const QVector<Point2> kp = keyPoints();
                        if (kp.size() <= literalRun)
                            accept = AcceptFit(FitCircle(kp.constData(), kp.size()), kp.constData(), kp.size(), tol);
                        else
                            accept = DecideRunStep(FitRunCircle(kp.constData(), kp.size()), double(tol), false).accept;
                    }
                    if (accept) {
                        first = k;
                    } else {
                        pts.removeFirst();
                        if (key)
                            keys.removeFirst();
                        for (int &i : keys)
                            --i;
                        break;
                    }
                }
            }
            const RunEnd e = EndRun(out, verts, prims, primDone, first, last, pts.constData(),
                                    pts.size(), {keys.constData(), keys.size()}, tol, cp, literalRun);
            made = e != RunEnd::None;
            changed = changed || e == RunEnd::Arc;
        }
        if (!made) {
            // Cubics, single prims and runs that gave no arc are kept as they were.
            out.Copy(prims[begin]);
            primDone.setBit(begin);
            last = begin;
        }
        firstRun = false;
        w = (last + 1) % n;
        if (primDone.testBit(w))
            break;
    }

    if (changed)
        CloseOntoFirstVertex(outVerts, outPrims);
    return changed;
}

} // namespace
} // namespace arcref
