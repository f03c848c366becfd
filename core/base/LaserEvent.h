#pragma once

#include <QEvent>

class QObject;

// Application events by which the document, the undo stack, tools, dialogs and machine
// back-ends tell the main window that something changed. The QEvent type carries the code.
// The codes are fixed numbers just above QEvent::User; they are not taken from Qt's
// event-type registry.
enum LaserEventCode : int {
    LE_Redraw = 1001,                 // the canvas must be redrawn
    LE_ViewSettingsChanged = 1002,    // view settings changed
    LE_DeviceOrUnitsChanged = 1003,   // the device or the display units changed
    LE_InstanceSettingsChanged = 1004, // the InstanceSettings record changed
    LE_ModifierKeyChanged = 1005,     // a modifier key changed over the canvas (posted)
    LE_SelectionGeometryChanged = 1006, // the geometry of selected shapes changed
    LE_UndoPushed = 1007,             // a command was pushed on the undo stack
    LE_UndoRedoDone = 1008,           // an undo or redo was performed
    LE_DocumentReplaced = 1009,       // the document was replaced (new, opened, restored, closed)
    LE_ShapesChanged = 1010,          // shapes were added, deleted or had properties changed
    LE_MaterialHeightChanged = 1011,  // the material height changed
    LE_GeometryEdited = 1012,         // shape geometry was edited
    LE_SelectionChanged = 1013,       // the selection changed
    LE_ShapePropertiesChanged = 1014, // shape properties changed
    LE_LayersInUseChanged = 1015,     // the set of layers in use changed
    LE_LayerIndexChanged = 1016,      // a shape's layer index changed
    LE_CutSettingChanged = 1017,      // one layer's settings changed; argument: the CutSetting
    LE_CutListChanged = 1018,         // the cut list was rebuilt or its selection changed
    LE_DeviceListChanged = 1019,      // the device list changed
    LE_FeederOptionsAccepted = 1020,  // the feeder options were accepted
    LE_FontPopupClosed = 1021,        // the font pop-up of the text options closed
    LE_LaserPositionChanged = 1022,   // the laser head position changed
    LE_CameraLibraryEvent = 1023,     // camera capture library event (posted); argument: its data
    LE_TabsChanged = 1024,            // tabs changed
    LE_OneShotToolFinished = 1025,    // a one-shot tool finished (posted)
    LE_JobFinished = 1026,            // a job on the machine finished (posted)
    LE_StoreLiveValues = 1027,        // the main window's live values must be stored
    LE_LaserSentToPosition = 1028,    // the laser head was sent to a position
    LE_Unused = 1029,                 // not sent by any part of the program
    LE_WorkAreaSizeChanged = 1030,    // the work area size changed
    LE_WorkAreaReset = 1031,          // the work area was reset
    LE_PrefsReplaced = 1032,          // the preferences were replaced (after a settings import)

    LE_First = LE_Redraw,
    LE_Last = LE_PrefsReplaced,
};

struct LaserEventInfo
{
    int code;
    const char *name;    // the enumerator without its prefix
    const char *meaning; // one line, for logs and tools
};

// The table of the 32 codes, in code order; null for a code outside 1001 to 1032.
const LaserEventInfo *FindLaserEventInfo(int code);
inline bool IsLaserEventCode(int code) { return code >= LE_First && code <= LE_Last; }

class LaserEvent : public QEvent
{
public:
    explicit LaserEvent(int code) : QEvent(QEvent::Type(code)) {}
    ~LaserEvent() override;

    int Code() const { return int(type()); }
    // The event as a LaserEvent when its type is one of the codes, else null.
    static LaserEvent *From(QEvent *event);
};

// A LaserEvent with one untyped pointer argument, whose meaning depends on the code.
class LaserEvent_Arg : public LaserEvent
{
public:
    LaserEvent_Arg(int code, void *argument) : LaserEvent(code), arg(argument) {}
    ~LaserEvent_Arg() override;

    void *Arg() const { return arg; }

private:
    void *arg;
};

// The receiver: every event goes to the main-window target except 1023, which nothing here
// takes (only a camera capture library posts it, and this build has none). A target that is
// destroyed clears itself. Safe to read from any thread.
void SetLaserEventTarget(QObject *target);
QObject *LaserEventTarget();
// The receiver that the code goes to (null when none is registered).
QObject *LaserEventReceiver(int code);

// GUI thread only: synchronous delivery; returns what the receiver returned, false when
// no target is registered.
bool SendLaserEvent(int code);
bool SendLaserEventArg(int code, void *argument);

// Any thread: queued for the receiver's thread at normal priority; Qt deletes the event after
// delivery. Returns false (and posts nothing) when no target is registered.
bool PostLaserEvent(int code);

// Delivers the event to its receiver synchronously through the application's notify, as
// QCoreApplication::sendEvent does; with DebugLogging on writes "EV: <code> took <n> uS".
bool DispatchLaserEvent(LaserEvent *event);
