// G-code job text and its line writers.
#include "CoreGui/laser/JobOptions.h"
#include "CoreGui/laser/Protocol_GCode.h"
#include "core/base/DisplayUnits.h"
#include "core/device/DeviceProfile.h"
#include "core/document/CutSetting.h"
#include "core/shapes/PathShape.h"
#include "jobs/CutPlan.h"
#include "tests/CoreGui/laser/GCodeTestShapes.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>

#include <vector>

namespace {

using kxtest::SetFinishAtZero;
using kxtest::SetSquareCutLayer;
using kxtest::Square;

} // namespace

TEST(GCodeJobOutput, GrblSquareJobIsWrittenLineForLine)
{
    SetDisplayUnits(0);
    // The first line of the job quotes the application version, so it has to be fixed before the
    // job is built.
    QCoreApplication::setApplicationVersion(QStringLiteral("1.6.03"));
    DeviceProfile profile;
    SetFinishAtZero(profile);
    Protocol_GRBL grbl;
    grbl.SetDeviceProfile(&profile);
    grbl.LoadDeviceSettings();
    CutSetting layer;
    SetSquareCutLayer(layer);
    std::unique_ptr<PathShape> square(Square(&layer, 10, 10, 10));
    JobOptions options;
    // With 2 the job is written in absolute coordinates, which is why the expected text has G90
    // and the square's own X10Y10. The default value starts from the current position instead.
    options.startFrom = 2;
    QByteArray out;
    grbl.BuildJobFromShapes({square.get()}, options, out);
    const char *expected =
        "; KerfXpert 1.6.03\n"
        "; GRBL device profile, absolute coords\n"
        "; Bounds: X10 Y10 to X20 Y20\n"
        "G00 G17 G40 G21 G54\n"
        "G90\n"
        "M4\n"
        "; Cut @ 10 mm/sec, 50% power\n"
        "M9\n"
        "G0 X10Y10\n"
        "; Layer C00\n"
        "G1 X20S500F600\n"
        "G1 Y20\n"
        "G1 X10\n"
        "G1 Y10\n"
        "M9\n"
        "G1 S0\n"
        "M5\n"
        "G90\n"
        "; return to user-defined finish pos\n"
        "G0 X0Y0\n"
        "M2\n";
    EXPECT_EQ(out.toStdString(), std::string(expected));

    // The same job handed over as a built plan.
    CutPlan plan;
    // After release() the pointer square is null and the test no longer deletes the shape; the
    // plan holds it from here on.
    plan.output.push_back(square.release());
    QByteArray fromPlan;
    // The same protocol object writes the second job, so this also checks that nothing is carried
    // over from the first. If the last feed were still remembered as 600, the F600 word would be
    // missing here.
    ASSERT_TRUE(grbl.GenerateCuts(&plan, options, fromPlan, false));
    EXPECT_EQ(fromPlan.toStdString(), std::string(expected));
}

// Ties round away from zero: 1.25 is exact in binary, so with one decimal it is a true tie and
// gives 1.3, and -1.25 gives -1.3. 2.9996 rounds up to 3.000 and loses its zeros and point. A
// negative value that rounds to nothing keeps its sign, as "-0". The compact form drops the zero
// before the point.
TEST(GCodeJobOutput, NumbersAreRoundedWithoutTrailingZeros)
{
    struct Case { float x; int decimals; bool compact; const char *text; };
    const Case cases[] = {
        {10.0f, 3, false, "10"},   {2.9996f, 3, false, "3"},  {1.25f, 1, false, "1.3"},
        {-1.25f, 1, false, "-1.3"}, {0.05f, 3, false, "0.05"}, {0.05f, 3, true, ".05"},
        {-0.5f, 3, false, "-0.5"}, {-0.5f, 3, true, "-.5"},   {-0.0004f, 3, false, "-0"},
        {0.0f, 3, false, "0"},
    };
    for (const Case &c : cases) {
        Protocol_GRBL p;
        p.compactNumbers = c.compact;
        QByteArray out;
        p.AppendNumber(c.x, c.decimals, out);
        EXPECT_EQ(out, QByteArray(c.text)) << c.x;
    }
}

