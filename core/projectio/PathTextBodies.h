#pragma once

#include "core/shapes/PrimitiveArray.h"

#include <QByteArray>
#include <QChar>

#include <map>
#include <utility>
#include <vector>

// The texts of the path list elements of a project file, lifted out before the XML reader
// sees the file: the reader then steps over a short stand-in and the lists are parsed from
// the file's bytes. A stand-in is "#", a random token of this read, "." and the body's
// number, followed by the body's line breaks so that line numbers stay as they were; the
// token keeps text typed into a file from passing for a stand-in.
class PathTextBodies
{
public:
    // The file with every plain "<VertList>" and "<PrimList>" body replaced by its stand-in;
    // null (nothing lifted) when the file has no such body, or a CDATA section, whose text
    // the lifting could misread.
    QByteArray Lift(const QByteArray &file);
    // The body behind a stand-in text, once each; false when text is no stand-in of this
    // file or its body was taken already.
    bool Take(const QChar *text, int size, QByteArray &body);
    int Count() const { return int(spans.size()); }
    // The list of the generated prim form ("LineClosed" when closed, else "LineOpen") over m
    // vertices, made once per read: the paths of one read share its storage.
    const PrimitiveArray &GeneratedPrims(bool closed, int m);

private:
    std::map<std::pair<bool, int>, PrimitiveArray> generated;
    QByteArray source;
    QByteArray token;
    std::vector<std::pair<int, int>> spans; // offset, length in source
    std::vector<bool> taken;
};
