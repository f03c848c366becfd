#pragma once

// The arc fit as it stood before long runs were tracked incrementally: every added point
// refits the whole run. Runs longer than literalRun points are decided by the double
// precision fit, refitted from scratch per point. Kept as the reference the fast form must
// reproduce; the building blocks that did not change come from PathFitting_p.h.

#include "core/shapes/ArcRunFit.h"
#include "core/shapes/PathFitting_p.h"

#include <QBitArray>
#include <QVector>

namespace arcref {
namespace {

using namespace pathfit;

bool FitArcRuns(const QVector<Vert> &verts, const QVector<Prim> &prims, bool closed, float tol,
                QVector<Vert> &outVerts, QVector<Prim> &outPrims, int literalRun)
{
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
            bool lastFitGood = false;
            int end = prims[w].end;
            for (int i = (w + 1) % n; i != w; i = (i + 1) % n) {
                // A run follows the prims' links; it never bridges a break between runs.
                if (!isLine(i) || prims[i].start != end)
                    break;
                pts.append(verts[prims[i].end].pos);
                bool accept = false;
                if (pts.size() <= literalRun) {
                    const CircleFit fit = FitCircle(pts.constData(), pts.size());
                    lastFitGood = fit.error <= tol && fit.dot >= 0.0f;
                    accept = !primDone.testBit(i) && AcceptFit(fit, pts.constData(), pts.size(), tol);
                } else {
                    const RunStep s = DecideRunStep(FitRunCircle(pts.constData(), pts.size()),
                                                    double(tol), primDone.testBit(i));
                    lastFitGood = s.good;
                    accept = s.accept;
                }
                if (accept) {
                    last = i;
                    end = prims[i].end;
                } else {
                    pts.removeLast();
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
                    const bool accept = pts.size() <= literalRun
                        ? AcceptFit(FitCircle(pts.constData(), pts.size()), pts.constData(), pts.size(), tol)
                        : DecideRunStep(FitRunCircle(pts.constData(), pts.size()), double(tol), false).accept;
                    if (accept) {
                        first = k;
                    } else {
                        pts.removeFirst();
                        break;
                    }
                }
            }

            const RunEnd e = EndRun(out, verts, prims, primDone, first, last, pts.constData(),
                                    pts.size(), tol, cp, literalRun);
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
