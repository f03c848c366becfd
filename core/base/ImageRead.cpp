#include "core/base/ImageRead.h"

#include <QBuffer>
#include <QImageReader>

#include <limits>

namespace {

QSize AnnouncedBy(QImageReader &reader)
{
    const QSize s = reader.size();
    // Top-down BMP rows: a positive width and a negative height.
    if (s.width() > 0 && s.height() < 0 && reader.format() == "bmp")
        return QSize(s.width(), s.height() == std::numeric_limits<int>::min()
                                    ? std::numeric_limits<int>::max()
                                    : -s.height());
    return s;
}

bool Within(const QSize &s, const ImageReadLimits &limits)
{
    return s.width() <= limits.maxSide && s.height() <= limits.maxSide
           && qint64(s.width()) * s.height() <= limits.maxPixels;
}

} // namespace

QSize ReaderImageSize(const QByteArray &bytes, const char *format)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    return AnnouncedBy(reader);
}

ImageReadResult ReadImageWithin(const QByteArray &bytes, const ImageReadLimits &limits,
                                QImage &image, const char *format, QSize *size)
{
    image = QImage();
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    const QSize announced = AnnouncedBy(reader);
    if (!announced.isValid() || announced.isEmpty())
        return ImageReadResult::Unknown;
    if (size)
        *size = announced;
    if (!Within(announced, limits))
        return ImageReadResult::TooLarge;
    image = reader.read();
    if (image.isNull())
        return ImageReadResult::Unreadable;
    // A reader whose decode disagrees with what it announced is held to the same limits.
    if (!Within(image.size(), limits)) {
        if (size)
            *size = image.size();
        image = QImage();
        return ImageReadResult::TooLarge;
    }
    return ImageReadResult::Ok;
}
