#include "core/undo/UndoModel.h"

#include "core/base/LaserEvent.h"
#include "core/shapes/ModelShape.h"

namespace {

void SendModelEvents()
{
    SendLaserEvent(LE_GeometryEdited);
    SendLaserEvent(LE_SelectionGeometryChanged);
}

} // namespace

UndoModelTransform::~UndoModelTransform() = default;

template <class Change>
void UndoModelTransform::ApplyChange(Change changed)
{
    if (!model)
        return;
    keptXForm = model->XForm3dRef();
    XForm3d next = keptXForm;
    changed(next);
    model->SetXForm3d(next);
    SendModelEvents();
}

void UndoModelTransform::Undo()
{
    if (!model)
        return;
    model->SetXForm3d(keptXForm);
    SendModelEvents();
}

UndoRotateModel::UndoRotateModel(ModelShape *shape, const Point3 &angles)
    : UndoModelTransform(shape), angles(angles)
{
    Redo();
}

QString UndoRotateModel::Name() const
{
    return QStringLiteral("Rotate Model");
}

void UndoRotateModel::Redo()
{
    ApplyChange([this](XForm3d &x) { XForm3d::RotateDegrees(x, angles); });
}

UndoScaleModel::UndoScaleModel(ModelShape *shape, const Point3 &factors)
    : UndoModelTransform(shape), factors(factors)
{
    Redo();
}

QString UndoScaleModel::Name() const
{
    return QStringLiteral("Scale Model");
}

void UndoScaleModel::Redo()
{
    ApplyChange([this](XForm3d &x) { XForm3d::Scale(x, factors); });
}
