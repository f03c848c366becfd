/*
 * Creates shapes through a table of constructor functions and copies existing ones. A type name is
 * first turned into an id, so both ways of creation end in the same table lookup.
 */
#include "core/shapes/ShapeFactory.h"

#include "core/shapes/ArrayShape.h"
#include "core/shapes/BitmapShape.h"
#include "core/shapes/EllipseShape.h"
#include "core/shapes/GroupShape.h"
#include "core/shapes/ModelShape.h"
#include "core/shapes/PathShape.h"
#include "core/shapes/PolygonShape.h"
#include "core/shapes/QrCodeShape.h"
#include "core/shapes/RectShape.h"
#include "core/shapes/TextShape.h"

namespace {

// Gives each shape class a function of the same signature, so that one array can hold them.
template <class T>
Shape *Make()
{
    return new T;
}

// Index is the type id.
Shape *(*const kMakers[Shape::Type_Count])() = {
    &Make<PathShape>,    &Make<EllipseShape>, &Make<RectShape>,  &Make<TextShape>,
    &Make<PolygonShape>, &Make<BitmapShape>,  &Make<QrCodeShape>, &Make<ModelShape>,
    &Make<GroupShape>,   &Make<ArrayShape>,
};

} // namespace

Shape *ShapeFactory::Create(int typeId)
{
    // Also stops the -1 that TypeIdOf gives for an unknown name before it could index the table.
    if (typeId < 0 || typeId >= Shape::Type_Count)
        return nullptr;
    return kMakers[typeId]();
}

int ShapeFactory::TypeIdOf(const QString &typeName)
{
    for (int id = 0; id < Shape::Type_Count; ++id) {
        if (Shape::TypeNameOf(id) == typeName)
            return id;
    }
    return -1;
}

Shape *ShapeFactory::CreateByName(const QString &typeName)
{
    return Create(TypeIdOf(typeName));
}

Shape *ShapeFactory::Clone(const Shape *shape)
{
    return shape ? shape->Clone() : nullptr;
}
