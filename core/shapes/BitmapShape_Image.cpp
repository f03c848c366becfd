/*
 * Turns decoded images, encoded bytes, files or registry entries into the shape's source image.
 * New pixels are checked for size, made grey and mirrored where asked; then the old image is
 * released, the new one stored, and sizes and previews rebuilt. That order matters: storing
 * overwrites the source pointer without freeing it, and a failure before the release leaves the
 * old image in place. An image is held either privately or through the registry, which counts its
 * users by key, and privateImage tells which. Reloading from a file goes through the undo stack
 * instead of changing the pixels directly.
 */
#include "core/shapes/BitmapShape.h"

#include "core/base/WorkArea.h"
#include "core/document/CurrentProject.h"
#include "core/document/Project.h"
#include "core/platform/AskYesNo.h"
#include "core/platform/ExifReader.h"
#include "core/prefs/Prefs.h"
#include "core/shapes/BitmapImaging.h"
#include "core/undo/UndoBitmapReplace.h"
#include "core/undo/UndoStack.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

void DefaultReporter(const QString &title, const QString &text)
{
    // noquote() stops QDebug from putting quotes and escapes round the strings.
    qWarning().noquote() << title << ":" << text;
}

BitmapShape::MessageReporter g_reporter = DefaultReporter;

// Refuses an image beyond the raster limits, telling the user why.
bool RefuseTooLarge(const QSize &size)
{
    if (ImageSizeAllowed(size))
        return false;
    g_reporter(QCoreApplication::translate("BitmapShape", "Image too large"),
               QCoreApplication::translate("BitmapShape",
                                           "The image is %1 x %2 pixels; images may have at "
                                           "most %3 pixels a side and %4 pixels in all")
                   .arg(size.width())
                   .arg(size.height())
                   .arg(kMaxImageSide)
                   .arg(kMaxImagePixels));
    return true;
}

} // namespace

// Passing null brings back the log reporter, so g_reporter is never null and is called without a
// check.
void BitmapShape::SetMessageReporter(MessageReporter reporter)
{
    g_reporter = reporter ? reporter : DefaultReporter;
}

bool BitmapShape::ReportImageTooLarge(const QSize &size)
{
    return RefuseTooLarge(size);
}

// A resolution under 50 dots per metre on either axis replaces both, so the size calculations
// never divide by zero. At 2834 dots per metre, about 72 dpi, an image 2834 pixels wide comes out
// 1000 units wide.
void BitmapShape::ApplyResolutionRule(QImage &image)
{
    if (image.dotsPerMeterX() < 50 || image.dotsPerMeterY() < 50) {
        image.setDotsPerMeterX(2834);
        image.setDotsPerMeterY(2834);
    }
}

// Returns a null image when the grey conversion fails, which callers must test before they release
// the old image. With orient set and no Prefs object, the image is flipped vertically only.
QImage BitmapShape::PrepareImage(const QImage &image, bool orient, bool keepColour)
{
    const Prefs *prefs = Prefs::Singleton();
    const bool mirrorH = prefs && prefs->MirrorX;
    // MirrorY works in reverse: setting it turns the vertical flip off.
    const bool mirrorV = !(prefs && prefs->MirrorY);
    auto oriented = [&](const QImage &img) { return orient ? img.mirrored(mirrorH, mirrorV) : img; };
    if (keepColour)
        return oriented(image);
    QImage grey = oriented(image.format() == QImage::Format_Grayscale8
                               ? image
                               : image.convertToFormat(QImage::Format_Grayscale8));
    // Grayscale8 has no alpha, so the alpha is extracted separately, mirrored the same way to keep
    // the pixels matched, and written into the top byte. Grey 0x80 with alpha 0x40 becomes
    // 0x40808080.
    if (image.hasAlphaChannel()) {
        const QImage alpha = oriented(image.convertToFormat(QImage::Format_Alpha8));
        grey = grey.convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < grey.height() && y < alpha.height(); ++y) {
            auto *px = reinterpret_cast<QRgb *>(grey.scanLine(y));
            const uchar *a = alpha.constScanLine(y);
            for (int x = 0; x < grey.width(); ++x)
                px[x] = (px[x] & 0x00ffffffu) | (QRgb(a[x]) << 24);
        }
    }
    // The shape's size is derived from the resolution, so it has to follow the pixels.
    grey.setDotsPerMeterX(image.dotsPerMeterX());
    grey.setDotsPerMeterY(image.dotsPerMeterY());
    return grey;
}

// Call LetGoOfImage first, as sourceImage is overwritten here. The caller's image is copied to the
// heap either way.
void BitmapShape::StoreNewImage(const QImage &image)
{
    IdMapPair *registry = CurrentRegistry();
    if (ownsImage || !SharingOn() || !registry) {
        // Held alone; with sharing off the key keeps its value (the project files use it).
        if (ownsImage)
            imageKey.clear();
        sourceImage = new QImage(image);
        privateImage = true;
        return;
    }
    auto *fresh = new QImage(image);
    QString key;
    QImage *registered = registry->InternImage(fresh, key);
    // A different pointer means the registry already had a matching image: this shape counts as
    // one more user of it and the new copy is dropped.
    if (registered != fresh) {
        ++registry->useCounts[key];
        delete fresh;
    }
    sourceImage = registered;
    imageKey = key;
    privateImage = false;
}

