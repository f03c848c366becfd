#include "core/projectio/ShapesDocument.h"
#include "core/projectio/ShapesDocumentIoRuns.h"
#include "tests/core/projectio/ShapeXmlSupport.h"

#include "core/document/CurrentProject.h"
#include "core/shapes/RectShape.h"

#include <QFile>

#include <climits>
#include <cmath>

namespace {

// Empty when the file cannot be opened, which the test's check for an empty document turns into a
// failure.
QByteArray Fixture()
{
    QFile f(QStringLiteral(KX_TEST_DATA_DIR "/shapes_document.kxsel"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Reads document into p, with its runs lifted when runs is given; answers the warnings.
QStringList Read(Project &p, const QByteArray &document, PathElementRuns *runs)
{
    QByteArray bytes = document;
    if (runs) {
        // A null result means that the document was not lifted. It is then read as it stands, with
        // no runs attached to the project.
        const QByteArray lifted = runs->Lift(document);
        if (!lifted.isNull()) {
            bytes = lifted;
            p.xmlRead.elementRuns = runs;
        }
    }
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    p.ReadShapesDocument(buffer, false);
    // The project only borrows the runs, and in the test below they are destroyed before it, so
    // the pointer must not outlast the read.
    p.xmlRead.elementRuns = nullptr;
    return p.loadWarnings;
}

// One path of four vertices and three prims, with numbers in unusual forms: leading zeros,
// exponents, a minus zero and one too large for a float. The cases below edit it by exact text,
// line breaks and indentation included. A replacement that finds no match changes nothing and
// reports nothing, so a change here must be carried into those strings.
const char kSmall[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<KerfXpertShapes FormatVersion="0" MirrorX="False" MirrorY="False">
    <Shape Type="Path" CutIndex="1">
        <XForm>1 0 0 1 0 0</XForm>
        <V vx="0" vy="0"/>
        <V vx="40.5" vy="-0" c0x="1e39" c1y="2.5E+2"/>
        <V vx="007.25" vy="20" sm="3"/>
        <V vx="1" vy="2"/>
        <P T="L" p0="0" p1="1"/>
        <P T="B" p0="1" p1="2"/>
        <P p0="2" p1="3"/>
    </Shape>
</KerfXpertShapes>
)";

class ShapesDocumentRunsTest : public ShapeXmlTest
{
};

// The lists parsed from the bytes give the same shapes and warnings (with their lines) as
// the XML reader gives from the document as it is, whatever the document's layout.
TEST_F(ShapesDocumentRunsTest, LiftedRunsReadAsTheReaderReadsThem)
{
    const QByteArray small(kSmall);
    // Over a megabyte, which is scanned in stretches on several threads.
    const int shapeAt = small.indexOf("    <Shape ");
    const int shapeEnd = small.indexOf("</KerfXpertShapes>");
    QByteArray large = small.left(shapeAt);
    // Only whole shapes are appended, so the document stays well formed; it stops at the first
    // size of at least 3 MiB (3,145,728 bytes).
    while (large.size() < (3 << 20))
        large += small.mid(shapeAt, shapeEnd - shapeAt);
    large += small.mid(shapeEnd);
    // An insertion here lies at the far end of the large document, so one find in the last stretch
    // has to turn down the whole lift.
    const int lastXForm = large.lastIndexOf("<XForm>");
    const auto replaced = [&](const char *from, const char *to) {
        // Works on a copy, so the cases do not build on one another. The lambda returns by value,
        // so the reference that replace gives to this local is copied out.
        QByteArray d = small;
        return d.replace(from, to);
    };
    // The flag tells whether Lift should accept the document. Both reads must agree in either
    // case, also for malformed input: the one cut short ends right after "p0=" of the second prim.
    const struct
    {
        const char *name;
        QByteArray document;
        bool lifts;
    } cases[] = {
        {"the mixed selection", Fixture(), true},
        {"small", small, true},
        {"attributes out of order", replaced("<V vx=\"0\" vy=\"0\"/>", "<V vy=\"0\" vx=\"0\"/>"), true},
        {"prim before vertex", replaced("<V vx=\"1\" vy=\"2\"/>\n        <P T=\"L\" p0=\"0\" p1=\"1\"/>",
                                        "<P T=\"L\" p0=\"0\" p1=\"1\"/>\n        <V vx=\"1\" vy=\"2\"/>"), true},
        {"prim past the vertices", replaced("p0=\"2\" p1=\"3\"", "p0=\"2\" p1=\"9\""), true},
        {"negative prim index", replaced("p0=\"2\" p1=\"3\"", "p0=\"-1\" p1=\"3\""), true},
        {"odd numbers", replaced("vx=\"0\" vy=\"0\"", "vx=\".5\" vy=\"nan\""), true},
        {"past the float range", replaced("vx=\"0\" vy=\"0\"", "vx=\"1e39\" vy=\"-1e39\""), true},
        {"overlong integer", replaced("p0=\"2\"", "p0=\"99999999999\""), true},
        {"unknown prim kind", replaced("T=\"B\"", "T=\"Q\""), true},
        {"a typed stand-in", replaced("<V vx=\"0\" vy=\"0\"/>", "<V KxRun=\"abc.0\"/>"), true},
        {"line breaks of windows", QByteArray(small).replace("\n", "\r\n"), true},
        {"cut short in a run", small.left(small.indexOf("<P T=\"B\"") + 12), true},
        {"a comment", replaced("<XForm>", "<!-- <V vx=\"3\" vy=\"3\"/> --><XForm>"), false},
        {"a second declaration", replaced("<XForm>", "<?pi?><XForm>"), false},
        {"large", large, true},
        {"a comment in the last shape of a large document",
         QByteArray(large).insert(lastXForm, "<!-- x -->"), false},
        {"a declaration in the last shape of a large document",
         QByteArray(large).insert(lastXForm, "<?pi?>"), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.document.isEmpty());
        // Lifts apart from the read, since a refused lift makes Read fall back without a sign and
        // the comparison would then pass without testing any runs.
        PathElementRuns probe;
        EXPECT_EQ(!probe.Lift(c.document).isNull(), c.lifts);
        Project plain;
        Project lifted;
        PathElementRuns runs;
        const QStringList plainWarnings = Read(plain, c.document, nullptr);
        // Warnings name their lines, so this also fails if lifting shifts the line count.
        EXPECT_EQ(Read(lifted, c.document, &runs), plainWarnings);
        MinNode *a = plain.shapes.head;
        MinNode *b = lifted.shapes.head;
        // Stops at the end of the shorter list; the check after the loop then fails if the other
        // still has shapes.
        for (; a && b; a = a->next, b = b->next) {
            // An array read has no layer of its own: two plain reads differ there too.
            if (static_cast<Shape *>(a)->Type() != Shape::Type_Array) {
                EXPECT_EQ(ShapeDifference(static_cast<Shape *>(a), static_cast<Shape *>(b)), QString());
            }
        }
        EXPECT_TRUE(!a && !b) << "as many shapes";
    }
}

// A stand-in is taken once, and only with this read's token.
TEST_F(ShapesDocumentRunsTest, StandInsAreTakenOnce)
{
    PathElementRuns runs;
    const QByteArray lifted = runs.Lift(QByteArray(kSmall));
    ASSERT_FALSE(lifted.isNull());
    // Line breaks inside a lifted run are kept, which is what keeps the line numbers of later
    // warnings right.
    EXPECT_EQ(lifted.count('\n'), QByteArray(kSmall).count('\n'));
    // Seven is the length of the attribute's name, equals sign and opening quote, so the value
    // starts here and runs to the next quote.
    const int at = lifted.indexOf("KxRun=\"") + 7;
    const QString value = QString::fromLatin1(lifted.mid(at, lifted.indexOf('"', at) - at));
    QVector<Vert> verts;
    QVector<Prim> prims;
    // A foreign token and the right value with one character added are both refused, and neither
    // attempt uses up the run, as the take that follows succeeds.
    EXPECT_FALSE(runs.Take(QStringLiteral("x.0"), verts, prims));
    EXPECT_FALSE(runs.Take(QString(value).append(QLatin1Char('1')), verts, prims));
    ASSERT_TRUE(runs.Take(value, verts, prims));
    EXPECT_EQ(verts.size(), 4);
    EXPECT_EQ(prims.size(), 3);
    EXPECT_EQ(verts[1].out.x, 0.0f); // past the float range
    EXPECT_EQ(verts[1].in.y, 250.0f);
    // The document has sm="3" here, which arrives as a flag of 1.
    EXPECT_EQ(verts[2].flag, 1);
    // The second take fails and leaves the lists passed in as they were, still with four vertices.
    EXPECT_FALSE(runs.Take(value, verts, prims));
    EXPECT_EQ(verts.size(), 4);
}

// The shapes formatted on several threads and joined give the bytes of one writer: rings,
// groups of them, other kinds between, manual tabs, a locked shape, empty groups; and a
// selection with nothing to write closes its root the same way.
TEST_F(ShapesDocumentRunsTest, ThreadedFormattingGivesTheBytesOfOneWriter)
{
    Project src;
    CurrentProject() = &src;
    CutSetting *c1 = CutSettingForLayer(1, false);
    // Needs n of at least 3, as vertices 1 and 2 are changed below. Prims 0, 3, 6 and so on are
    // curves and the others lines, so both kinds alternate within one run.
    const auto ring = [&](float cx, int n) {
        QVector<Vert> verts;
        QVector<Prim> prims;
        for (int k = 0; k < n; ++k) {
            const float a = float(2 * M_PI) * k / n;
            Vert v;
            v.pos = Point2(cx + std::cos(a), std::sin(a) * 0.75f);
            v.out = v.in = Point2(1.0f, 0.0f);
            verts.append(v);
            prims.append(Prim{k % 3 ? PRIM_LINE : PRIM_CUBIC, k, (k + 1) % n});
        }
        verts[1].flag = 1;
        verts[2].out = Point2(0.5f, -0.25f);
        return MakePath(c1, verts, prims);
    };
    std::vector<Shape *> selection;
    const auto add = [&](Shape *s) {
        src.AddShape(s, true);
        selection.push_back(s);
    };
    for (int i = 0; i < 300; ++i) {
        // Of the 300 shapes, 8 are rectangles, 13 groups of two rings, 6 empty groups and 273
        // single rings of 20 to 69 vertices. The remainders do not coincide below 300, so the
        // order of the branches takes no shape from a later one.
        if (i % 37 == 5) {
            auto *rect = new RectShape;
            rect->cutSetting = c1;
            rect->halfWidth = 2 + i;
            rect->halfHeight = 1;
            add(rect);
        } else if (i % 23 == 7) {
            auto *group = new GroupShape;
            group->cutSetting = c1;
            group->AddChild(ring(float(i), 40), false);
            group->AddChild(ring(float(i) + 0.5f, 9), false);
            add(group);
        } else if (i % 53 == 11) {
            auto *group = new GroupShape; // nothing to write
            group->cutSetting = c1;
            add(group);
        } else {
            PathShape *path = ring(float(i), 20 + i % 50);
            // The tabs lie on the ring itself: the first on vertex 0, the second at its top.
            // Multiples of 35 that are rings get both tabs and a lock.
            if (i % 5 == 0)
                path->SetTabs({Point2(float(i) + 1, 0), Point2(float(i), 0.75f)}, true);
            if (i % 7 == 0)
                path->SetLocked(true);
            add(path);
        }
    }
    auto *empty = new GroupShape;
    src.AddShape(empty, true);
    const int kept = shapesdocument::threadedFrom;
    // The threshold is shared by the whole program, so it is put back after each write. A value of
    // 1 sends even a single shape to the threaded form, and INT_MAX keeps this selection with the
    // single writer.
    const auto write = [&](const std::vector<Shape *> &list, int threadedFrom) {
        shapesdocument::threadedFrom = threadedFrom;
        const QByteArray bytes = WriteShapesDocumentBytes(src, list);
        shapesdocument::threadedFrom = kept;
        return bytes;
    };
    const QByteArray threaded = write(selection, 1);
    const QByteArray one = write(selection, INT_MAX);
    // Two writers that both left out tabs or locks would still agree, so their presence is checked
    // by itself.
    EXPECT_TRUE(one.contains("<Tabs>"));
    EXPECT_TRUE(one.contains("Locked=\"1\""));
    // The last shape, i = 299, is a ring, so the document ends with its closing tag and then the
    // root's.
    EXPECT_TRUE(one.endsWith("    </Shape>\n</KerfXpertShapes>\n"));
    ASSERT_EQ(threaded.size(), one.size());
    // Compared as a condition, so that a mismatch does not print both documents in full.
    EXPECT_TRUE(threaded == one);
    // The list has two entries, so it reaches the threaded form at a threshold of 1 although
    // neither writes anything. The root must then come out as one self-closed element.
    const std::vector<Shape *> nothing{empty, empty};
    EXPECT_EQ(write(nothing, 1), write(nothing, INT_MAX));
    EXPECT_TRUE(write(nothing, 1).contains("MirrorY=\"False\"/>"));
    // The project is local to this test, so the global pointer has to let go of it before it is
    // destroyed.
    CurrentProject() = nullptr;
}

} // namespace
