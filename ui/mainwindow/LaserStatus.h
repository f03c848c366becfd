#pragma once

#include "CoreGui/laser/Protocol.h"

#include <QFrame>

class QHBoxLayout;
class QLabel;
class QProgressBar;
class QVBoxLayout;

// The one-line strip of the laser dock: the machine's state, the running job's elapsed and
// estimated time, a progress bar while busy, and marks for the special output modes. Every
// setter rebuilds the text only when something it shows changed.
class LaserStatus : public QFrame
{
    Q_OBJECT

public:
    explicit LaserStatus(QWidget *parent = nullptr);

    // 0 disconnected, 1 ready, 2 busy, 3 framing, then what the controller says of itself:
    // 4 no reply yet, 5 not answering, 6 alarm, 7 hold, 8 door, 9 sleep; anything else unknown.
    void SetState(int state);
    // Seconds, rounded; -1 for none. A new estimate alone waits for the next elapsed second.
    void SetTimes(float elapsed, float estimate);
    // 0 to 1, shown in thousandths.
    void SetProgress(float fraction);
    // Print and cut on switches the mirror mark off, and the other way round.
    void SetIndicators(bool printAndCut, bool scaled);
    void SetMirrorOutput(bool on);
    void SetAutoFeed(bool on);

    // The state the main window's tick shows: disconnected while offline; a galvo device
    // busy without a job clock (and not paused) is tracing a frame. Not busy with a job of
    // ours, the controller's own report decides (a port open without a reply comes first).
    static int StateFor(int online, bool busy, float elapsed, bool galvo, bool paused,
                        Protocol::MachineState machine = Protocol::MachineState::Unknown);

    QString Text() const;
    bool ProgressShown() const { return barVisible; }
    bool PrintAndCutMark() const { return printAndCut; }
    bool ScaledMark() const { return scaled; }
    int State() const { return state; }

    QVBoxLayout *verticalLayout = nullptr;
    QHBoxLayout *horizontalLayout = nullptr;
    QLabel *lblStatus = nullptr;
    QProgressBar *progressBar = nullptr;

private:
    void RefreshText();
    static QString StateText(int state);
    // "m:ss" below an hour, "h:mm:ss" from one hour on.
    static QString FormatTime(int seconds);

    int state = -1;
    int elapsed = 0;
    int estimate = 0;
    bool printAndCut = false;
    bool scaled = false;
    bool mirrorOutput = false;
    bool autoFeed = false;
    int stateShown = -1;
    int elapsedShown = 0;
    int progressShown = 0;
    bool barVisible = true; // the first refresh outside the busy state hides it
};
