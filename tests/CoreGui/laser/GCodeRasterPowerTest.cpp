// Greyscale rasters built by the job builder and written as G-code, read back by a small
// G-code reader of its own: where the laser is lit, and at what power.
#include "CoreGui/laser/JobOptions.h"
#include "CoreGui/laser/Protocol_GCode.h"
#include "core/base/DisplayUnits.h"
#include "core/device/DeviceProfile.h"
#include "core/document/CutSetting.h"
#include "core/shapes/BitmapShape.h"
#include "jobs/CutBuilder.h"
#include "jobs/CutPlan.h"
#include "jobs/JobProtocolInfo.h"

#include <gtest/gtest.h>

#include <QImage>

#include <cctype>
#include <cmath>

namespace {

// One motion of the machine, as a controller in laser mode runs it: a G1 with the spindle
// on and S above 0 is lit; a G0 never is.
struct Motion
{
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool lit = false;
    double s = 0;
};

std::vector<Motion> Decode(const QByteArray &text)
{
    std::vector<Motion> motions;
    double x = 0, y = 0, s = 0;
    bool relative = false, spindle = false;
    int mode = 0;
    for (QByteArray line : text.split('\n')) {
        const int comment = line.indexOf(';');
        if (comment >= 0)
            line.truncate(comment);
        bool hasX = false, hasY = false, dwell = false;
        double wx = 0, wy = 0;
        for (int i = 0; i < line.size();) {
            const char letter = char(std::toupper(static_cast<unsigned char>(line[i])));
            if (!std::isalpha(static_cast<unsigned char>(letter))) {
                ++i;
                continue;
            }
            int j = i + 1;
            while (j < line.size()
                   && (std::isdigit(static_cast<unsigned char>(line[j])) || line[j] == '.'
                       || line[j] == '-' || line[j] == '+'))
                ++j;
            const double v = line.mid(i + 1, j - i - 1).toDouble();
            i = j;
            switch (letter) {
            case 'G':
                if (v == 0 || v == 1)
                    mode = int(v);
                else if (v == 90)
                    relative = false;
                else if (v == 91)
                    relative = true;
                else if (v == 4)
                    dwell = true;
                break;
            case 'M':
                if (v == 3 || v == 4)
                    spindle = true;
                else if (v == 5 || v == 2)
                    spindle = false;
                break;
            case 'S': s = v; break;
            case 'X': hasX = true, wx = v; break;
            case 'Y': hasY = true, wy = v; break;
            default: break;
            }
        }
        if (dwell || (!hasX && !hasY))
            continue;
        Motion m;
        m.x0 = x, m.y0 = y;
        if (hasX)
            x = relative ? x + wx : wx;
        if (hasY)
            y = relative ? y + wy : wy;
        m.x1 = x, m.y1 = y;
        m.s = s;
        m.lit = mode == 1 && spindle && s > 0;
        motions.push_back(m);
    }
    return motions;
}

} // namespace

// With a minimum power above 0 the white pixels burn at that power, but the lead-out, the
// step to the next row and the lead-in lie outside the image and are never lit.
TEST(GCodeRasterPower, GreyscaleRowsEndingOnWhiteLightNothingOutsideTheImage)
{
    SetDisplayUnits(0);
    // Black, grey and white columns: every row ends (or, run backwards, starts) on white.
    QImage img(10, 4, QImage::Format_ARGB32);
    for (int x = 0; x < 10; ++x) {
        const int g = x < 3 ? 0 : x < 6 ? 128 : 255;
        for (int y = 0; y < 4; ++y)
            img.setPixel(x, y, qRgba(g, g, g, 255));
    }
    img.setDotsPerMeterX(1000);
    img.setDotsPerMeterY(1000);
    struct Case { bool bidir; bool clustering; } cases[] = {
        {false, false}, {true, false}, {false, true}, {true, true}};
    for (const Case &c : cases) {
        CutSetting layer;
        layer.name = QStringLiteral("I00");
        layer.Primary().type = CutType_Image;
        layer.ditherMode = Dither_Grayscale;
        layer.dpi = 25.4f;
        layer.Primary().speed = 10.0f;
        layer.Primary().minPower = 20.0f;
        layer.Primary().maxPower = 80.0f;
        layer.Primary().overscan = true;
        layer.Primary().overscanPercent = 20.0f; // 2 mm at 10 mm/s
        layer.Primary().bidir = c.bidir;
        layer.Primary().runBlower = false;
        BitmapShape bitmap;
        ASSERT_TRUE(bitmap.SetImage(img, false, false, false));
        bitmap.cutSetting = &layer;
        bitmap.Translate({20.0f, 20.0f});
        const Rect2 image = bitmap.Bounds();

        JobProtocolInfo info;
        info.isGCode = true;
        info.supportsOverscan = true;
        JobBuildContext context;
        context.protocol = &info;
        context.workSize = {100, 100};
        CutPlan plan;
        QString error;
        ASSERT_TRUE(CutBuilder::Build(plan, {&bitmap}, {0, 0}, context, XForm::Identity, &error))
            << error.toStdString();

        DeviceProfile profile;
        Protocol_GRBL grbl;
        grbl.SetDeviceProfile(&profile);
        grbl.LoadDeviceSettings();
        grbl.clustering = c.clustering;
        JobOptions options;
        options.startFrom = 2;
        QByteArray out;
        ASSERT_TRUE(grbl.GenerateCuts(&plan, options, out, false));

        const std::vector<Motion> motions = Decode(out);
        const double eps = 0.01;
        int lit = 0, outside = 0;
        double lowest = 1e9;
        for (const Motion &m : motions) {
            const bool in = std::min(m.x0, m.x1) >= image.x - eps
                            && std::max(m.x0, m.x1) <= image.Right() + eps;
            if (!in)
                ++outside;
            if (!m.lit)
                continue;
            ++lit;
            lowest = std::min(lowest, m.s);
            EXPECT_TRUE(in) << c.bidir << c.clustering << " lit from (" << m.x0 << ", " << m.y0
                            << ") to (" << m.x1 << ", " << m.y1 << ") at S" << m.s << "\n"
                            << out.constData();
            EXPECT_GE(m.y0, image.y - eps);
            EXPECT_LE(m.y0, image.y + image.height + eps);
        }
        EXPECT_GT(lit, 0) << out.constData();
        EXPECT_GT(outside, 0) << "the overscan leaves the image";
        // The white columns burn at the minimum power (S 200 of 1000).
        EXPECT_NEAR(lowest, 200.0, 1.0) << out.constData();
    }
}
