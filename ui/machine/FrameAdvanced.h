#pragma once

#include "core/geometry/Point2.h"
#include "jobs/FrameOutlines.h"

#include <QDialog>
#include <QSet>

#include <functional>
#include <memory>

class CutPlan;
class Protocol;
class QCheckBox;
class QDialogButtonBox;
class QGridLayout;
class QLabel;
class QPushButton;
class QSpinBox;
class QVBoxLayout;
class Shape;
class UndoNode;

// Live framing: a galvo pointer traces the job's outline over and over while the user picks
// the outline, nudges, turns and scales the job, and starts it (with repeats) from here.
class FrameAdvanced : public QDialog
{
    Q_OBJECT
public:
    explicit FrameAdvanced(QWidget *parent = nullptr);
    ~FrameAdvanced() override;

    void SetProtocol(Protocol *p) { protocol = p; }
    void SetJob(const QVector<Shape *> &sources, const QSet<Shape *> &skip);
    // Without allowRepeat the five repeat controls are hidden, and Start closes the dialog
    // with startRequested set instead of running the job.
    void SetOptions(bool allowMove, bool allowScale, bool allowRotate, bool applyToDesign,
                    bool allowRepeat);
    void SetMode(int mode);
    void StartFraming();
    void ComputeOutlines();
    void SelectFramePath();
    void ClearOutlines();
    void UpdateStatus();
    void NudgeFrame(float dx, float dy, float newScale, float newAngle);
    // One poll of the device (the dialog's timer calls it).
    void Tick();

    const FramePath &CurrentOutline() const { return outlines.Get(currentList); }
    int CurrentList() const { return currentList; }
    const FrameOutlines &Outlines() const { return outlines; }
    Point2 MoveOffset() const { return moveOffset; }
    Point2 FrameOffset() const { return rotaryOffset + moveOffset; }
    float Scale() const { return scale; }
    float Angle() const { return angle; }
    int Mode() const { return mode; }
    bool JobRunning() const { return jobRunning; }
    bool TimerActive() const { return timerId != 0; }

    // Results read by the caller after exec.
    bool startRequested = false;
    bool startOnMainWindow = false;

    // The main window's job road, filled in by the caller: build a plan (action 0) or null
    // when the build was refused, and run a built plan on the device.
    std::function<CutPlan *()> buildJob;
    std::function<void(CutPlan *)> runJob;

    // Process-wide: survives the dialog; reset only by Reset Count.
    static int repeatCounter;
    // Longest wait for a busy device to become idle before a start (ms).
    static int idleWaitMs;

    // form
    QVBoxLayout *verticalLayout = nullptr;
    QGridLayout *gridLayout_2 = nullptr;
    QPushButton *pbFrame = nullptr;
    QPushButton *pbOFrame = nullptr;
    QPushButton *pbCFrame = nullptr;
    QCheckBox *cbIndividually = nullptr;
    QCheckBox *cbImageBounds = nullptr;
    QCheckBox *cbOutsideOnly = nullptr;
    QCheckBox *cbToolLayersOnly = nullptr;
    QPushButton *pbStart = nullptr;
    QPushButton *pbStop = nullptr;
    QPushButton *pbPause = nullptr;
    QPushButton *pbResetCounter = nullptr;
    QCheckBox *cbContinuous = nullptr;
    QLabel *lbCounter = nullptr;
    QCheckBox *cbRepeat = nullptr;
    QSpinBox *sbRepeatCount = nullptr;
    QLabel *lblModeStatus = nullptr;
    QDialogButtonBox *buttonBox = nullptr;

public slots:
    void on_pbFrame_clicked();
    void on_pbOFrame_clicked();
    void on_pbCFrame_clicked();
    void on_cbIndividually_stateChanged(int);
    void on_cbOutsideOnly_stateChanged(int);
    void on_cbToolLayersOnly_stateChanged(int);
    void on_cbImageBounds_stateChanged(int state);
    void on_pbStart_clicked();
    void on_pbPause_clicked();
    void on_pbStop_clicked();
    void on_pbResetCounter_clicked();
    void on_FrameAdvanced_finished(int);

protected:
    void timerEvent(QTimerEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void SetupUi();
    void ShowCounter();
    void StartTimer();
    void StopTimer();
    void DropDesignEdits();
    bool FitsBed(const Point2 &offset, float newScale, float newAngle) const;

    Protocol *protocol = nullptr;
    QVector<Shape *> sources;
    QSet<Shape *> skip;
    FrameOutlines outlines;
    int currentList = -1;
    FramePath lastSent;
    bool haveLastSent = false;
    bool imageBounds = false;
    bool allowMove = true, allowScale = true, allowRotate = true;
    bool applyToDesign = true;
    bool allowRepeat = true;
    int mode = 1;
    bool jobRunning = false;
    bool pausedShown = false;
    bool stopRequested = false;
    Point2 moveOffset;
    float scale = 1.0f, angle = 0.0f;
    float lastScale = 1.0f, lastAngle = 0.0f;
    Point2 rotaryOffset;
    bool correctionOn = false;
    UndoNode *editRotate = nullptr;
    UndoNode *editScale = nullptr;
    UndoNode *editMove = nullptr;
    std::unique_ptr<CutPlan> plan;
    int timerId = 0;
};
