#pragma once

class LaserFilesWidget;
class MoveLaserWidget;
struct Point2;
struct TestJobHost;

// The laser head and the machine docks (MachineDocksController): moves, homing, the test fire,
// the console and file list, and how the machine test dialogs output their jobs.
class WindowMachine
{
public:
    // The move, console and file list docks for the current device.
    virtual void UpdateMachineDocks() = 0;
    virtual void MoveLaserTo(const Point2 &position) = 0;

    // Moves the head through the machine control, when there is one.
    virtual void MoveLaserWithControl(Point2 &target) = 0;

    // Asks the device for the head (x, y, z, u) through the machine control, which keeps it
    // and moves the canvas marker; the move dock shows it. False when no device answers.
    virtual bool ReadLaserPosition(float &x, float &y, float &z, float &u) = 0;

    // The move dock's test fire off, when the machine controls exist.
    virtual void FireOffNow() = 0;

    // The machine controls' go-to-origin and home buttons.
    virtual void GoToUserOrigin() = 0;
    virtual void HomeLaser() = 0;

    // The move and file list docks, null until they are made.
    virtual MoveLaserWidget *MovePanel() const = 0;
    virtual LaserFilesWidget *FilesPanel() const = 0;

    // How the test dialogs output their jobs through the window.
    virtual TestJobHost MachineTestHost() = 0;

    // The move dock lets go of the protocol about to go (a test fire goes off).
    virtual void MachineProtocolChanging() = 0;

protected:
    ~WindowMachine() = default;
};
