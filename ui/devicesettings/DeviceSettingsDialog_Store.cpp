// OK: the form into the profile; and the swap of X and Y.
#include "ui/devicesettings/DeviceSettingsDialog.h"

#include "CoreGui/laser/ConnectionSetup.h"
#include "CoreGui/laser/Protocol.h"
#include "CoreGui/laser/ProtocolDescriptor.h"
#include "CoreGui/laser/SerialPortList.h"
#include "core/device/DeviceProfile.h"
#include "core/base/DisplayUnits.h"
#include "core/platform/AskYesNo.h"
#include "jobs/MotionSimParams.h"
#include "laser/fabkit/Protocol_FabKit.h"
#include "ui/devicesettings/CornerWidget.h"
#include "ui/devicesettings/DeviceSettingsDialog_p.h"
#include "ui/devicesettings/GenericGCodeConfig.h"
#include "ui/machine/PortraitToLandscapeChooser.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSpinBox>

#include <utility>

using namespace DeviceSettingsKeys;

// Runs the checks that can refuse OK, before anything is stored. QDialog::accept then closes the
// dialog and emits accepted(), the signal on_DeviceSettingsDialog_accepted is named for, and that
// slot calls Store.
void DeviceSettingsDialog::accept()
{
    // A page that may not be stored keeps the dialog open, and nothing is written.
    if (loaded && IsGeneric()) {
        const QString refusal = form->genericGenericConfig->StoreRefusal();
        if (!refusal.isEmpty()) {
            AskYesNo(tr("Custom GCode"), refusal, false, true);
            return;
        }
    }
    // A typed port is checked before it is stored, and what the system says is shown.
    if (loaded && profile && profile->ConnectionType == ConnKind_Serial) {
        const QString typed = form->leCommPort->text().trimmed();
        QString saved;
        profile->GetString("CommPort", saved);
        QString reason;
        // The order of the tests matters: a blank field passes, as Store then removes the key, and
        // a port that equals the saved one passes unchecked, so a laser that is unplugged doesn't
        // block a change to some other setting.
        if (!typed.isEmpty() && typed != saved && !CheckSerialPortPath(typed, &reason)) {
            AskYesNo(tr("Port not opened"), tr("The port %1 could not be opened: %2").arg(typed, reason), false, true);
            form->leCommPort->setFocus();
            return;
        }
    }
    QDialog::accept();
}

// Store dereferences both pointers without a test, so this is where they are checked. Without a
// loaded form it would write the boxes' starting values over the profile.
void DeviceSettingsDialog::on_DeviceSettingsDialog_accepted()
{
    if (loaded && profile && protocol)
        Store();
}

