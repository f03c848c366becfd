// Adjust Image on the real window: the dialog opened from the action, edited with its own
// controls, applied as one undo step whose pixels are those of the same edit made directly,
// and a large photo whose preview is computed while the window keeps handling events.
#include "ui/mainwindow/ToolController.h"
#include "core/document/CutLibrary.h"
#include "geometry/raster/ImageScanner.h"
#include "tests/ui/mainwindow/CommandRig.h"
#include "ui/design/AdjustImageDialog.h"
#include "ui/mainwindow/MainForm.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QPushButton>
#include <QElapsedTimer>
#include <QPainter>
#include <QSlider>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <functional>

namespace {

// Pumps the event loop on the calling thread until done() holds or ms has passed. The last call to
// done() after the loop counts a condition met during the final pass, and with ms at 0 it is still
// checked once. A timeout only returns false, so callers wrap it in EXPECT_TRUE where it must fail
// the test.
bool WaitUntil(const std::function<bool()> &done, int ms = 20000)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        if (done())
            return true;
        QApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
    return done();
}

// Draws a diagonal ramp that wraps at 256 (x = 36, y = 2 gives 258, stored as 2) under a flat dark
// ellipse. The ellipse sits off centre, spanning 0.2 to 0.6 of the width and 0.2 to 0.7 of the
// height, so a flipped or mirrored result would not compare equal.
QImage Photo(int w, int h)
{
    QImage image(w, h, QImage::Format_Grayscale8);
    for (int y = 0; y < h; ++y) {
        // QImage pads each row to a multiple of four bytes, so the row start is fetched afresh
        // instead of stepping by w.
        uchar *row = image.scanLine(y);
        for (int x = 0; x < w; ++x)
            row[x] = uchar((x * 7 + y * 3) % 256);
    }
    QPainter p(&image);
    p.setBrush(QColor(30, 30, 30));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QRectF(w * 0.2, h * 0.2, w * 0.4, h * 0.5));
    return image;
}

// The height follows from the pixel proportions: 300 x 200 pixels at 60 mm wide give half extents
// of 30 and 20. The fields are written directly, so InvalidateAll comes after the last of them and
// before the shape joins the document.
BitmapShape *AddPhoto(CommandRig &rig, int w, int h, float mmWide)
{
    auto *bitmap = new BitmapShape;
    bitmap->SetImage(Photo(w, h), false, false, false);
    bitmap->halfWidth = mmWide / 2;
    bitmap->halfHeight = mmWide * float(h) / float(w) / 2;
    bitmap->xform = XForm::FromTranslation(Point2(150, 150));
    bitmap->InvalidateAll();
    return rig.Add(bitmap);
}

// Computes the engraved pixels from the shape and its layer as they are now, so a call before and
// one after an edit can be compared. The layer must be set, since its interval is read. Failure
// gives a null image, and two null images compare equal, so callers also check for null or for the
// size.
QImage Engraved(BitmapShape &bitmap)
{
    ImageScanner scanner;
    if (!scanner.GenerateTargetImage(&bitmap, bitmap.cutSetting->Primary().interval))
        return QImage();
    return scanner.targets.value(&bitmap).processed;
}

// Sends real key presses, so a slider moves by its own page step and the dialog reacts as it would
// to a user.
void Keys(QWidget *w, Qt::Key key, int times)
{
    w->setFocus();
    for (int i = 0; i < times; ++i)
        QTest::keyClick(w, key);
}

// The action as the menu runs it (enabled for one selected bitmap).
void Adjust(CommandRig &rig)
{
    QAction *action = rig.window->Form().actionAdjust_Image;
    // A failed ASSERT leaves only this helper, and the test goes on with the dialog never run.
    // Tests therefore also check values that only the dialog callback sets.
    ASSERT_TRUE(action->isEnabled());
    action->trigger();
}

} // namespace

