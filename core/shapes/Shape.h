#pragma once

#include "core/base/MinList.h"
#include "core/geometry/Point2.h"
#include "core/geometry/Rect2.h"
#include "core/geometry/XForm.h"

#include <QString>
#include <QVector>
#include <QtGlobal>

#include <atomic>

class ArrayShape;
class CutSetting;
class GroupShape;
class PathShape;
class Shape;
struct LayerInfo;

// A snap candidate near a point, in document coordinates.
struct SnapPoint
{
    enum Kind {
        Centre = 1,
        Vertex = 2,      // vertex, corner or quadrant point
        OutControl = 4,
        InControl = 5,
        Nearest = 6,     // nearest point on a segment
        Midpoint = 7,    // segment midpoint or 45-degree point
    };
    static constexpr float NoParameter = 1e26f;

    float x = 0.0f;
    float y = 0.0f;
    qint32 kind = 0;
    qint32 index = -1;         // vertex (kinds 2, 4, 5) or primitive (6, 7); -1 none
    Shape *shape = nullptr;    // the path (or parametric shape) the point lies on; null: whole shape
    float parameter = NoParameter;
};

// Flag bits of Shape::FindSnapPoints.
enum SnapFlag {
    Snap_NoCentre = 0x0002,
    Snap_NoVertices = 0x0004,
    Snap_NoControls = 0x0008,
    Snap_NoNearest = 0x0040,
    Snap_NoMidpoints = 0x0080,
    Snap_NoGroups = 0x2000,
    Snap_SkipLocked = 0x4000,
};

// One editable shape property as the properties panel shows it. Kinds 0 and 1 use the
// integer limits, kinds 2 and 3 the float ones.
struct ShapePropertyInfo
{
    enum Kind { Bool = 0, Int = 1, Float = 2, Length = 3 };

    qint32 index = 0;
    QString name;
    QString description;
    qint32 kind = 0;
    qint32 minInt = 0;
    qint32 maxInt = 0;
    qint32 stepInt = 0;
    float minFloat = 0.0f;
    float maxFloat = 0.0f;
    float stepFloat = 0.0f;
    quint8 flag = 0;
};

// A count that moves on between two readings when something changed in between. A change
// only marks it, with one plain store: a locked increment would make a loop over many
// shapes wait for each shape's memory in turn. A reading folds the mark into the count.
class EditSerial
{
public:
    void operator++() { marked.store(true, std::memory_order_relaxed); }
    operator quint64() const;

private:
    mutable std::atomic<bool> marked{false};
    mutable quint64 count = 0;
};

// The number of live shapes, read as an int. Each thread counts the shapes it makes and frees
// on a line of its own: threads that copy many shapes at once would otherwise all wait on one
// shared counter. A reading sums the threads' counts.
class ShapeLiveCount
{
public:
    operator int() const;
    void Add(int change);
};

// Abstract base of every design object. Derived data (bounds, control bounds, closed state,
// outline, inverse transform, tabs) is cached behind the dirty bits of stateFlags and
// refreshed by the first reader that finds it stale. A change sets the marks, then runs
// MarkChanged, InvalidateChildren (placement changes only) and NotifyOwner, which reaches
// the array repeating the shape and the linked owner, never the parent group.
class Shape : public MinNode
{
public:
    // Type ids; compared throughout and mapped to names in the project files.
    enum TypeId {
        Type_Path = 0,
        Type_Ellipse = 1,
        Type_Rect = 2,
        Type_Text = 3,
        Type_Polygon = 4,
        Type_Bitmap = 5,
        Type_QrCode = 6,
        Type_Model = 7,
        Type_Group = 8,
        Type_Array = 9,
        Type_Count = 10,
    };

    // stateFlags: set bits mean dirty, except the two cached values.
    enum StateFlag : quint8 {
        State_Closed = 0x01,          // value: cached IsClosed
        State_ClosedDirty = 0x02,
        State_SingleLoop = 0x04,      // value: path single-loop test
        State_SingleLoopDirty = 0x08,
        State_OutlineDirty = 0x10,
        State_BoundsDirty = 0x20,
        State_ControlBoundsDirty = 0x40,
        State_InverseDirty = 0x80,
        State_Initial = 0xFA,
        PlacementMarks = 0xEA,        // transform, parent transform or members changed
        FormMarks = 0x1A,             // own geometry or a property changed
    };

    enum EditFlag : quint8 {
        Edit_Selected = 0x01,
        Edit_Locked = 0x02,
        Edit_Linked = 0x04,           // owner is set and must be notified
        Edit_HasLinked = 0x08,        // text on a path, bitmap with a mask
        Edit_TabsAManual = 0x10,
        Edit_Changed = 0x20,          // derived tabs must be recomputed
        Edit_UseTabsB = 0x40,
        Edit_TabsBManual = 0x80,
        Edit_Initial = 0xB0,
    };

