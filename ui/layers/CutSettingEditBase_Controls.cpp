// The layer editors: controls that follow or limit others, and the scan pattern picture.
#include "ui/layers/CutSettingEditBase.h"
#include "ui/layers/CutSettingEditBase_p.h"

#include "CoreGui/laser/Protocol.h"
#include "core/base/DisplayUnits.h"
#include "core/base/LaserEvent.h"
#include "core/document/CurrentProject.h"
#include "core/document/CutLibrary.h"
#include "core/document/LayerInfo.h"
#include "core/document/LayerTables.h"
#include "core/document/Project.h"
#include "core/platform/AskYesNo.h"
#include "core/prefs/Prefs.h"
#include "core/shapes/Shape.h"
#include "ui/layers/CutSettingEditFormCommon.h"
#include "ui/layers/LayerPaletteIcons.h"
#include "geometry/raster/ImageModes.h"
#include "geometry/raster/ImageTables.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QFile>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>
#include <QUrl>

#include <algorithm>
#include <cmath>

using namespace cutsettingedit_p;

// --- dependent controls ---------------------------------------------------------------------

void CutSettingEditBase::on_cbCutMode_currentIndexChanged(int index)
{
    // While loading is set the combo is being filled by code, so nothing is stored. An image
    // sub-layer keeps its type: this combo can't turn it into a cut, scan or offset.
    if (loading || index < 0 || CurrentSub().type == CutType_Image)
        return;
    // The type goes in first because the pane, the tab text and the preview calls after it work
    // from the sub-layer just changed.
    CurrentSub().type = index;
    UpdateTypePane();
    if (index == CutType_Scan || index == CutType_Offset)
        UpdateScanPattern(false, index == CutType_Offset);
    SetTabText(f->tabCuts->currentIndex());
    UpdateTabPreview();
}

// Maximum and minimum share PowerEdited. The member pointers tell it which SubLayer value belongs
// to the edited box and which to its partner.
void CutSettingEditBase::on_sbMaxPower_editingFinished()
{
    PowerEdited(f->sbMaxPower, f->sbMinPower, true, &SubLayer::maxPower, &SubLayer::minPower);
}

void CutSettingEditBase::on_sbMinPower_editingFinished()
{
    PowerEdited(f->sbMinPower, f->sbMaxPower, false, &SubLayer::minPower, &SubLayer::maxPower);
}

// Keeps minimum power at or below maximum power by moving the box that was not edited. Lowering
// the maximum to 30 while the minimum shows 40 pulls the minimum down to 30; raising the minimum
// to 60 over a maximum of 50 lifts the maximum to 60. The value just typed is left as it is.
void CutSettingEditBase::PowerEdited(QDoubleSpinBox *edited, QDoubleSpinBox *other, bool isMax,
                                     float SubLayer::*field, float SubLayer::*otherField)
{
    if (loading)
        return;
    SubLayer &s = CurrentSub();
    s.*field = float(edited->value());
    if (isMax ? edited->value() < other->value() : edited->value() > other->value()) {
        // The partner is set under loading, so handlers that test the flag ignore the change. Its
        // stored value is then read back from the box, which may have rounded or clamped what it
        // was given.
        WithFlag(loading, [&] { other->setValue(edited->value()); });
        s.*otherField = float(other->value());
    }
}

// DPI and interval describe the same spacing, and each handler updates the other box. Running the
// update under loading stops the interval handler from answering with a change to the DPI.
void CutSettingEditBase::on_sbImgDPI_valueChanged(int dpi)
{
    if (loading)
        return;
    WithFlag(loading, [&] { UpdateResolutionFromDpi(dpi); });
}

void CutSettingEditBase::on_sbImgInterval_valueChanged(double value)
{
    if (loading)
        return;
    // The box shows the interval in display units, so dividing by IntervalScale gives millimetres,
    // and 25.4 / mm gives dots per inch. At 0.1 mm that is 254 DPI. At 0.07 mm it is 362.86,
    // rounded to 363; without the loading flag the DPI handler could then replace the typed 0.07
    // with the interval for 363.
    const double mm = value / IntervalScale();
    // A zero interval leaves the DPI as it was and avoids a division by zero.
    if (mm > 0)
        WithFlag(loading, [&] { f->sbImgDPI->setValue(int(std::lround(25.4 / mm))); });
}

