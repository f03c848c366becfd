// The convert-to-bitmap dialog: the resolution limits of a selection, the controls that
// follow each other into the renderer's record, and a resolution that cannot be rendered.
#include "core/document/Project.h"
#include "core/prefs/Prefs.h"
#include "core/shapes/PathShape.h"
#include "geometry/raster/ShapeBitmapRenderer.h"
#include "tests/CoreGui/laser/GCodeTestShapes.h"
#include "tests/support/ScopedSingletons.h"
#include "ui/design/ConvertToBitmapDialog.h"

#include <QDialogButtonBox>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

// Opens the convert dialog on a square of chosen size and checks how its controls, its preview and
// the renderer's record stay in step. Setup() passes the dialog a pointer to the record, and the
// dialog writes each choice straight into it, so the tests read the record without pressing OK.
// Record and square are declared before the dialog and so outlive it. The size of the square
// decides which limit on the resolution applies: the fixed maximum, the image size, or a failed
// rendering.
struct ConvertRig
{
    explicit ConvertRig(float size) : square(kxtest::Square(nullptr, 0, 0, size)) {}
    Prefs prefs;
    kxtest::ScopedPrefs prefsScope{&prefs};
    std::unique_ptr<PathShape> square;
    ShapeBitmapRenderer record;
    ConvertToBitmapDialog dialog;
    void Setup() { dialog.Setup(&record, {square.get()}); }
    bool OkEnabled() { return dialog.buttonBox->button(QDialogButtonBox::Ok)->isEnabled(); }
};

// A started pixel counts as a whole one. At 254 DPI there are 10 pixels per mm, so 20 mm give 200.
int PixelsFor(int dpi, float mm) { return int(std::ceil(float(dpi) / 25.4f * mm)); }

} // namespace

TEST(ConvertToBitmapDialog, MaximumResolutionKeepsTheImageBounded)
{
    // For 600 x 400, 2000 x 10 and 0 x 3000 the longer side decides: 1387, 416 and 277 DPI make it
    // 32764, 32756 and 32717 pixels long. The larger squares are held a little lower, at about
    // 32677 pixels a side.
    struct Case
    {
        float w, h;
        int expected;
    } cases[] = {
        {100, 100, 2000}, {500, 500, 1660}, {1000, 1000, 830}, {600, 400, 1387}, {2000, 10, 416},
        // A straight line has no area: only its length limits it; no size at all, the minimum.
        {100, 0, 2000}, {0, 3000, 277}, {0, 0, 10},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ConvertToBitmapDialog::MaxResolution(c.w, c.h), c.expected) << c.w << " x " << c.h;
}

TEST(ConvertToBitmapDialog, OpensOnTheRecordAndControlsFollowEachOther)
{
    ConvertRig rig(20);
    rig.record.resolution = 254;
    rig.record.renderMode = ShapeBitmapRenderer::NoFill;
    rig.Setup();
    ConvertToBitmapDialog &d = rig.dialog;
    EXPECT_EQ(d.windowType(), Qt::Window);
    EXPECT_FALSE(d.windowFlags() & Qt::WindowContextHelpButtonHint);
    EXPECT_TRUE(d.rbRender_NoFill->isChecked());
    EXPECT_EQ(d.sbDPI->value(), 254);
    EXPECT_EQ(d.sliderDPI->value(), 254);
    EXPECT_EQ(d.sliderDPI->minimum(), 10);
    EXPECT_EQ(d.sbDPI->maximum(), 2000);
    EXPECT_EQ(d.lblDPI_Min->text(), "10");
    EXPECT_EQ(d.lblDPI_Max->text(), "2000");
    EXPECT_EQ(d.RenderedPixmap().width(), PixelsFor(254, 20));

    // The preview is fitted into the view.
    d.resize(400, 500);
    d.show();
    // The fit depends on the real size of the view, so the window has to be on screen before the
    // scene is measured.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    const QRectF shown = d.graphicsView->scene()->sceneRect();
    // Two bounds: the image may not overflow the view, nor be left much smaller than it.
    EXPECT_LE(shown.width(), 0.98 * d.graphicsView->width());
    EXPECT_GT(shown.width(), 0.5 * d.graphicsView->width());

    // Changes the slider first and the spin box afterwards, so the link is checked in both
    // directions, each time with a new rendering.
    d.sliderDPI->setValue(127);
    EXPECT_EQ(d.sbDPI->value(), 127);
    EXPECT_EQ(rig.record.resolution, 127);
    EXPECT_EQ(d.RenderedPixmap().width(), PixelsFor(127, 20));
    d.sbDPI->setValue(508);
    EXPECT_EQ(d.sliderDPI->value(), 508);
    EXPECT_EQ(d.RenderedPixmap().width(), PixelsFor(508, 20));

    d.rbRender_UseCuts->click();
    EXPECT_EQ(rig.record.renderMode, ShapeBitmapRenderer::UseCuts);
    d.rbRender_FillAll->click();
    EXPECT_EQ(rig.record.renderMode, ShapeBitmapRenderer::FillAll);
}

TEST(ConvertToBitmapDialog, RecordModesAndResolutionAreClampedOnOpening)
{
    struct Case
    {
        int mode;
        const char *checked;
    } cases[] = {{0, "rbRender_NoFill"}, {1, "rbRender_FillAll"}, {2, "rbRender_UseCuts"}, {7, "rbRender_FillAll"}};
    for (const Case &c : cases) {
        // 1400 x 1400 mm allows at most 590 DPI.
        ConvertRig rig(1400);
        rig.record.resolution = 1000;
        rig.record.renderMode = c.mode;
        rig.Setup();
        EXPECT_TRUE(rig.dialog.findChild<QRadioButton *>(c.checked)->isChecked()) << c.mode;
        EXPECT_EQ(rig.dialog.sbDPI->value(), 590);
        // The reduced value is also written back to the record, though no control was touched.
        EXPECT_EQ(rig.record.resolution, 590);
    }
}

TEST(ConvertToBitmapDialog, AnUnrenderableResolutionDisablesOkUntilALowerOneRenders)
{
    // The area allows 2000 DPI, more pixels than a bitmap may hold.
    ConvertRig rig(250);
    rig.Setup();
    ConvertToBitmapDialog &d = rig.dialog;
    // Needed for the next step: with a lower maximum the slider could not reach 1800.
    ASSERT_EQ(d.sbDPI->maximum(), 2000);
    EXPECT_TRUE(rig.OkEnabled());
    // 250 mm at 1800 DPI would be 17717 pixels on each side.
    d.sliderDPI->setValue(1800);
    EXPECT_TRUE(d.RenderFailed());
    EXPECT_FALSE(rig.OkEnabled());
    // The value that failed becomes the new upper end of both controls, so higher ones can no
    // longer be chosen.
    EXPECT_EQ(d.sliderDPI->maximum(), 1800);
    EXPECT_EQ(d.sbDPI->maximum(), 1800);
    EXPECT_EQ(d.lblDPI_Max->text(), "1800");
    EXPECT_EQ(d.RenderedPixmap().size(), QSize(1024, 1024)) << "the message image";

    // 100 DPI needs just 985 pixels a side; one successful rendering clears the failure and
    // enables OK again.
    d.sbDPI->setValue(100);
    EXPECT_FALSE(d.RenderFailed());
    EXPECT_TRUE(rig.OkEnabled());
    EXPECT_EQ(rig.record.resolution, 100);
}
