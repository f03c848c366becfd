// The image adjustment dialog on its own: a photo edited with the real controls, the processed
// view checked against the scanner run on the image directly, the debounced spin boxes, what
// closing leaves, and the preset row with its file.
#include "CoreGui/laser/Protocol_Dummy.h"
#include "core/document/CutLibrary.h"
#include "core/document/CutSetting.h"
#include "core/document/Project.h"
#include "core/platform/AskYesNo.h"
#include "core/platform/Folders.h"
#include "core/prefs/Prefs.h"
#include "core/shapes/BitmapShape.h"
#include "geometry/raster/ImageScanner.h"
#include "tests/support/ScopedSingletons.h"
#include "tests/support/TestSupport.h"
#include "ui/design/AdjustImageDialog.h"
#include "ui/design/ImagePresetDialogs.h"
#include "ui/dialogs/PresetExportChooserDialog.h"
#include "ui/widgets/BitmapInteractionWidget.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QThread>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

namespace {

// Collects the questions and messages passed to the AskYesNo handler, as "title: text". It is
// shared by the whole test file, so AdjustRig clears it on construction, and a test that counts
// messages per step has to clear it itself.
QStringList gSaid;
// Takes the place of the real message box while a rig is alive. Answering yes is what lets the
// delete step go through without anyone at the screen.
bool Record(const QString &title, const QString &text, bool, bool)
{
    gSaid << title + QStringLiteral(": ") + text;
    return true; // yes to every question
}

// Polls the condition while running the event loop, so that timers and queued results can arrive
// in between. The last check after the loop counts a condition that came true during the final
// slice of the wait.
bool WaitFor(const std::function<bool()> &done, int ms = 10000)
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

// A grey photo-like picture: a diagonal ramp, a dark disc and a light band, 240 x 160.
QImage Photo()
{
    QImage image(240, 160, QImage::Format_Grayscale8);
    // The ramp runs from 0 at the top left to 398 * 255 / 400 = 253 at the bottom right, so each
    // value fits a byte. A full range of greys gives gamma, contrast and dithering something to
    // change everywhere in the picture.
    for (int y = 0; y < image.height(); ++y) {
        uchar *row = image.scanLine(y);
        for (int x = 0; x < image.width(); ++x)
            row[x] = uchar((x + y) * 255 / (image.width() + image.height()));
    }
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(40, 40, 40));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(80, 70), 40, 40);
    p.fillRect(QRect(150, 20, 30, 120), QColor(210, 210, 210));
    return image;
}

// What the scanner makes of the photo with these values, run on a bitmap of its own.
QImage Direct(const BitmapShape &placed, const CutSetting &layer, const std::function<void(BitmapShape &, CutSetting &)> &edit)
{
    // The edit works on a copy of the layer, so the caller's layer keeps its settings and can be
    // passed in again for the next comparison.
    CutSetting l(layer);
    BitmapShape b;
    b.SetImage(*placed.sourceImage, false, false, false);
    // Size and placement are copied along with the tone values, because the number of output
    // pixels follows from the size in millimetres and the interval.
    b.halfWidth = placed.halfWidth;
    b.halfHeight = placed.halfHeight;
    b.xform = placed.xform;
    b.cutSetting = &l;
    b.gamma = placed.gamma;
    b.contrast = placed.contrast;
    b.brightness = placed.brightness;
    b.enhanceAmount = placed.enhanceAmount;
    b.enhanceRadius = placed.enhanceRadius;
    b.InvalidateAll();
    // The edit runs after the placed bitmap's values were copied, so whatever it sets wins and
    // whatever it leaves alone stays as in the document.
    edit(b, l);
    // The scanner files its results under the bitmap's address, so the lookup has to use the same
    // &b. The image is returned by value and outlives both the scanner and the bitmap. A failed
    // scan gives a null image.
    ImageScanner scanner;
    if (!scanner.GenerateTargetImage(&b, l.Primary().interval))
        return QImage();
    return scanner.targets.value(&b).processed;
}

// Brings both sides of a comparison to one pixel format. QImage's == also compares formats, and an
// image taken back from a pixmap need not have the format of the image that went in.
QImage Rgb(const QImage &image) { return image.convertToFormat(QImage::Format_RGB32); }

