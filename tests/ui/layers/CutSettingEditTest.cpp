/*
 * Drives the standard and galvo cut settings dialogs through their widgets and checks what reaches
 * the CutSetting, its XML and JSON forms, the undo stack and the device profile. The table-driven
 * tests load a layer, find a control by object name, change it, accept, and read the result back
 * by field key. Tests that open the dialog from the layer list first arm a polling timer, since
 * the double-click returns only once the modal dialog has been closed from inside its own event
 * loop. Display units and the question handler are shared by the whole process, so a test that
 * changes them sets them back before it ends.
 */
#include "LayerPanelRig.h"

#include "core/base/DisplayUnits.h"
#include "core/document/CutSettingFields.h"
#include "core/undo/UndoLayerSettings.h"
#include "ui/layers/CutSettingEdit.h"
#include "ui/layers/CutSettingEditForm.h"
#include "ui/layers/CutSettingEditGalvo.h"
#include "ui/layers/CutSettingEditGalvoForm.h"
#include "ui/layers/CutSettingEditFields_p.h"
#include "ui/layers/CutSettingEditors.h"
#include "ui/layers/LayerListCells.h"
#include "ui/widgets/YesNoBox.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QJsonObject>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <gtest/gtest.h>

#include <set>

namespace {

// Sets a widget through its typed setter, so value-changed and toggled signals fire but clicked
// and editingFinished do not; tests that need those slots call them directly. The spin boxes clamp
// and round what they are given. A null or unlisted widget fails all the casts and nothing
// happens.
void SetControl(QWidget *w, const QVariant &v)
{
    if (auto *d = qobject_cast<QDoubleSpinBox *>(w))
        d->setValue(v.toDouble());
    else if (auto *i = qobject_cast<QSpinBox *>(w))
        i->setValue(v.toInt());
    else if (auto *c = qobject_cast<QCheckBox *>(w))
        c->setChecked(v.toBool());
    else if (auto *r = qobject_cast<QRadioButton *>(w))
        r->setChecked(v.toBool());
    else if (auto *b = qobject_cast<QComboBox *>(w))
        b->setCurrentIndex(v.toInt());
    else if (auto *l = qobject_cast<QLineEdit *>(w))
        l->setText(v.toString());
    else if (auto *g = qobject_cast<QGroupBox *>(w))
        g->setChecked(v.toBool());
}

// The value of a field key in a setting: its own field, else its primary sub-layer's.
QVariant FieldOf(const CutSetting &s, const char *key)
{
    // Layer fields are searched before sub-layer fields, so a key present in both tables would
    // resolve to the layer's own field.
    if (const auto *d = FindFieldByKey(CutFields::LayerFields(), QLatin1String(key)))
        return FieldValue(*d, s);
    if (const auto *d = FindFieldByKey(CutFields::SubLayerFields(), QLatin1String(key)))
        return FieldValue(*d, s.Primary());
    // An invalid QVariant marks a key found in neither table, which CheckBoundRows tests for.
    return QVariant();
}

// Compares numerically as soon as one side is a double. This lets a table write 40.0 for a field
// that comes back as another numeric type, and absorbs the float error of values such as 0.35. The
// tolerance is absolute, 1e-4.
bool SameValue(const QVariant &a, const QVariant &b)
{
    if (a.type() == QVariant::Double || b.type() == QVariant::Double)
        return std::fabs(a.toDouble() - b.toDouble()) < 1e-4;
    // Integers, booleans and strings have to match exactly, so a frequency of 20000 does not pass
    // for 20001.
    return a == b;
}

// One editor field: set the control (after the optional setup control) on a layer of the
// given kind, and find the value in the field of that key.
struct FieldCase
{
    // Key as listed in CutFields, used to read the field back from the working copy and from both
    // saved forms.
    const char *key;
    // Object name of the widget in the form; renaming the widget there makes the lookup fail.
    const char *control;
    // What is put into the control, in the terms of the control rather than of the field.
    QVariant shown;
    // What the field must then hold. It differs from the shown value where the editor converts:
    // 12.5 in sbFrequency stores 12500, and checking rbTabsAuto stores false in manualTabs.
    QVariant stored;
    // Written to the primary sub-layer's type before the layer is loaded, so that the editor reads
    // the controls belonging to that kind.
    int kind;
    // A switch set before the tested control, as cbPerforationMode is for sbPerfCut; null when the
    // control needs none.
    const char *setupControl = nullptr;
    QVariant setupValue = QVariant();
};

// Cases for the standard form. A key returns several times because cut, scan and image have
// controls of their own for it: numPasses is reached through sbNumPasses, sbNumPasses_Scan and
// sbNumPasses_Image. Choose a value other than the one layer 4 starts with, or the case passes
// even if the control stores nothing. Radio buttons stand for one value of an enumeration, so
// rbMergeGroups set to true expects 1 in scanOpt. The 20.001 to 20001 row checks that the third
// decimal survives the scaling.
const FieldCase kStandardFields[] = {
    {"name", "leLayerName", "Etch", "Etch", CutType_Cut},
    {"doOutput", "cbOutput", false, false, CutType_Cut},
    {"subname", "txtSubLayerName", "Deep", "Deep", CutType_Cut},
    {"suboutput", "cbSubOutput", false, false, CutType_Cut},
    {"type", "cbCutMode", 2, 2, CutType_Cut},
    {"speed", "sbSpeed", 55.5, 55.5, CutType_Cut},
    {"defaultSpeed", "cbDefaultSpeed", true, true, CutType_Cut},
    {"minPower", "sbMinPower", 12.5, 12.5, CutType_Cut},
    {"maxPower", "sbMaxPower", 77.5, 77.5, CutType_Cut},
    {"defaultPower1", "cbDefaultPower", true, true, CutType_Cut},
    {"minPower2", "sbMinPower_L2", 15.0, 15.0, CutType_Cut},
    {"maxPower2", "sbMaxPower_L2", 65.0, 65.0, CutType_Cut},
    {"defaultPower2", "cbDefaultPower_L2", true, true, CutType_Cut},
    {"enableLaser1", "rbLaser1", false, false, CutType_Cut},
    {"enableLaser2", "rbLaser2", true, true, CutType_Cut},
    {"forceConstantPower", "cbConstantPower", true, true, CutType_Cut},
    {"runBlower", "cbAirAssist", false, false, CutType_Cut},
    {"autoBlower", "cbAutoAirAssist", true, true, CutType_Cut},
    {"blowerSpeedOverride", "cbAirAssistPowerOverride", true, true, CutType_Cut},
    {"blowerSpeedPercent", "sbAirAssistPower", 55.0, 55.0, CutType_Cut},
    {"numPasses", "sbNumPasses", 7, 7, CutType_Cut},
    {"numPasses", "sbNumPasses_Scan", 9, 9, CutType_Scan},
    {"numPasses", "sbNumPasses_Image", 3, 3, CutType_Image},
    {"zOffset", "sbZOffset", 2.5, 2.5, CutType_Cut},
    {"zOffset", "sbZOffset_Scan", -1.5, -1.5, CutType_Scan},
    {"zOffset", "sbZOffset_Img", 1.25, 1.25, CutType_Image},
    {"zPerPass", "sbZPassStep", 0.5, 0.5, CutType_Cut},
    {"zPerPass", "sbZPassStep_Scan", -0.5, -0.5, CutType_Scan},
    {"uOffset", "sbUOffset", 10.0, 10.0, CutType_Cut},
    {"uOffset", "sbUOffset_Scan", 11.0, 11.0, CutType_Scan},
    {"uOffset", "sbUOffset_Img", 12.0, 12.0, CutType_Image},
    {"kerf", "sbKerf", -0.1, -0.1, CutType_Cut},
    {"overcut", "sbOvercut", 1.5, 1.5, CutType_Cut},
    {"perforate", "cbPerforationMode", true, true, CutType_Cut},
    {"perfLen", "sbPerfCut", 3.0, 3.0, CutType_Cut, "cbPerforationMode", true},
    {"perfSkip", "sbPerfSkip", 2.0, 2.0, CutType_Cut, "cbPerforationMode", true},
    {"tabsEnabled", "grp_Tabs", true, true, CutType_Cut},
    {"manualTabs", "rbTabsAuto", true, false, CutType_Cut},
    {"tabsUseSpacing", "rbTabUseCount", true, false, CutType_Cut},
    {"tabSpacing", "sbTabSpacing", 80.0, 80.0, CutType_Cut},
    {"tabCount", "sbTabCount", 7, 7, CutType_Cut},
    {"tabCountMax", "sbTabCountMax", 9, 9, CutType_Cut},
    {"limitMaxTabs", "cbTabsLimitMax", true, true, CutType_Cut},
    {"tabSize", "sbTabSize", 1.5, 1.5, CutType_Cut},
    {"tabCutPower", "sbTabCutPower", 40, 40.0, CutType_Cut},
    {"skipInnerTabs", "cbSkipInner", true, true, CutType_Cut},
    {"leadIn", "cbLeadIn", true, true, CutType_Cut},
    {"leadOut", "cbLeadOut", true, true, CutType_Cut},
    {"leadLength", "sbLeadLength", 4.5, 4.5, CutType_Cut, "cbLeadIn", true},
    {"leadAngle", "sbLeadAngle", -45.0, -45.0, CutType_Cut, "cbLeadIn", true},
    {"leadStyle", "rbLeadLine", true, 0, CutType_Cut, "cbLeadIn", true},
    {"dotMode", "cbDotMode", true, true, CutType_Cut},
    {"dotTime", "sbDotTime", 12.5, 12.5, CutType_Cut},
    {"dotSpacing", "sbDotSpacing", 0.35, 0.35, CutType_Cut},
    {"startDelay", "sbStartPause", 150.0, 150.0, CutType_Cut},
    {"endDelay", "sbEndPause", 250.0, 250.0, CutType_Cut},
    {"enableCutThroughStart", "cbCutThroughStart", true, true, CutType_Cut},
    {"enableCutThroughEnd", "cbCutThroughEnd", true, true, CutType_Cut},
    {"throughPower", "sbThroughPower", 35.0, 35.0, CutType_Cut},
    {"overrideFrequency", "cbOverrideFrequency", true, true, CutType_Cut},
    {"frequency", "sbFrequency", 12.5, 12500, CutType_Cut},
    {"frequency", "sbFrequency_Scan", 20.001, 20001, CutType_Scan},
    {"frequency", "sbFrequency_Img", 33.0, 33000, CutType_Image},
    {"overrideFrequency", "cbOverrideFrequency_Scan", true, true, CutType_Scan},
    {"overrideFrequency", "cbOverrideFrequency_Img", true, true, CutType_Image},
    {"enablePPI", "cbEnablePPI", true, true, CutType_Cut},
    {"PPI", "sbPPI", 400, 400, CutType_Cut},
    {"enablePPI", "cbEnablePPI_Scan", true, true, CutType_Scan},
    {"PPI", "sbPPI_Scan", 500, 500, CutType_Scan},
    {"interval", "sbInterval", 0.25, 0.25, CutType_Scan},
    {"angle", "sbAngle", 30, 30.0, CutType_Scan},
    {"scanOpt", "rbMergeGroups", true, 1, CutType_Scan},
    {"scanOpt", "rbIndependent_Image", true, 0, CutType_Image},
    {"bidir", "cbBiDirectional", false, false, CutType_Scan},
    {"crossHatch", "cbCrossHatch", true, true, CutType_Scan},
    {"overscan", "cbOverscan", false, false, CutType_Scan},
    {"overscanPercent", "sbOverscan", 5.0, 5.0, CutType_Scan},
    {"floodFill", "cbFloodFill", true, true, CutType_Scan},
    {"rampLength", "sbRampLength", 1.25, 1.25, CutType_Scan},
    {"rampOuter", "cbRampOuter", true, true, CutType_Scan},
    {"rampLength", "sbRampLength_Image", 0.5, 0.5, CutType_Image},
    {"interval", "sbImgInterval", 0.2, 0.2, CutType_Image},
    {"angle", "sbImgAngle", 45, 45.0, CutType_Image},
    {"bidir", "cbImgBiDir", false, false, CutType_Image},
    {"overscan", "cbOverscan_Image", false, false, CutType_Image},
    {"overscanPercent", "sbOverscan_Image", 4.0, 4.0, CutType_Image},
    {"useDotCorrection", "cbDotSizeCorrection_Img", true, true, CutType_Image},
    {"dotWidth", "sbDotSize_Img", 0.05, 0.05, CutType_Image},
    {"ditherMode", "cbImgMode", 3, 3, CutType_Image},
    {"dpi", "sbImgDPI", 300, 300.0, CutType_Image},
    {"negative", "cbNegative", true, true, CutType_Image},
    {"passThrough", "cbPassThrough", true, true, CutType_Image},
    {"cellsPerInch", "sbHalftoneCells", 75.0, 75.0, CutType_Image},
    {"halftoneAngle", "sbHalftoneAngle", 15.0, 15.0, CutType_Image},
};

// Cases for the galvo form, run with the device's galvo flag set. Some keys sit behind other
// controls than in the standard form: startDelay is edited by sbMinDotDelay on an image layer
// here, and by sbStartPause on a cut layer there. The timing rows switch cbOverrideTiming on
// first.
const FieldCase kGalvoFields[] = {
    {"globalRepeat", "sbNumPasses_global", 3, 3, CutType_Cut},
    {"speed", "sbSpeed", 800.0, 800.0, CutType_Cut},
    {"numPasses", "sbNumPasses", 4, 4, CutType_Cut},
    {"numPasses", "sbNumPasses_Scan", 6, 6, CutType_Scan},
    {"numPasses", "sbNumPasses_Image", 2, 2, CutType_Image},
    {"anglePerPass", "sbAnglePerPass", 15.0, 15.0, CutType_Scan},
    {"autoRotate", "cbAutoRotate", true, true, CutType_Scan},
    {"wobbleEnable", "cbWobble", true, true, CutType_Cut},
    {"wobbleStep", "sbWobbleStep", 0.2, 0.2, CutType_Cut},
    {"wobbleSize", "sbWobbleSize", 0.5, 0.5, CutType_Cut},
    {"wobbleEnable", "cbWobble_Scan", true, true, CutType_Scan},
    {"wobbleStep", "sbWobbleStep_Scan", 0.3, 0.3, CutType_Scan},
    {"wobbleSize", "sbWobbleSize_Scan", 0.7, 0.7, CutType_Scan},
    {"OverrideGalvoTimings", "cbOverrideTiming", true, true, CutType_Cut},
    {"LaserOn_TC", "sbLaserOnTC", -150, -150, CutType_Cut, "cbOverrideTiming", true},
    {"LaserOff_TC", "sbLaserOffTC", 250, 250, CutType_Cut, "cbOverrideTiming", true},
    {"End_TC", "sbEndTC", 300, 300, CutType_Cut, "cbOverrideTiming", true},
    {"Polygon_TC", "sbPolyTC", 120, 120, CutType_Cut, "cbOverrideTiming", true},
    {"JumpSpeed", "sbJumpSpeed", 5000, 5000.0, CutType_Cut, "cbOverrideTiming", true},
    {"MinJumpDelay", "sbMinJumpDelay", 20, 20, CutType_Cut, "cbOverrideTiming", true},
    {"MaxJumpDelay", "sbMaxJumpDelay", 400, 400, CutType_Cut, "cbOverrideTiming", true},
    {"JumpDistLimit", "sbJumpDistLimit", 12.5, 12.5, CutType_Cut, "cbOverrideTiming", true},
    {"cleanupPass", "cbEnableCleanUpPass", true, true, CutType_Image},
    {"startDelay", "sbMinDotDelay", 1.5, 1.5, CutType_Image},
    {"endDelay", "sbMaxDotDelay", 3.0, 3.0, CutType_Image},
    {"useDotCorrection", "cbEnableDotWidthAdjust_Scan", true, true, CutType_Scan},
    {"useDotCorrection", "cbEnableDotWidthAdjust_Image", true, true, CutType_Image},
    {"dotWidth", "sbDotWidth_Scan", 0.03, 0.03, CutType_Scan},
    {"dotWidth", "sbDotWidth_Image", 0.04, 0.04, CutType_Image},
    {"frequency", "sbFrequency", 30.0, 30000, CutType_Cut},
    {"QPulseWidth", "sbQPulseWidth", 100.0, 100.0, CutType_Cut},
    {"cellsPerInch", "sbHalftoneCells", 300.0, 300.0, CutType_Image},
    {"dpi", "sbImgDPI", 5000, 5000.0, CutType_Image},
};

// Fields no editor control stands for.
const std::set<QString> kNotEdited = {"throughPower2", "isCleanup", "LinkPath", "priority", "hide",
                                      "usePen", "linkDPItoInterval", "frame"};

// Runs one case on a fresh editor and a private copy of layer 4, so cases cannot influence one
// another. The field is checked in the working copy after accepting, then again after a round trip
// through XML and through JSON, which separates a control that does not store from a field that is
// not saved.
template <class Editor>
void CheckFieldCase(LayerPanelRig &rig, const FieldCase &c)
{
    // Adds key and control to any failure below, since the same lines run for the whole table.
    SCOPED_TRACE(std::string(c.key) + " via " + c.control);
    CutSetting layer(*rig.Layer(4));
    // The type has to be in place before SetCutSetting, which loads the controls from the layer.
    layer.Primary().type = c.kind;
    Editor editor;
    editor.SetCutSetting(&layer, &rig.device);
    // The template keyword is required because editor has a dependent type.
    if (c.setupControl)
        SetControl(editor.template findChild<QWidget *>(QString::fromLatin1(c.setupControl)), c.setupValue);
    QWidget *control = editor.template findChild<QWidget *>(QString::fromLatin1(c.control));
    // A fatal assertion leaves just this function, so the caller's loop goes on with the next row.
    ASSERT_TRUE(control);
    SetControl(control, c.shown);
    // Calls the accept slot directly; the dialog is never shown, and its working copy stays
    // readable afterwards.
    editor.on_buttonBox_accepted();
    const CutSetting &out = editor.WorkingCopy();
    EXPECT_TRUE(SameValue(FieldOf(out, c.key), c.stored)) << FieldOf(out, c.key).toString().toStdString();

    // The saved project keeps it: the layer element of the project file, and its JSON form.
    QByteArray xml;
    {
        // The inner scope ends the writer before the bytes are read.
        QXmlStreamWriter writer(&xml);
        writer.writeStartElement(QStringLiteral("CutSetting"));
        out.WriteXml(writer);
        writer.writeEndElement();
    }
    // Starts from a default setting, so an expected value that differs from the default can only
    // have come from the XML.
    CutSetting fromXml;
    QXmlStreamReader reader(xml);
    // Moves the reader onto the CutSetting element, the position from which ReadXml is started.
    reader.readNextStartElement();
    CutSetting::ReadXml(reader, &fromXml);
    EXPECT_TRUE(SameValue(FieldOf(fromXml, c.key), c.stored)) << "XML";
    QJsonObject json;
    out.WriteJson(json, true);
    CutSetting fromJson;
    CutSetting::ReadJson(json, &fromJson);
    EXPECT_TRUE(SameValue(FieldOf(fromJson, c.key), c.stored)) << "JSON";
}

// Runs body on the modal dialog the next event loop shows.
// The timer belongs to the rig, so it never outlives the test.
template <class Body>
void OnModalDialog(LayerPanelRig &rig, Body body)
{
    // The modal dialog does not exist yet when this runs, so the timer polls until one becomes
    // active. Call this before the action that opens the dialog; a call made afterwards would not
    // be reached until the dialog had closed.
    auto *timer = new QTimer(&rig.dock);
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, body] {
        // Other modal windows fail the cast and polling goes on, so body sees nothing but a cut
        // settings dialog.
        if (auto *dialog = qobject_cast<CutSettingEditBase *>(QApplication::activeModalWidget())) {
            // Stopped before body runs, because body may spin the event loop, and another timeout
            // would run it a second time on the same dialog.
            timer->stop();
            // Deferred, since the timer is still emitting and its connection owns this lambda and
            // the captured body. The deletion waits until control is back in the event loop, after
            // body has returned.
            timer->deleteLater();
            body(dialog);
        }
    });
    timer->start();
}

