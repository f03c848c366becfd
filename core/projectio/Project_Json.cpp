/*
 * Turns a whole project into one JSON object and reads it back. Writing runs in two passes over
 * the shapes: the first builds the shape objects, the second walks the same tree beside them and
 * adds the numbers that tie linked shapes together. Reading takes settings and cut list first,
 * then the shapes, and notes link numbers and arrays in the project's tables rather than
 * connecting shapes on the spot. Those tables hold plain pointers, so a shape that is refused has
 * to be taken out of them before it is deleted.
 */
#include "core/document/Project.h"

#include "core/base/JsonRead.h"
#include "core/document/CutSetting.h"
#include "core/document/LayerInfo.h"
#include "core/document/LayerTables.h"
#include "core/document/VersionStamp.h"
#include "core/prefs/Prefs.h"
#include "core/projectio/ShapeLinksXml.h"
#include "core/shapes/ArrayShape.h"
#include "core/shapes/BitmapShape.h"
#include "core/shapes/GroupShape.h"
#include "core/shapes/PathShape.h"
#include "core/shapes/Shape.h"
#include "core/shapes/TextShape.h"
#include "core/shapes/VariableTextData.h"
#include "core/geometry/DebugFlag.h"

#include <QCoreApplication>
#include <QDebug>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>

#include <unordered_set>

namespace {

// An object member of another type reads as an empty object.
QJsonObject ObjectMember(const QJsonObject &obj, const char *key)
{
    return obj.value(QLatin1String(key)).toObject();
}

// A path without primitives or an array without sources; the writing pass steps over these when it
// matches shapes with objects.
bool SkippedInList(Shape *shape)
{
    return (shape->Type() == Shape::Type_Path && static_cast<PathShape *>(shape)->prims.isEmpty())
           || (shape->Type() == Shape::Type_Array && static_cast<ArrayShape *>(shape)->sources.isEmpty());
}

// The flag decides before the pointer is looked at. With the flag set the result can still be
// null, when the text or bitmap has no target pointer.
Shape *LinkTarget(Shape *shape)
{
    if (!(shape->editFlags & Shape::Edit_HasLinked))
        return nullptr;
    if (shape->Type() == Shape::Type_Text)
        return static_cast<TextShape *>(shape)->followedPath;
    if (shape->Type() == Shape::Type_Bitmap)
        return static_cast<BitmapShape *>(shape)->mask;
    return nullptr;
}

// Meaningful for texts and bitmaps; every type other than text gives "MaskID", so callers first
// make sure of the type or of a target.
const char *LinkKey(const Shape *shape)
{
    return shape->Type() == Shape::Type_Text ? "PathID" : "MaskID";
}

// Pairs the shapes of a sibling list with the objects the list writer made of them: a
// shape that wrote nothing has no object, so objects are matched by their "Type".
template <class Visit>
void ForWrittenShapes(MinNode *first, const QJsonArray &array, bool writing, Visit visit)
{
    // The index moves on a match alone. With the siblings Path, Rect and the single object Rect,
    // the Path fails against object 0 and is passed over, then the Rect takes object 0.
    int index = 0;
    for (MinNode *n = first; n && index < array.size(); n = n->next) {
        auto *shape = static_cast<Shape *>(n);
        // An empty path has the same type name as the next real path. Without this test it would
        // take that path's object, and the numbers would land on the wrong entries.
        if (writing && SkippedInList(shape))
            continue;
        const QJsonObject obj = array.at(index).toObject();
        if (obj.value(QLatin1String("Type")).toString() != shape->TypeName())
            continue;
        visit(shape, index);
        ++index;
    }
}

} // namespace

// The save numbers of shapes and their links ride in the shape objects as in the XML form.
void Project::AddJsonLinkIds(MinNode *first, QJsonArray &array)
{
    ForWrittenShapes(first, array, true, [&](Shape *shape, int index) {
        // QJsonArray hands out values, so this is a copy; the changes count once it is stored back
        // at the end of the visit.
        QJsonObject obj = array.at(index).toObject();
        const auto id = [this](const Shape *s) {
            // Uses find, not the index operator, so that asking for a shape without a number does
            // not add one to the table.
            const auto it = shapeIds.find(s);
            return it != shapeIds.end() ? it->second : -1;
        };
        // A key that is already in the object wins; this pass fills gaps and overwrites no number.
        if (id(shape) >= 0 && !obj.contains(QLatin1String("ShapeID")))
            obj.insert(QStringLiteral("ShapeID"), id(shape));
        // The link is recorded from both ends: the used shape names its owner here, and the owner
        // names its target below.
        if ((shape->editFlags & Shape::Edit_Linked) && shape->owner && id(shape->owner) >= 0
            && !obj.contains(QLatin1String("UsedByID")))
            obj.insert(QStringLiteral("UsedByID"), id(shape->owner));
        if (Shape *target = LinkTarget(shape); target && id(target) >= 0
            && !obj.contains(QLatin1String(LinkKey(shape))))
            obj.insert(QLatin1String(LinkKey(shape)), id(target));
        if (shape->Type() == Shape::Type_Group) {
            // The nested array is a copy too, so after the recursion it has to be inserted again
            // or the children's numbers would be lost.
            QJsonArray children = obj.value(QLatin1String("Children")).toArray();
            AddJsonLinkIds(static_cast<GroupShape *>(shape)->children.head, children);
            obj.insert(QStringLiteral("Children"), children);
        }
        array[index] = obj;
    });
}

