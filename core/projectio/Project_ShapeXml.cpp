/*
 * Streams shapes to XML and builds them again from a forward-only reader. For each shape the
 * attributes come first, then child elements, then a finishing hook, with FindShapeXmlKind
 * supplying the steps that depend on the type. Every path through the reader must consume the
 * element it was given, or the siblings that follow would be misread. Numbers for links and arrays
 * are recorded after a shape is accepted, and they are resolved later from the project's tables.
 */
#include "core/document/Project.h"

#include "core/document/CutSetting.h"
#include "core/document/LayerTables.h"
#include "core/projectio/PathDataText.h"
#include "core/projectio/ShapeLinksXml.h"
#include "core/projectio/ShapeXmlText.h"
#include "core/projectio/ShapeFormsShared_p.h"
#include "core/projectio/ShapeXml_p.h"
#include "core/shapes/ArrayShape.h"
#include "core/shapes/GroupShape.h"
#include "core/shapes/PathShape.h"
#include "core/shapes/ShapeFactory.h"

#include <QCoreApplication>
#include <QIODevice>
#include <QTextCodec>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <memory>

// --- value helpers -------------------------------------------------------------------------

void ShapeXmlRead::Warn(const QString &pattern, const QString &a, const QString &b)
{
    // Both markers are filled in a single pass, so inserted text is not scanned again. With the
    // pattern "bad %0 at %1", a = "x%1" and b = "7" the result is "bad x%1 at 7"; two replacements
    // in a row would have changed the inserted "%1" too.
    QString text;
    text.reserve(pattern.size() + a.size() + b.size());
    for (int i = 0; i < pattern.size(); ++i) {
        if (pattern.at(i) == QLatin1Char('%') && i + 1 < pattern.size()
            && (pattern.at(i + 1) == QLatin1Char('0') || pattern.at(i + 1) == QLatin1Char('1'))) {
            text += pattern.at(i + 1) == QLatin1Char('0') ? a : b;
            // Steps over the digit, which was consumed together with the percent sign.
            ++i;
        } else {
            text += pattern.at(i);
        }
    }
    project.loadWarnings.append(text);
    warned = true;
}

QString ShapeXmlRead::Line() const
{
    return QString::number(reader.lineNumber());
}

// Hands the bytes directly to the device to spare the conversion to QString. The writer's escaping
// is bypassed, so the text must be plain ASCII without markup characters such as < or &.
void XmlWriteAsciiTextElement(QXmlStreamWriter &writer, const QString &name,
                              const QByteArray &text)
{
    QIODevice *device = writer.device();
    const QTextCodec *codec = writer.codec();
    // MIB number 106 is UTF-8, in which ASCII bytes are already correctly encoded. With another
    // codec, no device, an earlier error or empty text, the writer does the work itself.
    if (!device || !codec || codec->mibEnum() != 106 || writer.hasError() || text.isEmpty()) {
        writer.writeTextElement(name, QString::fromLatin1(text));
        return;
    }
    writer.writeStartElement(name);
    writer.writeCharacters(QString()); // closes the start tag on the device
    device->write(text);
    writer.writeEndElement();
}

// --- writer ---------------------------------------------------------------------------------

namespace {

bool HasOutlineKeys(int type)
{
    return type == Shape::Type_Path || type == Shape::Type_Ellipse || type == Shape::Type_Rect
           || type == Shape::Type_Polygon;
}

} // namespace

