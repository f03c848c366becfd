#pragma once

#include "laser/galvo/GalvoAxisSettings.h"
#include "ui/machine/RotarySlices.h"

#include <QDialog>
#include <QVector>

class Protocol;
class QLabel;
class QPushButton;

// Steps through a rotary job's framing segments: the rotary turns to each and the red
// light traces its outline on the output centre until the next step or the close.
class RotaryRunner_Frame : public QDialog
{
    Q_OBJECT
public:
    RotaryRunner_Frame(Protocol *protocol, const GalvoRotarySettings &settings,
                       const QVector<RotaryFrameSegment> &segments, int axisAt,
                       QWidget *parent = nullptr);
    ~RotaryRunner_Frame() override;

    void ShowSegment(int delta);
    // One framing tick (the frame timer calls it).
    void Tick();
    // Kills the frame timer and stops the red light.
    void StopFraming();
    bool Framing() const { return frameTimer != 0; }
    int CurrentSegment() const { return currentSegment; }
    int LastCommanded() const { return lastCommanded; }
    // Where the axis stands; moves go by the difference (the board's moves are relative).
    int AxisAt() const { return axisAt; }

    // Longest waits for a busy board, before and after each turn (ms).
    static int busyWaitMs;

    QPushButton *pbPrevSlice = nullptr;
    QPushButton *pbNextSlice = nullptr;
    QLabel *lblStatus = nullptr;

public slots:
    void on_pbPrevSlice_clicked();
    void on_pbNextSlice_clicked();

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void timerEvent(QTimerEvent *event) override;

private:
    Protocol *protocol = nullptr;
    GalvoRotarySettings settings;
    bool firstShow = true;
    int segmentCount = 0;
    int frameTimer = 0;
    int currentSegment = 0;
    int shownSegment = -1;
    int lastCommanded = 2147483647;
    int axisAt = 0;
    QVector<RotaryFrameSegment> segments;
};
