/*
 * Declares a dialog that is set up from outside: the constructor takes only a parent, so whoever
 * opens the dialog assigns deviceProfile and host afterwards. The test job is a member held by
 * value, and outside code sees it through a const accessor. The widgets are public pointers that
 * start as null.
 */
#pragma once

#include "core/geometry/Rect2.h"
#include "ui/machine/MachineTestJob.h"

#include <QDialog>

class DeviceProfile;
class QDialogButtonBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSpinBox;

// Builds a grid of small squares, each engraved at another scan line interval between a
// minimum and a maximum and labelled with it.
class IntervalTest : public QDialog
{
    Q_OBJECT
public:
    explicit IntervalTest(QWidget *parent = nullptr);

    // Null until the opener sets it, as no constructor argument supplies it.
    DeviceProfile *deviceProfile = nullptr;
    TestJobHost host;

    Rect2 BuildTestJob();
    bool RunTestJob(int mode);
    // The reference points into this dialog and ends with it.
    const MachineTestJob &Job() const { return job; }

    QDoubleSpinBox *sbSpeed = nullptr, *sbPower = nullptr, *sbMinInterval = nullptr;
    QDoubleSpinBox *sbMaxInterval = nullptr, *sbSize = nullptr;
    QSpinBox *sbSteps = nullptr;
    QLabel *lblSpeedUnit = nullptr, *lblSpacingUnitMin = nullptr, *lblSpacingUnitMax = nullptr;
    QLabel *lblSizeUnit = nullptr;
    QRadioButton *rbFill = nullptr, *rbDither = nullptr;
    QPushButton *pbPreview = nullptr, *pbFrame = nullptr, *pbStart = nullptr;
    QPushButton *pbSend = nullptr, *pbSave = nullptr;
    QDialogButtonBox *buttonBox = nullptr;

public slots:
    void on_IntervalTest_accepted();
    void on_pbPreview_clicked();
    void on_pbFrame_clicked();
    void on_pbStart_clicked();
    void on_pbSave_clicked();
    void on_pbSend_clicked();

protected:
    void showEvent(QShowEvent *event) override;

private:
    MachineTestJob job;
    bool firstShow = true;
};
