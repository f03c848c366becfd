#pragma once

#include "laser/galvo/GalvoAxisSettings.h"
#include "ui/machine/GalvoSequenceDialog.h"

#include <QElapsedTimer>

#include <functional>

class DeviceProfile;
class Protocol;
class QDialogButtonBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QSpinBox;

// Marks the project several times, turning or sliding an external axis by a fixed
// increment between the runs. Each run is the window's normal job start.
class RepeatMarking_Galvo : public GalvoSequenceDialog
{
    Q_OBJECT
public:
    enum State { Idle = 0, Starting = 1, MoveToRun = 2, WaitMove = 3, ReturnToStart = 4,
                 WaitReturn = 5, Settle = 6, StartJob = 7, WaitJob = 8 };

    explicit RepeatMarking_Galvo(QWidget *parent = nullptr);
    ~RepeatMarking_Galvo() override;

    DeviceProfile *deviceProfile = nullptr;
    // The window's job start (its job gate, start mode).
    std::function<void()> startJob;
    // The window's live framing with its job controls hidden; true when Start was pressed.
    std::function<bool()> openLiveFraming;

    // The motor driven, 0 or 1; kept for the program's lifetime.
    static int selectedMotor;

    void ReadFields();
    void LoadAxisSettings();
    void Jog(float distance);
    void ShowPosition(float value);
    void TimerStep() override;
    // The run's target step count (run index from 0).
    int RunTarget(int run) const;
    // The move of the return to start: the shorter way round for a rotating axis.
    int ReturnMove() const;

    int CurrentState() const { return state; }
    int RunIndex() const { return runIndex; }
    int CurrentSteps() const { return currentSteps; }
    int OriginSteps() const { return originSteps; }
    const ExternalAxisSettings &AxisSettings() const { return axisSettings; }

    QPushButton *pbStart = nullptr;
    QPushButton *pbPause = nullptr;
    QPushButton *pbStop = nullptr;
    QPushButton *pbFrame = nullptr;
    QSpinBox *sbRepCount = nullptr;
    QDoubleSpinBox *sbIncrement = nullptr;
    QPushButton *pbCalc = nullptr;
    QSpinBox *sbPauseAfterMove = nullptr;
    QPushButton *pbSetZero = nullptr;
    QPushButton *pbJogNeg = nullptr;
    QPushButton *pbJogZero = nullptr;
    QPushButton *pbJogPos = nullptr;
    QDoubleSpinBox *sbJogDist = nullptr;
    QLabel *lblPosition = nullptr;
    QLabel *lblStatus = nullptr;
    QPushButton *pbSetup = nullptr;
    QDialogButtonBox *buttonBox = nullptr;

public slots:
    void on_RepeatMarking_Galvo_finished(int result);
    void on_pbStart_clicked();
    void on_pbPause_clicked();
    void on_pbStop_clicked();
    void on_pbFrame_clicked();
    void on_pbSetup_clicked();
    void on_pbCalc_clicked();
    void on_pbJogZero_clicked();
    void on_pbJogPos_clicked();
    void on_pbJogNeg_clicked();
    void on_pbSetZero_clicked();

protected:
    void showEvent(QShowEvent *event) override;
    void StartClicked() override { on_pbStart_clicked(); }
    void StopClicked() override { on_pbStop_clicked(); }
    void FrameClicked() override { on_pbFrame_clicked(); }
    void ClosedWhileRunning() override { state = Idle; }

private:
    void SetupUi();
    bool Move(int axis, int maxSpeed, int steps);
    bool CarryOutPause();

    int count = 4;
    float increment = 90.0f;
    int pauseAfterMove = 50;
    bool returnFlag = true;
    int state = Idle;
    ExternalAxisSettings axisSettings;
    int runIndex = 0;
    float position = 0.0f;
    int originSteps = 0;
    int currentSteps = 0;
    bool shown = false;
    QElapsedTimer settleClock;
};