// Compares three results of one edit: the dialog's last preview, the shape after OK and a separate
// shape given the same values directly. The undo must then bring back the pixels taken before the
// edit.
TEST(AdjustImageWindow, AcceptedEditIsOneUndoStepWithTheSamePixels)
{
    CommandRig rig;
    BitmapShape *bitmap = AddPhoto(rig, 300, 200, 60);
    bitmap->cutSetting->Primary().interval = 0.2f;
    bitmap->cutSetting->ditherMode = Dither_Stucki;
    const QImage before = Engraved(*bitmap);
    rig.Select({bitmap});
    const int steps = rig.Steps();

    QImage previewed;
    int mode = -1;
    MainWindow &w = *rig.window;
    // The callback drives the dialog and returns its result. It captures locals by reference, so
    // it is cleared as soon as the action has run.
    w.Host().Tools().runAdjustImageDialog = [&](AdjustImageDialog &d) {
        d.show();
        // The first preview must be complete before any key is sent, so that the later wait
        // concerns the edited values only.
        EXPECT_TRUE(WaitUntil([&] { return !d.LastPreview().processed.isNull() && !d.PreviewBusy(); }));
        Keys(d.hsGamma, Qt::Key_PageUp, 2);
        Keys(d.hsContrast, Qt::Key_PageUp, 3);
        Keys(d.hsBrightness, Qt::Key_PageDown, 1);
        Keys(d.cbImgMode, Qt::Key_Up, 2);
        mode = d.cbImgMode->currentIndex();
        EXPECT_TRUE(WaitUntil([&] { return !d.PreviewBusy(); }));
        QApplication::processEvents();
        previewed = d.LastPreview().processed;
        QTest::keyClick(&d, Qt::Key_Return); // OK
        return d.result();
    };
    Adjust(rig);
    w.Host().Tools().runAdjustImageDialog = nullptr;

    // Still -1 if the callback never ran, which stops the test here.
    ASSERT_EQ(mode, int(Dither_Atkinson));
    EXPECT_EQ(rig.Steps(), steps + 1);
    EXPECT_EQ(rig.Newest(), QStringLiteral("Adjust Image"));
    // From 1.0, two page steps of 0.25 make 1.5. Contrast and brightness move 0.05 a page, hence
    // 0.15 and -0.05.
    EXPECT_FLOAT_EQ(bitmap->gamma, 1.5f);
    EXPECT_FLOAT_EQ(bitmap->contrast, 0.15f);
    EXPECT_FLOAT_EQ(bitmap->brightness, -0.05f);
    EXPECT_EQ(bitmap->cutSetting->ditherMode, int(Dither_Atkinson));
    const QImage after = Engraved(*bitmap);
    // Checked first because the comparison with the preview would also succeed if both images were
    // null.
    ASSERT_FALSE(after.isNull());
    EXPECT_TRUE(after == previewed) << "what was shown is what is engraved";
    EXPECT_FALSE(after == before);

    // The same edit made directly, as the properties panel would.
    CutSetting layer(*bitmap->cutSetting);
    // Uses a copy of the layer taken after the edit, so it already has the new dither mode. The
    // copy is declared first and so outlives the shape pointing to it.
    BitmapShape direct;
    direct.SetImage(*bitmap->sourceImage, false, false, false);
    direct.halfWidth = bitmap->halfWidth;
    direct.halfHeight = bitmap->halfHeight;
    direct.xform = bitmap->xform;
    direct.cutSetting = &layer;
    direct.InvalidateAll();
    direct.SetFloatProperty(3, 1.5f);
    // Contrast and brightness are given here in percent: 15 matches the field value 0.15, and -5
    // matches -0.05.
    direct.SetFloatProperty(4, 15.0f);
    direct.SetFloatProperty(5, -5.0f);
    EXPECT_TRUE(Engraved(direct) == after);

    rig.Undo();
    EXPECT_EQ(rig.Steps(), steps);
    EXPECT_FLOAT_EQ(bitmap->gamma, 1.0f);
    EXPECT_EQ(bitmap->cutSetting->ditherMode, int(Dither_Stucki));
    // Contrast and brightness are not read back one by one after the undo; equal pixels cover
    // them.
    EXPECT_TRUE(Engraved(*bitmap) == before);
}

TEST(AdjustImageWindow, CancelAndUnchangedOkLeaveNoStep)
{
    CommandRig rig;
    BitmapShape *bitmap = AddPhoto(rig, 120, 80, 40);
    rig.Select({bitmap});
    const int steps = rig.Steps();
    // Cancel runs first, so a gamma left behind by the discarded edit would also show up in the OK
    // pass.
    for (bool ok : {false, true}) {
        rig.window->Host().Tools().runAdjustImageDialog = [&](AdjustImageDialog &d) {
            d.show();
            WaitUntil([&] { return !d.LastPreview().processed.isNull() && !d.PreviewBusy(); });
            // Accepts with no control touched. The cast is needed because both returns of the
            // lambda must have the same type, and result() is an int.
            if (ok)
                return int(QDialog::Accepted);
            Keys(d.hsGamma, Qt::Key_PageUp, 2);
            QTest::keyClick(&d, Qt::Key_Escape);
            return d.result();
        };
        Adjust(rig);
        EXPECT_EQ(rig.Steps(), steps) << ok;
        EXPECT_FLOAT_EQ(bitmap->gamma, 1.0f) << ok;
    }
    rig.window->Host().Tools().runAdjustImageDialog = nullptr;
}