// Everything one dialog test needs: a temporary settings folder, a layer, a placed photo and an
// open dialog. The constructor leaves the dialog shown with its first preview finished. A test
// that changes the layer, bitmap or prefs beforehand calls Open again, because the dialog takes
// its values when it is opened.
struct AdjustRig
{
    AdjustRig()
    {
        // The old folder is already kept in savedSettings at this point, since member initialisers
        // run before the constructor body. The preset file then lands in the temporary folder
        // instead of the user's own settings.
        SettingsFolderCache() = folder + QStringLiteral("/settings");
        QDir().mkpath(SettingsFolderCache());
        gSaid.clear();
        SetAskYesNoHandler(Record);
        layer.Primary().type = CutType_Image;
        layer.Primary().interval = 0.25f;
        // The layer holds the resolution twice, so both values are set to agree: 25.4 / 0.25 =
        // 101.6 dpi.
        layer.dpi = 25.4f / 0.25f;
        layer.ditherMode = Dither_Stucki;
        bitmap.SetImage(Photo(), false, false, false);
        // Half sizes in millimetres: 60 x 40 mm at a 0.25 mm interval is 240 x 160 pixels, the
        // same as the photo, so at the opening settings the output has one pixel for each source
        // pixel.
        bitmap.halfWidth = 30;
        bitmap.halfHeight = 20;
        bitmap.xform = XForm::FromTranslation(Point2(100, 80));
        // The bitmap points at the rig's own layer. The layer is declared before the bitmap and so
        // is destroyed after it.
        bitmap.cutSetting = &layer;
        bitmap.InvalidateAll();
        Open();
    }
    ~AdjustRig()
    {
        // The dialog goes first, while the bitmap it was given, the message handler and the
        // temporary settings folder are still in place.
        dialog.reset();
        SetAskYesNoHandler(nullptr);
        SettingsFolderCache() = savedSettings;
    }
    // Replaces the dialog with a new one on the same bitmap. The assignment destroys the previous
    // dialog, so a reference such as d must be taken after the last call of Open, not before it.
    void Open()
    {
        dialog = std::make_unique<AdjustImageDialog>();
        dialog->SetBitmapShape(&bitmap);
        dialog->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
        Settle();
    }
    // The processed view is up to date.
    void Settle()
    {
        // Both conditions are needed. Without the first, an idle dialog that has not yet produced
        // a picture would pass; without the second, the result from before the latest change
        // would. A timeout records a failure but lets the test go on.
        EXPECT_TRUE(WaitFor([this] { return !dialog->LastPreview().processed.isNull() && !dialog->PreviewBusy(); }));
        QApplication::processEvents();
    }
    // Sends real key presses to a control, so its own step sizes and signals are part of the test.
    // With times = 0 it just moves the focus.
    void Keys(QWidget *w, Qt::Key key, int times = 1)
    {
        w->setFocus();
        for (int i = 0; i < times; ++i)
            QTest::keyClick(w, key);
    }
    // Ctrl+A selects the old text so that the typed text replaces it. No Enter is sent and the
    // focus stays in the box, so the value has to be picked up from typing alone.
    void Type(QAbstractSpinBox *box, const QString &text)
    {
        box->setFocus();
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(box, text);
    }
    QString UserFile() const { return ImagePresetsFile(); }
    // The list as the user sees it, including the empty entry and the two heading lines. Counts in
    // the tests include those too: with no user presets there are five entries.
    QStringList PresetEntries() const
    {
        QStringList out;
        for (int i = 0; i < dialog->cmbPreset->count(); ++i)
            out << dialog->cmbPreset->itemText(i);
        return out;
    }
    // Setting the index from code does not emit activated, which Qt sends for a user's choice, so
    // the slot is called by hand. ASSERT_GE leaves this helper alone: after an unknown name the
    // calling test still continues.
    void Choose(const QString &name)
    {
        const int i = dialog->cmbPreset->findText(name);
        ASSERT_GE(i, 0) << name.toStdString();
        dialog->cmbPreset->setCurrentIndex(i);
        dialog->on_cmbPreset_activated(i);
        Settle();
    }

    // The order of these members matters. Prefs and project come before the scopes that hold their
    // addresses, so each scope is destroyed before the object it refers to.
    Prefs prefs;
    kxtest::ScopedPrefs prefsScope{&prefs};
    Project project;
    kxtest::ScopedProject projectScope{&project};
    QString folder = kxtest::MakeTempFolder("adjustimage");
    // Read before the constructor body redirects the folder. Moving this into the body after the
    // assignment would save the temporary path and never give back the real one.
    QString savedSettings = SettingsFolderCache();
    CutSetting layer;
    BitmapShape bitmap;
    std::unique_ptr<AdjustImageDialog> dialog;
};

} // namespace

