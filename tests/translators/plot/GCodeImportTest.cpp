#include "core/shapes/PathShape.h"
#include "tests/translators/ImportTestEnv.h"
#include "translators/plot/GCodeTranslator.h"

#include <QFile>

#include <gtest/gtest.h>

#include <cmath>

#include <memory>

using namespace kxtest;

namespace {

std::unique_ptr<PathShape> ImportGCode(const QByteArray &text)
{
    GCodeTranslator t;
    return std::unique_ptr<PathShape>(static_cast<PathShape *>(t.Import(text.constData(), text.size())));
}

// Each primitive as "x0,y0-x1,y1".
QStringList Segments(const PathShape *p)
{
    QStringList out;
    if (!p)
        return out;
    for (const Prim &pr : p->prims.Data()) {
        const Point2 a = p->verts[pr.start].pos, b = p->verts[pr.end].pos;
        out << QStringLiteral("%1,%2-%3,%4").arg(a.x).arg(a.y).arg(b.x).arg(b.y);
    }
    return out;
}

} // namespace

TEST(GCodeImport, ProgramsAndWhatTheyBurn)
{
    ImportEnv env;
    const struct {
        const char *program;
        QStringList segments;
    } cases[] = {
        // Millimetres until a G20 says otherwise; inches where it does.
        {"G21\nM3 S500\nG1 X10 Y0\n", {"0,0-10,0"}},
        {"M3 S500\nG1 X10 Y0\n", {"0,0-10,0"}},
        {"G20\nM3 S500\nG1 X10 Y0\n", {"0,0-254,0"}},
        {"G20\nG21\nM3 S500\nG1 X10\n", {"0,0-10,0"}},
        // Laser off, zero power, modal zero power.
        {"G1 X10 S500\nM3\nG1 X20\n", {"10,0-20,0"}},
        {"M3\nG1 X10 S0\nG1 X20\n", {}},
        // Relative moves share the middle vertex.
        {"G21\nG91\nM3 S100\nG1 X5\nG1 X5\n", {"0,0-5,0", "5,0-10,0"}},
        // Per-step power lists.
        {"G21\nM3\nG1 X40 S0:100:100:0\nG1 X50\n", {"10,0-30,0"}},
        {"M3 S10\nG1 X40 S100:0:100:100\n", {"0,0-10,0", "20,0-40,0"}},
        // The next line starts where an arc ends; an arc with the laser off moves only.
        {"M3 S100\nG1 X5\nG2 X10 Y10 I5 J0\nG1 X5 Y5\n", {"0,0-5,0", "5,0-10,10", "10,10-5,5"}},
        {"M3 S0\nG3 X10 Y10 R10\nS100 G1 X0\n", {"10,10-0,10"}},
        // Fan commands switch the laser only in a Marlin or LinuxCNC dialect.
        {"; Marlin\nM106\nG1 X5 S100\nM107\nG1 X9\n", {"0,0-5,0"}},
        {"; Smoothieware Marlin\nM106\nG1 X5 S100\n", {}},
        {"; Bounds: X0 Y0\n; Marlin\nM106\nG1 X5 S100\n", {}},
        // Words in lower case are read; parentheses end the words read; N words are ignored.
        {"M3 S100\ng1 x10\n", {"0,0-10,0"}},
        {"m3 s100\ng91 g1 x5 y5\nm5\ng1 x5\n", {"0,0-5,5"}},
        {"M3 S100\nN10 G1 X10\n", {"0,0-10,0"}},
        {"M3 S100\nG1 X10 (note) Y5\n", {"0,0-10,0"}},
        // Line ends.
        {"M3 S100\rG1 X10\rG1 Y10\r", {"0,0-10,0", "10,0-10,10"}},
        {"M3 S100\r\nG1 X10\r\n\r\nG1 Y10\r\n", {"0,0-10,0", "10,0-10,10"}},
        // Garbage numbers end the line only.
        {"M3 S100\nG1 X1e+e+\nG1 X3\n", {"0,0-3,0"}},
        // Blanks inside words are passed over, as GRBL passes them over; a blank before
        // anything but a digit or a point ends the number.
        {"M 3 S 500\nG 1 X 40 Y 5\n", {"0,0-40,5"}},
        {"M3 S100\nG1 X 1 0 Y- 5\n", {"0,0-10,-5"}},
        {"M3 S100\ng 1 x 10 e5\n", {"0,0-10,0"}},
        {"M3 S100\nG1 X10\t Y 2 .5\n", {"0,0-10,2.5"}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Segments(ImportGCode(c.program).get()), c.segments) << c.program;
}

// A square drawn with some lines in lower case, as controllers read it: every side in place,
// the laser switched off by the lower-case m5.
TEST(GCodeImport, LowerCaseLinesKeepTheirPlace)
{
    ImportEnv env;
    QFile f(QStringLiteral(KX_TEST_DATA_DIR "/lower_case_square.gcode"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(Segments(ImportGCode(f.readAll()).get()),
              QStringList({"0,0-10,0", "10,0-10,10", "10,10-0,10", "0,10-0,0"}));
}

TEST(GCodeImport, SharedVerticesEmptyResultsAndLayer)
{
    ImportEnv env;
    auto path = ImportGCode("G91\nM3 S100\nG1 X5\nG1 X5\nM5\nG1 X5\nM3\nG1 X5\n");
    ASSERT_TRUE(path);
    EXPECT_EQ(path->verts.size(), 5); // 0, 5, 10 then a gap: 15, 20
    EXPECT_EQ(path->prims.size(), 3);
    EXPECT_EQ(path->cutSetting, CutSettingForLayer(0, false));
    EXPECT_FALSE(ImportGCode(""));
    EXPECT_FALSE(ImportGCode("G0 X10\nG1 X20\n"));
    // More than 16 power values keep the first 16.
    QByteArray many = "M3\nG1 X17 S1";
    for (int i = 0; i < 20; ++i)
        many += ":1";
    path = ImportGCode(many + "\n");
    ASSERT_TRUE(path);
    EXPECT_EQ(Segments(path.get()), QStringList({"0,0-17,0"}));
}

namespace {

// The path flattened finely: its points in order.
std::vector<Point2> Trace(PathShape *p)
{
    std::vector<Point2> out;
    std::unique_ptr<PathShape> flat(p->ToFlatPath(0.001f, XForm::Identity));
    for (int i = 0; i < flat->prims.size(); ++i) {
        if (out.empty() || !(out.back() == flat->StartPoint(i)))
            out.push_back(flat->StartPoint(i));
        out.push_back(flat->EndPoint(i));
    }
    return out;
}

} // namespace

// G2 and G3 are traced in every form the controllers take: centre offsets, a radius of
// either sign, inch units and relative coordinates; each arc ends where the program says.
TEST(GCodeImport, ArcsFollowTheirCircles)
{
    ImportEnv env;
    const struct {
        const char *program;
        Point2 centre;
        float radius;
        Point2 end;
        Point2 through; // a point of the arc that the chord does not meet
    } cases[] = {
        {"M3 S100\nG0 X10 Y0\nG2 X0 Y-10 I-10 J0\n", {0, 0}, 10, {0, -10}, {7.0711f, -7.0711f}},
        {"M3 S100\nG0 X10 Y0\nG3 X0 Y10 I-10 J0\n", {0, 0}, 10, {0, 10}, {7.0711f, 7.0711f}},
        // R: positive takes the short way, negative the long way round.
        {"M3 S100\nG0 X10 Y0\nG3 X0 Y10 R10\n", {0, 0}, 10, {0, 10}, {7.0711f, 7.0711f}},
        {"M3 S100\nG0 X10 Y0\nG3 X0 Y10 R-10\n", {10, 10}, 10, {0, 10}, {10, 0}},
        {"M3 S100\nG0 X10 Y0\nG2 X0 Y10 R10\n", {10, 10}, 10, {0, 10}, {2.9289f, 2.9289f}},
        {"M3 S100\nG0 X10 Y0\nG2 X0 Y10 R-10\n", {0, 0}, 10, {0, 10}, {0, -10}},
        // Inches scale the offsets too; relative mode moves the end, not the centre offset.
        {"G20\nM3 S100\nG0 X1 Y0\nG3 X0 Y1 I-1 J0\n", {0, 0}, 25.4f, {0, 25.4f}, {17.96f, 17.96f}},
        {"M3 S100\nG0 X10 Y0\nG91\nG3 X-10 Y10 I-10 J0\n", {0, 0}, 10, {0, 10}, {7.0711f, 7.0711f}},
        // Start and end alike: a full circle.
        {"M3 S100\nG0 X10 Y0\nG2 X10 Y0 I-10 J0\n", {0, 0}, 10, {10, 0}, {-10, 0}},
        {"M3 S100\nG0 X10 Y0\nG3 I-10\n", {0, 0}, 10, {10, 0}, {0, -10}},
    };
    for (const auto &c : cases) {
        auto path = ImportGCode(c.program);
        ASSERT_TRUE(path) << c.program;
        const std::vector<Point2> points = Trace(path.get());
        ASSERT_GE(points.size(), 3u) << c.program;
        EXPECT_NEAR(points.back().x, c.end.x, 1e-3) << c.program;
        EXPECT_NEAR(points.back().y, c.end.y, 1e-3) << c.program;
        float nearest = 1e9f;
        for (const Point2 &p : points) {
            EXPECT_NEAR(Point2::Length(p - c.centre), c.radius, 0.01f) << c.program;
            nearest = std::min(nearest, float(Point2::Length(p - c.through)));
        }
        EXPECT_LT(nearest, 0.05f) << c.program;
    }
    // An R too short for the chord, or no centre at all: straight to the end point.
    EXPECT_EQ(Segments(ImportGCode("M3 S100\nG2 X30 R5\nG2 X40\n").get()),
              QStringList({"0,0-30,0", "30,0-40,0"}));
}

// Arcs in the ZX (G18) and YZ (G19) planes stand on the XY plane: their shadow is a line,
// which runs out to the arc's extreme and back where the arc passes it.
TEST(GCodeImport, ArcsInOtherPlanesLeaveTheirShadow)
{
    ImportEnv env;
    // Seen from +Y, G2 in the ZX plane turns from X10 Z0 about Z-10 down through X0 first.
    EXPECT_EQ(Segments(ImportGCode("M3 S100\nG18\nG1 X10\nG2 X10 Z0 K-10\n").get()),
              QStringList({"0,0-10,0", "10,0-0,0", "0,0-20,0", "20,0-10,0"}));
    EXPECT_EQ(Segments(ImportGCode("M3 S100\nG18\nG0 X10\nG2 X-10 Z0 I-10\n").get()),
              QStringList({"10,0--10,0"}));
    // From X10 Z0 about X0 Z0 through X-10 to X10 again on the other side.
    EXPECT_EQ(Segments(ImportGCode("M3 S100\nG18\nG0 X10\nG2 X10 Z0 I-10\n").get()),
              QStringList({"10,0--10,0", "-10,0-10,0"}));
    EXPECT_EQ(Segments(ImportGCode("M3 S100\nG19\nG0 Y10\nG3 Y0 Z10 J-10\n").get()),
              QStringList({"0,10-0,0"}));
    // Back in G17 the arcs are circles again.
    auto path = ImportGCode("M3 S100\nG19\nG17\nG0 X10\nG3 X0 Y10 I-10\n");
    ASSERT_TRUE(path);
    EXPECT_EQ(path->prims[0].kind, PRIM_CUBIC);
}

// Arcs whose circle reaches beyond what the design can hold (a radius or a centre offset of
// 3e38, the offset in inches, a circle of 1e38 whose flattening would overflow, as the fuzzer
// found) are left out with the note for numbers too large, and so are lines to 3e38; the
// position still moves to an arc's end, and nothing that arrives holds a number that is not
// finite.
TEST(GCodeImport, ArcsPastTheFloatRangeAreLeftOutWithANote)
{
    ImportEnv env;
    QFile f(QStringLiteral(KX_TEST_DATA_DIR "/huge_arcs.gcode"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const auto path = ImportGCode(f.readAll());
    ASSERT_TRUE(path);
    EXPECT_EQ(Segments(path.get()),
              QStringList({QStringLiteral("0,0-5,0"), QStringLiteral("9,0-6,0"),
                           QStringLiteral("25.4,0-9,5")}));
    for (const Vert &v : path->verts.Data())
        for (const float n : {v.pos.x, v.pos.y, v.in.x, v.in.y, v.out.x, v.out.y})
            EXPECT_TRUE(std::isfinite(n));
    const Rect2 b = path->Bounds();
    EXPECT_TRUE(std::isfinite(b.x) && std::isfinite(b.y) && std::isfinite(b.width)
                && std::isfinite(b.height));
    ASSERT_EQ(ImportEnv::Messages().size(), 1);
    EXPECT_EQ(ImportEnv::Messages()[0],
              QStringLiteral("G-code import|7 move(s) were left out: their numbers are too large "
                             "for the design."));
}

// G and M words beyond any code (beyond int) select nothing: the modes in force stay.
TEST(GCodeImport, CodesBeyondTheIntRangeSelectNothing)
{
    ImportEnv env;
    QFile f(QStringLiteral(KX_TEST_DATA_DIR "/huge_codes.gcode"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const auto path = ImportGCode(f.readAll());
    EXPECT_EQ(Segments(path.get()),
              QStringList({QStringLiteral("0,0-1,0"), QStringLiteral("1,0-5,0"),
                           QStringLiteral("5,0-9,0"), QStringLiteral("9,0-2,0")}));
}

// A move that only the unit conversion takes past the float range (3e38 inches) is left out
// with a note; the path goes on from where it was.
TEST(GCodeImport, MovesPastTheFloatRangeAreLeftOutWithANote)
{
    ImportEnv env;
    QFile f(QStringLiteral(KX_TEST_DATA_DIR "/huge_inches.gcode"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const auto path = ImportGCode(f.readAll());
    EXPECT_EQ(Segments(path.get()),
              QStringList({QStringLiteral("0,0-25.4,0"), QStringLiteral("25.4,0-50.8,0")}));
    ASSERT_EQ(ImportEnv::Messages().size(), 1);
    EXPECT_TRUE(ImportEnv::Messages()[0].startsWith(QStringLiteral("G-code import|1 move(s)")))
        << ImportEnv::Messages()[0].toStdString();
}
