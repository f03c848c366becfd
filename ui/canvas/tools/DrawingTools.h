#pragma once

#include "ui/canvas/tools/UIToolWithGuides.h"

#include <QByteArray>

class PathShape;
class UndoCreateShape;

// A tool that makes one shape from a box dragged on the canvas (from the press point, or
// centred on it with Ctrl; square with Shift). The box is only painted while dragged; the
// shape is made at the release as one undo step that also selects it.
class BoxTool : public UIToolWithGuides
{
public:
    explicit BoxTool(EditWindow *canvas);
    void MousePress(const Point2 &point) override;
    void Update() override;
    void MouseMove(const Point2 &point) override;
    void MouseRelease(const Point2 &point) override;
    bool IsBusy() override { return pressed; }
    void Paint(QPainter &painter) override;
    bool StatusText(QString &text) override;

    Point2 start, current;
    Point2 boxCentre;
    float boxWidth = 0.0f, boxHeight = 0.0f;
    bool equalSides = false;
    bool pressed = false;

protected:
    // Makes the shape of the box, undoably, and selects it.
    virtual void Commit();
    virtual UndoCreateShape *Create() { return nullptr; }
    virtual bool AlwaysSquare() const { return false; }
    void PaintRectangle(QPainter &painter, const QTransform &view) const;
    // The outline to paint, in document coordinates.
    virtual void PaintBox(QPainter &painter, const QTransform &view) = 0;
    virtual bool IsEllipse() const { return false; }
};

// Mode 3.
class RectTool : public BoxTool
{
public:
    using BoxTool::BoxTool;
    const char *Name() const override { return "Rectangle"; }

protected:
    UndoCreateShape *Create() override;
    void PaintBox(QPainter &painter, const QTransform &view) override;
};

// Mode 4.
class EllipseTool : public BoxTool
{
public:
    using BoxTool::BoxTool;
    const char *Name() const override { return "Ellipse"; }

protected:
    UndoCreateShape *Create() override;
    void PaintBox(QPainter &painter, const QTransform &view) override;
    bool IsEllipse() const override { return true; }
};

// Mode 5: six sides.
class PolygonTool : public BoxTool
{
public:
    using BoxTool::BoxTool;
    const char *Name() const override { return "Polygon"; }

protected:
    UndoCreateShape *Create() override;
    void PaintBox(QPainter &painter, const QTransform &view) override;
};

// What the QR code dialog answers for a new code.
struct QrCodeEntry
{
    QByteArray content;
    bool variable = false;
    qint32 variableOffset = 0;
    qint32 errorCorrection = 0;
};
class QrCodeShape;

// Mode 9: a square QR code from the dragged box. The window's QR code dialog fills in its
// content; cancelled, or with no dialog, nothing is made.
class QrCodeTool : public BoxTool
{
public:
    explicit QrCodeTool(EditWindow *canvas);
    ~QrCodeTool() override;
    void MousePress(const Point2 &point) override;
    void MouseRelease(const Point2 &point) override;
    const char *Name() const override { return "QrCode"; }
    // The dialog, run modally on the new (provisional) shape; true when accepted.
    using Dialog = bool (*)(QrCodeShape &shape, QrCodeEntry &entry);
    static void SetDialog(Dialog dialog);

protected:
    void Commit() override;
    void PaintBox(QPainter &painter, const QTransform &view) override;
    bool AlwaysSquare() const override { return true; }
};

// Mode 2: draws a path point by point; a press dragged 12 pixels or more makes a smooth
// point. The segment under the pointer is only painted: it is no part of the document
// and no command, so hovering leaves the document and the redo list alone. A press on the
// open end of a path of the current layer continues that path.
class LineTool : public UITool
{
public:
    explicit LineTool(EditWindow *canvas);
    void MousePress(const Point2 &point) override;
    void Update() override {}
    void MouseMove(const Point2 &point) override;
    void MouseRelease(const Point2 &point) override;
    bool IsBusy() override { return pressed; }
    bool AcceptsCommands() override { return !pressed; }
    bool Cancel() override;
    void Paint(QPainter &painter) override;
    bool StatusText(QString &text) override;
    const char *Name() const override { return "Line"; }

    bool pressed = false;
    bool dragging = false;
    bool nodeHasHandles = false;
    bool continuing = false;
    bool atStart = false;
    int pointCount = 0;
    Point2 anchor, dragPoint, mirroredHandle;
    Point2 previousPoint, previousHandle, beforePrevious;
    Point2 pointer;
    PathShape *path = nullptr;

private:
    void SnapAndConstrain(Point2 &point);
    // An undo or another edit may have taken points off the line or the line itself out of
    // the document: the tool goes on from what the document holds.
    void SyncWithDocument();
};
