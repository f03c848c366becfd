/*
 * Writes single shapes and sibling lists as JSON and reads them back. Keys shared by the shape
 * types are handled here, while FindShapeJsonKind supplies the hooks for what is particular to a
 * type. Groups recurse through the list functions in both directions. An array and its sources are
 * tied by a common number: while reading, sources wait in arraySourcesById until the arrays are
 * resolved, so a shape that is dropped must leave those lists before it is destroyed.
 */
#include "core/document/Project.h"

#include "core/document/CutSetting.h"
#include "core/document/LayerTables.h"
#include "core/projectio/PathDataText.h"
#include "core/projectio/ShapeFormsShared_p.h"
#include "core/projectio/ShapeJson_p.h"
#include "core/projectio/ShapeXmlText.h"
#include "core/shapes/ArrayShape.h"
#include "core/shapes/GroupShape.h"
#include "core/shapes/PathShape.h"
#include "core/shapes/ShapeFactory.h"

#include "core/base/JsonRead.h"

#include <QCoreApplication>
#include <QJsonArray>

#include <algorithm>
#include <memory>

// Takes the shape and everything nested in it out of the waiting lists. Needed before a delete,
// because the lists hold bare pointers and deleting a group would leave those of its children
// behind.
void ForgetWaitingSources(Project &project, Shape *shape)
{
    if (shape->IsGroup()) {
        for (MinNode *n = static_cast<GroupShape *>(shape)->children.head; n; n = n->next)
            ForgetWaitingSources(project, static_cast<Shape *>(n));
    }
    for (auto &entry : project.arraySourcesById) {
        std::vector<Shape *> &waiting = entry.second;
        waiting.erase(std::remove(waiting.begin(), waiting.end(), shape), waiting.end());
    }
}

void ShapeJsonRead::Warn(const QString &text)
{
    project.loadWarnings.append(text);
    warned = true;
}

namespace {

// "XForm" and "Tabs" of this form carry six significant digits.
QString FormatXFormJson(const XForm &t)
{
    // Gives six numbers with single spaces between them and none at the end; the identity becomes
    // "1 0 0 1 0 0".
    QByteArray out;
    const float members[] = {t.m11, t.m12, t.m21, t.m22, t.dx, t.dy};
    for (int i = 0; i < 6; ++i) {
        if (i)
            out.append(' ');
        AppendG(out, members[i], 6);
    }
    return QString::fromLatin1(out);
}

QString TabsJson(const QVector<Point2> &points)
{
    // Each point is followed by a space, the last one too: (1,2) and (3,4) give "1,2 3,4 ".
    QByteArray out;
    for (const Point2 &p : points) {
        AppendG(out, p.x, 6);
        out.append(',');
        AppendG(out, p.y, 6);
        out.append(' ');
    }
    return QString::fromLatin1(out);
}

// Text is not in this set, so its outline keys are not written by the common code, though the
// reader accepts them for text as well.
bool HasOutlineKeys(int type)
{
    return type == Shape::Type_Path || type == Shape::Type_Ellipse || type == Shape::Type_Rect
           || type == Shape::Type_Polygon;
}

// The number of an array in this save; an array met first here is numbered after the others.
int ArrayNumber(Project &project, ArrayShape *array)
{
    const auto it = project.arrayIds.find(array);
    if (it != project.arrayIds.end())
        return it->second;
    // Takes one more than the highest number in use: with 0 and 4 taken the result is 5, with none
    // it is 0. The number is stored, so the array and its sources agree whichever of them is
    // written first.
    int next = 0;
    for (const auto &entry : project.arrayIds)
        next = std::max(next, entry.second + 1);
    project.arrayIds[array] = next;
    return next;
}

// A member that is present, however it is typed.
bool Has(const QJsonObject &obj, const char *key)
{
    return obj.contains(QLatin1String(key));
}

} // namespace

