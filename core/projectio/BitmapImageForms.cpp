/*
 * Decides how a bitmap's image is stored in a project file and finds it again on reading. From
 * format version 1, bitmaps with the same image key can share one stored copy, with project.idMap
 * keeping track on both sides. Reading depends on file order, because the bitmap with the bytes
 * registers the hash that later ones look up.
 */
#include "core/projectio/BitmapImageForms_p.h"

#include "core/document/Project.h"
#include "core/shapes/BitmapShape.h"
#include "core/geometry/DebugFlag.h"

#include <QBuffer>
#include <QDebug>
#include <QImage>

namespace shapeforms {

BitmapImageKeys BitmapImageToWrite(BitmapShape &b, Project &project, int formatVersion)
{
    BitmapImageKeys keys;
    const QString key = b.imageKey;
    if (formatVersion >= 1 && !key.isEmpty())
        keys.sourceHash = project.idMap.SourceHashNumber(key);
    // Tested before MarkImageWritten below; the other way round, the first bitmap would count as
    // already written and its bytes would not reach the file. Before format version 1 sourceHash
    // is empty, so every bitmap goes on to write its data.
    if (!keys.sourceHash.isEmpty() && project.idMap.WasImageWritten(key))
        return keys;
    if (!key.isEmpty())
        project.idMap.MarkImageWritten(key);
    // Encoded once; the bytes are kept for the next save.
    if (!b.hasSourceBytes && b.sourceImage && !b.sourceImage->isNull()) {
        QBuffer buffer(&b.sourceBytes);
        buffer.open(QIODevice::WriteOnly);
        b.hasSourceBytes = b.sourceImage->save(&buffer, "PNG");
    }
    // Without an image "Data" stays empty: the next read tries the "File" path again.
    keys.hasData = true;
    if (b.hasSourceBytes)
        keys.data = b.sourceBytes.toBase64();
    return keys;
}

BitmapImageRead ReadBitmapImage(BitmapShape &b, Project &project, const QByteArray *data,
                                const QString *sourceHash)
{
    bool loaded = false;
    bool failed = false;
    if (data && !data->isEmpty()) {
        // Set even if decoding fails, so that a bitmap with broken data is reported as Missing and
        // not looked up by its hash.
        loaded = true;
        failed = !b.LoadImageData(QByteArray::fromBase64(*data), false);
    } else if (data && !b.sourcePath.isEmpty()) {
        loaded = b.LoadImageFile(b.sourcePath, &project);
    }
    if (sourceHash) {
        if (loaded) {
            if (!b.imageKey.isEmpty())
                project.idMap.MapSourceHash(*sourceHash, b.imageKey);
        } else {
            const QString key = project.idMap.ImageKeyForSourceHash(*sourceHash);
            if (key.isEmpty())
                return BitmapImageRead::Missing;
            b.SetImageKey(key);
            if (!b.AttachCachedImage(key)) {
                qCDebug(lcKerfXpert).noquote() << "Failed to load image from cache: " + key;
                return BitmapImageRead::Drop;
            }
            return BitmapImageRead::Loaded;
        }
    } else if (!loaded) {
        qCDebug(lcKerfXpert) << "Failed to load image from data or image cache!";
        return BitmapImageRead::Missing;
    }
    return failed ? BitmapImageRead::Missing : BitmapImageRead::Loaded;
}

} // namespace shapeforms
