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
    if (loading || index < 0 || CurrentSub().type == CutType_Image)
        return;
    CurrentSub().type = index;
    UpdateTypePane();
    if (index == CutType_Scan || index == CutType_Offset)
        UpdateScanPattern(false, index == CutType_Offset);
    SetTabText(f->tabCuts->currentIndex());
    UpdateTabPreview();
}

void CutSettingEditBase::on_sbMaxPower_editingFinished()
{
    if (loading)
        return;
    SubLayer &s = CurrentSub();
    s.maxPower = float(f->sbMaxPower->value());
    if (f->sbMaxPower->value() < f->sbMinPower->value()) {
        WithFlag(loading, [&] { f->sbMinPower->setValue(f->sbMaxPower->value()); });
        s.minPower = float(f->sbMinPower->value());
    }
}

void CutSettingEditBase::on_sbMinPower_editingFinished()
{
    if (loading)
        return;
    SubLayer &s = CurrentSub();
    s.minPower = float(f->sbMinPower->value());
    if (f->sbMinPower->value() > f->sbMaxPower->value()) {
        WithFlag(loading, [&] { f->sbMaxPower->setValue(f->sbMinPower->value()); });
        s.maxPower = float(f->sbMaxPower->value());
    }
}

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
    const double mm = value / IntervalScale();
    if (mm > 0)
        WithFlag(loading, [&] { f->sbImgDPI->setValue(int(std::lround(25.4 / mm))); });
}

void CutSettingEditBase::on_sbLinesPerInch_valueChanged(double lpi)
{
    if (loading || lpi <= 0)
        return;
    WithFlag(loading, [&] { f->sbInterval->setValue(25.4 / lpi * IntervalScale()); });
}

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
void CutSettingEditBase::on_sbAngle_valueChanged(int)
{
    UpdateScanPattern(false, CurrentSub().type == CutType_Offset);
}
void CutSettingEditBase::on_cbBiDirectional_clicked() { on_sbAngle_valueChanged(0); }
void CutSettingEditBase::on_cbCrossHatch_clicked() { on_sbAngle_valueChanged(0); }

QWidget *CutSettingEditBase::ScanPatternPaletteSource() { return this; }

void CutSettingEditBase::UpdateScanPattern(bool image, bool offset)
{
    QCheckBox *dir = image ? f->cbImgBiDir : f->cbBiDirectional;
    const int angle = image ? f->sbImgAngle->value() : f->sbAngle->value();
    const QString path = offset ? QStringLiteral(":/res/icons/offsetfill.png")
                        : dir->isChecked() ? QStringLiteral(":/res/icons/bidirectional.png")
                                           : QStringLiteral(":/res/icons/unidirectional.png");
    const QPixmap picture(path);
    bool mirrored = false;
    if (MirrorsScanPattern() && !offset)
        if (DeviceProfile *p = Profile())
            mirrored = p->MirrorX != p->MirrorY;
    const int side = image ? 80 : 110;
    QPixmap canvas(side, side);
    canvas.fill(ScanPatternPaletteSource()->palette().brush(QPalette::Button).color());
    if (!picture.isNull()) {
        QPainter p(&canvas);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        const double scale = double(side) / picture.width() * 0.7;
        const auto draw = [&](double extra, double opacity) {
            p.save();
            p.setOpacity(opacity);
            p.translate(side / 2.0, side / 2.0);
            if (mirrored) {
                p.rotate(angle + extra);
                p.scale(-scale, scale);
            } else {
                p.rotate(-angle - extra);
                p.scale(scale, scale);
            }
            p.drawPixmap(QPointF(-picture.width() / 2.0, -picture.height() / 2.0), picture);
            p.restore();
        };
        draw(0, 1.0);
        if (!image && !offset && f->cbCrossHatch->isChecked())
            draw(90, 0.4);
    }
    (image ? f->lblScanImgPattern : f->lblScanVecPattern)->setPixmap(canvas);
}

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
        if (a % 90 != 0)
            WithFlag(loading, [&] { f->sbImgAngle->setValue((a + 45) / 90 * 90); });
        for (QRadioButton *r : groups)
            r->setEnabled(false);
    } else {
        f->cbImgMode->setEnabled(true);
        f->cbImgBiDir->setEnabled(true);
        f->sbImgDPI->setEnabled(true);
        f->sbImgInterval->setEnabled(true);
        f->sbRampLength_Image->setEnabled(f->cbImgMode->currentIndex() == 0);
        for (QRadioButton *r : groups)
            r->setEnabled(true);
    }
}

void CutSettingEditBase::on_cbPerforationMode_clicked(bool checked)
{
    f->sbPerfCut->setEnabled(checked);
    f->sbPerfSkip->setEnabled(checked);
    if (checked)
        PerforationChecked();
}

void CutSettingEditBase::on_cbFloodFill_stateChanged(int state)
{
    const bool on = state != 0;
    QRadioButton *r[] = {f->rbIndependent, f->rbMergeGroups, f->rbMergeAll};
    for (int i = 0; i < 3; ++i) {
        r[i]->setEnabled(!on);
        if (KeepsFillTips())
            r[i]->setToolTip(on ? QCoreApplication::translate(helpContext,
                                      "To change fill grouping, disable Flood Fill in the Advanced tab")
                                : fillTips[i]);
    }
}

void CutSettingEditBase::on_sbRampLength_valueChanged(double value)
{
    f->cbRampOuter->setEnabled(value != 0.0);
}

void CutSettingEditBase::on_sbHalftoneCells_valueChanged(double) { UpdateDitherPreview(); }
void CutSettingEditBase::on_sbHalftoneAngle_valueChanged(double) { UpdateDitherPreview(); }

QString CutSettingEditBase::KerfOffText() const
{
    return QCoreApplication::translate(helpContext, "(off)", "no kerf offset");
}

void CutSettingEditBase::on_sbKerf_valueChanged(double value)
{
    if (value == 0.0)
        f->lblKerfDir->setText(KerfOffText());
    else if (value < 0.0)
        f->lblKerfDir->setText(QCoreApplication::translate(helpContext, "Inward", "kerf offset inward toward shape"));
    else
        f->lblKerfDir->setText(QCoreApplication::translate(helpContext, "Outward", "kerf offset outward from shape"));
}
