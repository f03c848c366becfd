#include "core/document/Project.h"

#include "core/document/XmlValues.h"
#include "core/prefs/Prefs.h"
#include "core/projectio/ShapeLinksXml.h"
#include "core/shapes/Shape.h"
#include "core/geometry/DebugFlag.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

bool IsShapesRoot(const QStringRef &name)
{
    return name == QLatin1String("KerfXpertShapes") || name == QLatin1String("FresonixShapes")
           || name == QLatin1String("KerfXpertProject") || name == QLatin1String("FresonixProject");
}

QString BoolText(bool on)
{
    return on ? QStringLiteral("True") : QStringLiteral("False");
}

} // namespace

void Project::WriteShapesDocument(QIODevice &device, const std::vector<Shape *> &list)
{
    PrepareSharedLists();
    QXmlStreamWriter w(&device);
    w.setAutoFormatting(true);
    w.setAutoFormattingIndent(4);
    w.writeStartDocument();
    const Prefs *prefs = Prefs::Singleton();
    w.writeStartElement(QStringLiteral("KerfXpertShapes"));
    w.writeAttribute(QStringLiteral("FormatVersion"), QString::number(FormatVersion));
    w.writeAttribute(QStringLiteral("MirrorX"), BoolText(prefs && prefs->MirrorX));
    w.writeAttribute(QStringLiteral("MirrorY"), BoolText(prefs && prefs->MirrorY));
    // Numbers cover the whole project, so that links and arrays among the given shapes hold.
    ResetLinkTable();
    AssignShapeIds();
    idMap.Prepare();
    AssignArrayIds();
    for (Shape *shape : list)
        WriteShapeXml(shape, FormatVersion, w);
    ResetSaveIds();
    ResetLinkTable();
    w.writeEndElement();
    w.writeEndDocument();
}

bool Project::ReadShapesDocument(QIODevice &device, bool addReferences)
{
    QElapsedTimer timer;
    timer.start();
    QXmlStreamReader reader(&device);
    if (!reader.readNextStartElement() || !IsShapesRoot(reader.name()))
        return false;
    const QXmlStreamAttributes attrs = reader.attributes();
    if (XmlHasAttr(attrs, QLatin1String("FormatVersion"), true))
        FormatVersion = XmlAttrInt(attrs, QLatin1String("FormatVersion"));
    for (const char *key : {"MirrorX", "MirrorY"}) {
        if (!XmlHasAttr(attrs, QLatin1String(key), true))
            continue;
        hasMirrorSettings = true;
        const bool on = attrs.value(QLatin1String(key)).compare(QLatin1String("True"), Qt::CaseInsensitive) == 0;
        (key[6] == 'X' ? mirrorX : mirrorY) = on;
    }

    const bool sharing = BeginRead();

    // A document cut short keeps the shapes read before the break.
    while (reader.readNextStartElement()) {
        if (reader.name() != QLatin1String("Shape")) {
            reader.skipCurrentElement();
            continue;
        }
        Shape *shape = ReadShapeXml(reader, nullptr);
        if (!shape)
            continue;
        if (!AddShape(shape, addReferences)) {
            ForgetReadShape(shape);
            delete shape;
            continue;
        }
        modified = true;
        if (shape->cutSetting)
            shape->MarkChanged();
    }

    FinishRead(sharing);
    qCDebug(lcKerfXpert).noquote() << QStringLiteral("ReadShapes:%1ms").arg(timer.elapsed());
    return true;
}
