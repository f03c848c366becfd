/*
 * Drives the two cut setting dialogs through their real controls and compares what an accepted
 * dialog stores with the field tables. The first test walks the form's row table for four
 * sub-layer kinds in three display units: it loads a layer, changes one control, accepts, then
 * reads the field back by key and undoes the unit scaling. The second test clicks check boxes and
 * watches which inputs become enabled. Both depend on the rig's device, whose galvo flag is
 * switched to suit the dialog in use, and the first also on the global display units.
 */
#include "LayerPanelRig.h"

#include "core/base/DisplayUnits.h"
#include "core/document/CutSettingFields.h"
#include "ui/layers/CutSettingEdit.h"
#include "ui/layers/CutSettingEditFields_p.h"
#include "ui/layers/CutSettingEditGalvo.h"

#include <QComboBox>

#include <gtest/gtest.h>

#include <cmath>

using namespace editorform;

namespace {

QVariant FieldOf(const CutSetting &s, const char *key)
{
    // Layer fields are searched before sub-layer fields, so a key present in both tables resolves
    // to the layer's value. An unknown key gives an invalid QVariant, which the caller asserts
    // against.
    if (const auto *d = FindFieldByKey(CutFields::LayerFields(), QLatin1String(key)))
        return FieldValue(*d, s);
    if (const auto *d = FindFieldByKey(CutFields::SubLayerFields(), QLatin1String(key)))
        return FieldValue(*d, s.Primary());
    return QVariant();
}

// The factor between a stored value of a key and the value shown in the current display
// units: speeds and lengths follow the units, intervals too unless they stay metric.
double Shown(const char *key)
{
    const QLatin1String k(key);
    if (k == QLatin1String("speed"))
        return SpeedUnitScale;
    for (const char *length : {"kerf", "zOffset", "zPerPass", "overcut", "uOffset", "leadLength"})
        if (k == QLatin1String(length))
            return DistanceUnitScale;
    if (k == QLatin1String("interval"))
        return (DisplayUnitIndex == 4 || DisplayUnitIndex == 5) ? 1.0 : double(DistanceUnitScale);
    // Any key not named above counts as unscaled, so a new field that follows the display units
    // has to be added here or its comparison will use the wrong factor.
    return 1.0;
}

// Moves a control to another value it can hold; returns the value it then shows.
QVariant Change(QWidget *w)
{
    if (auto *d = qobject_cast<QDoubleSpinBox *>(w)) {
        const double v = d->minimum() + (d->maximum() - d->minimum()) * 0.3;
        // The spin box rounds to its decimals, so the target is rounded the same way before
        // comparing. With a range of 0 to 1.11 and two decimals, v is 0.333 and shows as 0.33; a
        // control already at 0.33 goes to its minimum instead.
        d->setValue(d->value() == d->valueFromText(d->textFromValue(v)) ? d->minimum() : v);
        return d->value();
    }
    if (auto *i = qobject_cast<QSpinBox *>(w)) {
        const int v = i->minimum() + int((i->maximum() - i->minimum()) * 0.3);
        i->setValue(i->value() == v ? i->minimum() : v);
        return double(i->value());
    }
    if (auto *b = qobject_cast<QAbstractButton *>(w)) {
        b->setChecked(!b->isChecked());
        return b->isChecked();
    }
    if (auto *c = qobject_cast<QComboBox *>(w)) {
        // Wraps past the last entry: with three entries, index 2 goes to 0. The list must not be
        // empty, since the count is the divisor.
        c->setCurrentIndex((c->currentIndex() + 1) % c->count());
        return double(c->currentIndex());
    }
    return QVariant();
}

bool Same(const QVariant &a, const QVariant &b)
{
    if (a.type() == QVariant::Bool || b.type() == QVariant::Bool)
        return a.toBool() == b.toBool();
    // The tolerance is relative to b, with a floor for small values: 0.0001 when b is 0.5, but 0.2
    // when b is 2000. This absorbs the rounding of unit conversion.
    return std::fabs(a.toDouble() - b.toDouble()) <= 1e-4 * std::max(1.0, std::fabs(b.toDouble()));
}

// Every bound row of one form: on a sub-layer of each kind it stores for, the value its
// control shows reaches its field in stored units; on the other kinds the field keeps
// what an unchanged OK stores.
template <class Editor>
void CheckBoundRows(LayerPanelRig &rig, EditorForm form)
{
    int count = 0;
    const FormFieldRow *rows = FormFieldRows(count);
    int checked = 0;
    for (int kind : {CutType_Cut, CutType_Scan, CutType_Offset, CutType_Image}) {
        CutSetting layer(*rig.Layer(kind == CutType_Image ? 2 : 4, kind == CutType_Image));
        layer.Primary().type = kind;
        // Accepting may itself alter fields, so the baseline for kinds a row does not store for is
        // an untouched dialog that was accepted, not the layer as loaded.
        Editor unchanged;
        unchanged.SetCutSetting(&layer, &rig.device);
        unchanged.on_buttonBox_accepted();
        Editor editor;
        for (int i = 0; i < count; ++i) {
            const FormFieldRow &r = rows[i];
            if (!r.key || r.at[int(form)].box == Box_None)
                continue;
            SCOPED_TRACE(std::string(r.name) + " on kind " + std::to_string(kind) + ", units "
                         + std::to_string(DisplayUnitIndex));
            // One editor serves all rows, so the layer is loaded again before each change.
            editor.SetCutSetting(&layer, &rig.device);
            QWidget *control = editor.template findChild<QWidget *>(QString::fromLatin1(r.name));
            ASSERT_TRUE(control);
            const QVariant shown = Change(control);
            editor.on_buttonBox_accepted();
            const QVariant stored = FieldOf(editor.WorkingCopy(), r.key);
            ASSERT_TRUE(stored.isValid()) << "no field " << r.key;
            if (r.panes & PaneOf(kind)) {
                // Check states are compared as they are; numbers are divided by the display factor
                // to get back to stored units.
                const QVariant expected = shown.type() == QVariant::Bool
                                              ? shown
                                              : QVariant(shown.toDouble() / Shown(r.key));
                EXPECT_TRUE(Same(stored, expected)) << stored.toString().toStdString() << " for "
                                                    << expected.toString().toStdString();
                ++checked;
            } else {
                EXPECT_TRUE(Same(stored, FieldOf(unchanged.WorkingCopy(), r.key)))
                    << "changed on a kind it does not store for";
            }
        }
    }
    // Guards against a pass in which nearly every row was skipped. A row counts once for each kind
    // it stores for, so up to four times.
    EXPECT_GT(checked, 40);
}

} // namespace

