#pragma once

#include "CoreGui/laser/JobOptions.h"
#include "core/geometry/Point2.h"

#include <QDialog>
#include <QVector>

class Protocol;
class QDialogButtonBox;
class QLabel;

// Re-traces a job's bounding rectangle whenever the head has come to rest, until OK.
class FrameContinuous : public QDialog
{
    Q_OBJECT
public:
    explicit FrameContinuous(QWidget *parent = nullptr);
    ~FrameContinuous() override;

    // One poll of the head (the dialog's timer calls it).
    void Tick();

    Protocol *protocol = nullptr;
    QVector<Point2> path;
    JobOptions options;
    float speed = 0.0f;
    float power = 0.0f;
    bool fire = false;

    // Traces made with the laser firing before further traces go unlit.
    static int maxLitTraces;
    int TraceCount() const { return traces; }
    int LitTraceCount() const { return litTraces; }

    QLabel *label_2 = nullptr;
    QLabel *label = nullptr;
    QDialogButtonBox *buttonBox = nullptr;

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    int timerId = 0;
    bool havePrevious = false;
    Point2 previous;
    int traces = 0;
    int litTraces = 0;
};
