#include "core/shapes/Shape.h"

#include "core/shapes/GroupShape.h"

#include <QGuiApplication>

#include <mutex>

std::atomic<int> Shape::liveCount{0};
int Shape::residentCount = 0;
EditSerial Shape::editSerial;

namespace {
// Readings on two threads must not see the count before the other's fold of the mark.
std::mutex editSerialFold;
} // namespace

EditSerial::operator quint64() const
{
    std::lock_guard<std::mutex> lock(editSerialFold);
    if (marked.exchange(false))
        ++count;
    return count;
}

namespace {

// Stored as "Type" in project files; index is the type id.
const char *const kTypeNames[Shape::Type_Count] = {
    "Path", "Ellipse", "Rect", "Text", "Polygon", "Bitmap", "QrCode", "Model", "Group",
    "VirtualArray",
};

} // namespace

Shape::Shape()
{
    ++liveCount;
}

Shape::~Shape()
{
    --liveCount;
}

QString Shape::TypeNameOf(int type)
{
    if (type < 0 || type >= Type_Count)
        return QString();
    return QString::fromLatin1(kTypeNames[type]);
}

XForm Shape::FullTransform() const
{
    XForm full = xform;
    for (const Shape *p = parent; p; p = p->parent)
        full = XForm::Multiply(full, p->xform);
    return full;
}

const Rect2 &Shape::Bounds()
{
    if (stateFlags & (State_BoundsDirty | State_ControlBoundsDirty)) {
        UpdateBounds();
        stateFlags &= quint8(~(State_BoundsDirty | State_ControlBoundsDirty));
    }
    return bounds;
}

const Rect2 &Shape::ControlBounds()
{
    Bounds();
    return controlBounds;
}

void Shape::UpdateInverse()
{
    inverseXForm = XForm::Inverse(xform);
    stateFlags &= quint8(~State_InverseDirty);
}

const XForm &Shape::InverseXForm()
{
    if (stateFlags & State_InverseDirty)
        UpdateInverse();
    return inverseXForm;
}

void Shape::MoveCentreTo(const Point2 &centre)
{
    // The keyboard can only be asked with a GUI application (tools may run without one).
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance())
        && (QGuiApplication::queryKeyboardModifiers() & Qt::ShiftModifier))
        return;
    const Point2 c = Bounds().Centre();
    Translate(Point2(centre.x - c.x, centre.y - c.y));
}
