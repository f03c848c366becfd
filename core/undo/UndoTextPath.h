#pragma once

#include "core/geometry/XForm.h"
#include "core/undo/UndoNode.h"

#include <QByteArray>
#include <QString>
#include <QVector>

#include <vector>

class PathShape;
class QrCodeShape;
class Shape;
class TextShape;

// Lays a text on the outline of another shape; the text keeps its place but loses rotation,
// scale and shear.
class UndoApplyPathToText : public UndoNode
{
public:
    UndoApplyPathToText(TextShape *text, Shape *path);

    QString Name() const override;
    void Undo() override;
    void Redo() override;

    TextShape *text;
    XForm savedXForm;
    Shape *path;
};

// Turns a text shown from its stored outline back into live text.
class UndoRemoveBackupPath : public UndoNode
{
public:
    explicit UndoRemoveBackupPath(TextShape *text);
    ~UndoRemoveBackupPath() override;

    QString Name() const override;
    void Undo() override;
    void Redo() override;

    TextShape *text;
    PathShape *backupPath; // owned while the command is applied
    // The text may be gone by the time the command is destroyed: ownership is tracked here.
    bool applied = false;
    QString fontDescription;
    qint32 fontFlags;
};

// Replaces variable content of texts and QR codes by the value it shows now.
class UndoBakeVariableText : public UndoNode
{
public:
    struct BakedText
    {
        TextShape *shape;
        QString textBefore;
        QString bakedText;
        qint32 modeBefore;
    };
    struct BakedQrCode
    {
        QrCodeShape *shape;
        QByteArray payloadBefore;
        QByteArray bakedPayload;
    };

    explicit UndoBakeVariableText(const QVector<Shape *> &shapes);

    QString Name() const override;
    void Undo() override;
    void Redo() override;

    static void SetQrContent(QrCodeShape *shape, const QByteArray &payload, bool variable);

    std::vector<BakedText> texts;
    std::vector<BakedQrCode> qrCodes;
};
