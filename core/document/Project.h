#pragma once

#include "core/base/MinList.h"
#include "core/document/IdMapPair.h"
#include "core/geometry/Point2.h"
#include "core/geometry/Rect2.h"
#include "core/shapes/PathDataCache.h"
#include "core/shapes/PrimitiveArray.h"
#include "core/shapes/VertexArray.h"
#include "core/document/ProjectSettings.h"

#include <functional>
#include <map>

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class ArrayShape;
class CutSetting;
class GroupShape;
class PathElementRuns;
class PathShape;
class PathTextBodies;
class QIODevice;
class QImage;
class QJsonArray;
class QJsonObject;
class QJsonValue;
class QStringRef;
class QXmlStreamReader;
class QXmlStreamWriter;
class Shape;
class ShapeChunks;
struct LayerInfo;

// The design document: the top-level shapes in drawing order (head drawn first, lowest),
// the links between texts and their paths and bitmaps and their masks, the shared path
// pools, and the state that travels with a design in its file.
class Project
{
public:
    Project();
    Project(const Project &) = delete;
    Project &operator=(const Project &) = delete;
    // Deletes the top-level shapes (current meanwhile, so that its bitmaps release its own
    // images), then empties the primitive and vertex pools. A current project leaves no
    // project current.
    ~Project();

    // Shape list. The project owns a shape from add/insert until it is removed. With count
    // set the layer use counts follow (Shape::UpdateRefCounts). A shape that is already
    // linked into a list or a group is refused (false), so no list holds a shape twice.
    bool AddShape(Shape *shape, bool count);
    // After `after` (a top-level shape here), or at the head (lowest) when after is null.
    bool InsertShape(Shape *shape, bool count, Shape *after);
    // Unlinks a top-level shape, which the caller then owns; returns its setting.
    CutSetting *RemoveShape(Shape *shape, bool count);
    bool ContainsShape(const Shape *shape) const;
    Shape *FirstShape() const;
    Shape *LastShape() const;
    // Top-level shapes plus everything nested in groups, groups included.
    int ShapeCount() const;
    // No shapes, not modified and never saved.
    bool IsEmpty() const;

    // Queries over the top-level shapes; results are appended, and the answer is whether
    // `out` holds anything afterwards. Hidden layers are skipped unless includeHidden.
    // Bounds inside rect, edges included.
    bool CollectShapesInRect(const Rect2 &rect, std::vector<Shape *> &out,
                             bool includeHidden) const;
    // Bounds overlapping rect and the outline crossing it.
    bool CollectShapesCrossingRect(const Rect2 &rect, std::vector<Shape *> &out,
                                   bool includeHidden) const;
    bool CollectShapesInOrCrossingRect(const Rect2 &rect, std::vector<Shape *> &out,
                                       bool includeHidden) const;
    // The same test over candidates alone (top-level shapes of this project in list order,
    // a superset of those whose bounds meet rect): the same answer with less to walk.
    bool CollectShapesInOrCrossingRect(const Rect2 &rect, const std::vector<Shape *> &candidates,
                                       std::vector<Shape *> &out, bool includeHidden) const;
    // Topmost first; firstOnly stops at the first hit.
    bool CollectShapesAt(const Point2 &point, float tolerance, std::vector<Shape *> &out,
                         bool includeHidden, bool firstOnly) const;
    // The filled closed shape under the point whose layer priority beats best (which it
    // raises); a group stands for a candidate inside it. Ties go to the lowest.
    Shape *PickShape(const Point2 &point, int &best, bool includeHidden) const;
    // The largest subtrees lying wholly on the layer (setting); nested receives those of
    // them that sit inside a group.
    std::vector<Shape *> CollectLayerShapes(const LayerInfo *layer,
                                            std::vector<Shape *> *nested = nullptr) const;
    std::vector<Shape *> CollectCutSettingShapes(const CutSetting *setting,
                                                 std::vector<Shape *> *nested = nullptr) const;
    void MarkLayerShapesChanged(const LayerInfo *layer);
    // Deletes the shapes of a layer as one undoable step of the program's undo stack.
    void DeleteLayerShapes(const LayerInfo *layer);
    // Selects every shape of a setting as one undoable step, lifting the ones that share a
    // group with shapes of other layers out of it. Nothing when the setting has no shapes.
    void SelectCutSettingShapes(const CutSetting *setting);
    // Some variable text or QR code on a layer with output on.
    bool UsesVariableText() const;

    // Queries over the shape tree.
    // Shapes with an outline path whose layer is `layer`, groups replaced by their leaves.
    std::vector<Shape *> ShapesOnLayer(const LayerInfo *layer) const;
    std::vector<Shape *> ShapesOfLayer(const LayerInfo *layer) const { return ShapesOnLayer(layer); }
    // Top-level shapes, groups replaced by their leaves (preceded by the group when withGroups).
    std::vector<Shape *> LeafShapes(bool withGroups) const;
    // Rebuilds every text and QR code shape whose content comes from variable text.
    void RefreshTextShapes();

