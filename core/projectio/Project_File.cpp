/*
 * Loads and saves a whole project, choosing between XML and JSON by the file name when reading and
 * by the format number when writing. A save prepares ids first and then hands over to one writer.
 * An XML read runs between BeginRead and FinishRead, which switch image sharing on for its
 * duration and afterwards resolve the links between shapes. Elements that feed global state can be
 * kept back as text, and ApplyDeferredGlobals applies them once the read is over. Faults that do
 * not stop a load collect in loadWarnings.
 */
#include "core/document/Project.h"

#include "core/document/CutSetting.h"
#include "core/document/LayerTables.h"
#include "core/document/VersionStamp.h"
#include "core/document/XmlValues.h"
#include "core/prefs/Prefs.h"
#include "core/projectio/NamedJsonEntry.h"
#include "core/projectio/ShapeChunks.h"
#include "core/projectio/ShapeLinksXml.h"
#include "core/projectio/ShapeXml_p.h"
#include "core/shapes/ArrayShape.h"
#include "core/shapes/GroupShape.h"
#include "core/shapes/PathShape.h"
#include "core/shapes/Shape.h"
#include "core/shapes/VariableTextData.h"
#include "core/geometry/DebugFlag.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDebug>
#include <QElapsedTimer>
#include <QFileDevice>
#include <QFileInfo>
#include <QImage>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

QString DeviceFileName(QIODevice &device)
{
    // A device that is not a file, such as a QBuffer, gets an empty name, and Load and
    // ReadAppVersion then take its content for XML.
    if (auto *file = qobject_cast<QFileDevice *>(&device))
        return file->fileName();
    return QString();
}

bool IsJsonName(const QString &name)
{
    // Only the ending counts, in any case and without asking for a dot: "Part.KXPTX" is JSON,
    // "part.kxpt2" is not.
    return name.toLower().endsWith(QLatin1String("kxptx"));
}

QString BoolText(bool on)
{
    return on ? QStringLiteral("True") : QStringLiteral("False");
}

void EnableTabs(MinNode *first)
{
    for (MinNode *n = first; n; n = n->next) {
        auto *shape = static_cast<Shape *>(n);
        // A group only passes the walk on to its children; its own cut setting is not looked at.
        if (shape->Type() == Shape::Type_Group) {
            EnableTabs(static_cast<GroupShape *>(shape)->children.head);
            continue;
        }
        CutSetting *cs = shape->cutSetting;
        if (!cs || cs->HasTabsEnabled())
            continue;
        const bool manual = shape->editFlags & Shape::Edit_TabsAManual;
        // Only a shape marked manual that has no tabs leaves its cut setting alone. A shape not
        // marked manual switches tabs on even with an empty list, and so does a manual one with
        // two tabs.
        if (!manual || !shape->tabs.isEmpty())
            cs->SetTabsEnabled(true);
    }
}

} // namespace

QString ReadAppVersionAttribute(const QXmlStreamReader &reader)
{
    // The reader must stand on the root's start tag. A missing or empty attribute counts as
    // 0.8.06, which is below the 0.9.17 limit in ReadXml, so such a file is treated as an old one
    // for tabs.
    const QString v = reader.attributes().value(QLatin1String("AppVersion")).toString();
    return v.isEmpty() ? QStringLiteral("0.8.06") : v;
}

void EnableLayerTabsForOldFiles(Project &project, MinNode *first)
{
    Q_UNUSED(project);
    EnableTabs(first);
}

bool Project::Load(QIODevice &device)
{
    loadWarnings.clear();
    loadError.clear();
    if (IsJsonName(DeviceFileName(device))) {
        NamedJsonEntry entry(device);
        QString why;
        entry.Load(&why);
        const QJsonObject project = entry.Object(QStringLiteral("Project"));
        // The empty object is what refuses the file; the text in why only picks the message.
        if (project.isEmpty()) {
            qCDebug(lcKerfXpert).noquote() << "File contains no project";
            loadError = why.isEmpty()
                            ? QCoreApplication::translate("Project", "The file holds no project.")
                            : QCoreApplication::translate("Project", "The file is not a project file (%1).").arg(why);
            return false;
        }
        return ReadJson(project);
    }
    QXmlStreamReader reader(&device);
    if (!reader.readNextStartElement()) {
        // An empty file, or text that is not XML, holds no project.
        loadError = reader.hasError() && !device.atEnd()
                        ? QCoreApplication::translate("Project", "The file is not a project file (%1).")
                              .arg(reader.errorString())
                        : QCoreApplication::translate("Project", "The file is empty or holds no project.");
        return false;
    }
    if (reader.name() != QLatin1String("KerfXpertProject")) {
        loadError = QCoreApplication::translate("Project", "The file is not a project file.");
        return false;
    }
    // From here on broken XML no longer refuses the file: ReadXml notes the fault in loadWarnings,
    // keeps what it has read and returns true.
    return ReadXml(reader);
}