// With light set, colours are kept and one full preview serves all scales.
bool BitmapShape::SetImage(const QImage &image, bool orient, bool keepColour, bool light)
{
    if (image.width() == 0 && image.height() == 0)
        return false;
    if (RefuseTooLarge(image.size()))
        return false;
    const QImage prepared = PrepareImage(image, orient, keepColour || light);
    if (prepared.isNull())
        return false; // conversion ran out of memory: keep the old image
    // Every check that can refuse the image has passed by now, so the old one can go.
    LetGoOfImage();
    StoreNewImage(prepared);
    ApplyImageSize(light);
    return true;
}

bool BitmapShape::LoadImageData(const QByteArray &bytes, bool orient)
{
    QImage image;
    QSize size;
    const ImageDecodeResult decoded = DecodeImageBytes(bytes, image, true, &size);
    if (decoded == ImageDecodeResult::TooLarge)
        RefuseTooLarge(size);
    if (decoded != ImageDecodeResult::Ok)
        return false;
    // A resolution found in the EXIF data must be set before SetImage, which works out the size
    // from it.
    ExifInfo exif;
    if (ReadExifInfo(bytes, exif)) {
        int dpmX = 0, dpmY = 0;
        ExifDotsPerMetre(exif, dpmX, dpmY);
        if (dpmX != 0 || dpmY != 0) {
            image.setDotsPerMeterX(dpmX);
            image.setDotsPerMeterY(dpmY);
        }
    }
    const bool ok = SetImage(image, orient, false, false);
    // Mirrored pixels no longer match the encoded bytes, so the bytes are kept only for a load
    // without orientation.
    if (ok && !orient) {
        sourceBytes = bytes;
        hasSourceBytes = true;
    }
    return ok;
}

bool BitmapShape::LoadImageFile(const QString &givenPath, Project *project)
{
    const QString path = givenPath; // callers pass sourcePath itself, which changes below
    if (!project)
        project = CurrentProject();
    sourcePath = path;
    // A missing file is looked for by name beside the project: /a/pic.png with a project in /work
    // becomes /work/pic.png. If that file opens, sourcePath keeps the new location.
    if (!path.isEmpty() && !QFileInfo::exists(path) && project) {
        const QString dir = QFileInfo(project->filePath).absolutePath();
        sourcePath = QFileInfo(QDir(dir), QFileInfo(path).fileName()).absoluteFilePath();
    }
    QFile file(sourcePath);
    if (QFileInfo(sourcePath).isFile() && file.open(QIODevice::ReadOnly)) {
        const QByteArray bytes = file.readAll();
        file.close();
        return LoadImageData(bytes, true);
    }
    sourcePath = path; // the fallback was only tried
    g_reporter(QCoreApplication::translate("BitmapShape", "Image not found"),
               QCoreApplication::translate("BitmapShape", "The image file '") + path
                   + QCoreApplication::translate("BitmapShape", "' could not be found"));
    return false;
}

// The current image is let go before the lookup, so a false return does not bring it back.
bool BitmapShape::AttachCachedImage(const QString &key)
{
    IdMapPair *registry = CurrentRegistry();
    LetGoOfImage();
    QImage *registered = registry ? registry->ImageForPath(key) : nullptr;
    if (!registered)
        return false;
    sourceImage = registered;
    privateImage = false;
    imageKey = key;
    ApplyImageSize(false);
    return true;
}

// Moves an image the shape already holds into the registry. A shape that has a key is left alone.
void BitmapShape::InternImage()
{
    IdMapPair *registry = CurrentRegistry();
    if (!registry || !imageKey.isEmpty() || !SharingOn() || !sourceImage)
        return;
    if (registry->keysByImage.count(sourceImage))
        return;
    QString key;
    QImage *registered = registry->InternImage(sourceImage, key);
    // When a matching image was registered earlier, the shape switches to it; its former image is
    // deleted only if it was private.
    if (registered != sourceImage) {
        ++registry->useCounts[key];
        if (privateImage)
            delete sourceImage;
        sourceImage = registered;
    }
    imageKey = key;
    privateImage = false;
}

// Without force, the flag also comes on when preferences are missing or sharing is off, even for
// owns = false. Only the flag changes; StoreNewImage acts on it at the next store.
void BitmapShape::SetOwnsImage(bool owns, bool force)
{
    const Prefs *prefs = Prefs::Singleton();
    ownsImage = force ? owns : (owns || !prefs || !prefs->BitmapSourceSharing);
}