// Changes one control after another and compares each preview with a scan done outside the dialog.
// The edits add up, so each step is also checked together with those before it. At the end it
// checks that the document is unchanged and that the edits are left in values, even after a
// cancel.
TEST(AdjustImageDialog, ControlsChangeThePreviewExactlyAsTheImageItselfWould)
{
    AdjustRig rig;
    AdjustImageDialog &d = *rig.dialog;
    EXPECT_EQ(d.lblInputSize->text(), QStringLiteral("240 x 160"));
    EXPECT_EQ(d.lblOutputSize->text(), QStringLiteral("240 x 160")); // 60 mm at 0.25 mm
    const QImage opening = rig.bitmap.AdjustedImage();

    struct Step
    {
        const char *name;
        std::function<void(AdjustRig &)> act;
        std::function<void(BitmapShape &, CutSetting &)> same; // the edits so far, on the image directly
    };
    // The edits expected so far. The second lambda of each step writes here and ignores its
    // arguments; the Direct call in the loop then applies the whole set to a fresh bitmap.
    float gamma = 1.0f, contrast = 0.0f, brightness = 0.0f;
    int mode = Dither_Stucki;
    bool negative = false;
    // One page is five slider positions. Gamma goes from 40 to 45, and above 40 a position is
    // worth 0.05, which gives 1.25. Contrast and brightness count in percent, so two pages up are
    // 0.10 and one page down is -0.05.
    const Step steps[] = {
        {"gamma up one page", [](AdjustRig &r) { r.Keys(r.dialog->hsGamma, Qt::Key_PageUp); },
         [&](BitmapShape &, CutSetting &) { gamma = 1.25f; }},
        {"contrast up two pages", [](AdjustRig &r) { r.Keys(r.dialog->hsContrast, Qt::Key_PageUp, 2); },
         [&](BitmapShape &, CutSetting &) { contrast = 0.10f; }},
        {"brightness down one page", [](AdjustRig &r) { r.Keys(r.dialog->hsBrightness, Qt::Key_PageDown); },
         [&](BitmapShape &, CutSetting &) { brightness = -0.05f; }},
        {"mode to Atkinson", [](AdjustRig &r) { r.Keys(r.dialog->cbImgMode, Qt::Key_Up, 2); },
         [&](BitmapShape &, CutSetting &) { mode = Dither_Atkinson; }},
        {"mode to Grayscale", [](AdjustRig &r) { r.Keys(r.dialog->cbImgMode, Qt::Key_End); },
         [&](BitmapShape &, CutSetting &) { mode = Dither_Grayscale; }},
        {"negative", [](AdjustRig &r) { QTest::mouseClick(r.dialog->cbNegative, Qt::LeftButton, {}, QPoint(r.dialog->cbNegative->width() - 8, r.dialog->cbNegative->height() / 2)); },
         [&](BitmapShape &, CutSetting &) { negative = true; }},
    };
    QImage previous = d.LastPreview().processed;
    for (const Step &s : steps) {
        s.act(rig);
        rig.Settle();
        s.same(rig.bitmap, rig.layer);
        const QImage expected = Direct(rig.bitmap, rig.layer, [&](BitmapShape &b, CutSetting &l) {
            // Gamma is passed as it is, while contrast and brightness go in as percent: 0.10
            // becomes 10. The bitmap's own fields hold the fractions.
            b.SetFloatProperty(3, gamma);
            b.SetFloatProperty(4, contrast * 100.0f);
            b.SetFloatProperty(5, brightness * 100.0f);
            l.ditherMode = mode;
            l.negative = negative;
        });
        ASSERT_FALSE(expected.isNull()) << s.name;
        const QImage &shown = d.LastPreview().processed;
        EXPECT_TRUE(shown == expected) << s.name;
        // Without this check, an edit with no visible effect on this photo would pass the
        // comparison above and prove nothing about its control.
        EXPECT_FALSE(shown == previous) << s.name << ": the step changed nothing";
        // The view shows that picture, one pixel for one.
        EXPECT_TRUE(Rgb(d.bmMapProcessed->Pixmap().toImage()) == Rgb(expected)) << s.name;
        previous = shown;
    }
    EXPECT_NEAR(d.sbGamma->value(), 1.25, 1e-6);
    EXPECT_EQ(d.sbContrast->value(), 10);
    EXPECT_EQ(d.sbBrightness->value(), -5);

    // The bitmap and its layer are the document's: untouched while the dialog is open.
    EXPECT_EQ(rig.bitmap.gamma, 1.0f);
    EXPECT_EQ(rig.bitmap.contrast, 0.0f);
    EXPECT_EQ(rig.layer.ditherMode, int(Dither_Stucki));
    EXPECT_FALSE(rig.layer.negative);
    EXPECT_TRUE(rig.bitmap.AdjustedImage() == opening);

    // Invert Display inverts the view, not the result.
    QTest::mouseClick(d.cbInvertDisplay, Qt::LeftButton, {}, QPoint(8, d.cbInvertDisplay->height() / 2));
    rig.Settle();
    // Inverts the last normal preview by hand. The comparison after it shows that the switch works
    // on the displayed pixmap alone and leaves the stored result as it was.
    QImage inverted = Rgb(previous);
    inverted.invertPixels();
    EXPECT_TRUE(Rgb(d.bmMapProcessed->Pixmap().toImage()) == inverted);
    EXPECT_TRUE(d.LastPreview().processed == previous);

    // Cancelling fills values too, so the caller has to go by the dialog's outcome and not by
    // whether values were changed. Contrast and brightness are in percent here, 10 and -5, unlike
    // the fractions in the bitmap.
    d.reject();
    EXPECT_EQ(d.values.ditherMode, int(Dither_Grayscale));
    EXPECT_TRUE(d.values.negative);
    EXPECT_FLOAT_EQ(d.values.gamma, 1.25f);
    EXPECT_FLOAT_EQ(d.values.contrast, 10.0f);
    EXPECT_FLOAT_EQ(d.values.brightness, -5.0f);
    EXPECT_EQ(rig.layer.ditherMode, int(Dither_Stucki));
    EXPECT_EQ(rig.bitmap.gamma, 1.0f);
    EXPECT_FLOAT_EQ(rig.prefs.AdjustImgSizeX, float(d.width()));
}

// Typed numbers pass through the sliders, which have coarser steps and narrower ranges. The box
// must end up showing the value the slider really holds, and that value must reach the working
// bitmap and the result.
TEST(AdjustImageDialog, TypedValuesReachTheSlidersAsTheyCanHoldThem)
{
    AdjustRig rig;
    AdjustImageDialog &d = *rig.dialog;
    struct Case
    {
        QAbstractSpinBox *box;
        const char *typed;
        QSlider *slider;
        int position;
        // The check is a function because QAbstractSpinBox has no value(), and the boxes in the
        // table are of integer and floating point kinds.
        std::function<bool()> shown;
    };
    // Gamma 1.23 is held at position 44, which is 1.0 + 4 * 0.05 = 1.2. The amount slider counts
    // in tens, so 1497 goes to 150 and reads back as 1500. Contrast 95 is beyond the slider's end
    // and stops at 70. The last two fit exactly and must come through unchanged.
    const Case cases[] = {
        {d.sbGamma, "1.23", d.hsGamma, 44, [&] { return std::fabs(d.sbGamma->value() - 1.2) < 1e-6; }},
        {d.sbEnhanceAmount, "1497", d.hsEnhanceAmount, 150, [&] { return d.sbEnhanceAmount->value() == 1500; }},
        {d.sbContrast, "95", d.hsContrast, 70, [&] { return d.sbContrast->value() == 70; }},
        {d.sbBrightness, "-12", d.hsBrightness, -12, [&] { return d.sbBrightness->value() == -12; }},
        {d.sbEnhanceRadius, "7", d.hsEnhanceRadius, 7, [&] { return d.sbEnhanceRadius->value() == 7; }},
    };
    for (const Case &c : cases) {
        rig.Type(c.box, QString::fromLatin1(c.typed));
        // The boxes react to typing after a delay, so both the slider and the rewritten box text
        // are waited for instead of being checked at once.
        EXPECT_TRUE(WaitFor([&] { return c.slider->value() == c.position && c.shown(); }, 3000)) << c.typed;
    }
    rig.Settle();
    EXPECT_NEAR(rig.dialog->WorkBitmap()->gamma, 1.2f, 1e-6);
    // The working bitmap holds the amount as a fraction of the percent value: 1500 becomes 15. The
    // result in values is in percent again.
    EXPECT_NEAR(rig.dialog->WorkBitmap()->enhanceAmount, 15.0f, 1e-6);
    EXPECT_NEAR(rig.dialog->WorkBitmap()->contrast, 0.7f, 1e-6);
    d.accept();
    EXPECT_FLOAT_EQ(d.values.gamma, 1.2f);
    EXPECT_FLOAT_EQ(d.values.enhanceAmount, 1500.0f);
    EXPECT_FLOAT_EQ(d.values.contrast, 70.0f);
    EXPECT_EQ(d.values.enhanceRadius, 7);
    EXPECT_EQ(rig.bitmap.enhanceRadius, 0);
}