// Vector fills pair lines per inch with an interval in the same way, but without rounding to whole
// numbers: 254 lines per inch gives 0.1 mm, multiplied by IntervalScale for display. Zero is
// ignored, since it has no interval.
void CutSettingEditBase::on_sbLinesPerInch_valueChanged(double lpi)
{
    if (loading || lpi <= 0)
        return;
    WithFlag(loading, [&] { f->sbInterval->setValue(25.4 / lpi * IntervalScale()); });
}

// The reverse of on_sbLinesPerInch_valueChanged. The typed interval stays untouched because the
// other handler returns while loading is set.
void CutSettingEditBase::on_sbInterval_valueChanged(double value)
{
    if (loading)
        return;
    const double mm = value / IntervalScale();
    if (mm > 0)
        WithFlag(loading, [&] { f->sbLinesPerInch->setValue(25.4 / mm); });
}

void CutSettingEditBase::on_cbImgBiDir_clicked() { UpdateScanPattern(true, false); }
void CutSettingEditBase::on_sbImgAngle_valueChanged(int) { UpdateScanPattern(true, false); }
// The angle argument is unused, as UpdateScanPattern reads the box itself. That lets the
// bidirectional and cross-hatch handlers call this with 0 just to redraw.
void CutSettingEditBase::on_sbAngle_valueChanged(int)
{
    UpdateScanPattern(false, CurrentSub().type == CutType_Offset);
}
void CutSettingEditBase::on_cbBiDirectional_clicked() { on_sbAngle_valueChanged(0); }
void CutSettingEditBase::on_cbCrossHatch_clicked() { on_sbAngle_valueChanged(0); }

QWidget *CutSettingEditBase::ScanPatternPaletteSource() { return this; }

// Draws the small scan direction picture for the image pane or the vector pane, chosen by image,
// from the current state of the widgets. Offset fill has its own icon, which takes precedence over
// the bidirectional check box.
void CutSettingEditBase::UpdateScanPattern(bool image, bool offset)
{
    QCheckBox *dir = image ? f->cbImgBiDir : f->cbBiDirectional;
    const int angle = image ? f->sbImgAngle->value() : f->sbAngle->value();
    const QString path = offset ? QStringLiteral(":/res/icons/offsetfill.png")
                        : dir->isChecked() ? QStringLiteral(":/res/icons/bidirectional.png")
                                           : QStringLiteral(":/res/icons/unidirectional.png");
    const QPixmap picture(path);
    bool mirrored = false;
    // One mirrored axis reverses the handedness of the pattern, whereas two together amount to a
    // half turn, so the picture is flipped when exactly one of MirrorX and MirrorY is set. Without
    // a device profile it stays unflipped.
    if (MirrorsScanPattern() && !offset)
        if (DeviceProfile *p = Profile())
            mirrored = p->MirrorX != p->MirrorY;
    const int side = image ? 80 : 110;
    QPixmap canvas(side, side);
    // A new QPixmap has undefined contents, so it is filled before painting. The button colour
    // lets it blend with the form, and it is all that shows if the icon fails to load.
    canvas.fill(ScanPatternPaletteSource()->palette().brush(QPalette::Button).color());
    if (!picture.isNull()) {
        QPainter p(&canvas);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        // The icon's width comes to 70% of the canvas. A square icon then has a diagonal of about
        // 0.99 of the side, so it stays inside the canvas at any angle. A 100 pixel icon on the
        // 110 pixel canvas is scaled by 0.77.
        const double scale = double(side) / picture.width() * 0.7;
        const auto draw = [&](double extra, double opacity) {
            p.save();
            p.setOpacity(opacity);
            p.translate(side / 2.0, side / 2.0);
            // QPainter turns clockwise for positive angles because y points down, so the plain
            // case negates the angle to turn counterclockwise. In the mirrored case both the sign
            // of the angle and the x scale are flipped, which yields the exact left-right mirror
            // image of the plain drawing.
            if (mirrored) {
                p.rotate(angle + extra);
                p.scale(-scale, scale);
            } else {
                p.rotate(-angle - extra);
                p.scale(scale, scale);
            }
            // The origin now lies at the canvas centre, so drawing from minus half the size
            // rotates the icon about its own middle.
            p.drawPixmap(QPointF(-picture.width() / 2.0, -picture.height() / 2.0), picture);
            p.restore();
        };
        draw(0, 1.0);
        // Cross-hatch adds the same icon a quarter turn further, faint enough that the first pass
        // still stands out. It applies to vector scans, not to images or offset fills.
        if (!image && !offset && f->cbCrossHatch->isChecked())
            draw(90, 0.4);
    }
    (image ? f->lblScanImgPattern : f->lblScanVecPattern)->setPixmap(canvas);
}