TEST(GCodeJobOutput, MovesWriteOnlyWhatChanged)
{
    SetDisplayUnits(0);
    Protocol_GRBL p;
    p.relativeMode = false;
    p.currentX = p.currentY = 0.0;
    // No job has been started to prepare this state, so it is set by hand. No real feed, power or
    // motion kind equals -1, which makes the first move write all its words.
    p.lastFeed = p.lastPower = -1.0f;
    p.motionKind = -1;
    p.currentSpeed = 10.0f;
    p.currentPower = 20.0f;
    QByteArray out;
    p.WriteMove(1, {5, 5}, out, false, 0, false);
    EXPECT_EQ(out, QByteArray("G1 X5Y5S200F600\n"));
    out.clear();
    p.WriteMove(1, {5, 5}, out, false, 0, false); // same point
    // A step of 0.002 mm writes nothing and must also leave the remembered position at 5. Had it
    // moved on to 5.002, the next target 5.003 would be just 0.001 away and be dropped too, and a
    // row of tiny steps would get lost.
    p.WriteMove(1, {5.002f, 5}, out, false, 0, false);
    EXPECT_EQ(out, QByteArray());
    p.WriteMove(1, {5.003f, 5}, out, false, 0, false);
    EXPECT_EQ(out, QByteArray("G1 X5.003\n"));
    out.clear();
    // With this mapping the axes are swapped and negated: the target's x of 1 comes out as Y-1 and
    // its y of 2 as X-2.
    p.SetJogAxisMapping(true, true);
    p.WriteMove(0, {1, 2}, out, false, 0, true);
    EXPECT_EQ(out, QByteArray("G0 Y-1X-2\n"));

    Protocol_GRBL_LPC lpc; // modal motion words
    lpc.relativeMode = false;
    lpc.currentX = lpc.currentY = 0.0;
    lpc.motionKind = -1;
    out.clear();
    lpc.WriteMove(1, {1, 0}, out, false, 0, false);
    lpc.WriteMove(1, {2, 0}, out, false, 0, false);
    // Feed and power of this object are left at their defaults, so only the start and the end of
    // the text are compared. The second line has no G1 because the motion kind is unchanged,
    // whereas the GRBL writer above repeats it.
    EXPECT_TRUE(out.startsWith("G1 X1")) << out.constData();
    EXPECT_TRUE(out.endsWith("\nX2\n")) << out.constData();
}

// Each writer gets the same request, 50% power for 200 ms. GRBL reads the P of G4 in seconds and
// Marlin in milliseconds, so a mixed-up unit would make the dwell wrong by a factor of 1000.
TEST(GCodeJobOutput, PierceDwellUnitsFollowTheDialect)
{
    SetDisplayUnits(0);
    Protocol_GRBL grbl;
    Protocol_Marlin marlin;
    Protocol_Smoothie smoothie;
    QByteArray g, m, s;
    grbl.WritePierce(50, 200, g);
    marlin.WritePierce(50, 200, m);
    smoothie.WritePierce(50, 200, s);
    EXPECT_TRUE(g.contains("G4 P0.2\n")) << g.constData();
    EXPECT_TRUE(m.contains("G4 P200\n")) << m.constData();
    // Here the wait is made of two tiny Z moves that cancel out. F6 is 6 mm/min or 0.1 mm/s, so
    // 0.01 mm up and 0.01 mm back take 0.1 s each, 200 ms together. The power scale is 1, hence
    // S0.5.
    EXPECT_TRUE(s.contains("G1 Z0.01 F6 S0.5\nG1 Z-0.01 F6 S0.5\n")) << s.constData();
}

