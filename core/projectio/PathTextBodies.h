#pragma once

#include "core/geometry/PathRecords.h"
#include "core/shapes/PrimitiveArray.h"

#include <QByteArray>
#include <QChar>
#include <QVector>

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
    // The vertex lists among the bodies parsed ahead, on several threads when there are
    // many; a few are left to be parsed as they are taken. Throws std::bad_alloc.
    void ParseVertListsAhead();
    // The body behind a stand-in text, once each; false when text is no stand-in of this
    // file or its body was taken already. index (when given) receives the body's number.
    bool Take(const QChar *text, int size, QByteArray &body, int *index = nullptr);
    // For a body parsed ahead: its vertices (as ParseVertList gives them) and whether its
    // text was good. False when the body was not parsed ahead.
    bool TakeParsedVerts(int index, QVector<Vert> &verts, bool &good);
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
    std::vector<bool> vertBodies; // the body is a "VertList"
    std::vector<QVector<Vert>> parsed; // by body, when parsed ahead
    std::vector<char> parsedState; // 0 not parsed, 1 good, 2 bad text
};
