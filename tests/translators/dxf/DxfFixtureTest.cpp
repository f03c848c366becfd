/*
 * Imports sample DXF files and compares each with the reading that ezdxf gives of the same file.
 * The reading arrives as JSON and becomes an Expected; ExpectReading breaks both sides into
 * segments and measures from each side's points to the other side's outline. Both directions are
 * needed: one finds geometry the import lost, the other geometry it added. Each sample is checked
 * against a committed reading first and then, if ezdxf is installed, against a new one.
 */
#include "core/geometry/Distance.h"
#include "tests/translators/ExportTestSupport.h"
#include "tests/translators/dxf/DxfTestSupport.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

namespace {

using Segment = std::pair<Point2, Point2>;

// Segments filed in a grid of cells, each under every cell its samples fall in.
class SegmentGrid
{
public:
    explicit SegmentGrid(const std::vector<Segment> &segments, float cell = 1.0f)
        : list(segments), size(cell)
    {
        for (int i = 0; i < int(list.size()); ++i) {
            const Point2 a = list[size_t(i)].first, b = list[size_t(i)].second;
            // Keeps neighbouring samples less than half a cell apart: a segment of length 3 with
            // cell 1 gets 1 + 6 = 7 steps of about 0.43. The added 1 also gives a segment of zero
            // length one step, so the division below is never by zero.
            const int steps = 1 + int(Point2::Length(b - a) / (size * 0.5f));
            for (int k = 0; k <= steps; ++k) {
                const Point2 p = a + (b - a) * (float(k) / float(steps));
                cells[Key(p)].insert(i);
            }
        }
    }
    // Looks only at the cell of p and its eight neighbours. Since every point of a segment is
    // within a quarter cell of a sample, a segment closer than three quarters of a cell is always
    // found. Farther away the result may be too large, up to 1e30 when nothing is filed nearby,
    // which still counts as far.
    float Distance(const Point2 &p) const
    {
        float best = 1e30f;
        const std::pair<int, int> c = Key(p);
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy) {
                const auto it = cells.find({c.first + dx, c.second + dy});
                if (it == cells.end())
                    continue;
                for (int i : it->second) {
                    const Segment &s = list[size_t(i)];
                    best = std::min(best, PointSegmentDistance(p, s.first, s.second));
                }
            }
        return best;
    }

private:
    std::pair<int, int> Key(const Point2 &p) const
    {
        // Rounds down instead of towards zero; otherwise -0.5 and 0.5 would share cell 0 and the
        // cells at the axes would be twice as wide.
        return {int(std::floor(p.x / size)), int(std::floor(p.y / size))};
    }
    std::vector<Segment> list;
    float size;
    std::map<std::pair<int, int>, std::set<int>> cells;
};

struct Expected
{
    std::vector<std::vector<Point2>> paths;
    std::set<QRgb> colours;
    // Becomes false as soon as one path has no colour of three parts, and the colours are then not
    // compared at all.
    bool allColoured = true;
    QStringList texts;
};

Expected ParseExpected(const QByteArray &json)
{
    // Text that is not valid JSON gives an empty object and so no paths, which ExpectReading
    // rejects before it measures anything.
    const QJsonObject root = QJsonDocument::fromJson(json).object();
    Expected e;
    for (const QJsonValue &pv : root.value(QStringLiteral("paths")).toArray()) {
        const QJsonObject p = pv.toObject();
        std::vector<Point2> points;
        for (const QJsonValue &v : p.value(QStringLiteral("points")).toArray())
            points.emplace_back(float(v.toArray().at(0).toDouble()),
                                float(v.toArray().at(1).toDouble()));
        e.paths.push_back(points);
        const QJsonArray rgb = p.value(QStringLiteral("rgb")).toArray();
        if (rgb.size() == 3)
            e.colours.insert(qRgb(rgb.at(0).toInt(), rgb.at(1).toInt(), rgb.at(2).toInt()));
        else
            e.allColoured = false;
    }
    for (const QJsonValue &t : root.value(QStringLiteral("texts")).toArray())
        e.texts << t.toString();
    // Sorted here and in ExpectReading, so the order of texts does not matter but repeated texts
    // still count.
    e.texts.sort();
    return e;
}

