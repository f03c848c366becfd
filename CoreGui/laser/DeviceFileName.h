#pragma once

#include <QByteArray>

// Whether a file name (from the user or from a controller's own listing) can be pasted
// into a device command as one plain name: not empty, no "..", no path separators, no
// control characters (a line end would start a second command), no quote.
bool IsPlainDeviceFileName(const QByteArray &name);

// A path below a device folder ("system/lensdata.txt"): plain names joined by single "/".
bool IsPlainDevicePath(const QByteArray &path);
