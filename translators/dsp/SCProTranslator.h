#pragma once

#include "core/geometry/Point2.h"
#include "translators/Translator.h"

class GroupShape;
class PathShape;
class QXmlStreamReader;

// Reads SignCut Pro documents: each path of nodes with optional Bezier handles one path on
// layer 0, all in one group scaled by the document's scale.
class SCProTranslator : public Translator
{
public:
    QString DisplayName() const override { return QStringLiteral("SignCut Pro"); }
    Shape *Import(const char *data, qint64 length) override;

    // False when the first element is not "SignCut".
    bool ReadDocument(QIODevice *device);
    void ReadPaths(QXmlStreamReader &reader);
    void ReadNode(QXmlStreamReader &reader, PathShape *path);

    float version = 0.0f;
    Point2 scale{1.0f, 1.0f};
    GroupShape *group = nullptr; // owned while an import runs

private:
    void ReadImage(QXmlStreamReader &reader);
    void ReadPath(QXmlStreamReader &reader);
};