// An empty result means no project was found, whereas an XML project without a version gives
// 0.8.06. Reading moves the device's position, so a Load from the same device has to start from
// the beginning again.
QString Project::ReadAppVersion(QIODevice &device)
{
    loadWarnings.clear();
    if (IsJsonName(DeviceFileName(device))) {
        NamedJsonEntry entry(device);
        entry.Load();
        return entry.AppVersion();
    }
    QXmlStreamReader reader(&device);
    if (!reader.readNextStartElement() || reader.name() != QLatin1String("KerfXpertProject"))
        return QString();
    return ReadAppVersionAttribute(reader);
}

void Project::PrepareSave()
{
    PrepareSharedLists();
    ResetLinkTable();
    AssignShapeIds();
    idMap.Prepare();
    AssignArrayIds();
}

bool Project::Save(QIODevice &device, int formatVersion)
{
    PrepareSave();
    // Set before writing because WriteXml puts the number in the root element and passes it to the
    // shape writer; it stays on the project afterwards. Numbers 0 and 1 give XML, 2 and up JSON.
    // Since Load goes by the name, a file saved with 2 needs a name ending in kxptx.
    FormatVersion = formatVersion;
    if (formatVersion >= 2) {
        NamedJsonEntry entry(device);
        entry.SetObject(QStringLiteral("Project"), WriteJson());
        return entry.Save();
    }
    return WriteXml(device);
}

void Project::WriteNotes(QXmlStreamWriter &w) const
{
    w.writeStartElement(QStringLiteral("Notes"));
    w.writeAttribute(QStringLiteral("ShowOnLoad"), QString::number(showNotesOnLoad));
    w.writeAttribute(QStringLiteral("Notes"), notes); // the writer escapes line breaks and tabs
    w.writeEndElement();
}

bool Project::WriteXml(QIODevice &device)
{
    QXmlStreamWriter w(&device);
    if (w.hasError())
        return false;
    w.setAutoFormatting(true);
    w.setAutoFormattingIndent(4);
    w.writeStartDocument();
    if (w.hasError())
        return false;
    const Prefs *prefs = Prefs::Singleton();
    w.writeStartElement(QStringLiteral("KerfXpertProject"));
    w.writeAttribute(QStringLiteral("AppVersion"), ApplicationVersion());
    w.writeAttribute(QStringLiteral("FormatVersion"), QString::number(FormatVersion));
    XmlWriteG(w, QLatin1String("MaterialHeight"), materialHeight, 8);
    // The mirror flags are taken from the current preferences, not from mirrorX and mirrorY, which
    // hold what a file said when it was read.
    w.writeAttribute(QStringLiteral("MirrorX"), BoolText(prefs && prefs->MirrorX));
    w.writeAttribute(QStringLiteral("MirrorY"), BoolText(prefs && prefs->MirrorY));
    if (!thumbnail.isEmpty()) {
        w.writeStartElement(QStringLiteral("Thumbnail"));
        w.writeAttribute(QStringLiteral("Source"), QString::fromLatin1(thumbnail.toBase64()));
        w.writeEndElement();
    }
    w.writeStartElement(QStringLiteral("VariableText"));
    VariableTextData::Global().WriteXml(w);
    w.writeEndElement();
    w.writeStartElement(QStringLiteral("UIPrefs"));
    optimization.WriteXml(w);
    w.writeEndElement();
    if (autoFeed != AutoFeedSettings()) {
        w.writeStartElement(QStringLiteral("AutoFeedPrefs"));
        autoFeed.WriteXml(w);
        w.writeEndElement();
    }
    if (w.hasError())
        return false;
    if (!LayerTables::Current().WriteXml(w, shapes.head != nullptr))
        return false;
    WriteShapesXml(shapes.head, FormatVersion, w);
    if (w.hasError())
        return false;
    // The ids given out by PrepareSave are needed until the shapes are written, so they are
    // dropped only now.
    ResetSaveIds();
    ResetLinkTable();
    WriteNotes(w);
    w.writeEndElement();
    w.writeEndDocument();
    return !w.hasError();
}

