/*
 * Shows the auto-feed settings in a dialog and stores them when it is accepted. The first show
 * runs LoadSettings, which reads the device profile into a FeederValues, hides the switches the
 * protocol has no use for and fills the widgets. While the dialog is open, two slots keep the
 * widgets enabled or disabled to match the feed switch and the distance type. Accepting collects
 * the widgets into a fresh FeederValues, writes it to the device profile and to the current
 * project, then sends an event; cancelling writes nothing.
 */
#include "ui/machine/FeederOptions.h"
#include "core/prefs/ConstantTables.h"

#include "CoreGui/laser/Protocol.h"
#include "core/base/DisplayUnits.h"
#include "core/base/LaserEvent.h"
#include "core/device/DeviceProfile.h"
#include "core/document/CurrentProject.h"
#include "core/document/Project.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSpinBox>

namespace {

// The index itself is stored as the distance type, so the order of the items added in the
// constructor is part of the saved format: 0 is job height, 1 the Y axis length, 2 manual. A new
// item belongs at the end.
constexpr int kManualDistance = 2; // entry of cbDistanceType

// The object name matters beyond styling: connectSlotsByName finds the slot of a switch through
// it.
QCheckBox *Switch(QWidget *parent, const char *name, const QString &text, const QString &tip)
{
    auto *box = new QCheckBox(text, parent);
    box->setObjectName(QLatin1String(name));
    box->setToolTip(tip);
    box->setStyleSheet(SwitchStyleSheet());
    return box;
}

QLabel *RightLabel(QWidget *parent, const char *name, const QString &text, const QString &tip)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setToolTip(tip);
    return label;
}

// The device keys and their defaults, in the dialog's units (mm, s).
struct FeederValues
{
    // These initial values are what the dialog shows when no device profile is set: feeding off,
    // first distance type, all amounts 0.
    bool enable = false, feedFirst = false, pause = false;
    float delay = 0.0f;
    int distanceType = 0;
    float manualDistance = 0.0f, distanceAdjust = 0.0f;
    int repeatCount = 0;
};

} // namespace