// Pass-through fixes the image mode at index 0 and locks the mode, resolution, ramp and grouping
// controls. Clearing it unlocks them but does not bring back the mode or angle that was replaced.
void CutSettingEditBase::on_cbPassThrough_clicked(bool checked)
{
    QRadioButton *groups[] = {f->rbMergeAll_Image, f->rbMergeGroups_Image, f->rbIndependent_Image};
    if (checked) {
        WithFlag(loading, [this] { f->cbImgMode->setCurrentIndex(0); });
        f->cbImgMode->setEnabled(false);
        f->sbImgDPI->setEnabled(false);
        f->sbImgInterval->setEnabled(false);
        f->sbRampLength_Image->setEnabled(false);
        const int a = f->sbImgAngle->value();
        // The angle is moved to a multiple of 90 using integer division: 30 gives 75 / 90 = 0, so
        // 0, and 50 gives 95 / 90 = 1, so 90. It is set under loading, and a multiple of 90 is
        // left alone.
        if (a % 90 != 0)
            WithFlag(loading, [&] { f->sbImgAngle->setValue((a + 45) / 90 * 90); });
        for (QRadioButton *r : groups)
            r->setEnabled(false);
    } else {
        f->cbImgMode->setEnabled(true);
        f->cbImgBiDir->setEnabled(true);
        f->sbImgDPI->setEnabled(true);
        f->sbImgInterval->setEnabled(true);
        // Ramp length depends on the mode as well as on pass-through, so it comes back only if the
        // mode is still index 0.
        f->sbRampLength_Image->setEnabled(f->cbImgMode->currentIndex() == 0);
        for (QRadioButton *r : groups)
            r->setEnabled(true);
    }
}

void CutSettingEditBase::on_cbPerforationMode_clicked(bool checked)
{
    f->sbPerfCut->setEnabled(checked);
    f->sbPerfSkip->setEnabled(checked);
    // PerforationChecked runs when the mode is switched on and not when it is switched off.
    if (checked)
        PerforationChecked();
}

void CutSettingEditBase::on_cbFloodFill_stateChanged(int state)
{
    // Any state other than unchecked counts as on, including a partially checked box.
    const bool on = state != 0;
    // This order must match fillTips, since the tooltip put back on each button when flood fill is
    // turned off is taken by the same index.
    QRadioButton *r[] = {f->rbIndependent, f->rbMergeGroups, f->rbMergeAll};
    for (int i = 0; i < 3; ++i) {
        r[i]->setEnabled(!on);
        if (KeepsFillTips())
            r[i]->setToolTip(on ? QCoreApplication::translate("CutSettingEdit",
                                      "To change fill grouping, disable Flood Fill in the Advanced tab")
                                : fillTips[i]);
    }
}

void CutSettingEditBase::on_sbRampLength_valueChanged(double value)
{
    // The outer ramp option has no meaning without a ramp, so it is disabled at exactly zero
    // length.
    f->cbRampOuter->setEnabled(value != 0.0);
}

void CutSettingEditBase::on_sbHalftoneCells_valueChanged(double) { UpdateDitherPreview(); }
void CutSettingEditBase::on_sbHalftoneAngle_valueChanged(double) { UpdateDitherPreview(); }

// A separate method so that the zero case of on_sbKerf_valueChanged gets its label text from one
// place.
QString CutSettingEditBase::KerfOffText() const
{
    return QCoreApplication::translate("CutSettingEdit", "(off)", "no kerf offset");
}

// The sign of the offset gives its direction: below zero is inward, above zero is outward, and
// exactly zero shows the off text.
void CutSettingEditBase::on_sbKerf_valueChanged(double value)
{
    if (value == 0.0)
        f->lblKerfDir->setText(KerfOffText());
    else if (value < 0.0)
        f->lblKerfDir->setText(QCoreApplication::translate("CutSettingEdit", "Inward", "kerf offset inward toward shape"));
    else
        f->lblKerfDir->setText(QCoreApplication::translate("CutSettingEdit", "Outward", "kerf offset outward from shape"));
}