bool Project::ReadXml(QXmlStreamReader &reader)
{
    nextShapeNumber = 0;
    QElapsedTimer timer;
    timer.start();
    const QXmlStreamAttributes attrs = reader.attributes();
    AppVersion = ReadAppVersionAttribute(reader);
    if (XmlHasAttr(attrs, QLatin1String("FormatVersion"), true))
        FormatVersion = XmlAttrInt(attrs, QLatin1String("FormatVersion"));
    materialHeight = XmlAttrFloat(attrs, QLatin1String("MaterialHeight"));
    // Either attribute sets hasMirrorSettings, which tells a file that says False from one that
    // says nothing.
    if (XmlHasAttr(attrs, QLatin1String("MirrorX"), true)) {
        hasMirrorSettings = true;
        mirrorX = attrs.value(QLatin1String("MirrorX")).compare(QLatin1String("True"), Qt::CaseInsensitive) == 0;
    }
    if (XmlHasAttr(attrs, QLatin1String("MirrorY"), true)) {
        hasMirrorSettings = true;
        mirrorY = attrs.value(QLatin1String("MirrorY")).compare(QLatin1String("True"), Qt::CaseInsensitive) == 0;
    }

    // FinishRead must follow on every path, or image sharing would stay switched on in the user's
    // preferences. Leave the loop below with break, not with return.
    const bool sharing = BeginRead();
    deferredElements.clear();
    deferredOldTabs = false;
    if (xmlRead.chunks)
        xmlRead.chunks->Start(xmlRead.pathTexts);

    int run = -1;
    // Each branch must consume its element up to the closing tag; otherwise the next pass would
    // take a child for a top-level element.
    while (reader.readNextStartElement()) {
        const QStringRef name = reader.name();
        if (xmlRead.chunks && (run = xmlRead.chunks->RunOf(name)) >= 0) {
            // Shapes read on other threads, added as the reader would have added them.
            std::vector<std::pair<Shape *, int>> read;
            if (!xmlRead.chunks->Take(run, read))
                break; // the opener reads the file again
            for (const auto &entry : read) {
                Shape *shape = entry.first;
                // Numbers are given out here, in file order: three shapes taken with the counter
                // at 0 get 0, 1 and 2 and leave it at 3. A shape that AddShape refuses has used up
                // its number all the same.
                shape->orderNumber = nextShapeNumber++;
                SetReadLayer(*shape, entry.second);
                if (!AddShape(shape, true)) {
                    // A refused shape still belongs to this loop. It is forgotten before it is
                    // deleted, so that FinishRead does not come upon a pointer to freed memory.
                    ForgetReadShape(shape);
                    delete shape;
                } else if (shape->cutSetting) {
                    shape->MarkChanged();
                }
            }
            reader.skipCurrentElement();
        } else if (xmlRead.deferGlobals && IsGlobalElement(name)) {
            DeferredElement kept;
            kept.xml = CopyElement(reader);
            // Marks where the element stood among the warnings, so that ApplyDeferredGlobals can
            // put its own in file order.
            kept.warningsBefore = loadWarnings.size();
            deferredElements.push_back(std::move(kept));
        } else if (IsGlobalElement(name)) {
            ReadGlobalElement(reader);
        } else if (name == QLatin1String("UIPrefs")) {
            optimization.ReadXml(reader);
        } else if (name == QLatin1String("AutoFeedPrefs")) {
            autoFeed.ReadXml(reader);
        } else if (name == QLatin1String("Shape")) {
            if (Shape *shape = ReadShapeXml(reader, nullptr)) {
                if (!AddShape(shape, true)) {
                    ForgetReadShape(shape);
                    delete shape;
                }
                else if (shape->cutSetting)
                    shape->MarkChanged();
            }
        } else if (name == QLatin1String("Notes")) {
            const QXmlStreamAttributes a = reader.attributes();
            showNotesOnLoad = XmlAttrInt(a, QLatin1String("ShowOnLoad"));
            notes = a.value(QLatin1String("Notes")).toString();
            reader.skipCurrentElement();
        } else {
            reader.skipCurrentElement();
        }
        if (reader.hasError()) {
            // Damage further down ends the loop with a warning, and FinishRead still links the
            // shapes read before it.
            loadWarnings.append(QStringLiteral("%1 (line %2?)")
                                    .arg(reader.errorString())
                                    .arg(reader.lineNumber()));
            break;
        }
        if (xmlRead.progress)
            xmlRead.progress(reader.characterOffset());
    }

    FinishRead(sharing);
    if (!IsVersionAtLeast(AppVersion, QStringLiteral("0.9.17"))) {
        // Tabs are switched on in the cut settings, and those of the file are not applied yet when
        // globals are deferred. The flag leaves the step to ApplyDeferredGlobals.
        if (xmlRead.deferGlobals)
            deferredOldTabs = true;
        else
            EnableLayerTabsForOldFiles(*this, shapes.head);
    }
    qCDebug(lcKerfXpert).noquote() << QStringLiteral("ReadProject:%1ms").arg(timer.elapsed());
    return true;
}