// Writes nothing at all for a null shape or one without content. QXmlStreamWriter accepts
// attributes just after the start element, so everything stored as an attribute, including the
// hook's share, has to precede XForm.
void Project::WriteShapeXml(Shape *shape, int formatVersion, QXmlStreamWriter &w,
                            const QString &elementName)
{
    if (!shape || !shape->HasSaveContent())
        return;
    const int type = shape->Type();
    w.writeStartElement(elementName);
    w.writeAttribute(QStringLiteral("Type"), shape->TypeName());
    if (LayerInfo *layer = shape->LayerOf(); layer && type != Shape::Type_Array)
        XmlWriteInt(w, QLatin1String("CutIndex"), layer->index);
    if (shape->cutOrderPriority != 0)
        XmlWriteInt(w, QLatin1String("CutOrder"), shape->cutOrderPriority);
    // Written as a percentage, so 0.5 appears as 50; the default of 1 is omitted.
    if (!(shape->powerScale == 1.0f))
        XmlWriteG(w, QLatin1String("PowerScale"), double(shape->powerScale) * 100, 6);
    if (shape->IsLocked() && !shape->parent)
        XmlWriteInt(w, QLatin1String("Locked"), 1);
    // Numbers are looked up and not created here, for shapes and arrays alike. They must have been
    // assigned before the write, otherwise the reference is left out.
    if (const auto id = shapeIds.find(shape); id != shapeIds.end() && id->second >= 0)
        XmlWriteInt(w, QLatin1String("ShapeID"), id->second);
    if ((shape->editFlags & Shape::Edit_Linked) && shape->owner) {
        if (const auto id = shapeIds.find(shape->owner); id != shapeIds.end() && id->second >= 0)
            XmlWriteInt(w, QLatin1String("UsedByID"), id->second);
    }
    if (shape->arrayUser && type != Shape::Type_Array) {
        if (const auto id = arrayIds.find(shape->arrayUser); id != arrayIds.end() && id->second >= 0)
            XmlWriteInt(w, QLatin1String("VArrayID"), id->second);
    }

    if (HasOutlineKeys(type)) {
        if (PathShape *outline = shape->OutlinePath()) {
            if (outline->startVertex != -1)
                XmlWriteInt(w, QLatin1String("StartV"), outline->startVertex);
            if (outline->direction != 0)
                XmlWriteInt(w, QLatin1String("Direction"), outline->direction);
        }
    }
    const ShapeXmlKind *kind = FindShapeXmlKind(type);
    if (kind && kind->writeAttributes)
        kind->writeAttributes(*this, *shape, w, formatVersion);

    w.writeTextElement(QStringLiteral("XForm"), FormatXFormText(shape->xform));
    if (shape->editFlags & Shape::Edit_TabsAManual) {
        QVector<Point2> tabs;
        // Without a prepared table the tabs are worked out now. With one, the table is the sole
        // source: a shape that it does not list gets no Tabs element, even though its flag is set.
        if (!tabsAhead) {
            tabs = shape->EffectiveTabs(true, true);
        } else if (const auto ahead = tabsAhead->find(shape); ahead != tabsAhead->end()) {
            tabs = ahead->second;
        }
        if (!tabs.isEmpty())
            w.writeTextElement(QStringLiteral("Tabs"), FormatTabsText(tabs));
    }
    // Children come last, after XForm and Tabs, and the element is closed once the hook returns.
    if (kind && kind->writeChildren)
        kind->writeChildren(*this, *shape, w, formatVersion);
    w.writeEndElement();
}

void Project::WriteShapesXml(MinNode *first, int formatVersion, QXmlStreamWriter &w)
{
    for (MinNode *n = first; n; n = n->next) {
        auto *shape = static_cast<Shape *>(n);
        // Skipped shapes leave no element, so the file can hold fewer entries than the list.
        if (shapeforms::SkippedOnWrite(shape))
            continue;
        WriteShapeXml(shape, formatVersion, w);
    }
}

// Path references are brought up to date first, so that the pools are numbered from the current
// state. Clearing the written marks starts a fresh save in which no list counts as already
// written.
void Project::PrepareSharedLists()
{
    UpdatePathShapeRefs();
    primPool.ClearWritten();
    primPool.AssignIds();
    vertPool.ClearWritten();
    vertPool.AssignIds();
}

// --- reader ---------------------------------------------------------------------------------

namespace {

// Out-of-range layer numbers: below 0 give 0, above 30 give 31 when odd and 30 when even.
int MapLayerIndex(int index)
{
    if (index < 0)
        return 0;
    // 31 stays 31, 32 becomes 30 and 33 becomes 31; -4 was already turned into 0 above.
    if (index > 30)
        return (index & 1) ? 31 : 30;
    return index;
}

// The legacy child elements go through the same mapping as the attributes, so that no shape
// lands on the array entry (32) and no bitmap on a vector setting. A read on another thread
// keeps the number for the opener.
void SetLayer(Project &project, Shape &shape, int index)
{
    index = MapLayerIndex(index);
    // In this mode the shape gets no setting yet and the mapped number is parked in xmlRead. A
    // later call for the same shape overwrites it, so the last layer entry decides.
    if (project.xmlRead.layersLater) {
        shape.cutSetting = nullptr;
        project.xmlRead.layerIndex = index;
    } else {
        SetReadLayer(shape, index);
    }
}

} // namespace