// Checks that events are handled during the computation, and that the preview left at the end is
// that of the final slider value.
TEST(AdjustImageWindow, LargePhotoPreviewLeavesTheWindowResponsive)
{
    CommandRig rig;
    // 24 megapixels, engraved at 0.05 mm into 6000 x 4000 output pixels.
    BitmapShape *bitmap = AddPhoto(rig, 6000, 4000, 300);
    bitmap->cutSetting->Primary().interval = 0.05f;
    bitmap->cutSetting->ditherMode = Dither_Stucki;
    rig.Select({bitmap});
    bool responsive = false;
    QImage last;
    rig.window->Host().Tools().runAdjustImageDialog = [&](AdjustImageDialog &d) {
        d.show();
        EXPECT_TRUE(WaitUntil([&] { return !d.LastPreview().processed.isNull() && !d.PreviewBusy(); }, 120000));
        // Several slider steps in a row: the window handles events while the preview is computed,
        // and the preview shown at the end is that of the last value.
        Keys(d.hsGamma, Qt::Key_PageUp, 4);
        EXPECT_TRUE(d.PreviewBusy());
        bool ticked = false;
        QTimer::singleShot(0, [&] { ticked = true; });
        QApplication::processEvents();
        // Both parts matter: the timer fired in a single pass of events, and the preview was still
        // unfinished afterwards. A preview computed inside that pass would no longer be busy.
        responsive = ticked && d.PreviewBusy();
        EXPECT_TRUE(WaitUntil([&] { return !d.PreviewBusy(); }, 120000));
        QApplication::processEvents();
        last = d.LastPreview().processed;
        QTest::keyClick(&d, Qt::Key_Return);
        return d.result();
    };
    Adjust(rig);
    rig.window->Host().Tools().runAdjustImageDialog = nullptr;
    EXPECT_TRUE(responsive);
    EXPECT_FLOAT_EQ(bitmap->gamma, 2.0f);
    // Also rules out a null image before the pixels are compared. Gamma reached 2.0 by four steps
    // of 0.25.
    ASSERT_EQ(last.size(), QSize(6000, 4000));
    EXPECT_TRUE(Engraved(*bitmap) == last);
}

TEST(AdjustImageWindow, UnlinkingTheLayerIsPartOfTheStep)
{
    CommandRig rig;
    BitmapShape *bitmap = AddPhoto(rig, 120, 80, 40);
    CutSetting entrySetting;
    entrySetting.Primary().type = bitmap->cutSetting->Primary().type;
    CutLibraryEntry *entry = CutLibrary::Current().AddEntry(QStringLiteral("Slate"), -1.0f, QStringLiteral("Tile"),
                                                            QString(), entrySetting, false);
    ASSERT_TRUE(entry);
    // The id and link are kept as values, for the checks after the undo and for removing the entry
    // at the end.
    const int id = entry->id;
    const QString link = entry->LinkPath();
    bitmap->cutSetting->LinkPath = link;
    // Values the controls show exactly, so that the link is the only change.
    bitmap->cutSetting->Primary().interval = 0.1f;
    // 254 dpi is the same spacing as the 0.1 mm interval: 25.4 / 0.1.
    bitmap->cutSetting->dpi = 254.0f;
    const float interval = bitmap->cutSetting->Primary().interval;
    const int mode = bitmap->cutSetting->ditherMode;
    ASSERT_NE(mode, int(Dither_Threshold)); // not the form's own entry
    rig.Select({bitmap});
    const int steps = rig.Steps();
    rig.window->Host().Tools().runAdjustImageDialog = [&](AdjustImageDialog &d) {
        d.show();
        WaitUntil([&] { return !d.LastPreview().processed.isNull() && !d.PreviewBusy(); });
        EXPECT_FALSE(d.pbUnlink->isHidden());
        QTest::mouseClick(d.pbUnlink, Qt::LeftButton);
        QTest::keyClick(&d, Qt::Key_Return);
        return d.result();
    };
    Adjust(rig);
    rig.window->Host().Tools().runAdjustImageDialog = nullptr;
    EXPECT_EQ(rig.Steps(), steps + 1);
    EXPECT_TRUE(bitmap->cutSetting->LinkPath.isEmpty()) << "the unlink the dialog showed is applied";
    EXPECT_EQ(bitmap->cutSetting->ditherMode, mode);
    rig.Undo();
    EXPECT_EQ(bitmap->cutSetting->LinkPath, link);
    EXPECT_FLOAT_EQ(bitmap->cutSetting->Primary().interval, interval);
    EXPECT_EQ(bitmap->cutSetting->ditherMode, mode) << "unlinking keeps the layer's own settings";
    // The undo has restored the link, so it is cleared before its entry leaves the library, which
    // later tests share.
    bitmap->cutSetting->LinkPath.clear();
    CutLibrary::Current().RemoveEntry(id);
}