// Copies the form into the profile. Settings that depend on a protocol's abilities are written
// only when it has them, so the keys of a feature it lacks keep their old values.
void DeviceSettingsDialog::Store()
{
    Ui_DeviceSettingsDialog &f = *form;
    DeviceProfile &p = *profile;
    Protocol &proto = *protocol;

    if (p.ConnectionType == ConnKind_Serial) {
        const QString typed = f.leCommPort->text().trimmed();
        QString saved;
        p.GetString("CommPort", saved);
        // Compared before the key is changed below. No key and a blank field are both empty
        // strings, which counts as no change.
        portChanged = typed != saved;
        if (typed.isEmpty())
            p.RemoveKey("CommPort");
        else
            p.SetString("CommPort", typed);
    }

    if (const ProtocolDescriptor *type = ProtocolDescriptor::FindByName(proto.GetName())) {
        if (!type->sizeFixed) {
            // Unchanged keeps the stored millimetres while the box still shows them. In inches
            // with one decimal, 300 mm shows as 11.8; converting that back would store 299.72.
            p.Width = Unchanged(f.sbPageWidth, p.Width, ToDisplayDistance, FromDisplayDistance);
            p.Height = Unchanged(f.sbPageHeight, p.Height, ToDisplayDistance, FromDisplayDistance);
        }
        if (CornerEditable(type)) {
            // Starts as bottom-left. The widget counts columns from the left and rows from the
            // top, so 2 across means right (MirrorX) and 0 down means top (MirrorY).
            int h = 0, v = 2;
            f.cwOrigin->GetCorner(h, v);
            p.MirrorX = h == 2;
            p.MirrorY = v == 0;
        }
    }

    if (proto.SupportsZFocusOffset()) {
        // The fallback is the protocol's own default, so an untouched box writes that default when
        // the key was missing.
        const float stored = Float(p, "ZFocusOffset", proto.GetDefaultZFocusOffset());
        p.SetFloat("ZFocusOffset", Unchanged(f.sbZFocusOffset, stored, ToDisplayDistance, FromDisplayDistance));
        // The protocol reads the key again before it next focuses.
        if (auto *cached = dynamic_cast<Protocol_GRBL_iVorta *>(protocol)) {
            cached->focusOffset = proto.GetDefaultZFocusOffset();
            cached->focusOffsetLoaded = false;
        }
    }

    p.SetFloat("TabPulseWidth", float(f.sbTabPulseWidth->value()));
    p.EnableProcessOffset = f.cbEnableProcessOffset->isChecked();
    p.ProcessOffsetX = float(f.sbProcessOffsetX->value());
    p.ProcessOffsetY = float(f.sbProcessOffsetY->value());
    p.SetBool("EnableZ", f.cbEnableZ->isChecked());
    p.SetBool("RelativeZOnly", f.cbRelativeZOnly->isChecked());
    p.SetBool("NegativeZ", f.cbNegativeZ->isChecked());
    p.SetBool("OptimizeZ", f.cbOptimizeZMoves->isChecked());
    p.SetBool("RavlekPolar", f.cbRavlekPolar->isChecked());
    p.SetBool("EnableU", f.cbEnableU->isChecked());
    p.SetBool("ContinuousFrame", f.cbContinuousFrame->isChecked());
    p.SetBool("overwriteFileByDefault", f.cbOverwriteFileByDefault->isChecked());
    p.SetBool("Checklist", f.cbChecklist->isChecked());
    // The text was edited apart from this form's fields, and goes into the profile only if an edit
    // is waiting.
    if (checklistPending)
        p.Checklist = checklistText;
    // Set by on_cbSwapXYOutput_clicked, and held back until now so that Cancel leaves the
    // remembered corner alone.
    if (portraitOriginPending)
        p.SetInt("PortraitDeviceOrigin", portraitOrigin);

    if (proto.UsesSValue())
        proto.SetSMax(float(f.sbSValueMax->value()));

    p.HomeOnStartup = f.cbAutoHome->isChecked();
    if (!proto.ControllerChecksBounds())
        p.SetBool("EnableBoundsCheck", f.cbEnableBoundsWarning->isChecked());
    if (proto.UsesDTR())
        p.SetBool("EnableDTR", f.cbEnableDTR->isChecked());
    if (proto.IsGrblDialect() && (IsGeneric() || GrblJog(proto)))
        p.SetBool("EnableGrblJCommand", f.cbEnableNewGrblJog->isChecked());
    if (proto.SupportsG0Overscan())
        p.SetBool("UseG0ForOverscan", f.cbUseG0ForOverscan->isChecked());
    p.SetBool("ForceSValueOutput", f.cbForceSParamOutput->isChecked());
    if (proto.SupportsGCodeClustering())
        p.SetBool("GCodeClustering", f.cbEnableGCodeClustering->isChecked());
    if (!proto.NoFastPause())
        p.SetBool("FastPausing", f.cbFastPause->isChecked());
    // The list shows "115,200"; toInt would fail on the comma and give 0, so the digits are taken
    // out first.
    if (proto.HasBaudRateSetting())
        p.SetInt("BaudRate", DigitsOf(f.cbBaudRate->currentText()).toInt());

    p.ReverseIntervalCompensation = f.cbEnableReverseInterval->isChecked();
    p.ReverseIntervals = ScanOffsets;

    const bool whitespace = proto.SupportsSkipWhite();
    // Worked out before SkipWhiteSpeed is written, since Unchanged needs the old stored value. The
    // simulation settings use the same result further down.
    const float skipSpeed = Unchanged(f.sbWhiteSkip, Float(p, "SkipWhiteSpeed", 0.0f), ToDisplaySpeed, FromDisplaySpeed);
    if (whitespace) {
        p.SetBool("SkipWhiteFlag", f.cbWhiteSkip->isChecked());
        p.SetFloat("SkipWhiteSpeed", skipSpeed);
    }

    if (proto.SupportsFinishPosition()) {
        const bool enabled = Bool(p, "EnableUserFinish", true);
        const float x = Float(p, "UserFinishX", 0.0f), y = Float(p, "UserFinishY", 0.0f);
        const float nx = Unchanged(f.sbFinishPosX, x, ToDisplayDistance, FromDisplayDistance);
        const float ny = Unchanged(f.sbFinishPosY, y, ToDisplayDistance, FromDisplayDistance);
        // Each part is written only when it differs from what was read, so a profile without these
        // keys doesn't gain them just because OK was pressed. The coordinates go as a pair.
        if (f.cbUseFinishPosition->isChecked() != enabled)
            p.SetBool("EnableUserFinish", f.cbUseFinishPosition->isChecked());
        if (nx != x || ny != y) {
            p.SetFloat("UserFinishX", nx);
            p.SetFloat("UserFinishY", ny);
        }
    }

    // A user origin is written back only if the profile already has one; either key is enough for
    // both to be written. The values may have been exchanged by SwapXYFields.
    if (p.IsGCode && proto.SupportsUserOrigin()
        && (p.Settings.contains(QStringLiteral("UserOriginX")) || p.Settings.contains(QStringLiteral("UserOriginY")))) {
        p.SetFloat("UserOriginX", UserOrigin[0]);
        p.SetFloat("UserOriginY", UserOrigin[1]);
    }

    if (proto.SupportsAirAssistCodes())
        p.SetBool("AirAssistM7", f.cbAirAssistM7->isChecked());
    p.SetBool("LaserFire_Enable", f.cbEnableLaserFire->isChecked());
    p.SetBool("LaserFrame_Enable", f.cbLaserOnWhenFraming->isChecked());
    p.SetFloat("LaserFire_Power", float(f.sbFirePower->value()));
    if (proto.HasToolIndex())
        p.SetInt("MarlinToolIndex", f.sbToolIndex->value());
    if (proto.HasLaserControlChoice())
        p.SetBool("MarlinUseM3", f.rbM3M5->isChecked());
    if (proto.HasInlinePower())
        p.SetBool("MarlinUseInlinePower", f.rbInlinePower->isChecked());

    StoreController();

    MotionSimParams sim;
    ReadSimulation(f, sim);
    // ReadSimulation doesn't fill the white scan fields; they come from the controller page.
    if (whitespace) {
        sim.fastWhiteScan = f.cbWhiteSkip->isChecked();
        sim.fastWhiteScanSpeed = skipSpeed;
    }
    // The full set is saved when simulationKept is set or a shown value was changed. Otherwise
    // just the white scan part is, and the untouched simulation numbers aren't written to the
    // profile.
    if (simulationKept || !sim.SameShownValues(simulationShown))
        sim.SaveToDevice(profile);
    else
        sim.SaveWhiteScanToDevice(profile);

    if (IsGeneric())
        f.genericGenericConfig->SaveSettings();
}

