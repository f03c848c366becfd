#pragma once

#include "laser/galvo/GalvoAxisSettings.h"
#include "ui/machine/GalvoSequenceDialog.h"
#include "ui/machine/RotarySlices.h"

#include <QElapsedTimer>
#include <QVector>

#include <functional>

class CutPlan;
class DeviceProfile;
class Protocol;
class QCheckBox;
class QDialogButtonBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QRadioButton;
class Shape;

// Marks a galvo job around a cylinder: the output is cut into narrow slices along the
// rotary axis, and the rotary turns each slice under the field's output centre before it is
// marked there. Everything runs on the GUI thread, one state per timer tick.
class RotaryRunner_Galvo : public GalvoSequenceDialog
{
    Q_OBJECT
public:
    enum State { Finish = 0, Begin = 1, MoveToSlice = 2, WaitMove = 3, ReturnToStart = 4,
                 WaitReturn = 5, MarkSlice = 6, WaitMark = 7 };

    explicit RotaryRunner_Galvo(QWidget *parent = nullptr);
    ~RotaryRunner_Galvo() override;

    // Set by the opener before exec.
    DeviceProfile *deviceProfile = nullptr;
    CutPlan *plan = nullptr;
    QVector<Shape *> shapeList;
    // Builds the plan again from the job's shapes; false when cancelled.
    std::function<bool(CutPlan &)> rebuildPlan;
    // After a run that was not stopped: advances variable text and fill angles; true when
    // the plan must then be built again.
    std::function<bool()> afterRun;

    void LoadRotarySettings();
    void UpdateSplitSize();
    void ShowPosition(float mm);
    void UpdateElapsed();
    void TimerStep() override;

    int CurrentState() const { return state; }
    const QVector<RotarySlice> &Slices() const { return slices; }
    const GalvoRotarySettings &Settings() const { return settings; }
    const QVector<RotaryFrameSegment> &FramingSegments() const { return framingSegments; }
    bool PlanValid() const { return planValid; }
    int PositionSteps() const { return positionSteps; }
    int AxisAt() const { return axisAt; }
    // The framing dialog while it is open (tests).
    QDialog *FramingDialog() const { return framing; }

    // form
    QPushButton *pbStart = nullptr;
    QPushButton *pbPause = nullptr;
    QPushButton *pbStop = nullptr;
    QPushButton *pbFrame = nullptr;
    QPushButton *pbSetup = nullptr;
    QPushButton *pbSanityCheck = nullptr;
    QDoubleSpinBox *sbSplitSize = nullptr;
    QDoubleSpinBox *sbOverlap = nullptr;
    QDoubleSpinBox *sbObjDiameter = nullptr;
    QLabel *lblObjDiameter = nullptr;
    QCheckBox *cbRunWholeShapes = nullptr;
    QDoubleSpinBox *sbMaxShapeSize = nullptr;
    QDoubleSpinBox *sbOutputCenter = nullptr;
    QPushButton *pbShowCenter = nullptr;
    QRadioButton *rbRunByShapes = nullptr;
    QRadioButton *rbRunBySlices = nullptr;
    QDoubleSpinBox *sbJogDist = nullptr;
    QPushButton *pbJogNeg = nullptr;
    QPushButton *pbJogPos = nullptr;
    QPushButton *pbJogZero = nullptr;
    QPushButton *pbSetZero = nullptr;
    QLabel *lblPosition = nullptr;
    QLabel *lblStatus = nullptr;
    QLabel *lblTime = nullptr;
    QDialogButtonBox *buttonBox = nullptr;

public slots:
    void on_pbStart_clicked();
    void on_pbSetup_clicked();
    void on_pbPause_clicked();
    void on_pbStop_clicked();
    void on_pbFrame_clicked();
    void on_pbShowCenter_clicked();
    void on_RotaryRunner_Galvo_finished(int result);
    void on_pbJogPos_clicked();
    void on_pbJogNeg_clicked();
    void on_pbJogZero_clicked();
    void on_pbSetZero_clicked();
    void on_cbRunWholeShapes_stateChanged(int state);
    void on_sbSplitSize_valueChanged(double value);
    void on_sbObjDiameter_valueChanged(double value);
    void on_pbSanityCheck_clicked();

protected:
    void showEvent(QShowEvent *event) override;
    void StartClicked() override { on_pbStart_clicked(); }
    void StopClicked() override { on_pbStop_clicked(); }
    void FrameClicked() override { on_pbFrame_clicked(); }
    void ClosedWhileRunning() override { state = Finish; }

private:
    void SetupUi();
    bool RebuildIfNeeded();
    void ReadForm(bool withCentre);
    void Jog(float distance);
    bool MoveRotaryTo(int target, int maxSpeed);
    void MarkCurrentSlice();
    void SendClosingJob();
    bool BuildJobAt(CutPlan &job, bool rotary, const Point2 &centre);
    float WorkSize(int axis) const;
    float Factor() const;
    RotarySlicer Slicer() const;

    QVector<RotarySlice> slices;
    QVector<RotaryFrameSegment> framingSegments;
    GalvoRotarySettings settings;
    bool settingsLoaded = false;
    int state = Finish;
    int sliceCount = 0;
    int currentSlice = 0;
    float circumference = 0.0f;
    float sliceWidth = 0.0f;
    float halfField = 0.0f;
    float position = 0.0f;
    int positionSteps = 0;
    int lastCommanded = 0;
    int axisAt = 0; // where the axis stands, in the runner's steps
    int wrap = 0;
    bool firstShow = true;
    bool planValid = true;
    bool stopPressed = false;
    QElapsedTimer elapsedClock;
    float elapsedTotal = 0.0f;
    float elapsedBase = 0.0f;
    int shownSeconds = -1;
    QDialog *framing = nullptr;
};