void BitmapShape::ApplyImageSize(bool light)
{
    // A size already set wins over the pixels. Otherwise 600 pixels at 11811 dots per metre give a
    // natural width of about 50.8 and a half width of 25.4.
    if (halfWidth != 0.0f) {
        naturalWidth = 2.0f * halfWidth;
        naturalHeight = 2.0f * halfHeight;
    } else if (sourceImage) {
        ApplyResolutionRule(*sourceImage);
        naturalWidth = float(double(sourceImage->width()) / sourceImage->dotsPerMeterX() * 1000.0);
        naturalHeight = float(double(sourceImage->height()) / sourceImage->dotsPerMeterY() * 1000.0);
        halfWidth = naturalWidth * 0.5f;
        halfHeight = naturalHeight * 0.5f;
    }
    const WorkArea &area = ProgramWorkArea();
    Translate({area.width * 0.5f, area.height * 0.5f});
    if (light) {
        UpdateFullPreview();
        previewQuarter = preview;
        previewEighth = preview;
    } else {
        RebuildPreviews();
    }
    InvalidateAll();
    MarkOutlineDirty();
    // Building the previews cleared this flag through AdjustedImage; setting it afterwards makes
    // the next call work again.
    adjustDirty = true;
    blurDirty = true;
}

// Unlike SetImage, this does not move the shape to the work area, and it converts to grey in every
// case.
bool BitmapShape::ReplaceImage(const QImage &image, const Point2 &scale, bool fit, bool orient,
                               bool applyFitScale, bool useGivenScale)
{
    if (image.width() == 0 && image.height() == 0)
        return false;
    if (RefuseTooLarge(image.size()))
        return false;
    const QImage prepared = PrepareImage(image, orient, false);
    if (prepared.isNull())
        return false;
    LetGoOfImage();
    StoreNewImage(prepared);

    // The old frame is needed for fitting, so stale bounds are refreshed before the natural size
    // changes below.
    if (stateFlags & (State_BoundsDirty | State_ControlBoundsDirty)) {
        UpdateBounds();
        stateFlags &= quint8(~(State_BoundsDirty | State_ControlBoundsDirty));
    }
    const float W = bounds.width, H = bounds.height;
    ApplyResolutionRule(*sourceImage);
    const double nw = double(sourceImage->width()) / sourceImage->dotsPerMeterX() * 1000.0;
    const double nh = double(sourceImage->height()) / sourceImage->dotsPerMeterY() * 1000.0;

    // With fit set but neither applyFitScale nor useGivenScale, the transform is left as it is.
    if (fit && !useGivenScale) {
        // An empty old frame gives no scale to fit into: the transform stays.
        if (applyFitScale && W > 0.0f && H > 0.0f) {
            // The tighter side decides. In a 100 x 50 frame, an 80 x 80 image is limited by
            // height, 50 / 80 = 0.625; a 200 x 50 one by width, 100 / 200 = 0.5.
            const double s = nh / nw > double(H) / W ? H / nh : W / nw;
            XForm t = xform;
            t.m11 = t.m22 = float(s);
            SetXForm(t);
        }
    } else {
        XForm t = xform;
        t.m11 = scale.x;
        t.m22 = scale.y;
        SetXForm(t);
    }
    // Set directly, because ApplyImageSize would keep the old non-zero half width and also
    // translate the shape.
    naturalWidth = float(nw);
    naturalHeight = float(nh);
    halfWidth = naturalWidth * 0.5f;
    halfHeight = naturalHeight * 0.5f;

    RebuildPreviews();
    adjustDirty = true;
    blurDirty = true;
    InvalidateAll();
    MarkOutlineDirty();
    // The kept bytes encode the image just replaced.
    hasSourceBytes = false;
    sourceBytes.clear();
    return true;
}

// Every failure returns before the push, so a failed reload leaves no undo step.
bool BitmapShape::ReloadImageFile(const QString &path, bool replace, bool keepSize)
{
    const bool fit = replace, applyFitScale = keepSize;
    // Returns false so that a failure can be reported and returned in one statement.
    auto report = [&path](const char *text) {
        AskYesNo(QCoreApplication::translate("BitmapShape", "Image"),
                 QCoreApplication::translate("BitmapShape", text).arg(QDir::toNativeSeparators(path)),
                 false, true);
        return false;
    };
    QFile file(path);
    if (path.isEmpty() || !QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return report("The image file could not be found:\n%1");
    QImage image;
    QSize size;
    const ImageDecodeResult decoded = DecodeImageBytes(file.readAll(), image, false, &size);
    if (decoded == ImageDecodeResult::TooLarge) {
        RefuseTooLarge(size);
        return false;
    }
    if (decoded != ImageDecodeResult::Ok)
        return report("The file is not an image this program can read:\n%1");
    ProgramUndoStack().Push(new UndoReplaceBitmap(this, image, path,
                                               QCoreApplication::translate("BitmapShape", "Image"),
                                               fit, applyFitScale));
    hasSourceBytes = false;
    sourceBytes.clear();
    return true;
}