FeederOptions::FeederOptions(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FeederOptions"));
    setWindowTitle(tr("Auto-feed settings"));
    setWindowIcon(QIcon(QStringLiteral(":/res/icons/conveyor.svg")));
    resize(309, 221);
    auto *grid = new QGridLayout(this);
    grid->setColumnStretch(0, 2);
    grid->setColumnStretch(1, 1);
    cbEnableFeeding = Switch(this, "cbEnableFeeding", tr("Enable Auto-Feed"),
                             tr("Enable automatic feeding for controllers that support an auto-feed axis"));
    cbFeedFirst = Switch(this, "cbFeedFirst", tr("Feed before cutting"),
                         tr("Perform the feed before cutting instead of after"));
    cbPauseAfterFeed = Switch(this, "cbPauseAfterFeed", tr("Pause after feed move"),
                              tr("Pause after executing a feed move (not supported by all controllers)"));
    grid->addWidget(cbEnableFeeding, 0, 0, 1, 2);
    grid->addWidget(cbFeedFirst, 1, 0, 1, 2);
    grid->addWidget(cbPauseAfterFeed, 2, 0, 1, 2);
    cbDistanceType = new QComboBox(this);
    cbDistanceType->setObjectName(QStringLiteral("cbDistanceType"));
    cbDistanceType->setLayoutDirection(Qt::RightToLeft);
    cbDistanceType->addItems({tr("Job height "), tr("Y axis length"), tr("Manual")});
    cbDistanceType->setToolTip(tr("Select automatic or manual distance setting for feed distance"));
    sbDistance = new QDoubleSpinBox(this);
    sbDistance->setObjectName(QStringLiteral("sbDistance"));
    sbDistance->setMaximum(5000.0);
    sbDistance->setToolTip(tr("Manual distance to move the feed table for each job"));
    grid->addWidget(cbDistanceType, 3, 0);
    grid->addWidget(sbDistance, 3, 1);
    const QString adjustTip = tr("Amount to offset the feed distance") + QLatin1Char('\n')
                              + tr("Useful for automatic feeding to add extra space");
    sbDistanceAdjust = new QDoubleSpinBox(this);
    sbDistanceAdjust->setObjectName(QStringLiteral("sbDistanceAdjust"));
    // Set before the range, because a QDoubleSpinBox rounds its limits and values to the decimals
    // in force.
    sbDistanceAdjust->setDecimals(3);
    sbDistanceAdjust->setRange(-1000.0, 1000.0);
    sbDistanceAdjust->setToolTip(adjustTip);
    grid->addWidget(RightLabel(this, "label_2", tr("Distance adjust"), adjustTip), 4, 0);
    grid->addWidget(sbDistanceAdjust, 4, 1);
    const QString repeatTip = tr("How many times to repeat the job");
    sbRepeatCount = new QSpinBox(this);
    sbRepeatCount->setObjectName(QStringLiteral("sbRepeatCount"));
    sbRepeatCount->setRange(0, 999999);
    sbRepeatCount->setToolTip(repeatTip);
    grid->addWidget(RightLabel(this, "label", tr("Repeat Count"), repeatTip), 5, 0);
    grid->addWidget(sbRepeatCount, 5, 1);
    const QString delayTip = tr("Amount to delay after feeding");
    lblFeedDelay = RightLabel(this, "lblFeedDelay", tr("Delay after feed (secs)"), delayTip);
    sbFeedDelay = new QDoubleSpinBox(this);
    sbFeedDelay->setObjectName(QStringLiteral("sbFeedDelay"));
    // With three decimals a delay of 0.125 s is kept as entered; the default of two would round
    // it.
    sbFeedDelay->setDecimals(3);
    sbFeedDelay->setRange(-1000.0, 1000.0);
    sbFeedDelay->setToolTip(delayTip);
    grid->addWidget(lblFeedDelay, 9, 0);
    grid->addWidget(sbFeedDelay, 9, 1);
    buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    grid->addWidget(buttonBox, 10, 0, 1, 2);
    // accept() makes the dialog emit its own accepted signal, and that signal, not the button
    // box's, leads to on_FeederOptions_accepted.
    connect(buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Wires the on_<object>_<signal> slots, including the one for the dialog's own name,
    // FeederOptions. It must come after the children exist and have their names. A renamed widget
    // or slot still compiles but is no longer connected.
    QMetaObject::connectSlotsByName(this);
}

// Loading waits for the first show so that the creator can set protocol and deviceProfile after
// construction. Later shows keep what the widgets hold; whoever changes either pointer after that
// has to call LoadSettings.
void FeederOptions::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!firstShow)
        return;
    firstShow = false;
    LoadSettings();
}

void FeederOptions::LoadSettings()
{
    FeederValues v;
    if (deviceProfile) {
        deviceProfile->GetBool("Feeder_Enable", v.enable);
        deviceProfile->GetBool("Feeder_FeedFirst", v.feedFirst);
        deviceProfile->GetBool("Feeder_FeedPause", v.pause);
        deviceProfile->GetFloat("Feeder_FeedDelay", v.delay);
        deviceProfile->GetInt("Feeder_DistanceType", v.distanceType);
        deviceProfile->GetFloat("Feeder_ManualDistance", v.manualDistance);
        deviceProfile->GetFloat("Feeder_DistanceAdjust", v.distanceAdjust);
        deviceProfile->GetInt("Feeder_RepeatCount", v.repeatCount);
    }
    // Without a protocol the optional rows keep their current visibility. Hiding does not clear a
    // value: a hidden switch is still loaded above and written back on accept.
    if (protocol) {
        cbFeedFirst->setVisible(protocol->FeederHasFeedFirst());
        cbPauseAfterFeed->setVisible(protocol->FeederHasFeedPause());
        // The controllers with a delay after the feed answer FeederHasRepeat.
        lblFeedDelay->setVisible(protocol->FeederHasRepeat());
        sbFeedDelay->setVisible(protocol->FeederHasRepeat());
    }
    // Both distance boxes are configured before they get their values, since setValue clamps and
    // rounds to the limits in force at that moment.
    ConfigureDistanceSpinBox(sbDistance, 0.0f, 5000.0f, 1.0f, 2);
    ConfigureDistanceSpinBox(sbDistanceAdjust, -1000.0f, 1000.0f, 1.0f, 2);
    // Keeps setChecked from running the stateChanged slot while the other widgets still hold old
    // values; ApplyEnabled at the end does that work once. The block lasts until the function
    // returns.
    const QSignalBlocker block(cbEnableFeeding);
    cbEnableFeeding->setChecked(v.enable);
    cbFeedFirst->setChecked(v.feedFirst);
    cbPauseAfterFeed->setChecked(v.pause);
    // This box is not blocked, so a changed index runs its slot at once. That slot reads
    // cbEnableFeeding, which therefore has to be set first.
    cbDistanceType->setCurrentIndex(v.distanceType);
    sbDistance->setSuffix(DistanceUnitLabel);
    sbDistanceAdjust->setSuffix(DistanceUnitLabel);
    // Stored distances are in mm and are converted for display here, then back on accept. The
    // delay is in seconds on both sides and needs no conversion.
    sbDistance->setValue(ToDisplayDistance(v.manualDistance));
    sbDistanceAdjust->setValue(ToDisplayDistance(v.distanceAdjust));
    sbRepeatCount->setValue(v.repeatCount);
    sbFeedDelay->setValue(v.delay);
    ApplyEnabled(v.enable);
}