TEST(CutSettingFieldTable, BoundRowsStoreTheirFieldForTheirKindsInStoredUnits)
{
    LayerPanelRig rig;
    // Of these units only 5 keeps intervals metric, so both branches of the interval factor are
    // exercised.
    for (int units : {0, 3, 5}) {
        SetDisplayUnits(units);
        CheckBoundRows<CutSettingEdit>(rig, EditorForm::Standard);
        rig.device.galvo = true;
        CheckBoundRows<CutSettingEditGalvo>(rig, EditorForm::Galvo);
        rig.device.galvo = false;
    }
    // The display units are global and would otherwise carry over into later tests. A failed
    // ASSERT in the helper returns only from the helper, so this line is still reached.
    SetDisplayUnits(0);
}

TEST(CutSettingFieldTable, EnableGroupsFollowTheirCheckBoxes)
{
    LayerPanelRig rig;
    rig.device.galvo = true;
    CutSetting layer(*rig.Layer(1));
    CutSettingEditGalvo galvo;
    galvo.SetCutSetting(&layer, &rig.device);
    auto *wobble = galvo.findChild<QCheckBox *>(QStringLiteral("cbWobble"));
    auto *wobbleFill = galvo.findChild<QCheckBox *>(QStringLiteral("cbWobble_Scan"));
    const QStringList boxes = {"sbWobbleStep", "sbWobbleSize", "sbWobbleStep_Scan", "sbWobbleSize_Scan"};
    // Either wobble box sets all four values, the last one toggled winning.
    for (QCheckBox *toggled : {wobble, wobbleFill, wobble}) {
        toggled->click();
        for (const QString &name : boxes)
            EXPECT_EQ(galvo.findChild<QWidget *>(name)->isEnabled(), toggled->isChecked())
                << name.toStdString() << " after " << toggled->objectName().toStdString();
    }

    rig.device.galvo = false;
    CutSettingEdit standard;
    standard.SetCutSetting(&layer, &rig.device);
    const char *const pairs[][2] = {{"cbOverrideFrequency", "sbFrequency"},
                                    {"cbOverrideFrequency_Scan", "sbFrequency_Scan"},
                                    {"cbOverrideFrequency_Img", "sbFrequency_Img"},
                                    {"cbDotSizeCorrection_Img", "sbDotSize_Img"}};
    for (const auto &p : pairs) {
        auto *check = standard.findChild<QCheckBox *>(QLatin1String(p[0]));
        QWidget *field = standard.findChild<QWidget *>(QLatin1String(p[1]));
        // Two clicks cover both states whichever one the layer starts with, and leave the box as
        // it was.
        for (int i = 0; i < 2; ++i) {
            check->click();
            EXPECT_EQ(field->isEnabled(), check->isChecked()) << p[1];
        }
    }
}
