// Trace Image and Convert to Bitmap from the window, through their real modal dialogs.
#include "core/prefs/Prefs.h"
#include "geometry/raster/ShapeBitmapRenderer.h"
#include "tests/ui/mainwindow/CommandRig.h"
#include "ui/mainwindow/ConvertController.h"
#include "ui/design/ConvertToBitmapDialog.h"
#include "ui/design/TraceImageDialog.h"

#include <QCheckBox>
#include <QPainter>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Runs a command through its form action, as a click on its menu entry would.
void Trigger(CommandRig &rig, const char *action)
{
    // A missing action fails here but returns from this helper only; the test itself goes on.
    QAction *a = rig.window->findChild<QAction *>(QLatin1String(action));
    ASSERT_NE(a, nullptr) << action;
    // Returns only after the command's modal dialog has closed, so the WhenModal() timer has to be
    // started before.
    a->trigger();
}

// Runs act on the dialog of type D once it is the modal window.
template <class D>
std::unique_ptr<QTimer> WhenModal(std::function<void(D &)> act)
{
    // The caller owns the timer and must keep it in a variable until the command has returned; a
    // discarded result would end the polling and leave the dialog open.
    auto timer = std::make_unique<QTimer>();
    timer->setInterval(5);
    QTimer *t = timer.get();
    QObject::connect(t, &QTimer::timeout, [t, act] {
        // Polls until the modal widget is a D; another dialog, or none, just means waiting for the
        // next tick.
        if (auto *d = qobject_cast<D *>(QApplication::activeModalWidget())) {
            // Stopped before processEvents(), which could otherwise deliver another timeout and
            // run act a second time.
            t->stop();
            QApplication::processEvents();
            act(*d);
        }
    });
    timer->start();
    return timer;
}

// 40 x 20 mm at (100, 50), one pixel a millimetre, a black 10 x 10 square at pixel (10, 5).
BitmapShape *SquarePicture(CommandRig &rig)
{
    auto *bitmap = new BitmapShape;
    QImage image(40, 20, QImage::Format_Grayscale8);
    image.fill(255);
    // The temporary painter ends with this statement, so the drawing is finished before SetImage()
    // gets the image.
    QPainter(&image).fillRect(10, 5, 10, 10, Qt::black);
    bitmap->SetImage(image, false, false, false);
    // Half sizes for 40 x 20 mm: centred on (100, 50), the bitmap covers x 80 to 120 and y 40 to
    // 60.
    bitmap->halfWidth = 20;
    bitmap->halfHeight = 10;
    bitmap->xform = XForm::FromTranslation(Point2(100, 50));
    // The size and transform were written straight into the fields, so this follows the last of
    // them.
    bitmap->InvalidateAll();
    return rig.Add(bitmap);
}

} // namespace

