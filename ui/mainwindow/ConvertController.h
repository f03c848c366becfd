#pragma once

#include "ui/mainwindow/WindowController.h"

#include <QVector>

#include <functional>

class Shape;
class ShapeBitmapRenderer;

// Converting the selection into the cut paths the laser follows or into one bitmap, and
// tracing a bitmap into paths.
class ConvertController : public WindowController
{
public:
    explicit ConvertController(WindowContext &context) : WindowController(context) {}

    // Connects the form's convert and trace actions.
    void Connect();

    void on_actionConvert_to_cut_triggered();
    void on_actionConvert_to_Bitmap_triggered();
    void on_actionTrace_Image_triggered();
    // Clears Locked on every locked shape and every group, descending into groups.
    void UnlockShapes(const QVector<Shape *> &shapes, bool ownGroup);
    // The modal convert-to-bitmap dialog on the settings; true when accepted.
    bool RunConvertToBitmapDialog(ShapeBitmapRenderer &settings, const QVector<Shape *> &shapes);
    // Stands in for the convert-to-bitmap dialog when set (tests); true when accepted.
    std::function<bool(ShapeBitmapRenderer &settings, const QVector<Shape *> &shapes)> convertToBitmapDialog;
};
