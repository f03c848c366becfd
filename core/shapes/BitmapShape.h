#pragma once

#include "core/shapes/Shape.h"

#include <QByteArray>
#include <QImage>
#include <QPixmap>
#include <QString>

// A raster image framed by ±halfWidth by ±halfHeight around the local origin, optionally
// cropped by a mask shape.
class BitmapShape : public Shape
{
public:
    BitmapShape();
    ~BitmapShape() override;

    int Type() const override { return Type_Bitmap; }
    PathShape *OutlinePath() override;
    bool IsClosed() override { return true; }
    Shape *Clone() const override;
    void UpdateBounds() override;
    void AddOutputBounds(const XForm &extra, Rect2 &rect, bool &found, bool ignoreOutput,
                         bool ignoreFrame) override;
    void FindSnapPoints(const Point2 &pt, float tolerance, QVector<SnapPoint> &out,
                        int flags) override;
    int PropertyCount() const override { return 9; }
    bool SupportsTabs() const override { return false; }
    bool IsClosedArea() override { return false; }
    void NotifyOwner() override;

    // New images are held alone unless the preferences share bitmap sources.
    static bool DefaultOwnsImage();

    float halfWidth = 0.0f;
    float halfHeight = 0.0f;
    float naturalWidth = 0.0f;
    float naturalHeight = 0.0f;
    QString sourcePath;
    Shape *mask = nullptr;          // not owned
    float contrast = 0.0f;
    float brightness = 0.0f;
    float gamma = 1.0f;
    float enhanceAmount = 0.0f;
    qint32 enhanceRadius = 0;
    qint32 enhanceDenoise = 0;
    bool previewDirty = true;
    PathShape *outline = nullptr;   // owned frame path
    QImage *sourceImage = nullptr;  // owned when ownsImage, else shared through the registry
    QString imageKey;               // registry key; empty when not registered
    QImage blurredImage;
    QImage adjustedImage;
    QImage processedImage;
    QPixmap preview;
    QPixmap previewQuarter;
    QPixmap previewEighth;
    bool adjustDirty = true;
    bool maskDirty = false;
    bool blurDirty = true;
    float lastBrightness = 0.0f;
    float lastContrast = 0.0f;
    float lastGamma = 1.0f;
    float lastEnhanceAmount = 0.0f; // -1: apply again
    qint32 lastEnhanceRadius = 0;
    qint32 lastEnhanceDenoise = 0;
    bool ownsImage = DefaultOwnsImage();
    QByteArray sourceBytes;
    bool hasSourceBytes = false;
};
