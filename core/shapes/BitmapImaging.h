#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>

namespace cv { class Mat; }

// Image conversions used by the bitmap kind and the camera code.

// Decodes a one-bit uncompressed BMP (bottom-up rows) that the image library refuses.
// 0 success, 3 a kind it does not read, 4 malformed or too large.
int ReadMonochromeBmp(const QByteArray &bytes, QImage &image);

// 8-bit matrix (1 or 4 channels) into a Grayscale8 image, or an ARGB32 image with colour; a
// matrix whose channels do not match the flag is converted first (an unknown type: a null image).
void MatToQImage(const cv::Mat &mat, QImage &image, bool colour);

// A copy of a camera frame whose dots per metre on both axes are width / 2592 x 5800.
QImage CameraImageWithResolution(const QImage &frame);

// Image into an 8-bit matrix: one grey channel, or four channels (ARGB32, alpha 255) with
// colour; rotate turns it by 90 degrees first. size receives the (turned) width and height.
void QImageToMat(const QImage &image, cv::Mat &mat, QSize &size, bool colour, bool rotate);
