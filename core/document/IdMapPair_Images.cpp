#include "core/document/IdMapPair.h"

#include <QImage>

#include <algorithm>

QString IdMapPair::ContentKey(const QImage &image)
{
    hasher.reset();
    hasher.addData(QByteArray::number(image.width()));
    hasher.addData(QByteArray::number(image.height()));
    hasher.addData(QString::number(image.devicePixelRatio(), 'g', 6).toUtf8());
    // Every byte that holds pixels: width x 4 for the 32-bit formats, width for grey, and the
    // full pixel width for the others (only width bytes would let different images collide).
    const qint64 pixelBytes = (qint64(image.width()) * image.depth() + 7) / 8;
    const int usable = int(std::min<qint64>(pixelBytes, image.bytesPerLine()));
    for (int y = 0; y < image.height(); ++y)
        hasher.addData(reinterpret_cast<const char *>(image.constScanLine(y)), usable);
    const QString key = QString::fromLatin1(hasher.result().toHex());
    hasher.reset();
    return key;
}

QImage *IdMapPair::InternImage(QImage *image, QString &key)
{
    if (!image)
        return nullptr;
    key = ContentKey(*image);
    const auto it = images.find(key);
    if (it != images.end())
        return it->second;
    images[key] = image;
    keysByImage[image] = key;
    useCounts[key] = 1;
    return image;
}

void IdMapPair::ReleaseImage(const QImage *image)
{
    const auto it = keysByImage.find(image);
    ReleaseKey(it == keysByImage.end() ? QString() : it->second);
}

void IdMapPair::ReleaseKey(const QString &key)
{
    if (key.isEmpty())
        return;
    const auto it = images.find(key);
    if (it == images.end())
        return;
    int &count = useCounts[key];
    if (count <= 0)
        return; // already released
    if (--count > 0)
        return;
    QImage *image = it->second;
    for (auto k = keysByImage.begin(); k != keysByImage.end();) {
        if (k->first == image)
            k = keysByImage.erase(k);
        else
            ++k;
    }
    images.erase(it);
    useCounts.erase(key);
    delete image;
}

QImage *IdMapPair::ImageForPath(const QString &key)
{
    const auto it = images.find(key);
    if (it == images.end())
        return nullptr;
    ++useCounts[key];
    return it->second;
}

int IdMapPair::UseCount(const QString &key) const
{
    const auto it = useCounts.find(key);
    return it == useCounts.end() ? 0 : it->second;
}
