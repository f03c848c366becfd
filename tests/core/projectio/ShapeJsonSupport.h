#pragma once

#include "ShapeXmlSupport.h"

#include "core/shapes/ArrayShape.h"
#include "core/shapes/QrCodeShape.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

// The project's top-level shapes as JSON text, as a file holds them.
inline QByteArray WriteShapesJsonText(Project &p)
{
    QJsonArray array;
    p.WriteShapesJson(p.shapes.head, 2, array);
    return QJsonDocument(array).toJson(QJsonDocument::Indented);
}

// Reads a JSON text's array into p's top level; false when the text is not a JSON array.
// Arrays get the sources that named their numbers.
inline bool ReadShapesJsonText(Project &p, const QByteArray &text)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError || !doc.isArray())
        return false;
    p.ClearPendingArrays();
    p.ReadShapesJson(doc.array(), nullptr);
    for (const auto &entry : p.arrayIds) {
        const auto it = p.arraySourcesById.find(entry.second);
        if (it != p.arraySourcesById.end())
            entry.first->AddSources(QVector<Shape *>(it->second.begin(), it->second.end()));
    }
    return true;
}

inline QJsonObject ParseObject(const char *json)
{
    return QJsonDocument::fromJson(QByteArray(json)).object();
}