TEST(GCodeJobOutput, OpenPathPassesAlternateAndStartFromCurrentPositionReturns)
{
    SetDisplayUnits(0);
    Protocol_GRBL grbl;
    CutSetting layer;
    layer.name = QStringLiteral("C01");
    layer.Primary().speed = 10.0f;
    layer.Primary().maxPower = 10.0f;
    // An odd number of passes over an open line ends at its far end: out, back, out. That is what
    // makes the return move of X-10 necessary.
    layer.Primary().numPasses = 3;
    layer.Primary().runBlower = false;
    PathShape line;
    line.AddLine({0, 0}, {10, 0});
    line.cutSetting = &layer;
    JobOptions options; // from the current position
    QByteArray out;
    grbl.BuildJobFromShapes({&line}, options, out);
    const QByteArray body = out.mid(out.indexOf("; Layer C01 Pass 1 of 3"));
    EXPECT_TRUE(body.contains("; Layer C01 Pass 1 of 3\nG1 X10S100F600\n"
                              "; Layer C01 Pass 2 of 3\nG1 X-10\n"
                              "; Layer C01 Pass 3 of 3\nG1 X10\n")) << body.constData();
    EXPECT_TRUE(out.contains("; return to starting pos\nG0 X-10Y0\n")) << out.constData();
    // The return move is a distance, not a position. A G90 before it would send the head to the
    // absolute X-10.
    EXPECT_FALSE(body.contains("G90"));
}

TEST(GCodeJobOutput, MarlinJobUsesFanPowerWordsAndRapidFeeds)
{
    SetDisplayUnits(0);
    DeviceProfile profile;
    profile.Settings[QStringLiteral("EnableUserFinish")] = true;
    Protocol_Marlin marlin;
    marlin.SetDeviceProfile(&profile);
    marlin.LoadDeviceSettings();
    // Set after LoadDeviceSettings, so that loading cannot replace it. 100 mm/s gives the F6000 on
    // the rapids.
    marlin.rapidSpeed = 100.0f;
    CutSetting layer;
    layer.name = QStringLiteral("C00");
    layer.Primary().speed = 10.0f;
    layer.Primary().maxPower = 50.0f;
    layer.Primary().runBlower = false;
    std::unique_ptr<PathShape> square(Square(&layer, 10, 10, 10));
    JobOptions options;
    options.startFrom = 2;
    QByteArray out;
    marlin.BuildJobFromShapes({square.get()}, options, out);
    // The beam is driven by the fan command M106, whose scale ends at 255, so 50% is S127.5. The
    // rapid carries its own F6000, so the first cut must write F600 again.
    EXPECT_TRUE(out.contains("G21\nG90\n; Cut @ 10 mm/sec, 50% power\nM9\nM106 S0 \nG0 X10 Y10 F6000\n"
                             "; Layer C00\nM106 S127.5\nG1 X20F600\nG1 Y20\nG1 X10\nG1 Y10\n"))
        << out.constData();
    EXPECT_TRUE(out.endsWith("M106 S0\nG90\n; return to user-defined finish pos\nG0 X0 Y0 F6000\n"))
        << out.constData();
}

