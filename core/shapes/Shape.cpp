#include "core/shapes/Shape.h"

#include "core/shapes/GroupShape.h"

#include <QGuiApplication>

#include <mutex>

ShapeLiveCount Shape::liveCount;
int Shape::residentCount = 0;
EditSerial Shape::editSerial;

namespace {

// One thread's count; only its thread writes it.
struct alignas(64) LiveSlot
{
    std::atomic<int> count{0};
    LiveSlot *next = nullptr;
    LiveSlot *prev = nullptr;
};

// Plain data, so that shapes freed as the program ends still find them.
std::mutex liveSlotsLock;
LiveSlot *liveSlots = nullptr;
std::atomic<int> endedThreadsCount{0}; // counts of threads that ended, and of shapes after

thread_local LiveSlot *ownSlot = nullptr;
thread_local bool ownSlotGone = false;

// Folds the thread's count into the ended threads' as the thread ends.
struct LiveSlotKeeper
{
    ~LiveSlotKeeper()
    {
        std::lock_guard<std::mutex> lock(liveSlotsLock);
        if (ownSlot) {
            endedThreadsCount.fetch_add(ownSlot->count.load(std::memory_order_relaxed), std::memory_order_relaxed);
            (ownSlot->prev ? ownSlot->prev->next : liveSlots) = ownSlot->next;
            if (ownSlot->next)
                ownSlot->next->prev = ownSlot->prev;
            delete ownSlot;
            ownSlot = nullptr;
        }
        ownSlotGone = true;
    }
};
thread_local LiveSlotKeeper ownSlotKeeper;

} // namespace

void ShapeLiveCount::Add(int change)
{
    if (!ownSlot) {
        if (ownSlotGone) {
            endedThreadsCount.fetch_add(change, std::memory_order_relaxed);
            return;
        }
        (void)&ownSlotKeeper; // its end folds the slot in
        auto *slot = new LiveSlot;
        std::lock_guard<std::mutex> lock(liveSlotsLock);
        slot->next = liveSlots;
        if (liveSlots)
            liveSlots->prev = slot;
        liveSlots = slot;
        ownSlot = slot;
    }
    std::atomic<int> &count = ownSlot->count;
    count.store(count.load(std::memory_order_relaxed) + change, std::memory_order_relaxed);
}

ShapeLiveCount::operator int() const
{
    std::lock_guard<std::mutex> lock(liveSlotsLock);
    int sum = endedThreadsCount.load(std::memory_order_relaxed);
    for (const LiveSlot *slot = liveSlots; slot; slot = slot->next)
        sum += slot->count.load(std::memory_order_relaxed);
    return sum;
}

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
    liveCount.Add(1);
}

Shape::~Shape()
{
    liveCount.Add(-1);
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