// The part of Store for the controller pages, called from it alone here and relying on its checked
// pointers.
void DeviceSettingsDialog::StoreController()
{
    Ui_DeviceSettingsDialog &f = *form;
    DeviceProfile &p = *profile;
    Protocol &proto = *protocol;
    if (proto.SupportsJobStartDelay())
        p.SetFloat("JobStartDelay", float(f.sbStartDelay->value()));
    if (proto.SupportsJobEndDelay())
        p.SetFloat("JobEndDelay", float(f.sbEndDelay->value()));
    if (LaserCount() > 1) {
        p.SetBool("Laser2Enabled", f.cbEnableLaser2->isChecked());
        p.SetBool("Laser2OffsetEnabled", f.cbEnableLaser2Offset->isChecked());
        p.SetFloat("Laser2OffsetX", float(f.sbLaser2OffsetX->value()));
        p.SetFloat("Laser2OffsetY", float(f.sbLaser2OffsetY->value()));
    }
    if (proto.SupportsControllerFiles()) {
        p.SetBool("AutoIncrementFilename", f.cbAutoIncrementUploads->isChecked());
        p.SetBool("DisableStart", f.cbDisableStart->isChecked());
    }
    if (proto.SupportsFrameBoundsCheck())
        p.SetBool("FrameBoundsCheck", f.cbFrameBoundsCheck->isChecked());
    if (proto.SupportsNetworkTimeout())
        p.SetInt("NetworkTimeout", f.sbNetTimeout->value());

    const bool network = p.IsNetworkType();
    if (proto.IsGCodeProtocol()) {
        p.SetBool("NegativeWorkspace", f.cbNegativeWorkspace->isChecked());
        p.SetBool("SwapXYOutput", f.cbSwapXYOutput->isChecked());
        // For a generic device the scripts and transfer mode are left alone here; its own page is
        // saved at the end of Store.
        if (!IsGeneric()) {
            p.SetString("StartGCode", f.txtPreGcode->toPlainText());
            p.SetString("EndGCode", f.txtPostGCode->toPlainText());
            p.SetInt("TransferMode", f.cbTransferMode->currentIndex());
        }
        if (network)
            p.SetInt("NetworkPort", f.sbNetworkPort->value());
    } else if (network) {
        // The masked field has no room for a port the address names; it stays.
        const AddressWithPort before = SplitAddressPort(p.Info);
        p.Info = NormalizedDottedAddress(f.tbIPAddress->text());
        if (before.valid && before.port)
            p.Info += QLatin1Char(':') + QString::number(before.port);
    }
}

