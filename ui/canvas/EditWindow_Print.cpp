/*
 * Prints the whole current design on one page, centred, at true size or shrunk to fit. PrintDesign
 * asks for the printer and hands it to PrintTo, which borrows the window's own view: it replaces
 * the transform and scale fields, draws through DrawShapes, then puts zoom and centre back.
 * Variable text is evaluated only for the duration of the print, so the text shapes are refreshed
 * both before and after.
 */
#include "ui/canvas/EditWindow.h"

#include "core/base/GlobalFlags.h"
#include "core/document/CurrentProject.h"
#include "core/document/MainWindowCore.h"
#include "core/document/Project.h"
#include "core/geometry/DebugFlag.h"
#include "core/prefs/Prefs.h"
#include "core/shapes/Shape.h"
#include "core/shapes/ShapeList.h"
#include "core/shapes/VariableTextData.h"
#include "ui/canvas/CanvasPrefs.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFileInfo>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>

#include <algorithm>
#include <cmath>

void EditWindow::PrintDesign(bool colour)
{
    Project *project = CurrentProject();
    if (!project || !project->FirstShape())
        return;
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, this);
    dialog.setWindowTitle(QCoreApplication::translate("EditWindow", "Print your design"));
    MainWindowCore *core = MainWindowCore::Current();
    if (core && !core->Selection().IsEmpty())
        dialog.setOption(QAbstractPrintDialog::PrintSelection, true);
    if (dialog.exec() == QDialog::Accepted)
        PrintTo(printer, colour);
}

bool EditWindow::PrintTo(QPrinter &printer, bool colour)
{
    Project *project = CurrentProject();
    // Returns before any window state is touched, so there is nothing to restore here.
    if (!project || !project->FirstShape())
        return false;
    const float savedZoom = view.zoom;
    const float savedX = view.centreX, savedY = view.centreY;

    // Page size from the resolution, not from the device's whole-millimetre sizes, so that
    // true size stays exact.
    const double widthPx = printer.width();
    const double heightPx = printer.height();
    const double dpmm = printer.resolution() / 25.4;
    const double widthMm = widthPx / dpmm;
    const double heightMm = heightPx / dpmm;
    qCDebug(lcKerfXpert) << "Page DPmm:" << dpmm << "DPI:" << printer.resolution();

    if (!VariableTextData::Global().fileName.isEmpty())
        VariableTextData::Global().LoadCsv(false, QFileInfo(project->filePath).absolutePath());
    EvaluateVariableText = true;
    // Must come before the bounds are taken, since evaluated text can differ in size.
    project->RefreshTextShapes();

    std::vector<Shape *> shapes;
    QVector<Shape *> list;
    for (MinNode *n = project->shapes.head; n; n = n->next) {
        shapes.push_back(static_cast<Shape *>(n));
        list.append(static_cast<Shape *>(n));
    }
    const Rect2 bounds = ShapesBounds(list);
    const Prefs &prefs = CanvasPrefs();
    // The max keeps a small design from being enlarged: if it fits, s equals dpmm. A design 400 mm
    // wide on a 200 mm page gets half of that.
    const double s = std::min(widthPx / std::max(double(bounds.width), widthMm),
                              heightPx / std::max(double(bounds.height), heightMm));
    view.centreX = bounds.x + bounds.width * 0.5f;
    view.centreY = bounds.y + bounds.height * 0.5f;
    // Qt applies the last call first: a point is moved to the design's centre, scaled, then moved
    // to mid-page. Y is negated unless MirrorY is set, because painter y runs downwards.
    QTransform t;
    t.translate(widthPx * 0.5, heightPx * 0.5);
    t.scale(prefs.MirrorX ? -s : s, prefs.MirrorY ? s : -s);
    t.translate(-view.centreX, -view.centreY);
    view.view = t;
    view.inverse = t.inverted();
    MmPerPixel = float(std::fabs(view.inverse.m11()));
    PixelsPerMm = 1.0f / MmPerPixel;
    BeginFrame(int(widthPx), int(heightPx), true);

    // While set, DrawShapeOutline keeps fills of shapes no larger than two pixels.
    printing = true;
    QPainter painter;
    const bool opened = painter.begin(&printer);
    if (opened) {
        DrawShapes(painter, shapes, colour);
        painter.end();
    }
    printing = false;

    // Reached even when the painter failed to open, so the screen state is put back either way.
    EvaluateVariableText = false;
    project->RefreshTextShapes();
    view.zoom = savedZoom;
    view.centreX = savedX;
    view.centreY = savedY;
    UpdateViewTransform();
    return opened;
}
