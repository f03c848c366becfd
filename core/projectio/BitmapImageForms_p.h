#pragma once

// Internal: how the XML and JSON shape forms store a bitmap's image ("SourceHash", "Data")
// and get it back.

#include <QByteArray>
#include <QString>

class BitmapShape;
class Project;

namespace shapeforms {

// What a bitmap writes of its image: "SourceHash" when sourceHash is not empty, "Data" (the
// base64 of data, empty for a bitmap without an image) when hasData. An image numbered for
// this save is stored with its first bitmap only (from format version 1).
struct BitmapImageKeys
{
    QString sourceHash;
    bool hasData = false;
    QByteArray data;
};
BitmapImageKeys BitmapImageToWrite(BitmapShape &b, Project &project, int formatVersion);

enum class BitmapImageRead { Loaded, Missing, Drop };

// Gets the image back: decoded from "Data" (null: absent), loaded from a "File" path that is
// not empty for an empty "Data", or attached through "SourceHash" (null: absent) to an image an earlier bitmap of the
// file mapped. Missing: the bitmap stays without an image; Drop: the file named an image the
// registry lost, and the shape is discarded.
BitmapImageRead ReadBitmapImage(BitmapShape &b, Project &project, const QByteArray *data,
                                const QString *sourceHash);

} // namespace shapeforms
