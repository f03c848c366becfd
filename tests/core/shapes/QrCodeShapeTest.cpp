/*
 * Checks that a shape holding a text payload yields a path outline with one closed square for each
 * dark module of the matching QR symbol. The expected squares come from encoding the same text
 * directly with qrcodegen, and both sides are reduced to sets of rounded centre points, so the
 * order of the squares does not matter. The outline is built on request by OutlinePath and kept
 * until the outline dirty bit is set again. Mirror preferences and variable text rows are shared
 * state, so tests that change them scope or restore them.
 */
#include "core/base/GlobalFlags.h"
#include "core/document/CutSetting.h"
#include "core/prefs/Prefs.h"
#include "core/shapes/PathShape.h"
#include "core/shapes/QrCodeShape.h"
#include "core/shapes/VariableTextData.h"
#include "tests/support/ScopedSingletons.h"

#include <gtest/gtest.h>
#include <qrcodegen.hpp>

#include <QSet>

#include <cmath>
#include <limits>
#include <memory>
#include <utility>

namespace {

using qrcodegen::QrCode;

// Centre of every square in the outline, in hundredths of a millimetre.
QSet<QPair<int, int>> SquareCentres(PathShape &path)
{
    QSet<QPair<int, int>> out;
    // Vertices come in fours per square, so i and i + 2 are opposite corners and their midpoint is
    // the centre. The bound ignores an incomplete group at the end, and an empty path gives an
    // empty set.
    for (int i = 0; i + 3 < path.verts.size(); i += 4) {
        const Point2 a = path.verts[i].pos, c = path.verts[i + 2].pos;
        // The sum times 50 is the average times 100: corners at -15 and -13.5714 give -1428.57,
        // stored as -1429. Rounding lets float coordinates match centres computed in double.
        // Squares with the same centre merge in the set, so a duplicate shows up only in the
        // vertex count.
        out.insert({qRound((a.x + c.x) * 50.0f), qRound((a.y + c.y) * 50.0f)});
    }
    return out;
}

// Where the module centres of text's symbol should land for a symbol spanning ±hw by ±hh.
QSet<QPair<int, int>> ExpectedCentres(const char *text, QrCode::Ecc ecc, float hw, float hh,
                                      bool mirrorX, bool mirrorY, int *size = nullptr)
{
    const QrCode qr = QrCode::encodeText(text, ecc);
    const int n = qr.getSize();
    if (size)
        *size = n;
    QSet<QPair<int, int>> out;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
            if (qr.getModule(x, y)) {
                // With 21 modules and hw 15, column 0 gives (0.5 - 10.5) * 30 / 21 = -14.2857.
                double cx = (x + 0.5 - n / 2.0) * 2.0 * hw / n;
                // The encoder counts rows downwards while y grows upwards here, so row 0 with hh
                // 10 lands at +9.5238.
                double cy = (n / 2.0 - y - 0.5) * 2.0 * hh / n; // top row up
                if (mirrorX)
                    cx = -cx;
                if (mirrorY)
                    cy = -cy;
                out.insert({qRound(cx * 100.0), qRound(cy * 100.0)});
            }
    return out;
}

// Member order matters: scope takes the address of prefs, and members are destroyed in reverse, so
// the override ends while prefs still exists.
struct PrefsScope {
    Prefs prefs;
    kxtest::ScopedPrefs scope{&prefs};
};

} // namespace

