/*
 * Takes the place of a real tool and logs the calls it gets, so that a test can see how the canvas
 * passes events on. ScopedProbe clears the shared log and registers ProbeTool::Make for its modes;
 * the instances made that way write to the one log, where a test also sets busy and cancelHandled
 * to choose the answers of IsBusy and Cancel.
 */
#pragma once

#include "ui/canvas/EditWindow.h"
#include "ui/canvas/tools/UITool.h"

#include <QKeyEvent>

#include <vector>

// A tool that records what the canvas asked of it; registered for the modes a test needs.
class ProbeTool : public UITool
{
public:
    struct Log
    {
        int created = 0;
        int presses = 0, moves = 0, releases = 0, updates = 0, cancels = 0, doubleClicks = 0;
        int viewChanges = 0;
        std::vector<int> keys;
        bool busy = false;
        bool cancelHandled = false;
        Point2 lastPoint;
    };
    static Log log;

    explicit ProbeTool(EditWindow *c) : UITool(c) { ++log.created; }
    static UITool *Make(EditWindow *c) { return new ProbeTool(c); }

    void MousePress(const Point2 &p) override { ++log.presses; log.lastPoint = p; }
    void Update() override { ++log.updates; }
    void MouseMove(const Point2 &p) override
    {
        ++log.moves;
        log.lastPoint = p;
        // Only a move raises this flag; a press or a release is just logged.
        changed = true;
    }
    void MouseRelease(const Point2 &p) override { ++log.releases; log.lastPoint = p; }
    bool IsBusy() override { return log.busy; }
    bool DoubleClick(const Point2 &) override { ++log.doubleClicks; return true; }
    void ViewChanged() override { ++log.viewChanges; }
    bool Cancel() override { ++log.cancels; return log.cancelHandled; }
    void Paint(QPainter &) override {}
    bool KeyPress(QKeyEvent *e) override
    {
        log.keys.push_back(e->key());
        // The key is logged but reported as not handled, while a double click reports true.
        return false;
    }
    const char *Name() const override { return "Probe"; }
};

// Registers the probe for modes while the scope lives.
class ScopedProbe
{
public:
    explicit ScopedProbe(std::initializer_list<int> m) : modes(m)
    {
        // The reset comes before the registration, so tools made for these modes count from zero.
        // It also clears busy and cancelHandled, so set those after the scope has begun.
        ProbeTool::log = ProbeTool::Log();
        for (int mode : modes)
            EditWindow::RegisterTool(mode, &ProbeTool::Make);
    }
    ~ScopedProbe()
    {
        for (int mode : modes)
            EditWindow::RegisterTool(mode, nullptr);
    }

private:
    std::vector<int> modes;
};