// Renders the sample picture in the given image mode. The halftone branch reads its cells and
// angle straight from the form, which is why those two boxes refresh the preview when they change.
// Returns a null pixmap if no image could be made.
QPixmap CutSettingEditBase::DitherPreview(int mode, bool galvo)
{
    // The source is loaded and converted on first use and kept in previewSource. Later calls
    // change the rendering but not this image.
    if (previewSource.isNull()) {
        QImage picture(QStringLiteral(":/res/icons/DitherPreview.png"));
        if (picture.isNull()) {
            // Without the picture, a grey ramp shows how the mode renders shading.
            picture = QImage(384, 138, QImage::Format_ARGB32);
            for (int x = 0; x < picture.width(); ++x)
                for (int y = 0; y < picture.height(); ++y) {
                    // Dividing by width - 1 makes the ramp reach both ends: x = 0 gives 0 and x =
                    // 383 gives 255.
                    const int grey = (x * 255) / (picture.width() - 1);
                    picture.setPixel(x, y, qRgb(grey, grey, grey));
                }
        }
        // Scaling to 384 by 138 regardless of aspect ratio gives the render code one size whatever
        // the picture's own dimensions.
        previewSource = picture.scaled(384, 138, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                            .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }
    ImageTables tables;
    InitImageTables(tables, 1.0f);
    QImage out;
    if (mode == Dither_Halftone) {
        const double cells = f->sbHalftoneCells->value();
        // More cells per inch give a smaller value here: 50 cells pass 4.0 and 100 pass 2.0. At
        // zero cells the division is skipped and out stays null.
        if (cells > 0)
            out = HalftoneImage(previewSource, float(200.0 / cells), float(f->sbHalftoneAngle->value()));
    } else if (galvo && mode == Dither_3DSlice) {
        // For a galvo device the 3D slice mode gets a plain black picture and does not go through
        // ApplyImageMode.
        out = QImage(384, 138, QImage::Format_ARGB32_Premultiplied);
        out.fill(Qt::black);
    } else {
        out = ApplyImageMode(tables, previewSource, mode, 128);
        // The Hacktone result is squeezed to an eighth of its width at unchanged height, so a
        // result 3072 pixels wide would come to 384. The null check comes first because there is
        // nothing to scale if the mode failed.
        if (mode == Dither_Hacktone && !out.isNull())
            out = out.scaled(out.width() / 8, out.height(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    return out.isNull() ? QPixmap() : QPixmap::fromImage(out);
}

// Gives the translated help text for a mode. An unknown mode, or mode 10 on a device that isn't a
// galvo, returns an empty string.
QString CutSettingEditBase::DitherDescription(int mode, bool galvo) const
{
    const auto T = [this](const char *text, const char *comment = nullptr) {
        return QCoreApplication::translate("CutSettingEdit", text, comment);
    };
    switch (mode) {
    // The name is inserted after translation, so a translator can place %1 wherever the sentence
    // needs it.
    case 0: return T("Threshold: simple black/white - use for outlines,\nor images dithered outside of %1.").arg(QStringLiteral("KerfXpert"));
    case 1: return T("Ordered: Good for cartoon or simple, unshaded\nimages. Good shading, but visibly patterned.", "ordered, as in regular / patterned");
    case 2: return T("Atkinson: A good 'in-between' mode for solid-color\n or smooth shaded images.");
    case 3: return T("Dithered: Floyd-Steinberg diffusion dithering.\nGood choice for smooth shaded or photo images.");
    case 4: return T("Stucki: High quality dithering. Slightly faster than Jarvis\na good choice for smooth shaded or photo images.");
    case 5: return T("Jarvis: High quality dithering. Usually the best\nchoice for smooth shaded or photo images.");
    case 6: return T("Newsprint: Emulates newspaper halftone. Good shading, but visibly\npatterned. Good for higher DPI settings, or Smoothie controllers.");
    case 7: return T("Halftone: Good quality shading for high DPI.\nLike newsprint but with variable cell size.");
    case 8: return T("Sketch: Useful for line drawings or handwriting - tries to detect edges.");
    case 9: return T("With a CO2 laser, this is variable depth (3D), not shading.\nWith a diode this can give great shading, but is harder to use than dithering.");
    case 10: return galvo ? T("Used for deep engraving with a grayscale 3D Relief image") : QString();
    case 11: return T("Pause and fire the laser at constant power, but varying the time.\nSimilar to grayscale, slower, but excellent results.");
    case 12: return T("HackTone: A new shading mode designed for CO2 lasers.");
    default: return QString();
    }
}