TEST(QrCodeShape, SquaresFollowTheModuleGridForEveryMirror)
{
    // Levels 0 to 3 pair with LOW to HIGH. Level 9 is written straight into the field, past the
    // clamping setter, so the encoding step itself has to cope with it.
    const struct {
        const char *text;
        qint32 level;
        QrCode::Ecc ecc;
        bool mirrorX, mirrorY;
    } cases[] = {
        {"", 1, QrCode::Ecc::MEDIUM, false, false},
        {"HELLO WORLD 123", 0, QrCode::Ecc::LOW, false, false},
        {"https://example.org/a?b=c", 2, QrCode::Ecc::QUARTILE, true, false},
        {"0123456789", 3, QrCode::Ecc::HIGH, false, true},
        {"mixed Text", 9, QrCode::Ecc::MEDIUM, true, true}, // stored out of range: medium
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        PrefsScope scope;
        scope.prefs.MirrorX = c.mirrorX;
        scope.prefs.MirrorY = c.mirrorY;
        QrCodeShape qr;
        qr.halfWidth = 15.0f;
        qr.halfHeight = 10.0f;
        qr.payload = c.text;
        qr.errorCorrection = c.level;
        PathShape *path = qr.OutlinePath();
        ASSERT_NE(path, nullptr);
        int n = 0;
        const auto expected = ExpectedCentres(c.text, c.ecc, 15.0f, 10.0f, c.mirrorX, c.mirrorY, &n);
        // An empty payload still encodes, to the smallest symbol of 21 modules a side, so it is
        // not one of the inputs that leave the outline empty.
        if (!*c.text) {
            EXPECT_EQ(n, 21);
        }
        EXPECT_EQ(path->verts.size(), expected.size() * 4);
        EXPECT_EQ(path->prims.size(), expected.size() * 4);
        EXPECT_EQ(SquareCentres(*path), expected);

        // Each square is closed, (30/N) by (20/N); the whole spans exactly ±15 by ±10.
        float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
        for (int i = 0; i < path->prims.size(); ++i) {
            const Prim &p = path->prims[i];
            EXPECT_EQ(p.kind, PRIM_LINE);
            EXPECT_EQ(p.end, (i % 4 == 3) ? i - 3 : i + 1);
        }
        for (int i = 0; i < path->verts.size(); i += 4) {
            const Point2 a = path->verts[i].pos, c2 = path->verts[i + 2].pos;
            EXPECT_NEAR(std::fabs(c2.x - a.x), 30.0f / n, 1e-4f);
            EXPECT_NEAR(std::fabs(c2.y - a.y), 20.0f / n, 1e-4f);
        }
        for (const Vert &v : path->verts) {
            minX = std::min(minX, v.pos.x);
            maxX = std::max(maxX, v.pos.x);
            minY = std::min(minY, v.pos.y);
            maxY = std::max(maxY, v.pos.y);
        }
        // The finder patterns fill three corners of the symbol and together touch all four sides,
        // so the extremes reach the full half sizes under any mirroring.
        EXPECT_FLOAT_EQ(minX, -15.0f);
        EXPECT_FLOAT_EQ(maxX, 15.0f);
        EXPECT_FLOAT_EQ(minY, -10.0f);
        EXPECT_FLOAT_EQ(maxY, 10.0f);
        EXPECT_EQ(qr.stateFlags & Shape::State_OutlineDirty, 0);
    }
}

TEST(QrCodeShape, PayloadEndsAtTheFirstZeroByte)
{
    QrCodeShape cut, whole;
    cut.halfWidth = whole.halfWidth = cut.halfHeight = whole.halfHeight = 5.0f;
    // The explicit length keeps the zero byte and the tail in the array. Without it the
    // constructor would stop at the zero and both shapes would hold the same payload.
    cut.payload = QByteArray("abc\0def", 7);
    whole.payload = QByteArray("abc");
    EXPECT_EQ(SquareCentres(*cut.OutlinePath()), SquareCentres(*whole.OutlinePath()));
}