    // Links: both directions of text/path and bitmap/mask pairs.
    void AddShapeLink(Shape *a, Shape *b);
    void RemoveShapeLink(Shape *shape);
    // For a link target with a recorded partner, drops both entries; groups recurse.
    void RemoveShapeLinks(Shape *shape);
    Shape *LinkedShape(const Shape *shape) const;
    int LinkCount() const { return int(links.size()); }

    // Path pools. With sharing on every path shape's lists are registered; off empties both.
    void SetPoolSharing(bool on);
    bool PoolSharing() const { return poolSharing; }
    void UpdatePathShapeRefs();
    // Registers one path's primitive and vertex lists when sharing is on.
    void PoolPathLists(PathShape *path);
    // Whether PoolPathLists would leave the path as it is; reads only, so on any thread while
    // nothing is pooled.
    bool PathListsPooled(const PathShape &path) const;
    // Works out the digests of the paths' lists ahead, on a few threads when there are many,
    // so that PoolPathLists for them only looks them up.
    void PrepareToPool(const std::vector<PathShape *> &paths) const;
    void RegisterPathShape(PathShape *path) { PoolPathLists(path); }

    // Empties the array tables that a read fills.
    void ClearPendingArrays();
    // Mirrors a loaded design about the centre of its bounds where its saved mirror flags
    // differ from the given preferences (texts on paths follow their paths), then takes them.
    void ApplyMirror(bool prefMirrorX, bool prefMirrorY);
    // The same against the current preferences (nothing without them).
    void ApplyMirror();

    // --- shape element in the XML forms (core/projectio/) ---
    // Writes the shape as one element (nothing for a shape without save content).
    void WriteShapeXml(Shape *shape, int formatVersion, QXmlStreamWriter &writer,
                       const QString &elementName = QStringLiteral("Shape"));
    // The shapes of a sibling list, passing over paths without prims.
    void WriteShapesXml(MinNode *first, int formatVersion, QXmlStreamWriter &writer);
    // Reads the element the reader is on; a new unattached shape, or null (unknown kind,
    // dropped geometry), each leaving a load warning. The reader ends on the element's end.
    Shape *ReadShapeXml(QXmlStreamReader &reader, GroupShape *parent);
    void ReadChildrenXml(QXmlStreamReader &reader, GroupShape *group);
    // Before a save: pools registered, written numbers emptied, lists numbered.
    void PrepareSharedLists();

    // --- project file (core/projectio/) ---
    // Reads an open device; its file name picks the form ("kxptx" JSON, else XML). False,
    // with loadError saying why, for a file that is empty, not a project, or not well formed
    // JSON.
    bool Load(QIODevice &device);
    // Writes an open, empty device in the given form (0 "kxpt", 1 "kxpt2", 2 "kxptx");
    // false when the device did not take everything.
    bool Save(QIODevice &device, int formatVersion);
    // The version stamp alone; empty when the file has no project root.
    QString ReadAppVersion(QIODevice &device);
    bool WriteXml(QIODevice &device);
    bool ReadXml(QXmlStreamReader &reader);
    // How ReadXml goes. With deferGlobals the elements that change program-wide state (the
    // layer settings, the variable text) and the old files' layer tabs are kept instead of
    // applied, so that a read that fails leaves them as they were; ApplyDeferredGlobals
    // applies them, their warnings in file order. progress, when set, is told the reader's
    // character offset after each element of the root.
    struct XmlReadOptions
    {
        bool deferGlobals = false;
        std::function<void(qint64 offset)> progress;
        PathTextBodies *pathTexts = nullptr; // path list texts lifted out of the file
        PathElementRuns *elementRuns = nullptr; // "V" and "P" runs lifted out of a shapes document
        // Runs of top-level shapes read on other threads, which stand-in elements name.
        ShapeChunks *chunks = nullptr;
        // Set for a read on another thread: the shapes take no layer setting (the program's
        // tables are the opener's to touch); the last layer number a shape's element named
        // is left in layerIndex.
        bool layersLater = false;
        int layerIndex = 0;
    };
    XmlReadOptions xmlRead;
    // Set while shapes are formatted on several threads: the tabs of the shapes with manual
    // tabs, worked out before in document order (none when absent), which WriteShapeXml
    // takes instead of asking the shape.
    const std::unordered_map<const Shape *, QVector<Point2>> *tabsAhead = nullptr;
    void ApplyDeferredGlobals();
    static bool IsGlobalElement(const QStringRef &name);
    void ReadGlobalElement(QXmlStreamReader &reader);
    // The current element, from its start to its end, as a document of its own; the reader
    // is left on its end.
    static QByteArray CopyElement(QXmlStreamReader &reader);
    void WriteNotes(QXmlStreamWriter &writer) const;
    // The "kxptx" project object; the reader takes what it can and always succeeds.
    QJsonObject WriteJson();
    bool ReadJson(const QJsonObject &project);
    // Save numbers and link numbers of the shape objects (and their children).
    void AddJsonLinkIds(MinNode *first, QJsonArray &array);
    void ReadJsonLinkIds(Shape *shape, const QJsonObject &obj);
    void CollectReadArrays(MinNode *first, std::unordered_set<const ArrayShape *> &listed);
    // The shapes-only XML document (clipboard, imports): the given shapes in order.
    void WriteShapesDocument(QIODevice &device, const std::vector<Shape *> &list);
    // Appends the document's shapes; false without a start element or for a foreign root.
    bool ReadShapesDocument(QIODevice &device, bool addReferences);
    // Draws the given shapes into an image of the given size.
    using ThumbnailRenderer =
        std::function<QImage(const std::vector<Shape *> &shapes, int width, int height)>;
    // The 256 x 256 PNG of the top-level shapes; empty without a renderer.
    void BuildThumbnail(const ThumbnailRenderer &render);

