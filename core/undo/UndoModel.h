#pragma once

#include "core/geometry/Point2.h"
#include "core/geometry/XForm.h"
#include "core/undo/UndoNode.h"

class ModelShape;

// Common part of the commands that change a model's 3-D transform: the transform kept before
// the change, which Undo puts back. A null model makes a command that does nothing.
class UndoModelTransform : public UndoNode
{
public:
    ~UndoModelTransform() override;

    void Undo() override;

    ModelShape *model = nullptr; // not owned
    XForm3d keptXForm;

protected:
    explicit UndoModelTransform(ModelShape *shape) : model(shape) {}
    // Keeps the current transform, installs changed(copy) and sends the events.
    template <class Change>
    void ApplyChange(Change changed);
};

// Turns a model by angles in degrees about x, then y, then z.
class UndoRotateModel : public UndoModelTransform
{
public:
    UndoRotateModel(ModelShape *shape, const Point3 &angles);

    QString Name() const override;
    void Redo() override;

    Point3 angles; // degrees
};

// Scales a model along x, y and z.
class UndoScaleModel : public UndoModelTransform
{
public:
    UndoScaleModel(ModelShape *shape, const Point3 &factors);

    QString Name() const override;
    void Redo() override;

    Point3 factors;
};