// Presses the real button, so the whole path from button box to closing the dialog is exercised,
// and the modal loop ends. Tests without a modal loop call on_buttonBox_accepted instead.
void ClickOk(CutSettingEditBase *dialog)
{
    dialog->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"))->button(QDialogButtonBox::Ok)->click();
}

// Leaves the dialog by its reject path, for tests that expect the layer to stay as it was.
void ClickCancel(CutSettingEditBase *dialog)
{
    dialog->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"))->button(QDialogButtonBox::Cancel)->click();
}

// Double-clicks a row of the layer list and returns after any dialog opened by it has closed. Arm
// OnModalDialog first when a dialog is expected, or the call waits forever.
void DoubleClickRow(LayerPanelRig &rig, int row)
{
    QTreeWidget *t = rig.w.tvCutSettings;
    // Lets the tree lay out rows that were just rebuilt; before that, visualItemRect may be empty.
    QApplication::processEvents();
    const QRect r = t->visualItemRect(rig.Row(row));
    ASSERT_TRUE(r.isValid());
    // As a mouse does it: press, release, double-click, release.
    const QPoint at(r.left() + 8, r.center().y());
    QTest::mouseClick(t->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    // Built by hand so that the sequence holds exactly one double-click event between the two
    // releases.
    QMouseEvent dbl(QEvent::MouseButtonDblClick, at, t->viewport()->mapToGlobal(at), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
    // Delivered synchronously, so the view's handlers have run by the time this returns.
    QApplication::sendEvent(t->viewport(), &dbl);
    QTest::mouseRelease(t->viewport(), Qt::LeftButton, Qt::NoModifier, at);
}

} // namespace

// Runs both tables, then demands that the keyed descriptors of both field tables were covered. A
// field added to CutFields therefore fails here until it has a table row or is listed in
// kNotEdited.
TEST(CutSettingEdit, EveryFieldReachesTheLayerAndTheProjectFile)
{
    LayerPanelRig rig;
    // Begins with the keys that have no control, so that the closing loops accept them.
    std::set<QString> covered = kNotEdited;
    for (const FieldCase &c : kStandardFields) {
        CheckFieldCase<CutSettingEdit>(rig, c);
        covered.insert(QLatin1String(c.key));
    }
    // The two pulse cases need this profile key, so it is set for them alone and removed before
    // the galvo cases. Their keys are not added to covered here; rows in the tables above supply
    // both.
    rig.profile.SetBool("EnableQPulse", true);
    CheckFieldCase<CutSettingEdit>(rig, {"QPulseWidth", "sbQPulseWidth", 150.0, 150.0, CutType_Cut});
    CheckFieldCase<CutSettingEdit>(rig, {"frequency", "sbPulseFrequency", 60.0, 60000, CutType_Cut});
    rig.profile.RemoveKey("EnableQPulse");
    CapableProtocol galvo(true);
    galvo.SetDeviceProfile(&rig.profile);
    // Gives the rig's device the galvo flag of a protocol constructed with true, before any galvo
    // editor is loaded with that device.
    std::swap(rig.device.galvo, galvo.galvo);
    for (const FieldCase &c : kGalvoFields) {
        CheckFieldCase<CutSettingEditGalvo>(rig, c);
        covered.insert(QLatin1String(c.key));
    }
    for (const auto &d : CutFields::SubLayerFields()) {
        // Descriptors with an empty key are skipped, as there is no name to look up.
        if (*d.key) {
            EXPECT_TRUE(covered.count(QLatin1String(d.key))) << "no editor field for " << d.key;
        }
    }
    for (const auto &d : CutFields::LayerFields()) {
        if (*d.key) {
            EXPECT_TRUE(covered.count(QLatin1String(d.key))) << "no editor field for " << d.key;
        }
    }
}

// Guards against loading alone altering a layer, for instance through a spin box that rounds or
// clamps. An editor that did so would make an untouched OK produce an undo step.
TEST(CutSettingEdit, OkWithoutChangesChangesNothing)
{
    LayerPanelRig rig;
    for (bool galvo : {false, true}) {
        // The flag has to agree with the editor class created below, so both follow the same loop
        // variable.
        rig.device.galvo = galvo;
        for (CutSetting *layer : {rig.Layer(2), rig.Layer(3, true)}) {
            // Held through the base class, which offers what is needed here for both editors.
            std::unique_ptr<CutSettingEditBase> editor;
            if (galvo)
                editor = std::make_unique<CutSettingEditGalvo>();
            else
                editor = std::make_unique<CutSettingEdit>();
            editor->SetCutSettingList({layer}, 0, &rig.device);
            editor->on_buttonBox_accepted();
            // Compares the original layer with the edited copy at the same list position; an empty
            // result means no field differs.
            const std::vector<int> diff = layer->DiffFieldIds(editor->EditedCopies()[0]);
            EXPECT_TRUE(diff.empty()) << (galvo ? "galvo " : "") << layer->name.toStdString()
                                      << " first id " << (diff.empty() ? -1 : diff.front());
        }
    }
}

// Goes through the layer list from double-click to undo, in four stages that build on each other:
// two fields of one layer, an added sub-layer, an edit of that sub-layer alone, and a panel
// without a device. The order matters, because the third stage needs the sub-layer added by the
// second.
TEST(CutSettingEdit, DoubleClickEditsEveryListedLayerAndOkIsOneGroup)
{
    LayerPanelRig rig;
    rig.Square(1);
    rig.Square(2);
    rig.Square(31); // a tool layer is not offered
    rig.panel->RebuildCutList();
    // Three rows in the panel, yet the palette inside the dialog lists two, since the tool layer's
    // row is left out there.
    ASSERT_EQ(rig.Rows(), 3);
    CutSetting *c02 = rig.Layer(2);

    // Proves that the dialog opened. Without it, the expectations inside the lambda would be
    // skipped silently if it never ran.
    bool shown = false;
    OnModalDialog(rig, [&](CutSettingEditBase *d) {
        shown = true;
        EXPECT_EQ(d->findChild<QListWidget *>(QStringLiteral("lwPalette"))->count(), 2);
        // Row 1 was double-clicked, so the dialog must open on the second palette entry, which is
        // layer 2.
        EXPECT_EQ(d->CurrentLayerIndex(), 1);
        d->findChild<QDoubleSpinBox *>(QStringLiteral("sbSpeed"))->setValue(35);
        d->findChild<QDoubleSpinBox *>(QStringLiteral("sbMaxPower"))->setValue(70);
        ClickOk(d);
    });
    DoubleClickRow(rig, 1);
    ASSERT_TRUE(shown);
    EXPECT_FLOAT_EQ(c02->Primary().speed, 35.0f);
    EXPECT_FLOAT_EQ(c02->Primary().maxPower, 70.0f);
    // Two changed fields make one step, so a single Undo has to restore both.
    ASSERT_EQ(LayerPanelRig::UndoCount(), 1);
    EXPECT_EQ(LayerPanelRig::Newest()->Name(), "Change cut settings");
    // Maximum power comes first although speed was edited first: the group does not follow the
    // order of editing.
    EXPECT_EQ(LayerPanelRig::GroupNames(LayerPanelRig::Newest()),
              (QStringList{"Set cut max power", "Set cut speed"}));
    ProgramUndoStack().Undo();
    EXPECT_FLOAT_EQ(c02->Primary().speed, 100.0f);
    EXPECT_FLOAT_EQ(c02->Primary().maxPower, 20.0f);

    // A second sub-layer: one replace step, and the list is rebuilt.
    OnModalDialog(rig, [&](CutSettingEditBase *d) {
        // Called as a slot inside the modal dialog; the new sub-layer reaches the layer when OK is
        // pressed.
        d->on_btnAddSubLayer_clicked();
        ClickOk(d);
    });
    DoubleClickRow(rig, 1);
    EXPECT_EQ(c02->subLayers.size(), 2u);
    EXPECT_EQ(LayerPanelRig::Newest()->Name(), "Change cut settings");
    // No child names means that the step is not a group of field changes: a new sub-layer swaps
    // the setting in one piece.
    EXPECT_TRUE(LayerPanelRig::GroupNames(LayerPanelRig::Newest()).isEmpty()) << "a single replace";
    // The list text shows that the rows were rebuilt after OK.
    EXPECT_EQ(rig.Row(1)->text(2), "Multi");

    // A change confined to the second sub-layer goes field by field to that sub-layer.
    ProgramUndoStack().Clear();
    OnModalDialog(rig, [&](CutSettingEditBase *d) {
        // The tab index is the sub-layer index. Selecting the tab first is what directs the speed
        // of 12 to sub-layer 1; otherwise sub-layer 0 would take it.
        d->findChild<QTabBar *>(QStringLiteral("tabCuts"))->setCurrentIndex(1);
        d->findChild<QDoubleSpinBox *>(QStringLiteral("sbSpeed"))->setValue(12);
        ClickOk(d);
    });
    DoubleClickRow(rig, 1);
    EXPECT_FLOAT_EQ(c02->subLayers[1].speed, 12.0f);
    EXPECT_FLOAT_EQ(c02->subLayers[0].speed, 100.0f);
    ASSERT_EQ(LayerPanelRig::UndoCount(), 1);
    // A single changed field is pushed under its own name, without the "Change cut settings" group
    // around it.
    EXPECT_EQ(LayerPanelRig::Newest()->Name(), "Set cut speed");
    ProgramUndoStack().Undo();
    EXPECT_FLOAT_EQ(c02->subLayers[1].speed, 100.0f);

    // Without a device the editor does not open.
    rig.panel->SetDevice(nullptr);
    // No OnModalDialog is armed here, so a dialog that opened by mistake would hang the test
    // instead of failing an expectation.
    DoubleClickRow(rig, 0);
    EXPECT_EQ(AskedQuestions().value(0), "No device selected");
}

// Clearing tabs touches the shapes as well as the setting, so it has to wait for OK and be undone
// with it.
TEST(CutSettingEdit, ClearingTabsIsUndoableAndCancelKeepsThem)
{
    // In beginner mode the shapes show their own tabs while the editor is open.
    for (bool simple : {false, true}) {
        SCOPED_TRACE(simple ? "simple mode" : "preview tabs");
        // A new rig per mode, because the counts below start again from one question and zero undo
        // steps.
        LayerPanelRig rig;
        rig.prefs.SimpleMode = simple;
        PathShape *a = rig.Square(1);
        rig.Layer(1)->Primary().tabsEnabled = true;
        a->SetTabs({Point2(5, 0)}, true);
        rig.panel->RebuildCutList();
        // Cancel comes first: it must leave the tab that the accepting round then removes. The
        // question log keeps growing across the rounds, which is why the second expects two.
        for (bool accept : {false, true}) {
            OnModalDialog(rig, [accept](CutSettingEditBase *d) {
                // The question is asked at this call, so it is logged even in the round that ends
                // in Cancel.
                EXPECT_TRUE(d->ClearTabs());
                accept ? ClickOk(d) : ClickCancel(d);
            });
            DoubleClickRow(rig, 0);
            EXPECT_EQ(AskedQuestions().count("Clear All Tabs"), accept ? 2 : 1);
            EXPECT_EQ(a->ActiveTabs().size(), accept ? 0 : 1);
            // The flag is a request carried by the edit; it must not stay set on the layer, or a
            // later edit could clear tabs again.
            EXPECT_FALSE(rig.Layer(1)->clearAllTabs);
            EXPECT_EQ(LayerPanelRig::UndoCount(), accept ? 1 : 0);
        }
        EXPECT_EQ(LayerPanelRig::Newest()->Name(), "Change cut settings");
        ProgramUndoStack().Undo();
        EXPECT_EQ(a->ActiveTabs().size(), 1) << "undo brings the tabs back";
    }
}

// The button merely notes the request, and done() carries it out or drops it. Rejecting runs
// first, so the empty list expected in the accepting round also shows that the cancelled request
// left nothing behind.
TEST(CutSettingEdit, MakeDefaultReachesTheDeviceOnlyOnOk)
{
    LayerPanelRig rig;
    CutSetting *c03 = rig.Layer(3);
    for (bool accept : {false, true}) {
        CutSettingEdit editor;
        editor.SetCutSettingList({c03}, 0, &rig.device);
        editor.Form()->sbSpeed->setValue(321);
        editor.on_pbMakeDefault_clicked();
        EXPECT_TRUE(rig.profile.DefaultCutList.isEmpty()) << "not before the editor closes";
        // done() is called directly, since this is where the pending default is settled and no
        // modal loop is running.
        editor.done(accept ? QDialog::Accepted : QDialog::Rejected);
        EXPECT_EQ(rig.profile.DefaultCutList.size(), accept ? 1 : 0);
    }
    EXPECT_FLOAT_EQ(rig.profile.DefaultCutList[0]->Primary().speed, 321.0f);
    // The stored default still knows its layer, so the profile can tell which layer it belongs to.
    EXPECT_EQ(rig.profile.DefaultCutList[0]->layer->index, 3);
}

// A control may be unable to show what a layer holds. The editor then shows another value, marks
// the control, and must write back the original unless the user changes it.
TEST(CutSettingEdit, ValuesHeldOnLoadAreMarkedAndKeptUnlessEdited)
{
    LayerPanelRig rig;
    CutSetting layer(*rig.Layer(5));
    // Would show as 250, since the box displays thousandths of the stored number, but the box ends
    // up at 100.
    layer.Primary().frequency = 250000;
    layer.tabSpacing = 0;
    CutSettingEdit editor;
    editor.SetCutSettingList({&layer}, 0, &rig.device);
    Ui_CutSettingEdit *f = editor.Form();
    EXPECT_DOUBLE_EQ(f->sbFrequency->value(), 100.0);
    EXPECT_DOUBLE_EQ(f->sbTabSpacing->value(), 50.0);
    const std::vector<QWidget *> marked = editor.AdjustedControls();
    EXPECT_NE(std::find(marked.begin(), marked.end(), f->sbFrequency), marked.end());
    EXPECT_NE(std::find(marked.begin(), marked.end(), f->sbTabSpacing), marked.end());
    EXPECT_FALSE(f->sbFrequency->styleSheet().isEmpty());
    // Accepting untouched must store 250000 again, not the 100000 that the box shows, and likewise
    // 0 rather than 50 for the tab spacing.
    editor.on_buttonBox_accepted();
    EXPECT_EQ(editor.EditedCopies()[0].Primary().frequency, 250000);
    EXPECT_FLOAT_EQ(editor.EditedCopies()[0].tabSpacing, 0.0f);
    EXPECT_TRUE(layer.DiffFieldIds(editor.EditedCopies()[0]).empty());

    f->sbFrequency->setValue(99);
    // The box already shows 50, so this emits no change signal; the step to 60 is the one that
    // counts as an edit.
    f->sbTabSpacing->setValue(50);
    f->sbTabSpacing->setValue(60);
    editor.on_buttonBox_accepted();
    EXPECT_EQ(editor.EditedCopies()[0].Primary().frequency, 99000);
    EXPECT_FLOAT_EQ(editor.EditedCopies()[0].tabSpacing, 60.0f);
    // Once edited, the value comes from the user and the mark has to go.
    EXPECT_TRUE(f->sbFrequency->styleSheet().isEmpty());
}

// Covers what sets the galvo form apart: the extra timing page, the additional image mode and its
// own ranges.
TEST(CutSettingEditGalvo, TimingPageModesAndIntervals)
{
    LayerPanelRig rig;
    // Set before loading, so that the device handed to the editor already reports galvo.
    rig.device.galvo = true;
    CutSetting layer(*rig.Layer(1));
    CutSettingEditGalvo editor;
    editor.SetCutSetting(&layer, &rig.device);
    Ui_CutSettingEditGalvo *f = editor.Form();
    // The timing page comes after the three others, so the page indexes 0 to 2 stay free for the
    // cut types.
    ASSERT_EQ(f->swTypePane->count(), 4);
    EXPECT_EQ(f->swTypePane->widget(3), f->pgTiming);
    EXPECT_EQ(f->swTypePane->currentIndex(), 0);
    // One button toggles both ways: to page 3, then back to the page of the layer's type, here 0,
    // with its label naming the next action.
    f->pbEditTiming->click();
    EXPECT_EQ(f->swTypePane->currentIndex(), 3);
    EXPECT_EQ(f->pbEditTiming->text(), "Hide Timings");
    f->pbEditTiming->click();
    EXPECT_EQ(f->swTypePane->currentIndex(), 0);
    EXPECT_EQ(f->pbEditTiming->text(), "Show Timings");

    // One more mode than the standard form. It is appended at 10, so Grayscale stays at 9 and mode
    // numbers mean the same in both forms.
    ASSERT_EQ(f->cbImgMode->count(), 11);
    EXPECT_EQ(f->cbImgMode->itemText(10), "3D Sliced");
    // The enumerator is used as the combo index, so the order of the entries has to follow the
    // enumeration.
    f->cbImgMode->setCurrentIndex(Dither_3DSlice);
    EXPECT_EQ(f->lblDitherDesc->text(), "Used for deep engraving with a grayscale 3D Relief image");
    ASSERT_FALSE(f->lblDitherPreview->pixmap(Qt::ReturnByValue).isNull());
    EXPECT_EQ(f->lblDitherPreview->pixmap(Qt::ReturnByValue).toImage().pixelColor(100, 50), QColor(Qt::black));
    EXPECT_EQ(f->cbImgMode->itemText(9), "Grayscale");
    // Switching on may be shifted to before zero, but switching off may not.
    EXPECT_EQ(f->sbLaserOnTC->minimum(), -20000);
    EXPECT_EQ(f->sbLaserOffTC->minimum(), 0);
    // At 25.4 mm per inch, 254000 DPI corresponds to an interval of 0.0001 mm.
    EXPECT_EQ(f->sbImgDPI->maximum(), 254000);

    // Intervals refuse 0 in every unit mode (lines per inch and DPI divide by them).
    for (int mode : {0, 4}) {
        SetDisplayUnits(mode);
        // Reloads so that values and ranges are set up for the new display units before the zero
        // is tried.
        editor.LoadFromSetting();
        f->sbInterval->setValue(0);
        f->sbImgInterval->setValue(0);
        EXPECT_GT(f->sbInterval->value(), 0.0) << mode;
        EXPECT_GT(f->sbImgInterval->value(), 0.0) << mode;
    }
    // The unit mode is global and would otherwise leak into the tests that follow.
    SetDisplayUnits(0);

    // Switching the override off keeps the sub-layer's own timings.
    f->cbOverrideTiming->setChecked(true);
    f->sbLaserOnTC->setValue(-300);
    // The first accept stores -300 with the override on; the second must change the flag and leave
    // that number alone, so switching the override on again brings it back.
    editor.on_buttonBox_accepted();
    f->cbOverrideTiming->setChecked(false);
    editor.on_buttonBox_accepted();
    EXPECT_FALSE(editor.WorkingCopy().Primary().OverrideGalvoTimings);
    EXPECT_EQ(editor.WorkingCopy().Primary().LaserOn_TC, -300);
}

// Examines the form before any layer is loaded, so these are the form's own initial states and
// limits.
TEST(CutSettingEdit, FormStartsAsDesigned)
{
    CutSettingEdit editor;
    Ui_CutSettingEdit *f = editor.Form();
    // rbLaser1 is a check box despite its prefix, which lets both lasers be chosen independently.
    for (QCheckBox *c : {f->cbOutput, f->cbSubOutput, f->rbLaser1, f->cbDefaultSpeed, f->cbDefaultPower,
                         f->cbDefaultPower_L2, f->cbAirAssist})
        EXPECT_TRUE(c->isChecked()) << c->objectName().toStdString();
    EXPECT_FALSE(f->cbAutoAirAssist->isChecked());
    EXPECT_DOUBLE_EQ(f->sbAirAssistPower->value(), 100.0);
    EXPECT_DOUBLE_EQ(f->sbPulseFrequency->value(), 20.0);
    EXPECT_DOUBLE_EQ(f->sbQPulseWidth->value(), 200.0);
    EXPECT_FALSE(f->grp_Tabs->isChecked());
    EXPECT_TRUE(f->rbTabUseCount->isChecked());
    // Neither button is checked until a loaded layer decides between them.
    EXPECT_FALSE(f->rbTabsAuto->isChecked() || f->rbTabsManual->isChecked());
    EXPECT_FALSE(f->sbOverscan->isEnabled());
    EXPECT_EQ(f->txtSubLayerName->maxLength(), 16);
    EXPECT_EQ(f->sbTabCutPower->maximum(), 90);
    EXPECT_EQ(f->sbNumPasses->maximum(), 500);
    ASSERT_EQ(f->cbImgMode->count(), 10);
    EXPECT_EQ(f->cbImgMode->itemText(0), "Threshold");
    EXPECT_EQ(f->cbImgMode->itemText(9), "Grayscale");
    // Checking one lead style must clear the other, which proves that the two radio buttons
    // exclude each other.
    f->rbLeadArc->setChecked(true);
    f->rbLeadLine->setChecked(true);
    EXPECT_FALSE(f->rbLeadArc->isChecked());
    EXPECT_EQ(editor.windowTitle(), "Cut Settings Editor");
}

// Checks controls that drive one another: kerf and its label, DPI and interval, pass-through and
// angle, minimum and maximum power. It also checks the limits on the number of sub-layers.
TEST(CutSettingEdit, ControlsKeepTheirPairsAndLimits)
{
    LayerPanelRig rig;
    CutSetting image(*rig.Layer(2, true));
    CutSettingEdit editor;
    editor.SetCutSetting(&image, &rig.device);
    Ui_CutSettingEdit *f = editor.Form();

    // The label follows the sign alone: negative is inward, positive outward, zero off.
    const struct { double kerf; const char *text; } kerfs[] = {{0, "(off)"}, {-0.1, "Inward"}, {0.1, "Outward"}};
    for (const auto &k : kerfs) {
        f->sbKerf->setValue(k.kerf);
        EXPECT_EQ(f->lblKerfDir->text(), k.text);
    }
    // Interval and DPI are two views of one value: 25.4 / 254 = 0.1.
    f->sbImgDPI->setValue(254);
    EXPECT_NEAR(f->sbImgInterval->value(), 0.1, 1e-9);
    // The reverse direction rounds to a whole DPI: 25.4 / 0.3 = 84.67, shown as 85.
    f->sbImgInterval->setValue(0.3);
    EXPECT_EQ(f->sbImgDPI->value(), 85);

    // Pass-through snaps the angle to the nearest quarter turn. 50 / 90 = 0.56 goes to 1, giving
    // 90; 135 / 90 = 1.5 goes up to 2, giving 180; -30 / 90 = -0.33 goes to 0.
    const struct { int angle, snapped; } angles[] = {{30, 0}, {50, 90}, {135, 180}, {-30, 0}};
    for (const auto &a : angles) {
        f->sbImgAngle->setValue(a.angle);
        // Called directly because the slot is tied to clicked, which a programmatic setChecked
        // does not emit.
        editor.on_cbPassThrough_clicked(true);
        EXPECT_EQ(f->sbImgAngle->value(), a.snapped) << a.angle;
    }
    editor.on_cbPassThrough_clicked(false);

    // The image mode shows its description and its dithering of the preview picture.
    f->cbImgMode->setCurrentIndex(Dither_Dithered);
    EXPECT_TRUE(f->lblDitherDesc->text().startsWith("Dithered: Floyd-Steinberg"));
    ASSERT_FALSE(f->lblDitherPreview->pixmap(Qt::ReturnByValue).isNull());
    EXPECT_EQ(f->lblDitherPreview->pixmap(Qt::ReturnByValue).width(), 384);
    const QImage dithered = f->lblDitherPreview->pixmap(Qt::ReturnByValue).toImage();
    // Samples one row of pixels, every seventh column. Forcing alpha to opaque keeps pixels that
    // differ in alpha alone from counting as two colours.
    std::set<QRgb> colours;
    for (int x = 0; x < dithered.width(); x += 7)
        colours.insert(dithered.pixel(x, 60) | 0xff000000u);
    EXPECT_EQ(colours.size(), 2u) << "black and white dots";

    // A line layer holds at most 11 sub-layers; the last one left is always output.
    CutSetting line(*rig.Layer(3));
    CutSettingEdit lines;
    lines.SetCutSetting(&line, &rig.device);
    // Twelve clones and one more added sub-layer all ask for more than the limit, so the requests
    // beyond 11 must be ignored.
    for (int i = 0; i < 12; ++i)
        lines.on_btnCloneSubLayer_clicked();
    lines.on_btnAddSubLayer_clicked();
    lines.on_buttonBox_accepted();
    EXPECT_EQ(lines.WorkingCopy().subLayers.size(), 11u);
    while (lines.WorkingCopy().subLayers.size() > 2)
        lines.on_btnRemoveSubLayer_clicked();
    // Output is switched off on sub-layer 0, and moving to tab 1 makes that change part of the
    // working copy. Removing sub-layer 1 then leaves the disabled one alone, and it has to be
    // switched back to output, or the layer would produce nothing.
    lines.Form()->tabCuts->setCurrentIndex(0);
    lines.Form()->cbSubOutput->setChecked(false);
    lines.Form()->tabCuts->setCurrentIndex(1);
    lines.on_btnRemoveSubLayer_clicked();
    lines.on_buttonBox_accepted();
    ASSERT_EQ(lines.WorkingCopy().subLayers.size(), 1u);
    EXPECT_TRUE(lines.WorkingCopy().Primary().suboutput);

    // Minimum power above the maximum pushes the maximum up.
    lines.Form()->sbMaxPower->setValue(30);
    // setValue does not emit editingFinished, so the slot that enforces the pair is called by
    // hand.
    lines.on_sbMaxPower_editingFinished();
    lines.Form()->sbMinPower->setValue(50);
    // With the maximum at 30 and the minimum at 50, the maximum rises to 50 and the user's new
    // minimum is kept.
    lines.on_sbMinPower_editingFinished();
    EXPECT_DOUBLE_EQ(lines.Form()->sbMaxPower->value(), 50.0);
}

// Runs the real message box rather than a recorded answer, to see its text and what Escape does.
TEST(CutSettingEdit, HighDpiAsksBeforeAccepting)
{
    LayerPanelRig rig;
    CutSetting image(*rig.Layer(2, true));
    // One above the limit named in the question, so this is the smallest whole DPI that must ask.
    image.dpi = 601;
    image.ditherMode = Dither_Ordered;
    CutSettingEdit editor;
    editor.SetCutSetting(&image, &rig.device);
    SetAskYesNoOptionsHandler(AskYesNoWithBox);
    QString asked;
    // Polls like OnModalDialog, which cannot serve here because its cast accepts cut settings
    // dialogs, not message boxes.
    auto *timer = new QTimer(&rig.dock);
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [&asked, timer] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            // Stopped first, so that the key press cannot be sent twice. The rig's dock owns the
            // timer and deletes it.
            timer->stop();
            asked = box->text();
            QTest::keyClick(box, Qt::Key_Escape);
        }
    });
    timer->start();
    // Blocks inside the question box until the timer sends Escape.
    editor.done(QDialog::Accepted);
    // The handler is global; null takes the message box handler out again for later tests.
    SetAskYesNoOptionsHandler(nullptr);
    EXPECT_TRUE(asked.contains("over 600")) << asked.toStdString();
    EXPECT_EQ(editor.result(), QDialog::Accepted) << "Escape accepts";
}

