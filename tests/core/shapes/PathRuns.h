/*
 * Reduces a path to the end points of its connected runs and compares them, within 0.001, with the
 * stretches a test expects.
 */
#pragma once

#include "PathFixtures.h"

#include <gtest/gtest.h>

#include <utility>

namespace pathtest {

using Stretch = std::pair<Point2, Point2>;

// First and last point of every run of connected prims.
inline QVector<Stretch> Runs(const PathShape &p)
{
    QVector<Stretch> runs;
    for (int i = 0; i < p.prims.size(); ++i) {
        const Point2 a = p.verts[p.prims[i].start].pos, b = p.verts[p.prims[i].end].pos;
        // Prims connect by vertex index, not by position: 0-1, 1-2, 3-4 make two runs even where
        // vertices 2 and 3 coincide.
        if (i > 0 && p.prims[i].start == p.prims[i - 1].end)
            runs.last().second = b;
        else
            runs.append({a, b});
    }
    return runs;
}

inline void ExpectRuns(const PathShape &p, const QVector<Stretch> &want)
{
    const QVector<Stretch> got = Runs(p);
    // A wrong count returns here, before the loop could index past the end of got.
    ASSERT_EQ(got.size(), want.size());
    for (int i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(got[i].first.x, want[i].first.x, 1e-3f);
        EXPECT_NEAR(got[i].first.y, want[i].first.y, 1e-3f);
        EXPECT_NEAR(got[i].second.x, want[i].second.x, 1e-3f);
        EXPECT_NEAR(got[i].second.y, want[i].second.y, 1e-3f);
    }
}

} // namespace pathtest
