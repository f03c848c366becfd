#pragma once

#include "core/geometry/Rect2.h"
#include "ui/machine/MachineTestJob.h"

#include <QDialog>

#include <memory>

class DeviceProfile;
class Protocol;
class QCheckBox;
class QDialogButtonBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QSpinBox;

// Builds a row of short lines, each cut at another Z offset between a start and an end
// value and labelled with it, for finding the best focus height.
class FocusTest : public QDialog
{
    Q_OBJECT
public:
    explicit FocusTest(QWidget *parent = nullptr);
    ~FocusTest() override;

    // Null: a placeholder that has no console and no device.
    void SetProtocol(Protocol *protocol);
    DeviceProfile *deviceProfile = nullptr;
    TestJobHost host;

    Rect2 BuildTestJob();
    bool RunTestJob(int mode);
    void ClearTestJob() { job.Clear(); }
    const MachineTestJob &Job() const { return job; }

    // A step's label: the full value when its whole part differs from the last one shown,
    // else only the fraction after a dot.
    static QString LabelText(float value, bool metric, int &lastWhole);

    QDoubleSpinBox *sbStart = nullptr, *sbEnd = nullptr, *sbSpeed = nullptr;
    QDoubleSpinBox *sbMaxPower = nullptr, *sbMinPower = nullptr;
    QSpinBox *sbSteps = nullptr;
    QCheckBox *cbHighPowerLaser = nullptr;
    QLabel *lblMinPower = nullptr, *lblMaxPower = nullptr;
    QPushButton *pbPreview = nullptr, *pbFrame = nullptr, *pbSave = nullptr, *pbStart = nullptr;
    QDialogButtonBox *buttonBox = nullptr;

public slots:
    void on_pbPreview_clicked();
    void on_pbStart_clicked();
    void on_pbSave_clicked();
    void on_pbFrame_clicked();
    void on_FocusTest_accepted();
    void on_cbHighPowerLaser_stateChanged(int state);

protected:
    void showEvent(QShowEvent *event) override;

private:
    bool TextProtocol() const;
    void ApplyStepLimit();

    Protocol *protocol = nullptr;
    std::unique_ptr<Protocol> placeholder;
    MachineTestJob job;
    bool firstShow = true;
};
