/*
 * Builds random shape trees from a seed, writes them as XML, reads that XML into a second project
 * and checks that both projects hold the same shapes. The generator draws from one seeded stream,
 * so a seed gives the same shapes in whichever case it is used, and it remembers the lists of
 * earlier paths so that later ones can reuse them. The test runs forty seeds through six pairings
 * of format version and pool sharing, and compares the bytes of a second write where both projects
 * share alike.
 */
#include "ShapeXmlSupport.h"

#include <QRandomGenerator>

namespace {

// Random shapes whose every number survives the 8-digit text form exactly.
class ShapeGenerator
{
public:
    explicit ShapeGenerator(quint32 seed) : rng(seed) {}

    // The caller owns the result until a project or group takes it. Pick(6) can give 5, which
    // makes a group; from depth 3 on, Pick(5) stops at 4, so the recursion ends there. Values 0
    // and 1 both give a path.
    Shape *Make(int depth, bool topLevel)
    {
        const int kind = Pick(depth < 3 ? 6 : 5);
        Shape *s = nullptr;
        switch (kind) {
        case 0:
        case 1: s = MakePathShape(); break;
        case 2: {
            auto *e = new EllipseShape;
            e->radiusX = Coord();
            e->radiusY = Coord();
            s = e;
            break;
        }
        case 3: {
            auto *r = new RectShape;
            r->halfWidth = Coord();
            r->halfHeight = Coord();
            r->cornerRadius = Coord();
            s = r;
            break;
        }
        case 4: {
            auto *p = new PolygonShape;
            p->radiusX = Coord();
            p->radiusY = Coord();
            p->sides = 3 + Pick(20);
            s = p;
            break;
        }
        default: {
            auto *g = new GroupShape;
            const int n = 1 + Pick(4);
            for (int i = 0; i < n; ++i)
                g->AddChild(Make(depth + 1, false), false);
            s = g;
            break;
        }
        }
        // Groups get a layer too, because ShapeDifference reports a shape without one even when
        // both sides lack it.
        s->cutSetting = CutSettingForLayer(Pick(32), false);
        // One shape in three draws a priority from -3 to 3; the rest keep 0.
        s->cutOrderPriority = Pick(3) == 0 ? Pick(7) - 3 : 0;
        s->powerScale = Pick(2) ? float(1 + Pick(200)) / 100.0f : 1.0f;
        // A child's lock is not written, so a locked child would read back unlocked and fail the
        // comparison.
        if (topLevel && Pick(4) == 0)
            s->SetLocked(true);
        if (Pick(2))
            s->xform = XForm(Coord(), Coord(), Coord(), Coord(), Coord(), Coord());
        // Groups are left out here as in ShapeDifference. The start vertex is 0 to 3 whatever the
        // length of the path, as only the number has to come back.
        if (s->Type() != Shape::Type_Group && Pick(3) == 0) {
            PathShape *outline = s->OutlinePath();
            outline->startVertex = Pick(4);
            outline->direction = Pick(3) - 1;
        }
        return s;
    }

private:
    int Pick(int n) { return int(rng.bounded(quint32(n))); }
    // Multiples of 1/16 below 10 000 in size: at most 8 significant digits.
    float Coord() { return float(int(rng.bounded(320000u)) - 160000) / 16.0f; }

    QVector<Vert> MakeVerts(int n)
    {
        QVector<Vert> verts(n);
        for (Vert &v : verts) {
            v.pos = Point2(Coord(), Coord());
            const int handles = Pick(3);
            // Two random coordinates would hardly ever give exactly (1, 0) or (0, 0), so these are
            // drawn outright, a third of the vertices each.
            v.out = handles == 0 ? Point2(1, 0) : handles == 1 ? Point2(0, 0)
                                                                : Point2(Coord(), Coord());
            v.in = Pick(2) ? Point2(1, 0) : Point2(Coord(), Coord());
            v.flag = quint8(Pick(2));
        }
        return verts;
    }