// A library entry is no layer of the project, so the controls for layer output and device default
// have no place in its dialog.
TEST(CutSettingEdit, LibraryEntryHidesOutputAndTakesTheEditOnOk)
{
    LayerPanelRig rig;
    CutSetting entry;
    bool hidden = false;
    OnModalDialog(rig, [&hidden](CutSettingEditBase *d) {
        // isHidden reports an explicit hide of the widget itself, whereas isVisible would also
        // depend on its parents.
        hidden = d->findChild<QCheckBox *>(QStringLiteral("cbOutput"))->isHidden()
                 && d->findChild<QPushButton *>(QStringLiteral("pbMakeDefault"))->isHidden();
        d->findChild<QDoubleSpinBox *>(QStringLiteral("sbSpeed"))->setValue(44);
        ClickOk(d);
    });
    EXPECT_TRUE(EditCutSettingModal(entry, &rig.device, nullptr, true));
    EXPECT_TRUE(hidden);
    // Read from the caller's object, which shows that OK wrote the edit back into entry.
    EXPECT_FLOAT_EQ(entry.Primary().speed, 44.0f);
}

namespace {

using namespace editorform;

// The factor between a stored value of a key and the value shown in the current display
// units: speeds and lengths follow the units, intervals too unless they stay metric.
double Shown(const char *key)
{
    const QLatin1String k(key);
    if (k == QLatin1String("speed"))
        return SpeedUnitScale;
    // A length key that the form scales has to be listed here; otherwise its factor counts as 1
    // and CheckBoundRows fails in units where the scale is not 1.
    for (const char *length : {"kerf", "zOffset", "zPerPass", "overcut", "uOffset", "leadLength"})
        if (k == QLatin1String(length))
            return DistanceUnitScale;
    // In modes 4 and 5 the interval keeps its stored scale even though other lengths are
    // converted.
    if (k == QLatin1String("interval"))
        return (DisplayUnitIndex == 4 || DisplayUnitIndex == 5) ? 1.0 : double(DistanceUnitScale);
    return 1.0;
}

// Moves a control to another value it can hold; returns the value it then shows.
QVariant Change(QWidget *w)
{
    // Aims at 30 percent of the range: with limits 0 and 100 that is 30, or 0 if the control shows
    // 30 already. Either way the value moves, so a control that does not store is noticed.
    if (auto *d = qobject_cast<QDoubleSpinBox *>(w)) {
        const double v = d->minimum() + (d->maximum() - d->minimum()) * 0.3;
        // The target is passed through the control's own text to round it to the displayed
        // decimals. Comparing the raw number would miss a control that already shows the rounded
        // target.
        d->setValue(d->value() == d->valueFromText(d->textFromValue(v)) ? d->minimum() : v);
        return d->value();
    }
    if (auto *i = qobject_cast<QSpinBox *>(w)) {
        const int v = i->minimum() + int((i->maximum() - i->minimum()) * 0.3);
        i->setValue(i->value() == v ? i->minimum() : v);
        // Returned as a double so that Same compares it as a number.
        return double(i->value());
    }
    if (auto *b = qobject_cast<QAbstractButton *>(w)) {
        b->setChecked(!b->isChecked());
        // Reads the state back instead of assuming the toggle worked, as a checked radio button in
        // an exclusive group refuses to be unchecked.
        return b->isChecked();
    }
    if (auto *c = qobject_cast<QComboBox *>(w)) {
        // Wraps to the first entry after the last; the combo box needs at least one entry, or the
        // modulo divides by zero.
        c->setCurrentIndex((c->currentIndex() + 1) % c->count());
        return double(c->currentIndex());
    }
    return QVariant();
}

// Unlike SameValue, the tolerance grows with the expected value, since dividing by a unit scale
// magnifies the rounding of the control. For an expected 5000 it is 0.5; at or below 1 it stays
// 1e-4.
bool Same(const QVariant &a, const QVariant &b)
{
    if (a.type() == QVariant::Bool || b.type() == QVariant::Bool)
        return a.toBool() == b.toBool();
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
    // Counts the rows that were really compared, so that an empty table or filters that skip too
    // much cannot pass.
    int checked = 0;
    for (int kind : {CutType_Cut, CutType_Scan, CutType_Offset, CutType_Image}) {
        CutSetting layer(*rig.Layer(kind == CutType_Image ? 2 : 4, kind == CutType_Image));
        layer.Primary().type = kind;
        // The baseline for kinds a row does not store for: an editor that was loaded and accepted
        // without a change, since loading and accepting may themselves settle a field.
        Editor unchanged;
        unchanged.SetCutSetting(&layer, &rig.device);
        unchanged.on_buttonBox_accepted();
        Editor editor;
        for (int i = 0; i < count; ++i) {
            const FormFieldRow &r = rows[i];
            // Rows without a key, or without a control on this form, have nothing to compare.
            if (!r.key || r.at[int(form)].box == Box_None)
                continue;
            SCOPED_TRACE(std::string(r.name) + " on kind " + std::to_string(kind) + ", units "
                         + std::to_string(DisplayUnitIndex));
            // The editor is shared by the rows, so reloading the layer drops the change made by
            // the previous one.
            editor.SetCutSetting(&layer, &rig.device);
            QWidget *control = editor.template findChild<QWidget *>(QString::fromLatin1(r.name));
            ASSERT_TRUE(control);
            const QVariant shown = Change(control);
            editor.on_buttonBox_accepted();
            const QVariant stored = FieldOf(editor.WorkingCopy(), r.key);
            ASSERT_TRUE(stored.isValid()) << "no field " << r.key;
            // panes is a bit mask of the kinds for which the row stores its field.
            if (r.panes & PaneOf(kind)) {
                // Booleans have no unit. Numbers are divided by the factor: with a factor of 2, a
                // shown 30 has to be stored as 15.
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
    // A floor over the four kinds together, not an exact count, so rows can be added freely.
    EXPECT_GT(checked, 40);
}

} // namespace

// Repeats the check in three unit modes, because a wrong or forgotten conversion is invisible
// where the scale is 1. Mode 5 adds the case in which lengths convert but intervals do not.
TEST(CutSettingFieldTable, BoundRowsStoreTheirFieldForTheirKindsInStoredUnits)
{
    LayerPanelRig rig;
    for (int units : {0, 3, 5}) {
        SetDisplayUnits(units);
        CheckBoundRows<CutSettingEdit>(rig, EditorForm::Standard);
        rig.device.galvo = true;
        CheckBoundRows<CutSettingEditGalvo>(rig, EditorForm::Galvo);
        // Put back so that the next round's standard editor loads with a device that is not galvo.
        rig.device.galvo = false;
    }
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
        // Starting with both boxes clear, the first click enables the four values, the second
        // keeps them enabled, and the third disables them although cbWobble_Scan is still checked.
        toggled->click();
        for (const QString &name : boxes)
            EXPECT_EQ(galvo.findChild<QWidget *>(name)->isEnabled(), toggled->isChecked())
                << name.toStdString() << " after " << toggled->objectName().toStdString();
    }

    // Matches the device to the standard editor that is loaded next with the same layer.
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
        // Two clicks cover both states and leave the check box as it was.
        for (int i = 0; i < 2; ++i) {
            check->click();
            EXPECT_EQ(field->isEnabled(), check->isChecked()) << p[1];
        }
    }
}

namespace {

// The focusable widgets of a dialog in tab order, Qt's own inner widgets left out.
QStringList TabOrder(QWidget &dialog)
{
    QStringList names;
    // The focus chain is a ring, so the walk ends when it comes back to the dialog.
    for (QWidget *w = dialog.nextInFocusChain(); w && w != &dialog; w = w->nextInFocusChain()) {
        const QString name = w->objectName();
        // Keeps named widgets that Tab can reach. The prefixes drop Qt's inner parts, such as the
        // line edit within a spin box and the scroll buttons of a tab bar.
        if ((w->focusPolicy() & Qt::TabFocus) && !name.isEmpty() && !name.startsWith(QLatin1String("qt_"))
            && !name.startsWith(QLatin1String("Scroll")))
            names << name;
    }
    return names;
}

// Reads the expected order from the test data. A line holds the form's name, a tab, then the
// widget names separated by commas. An unreadable file or unknown form gives an empty list, which
// the caller's size assertions reject.
QStringList GoldenTabOrder(const QString &form)
{
    QFile file(QStringLiteral(KX_TEST_DATA_DIR "/editor_tab_order.txt"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    for (const QString &line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        const QStringList parts = line.split(QLatin1Char('\t'));
        // Blank lines and lines without exactly one tab are passed over.
        if (parts.size() == 2 && parts[0] == form)
            return parts[1].split(QLatin1Char(','));
    }
    return {};
}

} // namespace

TEST(CutSettingFieldTable, BothFormsKeepTheirTabOrder)
{
    CutSettingEdit standard;
    CutSettingEditGalvo galvo;
    const QStringList standardGolden = GoldenTabOrder(QStringLiteral("standard"));
    const QStringList galvoGolden = GoldenTabOrder(QStringLiteral("galvo"));
    // Stops early with a plain size message when the list could not be loaded, instead of printing
    // a comparison of whole lists.
    ASSERT_GT(standardGolden.size(), 100);
    ASSERT_GT(galvoGolden.size(), 80);
    // Names and order must both match, so adding, renaming or moving a focusable control also
    // means updating that form's line in the data file.
    EXPECT_EQ(TabOrder(standard), standardGolden);
    EXPECT_EQ(TabOrder(galvo), galvoGolden);
}