// Returns false, with the object untouched, for a null shape or one with nothing to save. Values
// equal to their default are left out to be restored by their absence.
bool Project::WriteShapeJson(Shape *shape, int formatVersion, QJsonObject &obj)
{
    if (!shape || !shape->HasSaveContent())
        return false;
    const int type = shape->Type();
    obj.insert(QStringLiteral("Type"), shape->TypeName());
    if (LayerInfo *layer = shape->LayerOf(); layer && type != Shape::Type_Array)
        obj.insert(QStringLiteral("CutIndex"), layer->index);
    if (shape->cutOrderPriority != 0)
        obj.insert(QStringLiteral("CutOrder"), shape->cutOrderPriority);
    // Stored as a percentage: a scale of 0.5 is written as 50, and the reader divides by 100.
    if (!(shape->powerScale == 1.0f))
        obj.insert(QStringLiteral("PowerScale"), double(shape->powerScale) * 100);
    // Locking is recorded for shapes outside groups; the reader likewise ignores the key on a
    // child.
    if (shape->IsLocked() && !shape->parent)
        obj.insert(QStringLiteral("Locked"), true);
    // A source carries the number of the array that uses it. The array writes its own number under
    // the same key further down, which is how the two find each other.
    if (shape->arrayUser && type != Shape::Type_Array)
        obj.insert(QStringLiteral("VArrayID"), ArrayNumber(*this, shape->arrayUser));

    if (HasOutlineKeys(type)) {
        if (PathShape *outline = shape->OutlinePath()) {
            if (outline->startVertex != -1)
                obj.insert(QStringLiteral("StartV"), outline->startVertex);
            if (outline->direction != 0)
                obj.insert(QStringLiteral("Direction"), outline->direction);
        }
    }
    if (type == Shape::Type_Array) {
        auto *array = static_cast<ArrayShape *>(shape);
        obj.insert(QStringLiteral("VArrayID"), ArrayNumber(*this, array));
    }
    if (const ShapeJsonKind *kind = FindShapeJsonKind(type); kind && kind->write)
        kind->write(*this, *shape, obj, formatVersion);

    obj.insert(QStringLiteral("XForm"), FormatXFormJson(shape->xform));
    // Tabs are stored when they were set by hand; the flag is what the reader restores through
    // SetTabs.
    if (shape->editFlags & Shape::Edit_TabsAManual) {
        const QVector<Point2> tabs = shape->EffectiveTabs(true, true);
        if (!tabs.isEmpty())
            obj.insert(QStringLiteral("Tabs"), TabsJson(tabs));
    }
    if (type == Shape::Type_Group) {
        QJsonArray children;
        WriteShapesJson(static_cast<GroupShape *>(shape)->children.head, formatVersion, children);
        obj.insert(QStringLiteral("Children"), children);
    }
    return true;
}

void Project::WriteShapesJson(MinNode *first, int formatVersion, QJsonArray &array)
{
    for (MinNode *n = first; n; n = n->next) {
        auto *shape = static_cast<Shape *>(n);
        if (shapeforms::SkippedOnWrite(shape))
            continue;
        QJsonObject obj;
        if (WriteShapeJson(shape, formatVersion, obj))
            array.append(obj);
    }
}