    enum SourceFlag : quint8 {
        Source_CarriedAlong = 0x01,   // array source only carried along (text path, mask)
    };

    Shape();
    ~Shape() override;

    // --- virtual operations, in table order ---
    virtual int Type() const = 0;
    // The path itself, an owned outline rebuilt when outline-dirty, or null (group, array).
    virtual PathShape *OutlinePath() = 0;
    virtual bool IsClosed() = 0;
    // A copy with the same content, linked into nothing; owned by the caller.
    virtual Shape *Clone() const = 0;
    // Recomputes bounds and controlBounds; the caller clears the two dirty bits.
    virtual void UpdateBounds() = 0;
    virtual void AddOutputBounds(const XForm &extra, Rect2 &rect, bool &found,
                                 bool ignoreOutput, bool ignoreFrame) = 0;
    virtual bool HitTestRect(const Rect2 &rect, bool includeHidden);
    // hit (may be null) receives the path that was hit.
    virtual bool HitTestPoint(const Point2 &pt, float tolerance, PathShape **hit,
                              bool includeHidden);
    virtual void FindSnapPoints(const Point2 &pt, float tolerance, QVector<SnapPoint> &out,
                                int flags) = 0;
    virtual bool IsHidden() const;
    virtual bool IsOutputEnabled() const;
    virtual int PropertyCount() const;
    virtual bool PropertyInfo(int index, ShapePropertyInfo &info) const;
    virtual bool GetFloatProperty(int index, float &value) const;
    virtual bool GetIntProperty(int index, int &value) const;
    virtual bool SetFloatProperty(int index, float value);
    virtual bool SetIntProperty(int index, int value);
    virtual void InvalidateChildren();
    virtual void SetXForm(const XForm &xf);
    virtual void Translate(const Point2 &offset);
    virtual void MarkChanged();
    virtual void ClearChanged();
    virtual bool SupportsTabs() const;
    virtual bool IsClosedArea();
    virtual void NotifyOwner();

    // --- change protocol helpers ---
    void SetPlacementMarks() { stateFlags |= PlacementMarks; ++editSerial; }
    void SetFormMarks() { stateFlags |= FormMarks; ++editSerial; }
    // Placement marks, MarkChanged, InvalidateChildren, NotifyOwner.
    void InvalidateAll();
    // Form marks, MarkChanged, NotifyOwner.
    void MarkOutlineDirty();

    // --- derived data, refreshed on demand ---
    XForm FullTransform() const;
    const Rect2 &Bounds();
    const Rect2 &ControlBounds();
    void UpdateInverse();
    // The inverse of xform, refreshed first when stale.
    const XForm &InverseXForm();

    // --- identity and layer ---
    QString TypeName() const { return TypeNameOf(Type()); }
    static QString TypeNameOf(int type);
    LayerInfo *LayerOf() const;
    void CopyBaseFrom(const Shape &source);
    void UpdateRefCounts(int delta);
    // The counts uses calls of UpdateRefCounts(+1) on shapes of the setting (none a group)
    // would leave, in one step.
    static void AddUses(CutSetting *setting, int uses);
    // The same for uses calls of UpdateRefCounts(-1).
    static void DropUses(CutSetting *setting, int uses);
    void MoveCentreTo(const Point2 &centre);
    // Groups: the sum over the children; others: the primitives of the outline path.
    int CountPrimitivesDeep();

    // False for a group without children and a text without a string: no file element.
    bool HasSaveContent() const;

    // --- flags ---
    bool IsSelected() const { return editFlags & Edit_Selected; }
    void SetSelected(bool on) { SetEditBit(Edit_Selected, on); }
    bool IsLocked() const { return editFlags & Edit_Locked; }
    void SetLocked(bool on) { SetEditBit(Edit_Locked, on); }
    bool IsChanged() const { return editFlags & Edit_Changed; }
    bool IsGroup() const { return Type() == Type_Group; }
    // The layer's "hide" flag, false without a cut setting; a group: every child's (an
    // empty group is hidden).
    bool IsLayerHidden() const;
    bool IsArray() const { return Type() == Type_Array; }
    // The kinds whose vertices the node tools edit.
    bool IsVectorEditable() const { return Type() == Type_Path; }

    // --- tab lists (local coordinates) ---
    bool UsesTabListB() const { return editFlags & Edit_UseTabsB; }
    QVector<Point2> &ActiveTabs() { return UsesTabListB() ? altTabs : tabs; }
    const QVector<Point2> &ActiveTabs() const { return UsesTabListB() ? altTabs : tabs; }
    bool ActiveTabsManual() const
    {
        return editFlags & (UsesTabListB() ? Edit_TabsBManual : Edit_TabsAManual);
    }
    void SetActiveTabsManual(bool manual)
    {
        SetEditBit(UsesTabListB() ? Edit_TabsBManual : Edit_TabsAManual, manual);
    }
    void AddTab(const Point2 &pt, bool markManual);
    void RemoveTab(const Point2 &pt, bool markManual);
    void ClearTabs();
    void SetTabs(const QVector<Point2> &list, bool manual);
    // Automatic tabs on (true) or the active list manual (false).
    void SetTabsAuto(bool automatic);
    // Hand-placed tabs back onto the outline. SnapPointToOutline moves point (shape
    // coordinates) to the nearest outline point closer than maxDistance; SnapManualTabs
    // re-snaps list A and drops the points that find none (0.001 mm when exact, else
    // maxDistance, else 4 x the layer's tabSize).
    bool SnapPointToOutline(Point2 &point, float maxDistance);
    void SnapManualTabs(bool exact, float maxDistance);
    void SelectTabList(bool useB, bool copy);

