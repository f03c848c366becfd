#pragma once

#include "core/fonts/KXFont.h"
#include "core/geometry/PathRecords.h"
#include "core/shapes/PathShape.h"

#include <QStringList>
#include <QVector>

#include <utility>

// Pieces shared by the text layout sources.
namespace TextLayoutSupport {

bool MirrorX();
bool MirrorY();
// Lines of a text split at "\n", empty lines kept.
QStringList SplitLines(const QString &text);
// Element j: the advance of the first j + 1 characters, in time linear in the text length
// (a system font measures each glyph within a window of its neighbours, which carries the
// kerning and shaping that a whole-prefix measurement would see).
QVector<qreal> PrefixAdvances(const TextFontF &measure, const QString &text);
// Appends copies of from's vertices and prims to the path (indices shifted).
void AppendPathLists(PathShape &to, const PathShape &from);

// Appends runs of lines and cubics to a path. New vertices carry the straight-vertex handles
// (power factor 1); a run whose last vertex lies exactly on its first is closed by index.
class PathBuilder
{
public:
    // The lists are moved out of the path and back by Finish, so that appending glyph by
    // glyph never copies what is already there.
    explicit PathBuilder(PathShape &path)
        : m_path(path), m_verts(std::move(path.verts.Writable())),
          m_prims(std::move(path.prims.Writable()))
    {
    }

    void MoveTo(const Point2 &p)
    {
        EndRun();
        m_runStart = m_verts.size();
        m_verts.append(Straight(p));
    }
    void LineTo(const Point2 &p)
    {
        if (m_runStart < 0)
            return MoveTo(p);
        m_verts.append(Straight(p));
        m_prims.append({PRIM_LINE, m_verts.size() - 2, m_verts.size() - 1});
    }
    void CubicTo(const Point2 &c1, const Point2 &c2, const Point2 &p)
    {
        if (m_runStart < 0)
            MoveTo(c1);
        m_verts.last().out = c1;
        Vert v = Straight(p);
        v.in = c2;
        m_verts.append(v);
        m_prims.append({PRIM_CUBIC, m_verts.size() - 2, m_verts.size() - 1});
    }
    // The handle of the last vertex towards the next cubic (warped lines set both ends).
    Vert &Last() { return m_verts.last(); }
    bool InRun() const { return m_runStart >= 0; }
    Point2 LastPoint() const { return m_verts.last().pos; }

    // Ends the open run and writes the lists back to the path.
    void Finish()
    {
        EndRun();
        m_path.verts.Writable() = std::move(m_verts);
        m_path.prims.Writable() = std::move(m_prims);
        m_path.stateFlags |= Shape::FormMarks;
    }

    void EndRun()
    {
        if (m_runStart < 0)
            return;
        const int last = m_verts.size() - 1;
        if (last > m_runStart && !m_prims.isEmpty() && m_prims.last().end == last
            && m_verts[last].pos.x == m_verts[m_runStart].pos.x
            && m_verts[last].pos.y == m_verts[m_runStart].pos.y) {
            m_verts[m_runStart].in = m_verts[last].in;
            m_verts.removeLast();
            m_prims.last().end = m_runStart;
        }
        m_runStart = -1;
    }

private:
    static Vert Straight(const Point2 &p)
    {
        Vert v;
        v.pos = p;
        v.out = Point2(1.0f, 0.0f);
        v.in = Point2(1.0f, 0.0f);
        return v;
    }

    PathShape &m_path;
    QVector<Vert> m_verts;
    QVector<Prim> m_prims;
    int m_runStart = -1;
};

} // namespace TextLayoutSupport