// Expects an index that is already mapped. Arrays have no setting of their own, and bitmaps are
// looked up among the image settings.
void SetReadLayer(Shape &shape, int index)
{
    if (shape.Type() == Shape::Type_Array)
        shape.cutSetting = nullptr;
    else
        shape.cutSetting = CutSettingForLayer(index, shape.Type() == Shape::Type_Bitmap);
}

// On entry the reader stands on the shape's start element, and on return the whole element has
// been consumed, also when the result is null. The caller owns the returned shape.
Shape *Project::ReadShapeXml(QXmlStreamReader &reader, GroupShape *parent)
{
    // The attributes are taken now because they are needed until the end of the function, when the
    // reader has long moved past the start element.
    ShapeXmlRead r{reader, *this, reader.attributes()};
    r.formatVersion = FormatVersion;

    const QStringRef typeText = r.attrs.value(QLatin1String("Type"));
    std::unique_ptr<Shape> shape;
    if (typeText.isEmpty())
        shape.reset(ShapeFactory::Create(Shape::Type_Group));
    else
        shape.reset(ShapeFactory::CreateByName(typeText.toString()));
    if (!shape) {
        r.Warn(QCoreApplication::translate("Project", "bad shape type %0 in file at line %1"),
               typeText.toString(), r.Line());
        // Passes over the unknown shape with all its contents, so the caller's loop goes on with
        // the next sibling.
        reader.skipCurrentElement();
        return nullptr;
    }
    const int type = shape->Type();
    shape->orderNumber = nextShapeNumber++;

    if (XmlHasAttr(r.attrs, QLatin1String("CutOrder"), true))
        shape->cutOrderPriority = XmlAttrInt(r.attrs, QLatin1String("CutOrder"));
    // With neither attribute the index is 0, so SetLayer still runs and the shape gets layer 0.
    int layerIndex = 0;
    if (r.attrs.hasAttribute(QLatin1String("CutIndex")))
        layerIndex = XmlAttrInt(r.attrs, QLatin1String("CutIndex"));
    else if (r.attrs.hasAttribute(QLatin1String("LayerIndex")))
        layerIndex = XmlAttrInt(r.attrs, QLatin1String("LayerIndex"));
    SetLayer(*this, *shape, layerIndex);
    if (XmlHasAttr(r.attrs, QLatin1String("PowerScale"), true))
        shape->powerScale = XmlAttrFloat(r.attrs, QLatin1String("PowerScale")) / 100.0f;
    // The lock is honoured for shapes without a parent group and skipped for children.
    if (!parent && XmlHasAttr(r.attrs, QLatin1String("Locked"), true)
        && XmlAttrInt(r.attrs, QLatin1String("Locked")) != 0)
        shape->SetLocked(true);

    const ShapeXmlKind *kind = FindShapeXmlKind(type);
    if (kind && kind->readAttributes)
        kind->readAttributes(*shape, r);

    // Text is included because it may carry outline keys too. OutlinePath is asked for when a key
    // is present, and a null outline drops the values.
    if (HasOutlineKeys(type) || type == Shape::Type_Text) {
        const bool hasStart = r.attrs.hasAttribute(QLatin1String("StartV"));
        const bool hasDirection = r.attrs.hasAttribute(QLatin1String("Direction"));
        if (hasStart || hasDirection) {
            if (PathShape *outline = shape->OutlinePath()) {
                if (hasStart)
                    outline->startVertex = XmlAttrInt(r.attrs, QLatin1String("StartV"));
                if (hasDirection)
                    outline->direction = XmlAttrInt(r.attrs, QLatin1String("Direction"));
            }
        }
    }

    // For other format versions the shape keeps what its attributes gave it, and its child
    // elements are skipped unread.
    const bool knownVersion = FormatVersion == 0 || FormatVersion == 1;
    // Each branch has to leave the reader at the end of the child element. An unread remainder
    // would otherwise be taken for further children of the shape.
    while (knownVersion && reader.readNextStartElement()) {
        const QStringRef name = reader.name();
        if (name == QLatin1String("XForm")) {
            XForm t;
            ParseXFormText(reader.readElementText(QXmlStreamReader::SkipChildElements), t);
            shape->SetXForm(t);
        } else if (name == QLatin1String("Tabs")) {
            shape->SetTabs(
                ParseTabsText(reader.readElementText(QXmlStreamReader::SkipChildElements)), true);
        } else if (name == QLatin1String("CutIndex") || name == QLatin1String("LayerIndex")) {
            // An element read here replaces the layer set from the attributes, since it comes
            // later.
            XmlReadValueInt(reader, layerIndex);
            reader.skipCurrentElement();
            SetLayer(*this, *shape, layerIndex);
        } else if (!(kind && kind->readChild && kind->readChild(*shape, r))) {
            reader.skipCurrentElement();
        }
    }
    if (!knownVersion)
        reader.skipCurrentElement();

    // Runs after all child elements, when the shape has its transform and tabs. On refusal the
    // unique_ptr deletes the shape, and the code below has not yet entered it in any table.
    if (kind && kind->finishRead && !kind->finishRead(*shape, r))
        return nullptr;
    if (r.drop)
        return nullptr;

    // Numbers that other elements refer to; recorded once the shape is sure to stay.
    Shape *kept = shape.get();
    if (XmlHasAttr(r.attrs, QLatin1String("ShapeID"), true))
        RegisterShapeId(kept, XmlAttrInt(r.attrs, QLatin1String("ShapeID")));
    // A link given by name may have no number; the entry then carries the negative linkId, and
    // ResolveLinkIds still marks the shape as having a link.
    if (r.linkId >= 0 || r.namedPath)
        linkIds.emplace_back(kept, r.linkId);
    for (const char *key : {"UsedByShape", "UsesShape"}) {
        if (!XmlHasAttr(r.attrs, QLatin1String(key), true))
            continue;
        if (qstrcmp(key, "UsesShape") == 0)
            kept->editFlags |= Shape::Edit_HasLinked;
        const int n = XmlAttrInt(r.attrs, QLatin1String(key));
        // The first shape that mentions a number opens a record, and the next one with that number
        // is joined to it. If a path says UsedByShape 7 and a text later says UsesShape 7, the
        // text finds the path's record. The order of the two does not matter.
        if (LegacyLinkRecord *record = FindLinkRecord(n))
            AddShapeLink(record->first, kept);
        else
            AppendLinkRecord(kept, n);
    }
    if (type == Shape::Type_Array) {
        // Arrays queue in the order they are finished, for ResolveArraySources to fill once the
        // possible sources have been read.
        arraysRead.push_back(static_cast<ArrayShape *>(kept));
    } else if (XmlHasAttr(r.attrs, QLatin1String("VArrayID"), true)) {
        const int arrayId = XmlAttrInt(r.attrs, QLatin1String("VArrayID"));
        // The source waits under its array's number, which works even if the array comes later in
        // the file. Negative numbers mean no array.
        if (arrayId >= 0)
            arraySourcesById[arrayId].push_back(kept);
    }
    shape->InvalidateAll();
    return shape.release();
}

