#pragma once

#include "core/shapes/Shape.h"

class IdMapPair;
class Project;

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
    bool HitTestPoint(const Point2 &pt, float tolerance, PathShape **hit,
                      bool includeHidden) override;
    bool PropertyInfo(int index, ShapePropertyInfo &info) const override;
    bool GetFloatProperty(int index, float &value) const override;
    bool GetIntProperty(int index, int &value) const override;
    bool SetFloatProperty(int index, float value) override;
    bool SetIntProperty(int index, int value) override;

    // New images are held alone unless the preferences share bitmap sources.
    static bool DefaultOwnsImage();

    // --- image sources (BitmapShape_Image.cpp) ---
    // False, changing nothing, for an image of no size. Without keepColour or light the
    // image becomes grey (alpha kept as ARGB32); orient mirrors it as the preferences say.
    bool SetImage(const QImage &image, bool orient, bool keepColour, bool light);
    // Decodes encoded bytes (one-bit BMP fallback), applies the EXIF resolution, SetImage.
    bool LoadImageData(const QByteArray &bytes, bool orient);
    // Reads the file, or the file of that name beside the project file (then the path becomes
    // that file's); reports a missing one by the path given, which the bitmap keeps.
    bool LoadImageFile(const QString &path, Project *project = nullptr);
    bool AttachCachedImage(const QString &key);
    void InternImage();
    void SetOwnsImage(bool owns, bool force);
    bool ReplaceImage(const QImage &image, const Point2 &scale, bool fit, bool orient,
                      bool applyFitScale, bool useGivenScale);
    // Loads the file as one UndoReplaceBitmap named "Image": replace takes a new file (else
    // the image is refreshed from its own), keepSize fits it into the old size. A missing or
    // unreadable file is reported and changes nothing (false).
    bool ReloadImageFile(const QString &path, bool replace, bool keepSize);
    void SetImageKey(const QString &key) { imageKey = key; }
    void ClearMask();
    // 255 where a pixel lies outside the dark content's row and column spans, else 0.
    QImage EnvelopeMask(int threshold, bool invert) const;
    void ApplyImageSize(bool light);
    // Frame: four corners, four straight prims, the bitmap's bounds.
    void BuildOutline();

    // Images of fewer than 50 dots per metre on either axis get 72 dpi.
    static void ApplyResolutionRule(QImage &image);
    // Message of a missing image file; the application shows it in a message box.
    using MessageReporter = void (*)(const QString &title, const QString &text);
    static void SetMessageReporter(MessageReporter reporter);
    // Says "Image too large" through the reporter when the size is beyond the raster limits;
    // true then.
    static bool ReportImageTooLarge(const QSize &size);

    // --- image processing (BitmapShape_Process.cpp) ---
    QImage AdjustedImage();
    void RebuildPreviews();
    void UpdateFullPreview();
    const QPixmap &PreviewForScale(float scale);
    void RefreshIfMaskChanged();
    void ApplyToneCurve();
    void ApplyEnhancement();
    void UpdateBlurredImage();
    // The 256-entry tone table for the current brightness, contrast and gamma.
    void BuildToneTable(uchar table[256]) const;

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

private:
    // Sharing of source images is on in the preferences.
    static bool SharingOn();
    // The current project's image registry, null without a project.
    static IdMapPair *CurrentRegistry();
    // Lets go of sourceImage: registered ones are released, private ones deleted.
    void LetGoOfImage();
    // Stores a fresh image as sourceImage, registering it while sharing is on.
    void StoreNewImage(const QImage &image);
    // Grey (alpha kept) or as given, oriented when asked.
    static QImage PrepareImage(const QImage &image, bool orient, bool keepColour);

    // sourceImage is held by this shape alone (not registered, not handed to another). An
    // image put into sourceImage directly counts as the shape's own while imageKey is empty.
    mutable bool privateImage = false;
    // A copy registered this shape's image and shares it: never delete it from here.
    mutable bool imageHandedOut = false;
};
