#pragma once

#include "core/document/CutSetting.h"

#include <QStringList>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

// Layer elements written to and read from text.
namespace layerxml {

inline QString Write(const CutSetting &cs, const QString &element = QStringLiteral("CutSetting"))
{
    QString out;
    QXmlStreamWriter w(&out);
    w.writeStartElement(element);
    cs.WriteXml(w);
    w.writeEndElement();
    return out;
}

// Reads the first element of the text as a layer element.
inline void Read(const QString &xml, CutSetting *target, QStringList *warnings = nullptr)
{
    QXmlStreamReader r(xml);
    if (r.readNextStartElement())
        CutSetting::ReadXml(r, target, warnings);
}

// "key=value" for each value element directly inside the root, "SubLayer" children as
// "SubLayer(type,index)".
inline QStringList Children(const QString &xml)
{
    QStringList out;
    QXmlStreamReader r(xml);
    r.readNextStartElement();
    while (r.readNextStartElement()) {
        const QXmlStreamAttributes a = r.attributes();
        if (r.name() == QLatin1String("SubLayer"))
            out << QStringLiteral("SubLayer(%1,%2)").arg(a.value("type").toString(),
                                                        a.value("index").toString());
        else
            out << r.name().toString() + QLatin1Char('=') + a.value("Value").toString();
        r.skipCurrentElement();
    }
    return out;
}

} // namespace layerxml