// First cancels the dialog, which must leave the drawing and the stack alone, then accepts it with
// the image kept and with the image deleted. Both rounds use the same bitmap, which the undo
// brings back.
TEST(TraceCommands, TraceImageAddsTheOutlinePlacedOnTheBitmapAsOneStep)
{
    CommandRig rig;
    BitmapShape *bitmap = SquarePicture(rig);
    rig.Select({bitmap});

    auto cancel = WhenModal<TraceImageDialog>([](TraceImageDialog &d) { d.reject(); });
    Trigger(rig, "actionTrace_Image");
    // SquarePicture() leaves no step on the stack either, so the count starts from 0.
    EXPECT_EQ(rig.Steps(), 0);
    EXPECT_EQ(rig.TopLevel(), QVector<Shape *>{bitmap});

    for (bool deleteImage : {false, true}) {
        SCOPED_TRACE(deleteImage);
        rig.Select({bitmap});
        auto accept = WhenModal<TraceImageDialog>([deleteImage](TraceImageDialog &d) {
            d.cbDeleteImageAfterTrace->setChecked(deleteImage);
            d.accept();
        });
        Trigger(rig, "actionTrace_Image");
        EXPECT_EQ(rig.Steps(), 1);
        EXPECT_EQ(rig.Newest(), "Trace Bitmap");
        const QVector<Shape *> top = rig.TopLevel();
        // The traced group alone when the image is deleted, otherwise the bitmap and the group.
        ASSERT_EQ(top.size(), deleteImage ? 1 : 2);
        EXPECT_EQ(top.contains(bitmap), !deleteImage);
        ASSERT_EQ(rig.Selected().size(), 1);
        Shape *group = rig.Selected()[0];
        ASSERT_TRUE(group->IsGroup());
        EXPECT_EQ(static_cast<GroupShape *>(group)->CountDeep(), 1);
        const Rect2 b = group->Bounds();
        // The square starts 10 pixels from the left edge, 80 + 10 = 90. It has 5 free rows both
        // above and below, so y starts at 40 + 5 = 45.
        EXPECT_NEAR(b.x, 90, 1e-3);
        EXPECT_NEAR(b.y, 45, 1e-3);
        EXPECT_NEAR(b.width, 10, 1e-3);
        EXPECT_NEAR(b.height, 10, 1e-3);
        // The choice made in the dialog is kept in the preferences.
        EXPECT_EQ(rig.prefs.DeleteAfterTrace, deleteImage);
        rig.Undo();
        EXPECT_EQ(rig.TopLevel(), QVector<Shape *>{bitmap});
        // Empties the stack so that the next round can expect exactly one step again.
        ProgramUndoStack().Clear();
    }
}

TEST(TraceCommands, ConvertToBitmapRendersWithTheDialogsResolutionAndMode)
{
    CommandRig rig;
    rig.window->Host().Conversions().convertToBitmapDialog = nullptr;
    struct Case
    {
        // Object name of the radio button to click in the dialog.
        const char *mode;
        bool filled;
    } cases[] = {{"rbRender_FillAll", true}, {"rbRender_NoFill", false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mode);
        // Each row starts with an empty stack, so the newest step can only be its own.
        ProgramUndoStack().Clear();
        Shape *square = rig.Square(10, 10, 20);
        rig.Select({square});
        auto act = WhenModal<ConvertToBitmapDialog>([&c](ConvertToBitmapDialog &d) {
            // 127 DPI is 127 / 25.4 = 5 pixels a millimetre, which makes the 20 mm square exactly
            // 100 pixels wide.
            d.sbDPI->setValue(127);
            d.findChild<QRadioButton *>(c.mode)->click();
            d.accept();
        });
        Trigger(rig, "actionConvert_to_Bitmap");
        EXPECT_EQ(rig.Newest(), "Convert shapes to bitmap");
        BitmapShape *bitmap = nullptr;
        for (Shape *s : rig.TopLevel())
            if (s->Type() == Shape::Type_Bitmap)
                bitmap = static_cast<BitmapShape *>(s);
        ASSERT_NE(bitmap, nullptr);
        ASSERT_NE(bitmap->sourceImage, nullptr);
        // 20 mm at 127 DPI.
        EXPECT_EQ(bitmap->sourceImage->width(), 100);
        EXPECT_EQ(bitmap->sourceImage->height(), 100);
        // The middle of the square, far from its outline, so the pixel tells a filled shape from
        // an outlined one.
        const QColor centre = bitmap->sourceImage->pixelColor(50, 50);
        // Without a fill the centre may be transparent, so its value is laid over white first:
        // black with alpha 0 gives 0 * 0 + 255 * 1 = 255, which passes as white.
        if (c.filled)
            EXPECT_LT(centre.value(), 200);
        else
            EXPECT_GT(centre.value() * centre.alphaF() + 255 * (1 - centre.alphaF()), 250);
        // The undo takes the bitmap out and puts the square back, and the square is then removed
        // by hand. The next row's search for a bitmap starts from an empty drawing.
        rig.Undo();
        CurrentProject()->RemoveShape(square, true);
    }
}