    // Needs m of at least 1 and returns at least one prim, with indices below m. For m = 4 the
    // closed form is 0-1, 1-2, 2-3, 3-0, and the open one lacks the last.
    QVector<Prim> MakePrims(int m)
    {
        QVector<Prim> prims;
        const int form = Pick(3);
        if (form < 2) { // closed or open polyline
            for (int i = 0; i + 1 < m; ++i)
                prims.append(Prim{PRIM_LINE, i, i + 1});
            if (form == 0 && m > 1)
                prims.append(Prim{PRIM_LINE, m - 1, 0});
        }
        // Reached by the third form and also by a polyline of a single vertex, which has no line
        // to draw. The ends are independent, so a prim may run backwards, repeat another or join a
        // vertex to itself.
        if (prims.isEmpty()) {
            const int n = 1 + Pick(2 * m);
            for (int i = 0; i < n; ++i)
                prims.append(Prim{Pick(2) ? PRIM_CUBIC : PRIM_LINE, Pick(m), Pick(m)});
        }
        return prims;
    }

    PathShape *MakePathShape()
    {
        auto *p = new PathShape;
        // Now and then a list that an earlier path already has, so that lists are shared.
        if (!madeVerts.isEmpty() && Pick(3) == 0) {
            const int k = Pick(madeVerts.size());
            p->verts = madeVerts[k];
            // New prims are made for the length of the reused vertex list, so their indices stay
            // within it.
            p->prims = Pick(2) ? madePrims[k] : MakePrims(madeVerts[k].size());
        } else {
            p->verts = MakeVerts(1 + Pick(30));
            p->prims = MakePrims(p->verts.size());
        }
        // Both lists grow together, for reused lists as well, so that index k names the vertices
        // and prims of one path.
        madeVerts.append(p->verts.Data());
        madePrims.append(p->prims.Data());
        return p;
    }

    QRandomGenerator rng;
    QVector<QVector<Vert>> madeVerts;
    QVector<QVector<Prim>> madePrims;
};

// Lists the shapes in project order; the project still owns them.
std::vector<Shape *> TopLevel(const Project &p)
{
    std::vector<Shape *> out;
    for (MinNode *n = p.shapes.head; n; n = n->next)
        out.push_back(static_cast<Shape *>(n));
    return out;
}

TEST_F(ShapeXmlTest, GeneratedShapesReadBackIdenticalInBothVersions)
{
    struct Case {
        int version;
        bool writeSharing, readSharing;
    };
    // Version 1 is also run with sharing on one side only, so what is written under one setting
    // must read correctly under the other.
    const Case cases[] = {{0, false, false}, {0, true, true},  {1, false, false},
                          {1, true, true},   {1, true, false}, {1, false, true}};
    for (quint32 seed = 1; seed <= 40; ++seed) {
        for (const Case &c : cases) {
            SCOPED_TRACE(testing::Message() << "seed " << seed << " version " << c.version
                                            << " sharing " << c.writeSharing << c.readSharing);
            Project original;
            original.SetPoolSharing(c.writeSharing);
            // A new generator for each case restarts the stream, so the six cases of a seed
            // compare the same eight shapes.
            ShapeGenerator gen(seed);
            for (int i = 0; i < 8; ++i)
                original.AddShape(gen.Make(0, true), true);
            const QByteArray xml = WriteShapesDoc(original, c.version);

            Project copy;
            copy.SetPoolSharing(c.readSharing);
            ASSERT_TRUE(ReadShapesDoc(copy, xml, c.version));
            EXPECT_TRUE(copy.loadWarnings.isEmpty()) << copy.loadWarnings.join('\n').toStdString();
            const std::vector<Shape *> a = TopLevel(original), b = TopLevel(copy);
            ASSERT_EQ(a.size(), b.size());
            for (size_t i = 0; i < a.size(); ++i)
                ASSERT_EQ(ShapeDifference(a[i], b[i]).toStdString(), "");
            // Writing what was read gives the same document.
            if (c.writeSharing == c.readSharing) {
                // The second write also shows differences in fields that ShapeDifference does not
                // look at. With unlike sharing settings only the shapes are compared, not the
                // bytes.
                EXPECT_EQ(WriteShapesDoc(copy, c.version), xml);
            }
        }
    }
}

} // namespace