    // Save numbers of the shapes that links and arrays refer to (Project_LinksXml.cpp).
    void ResetSaveIds();
    std::map<const Shape *, int> AssignShapeIds();
    void AssignArrayIds();
    void RegisterShapeId(Shape *shape, int number);
    void ResolveLinkIds();
    void RestoreShapeLinks(MinNode *first);
    void ResolveArraySources();
    // A shape read but not kept: what the read recorded of it (and its children) goes.
    void ForgetReadShape(Shape *shape);
    // Before a save: shared lists, shape and image numbers, array numbers.
    void PrepareSave();
    // The frame of every read: BeginRead resets the save numbers, shares images for the read
    // and returns the sharing setting that FinishRead puts back after resolving the links
    // and array sources.
    bool BeginRead();
    void FinishRead(bool sharing);
    // --- shape object in the JSON form (core/projectio/) ---
    // Fills the empty object from the shape; false, object left empty, for a shape without
    // save content. Arrays not numbered in arrayIds before the save are numbered on first
    // sight (as array or as a source's array).
    bool WriteShapeJson(Shape *shape, int formatVersion, QJsonObject &obj);
    // One object per shape of a sibling list, passing over paths without prims and arrays
    // without sources.
    void WriteShapesJson(MinNode *first, int formatVersion, QJsonArray &array);
    // A new unattached shape, or null (unknown kind, dropped geometry) with a load warning.
    // Array numbers and waiting sources go to arrayIds and arraySourcesById.
    Shape *ReadShapeJson(const QJsonObject &obj, GroupShape *parent);
    // Reads each object element of an array value: appended to parent's children, or
    // without parent to the top level with AddShape's use counts. Other values read nothing.
    void ReadShapesJson(const QJsonValue &list, GroupShape *parent);

    void SetNotes(const QString &text) { notes = text; }
    void SetShowOnLoad(int show) { showNotesOnLoad = show; }

    int FormatVersion = 0; // 0 "kxpt", 1 "kxpt2", 2 "kxptx"
    QStringList loadWarnings;
    // Elements kept by a read with deferGlobals: a copy of each, with the count of load
    // warnings before it.
    struct DeferredElement
    {
        QByteArray xml;
        int warningsBefore = 0;
    };
    std::vector<DeferredElement> deferredElements;
    bool deferredOldTabs = false;
    bool modified = false;
    QString filePath;
    QByteArray controllerFileName; // the name the last upload stored the job under
    bool hasMirrorSettings = false; // the file read carried mirror flags
    bool mirrorX = false;
    bool mirrorY = false;
    float materialHeight = 0.0f;
    IdMapPair idMap;
    PathDataCache primPool;
    PathDataCache vertPool;
    MinList shapes{true};
    QByteArray thumbnail; // PNG
    QString notes;
    QString AppVersion;
    int showNotesOnLoad = 0;
    bool imageSharingState = false;
    int nextShapeNumber = 0;
    // While a file is read without pool sharing: the numbered lists met.
    std::unordered_map<int, VertexArray> vertListsById;
    std::unordered_map<int, PrimitiveArray> primListsById;
    // While a file is read: array numbers and the sources that named each number.
    std::unordered_map<ArrayShape *, int> arrayIds;
    std::unordered_map<int, std::vector<Shape *>> arraySourcesById;
    std::vector<ArrayShape *> arraysRead; // in document order, for the sources' resolution
    OptimizationSettings optimization;
    AutoFeedSettings autoFeed;
    QString loadError; // why the last Load failed
    // Save numbers while a file is written or read.
    std::map<const Shape *, int> shapeIds;
    std::map<int, Shape *> shapesById;
    std::vector<std::pair<Shape *, int>> linkIds; // text -> "PathID", bitmap -> "MaskID"

private:
    bool poolSharing = false;
    int readDepth = 0; // groups open in ReadShapeXml and ReadShapeJson
    std::unordered_map<const Shape *, Shape *> links;
};