// Opens a layer finer than the device allows, and checks that the dialog raises its interval,
// keeps interval and dpi in step, and that Reset goes back to the raised value.
TEST(AdjustImageDialog, IntervalIsKeptWithinTheDeviceRangeAndResetRestoresEverything)
{
    AdjustRig rig;
    rig.layer.Primary().interval = 0.01f;
    rig.Open();
    AdjustImageDialog &d = *rig.dialog;
    // 0.01 mm is raised to 0.02 mm, and the dpi follows: 25.4 / 0.02 = 1270. The working layer
    // must agree with the boxes, since that is the one being scanned.
    EXPECT_NEAR(d.sbImgInterval->value(), 0.02, 1e-6);
    EXPECT_NEAR(d.sbImgDPI->value(), 1270, 1e-3);
    EXPECT_NEAR(d.WorkLayer()->Primary().interval, 0.02f, 1e-7);
    EXPECT_NEAR(d.WorkLayer()->dpi, 1270.0f, 1e-2);
    EXPECT_FALSE(d.sbHalftoneCells->isEnabled()); // Stucki

    // No key is sent here; the call just puts the focus in the box.
    rig.Keys(d.sbImgDPI, Qt::Key_A, 0);
    rig.Type(d.sbImgDPI, QStringLiteral("127"));
    rig.Settle();
    // 25.4 / 127 = 0.2 mm, and the 60 x 40 mm photo at 0.2 mm is 300 x 200 pixels.
    EXPECT_NEAR(d.sbImgInterval->value(), 0.2, 1e-6);
    EXPECT_EQ(d.lblOutputSize->text(), QStringLiteral("300 x 200"));
    rig.Keys(d.hsGamma, Qt::Key_PageDown);
    rig.Settle();
    QTest::mouseClick(d.pbReset, Qt::LeftButton);
    rig.Settle();
    // Position 40 is gamma 1.0. The interval returns to 0.02 and not to the layer's 0.01, so Reset
    // restores the values as they were after the limits were applied. 60 mm at 0.02 mm makes the
    // preview 3000 pixels wide.
    EXPECT_EQ(d.hsGamma->value(), 40);
    EXPECT_NEAR(d.sbImgInterval->value(), 0.02, 1e-6);
    EXPECT_EQ(d.LastPreview().processed.width(), 3000);
    d.reject();
    EXPECT_NEAR(d.values.interval, 0.02f, 1e-7);
    EXPECT_NEAR(rig.layer.Primary().interval, 0.01f, 1e-7) << "the document's layer is the caller's to change";
}

