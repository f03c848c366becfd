#pragma once

#include <QList>
#include <QVector>

class BitmapShape;
class EditWindow;
class QWidget;
class Shape;

// The canvas's tool mode and what the tools keep (ToolController).
class WindowTools
{
public:
    // The canvas's tool mode (CanvasTool::Mode).
    virtual int ToolMode() const = 0;
    virtual void SetToolMode(int mode) = 0;
    virtual void SetToolMode(EditWindow &canvas, int mode) = 0;

    // The position-laser tool has been on longer than it may stay.
    virtual bool PositionLaserExpired() const = 0;

    // The accepted trace of a bitmap as one undo step; false, taking nothing, without shapes.
    virtual bool CommitTrace(BitmapShape *bitmap, const QVector<Shape *> &traced, bool deleteBitmap) = 0;

    // The fillet radius field follows the display units.
    virtual void UpdateFilletRadiusUnits() = 0;

    // The fillet tool's radius label and entry, enabled in that tool only.
    virtual QList<QWidget *> FilletRadiusWidgets() const = 0;
    // The fillet tool's radius entry (millimetres; negative makes a cove) and its showing.
    virtual float FilletRadius() = 0;
    virtual void SetToolPanelsValue(bool shown) = 0;

protected:
    ~WindowTools() = default;
};