    // --- tab placement (Shape_TabPlacement.cpp) ---
    // A copy of the active tab list, regenerated (automatic) or re-snapped (manual) first when
    // the shape or its layer changed. forceListA reads list A whatever list is active;
    // evenWhenDisabled answers even while the layer's tabs are off.
    QVector<Point2> EffectiveTabs(bool forceListA, bool evenWhenDisabled);
    // Whether the shape's layer gives it no tabs, so that EffectiveTabs(false, false) returns
    // none and changes nothing; only reads, so on any thread.
    bool LayerGivesNoTabs() const;
    // Recomputes the automatic tabs of every shape of the project on this shape's layer.
    void RegenerateAutoTabs();

    // --- conversion to flat paths (Shape_Flat.cpp); everything made is owned by the caller ---
    // A new unparented path of straight prims in the space of the full transform followed by
    // extra, cubics flattened at tolerance, each vertex carrying (powerScale, 0) in both
    // handles. A shape without an outline (group, array) gives a path without geometry.
    PathShape *ToFlatPath(float tolerance, const XForm &extra);
    // A QR code as the rectangle of its bounds; any other shape as ToFlatPath (identity).
    PathShape *ToFlatPathBoxingQrCodes(float tolerance);
    // A new tree: groups become groups of converted members, arrays groups of their copies.
    static Shape *ToPaths(Shape *shape, float tolerance);
    static Shape *ToPathsWith(Shape *shape, float tolerance, const XForm &extra);
    // Appends flat paths (one per piece of a path with breaks); bitmaps add nothing.
    void CollectPaths(QVector<Shape *> &out, float tolerance);
    void CollectPathsWith(QVector<Shape *> &out, float tolerance, const XForm &extra);

    // Live shapes of every kind, outline paths and generated copies included (shapes may be
    // made on other threads, as when a project file is read).
    static ShapeLiveCount liveCount;
    // Of those, the ones meant to live as long as the program (templates such as the text
    // tool's settings): no project's leftovers.
    static int residentCount;
    // Moves on between two readings whenever a shape's placement or form, a document or a
    // selection list changed in between, so that views caching where shapes lie (the
    // canvas's spatial index) know when to rebuild.
    static EditSerial editSerial;

    // --- fields, in order: what a move or a paint reads of every shape comes first (through
    // xform), so that a walk over many shapes touches two or three cache lines of each ---
    CutSetting *cutSetting = nullptr; // not owned
    GroupShape *parent = nullptr;     // not owned
    Shape *owner = nullptr;           // linked owner, notified while Edit_Linked is set
    ArrayShape *arrayUser = nullptr;  // not owned
    quint8 stateFlags = State_Initial;
    quint8 editFlags = Edit_Initial;
    quint8 sourceFlags = 0;
    quint8 walkMark = 0;              // set and cleared again within one threaded walk of a list
    float powerScale = 1.0f;          // fraction; shown as percent
    Rect2 bounds;                     // document coordinates
    Rect2 controlBounds;              // document coordinates, control points included
    XForm xform;                      // local -> parent (document for top level)
    qint32 orderNumber = -1;
    qint32 cutOrderPriority = 0;
    XForm inverseXForm;
    QVector<Point2> tabs;             // list A
    QVector<Point2> altTabs;          // list B
    quintptr originTag = 0;
    qint32 orderGroup = 0;            // job batch number given by the cut order pass
    Shape *groupLink = nullptr;       // job shapes: the group or text scanned together; not owned

protected:
    Shape(const Shape &) = delete;
    Shape &operator=(const Shape &) = delete;

    // Base part of the property setters: form marks, MarkChanged, NotifyOwner, bounds dirty.
    void PropertyChanged();
    // Common body of SetXForm and Translate after the data changed.
    void PlacementChanged();
    // True when a move of the shape's own transform moves its bounds by the same offset
    // (a top-level shape of its own geometry whose bounds are up to date).
    bool BoundsFollowTranslation() const;
    // Moves both bounds and marks them current.
    void ShiftBounds(const Point2 &offset);

private:
    void SetEditBit(quint8 bit, bool on)
    {
        if (on)
            editFlags |= bit;
        else
            editFlags &= quint8(~bit);
    }
};
