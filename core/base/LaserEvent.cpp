/*
 * Carries numbered change events from any caller to one registered object. Sending builds the
 * event on the stack and delivers it before returning, while posting allocates it and leaves it to
 * Qt's queue. Both paths ask LaserEventReceiver for the destination, so a code without one makes
 * either return false. The destination sits in a single atomic pointer, which must be set before
 * events can arrive.
 */
#include "core/base/LaserEvent.h"

#include "core/base/GlobalFlags.h"
#include "core/geometry/DebugFlag.h"

#include <QCoreApplication>
#include <QDebug>
#include <QElapsedTimer>
#include <QObject>

#include <atomic>

namespace {

// FindLaserEventInfo indexes by code minus LE_First, so 1017 reads row 16. Rows must stay in code
// order without gaps; the assertion below checks only their number.
const LaserEventInfo kLaserEvents[] = {
    {1001, "Redraw", "the canvas must be redrawn"},
    {1002, "ViewSettingsChanged", "view settings changed"},
    {1003, "DeviceOrUnitsChanged", "the device or the display units changed"},
    {1004, "InstanceSettingsChanged", "the instance settings record changed"},
    {1005, "ModifierKeyChanged", "a modifier key was pressed or released over the canvas"},
    {1006, "SelectionGeometryChanged", "the geometry of selected shapes changed"},
    {1007, "UndoPushed", "a command was pushed on the undo stack"},
    {1008, "UndoRedoDone", "an undo or redo was performed"},
    {1009, "DocumentReplaced", "the document was replaced"},
    {1010, "ShapesChanged", "shapes were added, deleted or had properties changed"},
    {1011, "MaterialHeightChanged", "the material height changed"},
    {1012, "GeometryEdited", "shape geometry was edited"},
    {1013, "SelectionChanged", "the selection changed"},
    {1014, "ShapePropertiesChanged", "shape properties changed"},
    {1015, "LayersInUseChanged", "the set of layers in use changed"},
    {1016, "LayerIndexChanged", "a shape's layer index changed"},
    {1017, "CutSettingChanged", "one layer's settings changed"},
    {1018, "CutListChanged", "the cut list was rebuilt or its selection changed"},
    {1019, "DeviceListChanged", "the device list changed"},
    {1020, "FeederOptionsAccepted", "the feeder options were accepted"},
    {1021, "FontPopupClosed", "the font pop-up of the text options closed"},
    {1022, "LaserPositionChanged", "the laser head position changed"},
    {1023, "CameraLibraryEvent", "the camera capture library reported an event"},
    {1024, "TabsChanged", "tabs changed"},
    {1025, "OneShotToolFinished", "a one-shot tool finished"},
    {1026, "JobFinished", "a job on the machine finished"},
    {1027, "StoreLiveValues", "the main window's live values must be stored"},
    {1028, "LaserSentToPosition", "the laser head was sent to a position"},
    {1029, "Unused", "not sent"},
    {1030, "WorkAreaSizeChanged", "the work area size changed"},
    {1031, "WorkAreaReset", "the work area was reset"},
    {1032, "PrefsReplaced", "the preferences were replaced"},
};
static_assert(sizeof(kLaserEvents) / sizeof(kLaserEvents[0]) == LE_Last - LE_First + 1,
              "one table row per code");

std::atomic<QObject *> gMainTarget{nullptr};

// Takes over a heap event: it is deleted here when nobody receives it, and belongs to the queue
// after postEvent, when it must no longer be touched.
bool Post(LaserEvent *event)
{
    QObject *receiver = LaserEventReceiver(event->Code());
    if (!receiver) {
        delete event;
        return false;
    }
    QCoreApplication::postEvent(receiver, event, Qt::NormalEventPriority);
    return true;
}

} // namespace

const LaserEventInfo *FindLaserEventInfo(int code)
{
    if (!IsLaserEventCode(code))
        return nullptr;
    return &kLaserEvents[code - LE_First];
}

LaserEvent::~LaserEvent() = default;
LaserEvent_Arg::~LaserEvent_Arg() = default;

LaserEvent *LaserEvent::From(QEvent *event)
{
    if (!event || !IsLaserEventCode(int(event->type())))
        return nullptr;
    // The type number is the only evidence for this cast, so an event typed 1001 to 1032 must be a
    // LaserEvent.
    return static_cast<LaserEvent *>(event);
}

void SetLaserEventTarget(QObject *target)
{
    gMainTarget.store(target);
    if (target) {
        // Clear the slot when the object goes away, unless another one took its place.
        QObject::connect(target, &QObject::destroyed, [target]() {
            // If A was replaced by B, A's later destruction finds B in the slot and the exchange
            // fails, leaving B. A failed exchange overwrites expected, hence the local copy.
            QObject *expected = target;
            gMainTarget.compare_exchange_strong(expected, nullptr);
        });
    }
}

QObject *LaserEventTarget() { return gMainTarget.load(); }

QObject *LaserEventReceiver(int code)
{
    return code == LE_CameraLibraryEvent ? nullptr : gMainTarget.load();
}

bool DispatchLaserEvent(LaserEvent *event)
{
    if (!event)
        return false;
    QObject *receiver = LaserEventReceiver(event->Code());
    if (!receiver)
        return false;
    if (!DebugLogging)
        return QCoreApplication::sendEvent(receiver, event);

    QElapsedTimer timer;
    timer.start();
    // The time includes whatever the receiver sends synchronously in turn.
    const bool result = QCoreApplication::sendEvent(receiver, event);
    // Adding 500 rounds to the nearest microsecond: 1499 ns gives 1, 1500 ns gives 2.
    const qint64 micros = (timer.nsecsElapsed() + 500) / 1000;
    qCDebug(lcKerfXpert) << "EV:" << event->Code() << "took" << micros << "uS";
    return result;
}

bool SendLaserEvent(int code)
{
    LaserEvent event(code);
    return DispatchLaserEvent(&event);
}

bool SendLaserEventArg(int code, void *argument)
{
    // Stack storage suffices because delivery ends before the return; the argument need only stay
    // valid that long unless the receiver keeps it.
    LaserEvent_Arg event(code, argument);
    return DispatchLaserEvent(&event);
}

bool PostLaserEvent(int code) { return Post(new LaserEvent(code)); }