TEST(GCodeJobOutput, MarlinMoveWordsFollowTheRotaryAndThePowerSyntax)
{
    SetDisplayUnits(0);
    // Rotary scale 2 on a 100 mm circumference; 10 mm/s cuts, 100 mm/s rapids.
    struct Case { bool snap; char rotary; bool relative; int kind; Point2 to; const char *line; };
    // A turning axis counts in degrees, and the feed is shared so that the surface speed stays 10
    // mm/s. For A10 the surface travel is 10 / 360 * 100 = 2.78 mm; with 10 mm in X the path is
    // 10.38 mm, and 600 * 10 / 10.38 gives F578.11. For B20 with Y5 it is 5.56 mm and a path of
    // 7.47 mm, so 600 * 5 / 7.47 gives F401.38. A turn alone is fed in degrees: 600 * 360 / 100 =
    // F2160.
    const Case cases[] = {
        {false, 0, false, 1, {10, 5}, "G1 X10 Y5F600\n"},
        {false, 'A', false, 1, {10, 5}, "G1 X10 A10F578.11\n"}, // rotary feed over the surface
        {true, 0, false, 1, {10, 5}, "G1 X10 Y5F600\n"},
        {true, 'B', false, 1, {10, 5}, "G1 B20 Y5F401.38\n"},   // B turns with X, Y stays Y
        {true, 'B', true, 1, {3, 0}, "G1 B6F2160\n"},            // a turn alone
        {true, 'B', false, 1, {0, 5}, "G1 Y5F600\n"},            // no turn: the plain feed
        {true, 'B', false, 0, {10, 5}, "M05\nG0 B20 Y5 F6000\n"}, // beam off first
        {true, 'Y', false, 1, {10, 5}, "G1 X10 Y10F600\n"},      // a roller on Y is scaled only
    };
    for (const Case &c : cases) {
        Protocol_Marlin marlin;
        Protocol_SnapMaker snap;
        // A reference, so the SnapMaker object keeps its own overrides when used as a Marlin.
        Protocol_Marlin &p = c.snap ? snap : marlin;
        p.rotaryOn = c.rotary != 0;
        p.rotaryLetter = c.rotary ? c.rotary : 'Y';
        p.rotaryScale = c.rotary ? 2.0f : 1.0f;
        p.rotaryCircumference = 100.0f;
        p.relativeMode = c.relative;
        p.currentX = p.currentY = 0.0;
        p.motionKind = 0;
        p.lastFeed = -1.0f;
        p.currentSpeed = 10.0f;
        p.currentPower = p.lastPower = 50.0f; // no power line
        p.rapidSpeed = 100.0f;
        QByteArray out;
        p.WriteMove(c.kind, c.to, out, false, 0, false);
        EXPECT_EQ(out.toStdString(), std::string(c.line)) << c.snap << c.rotary << c.kind;
        // The position is kept in mm, not in rotary units.
        EXPECT_NEAR(p.currentX, c.to.x, 1e-6) << c.line;
        EXPECT_NEAR(p.currentY, c.to.y, 1e-6) << c.line;
        out.clear();
        // The target is a position even in relative mode, where only the written word is a
        // difference, so repeating it is no move. A position kept in rotary units, 20 instead of
        // 10, would make the repeat look like one.
        p.WriteMove(c.kind, c.to, out, false, 0, false);
        EXPECT_TRUE(out.isEmpty()) << c.line;
    }

    // GRBL's 'A' takes 3 decimals and no inch scale; the feed shares the surface speed.
    SetDisplayUnits(2);
    Protocol_GRBL grbl;
    grbl.rotaryOn = true;
    grbl.rotaryLetter = 'A';
    grbl.rotaryScale = 2.0f;
    grbl.rotaryCircumference = 100.0f;
    grbl.relativeMode = false;
    grbl.currentX = grbl.currentY = 0.0;
    grbl.lastFeed = grbl.lastPower = -1.0f;
    grbl.motionKind = 1;
    grbl.currentSpeed = 10.0f;
    grbl.currentPower = 50.0f;
    QByteArray out;
    grbl.WriteMove(1, {10, 5}, out, false, 0, false);
    // X is 10 / 25.4 = 0.394 inch, while A stays at 10 degrees. The feed is the 578.11 of the
    // Marlin case divided by 25.4.
    EXPECT_EQ(out, QByteArray("G1 X0.394A10S500F22.76\n"));
    // The display units are shared by the whole process, so they are put back for the tests that
    // follow. The checks above are EXPECTs, which let a failing test still get here.
    SetDisplayUnits(0);
}