// Goes over an object a second time, after ReadShapeJson has built its shape, and descends into
// groups. Nothing is connected here: numbers go to the shape tables and wishes for a target go to
// linkIds.
void Project::ReadJsonLinkIds(Shape *shape, const QJsonObject &obj)
{
    int number = -1;
    // Negative numbers are ignored, and a shape that already has a number keeps it.
    if (JsonReadInt(obj, QStringLiteral("ShapeID"), number) && number >= 0 && !shapeIds.count(shape))
        RegisterShapeId(shape, number);
    number = -1;
    // A link recorded twice is resolved twice to the same result.
    if ((shape->Type() == Shape::Type_Text || shape->Type() == Shape::Type_Bitmap)
        && JsonReadInt(obj, QLatin1String(LinkKey(shape)), number) && number >= 0)
        linkIds.emplace_back(shape, number);
    if (shape->Type() == Shape::Type_Group) {
        QJsonArray children;
        // Gathered with the same walk that ReadShapesJson uses to create the children, so both see
        // the same sequence of objects.
        JsonForEachObject(obj.value(QLatin1String("Children")),
                          [&children](const QJsonObject &o) { children.append(o); });
        // The skip test is off for reading: an empty path that came from an object must still be
        // paired with it.
        ForWrittenShapes(static_cast<GroupShape *>(shape)->children.head, children, false,
                         [&](Shape *child, int index) { ReadJsonLinkIds(child, children.at(index).toObject()); });
    }
}

// Depth first: arrays inside a group are listed before the siblings that follow the group.
void Project::CollectReadArrays(MinNode *first, std::unordered_set<const ArrayShape *> &listed)
{
    for (MinNode *n = first; n; n = n->next) {
        auto *shape = static_cast<Shape *>(n);
        if (shape->Type() == Shape::Type_Group)
            CollectReadArrays(static_cast<GroupShape *>(shape)->children.head, listed);
        auto *array = shape->Type() == Shape::Type_Array ? static_cast<ArrayShape *>(shape) : nullptr;
        // An array qualifies if reading gave it a number. The insert reports true for a first
        // sighting, so an array already listed is not queued twice.
        if (array && arrayIds.count(array) && listed.insert(array).second)
            arraysRead.push_back(array);
    }
}

// Besides building the object this clears the save numbers and the link table, so numbers assigned
// for a save serve one call.
QJsonObject Project::WriteJson()
{
    QJsonObject obj;
    const Prefs *prefs = Prefs::Singleton();
    obj.insert(QStringLiteral("AppVersion"), ApplicationVersion());
    obj.insert(QStringLiteral("FormatVersion"), FormatVersion);
    obj.insert(QStringLiteral("MaterialHeight"), double(materialHeight));
    // The mirror flags come from the preferences, not from the project's own mirrorX and mirrorY;
    // without preferences they are written as false.
    obj.insert(QStringLiteral("MirrorX"), prefs && prefs->MirrorX);
    obj.insert(QStringLiteral("MirrorY"), prefs && prefs->MirrorY);
    if (!thumbnail.isEmpty()) {
        QJsonObject thumb;
        thumb.insert(QStringLiteral("Source"), QString::fromLatin1(thumbnail.toBase64()));
        obj.insert(QStringLiteral("Thumbnail"), thumb);
    }
    QJsonObject vt;
    VariableTextData::Global().WriteJson(vt);
    obj.insert(QStringLiteral("VariableText"), vt);
    QJsonObject ui;
    optimization.WriteJson(ui);
    obj.insert(QStringLiteral("UIPrefs"), ui);
    QJsonObject feed;
    autoFeed.WriteJson(feed);
    if (!feed.isEmpty())
        obj.insert(QStringLiteral("AutoFeedPrefs"), feed);

    QJsonArray cutList;
    const bool hasShapes = shapes.head != nullptr;
    const LayerTables &tables = LayerTables::Current();
    for (bool image : {false, true}) {
        for (const CutSetting *cs : tables.Table(image)) {
            const int index = cs->layer->index;
            // With shapes present, settings that none of them use are left out. In a project
            // without shapes a use count of 0 is no obstacle, so its settings survive the save.
            if (index < 0 || index >= kLayerSlots || (cs->useCount <= 0 && hasShapes))
                continue;
            QJsonObject entry;
            cs->WriteJson(entry, true);
            cutList.append(entry);
        }
    }
    obj.insert(QStringLiteral("CutList"), cutList);

    QJsonArray list;
    WriteShapesJson(shapes.head, FormatVersion, list);
    // Must come after the shape objects exist and before ResetSaveIds, which empties the table the
    // numbers are taken from.
    AddJsonLinkIds(shapes.head, list);
    obj.insert(QStringLiteral("Shapes"), list);
    ResetSaveIds();
    ResetLinkTable();

    QJsonObject notesObj;
    notesObj.insert(QStringLiteral("ShowOnLoad"), showNotesOnLoad);
    notesObj.insert(QStringLiteral("Notes"), notes);
    obj.insert(QStringLiteral("Notes"), notesObj);
    return obj;
}