// Reads the contents of a group until its end tag. It calls ReadShapeXml, through which nested
// groups can come back here, and readDepth counts the levels.
void Project::ReadChildrenXml(QXmlStreamReader &reader, GroupShape *group)
{
    // Every walk over the tree recurses by depth; no design nests groups this deep.
    constexpr int kMaxGroupDepth = 200;
    if (readDepth >= kMaxGroupDepth) {
        loadWarnings.append(
            QCoreApplication::translate("Project", "groups nested too deeply (line %1)")
                .arg(reader.lineNumber()));
        // The contents are given up but still consumed, so reading continues correctly after this
        // element.
        reader.skipCurrentElement();
        return;
    }
    // The destructor undoes the count however the function is left, so the limit measures nesting
    // and not the number of groups.
    struct Depth
    {
        int &depth;
        explicit Depth(int &d) : depth(d) { ++depth; }
        ~Depth() { --depth; }
    } depth(readDepth);
    while (reader.readNextStartElement()) {
        if (reader.name() == QLatin1String("Shape")) {
            if (Shape *child = ReadShapeXml(reader, group)) {
                // ReadShapeXml has already entered the child's numbers in the tables, so a child
                // the group refuses must be forgotten before it is deleted.
                if (!group->AddChild(child, false)) {
                    ForgetReadShape(child);
                    delete child;
                }
            }
        } else {
            reader.skipCurrentElement();
        }
    }
}
