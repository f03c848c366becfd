#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>

namespace cv { class Mat; }

// Image conversions used by the bitmap kind and the camera code.

// Largest raster accepted from outside data, checked on the header before decoding and on
// the decoded image after.
constexpr int kMaxImageSide = 32767;
constexpr qint64 kMaxImagePixels = qint64(1) << 28;

// True when neither side exceeds kMaxImageSide and the pixel count kMaxImagePixels.
bool ImageSizeAllowed(const QSize &size);

// The size the file's header announces (BMP read here, top-down ones too; other formats
// through the image reader); invalid when the header does not tell.
QSize AnnouncedImageSize(const QByteArray &bytes);

// Dots per metre the file itself holds: the BMP info header, the PNG pHYs chunk (metres),
// the JPEG JFIF density (inches or centimetres). 0 where it holds none.
void StoredDotsPerMetre(const QByteArray &bytes, int &dpmX, int &dpmY);

enum class ImageDecodeResult { Ok, NotAnImage, TooLarge };

// Decodes encoded image bytes. Sizes beyond the limits are refused before decoding (from
// the header) and after; monoBmpFallback tries ReadMonochromeBmp on "BM" data the image
// library refuses. The image's resolution is what the file holds; without one (or below
// 50 dots per metre on an axis) 2834 dots per metre. size receives the announced or
// decoded size of a refused image.
ImageDecodeResult DecodeImageBytes(const QByteArray &bytes, QImage &image, bool monoBmpFallback,
                                   QSize *size = nullptr);

// Decodes a one-bit uncompressed BMP (bottom-up rows) that the image library refuses.
// 0 success, 3 a kind it does not read, 4 malformed or too large.
int ReadMonochromeBmp(const QByteArray &bytes, QImage &image);

// 8-bit matrix (1 or 4 channels) into a Grayscale8 image, or an ARGB32 image with colour; a
// matrix whose channels do not match the flag is converted first (an unknown type: a null image).
void MatToQImage(const cv::Mat &mat, QImage &image, bool colour);

// Image into an 8-bit matrix: one grey channel, or four channels (ARGB32, alpha 255) with
// colour; rotate turns it by 90 degrees first. size receives the (turned) width and height.
void QImageToMat(const QImage &image, cv::Mat &mat, QSize &size, bool colour, bool rotate);
