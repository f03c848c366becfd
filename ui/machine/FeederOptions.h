/*
 * A dialog that edits the auto-feed settings: its owner sets the two public pointers, shows it,
 * and the values are loaded on the first show and stored on accept.
 */
#pragma once

#include <QDialog>

class DeviceProfile;
class Protocol;
class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QDoubleSpinBox;
class QLabel;
class QSpinBox;

// The "Auto-feed settings" of a machine with a feed table: kept as device keys and in the
// project's auto-feed record.
class FeederOptions : public QDialog
{
    Q_OBJECT
public:
    explicit FeederOptions(QWidget *parent = nullptr);

    // Both pointers may stay null: without a protocol no row is hidden, without a profile the
    // defaults are shown and no device key is written.
    Protocol *protocol = nullptr;
    DeviceProfile *deviceProfile = nullptr;

    void LoadSettings();

    QCheckBox *cbEnableFeeding = nullptr, *cbFeedFirst = nullptr, *cbPauseAfterFeed = nullptr;
    QComboBox *cbDistanceType = nullptr;
    QDoubleSpinBox *sbDistance = nullptr, *sbDistanceAdjust = nullptr, *sbFeedDelay = nullptr;
    QSpinBox *sbRepeatCount = nullptr;
    QLabel *lblFeedDelay = nullptr;
    QDialogButtonBox *buttonBox = nullptr;

public slots:
    // Connected by name in the constructor, so these names must match the widgets' object names.
    void on_cbEnableFeeding_stateChanged(int state);
    void on_cbDistanceType_currentIndexChanged(int index);
    void on_FeederOptions_accepted();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void ApplyEnabled(bool on);
    // Cleared by the first showEvent, so reopening does not reload.
    bool firstShow = true;
};