// Returns true whatever the object holds; problems met on the way are reported through
// loadWarnings.
bool Project::ReadJson(const QJsonObject &obj)
{
    nextShapeNumber = 0;
    QElapsedTimer timer;
    timer.start();
    JsonReadString(obj, QStringLiteral("AppVersion"), AppVersion);
    JsonReadInt(obj, QStringLiteral("FormatVersion"), FormatVersion);
    // Cleared before the read so that an earlier height does not stay behind when the file has
    // none.
    materialHeight = 0.0f;
    JsonReadFloat(obj, QStringLiteral("MaterialHeight"), materialHeight);
    JsonReadBool(obj, QStringLiteral("MirrorX"), mirrorX);
    JsonReadBool(obj, QStringLiteral("MirrorY"), mirrorY);
    // Records that the key is there, not its value: a stored false still counts as a setting.
    hasMirrorSettings = obj.contains(QLatin1String("MirrorY"));

    const bool sharing = BeginRead();
    const QString folder = filePath.isEmpty() ? QString() : QFileInfo(filePath).absolutePath();

    if (obj.contains(QLatin1String("VariableText"))) {
        VariableTextData &vt = VariableTextData::Global();
        // A failure here adds a warning and the rest of the project is still read.
        if (!vt.ReadJson(ObjectMember(obj, "VariableText"), folder))
            loadWarnings.append(
                QCoreApplication::translate("Project", "Could not load CSV file %1").arg(vt.fileName));
    }
    if (obj.contains(QLatin1String("UIPrefs")))
        optimization.ReadJson(ObjectMember(obj, "UIPrefs"));
    if (obj.contains(QLatin1String("AutoFeedPrefs")))
        autoFeed.ReadJson(ObjectMember(obj, "AutoFeedPrefs"));

    // The cut list goes first because each shape looks up its cut setting by index while it is
    // being read.
    JsonForEachObject(obj.value(QLatin1String("CutList")),
                      [](const QJsonObject &o) { CutSetting::ReadJson(o, nullptr); });
    JsonForEachObject(obj.value(QLatin1String("Shapes")), [this](const QJsonObject &o) {
        Shape *shape = ReadShapeJson(o, nullptr);
        if (!shape)
            return;
        // Runs before the shape is added, so a refused shape may already be in the tables;
        // ForgetReadShape clears it out before the delete.
        ReadJsonLinkIds(shape, o);
        if (!AddShape(shape, true)) {
            ForgetReadShape(shape);
            delete shape;
            return;
        }
        modified = true;
        // Arrays are read with a null cut setting and are passed over here.
        if (shape->cutSetting)
            shape->MarkChanged();
    });

    // Arrays wait for their sources in document order.
    std::unordered_set<const ArrayShape *> listed(arraysRead.begin(), arraysRead.end());
    // The set starts with the arrays already queued, so this walk appends just the missing ones.
    CollectReadArrays(shapes.head, listed);

    const QJsonObject n = ObjectMember(obj, "Notes");
    JsonReadInt(n, QStringLiteral("ShowOnLoad"), showNotesOnLoad);
    JsonReadString(n, QStringLiteral("Notes"), notes);

    FinishRead(sharing);
    qCDebug(lcKerfXpert).noquote() << QStringLiteral("ReadProject:%1ms").arg(timer.elapsed());
    return true;
}