TEST(GCodeJobOutput, MarlinInlinePowerAndScanWords)
{
    SetDisplayUnits(0);
    // From the origin at 10 mm/s and 50% power (S scale 1000); rapids at 100 mm/s.
    struct Step { int kind; bool scan; bool lit; Point2 to; const char *line; };
    struct Case { bool inlinePower; std::vector<Step> steps; };
    const Case cases[] = {
        // The power follows the feed on the line of the move; the beam goes off before a rapid,
        // which carries its feed.
        {true, {{1, false, true, {10, 5}, "G1 X10 Y5F600 I S500\n"},
                {0, false, false, {0, 0}, "M05\nG0 X0 Y0 F6000\n"}}},
        // Scans: lit with the power inline, blank at S0 and, over 1 mm, at the rapid feed.
        {true, {{0, true, true, {10, 0}, "G1 X10 F600 I S500\n"},
                {0, true, false, {20, 0}, "G1 X10 I S0 F6000\n"}}},
        // Without inline power the beam word stands on its own line before the move, and only
        // a change is written again.
        {false, {{1, false, true, {10, 5}, "M106 S500\nG1 X10 Y5F600\n"},
                 {0, true, true, {20, 5}, "G1 X10\n"}}},
    };
    for (const Case &c : cases) {
        // One object runs all steps of a case, so the text of a step depends on the feed, power
        // and position the step before it left behind.
        Protocol_Marlin p;
        p.inlinePower = c.inlinePower;
        p.sScale = 1000.0f;
        p.relativeMode = false;
        p.currentX = p.currentY = 0.0;
        p.motionKind = 0;
        p.lastFeed = p.lastPower = -1.0f;
        p.currentSpeed = 10.0f;
        p.currentPower = 50.0f;
        p.rapidSpeed = 100.0f;
        p.skipWhite = true;
        for (const Step &s : c.steps) {
            QByteArray out;
            // Scan moves take a target position but write the distance to it, although
            // relativeMode is false: from x 10 to x 20 gives X10. A job therefore has to put them
            // between G91 and G90, as the grayscale row below shows.
            if (s.scan)
                p.WriteScanMove(s.lit, s.to, out, false);
            else
                p.WriteMove(s.kind, s.to, out, false, 0, false);
            EXPECT_EQ(out.toStdString(), std::string(s.line)) << c.inlinePower;
        }
    }
}

// A cluster is one straight move cut into equal steps with one power for each. The values go from
// 10 to 10, 20, 20 and, once the step is halved, to 10, 10, 20, 20, 20, 20, 30.
TEST(GCodeJobOutput, ClustersJoinWholeMultiplesOfOneStraightStep)
{
    float v[16];
    int count = 0;
    Point2 unit(0, 0);
    ASSERT_TRUE(AddToCluster(count, v, unit, {1, 0}, {0, 0}, 10, 8));
    ASSERT_TRUE(AddToCluster(count, v, unit, {3, 0}, {1, 0}, 20, 8)); // twice the step
    EXPECT_EQ(count, 3);
    EXPECT_EQ(v[2], 20.0f);
    ASSERT_TRUE(AddToCluster(count, v, unit, {3.5f, 0}, {3, 0}, 30, 8)); // half: all repeat
    EXPECT_EQ(count, 7);
    EXPECT_EQ(unit.x, 0.5f);
    EXPECT_EQ(v[0], 10.0f);
    EXPECT_EQ(v[1], 10.0f);
    EXPECT_EQ(v[6], 30.0f);
    EXPECT_FALSE(AddToCluster(count, v, unit, {4, 0.5f}, {3.5f, 0}, 40, 8)); // not straight
    // The gap is 0.75 against a step of 0.5. A common step of 0.25 would need 7 * 2 + 3 = 17
    // values, far over the limit of 8.
    EXPECT_FALSE(AddToCluster(count, v, unit, {4.25f, 0}, {3.5f, 0}, 40, 8)); // 1.5 steps
    // This fits as the eighth value only because the two refused calls left the count and the step
    // as they were.
    ASSERT_TRUE(AddToCluster(count, v, unit, {4, 0}, {3.5f, 0}, 40, 8));
    EXPECT_FALSE(AddToCluster(count, v, unit, {4.5f, 0}, {4, 0}, 40, 8)); // full
}