// Follows one user preset through its life: refused names, saving, applying and deleting. The save
// dialog and the export chooser are replaced by functions that work the real dialog object and
// return whether it was accepted.
TEST(AdjustImagePresets, ListSaveApplyAndDelete)
{
    AdjustRig rig;
    AdjustImageDialog &d = *rig.dialog;
    EXPECT_EQ(rig.PresetEntries(), (QStringList{QString(), "-----Built-In Presets-----", "Basic", "Black Paint on White",
                                                "-------User Presets-------"}));

    // With the empty entry: no name, all ten fields; with no user presets export does nothing.
    int emptyAsked = 0;
    // Returning false acts as Cancel. The steps inside show that a missing name is reported first,
    // and that once a name is typed the complaint moves on to the missing fields.
    d.runSaveDialog = [&](SaveImagePresetDialog &s) {
        ++emptyAsked;
        EXPECT_TRUE(s.txtName->text().isEmpty());
        for (int f : SaveImagePresetDialog::AllFields())
            EXPECT_TRUE(s.checks[f]->isChecked()) << f;
        EXPECT_EQ(s.txtWarning->text(), QStringLiteral("You must provide a preset name to save!"));
        EXPECT_FALSE(s.buttonBox->button(QDialogButtonBox::Save)->isEnabled());
        QTest::mouseClick(s.pbNone, Qt::LeftButton);
        QTest::keyClicks(s.txtName, QStringLiteral("x"));
        EXPECT_EQ(s.txtWarning->text(), QStringLiteral("You must select at least one preset field to save!"));
        return false;
    };
    QTest::mouseClick(d.pbSavePreset, Qt::LeftButton);
    EXPECT_EQ(emptyAsked, 1);
    bool chooserShown = false;
    // The assignment is also the return value: had the chooser been shown, it would have been
    // accepted and the flag set.
    d.runChooser = [&](PresetExportChooserDialog &) { return chooserShown = true; };
    QTest::mouseClick(d.pbExport, Qt::LeftButton);
    EXPECT_FALSE(chooserShown);
    EXPECT_FALSE(QFile::exists(rig.UserFile())) << "cancelled: nothing written";

    // Saving from "Basic" proposes a copy of its eight fields; its own name is refused.
    rig.Choose(QStringLiteral("Basic"));
    EXPECT_EQ(d.WorkLayer()->ditherMode, int(Dither_Stucki));
    EXPECT_NEAR(d.WorkBitmap()->gamma, 0.7f, 1e-6);
    EXPECT_EQ(d.hsBrightness->value(), -5);
    EXPECT_EQ(d.hsEnhanceRadius->value(), 4);
    EXPECT_NEAR(d.WorkLayer()->Primary().interval, 0.0798742f, 1e-6);
    int asked = 0;
    d.runSaveDialog = [&](SaveImagePresetDialog &s) {
        ++asked;
        EXPECT_EQ(s.txtName->text(), QStringLiteral("Basic (copy)"));
        EXPECT_FALSE(s.checks[SaveImagePresetDialog::HalftoneCells]->isChecked());
        EXPECT_TRUE(s.checks[SaveImagePresetDialog::Gamma]->isChecked());
        QPushButton *save = s.buttonBox->button(QDialogButtonBox::Save);
        // The second piece of text is added to the first, so "Basic" is refused and "Basic mine"
        // is accepted. Save must switch off and on again as the name changes.
        s.txtName->selectAll();
        QTest::keyClicks(s.txtName, QStringLiteral("Basic"));
        EXPECT_FALSE(save->isEnabled());
        EXPECT_EQ(s.txtWarning->text(), QStringLiteral("You cannot use the same name as a built-in preset!"));
        QTest::keyClicks(s.txtName, QStringLiteral(" mine"));
        EXPECT_TRUE(save->isEnabled());
        // Basic has eight fields, so the rest are ticked here; that is why the file is expected to
        // hold ten. A click on a disabled Save button would do nothing, and the result would then
        // not be Accepted.
        QTest::mouseClick(s.pbAll, Qt::LeftButton);
        QTest::mouseClick(save, Qt::LeftButton);
        return s.result() == QDialog::Accepted;
    };
    rig.Keys(d.hsGamma, Qt::Key_PageUp, 2); // 0.7 -> slider 28 + 10 = 38: 0.95
    rig.Settle();
    QTest::mouseClick(d.pbSavePreset, Qt::LeftButton);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(d.cmbPreset->currentText(), QStringLiteral("Basic mine"));
    JsonFile saved(rig.UserFile());
    ASSERT_TRUE(saved.Loaded || saved.Error.isEmpty()) << saved.Error.toStdString();
    const QVariantMap mine = saved.Root.toMap().value(QStringLiteral("Basic mine")).toMap();
    EXPECT_EQ(mine.size(), 10);
    EXPECT_NEAR(mine.value(QStringLiteral("Gamma")).toDouble(), 0.95, 1e-6);
    EXPECT_EQ(mine.value(QStringLiteral("ImgMode")).toString(), QStringLiteral("Stucki"));

    // Back to the opening values, then the saved preset brings its values back.
    QTest::mouseClick(d.pbReset, Qt::LeftButton);
    rig.Settle();
    EXPECT_EQ(d.hsGamma->value(), 40);
    rig.Choose(QStringLiteral("Basic mine"));
    EXPECT_NEAR(d.WorkBitmap()->gamma, 0.95f, 1e-6);
    // The document's bitmap still has its opening values, so each value of the preset is set here
    // again. The interval and halftone values are read from the file, to compare with what was
    // really stored. The mode needs no line, because the layer is already on Stucki.
    const QImage expected = Direct(rig.bitmap, rig.layer, [&](BitmapShape &b, CutSetting &l) {
        b.gamma = 0.95f;
        b.contrast = 0.05f;
        b.brightness = -0.05f;
        b.enhanceAmount = 2.5f;
        b.enhanceRadius = 4;
        l.Primary().interval = float(mine.value(QStringLiteral("ImgInterval")).toDouble());
        l.cellsPerInch = float(mine.value(QStringLiteral("HalftoneCells")).toDouble());
        l.halftoneAngle = float(mine.value(QStringLiteral("HalftoneAngle")).toDouble());
    });
    EXPECT_TRUE(d.LastPreview().processed == expected);

    // Deleting asks, and takes it from the file and the list.
    QTest::mouseClick(d.pbDeletePreset, Qt::LeftButton);
    // The whole list is compared, so this also shows that nothing was asked or reported in the
    // earlier steps of the test.
    EXPECT_EQ(gSaid, QStringList{"Delete Image Preset: Are you sure you want to delete the preset \"Basic mine\"?"});
    EXPECT_EQ(rig.PresetEntries().size(), 5);
    EXPECT_TRUE(JsonFile(rig.UserFile()).Root.toMap().isEmpty());
}