// Changes only the form and pending members; the profile is written on OK. It hangs on clicked,
// which setChecked doesn't emit, so clearing the box after a cancelled chooser doesn't run this
// again.
void DeviceSettingsDialog::on_cbSwapXYOutput_clicked(bool checked)
{
    if (!profile)
        return;
    Ui_DeviceSettingsDialog &f = *form;
    if (checked) {
        PortraitToLandscapeChooser chooser(this);
        chooser.turn = 0;
        chooser.mirrorX = profile->MirrorX;
        chooser.mirrorY = profile->MirrorY;
        // Accepting the chooser without a turn counts as cancelling.
        if (chooser.exec() != QDialog::Accepted || chooser.turn == 0) {
            f.cbSwapXYOutput->setChecked(false);
            return;
        }
        // From the stored corner, not the one shown: the turn is of the machine as it is.
        const int before = CornerIndex(profile->MirrorX, profile->MirrorY);
        portraitOriginPending = true;
        portraitOrigin = PortraitValue(before);
        // Corners are numbered clockwise, so a positive turn moves one on and any other moves one
        // back, as adding 3 modulo 4 does. From bottom-left (0) that gives top-left (1) or
        // bottom-right (3).
        const int after = (before + (chooser.turn > 0 ? 1 : 3)) % 4;
        f.cwOrigin->SetCorner(CornerRight(after) ? 2 : 0, CornerTop(after) ? 0 : 2);
    } else {
        // Unticking goes back to the remembered portrait corner instead of turning the present
        // one.
        const int corner = PortraitCorner(PendingPortraitOrigin());
        f.cwOrigin->SetCorner(CornerRight(corner) ? 2 : 0, CornerTop(corner) ? 0 : 2);
    }
    SwapXYFields();
}

void DeviceSettingsDialog::SwapXYFields()
{
    Ui_DeviceSettingsDialog &f = *form;
    auto exchange = [](QDoubleSpinBox *a, QDoubleSpinBox *b) {
        // Both values are read before either box is set. setValue clamps to the box's range;
        // setupUi gives the two boxes of each pair the same one.
        const double va = a->value(), vb = b->value();
        a->setValue(vb);
        b->setValue(va);
    };
    exchange(f.sbPageWidth, f.sbPageHeight);
    exchange(f.sbProcessOffsetX, f.sbProcessOffsetY);
    exchange(f.sbFinishPosX, f.sbFinishPosY);
    // The user origin has no boxes here, so the pair Store will write is swapped directly.
    std::swap(UserOrigin[0], UserOrigin[1]);
}
