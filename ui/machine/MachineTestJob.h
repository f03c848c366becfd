#pragma once

#include "core/fonts/KXFont.h"
#include "core/geometry/Rect2.h"

#include <QString>
#include <QVector>

#include <functional>

class CutSetting;
class QFont;
class Shape;

// What a test dialog needs of the main window to output its job.
struct TestJobHost
{
    // The job of the shapes from the laser dock's start-from mode; mode 1 start, 2 send to
    // the controller's memory, 3 save to a job file, 4 preview.
    std::function<bool(const QVector<Shape *> &shapes, const Rect2 &bounds, int mode)> generateJob;
    // Frames the rectangle (placement and frame alike) at the window's frame speed.
    std::function<bool(const Rect2 &bounds)> frameJob;
    // Set the window's "Cut Selected Graphics" and "Use Selection Origin" boxes, answering
    // what they were.
    std::function<bool(bool on)> setCutSelected;
    std::function<bool(bool on)> setUseSelectionOrigin;
};

// The shapes and layers a test dialog generates: owned here, never part of the project.
class MachineTestJob
{
public:
    MachineTestJob() = default;
    ~MachineTestJob();
    MachineTestJob(const MachineTestJob &) = delete;
    MachineTestJob &operator=(const MachineTestJob &) = delete;

    void Clear();
    // A new layer of the given primary kind with its own cut-layer record (index, kind 1)
    // and priority.
    CutSetting *AddLayer(int type, int recordIndex, int priority);
    // Appends the shape and unites its bounds into the job's.
    void AddShape(Shape *shape);
    // Runs the job with the optimiser, the laser position display and simple mode off,
    // restoring the three preferences afterwards; false without a host hook.
    bool Run(const TestJobHost &host, int mode);
    bool Frame(const TestJobHost &host);

    // The system font of the family, from the font library when it has it.
    static KXFont SystemFont(const QFont &font);

    QVector<Shape *> shapes;
    QVector<CutSetting *> layers;
    Rect2 bounds;
};