TEST(QrCodeShape, BadInputLeavesADefinedOutline)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // 8000 digits exceed the 7089 that the largest symbol holds at the lowest level. 2000 bytes
    // would fit at that level but not at level 3, which holds 1273. Sizes that are zero or not a
    // number give no squares even though the payload encodes.
    const struct {
        const char *name;
        QByteArray payload;
        qint32 level;
        float hw, hh;
        bool squares;
    } cases[] = {
        {"too long for any symbol", QByteArray(8000, '7'), 0, 5, 5, false},
        {"binary over the high-level capacity", QByteArray(2000, 'x'), 3, 5, 5, false},
        {"invalid UTF-8 goes in as bytes", QByteArray("\xff\xfe\x80z"), 1, 5, 5, true},
        {"zero width", QByteArray("a"), 1, 0, 5, false},
        {"zero size", QByteArray("a"), 1, 0, 0, false},
        {"not a number", QByteArray("a"), 1, nan, 5, false},
        {"negative size mirrors", QByteArray("a"), 1, -5, 5, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QrCodeShape qr;
        qr.halfWidth = c.hw;
        qr.halfHeight = c.hh;
        qr.payload = c.payload;
        qr.errorCorrection = c.level;
        qr.SetXForm(XForm::FromTranslation({3.0f, 4.0f}));
        PathShape *path = qr.OutlinePath();
        ASSERT_NE(path, nullptr);
        // Failure still returns a path object, only an empty one, so callers can use the pointer
        // without a separate error check.
        EXPECT_EQ(!path->prims.isEmpty(), c.squares);
        if (!c.squares) {
            EXPECT_TRUE(path->verts.isEmpty());
            if (std::isfinite(c.hw)) { // bounds still from the corners
                const Rect2 b = qr.Bounds();
                // The translation moves the box: hw 5 gives 3 - 5 = -2, and zero width gives 3.
                // The box does not depend on the squares, so a failed encoding keeps its place.
                EXPECT_FLOAT_EQ(b.x, 3.0f - std::fabs(c.hw));
                EXPECT_FLOAT_EQ(b.y, 4.0f - c.hh);
            }
        }
    }
    // A payload that fits again after a failure brings the squares back.
    QrCodeShape qr;
    qr.halfWidth = qr.halfHeight = 5.0f;
    qr.SetPayload(QByteArray(8000, '7'));
    EXPECT_TRUE(qr.OutlinePath()->prims.isEmpty());
    qr.SetPayload("ok");
    // No level was set on this shape, so MEDIUM here also pins the default.
    EXPECT_EQ(SquareCentres(*qr.OutlinePath()),
              ExpectedCentres("ok", QrCode::Ecc::MEDIUM, 5, 5, false, false));
}

TEST(QrCodeShape, SettersClampAndRebuild)
{
    // The setter clamps to 0..3, unlike a stored out-of-range value, which encodes as medium: 7
    // becomes 3 here, not 1.
    const std::pair<qint32, qint32> levels[] = {{7, 3}, {-2, 0}, {2, 2}};
    for (const auto &l : levels) {
        QrCodeShape qr;
        qr.SetErrorCorrection(l.first);
        EXPECT_EQ(qr.errorCorrection, l.second);
    }
    QrCodeShape qr;
    qr.halfWidth = qr.halfHeight = 8.0f;
    qr.SetPayload("first");
    const auto first = SquareCentres(*qr.OutlinePath());
    EXPECT_EQ(first, ExpectedCentres("first", QrCode::Ecc::MEDIUM, 8, 8, false, false));
    qr.SetErrorCorrection(3);
    // The bit has to be read before the next OutlinePath call, because building the outline clears
    // it.
    EXPECT_NE(qr.stateFlags & Shape::State_OutlineDirty, 0);
    EXPECT_EQ(SquareCentres(*qr.OutlinePath()),
              ExpectedCentres("first", QrCode::Ecc::HIGH, 8, 8, false, false));
    qr.SetPayload("second");
    EXPECT_EQ(SquareCentres(*qr.OutlinePath()),
              ExpectedCentres("second", QrCode::Ecc::HIGH, 8, 8, false, false));
}

TEST(QrCodeShape, VariablePayloadEncodesTheRecordOnlyWhileEvaluated)
{
    VariableTextData &data = VariableTextData::Global();
    // The rows and the current index are global, so they are saved here and put back at the end.
    // The checks in between are all EXPECT, which carries on after a failure, so the restore is
    // reached.
    const auto savedRows = data.rows;
    const int savedCurrent = data.current;
    data.rows = {{QStringLiteral("r0")}, {QStringLiteral("r1")}, {QStringLiteral("r2")}};
    data.current = 1;
    QrCodeShape qr;
    qr.halfWidth = qr.halfHeight = 6.0f;
    qr.SetPayload("id=%0");
    qr.SetVariable(true);
    qr.SetVariableOffset(1);
    EvaluateVariableText = true;
    // Row 1 is current and the offset adds 1, so %0 takes column 0 of row 2.
    EXPECT_EQ(SquareCentres(*qr.OutlinePath()),
              ExpectedCentres("id=r2", QrCode::Ecc::MEDIUM, 6, 6, false, false));
    EvaluateVariableText = false;
    // Flipping the global flag does not touch the shape, so setting the same offset again stands
    // in for the mark that makes the outline rebuild.
    qr.SetVariableOffset(1); // the project marks variable shapes when evaluation changes
    EXPECT_EQ(SquareCentres(*qr.OutlinePath()),
              ExpectedCentres("id=%0", QrCode::Ecc::MEDIUM, 6, 6, false, false));
    data.rows = savedRows;
    data.current = savedCurrent;
}

