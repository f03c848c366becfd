#pragma once

#include "core/geometry/Point2.h"
#include "core/undo/UndoNode.h"

#include <QImage>
#include <QString>

class BitmapShape;

// Replaces a bitmap's image (refresh, replace, replace to fit); applied on construction.
class UndoReplaceBitmap : public UndoNode
{
public:
    // fit: replace (not refresh); the name is "Replace " or "Refresh " and the suffix.
    UndoReplaceBitmap(BitmapShape *bitmap, const QImage &newImage, const QString &newPath,
                      const QString &nameSuffix, bool fit, bool applyFitScale);
    ~UndoReplaceBitmap() override;

    QString Name() const override { return name; }
    void Undo() override;
    void Redo() override;

private:
    BitmapShape *bitmap;
    QImage newImage;
    QString newPath;
    QString name;
    bool fit;
    bool applyFitScale;
    float oldNaturalWidth, oldNaturalHeight, oldHalfWidth, oldHalfHeight;
    QString oldPath;
    QImage oldImage;
    Point2 oldScale;
};
