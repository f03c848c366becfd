#pragma once

#include "core/geometry/PathRecords.h"

#include <QByteArray>
#include <QStringView>
#include <QVector>

#include <unordered_map>
#include <vector>

class Shape;
struct Point2;

// The runs of "V" and "P" elements of a "kxpt" shapes document (the clipboard's form),
// parsed from its bytes before the XML reader sees it: the reader then steps over one
// stand-in element per run, `<V KxRun="token.number"/>` followed by the run's line breaks so
// that line numbers stay as they were. Only runs in the exact layout the writer gives are
// lifted (vertices before prims, prims naming the run's own vertices); anything else is
// left to the reader. The token is random and absent from the document, so no typed text
// passes for a stand-in.
class PathElementRuns
{
public:
    // The document with its runs replaced; null (nothing lifted) when it has none, or a
    // comment, CDATA section or declaration whose text the scan could misread.
    QByteArray Lift(const QByteArray &document);
    // The lists behind a stand-in's value, once each; false for any other value.
    bool Take(QStringView value, QVector<Vert> &verts, QVector<Prim> &prims);

    struct Run
    {
        int offset = 0; // in the document
        int length = 0;
        int breaks = 0; // line breaks inside
        QVector<Vert> verts;
        QVector<Prim> prims;
        bool taken = false;
    };

private:
    QByteArray token;
    std::vector<Run> runs;
};

namespace shapesdocument {
// Fewest path elements (vertices, prims) of a "kxpt" shapes document whose shapes are
// formatted on several threads; tests move it.
extern int threadedFrom;
// Adds the tabs the writer writes for the tree, asked of its shapes (which may change them)
// in the order the writer asks them; a shapes document written with Project::tabsAhead set
// to them takes them as given.
void TabsAhead(Shape *shape, std::unordered_map<const Shape *, QVector<Point2>> &tabs);
// Whether a "kxpt" document of the list (paths and groups of them) is formatted on several
// threads, which ask the shapes' manual tabs flag after their tabs are worked out; the
// single writer asks it before.
bool FormsOnThreads(const std::vector<Shape *> &list);
} // namespace shapesdocument