TEST(QrCodeShape, OutlineTakesTheTransformAndGivesTheBounds)
{
    QrCodeShape qr;
    qr.halfWidth = 10.0f;
    qr.halfHeight = 10.0f;
    qr.payload = "bounds";
    qr.SetXForm(XForm::FromTranslation({50.0f, -20.0f}));
    PathShape *path = qr.OutlinePath();
    const XForm full = qr.FullTransform();
    EXPECT_FLOAT_EQ(path->xform.Map({0, 0}).x, full.Map({0, 0}).x);
    EXPECT_FLOAT_EQ(path->xform.Map({0, 0}).y, full.Map({0, 0}).y);
    const Rect2 b = qr.Bounds();
    EXPECT_NEAR(b.x, 40.0f, 1e-4f);
    EXPECT_NEAR(b.y, -30.0f, 1e-4f);
    EXPECT_NEAR(b.width, 20.0f, 1e-4f);
    EXPECT_NEAR(b.height, 20.0f, 1e-4f);

    // Moving the shape carries the built outline along without a rebuild.
    qr.SetXForm(XForm::FromTranslation({0.0f, 0.0f}));
    // The pointer from before the move is read without another OutlinePath call, so SetXForm
    // itself must have updated the path.
    EXPECT_FLOAT_EQ(path->xform.Map({0, 0}).x, 0.0f);

    // Clicks hit near a module edge only: the top-left finder's outer edge, not far away.
    const float m = 20.0f / 21.0f;
    // The payload is short enough for a symbol of 21 modules, so the point is halfway along the
    // top edge of the first module, at x = -9.524.
    EXPECT_TRUE(qr.HitTestPoint({-10.0f + 0.5f * m, 10.0f}, 0.05f, nullptr, true));
    EXPECT_FALSE(qr.HitTestPoint({-30.0f, 30.0f}, 0.05f, nullptr, true));

    QVector<SnapPoint> snaps;
    qr.FindSnapPoints({-10.0f, 10.0f}, 2.0f, snaps, -1);
    EXPECT_TRUE(snaps.isEmpty());
}

TEST(QrCodeShape, CloneStartsWithoutAnOutlineAndRebuildsTheSameSquares)
{
    QrCodeShape qr;
    qr.halfWidth = 12.0f;
    qr.halfHeight = 7.0f;
    qr.payload = "clone me";
    qr.errorCorrection = 2;
    // The source outline is built first; otherwise the null check on the copy would prove nothing.
    const auto squares = SquareCentres(*qr.OutlinePath());
    std::unique_ptr<QrCodeShape> copy(static_cast<QrCodeShape *>(qr.Clone()));
    EXPECT_EQ(copy->outline, nullptr);
    EXPECT_EQ(copy->errorCorrection, 2);
    EXPECT_EQ(SquareCentres(*copy->OutlinePath()), squares);
    EXPECT_NE(copy->outline, qr.outline);
}

TEST(QrCodeShape, OutputBoundsAreTheCornersOnAnOutputLayer)
{
    QrCodeShape qr;
    qr.halfWidth = 4.0f;
    qr.halfHeight = 3.0f;
    qr.payload = "out";
    Rect2 rect;
    bool found = false;
    qr.AddOutputBounds(XForm::Identity, rect, found, false, false);
    EXPECT_FALSE(found); // no cut setting

    CutSetting layer;
    qr.cutSetting = &layer;
    qr.SetXForm(XForm::FromScale(2.0f));
    qr.AddOutputBounds(XForm::FromTranslation({1, 1}), rect, found, false, false);
    ASSERT_TRUE(found);
    // The shape's own scale applies before the passed transform: x runs from -8 to 8, then from -7
    // to 9, which gives width 16.
    EXPECT_NEAR(rect.x, -7.0f, 1e-4f);
    EXPECT_NEAR(rect.y, -5.0f, 1e-4f);
    EXPECT_NEAR(rect.width, 16.0f, 1e-4f);
    EXPECT_NEAR(rect.height, 12.0f, 1e-4f);
    // The layer is declared after the shape and so destroyed first; clearing the pointer keeps the
    // shape from holding a dangling one during its own destruction.
    qr.cutSetting = nullptr;
}