// The caller owns the returned shape and must add or delete it. Null means an unknown type, which
// leaves a warning, or a finish hook that rejected the shape.
Shape *Project::ReadShapeJson(const QJsonObject &obj, GroupShape *parent)
{
    ShapeJsonRead r{*this, obj};

    std::unique_ptr<Shape> shape;
    const QJsonValue typeValue = obj.value(QLatin1String("Type"));
    const QString typeText = typeValue.isString() ? typeValue.toString() : QString();
    // A missing type, or one that is not a string, is read as a group.
    if (typeText.isEmpty())
        shape.reset(ShapeFactory::Create(Shape::Type_Group));
    else
        shape.reset(ShapeFactory::CreateByName(typeText));
    if (!shape) {
        r.Warn(QCoreApplication::translate("Project", "bad shape type %0 in file")
                   .replace(QLatin1String("%0"), typeText));
        return nullptr;
    }
    const int type = shape->Type();
    // Taken before children are read, so a group has a lower number than its contents. A shape
    // dropped later leaves a gap.
    shape->orderNumber = nextShapeNumber++;

    JsonReadInt(obj, QStringLiteral("CutOrder"), shape->cutOrderPriority);
    int layerIndex = 0;
    // "CutIndex" wins over "LayerIndex". With neither key the index stays 0; a key that is present
    // but unreadable gives -1, so the two cases remain distinct for the lookup.
    const char *layerKey = Has(obj, "CutIndex") ? "CutIndex"
                           : Has(obj, "LayerIndex") ? "LayerIndex"
                                                    : nullptr;
    if (layerKey && !JsonReadInt(obj, QLatin1String(layerKey), layerIndex))
        layerIndex = -1;
    shape->cutSetting = type == Shape::Type_Array
                            ? nullptr
                            : CutSettingForFileIndex(layerIndex, type == Shape::Type_Bitmap);
    float percent = 0.0f;
    if (JsonReadFloat(obj, QStringLiteral("PowerScale"), percent))
        shape->powerScale = percent / 100.0f;
    bool locked = false;
    if (!parent && JsonReadBool(obj, QStringLiteral("Locked"), locked))
        shape->SetLocked(locked);
    int arrayNumber = -1;
    JsonReadInt(obj, QStringLiteral("VArrayID"), arrayNumber);

    if (const ShapeJsonKind *kind = FindShapeJsonKind(type); kind && kind->read)
        kind->read(*shape, r);
    // For an array the number is its own; for any other shape it names the array to wait for. That
    // array may come later in the file, so nothing is looked up yet.
    if (type == Shape::Type_Array) {
        if (arrayNumber >= 0)
            arrayIds[static_cast<ArrayShape *>(shape.get())] = arrayNumber;
    } else if (arrayNumber >= 0) {
        arraySourcesById[arrayNumber].push_back(shape.get());
    }

    const bool outlineKeys = Has(obj, "StartV") || Has(obj, "Direction");
    if (outlineKeys && (HasOutlineKeys(type) || type == Shape::Type_Text)) {
        if (PathShape *outline = shape->OutlinePath()) {
            int value = -1;
            // Negative values are ignored and leave the outline's own default in place.
            if (JsonReadInt(obj, QStringLiteral("StartV"), value) && value >= 0)
                outline->startVertex = value;
            value = -1;
            if (JsonReadInt(obj, QStringLiteral("Direction"), value) && value >= 0)
                outline->direction = value;
        }
    }

    QString text;
    // Comes after the type's read hook and before its finish hook, so finish sees the shape with
    // its transform and tabs set.
    if (JsonReadString(obj, QStringLiteral("XForm"), text)) {
        XForm t;
        ParseXFormText(text, t);
        shape->SetXForm(t);
    }
    if (JsonReadString(obj, QStringLiteral("Tabs"), text))
        shape->SetTabs(ParseTabsText(text), true);

    bool keep = true;
    if (type == Shape::Type_Group)
        ReadShapesJson(obj.value(QLatin1String("Children")), static_cast<GroupShape *>(shape.get()));
    else if (const ShapeJsonKind *kind = FindShapeJsonKind(type); kind && kind->finish)
        keep = kind->finish(*shape, r);
    if (!keep) {
        // The shape is destroyed on return, so its pointer has to leave the waiting lists first.
        ForgetWaitingSources(*this, shape.get());
        return nullptr;
    }
    shape->InvalidateAll();
    return shape.release();
}

void Project::ReadShapesJson(const QJsonValue &list, GroupShape *parent)
{
    // Every walk over the tree recurses by depth; no design nests groups this deep.
    constexpr int kMaxGroupDepth = 200;
    // At the limit the group itself stays and its children are left out with a warning.
    if (readDepth >= kMaxGroupDepth) {
        loadWarnings.append(QCoreApplication::translate("Project", "groups nested too deeply"));
        return;
    }
    // Counts down again on every way out of the function, so sibling groups do not add to each
    // other's depth.
    struct Depth
    {
        int &depth;
        explicit Depth(int &d) : depth(d) { ++depth; }
        ~Depth() { --depth; }
    } depth(readDepth);
    JsonForEachObject(list, [this, parent](const QJsonObject &o) {
        Shape *shape = ReadShapeJson(o, parent);
        if (!shape)
            return;
        // A null parent means the top level, where the project takes the shape. If it is refused
        // it still belongs to this function, which unlists it and then deletes it.
        const bool added = parent ? parent->AddChild(shape, false) : AddShape(shape, true);
        if (!added) {
            ForgetWaitingSources(*this, shape);
            delete shape;
        }
    });
}