TEST(GCodeJobOutput, GrayscaleRowIsWrittenAsOneClusteredLine)
{
    SetDisplayUnits(0);
    Protocol_GRBL grbl;
    grbl.clustering = true;
    CutSetting layer;
    layer.name = QStringLiteral("I00");
    layer.Primary().type = CutType_Image;
    layer.ditherMode = Dither_Grayscale;
    layer.Primary().speed = 10.0f;
    layer.Primary().minPower = 0.0f;
    layer.Primary().maxPower = 100.0f;
    layer.Primary().runBlower = false;
    PathShape row;
    const float powers[] = {0.30f, 0.31f, 0.32f};
    for (int i = 0; i <= 3; ++i) {
        Vert v;
        v.pos = {0.8f * float(i), 0.0f};
        // In an image row, in and out carry the power, and a segment takes it from the vertex at
        // its end. The 0 of the first vertex never shows up in the text.
        v.out = v.in = {i ? powers[i - 1] : 0.0f, 0.0f};
        row.verts.append(v);
        if (i)
            row.prims.append({PRIM_LINE, i - 1, i});
    }
    row.cutSetting = &layer;
    JobOptions options;
    options.startFrom = 2;
    QByteArray out;
    grbl.BuildJobFromShapes({&row}, options, out);
    EXPECT_TRUE(out.contains("; GCode clustering enabled (max 8)\nG4 P1\n")) << out.constData();
    // Three steps of 0.8 mm join into one move of 2.4 mm with a power for each. The range of 0 to
    // 100% leaves the values unscaled, so 0.30 becomes S300. Equal steps are what lets them join.
    EXPECT_TRUE(out.contains("; Layer I00\nG91\nG1 X2.4F600S300:310:320\nG90\n")) << out.constData();
}

TEST(GCodeJobOutput, SnapMakerHeaderCarriesTheLineCountOfTheWholeText)
{
    SetDisplayUnits(0);
    Protocol_SnapMaker snap;
    CutSetting layer;
    layer.Primary().speed = 10.0f;
    layer.Primary().maxPower = 50.0f;
    std::unique_ptr<PathShape> square(Square(&layer, 10, 10, 10));
    JobOptions options;
    options.startFrom = 2;
    QByteArray out;
    snap.BuildJobFromShapes({square.get()}, options, out);
    ASSERT_TRUE(out.startsWith(";Header Start\n;header_type: laser\n;file_total_lines:"));
    // 18 is the length of ";file_total_lines:", so the number starts right after the colon.
    const int at = out.indexOf(";file_total_lines:") + 18;
    const int count = out.mid(at, out.indexOf('\n', at) - at).toInt();
    // The number counts the header's own lines as well, so it depends on the finished text and not
    // just on the moves.
    EXPECT_EQ(count, out.count('\n'));
    EXPECT_TRUE(out.contains(";max_x(mm): 20\n;max_y(mm): 20\n;max_z(mm): 0\n;min_x(mm): 10\n"));
    EXPECT_FALSE(out.contains(";thumbnail:")); // no profile, no bed to draw on

    // With a bed: a PNG of one pixel per millimetre, in Base64, before the header's end.
    DeviceProfile profile;
    profile.Width = 40.0f;
    profile.Height = 30.0f;
    snap.SetDeviceProfile(&profile);
    QByteArray withBed;
    snap.BuildJobFromShapes({square.get()}, options, withBed);
    const int start = withBed.indexOf(";thumbnail: data:image/png;base64,");
    ASSERT_GE(start, 0);
    const int end = withBed.indexOf('\n', start);
    EXPECT_EQ(withBed.mid(end + 1, 12), QByteArray(";Header End\n"));
    // 34 is the length of the prefix searched for above. The Base64 text has to stay on one line,
    // since it is read up to the next line break.
    const QByteArray png = QByteArray::fromBase64(withBed.mid(start + 34, end - start - 34));
    const QImage image = QImage::fromData(png, "PNG");
    EXPECT_EQ(image.size(), QSize(40, 30));
    const int at2 = withBed.indexOf(";file_total_lines:") + 18;
    // The thumbnail adds a line to the header, and the count must include it too.
    EXPECT_EQ(withBed.mid(at2, withBed.indexOf('\n', at2) - at2).toInt(), withBed.count('\n'));
}