// Every point of the reading lies on the imported outline and every imported point on the
// reading's, within 0.01 mm; the same texts and the same colours.
void ExpectReading(const kxtest::DxfImport &imp, const Expected &expected, const char *reading)
{
    SCOPED_TRACE(reading);
    std::vector<Segment> ours;
    std::vector<Point2> ourPoints;
    std::set<QRgb> colours;
    QStringList texts;
    for (Shape *shape : imp.Leaves()) {
        // Texts are compared by their wording alone; their outlines and colours take no part.
        if (shape->Type() == Shape::Type_Text) {
            texts << static_cast<TextShape *>(shape)->text;
            continue;
        }
        colours.insert(imp.ColourOf(shape).rgb());
        for (const Segment &s : kxtest::DocumentSegments(shape)) {
            ours.push_back(s);
            ourPoints.push_back(s.first);
            ourPoints.push_back(s.second);
        }
    }
    std::vector<Segment> theirs;
    for (const std::vector<Point2> &p : expected.paths)
        for (size_t i = 1; i < p.size(); ++i)
            theirs.emplace_back(p[i - 1], p[i]);
    // Without this, an empty reading and an empty import would agree.
    ASSERT_FALSE(theirs.empty());

    const SegmentGrid ourGrid(ours), theirGrid(theirs);
    int far = 0;
    float worst = 0;
    for (const std::vector<Point2> &p : expected.paths)
        for (const Point2 &q : p) {
            const float d = ourGrid.Distance(q);
            worst = std::max(worst, d);
            // Counts each far point but prints only the first three. The loop below goes on with
            // the same counter and prints while it is under six, so with ten far points here it
            // prints none.
            if (d > 0.01f && far++ < 3)
                ADD_FAILURE() << "ezdxf point " << q.x << ", " << q.y << " is " << d
                              << " mm from the import";
        }
    for (const Point2 &q : ourPoints) {
        const float d = theirGrid.Distance(q);
        worst = std::max(worst, d);
        if (d > 0.01f && far++ < 6)
            ADD_FAILURE() << "imported point " << q.x << ", " << q.y << " is " << d
                          << " mm from ezdxf's reading";
    }
    EXPECT_EQ(far, 0) << "worst " << worst;
    texts.sort();
    EXPECT_EQ(texts, expected.texts);
    if (expected.allColoured) {
        EXPECT_EQ(colours, expected.colours);
    }
}

class DxfFixture : public ::testing::TestWithParam<const char *>
{
};

// The import against ezdxf's reading of the same file: the committed one and, where
// python3-ezdxf is installed, the one it gives now.
TEST_P(DxfFixture, MatchesEzdxfReading)
{
    kxtest::ImportEnv env;
    env.prefs.DXFAutoClose = 0.0f;
    // Finer than the 0.01 mm that ExpectReading allows, which leaves room for the flattening of
    // curves on both sides.
    env.prefs.OutputTolerance = 0.002f;
    const QString base = QStringLiteral(KX_TEST_DATA_DIR "/") + QString::fromLatin1(GetParam());
    const QByteArray bytes = kxtest::ReadFile(base + QStringLiteral(".dxf"));
    ASSERT_FALSE(bytes.isEmpty());
    const QByteArray committed = kxtest::ReadFile(base + QStringLiteral(".expected.json"));
    ASSERT_FALSE(committed.isEmpty());

    kxtest::DxfImport imp = kxtest::ImportDxf(bytes);
    ASSERT_TRUE(imp.result);
    ExpectReading(imp, ParseExpected(committed), "committed reading");

    // The skip ends the test, so it comes after the comparison with the committed reading.
    if (!kxtest::HavePythonModule(QStringLiteral("ezdxf")))
        GTEST_SKIP() << "python3-ezdxf is not installed; checked the committed reading only";
    QString error;
    const QString live = kxtest::RunReader(QStringLiteral(KX_TEST_DATA_DIR "/ezdxf_reading.py"),
                                           base + QStringLiteral(".dxf"), &error);
    ASSERT_FALSE(live.isEmpty()) << error.toStdString();
    // Goes through the same comparison, so the new reading may divide its curves differently from
    // the committed one.
    ExpectReading(imp, ParseExpected(live.toUtf8()), "ezdxf run now");
}

// Each name stands for two files in the data directory, one ending in .dxf and one in
// .expected.json; the test fails if either is empty.
INSTANTIATE_TEST_SUITE_P(Files, DxfFixture,
                         ::testing::Values("ezdxf_r12", "ezdxf_r2000", "ezdxf_r2010",
                                           "ezdxf_r2018", "ezdxf_splines", "ezdxf_texts", "ezdxf_arrays",
                                           "inkscape_r14", "inkscape_r14_poly",
                                           "inkscape_r12"));

} // namespace
