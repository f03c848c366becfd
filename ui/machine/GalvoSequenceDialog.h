#pragma once

#include <QDialog>

#include <initializer_list>

class Protocol;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QWidget;

// What the galvo sequence dialogs (rotary runner, repeat marking) share: the run timer that
// drives their state machine, the 50 ms poll of the external inputs, the pause, resume and
// stop requests, and a close that stops the machine while a sequence runs.
class GalvoSequenceDialog : public QDialog
{
    Q_OBJECT
public:
    using QDialog::QDialog;
    ~GalvoSequenceDialog() override;

    Protocol *protocol = nullptr;
    bool Running() const { return runTimer != 0; }
    void done(int result) override;

protected:
    enum JobStep { JobGoesOn, JobPaused, JobStopped };

    // One step of the sequence (a tick of the run timer).
    virtual void TimerStep() = 0;
    virtual void StartClicked() = 0;
    virtual void StopClicked() = 0;
    virtual void FrameClicked() = 0;
    // The state a sequence closed mid-run is left in.
    virtual void ClosedWhileRunning() = 0;

    void StartRunTimer();
    void StopRunTimer();
    void StartInputPoll();
    // While a job of the sequence runs: a pause or stop request is carried out (a refusal is
    // logged and tried on the next tick), a pause of the machine's own is taken over.
    JobStep WhileJobRuns();
    // Resume: refused with the door open or by the machine (false), else not paused.
    bool ResumeSequence();
    void ShowPaused(bool on);
    // Form pieces: a named button (with an icon: at least 40 px high) and a named label.
    QPushButton *MakeButton(const char *name, const QString &text, const char *icon);
    QLabel *MakeLabel(const char *name, const QString &text);
    // Start (F2), Pause, Stop and Frame with their icons, kept as the run buttons.
    void MakeRunButtons(const char *frameIcon);
    // The widgets side by side.
    static QHBoxLayout *Row(std::initializer_list<QWidget *> widgets);
    void timerEvent(QTimerEvent *event) override;

    // The dialog's own buttons, set by its form.
    QPushButton *startButton = nullptr;
    QPushButton *stopButton = nullptr;
    QPushButton *frameButton = nullptr;
    QPushButton *pauseButton = nullptr;

    int runTimer = 0;
    int pollTimer = 0;
    bool pauseRequested = false;
    bool paused = false;
    bool stopRequested = false;
};