// Sends a preset out to a file and back in, then feeds the import a series of damaged files.
// Import refuses a file as a whole, while the user's own preset file is read leniently, member by
// member.
TEST(AdjustImagePresets, ExportImportAndDamagedFilesRefused)
{
    AdjustRig rig;
    AdjustImageDialog &d = *rig.dialog;
    QFile user(rig.UserFile());
    ASSERT_TRUE(user.open(QIODevice::WriteOnly));
    user.write(R"({"Alpha": {"Gamma": 2, "ImgMode": "Halftone"}, "Beta": {"Contrast": 0.3}})");
    user.close();
    // The file was written behind the dialog's back, so the list has to be filled again. Five
    // fixed entries and two presets make seven.
    d.FillPresetList();
    ASSERT_EQ(rig.PresetEntries().size(), 7);

    // Export only the chosen one; the file holds it unchanged.
    const QString exported = rig.folder + QStringLiteral("/out.kximg");
    // Import and export ask for a file through the same function, told apart by the save flag.
    // Returning one path for both makes the later import read exactly what was exported.
    d.chooseFile = [&](const QString &caption, bool save) {
        EXPECT_EQ(caption, save ? QStringLiteral("Export Image Presets") : QStringLiteral("Import Image Presets"));
        return exported;
    };
    rig.Choose(QStringLiteral("Beta"));
    d.runChooser = [](PresetExportChooserDialog &c) {
        EXPECT_EQ(c.CheckedNames(), QStringList{"Beta"});
        return true;
    };
    QTest::mouseClick(d.pbExport, Qt::LeftButton);
    EXPECT_EQ(JsonFile(exported).Root.toMap(), (QVariantMap{{"Beta", QVariantMap{{"Contrast", 0.3}}}}));
    EXPECT_EQ(rig.prefs.LastExportPath, rig.folder);

    // Importing it back: the name is taken, so the copy gets the time in its name.
    QTest::mouseClick(d.pbImport, Qt::LeftButton);
    EXPECT_TRUE(gSaid.isEmpty()) << gSaid.join('\n').toStdString();
    // A QVariantMap returns its keys sorted, so the order is Alpha, Beta, then the renamed copy
    // starting with "Beta (". The copy can be found at index 2 whatever time is in its name.
    const QStringList names = JsonFile(rig.UserFile()).Root.toMap().keys();
    ASSERT_EQ(names.size(), 3);
    EXPECT_TRUE(names[2].startsWith(QStringLiteral("Beta ("))) << names[2].toStdString();
    EXPECT_EQ(rig.PresetEntries().size(), 8);

    // Damaged files are refused with a message and change nothing.
    QFile keep(rig.UserFile());
    // The bytes are kept so that each refused import can be shown to leave the file exactly as it
    // was, not merely with the same presets.
    ASSERT_TRUE(keep.open(QIODevice::ReadOnly));
    const QByteArray before = keep.readAll();
    keep.close();
    struct Bad
    {
        const char *name;
        QByteArray bytes;
        // An empty text means that just the start of the message is checked, as for broken JSON,
        // where the rest depends on the parser.
        QString said;
    };
    const QString invalid = QStringLiteral("Error importing presets: Image preset import data is invalid.");
    const Bad bad[] = {
        {"not JSON", "{\"A\": {\"Gamma\": ", QString()},
        {"an array", "[1, 2]", invalid},
        {"no presets", "{}", QStringLiteral("Error importing presets: No data found in preset import file.")},
        {"a preset that is a number", "{\"A\": 3}", invalid},
        {"gamma as text", "{\"A\": {\"Gamma\": \"high\"}}", invalid},
        {"negative as a number", "{\"A\": {\"Negative\": 1}}", invalid},
        {"mode as a number", "{\"A\": {\"ImgMode\": 4}}", invalid},
        {"a radius that is an object", "{\"A\": {\"EnhanceRadius\": {}}}", invalid},
    };
    for (const Bad &b : bad) {
        const QString path = rig.folder + QStringLiteral("/bad.kximg");
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(b.bytes);
        f.close();
        // The path is captured by value because it belongs to this pass of the loop, while the
        // function stays in the dialog afterwards.
        d.chooseFile = [path](const QString &, bool) { return path; };
        gSaid.clear();
        QTest::mouseClick(d.pbImport, Qt::LeftButton);
        // One message for each bad file: silence would hide the refusal, and a second would mean
        // that the import went on after the first error.
        ASSERT_EQ(gSaid.size(), 1) << b.name;
        if (!b.said.isEmpty())
            EXPECT_EQ(gSaid.first(), b.said) << b.name;
        else
            EXPECT_TRUE(gSaid.first().startsWith(QStringLiteral("Error importing presets: "))) << b.name;
        QFile now(rig.UserFile());
        ASSERT_TRUE(now.open(QIODevice::ReadOnly));
        EXPECT_EQ(now.readAll(), before) << b.name;
        EXPECT_EQ(rig.PresetEntries().size(), 8) << b.name;
    }

    // A damaged user file gives an empty user list; values out of range are held to the dialog's.
    ASSERT_TRUE(user.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Each member tests one limit: gamma 1e300 is far beyond a float and ends at 4, the radius -7
    // at 0, and the tiny interval at 0.02 mm. Contrast has the wrong type, so the 0.3 from
    // choosing "Beta" earlier remains.
    user.write(R"({"Wild": {"Gamma": 1e300, "EnhanceRadius": -7, "ImgInterval": 1e-9, "Contrast": "x"}})");
    user.close();
    d.FillPresetList();
    rig.Choose(QStringLiteral("Wild"));
    EXPECT_EQ(d.WorkBitmap()->gamma, 4.0f);
    EXPECT_EQ(d.WorkBitmap()->enhanceRadius, 0);
    EXPECT_FLOAT_EQ(d.WorkBitmap()->contrast, 0.3f) << "a member of the wrong type is skipped";
    EXPECT_NEAR(d.sbImgInterval->value(), 0.02, 1e-6);
    ASSERT_TRUE(user.open(QIODevice::WriteOnly | QIODevice::Truncate));
    user.write("{ broken");
    user.close();
    d.FillPresetList();
    EXPECT_EQ(rig.PresetEntries().size(), 5);
}

// While a layer is linked to a library entry its group is disabled and its controls show the
// form's defaults. The test makes sure that those defaults never end up in the result, neither on
// accepting nor after unlinking.
TEST(AdjustImageDialog, LinkedLayerKeepsItsSettingsUntilUnlinked)
{
    CutSetting linkedSetting;
    linkedSetting.Primary().type = CutType_Image;
    CutLibraryEntry *entry = CutLibrary::Current().AddEntry(QStringLiteral("Acrylic"), 3.0f, QStringLiteral("Photo"),
                                                            QString(), linkedSetting, false);
    ASSERT_TRUE(entry);
    // The library is shared by the whole program and outlives the rig, so the entry is removed by
    // its id at the end. The inner block destroys the dialog before that happens.
    const int id = entry->id;
    {
        AdjustRig rig;
        rig.layer.LinkPath = entry->LinkPath();
        // Jarvis differs from both the rig's Stucki and the form's first entry, so the checks
        // below can tell where a mode came from.
        rig.layer.ditherMode = Dither_Jarvis;
        rig.Open();
        AdjustImageDialog &d = *rig.dialog;
        EXPECT_FALSE(d.groupBox->isEnabled());
        EXPECT_FALSE(d.lblLinkPath->isHidden());
        EXPECT_EQ(d.lblLinkPath->text(), QStringLiteral("Linked to: ") + entry->DisplayPath());
        EXPECT_NEAR(d.sbImgInterval->value(), 0.1, 1e-9) << "the form's own value";
        EXPECT_EQ(d.cbImgMode->currentIndex(), 0);
        // A preset changes only the image values of a linked layer.
        rig.Choose(QStringLiteral("Black Paint on White"));
        EXPECT_EQ(d.WorkLayer()->ditherMode, int(Dither_Jarvis));
        EXPECT_FALSE(d.WorkLayer()->negative);
        EXPECT_NEAR(d.WorkBitmap()->gamma, 1.5f, 1e-6);
        d.accept();
        // The controls never showed the layer: the layer's own values are what is left.
        EXPECT_NEAR(d.values.interval, 0.25f, 1e-7);
        EXPECT_EQ(d.values.ditherMode, int(Dither_Jarvis));
        EXPECT_EQ(d.values.linkPath, entry->LinkPath());
        EXPECT_FLOAT_EQ(d.values.gamma, 1.5f);

        // Accepting did not write to the layer, so it is still linked and the new dialog starts
        // out locked again.
        rig.Open();
        QTest::mouseClick(rig.dialog->pbUnlink, Qt::LeftButton);
        EXPECT_TRUE(rig.dialog->groupBox->isEnabled());
        EXPECT_TRUE(rig.dialog->lblLinkPath->isHidden());
        EXPECT_TRUE(rig.dialog->pbUnlink->isHidden());
        // The enabled group shows the layer's own settings, not the form's.
        EXPECT_EQ(rig.dialog->cbImgMode->currentIndex(), int(Dither_Jarvis));
        EXPECT_NEAR(rig.dialog->sbImgInterval->value(), 0.25, 1e-6);
        rig.dialog->accept();
        EXPECT_EQ(rig.dialog->values.ditherMode, int(Dither_Jarvis));
        EXPECT_NEAR(rig.dialog->values.interval, 0.25f, 1e-6);
        EXPECT_TRUE(rig.dialog->values.linkPath.isEmpty());
        EXPECT_EQ(rig.layer.LinkPath, entry->LinkPath()) << "the document's layer is the caller's to change";
    }
    CutLibrary::Current().RemoveEntry(id);
}

// A mode that this device's list does not offer leaves the combo box at index -1. The gamma change
// is there to show that an edit elsewhere does not write that -1 over the layer's mode.
TEST(AdjustImageDialog, ModeWithoutAnEntryShowsNoneAndIsKept)
{
    AdjustRig rig;
    for (int mode : {int(Dither_3DSlice), int(Dither_DotMode), int(Dither_Hacktone)}) {
        rig.layer.ditherMode = mode;
        rig.Open();
        EXPECT_EQ(rig.dialog->cbImgMode->currentIndex(), -1) << mode;
        rig.Keys(rig.dialog->hsGamma, Qt::Key_PageUp, 1);
        rig.Settle();
        rig.dialog->accept();
        EXPECT_EQ(rig.dialog->values.ditherMode, mode) << "not -1";
        EXPECT_FLOAT_EQ(rig.dialog->values.gamma, 1.25f);
    }
}

TEST(AdjustImageDialog, GalvoDeviceAddsItsModesAndFinerIntervals)
{
    // Differs from the dummy device in a single answer. It is declared before the rig, so it is
    // still there when the rig destroys the dialog that points to it.
    struct Galvo : Protocol_Dummy
    {
        bool IsGalvo() override { return true; }
    } galvo;
    AdjustRig rig;
    rig.layer.Primary().interval = 0.01f;
    rig.layer.ditherMode = Dither_DotMode;
    // The dialog is built by hand instead of through Open, because the protocol must be set before
    // SetBitmapShape reads the layer. Otherwise 0.01 mm would be raised and Dot Mode would have no
    // entry.
    rig.dialog = std::make_unique<AdjustImageDialog>();
    rig.dialog->protocol = &galvo;
    rig.dialog->SetBitmapShape(&rig.bitmap);
    AdjustImageDialog &d = *rig.dialog;
    ASSERT_EQ(d.cbImgMode->count(), 12);
    EXPECT_EQ(d.cbImgMode->itemText(10), QStringLiteral("3D Sliced"));
    EXPECT_EQ(d.cbImgMode->itemText(11), QStringLiteral("Dot Mode"));
    EXPECT_EQ(d.cbImgMode->currentIndex(), int(Dither_DotMode));
    EXPECT_DOUBLE_EQ(d.sbImgInterval->minimum(), 0.003);
    // The finest interval sets this limit: 25.4 / 0.003 = 8466.7, rounded up to 8467.
    EXPECT_DOUBLE_EQ(d.sbImgDPI->maximum(), 8467);
    EXPECT_DOUBLE_EQ(d.sbHalftoneCells->maximum(), 500);
    EXPECT_NEAR(d.sbImgInterval->value(), 0.01, 1e-7) << "fine enough for a galvo";
    // 25.4 / 0.01 = 2540, so the dpi box follows the interval that was kept.
    EXPECT_NEAR(d.sbImgDPI->value(), 2540, 1e-3);
}

// The stored place and size are read when a dialog opens and written when it closes. They are
// therefore set before Open, and the size is changed by hand before closing, to see the new one
// stored.
TEST(AdjustImageDialog, FirstShowRestoresTheStoredPlaceAndSize)
{
    AdjustRig rig;
    rig.prefs.AdjustImgPosX = 20;
    rig.prefs.AdjustImgPosY = 30;
    rig.prefs.AdjustImgSizeX = 1300;
    rig.prefs.AdjustImgSizeY = 800;
    rig.Open();
    EXPECT_EQ(rig.dialog->size(), QSize(1300, 800));
    rig.dialog->resize(1320, 810);
    QApplication::processEvents();
    rig.dialog->reject();
    EXPECT_FLOAT_EQ(rig.prefs.AdjustImgSizeX, 1320.0f);
    EXPECT_FLOAT_EQ(rig.prefs.AdjustImgSizeY, 810.0f);

    // Far off every screen: the form's own size stays.
    rig.prefs.AdjustImgPosX = -50000;
    // The prefs still hold 1320 x 810 from the close above, so a different size shows that an
    // unusable position makes the dialog ignore the stored size as well.
    rig.Open();
    EXPECT_NE(rig.dialog->size(), QSize(1320, 810));
}

// A change to a large photo shows a quick image at about the view's resolution first, over
// the same extent, and the full image replaces it without the view moving; the quick pixels
// are the full ones at the coarser pixel.
TEST(AdjustImageDialog, LargeImagesShowAQuickPreviewFirstThatTheFullOneReplaces)
{
    // Grayscale keeps the quick and the full picture comparable; dithered dots would fall
    // differently at another pixel size.
    AdjustRig rig;
    rig.layer.ditherMode = Dither_Grayscale;
    rig.bitmap.SetImage(Photo().scaled(2400, 1600, Qt::IgnoreAspectRatio, Qt::SmoothTransformation),
                        false, false, false);
    rig.bitmap.halfWidth = 300; // 600 mm at 0.25 mm: 2400 pixels
    rig.bitmap.halfHeight = 200;
    rig.bitmap.InvalidateAll();
    rig.Open();
    AdjustImageDialog &d = *rig.dialog;
    ASSERT_EQ(d.LastPreview().processed.size(), QSize(2400, 1600));
    // The runner is found as a child object of the dialog, so the test can listen to the same
    // signals the dialog gets.
    auto *runner = d.findChild<ImagePreviewRunner *>();
    ASSERT_TRUE(runner);

    struct Shown
    {
        bool quick;
        QSize pixels;
        QRectF placed; // the pixmap's rectangle in the view
    };
    std::vector<Shown> shown;
    // Reads the view and not the result it is given, so it relies on the view having been updated
    // first. It is connected after the dialog is set up, and Qt calls directly connected slots in
    // the order of connection.
    auto record = [&](const ImagePreviewResult &r) {
        BitmapInteractionWidget *view = d.bmMapProcessed;
        const QRectF pixels(QPointF(0, 0), QSizeF(view->Pixmap().size()));
        // Qt applies the left transform first: pixmap to image placement, then the view's zoom and
        // pan. This lets pictures with different pixel counts be compared by where they appear in
        // the view.
        shown.push_back(Shown{r.quick, view->Pixmap().size(),
                         (view->ImageTransform() * view->ViewTransform()).mapRect(pixels)});
    };
    QObject::connect(runner, &ImagePreviewRunner::quickReady, &d, record);
    QObject::connect(runner, &ImagePreviewRunner::ready, &d, record);

    rig.Keys(d.hsGamma, Qt::Key_PageUp);
    rig.Settle();
    // One key press must give exactly two pictures, the quick one and then the full one. More
    // would mean repeated work, and fewer a skipped stage.
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_TRUE(shown[0].quick);
    EXPECT_FALSE(shown[1].quick);
    // The quick picture is limited on its longer side, so it has to be smaller than the 2400
    // pixels of the full one.
    EXPECT_LE(std::max(shown[0].pixels.width(), shown[0].pixels.height()), 1600);
    EXPECT_EQ(shown[1].pixels, QSize(2400, 1600));
    EXPECT_NEAR(shown[0].placed.left(), shown[1].placed.left(), 0.01);
    EXPECT_NEAR(shown[0].placed.top(), shown[1].placed.top(), 0.01);
    EXPECT_NEAR(shown[0].placed.right(), shown[1].placed.right(), 0.01);
    EXPECT_NEAR(shown[0].placed.bottom(), shown[1].placed.bottom(), 0.01);
    EXPECT_EQ(d.lblOutputSize->text(), QStringLiteral("2400 x 1600"));

    const QImage quick = d.LastQuickPreview().processed.convertToFormat(QImage::Format_Grayscale8);
    const QImage full = d.LastPreview().processed.convertToFormat(QImage::Format_Grayscale8);
    ASSERT_TRUE(d.LastQuickPreview().quick);
    EXPECT_EQ(d.LastQuickPreview().fullSize, full.size());
    // The full picture is scaled down to the quick one's size to get a reference pixel for pixel.
    // Both are 8-bit grey, so each byte is one pixel.
    const QImage reduced = full.scaled(quick.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                               .convertToFormat(QImage::Format_Grayscale8);
    // Two measures, since an average alone could hide a small badly wrong area: the mean
    // difference must stay under 3 grey levels, and fewer than 1 pixel in 100 may be off by more
    // than 24.
    double total = 0;
    int far = 0;
    for (int y = 0; y < quick.height(); ++y) {
        const uchar *a = quick.constScanLine(y);
        const uchar *b = reduced.constScanLine(y);
        for (int x = 0; x < quick.width(); ++x) {
            const int diff = std::abs(int(a[x]) - int(b[x]));
            total += diff;
            far += diff > 24;
        }
    }
    // The width is turned into a double before multiplying, which also makes both divisions below
    // floating point; far is an integer count.
    const double pixels = double(quick.width()) * quick.height();
    EXPECT_LT(total / pixels, 3.0);
    EXPECT_LT(far / pixels, 0.01);

    // The full image is what the scanner makes of the edited photo.
    const QImage expected = Direct(rig.bitmap, rig.layer, [](BitmapShape &b, CutSetting &) {
        b.SetFloatProperty(3, 1.25f);
    });
    EXPECT_TRUE(d.LastPreview().processed == expected);
}