void FeederOptions::ApplyEnabled(bool on)
{
    // The casts give the list one element type, which the loop needs to deduce it. cbEnableFeeding
    // is left out, otherwise feeding could not be switched on again.
    for (QWidget *w : {static_cast<QWidget *>(cbFeedFirst), static_cast<QWidget *>(cbPauseAfterFeed),
                       static_cast<QWidget *>(cbDistanceType), static_cast<QWidget *>(sbDistanceAdjust),
                       static_cast<QWidget *>(sbRepeatCount), static_cast<QWidget *>(sbFeedDelay)})
        w->setEnabled(on);
    // The manual distance needs both conditions: with feeding on, type 1 leaves the box disabled
    // and type 2 enables it; with feeding off it is disabled for either.
    sbDistance->setEnabled(on && cbDistanceType->currentIndex() == kManualDistance);
}

void FeederOptions::on_cbEnableFeeding_stateChanged(int state)
{
    // The state is a Qt::CheckState, so a checked box arrives as 2, not 1; comparing with 0 covers
    // it.
    ApplyEnabled(state != 0);
}

void FeederOptions::on_cbDistanceType_currentIndexChanged(int index)
{
    sbDistance->setEnabled(index == kManualDistance && cbEnableFeeding->isChecked());
}

void FeederOptions::on_FeederOptions_accepted()
{
    // Disabled widgets are read too, so switching feeding off keeps the other settings for the
    // next time.
    FeederValues v;
    v.enable = cbEnableFeeding->isChecked();
    v.feedFirst = cbFeedFirst->isChecked();
    v.pause = cbPauseAfterFeed->isChecked();
    v.distanceType = cbDistanceType->currentIndex();
    v.manualDistance = float(FromDisplayDistance(sbDistance->value()));
    v.distanceAdjust = float(FromDisplayDistance(sbDistanceAdjust->value()));
    v.repeatCount = sbRepeatCount->value();
    v.delay = float(sbFeedDelay->value());
    if (deviceProfile) {
        deviceProfile->SetBool("Feeder_Enable", v.enable);
        deviceProfile->SetBool("Feeder_FeedFirst", v.feedFirst);
        deviceProfile->SetBool("Feeder_FeedPause", v.pause);
        deviceProfile->SetFloat("Feeder_FeedDelay", v.delay);
        deviceProfile->SetInt("Feeder_DistanceType", v.distanceType);
        deviceProfile->SetFloat("Feeder_ManualDistance", v.manualDistance);
        deviceProfile->SetFloat("Feeder_DistanceAdjust", v.distanceAdjust);
        deviceProfile->SetInt("Feeder_RepeatCount", v.repeatCount);
    }
    // The profile and the project are written independently; if one is null the other still gets
    // the values.
    if (Project *project = CurrentProject()) {
        AutoFeedSettings &a = project->autoFeed;
        a.enable = v.enable;
        a.feedFirst = v.feedFirst;
        a.feedPause = v.pause;
        a.feedDelay = v.delay != 0.0f;
        a.distanceType = v.distanceType;
        a.manualDistance = v.manualDistance;
        a.distanceAdjust = v.distanceAdjust;
        a.repeatCount = v.repeatCount;
    }
    // Sent last, so that a receiver reading the profile or the project finds the new values. It
    // goes out even if neither was there to write.
    SendLaserEvent(LE_FeederOptionsAccepted);
}
