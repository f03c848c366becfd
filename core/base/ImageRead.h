#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QtGlobal>

// Encoded image bytes through Qt's readers, decoded only once the reader has told their size
// and that size is within the limits: Qt 5.15 decodes whatever size a file announces, and a
// reader that can't tell the size is not trusted to decode. A BMP's negative height (rows
// top-down) counts by its magnitude.
struct ImageReadLimits
{
    int maxSide = 0;
    qint64 maxPixels = 0;
};

enum class ImageReadResult { Ok, Unknown, TooLarge, Unreadable };

// The size Qt's reader announces for the bytes, invalid when it can't tell.
QSize ReaderImageSize(const QByteArray &bytes, const char *format = nullptr);

// Decodes into image (null unless Ok); size receives the announced size when known.
ImageReadResult ReadImageWithin(const QByteArray &bytes, const ImageReadLimits &limits,
                                QImage &image, const char *format = nullptr,
                                QSize *size = nullptr);