bool Project::IsGlobalElement(const QStringRef &name)
{
    return name == QLatin1String("VariableText") || name == QLatin1String("CutSetting")
           || name == QLatin1String("CutSetting_Img");
}

void Project::ReadGlobalElement(QXmlStreamReader &reader)
{
    const QStringRef name = reader.name();
    if (name == QLatin1String("VariableText")) {
        // The folder comes from filePath, which therefore has to be set before the read; otherwise
        // the variable text is given an empty folder.
        const QString folder = filePath.isEmpty() ? QString() : QFileInfo(filePath).absolutePath();
        VariableTextData &vt = VariableTextData::Global();
        if (!vt.ReadXml(reader, folder))
            loadWarnings.append(
                QCoreApplication::translate("Project", "Could not load CSV file %1").arg(vt.fileName));
    } else {
        CutSetting::ReadXml(reader, nullptr, &loadWarnings);
    }
}

QByteArray Project::CopyElement(QXmlStreamReader &reader)
{
    QByteArray xml;
    QXmlStreamWriter w(&xml);
    int depth = 0;
    do {
        if (reader.isStartElement())
            ++depth;
        else if (reader.isEndElement())
            --depth;
        // Written before the depth test so that the closing tag is copied too: for <a><b/></a> the
        // depth runs 1, 2, 1, 0. The reader is left on that end tag, where ReadXml goes on to the
        // next sibling. If the reader fails midway the copy is cut short, and ReadXml then sees
        // the error.
        w.writeCurrentToken(reader);
        if (depth == 0)
            break;
        reader.readNext();
    } while (!reader.hasError() && !reader.atEnd());
    return xml;
}

void Project::ApplyDeferredGlobals()
{
    QStringList warnings = loadWarnings;
    QStringList merged;
    int taken = 0;
    for (const DeferredElement &kept : deferredElements) {
        // Puts the warnings in the order a direct read would have given. With A and B from the
        // read and an element kept after A whose reading adds X, the result is A, X, B.
        for (; taken < kept.warningsBefore && taken < warnings.size(); ++taken)
            merged.append(warnings[taken]);
        // ReadGlobalElement appends to loadWarnings, so the list is emptied to catch this
        // element's warnings alone.
        loadWarnings.clear();
        QXmlStreamReader reader(kept.xml);
        if (reader.readNextStartElement())
            ReadGlobalElement(reader);
        merged.append(loadWarnings);
    }
    for (; taken < warnings.size(); ++taken)
        merged.append(warnings[taken]);
    loadWarnings = merged;
    deferredElements.clear();
    // Has to come after the loop, when the cut settings from the file are in place.
    if (deferredOldTabs)
        EnableLayerTabsForOldFiles(*this, shapes.head);
    deferredOldTabs = false;
}

void Project::BuildThumbnail(const ThumbnailRenderer &render)
{
    // The old picture goes first, so without a renderer, or when the PNG cannot be written, the
    // project has none and WriteXml leaves the element out.
    thumbnail.clear();
    if (!render)
        return;
    std::vector<Shape *> list;
    // Lists top-level shapes only; a group is handed to the renderer as one entry.
    for (MinNode *n = shapes.head; n; n = n->next)
        list.push_back(static_cast<Shape *>(n));
    const QImage image = render(list, 256, 256);
    QBuffer buffer(&thumbnail);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG"))
        thumbnail.clear();
}

bool Project::BeginRead()
{
    ResetSaveIds();
    // Bitmaps whose image a file stores once find it through the shared registry, so a read
    // shares images whatever the preference says.
    Prefs *prefs = Prefs::Singleton();
    // Keeps the setting as it was before the read. The caller must hand it to FinishRead, because
    // both places that store it are overwritten next.
    const bool sharing = prefs ? prefs->BitmapSourceSharing : imageSharingState;
    imageSharingState = true;
    if (prefs)
        prefs->BitmapSourceSharing = true;
    // Clears what an earlier read left, so that nothing in this file is matched against it.
    idMap.keysBySourceHash.clear();
    ClearPendingArrays();
    arraysRead.clear();
    return sharing;
}

void Project::FinishRead(bool sharing)
{
    // The order matters: the link table is reset only after RestoreShapeLinks has walked the
    // shapes, and the save ids go last, when links and array sources are resolved.
    ResolveLinkIds();
    imageSharingState = sharing;
    if (Prefs *prefs = Prefs::Singleton())
        prefs->BitmapSourceSharing = sharing;
    RestoreShapeLinks(shapes.head);
    ResetLinkTable();
    ResolveArraySources();
    ResetSaveIds();
}
