/*
 * Checks the text forms of path data and the XML reading and writing of shapes. The first two
 * tests call the number and list codecs directly, holding them against the standard conversions
 * and against hand-written tokens. The later tests go through a fixture whose ReadShapesDoc fills
 * a Project from bytes and whose WriteShapesDoc turns one back into bytes, with a format version
 * as the last argument: 0 spells paths as V and P elements, 1 as VertList and PrimList texts.
 * Reading problems are collected in the project's loadWarnings, and layer settings are compared
 * with the fixture's tables. Several tests write a project and read the result into a second one,
 * with pool sharing on and off.
 */
#include "ShapeXmlSupport.h"

#include "core/projectio/PathDataText.h"

#include <QRandomGenerator>

#include <charconv>
#include <cmath>
#include <cstring>
#include <functional>

namespace {

QByteArray Doc(const QByteArray &body)
{
    return "<?xml version=\"1.0\"?>\n<Root>\n" + body + "\n</Root>\n";
}

// The cast is unchecked, so callers must already know that the shape is a path.
PathShape *AsPath(Shape *s) { return static_cast<PathShape *>(s); }

// The 8-digit form agrees with the C library's g conversion for every kind of float, and
// the short-number reader with the full decimal conversion.
TEST(PathDataText, EightDigitFormMatchesTheGConversionAndReadsBack)
{
    // A fixed seed gives the same values on each run, so a failure can be repeated.
    QRandomGenerator rng(7);
    // Hand-picked values near the places where the form changes. With 8 digits, 99999992 still
    // fits as a plain number, while 1e8 has exponent 8 and becomes 1e+08. 1e-40 is a denormal and
    // 3.4e38 lies close to the largest float.
    std::vector<float> values = {0.1f, 25.0f, 1.2345679e9f, 99999.995f, 9.9999999f, 1e-4f,
                                 0.00099999999f, 99999992.0f, 1e8f, 1e-5f, 3.4e38f, 1e-40f,
                                 -0.5f, 123456.78f, 0.3f};
    for (int i = 0; i < 200000; ++i) {
        // Random bit patterns reach every exponent and both signs, which a uniform range would
        // hardly do. Patterns that are infinite or NaN are left out, since the comparisons below
        // are for finite numbers.
        quint32 bits = rng.generate();
        float f;
        std::memcpy(&f, &bits, 4);
        if (std::isfinite(f))
            values.push_back(f);
        // and values in the range that geometry uses
        values.push_back(float(rng.generateDouble() * 2000 - 1000) * float(std::pow(10, int(rng.bounded(9u)) - 4)));
    }
    for (float f : values) {
        char expected[40];
        // to_chars writes no terminating zero, so the length of the expected text has to come from
        // the returned pointer.
        const auto r = std::to_chars(expected, expected + sizeof expected, double(f),
                                     std::chars_format::general, 8);
        const QByteArray text = FormatG(f, 8);
        ASSERT_EQ(text, QByteArray(expected, int(r.ptr - expected))) << std::scientific << double(f);
        // and reads back as the full decimal conversion reads it
        double full = 0;
        // Both readers must give the identical double, without any tolerance; agreement after
        // rounding to float would not be enough.
        std::from_chars(text.begin(), text.end(), full);
        ASSERT_EQ(ParseDecimal(text.begin(), text.end()), full) << text.constData();
        if (values.size() % 7 == 0) { // and the vertex-list reader agrees
            QVector<Vert> v;
            ASSERT_TRUE(ParseVertList("V" + text + " " + text, v));
            ASSERT_EQ(v.size(), 1);
            ASSERT_EQ(v[0].pos.x, float(full)) << text.constData();
        }
    }
}

TEST(PathDataText, NumbersAndCompactLists)
{
    // As a double, 0.1f is 0.10000000149..., and eight significant digits round that back to 0.1.
    // The shorter text therefore loses nothing that a float can hold here.
    EXPECT_EQ(FormatG(double(0.1f), 8), "0.1");
    EXPECT_EQ(FormatG(25, 8), "25");
    EXPECT_EQ(FormatG(double(1.2345679e9f), 8), "1.2345679e+09");
    EXPECT_EQ(FormatG(double(0.25f) * 100, 6), "25");

    struct Dec {
        const char *text;
        double value;
        // Tells whether a number was found, not whether it is finite: 1e999 gives HUGE_VAL with ok
        // true, while abc and nan give 0 with ok false.
        bool ok;
    } decimals[] = {{" +12.5", 12.5, true}, {"-1e3", -1000, true}, {".5", 0.5, true},
                    {"abc", 0, false},      {"nan", 0, false},    {"1e999", HUGE_VAL, true}};
    for (const Dec &d : decimals) {
        bool ok = false;
        const QByteArray t(d.text);
        EXPECT_EQ(ParseDecimal(t.begin(), t.end(), &ok), d.value) << d.text;
        EXPECT_EQ(ok, d.ok) << d.text;
    }

    // Written forms of the prim list.
    struct PrimCase {
        QVector<Prim> prims;
        int verts;
        const char *text;
        // Number of prims the text yields for that many vertices. LineClosed over 4 gives 4, the
        // last one leading back to the start; LineOpen over 4 gives 3. In the last row an empty
        // list is written as LineOpen, so 2 prims come back instead of none.
        int readBack;
    } cases[] = {
        {ClosedLines(4), 4, "LineClosed", 4},
        {{{PRIM_LINE, 0, 1}, {PRIM_LINE, 1, 2}, {PRIM_LINE, 2, 3}}, 4, "LineOpen", 3},
        {{{PRIM_LINE, 0, 1}, {PRIM_CUBIC, 1, 2}}, 3, "L0 1B1 2", 2},
        {{{PRIM_LINE, 1, 2}, {PRIM_LINE, 0, 1}}, 3, "L1 2L0 1", 2},
        {{{PRIM_LINE, 0, 1}, {PRIM_LINE, 1, 2}}, 4, "L0 1L1 2", 2}, // leaves a vertex out
        {{}, 3, "LineOpen", 2}, // never written: paths without prims are passed over
    };
    for (const PrimCase &c : cases) {
        QByteArray text;
        AppendPrimListText(text, c.prims, c.verts);
        EXPECT_EQ(text, c.text);
        QVector<Prim> back;
        ASSERT_TRUE(ParsePrimList(text, c.verts, back));
        EXPECT_EQ(back.size(), c.readBack) << c.text;
    }

    QVector<Vert> verts;
    ASSERT_TRUE(ParseVertList("V1 2V3 4S", verts));
    ASSERT_EQ(verts.size(), 2);
    EXPECT_EQ(verts[1].pos, Point2(3, 4));
    // The S after the second vertex's coordinates sets the flag on that vertex.
    EXPECT_EQ(verts[1].flag, 1);
    EXPECT_EQ(verts[0].out, Point2(0, 0)); // handles default to 0 in this form
    verts.clear();
    // Blanks after the V are allowed, and c1y sets only the y part of the incoming handle, so x
    // stays 0.
    ASSERT_TRUE(ParseVertList("V 1 2c1y-5", verts));
    ASSERT_EQ(verts.size(), 1);
    EXPECT_EQ(verts[0].pos, Point2(1, 2));
    EXPECT_EQ(verts[0].in, Point2(0, -5));

    // Odd tokens read as the decimal conversion reads the whole token.
    for (const char *token : {"1e5x", "--1", "1.2.3", "+.5", "5.", "-0", "1e", "1e+", ".e1",
                              "00000000000000000000001.5", "12345678901234567890123", "1e-400",
                              "\t7", "0x10", "1E2", "1e39", "-1e300"}) {
        QVector<Vert> v;
        const QByteArray t(token);
        ASSERT_TRUE(ParseVertList("V" + t + " 0", v)) << token;
        ASSERT_EQ(v.size(), 1) << token;
        const float expected = float(ParseDecimal(t.begin(), t.end()));
        // A value can be finite as a double and still too large for a float: 1e39 and -1e300 are
        // expected as 0, not as infinity.
        EXPECT_EQ(v[0].pos.x, std::isfinite(expected) ? expected : 0.0f) << token;
    }

    // A number token longer than the scanner's buffer is an error, not an overflow.
    const QByteArray huge = "V" + QByteArray(40, '7') + " 1";
    // Emptied first, so that the check after the failing call sees only what that call leaves
    // behind.
    verts.clear();
    EXPECT_FALSE(ParseVertList(huge, verts));
    EXPECT_TRUE(verts.isEmpty());
    QVector<Prim> prims;
    EXPECT_FALSE(ParsePrimList("L0 " + QByteArray(40, '1'), 4, prims));
    int dropped = 0;
    // With 4 vertices the valid indices are 0 to 3. L0 1 is kept, L0 9 is past the end and B-1 2
    // starts below 0, so one prim remains and two are counted as dropped. Bad indices do not make
    // the call fail, unlike an overlong number.
    EXPECT_TRUE(ParsePrimList("L0 1L0 9B-1 2", 4, prims, &dropped));
    EXPECT_EQ(prims.size(), 1);
    EXPECT_EQ(dropped, 2);
}

// One document body with the expected outcome of reading it. Children of groups do not count
// towards shapes, which is why 5000 nested groups still expect 1.
struct ElementCase {
    const char *what;
    int version;
    QByteArray body;
    int shapes;      // top-level shapes read
    QString warning; // a fragment of every expected warning, empty for none
    // Closer look at the project, run only when the shape count is as expected; nullptr where the
    // count and the warnings say enough.
    std::function<void(Project &, LayerTables &)> check;
};

TEST_F(ShapeXmlTest, ElementCases)
{
    // Three vertices joined by two lines in the version 0 form, so the only valid indices are 0 to
    // 2. The case that adds a prim to vertex 3 relies on that.
    const QByteArray square0 =
        "<V vx=\"0\" vy=\"0\"/><V vx=\"10\" vy=\"0\"/><V vx=\"10\" vy=\"10\"/>"
        "<P T=\"L\" p0=\"0\" p1=\"1\"/><P T=\"L\" p0=\"1\" p1=\"2\"/>";
    const auto first = [](Project &p) { return p.FirstShape(); };
    // A path that lacks a usable list is dropped with a warning, while a single bad prim leaves
    // the path in place. In the case of the shared prim list, LineClosed over 4 vertices gives
    // indices up to 3; the second path has only 2 vertices and is refused, so 1 of 2 shapes
    // remains.
    const ElementCase cases[] = {
        {"no type is an empty group", 0, "<Shape/>", 1, "",
         [&](Project &p, LayerTables &) { EXPECT_EQ(first(p)->Type(), Shape::Type_Group); }},
        {"unknown kind warns and reading goes on", 0,
         "<Shape Type=\"Spline\"><XForm>1 0 0 1 0 0</XForm></Shape>\n"
         "<Shape Type=\"Ellipse\" Rx=\"3\" Ry=\"4\"/>",
         1, "bad shape type Spline in file at line 3", nullptr},
        {"layer below 0", 0, "<Shape Type=\"Ellipse\" CutIndex=\"-3\"/>", 1, "",
         [](Project &p, LayerTables &t) { EXPECT_EQ(p.FirstShape()->cutSetting, t.vectorCuts[0]); }},
        {"layer 32 maps to 30", 0, "<Shape Type=\"Ellipse\" CutIndex=\"32\"/>", 1, "",
         [](Project &p, LayerTables &t) { EXPECT_EQ(p.FirstShape()->cutSetting, t.vectorCuts[30]); }},
        {"layer 45 maps to 31", 0, "<Shape Type=\"Rect\" CutIndex=\"45\"/>", 1, "",
         [](Project &p, LayerTables &t) { EXPECT_EQ(p.FirstShape()->cutSetting, t.vectorCuts[31]); }},
        {"CutIndex wins over LayerIndex", 0,
         "<Shape Type=\"Rect\" CutIndex=\"3\" LayerIndex=\"7\"/><Shape Type=\"Rect\" LayerIndex=\"7\"/>",
         2, "",
         [](Project &p, LayerTables &t) {
             // The first shape carries both attributes, 3 and 7, and must take 3. The second has
             // LayerIndex alone, which is then used.
             EXPECT_EQ(p.FirstShape()->cutSetting, t.vectorCuts[3]);
             EXPECT_EQ(p.LastShape()->cutSetting, t.vectorCuts[7]);
         }},
        {"legacy layer element is mapped like the attribute", 0,
         "<Shape Type=\"Rect\"><CutIndex Value=\"32\"/></Shape>", 1, "",
         [](Project &p, LayerTables &t) { EXPECT_EQ(p.FirstShape()->cutSetting, t.vectorCuts[30]); }},
        {"power scale, lock, rectangle size", 0,
         "<Shape Type=\"Rect\" PowerScale=\"50\" Locked=\"1\" W=\"20\" H=\"10\" Cr=\"abc\"/>", 1, "",
         [](Project &p, LayerTables &) {
             auto *r = static_cast<RectShape *>(p.FirstShape());
             // PowerScale is a percentage in the file and a fraction in the shape: 50 becomes 0.5.
             // Width and height are stored as halves, and the unreadable corner radius becomes 0.
             EXPECT_EQ(r->powerScale, 0.5f);
             EXPECT_TRUE(r->IsLocked());
             EXPECT_EQ(r->halfWidth, 10.0f);
             EXPECT_EQ(r->halfHeight, 5.0f);
             EXPECT_EQ(r->cornerRadius, 0.0f);
         }},
        {"lock of a child is ignored, empty power scale is absent", 0,
         "<Shape Type=\"Group\"><Children><Shape Type=\"Ellipse\" Locked=\"1\" PowerScale=\"\"/>"
         "<Unknown/></Children></Shape>",
         1, "",
         [](Project &p, LayerTables &) {
             auto *child = static_cast<GroupShape *>(p.FirstShape())->FirstChild();
             ASSERT_NE(child, nullptr);
             EXPECT_FALSE(child->IsLocked());
             // An empty attribute leaves the default of 1. This differs from a present but
             // unreadable one such as nan, which reads as 0.
             EXPECT_EQ(child->powerScale, 1.0f);
         }},
        {"transform texts", 0,
         "<Shape Type=\"Ellipse\"><XForm>2 0 0 2 10 20</XForm></Shape>"
         "<Shape Type=\"Ellipse\"><XForm>3 4</XForm></Shape>"
         "<Shape Type=\"Ellipse\"><XForm>1  0 0 1 5</XForm></Shape>",
         3, "",
         [](Project &p, LayerTables &) {
             Shape *a = p.FirstShape();
             Shape *b = static_cast<Shape *>(a->next);
             EXPECT_EQ(a->xform, XForm(2, 0, 0, 2, 10, 20));
             // Two numbers replace only the first two entries; the other four keep their identity
             // values 0, 1, 0, 0.
             EXPECT_EQ(b->xform, XForm(3, 4, 0, 1, 0, 0));
             // The double blank makes an empty field that counts as 0 and moves the rest along:
             // the fields are 1, empty, 0, 0, 1, 5, so the 5 lands in the last place.
             EXPECT_EQ(p.LastShape()->xform, XForm(1, 0, 0, 0, 1, 5));
         }},
        {"numbers past the float range read as 0, as unreadable ones do", 0,
         "<Shape Type=\"Ellipse\" Rx=\"1e39\" Ry=\"inf\" PowerScale=\"nan\">"
         "<XForm>nan 0 0 1e40 -inf 5</XForm><Tabs>inf,1 2,-1e39</Tabs></Shape>"
         "<Shape Type=\"Rect\" W=\"-inf\" H=\"4\" Cr=\"1e300\"/>",
         2, "",
         [](Project &p, LayerTables &) {
             auto *e = static_cast<EllipseShape *>(p.FirstShape());
             EXPECT_EQ(e->radiusX, 0.0f);
             EXPECT_EQ(e->radiusY, 0.0f);
             EXPECT_EQ(e->powerScale, 0.0f);
             // Each unusable field becomes 0 on its own and keeps its place, so the final 5 is
             // still the sixth entry.
             EXPECT_EQ(e->xform, XForm(0, 0, 0, 0, 0, 5));
             // The same holds inside a pair: inf,1 gives (0, 1) and 2,-1e39 gives (2, 0), with no
             // point dropped.
             EXPECT_EQ(e->tabs, (QVector<Point2>{{0, 1}, {2, 0}}));
             auto *r = static_cast<RectShape *>(p.LastShape());
             EXPECT_EQ(r->halfWidth, 0.0f);
             EXPECT_EQ(r->cornerRadius, 0.0f);
         }},
        {"unexpected elements inside keys are passed over", 0,
         "<Shape Type=\"Ellipse\"><XForm>2 0 0 2 0 0<Note/></XForm><Tabs><b/>1,2</Tabs></Shape>"
         "<Shape Type=\"Ellipse\"/>",
         2, "",
         [](Project &p, LayerTables &) { EXPECT_EQ(p.FirstShape()->xform, XForm(2, 0, 0, 2, 0, 0)); }},
        {"tabs text", 0, "<Shape Type=\"Ellipse\" Rx=\"5\" Ry=\"5\"><Tabs>1,2 3,4 5</Tabs></Shape>",
         1, "",
         [](Project &p, LayerTables &) {
             // The last token, 5, has no comma and so makes no point.
             EXPECT_EQ(p.FirstShape()->tabs, (QVector<Point2>{{1, 2}, {3, 4}}));
             EXPECT_TRUE(p.FirstShape()->editFlags & Shape::Edit_TabsAManual);
         }},
        {"form 0 path", 0, "<Shape Type=\"Path\" StartV=\"1\">" + square0 + "</Shape>", 1, "",
         [](Project &p, LayerTables &) {
             PathShape *path = AsPath(p.FirstShape());
             EXPECT_EQ(path->verts.size(), 3);
             // Version 0 leaves out handles with their default value, so a vertex without handle
             // attributes gets (1, 0) here, not the (0, 0) that a version 1 list gives.
             EXPECT_EQ(path->verts[0].out, Point2(1, 0));
             EXPECT_EQ(path->prims.size(), 2);
             EXPECT_EQ(path->startVertex, 1);
         }},
        {"prim naming a vertex not yet read", 0,
         "<Shape Type=\"Path\"><P p0=\"0\" p1=\"1\"/>" + square0 + "<P p0=\"0\" p1=\"3\"/></Shape>",
         1, "Error: prim uses bad vert index (line", nullptr},
        {"form 1 shorthand", 1,
         "<Shape Type=\"Path\"><VertList>V0 0V10 0V10 10</VertList><PrimList>LineClosed</PrimList></Shape>",
         1, "",
         [](Project &p, LayerTables &) { EXPECT_EQ(AsPath(p.FirstShape())->prims.size(), 3); }},
        {"list out of order", 1,
         "<Shape Type=\"Path\"><PrimList>LineClosed</PrimList><VertList>V0 0V10 0</VertList></Shape>",
         0, "dropped", nullptr},
        {"bad prim in a list", 1,
         "<Shape Type=\"Path\"><VertList>V0 0V10 0</VertList><PrimList>L0 1L1 5</PrimList></Shape>",
         1, "Error: prim uses bad vert index", nullptr},
        {"overlong number", 1,
         "<Shape Type=\"Path\"><VertList>V0 0V1000000000000000000000000000000000000000 0</VertList>"
         "<PrimList>LineOpen</PrimList></Shape>",
         0, "bad number in path data", nullptr},
        {"shared list never defined", 1,
         "<Shape Type=\"Path\" VertID=\"4\"><PrimList>LineOpen</PrimList></Shape>", 0,
         "shared vertex list 4 not defined", nullptr},
        {"shared list defined later", 1,
         "<Shape Type=\"Path\" VertID=\"0\" PrimID=\"0\"/>"
         "<Shape Type=\"Path\" VertID=\"0\" PrimID=\"0\"><VertList>V0 0V1 1</VertList>"
         "<PrimList>LineOpen</PrimList></Shape>",
         1, "shared vertex list 0 not defined", nullptr},
        {"shared prim list of a longer path fails the index check", 1,
         "<Shape Type=\"Path\" PrimID=\"2\"><VertList>V0 0V1 0V1 1V0 1</VertList>"
         "<PrimList>LineClosed</PrimList></Shape>"
         "<Shape Type=\"Path\" PrimID=\"2\"><VertList>V0 0V1 1</VertList></Shape>",
         1, "Error: prim uses bad vert index", nullptr},
        {"huge polygon side count", 0, "<Shape Type=\"Polygon\" Rx=\"5\" Ry=\"5\" N=\"2147483647\"/>",
         1, "",
         [](Project &p, LayerTables &) {
             EXPECT_LE(p.FirstShape()->OutlinePath()->verts.size(), 100000); // the builder caps it
         }},
        {"groups nested beyond any design", 0,
         QByteArray("<Shape Type=\"Group\"><Children>").repeated(5000)
             + "<Shape Type=\"Ellipse\"/>"
             + QByteArray("</Children></Shape>").repeated(5000),
         1, "groups nested too deeply", nullptr},
        {"unknown format version reads no children", 7,
         "<Shape Type=\"Ellipse\"><XForm>2 0 0 2 0 0</XForm></Shape>", 1, "",
         [](Project &p, LayerTables &) { EXPECT_EQ(p.FirstShape()->xform, XForm()); }},
    };
    for (const ElementCase &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case is read with pool sharing off and on, and the result must be the same both
        // times.
        for (bool sharing : {false, true}) {
            Project p;
            p.SetPoolSharing(sharing);
            // Reading succeeds even in the cases with warnings: a bad shape or prim costs that
            // item, not the document.
            EXPECT_TRUE(ReadShapesDoc(p, Doc(c.body), c.version));
            EXPECT_EQ(p.shapes.count, c.shapes);
            if (c.warning.isEmpty()) {
                EXPECT_TRUE(p.loadWarnings.isEmpty()) << p.loadWarnings.join('\n').toStdString();
            } else {
                ASSERT_FALSE(p.loadWarnings.isEmpty());
                // Every warning has to contain the fragment, so an unrelated extra warning fails
                // the case too.
                for (const QString &w : p.loadWarnings)
                    EXPECT_TRUE(w.contains(c.warning)) << w.toStdString();
            }
            // EXPECT_EQ does not stop the test, so the count is checked again here; the checks
            // cast and dereference shapes that might otherwise not be there.
            if (c.check && p.shapes.count == c.shapes)
                c.check(p, tables);
        }
    }
}

TEST_F(ShapeXmlTest, BitmapsTakeImageSettingsAndArraysNone)
{
    Project p;
    ReadShapesDoc(p, Doc("<Shape Type=\"Bitmap\" CutIndex=\"31\"/><Shape Type=\"Bitmap\" CutIndex=\"4\"/>"
                         "<Shape Type=\"Bitmap\"><LayerIndex Value=\"6\"/></Shape>"),
                  0);
    // Bitmaps without images are kept until their own keys are read; only the layer matters.
    std::vector<Shape *> read;
    for (MinNode *n = p.shapes.head; n; n = n->next)
        read.push_back(static_cast<Shape *>(n));
    // Has to stop the test on failure, because the lines below index all three entries.
    ASSERT_EQ(read.size(), 3u);
    // For a bitmap, layer 31 maps to image setting 0, while other numbers such as 4 are taken as
    // they are. The third bitmap shows that the legacy element picks from the image table too.
    EXPECT_EQ(read[0]->cutSetting, tables.imageCuts[0]);
    EXPECT_EQ(read[1]->cutSetting, tables.imageCuts[4]);
    EXPECT_EQ(read[2]->cutSetting, tables.imageCuts[6]);
}

TEST_F(ShapeXmlTest, SharedListsAreWrittenOnceAndShareStorageWhenRead)
{
    Project p;
    p.SetPoolSharing(true);
    const QVector<Vert> square = Verts({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    // Three paths with equal contents, followed by one that matches none of them, so both a shared
    // and a lone list get written.
    for (int i = 0; i < 3; ++i)
        p.AddShape(MakePath(CutSettingForLayer(0, false), square, ClosedLines(4)), true);
    p.AddShape(MakePath(CutSettingForLayer(1, false), Verts({{5, 5}, {6, 6}}),
                        {{PRIM_LINE, 0, 1}}),
               true);
    // Called after the last path is added, so that it covers all four.
    p.UpdatePathShapeRefs();

    const QByteArray xml = WriteShapesDoc(p, 1);
    EXPECT_EQ(xml.count("VertID=\"0\""), 3) << xml.constData();
    EXPECT_EQ(xml.count("<VertList>"), 2); // the shared list once, the lone list once
    // Together with the count of VertID="0" above, this shows that the lone path gets no number: a
    // list used once is written in place.
    EXPECT_EQ(xml.count("VertID"), 3);
    EXPECT_EQ(WriteShapesDoc(p, 1), xml); // numbers do not depend on the save
    const QByteArray old = WriteShapesDoc(p, 0);
    EXPECT_FALSE(old.contains("VertID"));
    // Version 0 has no shared lists, so every path writes its own vertices: 3 times 4 plus 2 makes
    // 14.
    EXPECT_EQ(old.count("<V "), 14);

    for (bool sharing : {true, false}) {
        Project q;
        q.SetPoolSharing(sharing);
        ASSERT_TRUE(ReadShapesDoc(q, xml, 1));
        ASSERT_EQ(q.shapes.count, 4);
        auto *a = AsPath(q.FirstShape());
        auto *c = AsPath(static_cast<Shape *>(a->next->next));
        EXPECT_EQ(c->verts, a->verts);
        // Paths that name the same list number share storage even when the project's pool sharing
        // is off, so the sharing comes from the file and not from the pool alone.
        EXPECT_EQ(a->verts.SharesWith(c->verts), true);
        EXPECT_TRUE(q.loadWarnings.isEmpty());
    }
}

TEST_F(ShapeXmlTest, WriterLeavesOutDefaultsAndEmptyShapes)
{
    Project p;
    auto *path = MakePath(CutSettingForLayer(2, false), Verts({{0, 0}, {1, 0}}), {{PRIM_LINE, 0, 1}});
    path->powerScale = 0.25f;
    auto *group = new GroupShape;
    auto *locked = new EllipseShape;
    // Locked on a child only: the writer must leave the attribute out, which agrees with the
    // reader ignoring it there.
    locked->SetLocked(true);
    group->AddChild(locked, false);
    group->AddChild(new PathShape, false); // no prims: passed over
    auto *empties = new GroupShape;
    empties->AddChild(new PathShape, false);
    p.AddShape(path, true);
    p.AddShape(group, true);
    p.AddShape(empties, true);
    p.AddShape(new GroupShape, true); // no children: no element at all

    const QByteArray v0 = WriteShapesDoc(p, 0);
    EXPECT_TRUE(v0.contains("PowerScale=\"25\"")) << v0.constData();
    // Just the path with 0.25 gets the attribute; shapes at the default scale are written without
    // it.
    EXPECT_EQ(v0.count("PowerScale"), 1);
    EXPECT_FALSE(v0.contains("Locked"));
    EXPECT_FALSE(v0.contains("c0x"));
    // The four elements are the path, the group, its ellipse, and the group whose only child is
    // passed over. Neither of the paths without prims is written, nor is the group without
    // children.
    EXPECT_EQ(v0.count("<Shape "), 4);
    const QByteArray v1 = WriteShapesDoc(p, 1);
    // Handles that version 0 leaves out as defaults are spelled out here, because in this form a
    // missing handle reads as 0.
    EXPECT_TRUE(v1.contains("<VertList>V0 0c0x1c1x1V1 0c0x1c1x1</VertList>")) << v1.constData();
    EXPECT_TRUE(v1.contains("<PrimList>LineOpen</PrimList>"));

    Project q;
    ReadShapesDoc(q, v1, 1);
    ASSERT_EQ(q.shapes.count, 3);
    auto *last = static_cast<GroupShape *>(q.LastShape());
    EXPECT_EQ(last->Type(), Shape::Type_Group);
    // A group is written if it has any child, even one that is itself passed over, so it comes
    // back as an empty group.
    EXPECT_EQ(last->children.head, nullptr);
}

TEST_F(ShapeXmlTest, TabsOfManualListsAreKept)
{
    Project p;
    auto *path = MakePath(CutSettingForLayer(0, false), Verts({{0, 0}, {10, 0}, {10, 10}, {0, 10}}),
                          ClosedLines(4));
    path->SetTabs({{5, 0}, {10, 5}}, true);
    p.AddShape(path, true);
    const QByteArray xml = WriteShapesDoc(p, 1);
    // A blank follows each pair, the last one included; reading it back must still give two points
    // and not a third, empty one.
    EXPECT_TRUE(xml.contains("<Tabs>5,0 10,5 </Tabs>")) << xml.constData();
    Project q;
    ReadShapesDoc(q, xml, 1);
    ASSERT_EQ(q.shapes.count, 1);
    EXPECT_EQ(q.FirstShape()->tabs, (QVector<Point2>{{5, 0}, {10, 5}}));
}

TEST_F(ShapeXmlTest, TruncatedDocumentsKeepWhatWasRead)
{
    Project p;
    p.SetPoolSharing(true);
    for (int i = 0; i < 5; ++i) {
        auto *g = new GroupShape;
        // The vertex lists differ through the second point while the prim lists are equal, so the
        // cuts below meet both kinds of list.
        g->AddChild(MakePath(CutSettingForLayer(i, false), Verts({{0, 0}, {1, float(i)}}),
                             {{PRIM_LINE, 0, 1}}),
                    false);
        p.AddShape(g, true);
    }
    const QByteArray xml = WriteShapesDoc(p, 1);
    // Cuts land inside tags, attributes and numbers, starting with an empty document. As the step
    // is odd, the parity of cut alternates, and with it pool sharing.
    for (int cut = 0; cut < xml.size(); cut += 7) {
        Project q;
        q.SetPoolSharing(cut % 2 == 0);
        // The result is ignored, since a cut document may well be reported as a failure; what
        // counts is the state the project is left in.
        ReadShapesDoc(q, xml.left(cut), 1);
        EXPECT_LE(q.shapes.count, 5);
        for (Shape *s : q.LeafShapes(false)) {
            if (s->Type() == Shape::Type_Path) {
                // A path may be cut off between its vertices and its prims. Whatever is kept must
                // not have a prim that points past the vertices that were read.
                EXPECT_TRUE(AsPath(s)->HasValidIndices());
            }
        }
    }
}

} // namespace

namespace {

// The path lists go to a device directly; the text must match what the plain writer makes.
TEST_F(ShapeXmlTest, DirectListTextMatchesThePlainWriter)
{
    Project p;
    // A cubic followed by a line rules out the LineOpen shorthand, so the prims are written one by
    // one.
    p.AddShape(MakePath(CutSettingForLayer(0, false), Verts({{0, 0}, {1.5f, 2}, {3, -4.25f}}),
                        {{PRIM_CUBIC, 0, 1}, {PRIM_LINE, 1, 2}}),
               true);
    // Puts a path one level deeper, where indentation differs from that of a top-level shape.
    auto *g = new GroupShape;
    g->AddChild(MakePath(CutSettingForLayer(1, false), Verts({{0, 0}, {1, 1}}), {{PRIM_LINE, 0, 1}}),
                false);
    p.AddShape(g, true);
    // Indentation is tried as well because text that goes round the XML writer could otherwise end
    // up with different line breaks or blanks around it.
    for (bool indent : {false, true}) {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        // This writer has a device behind it, which makes the direct route possible; the other one
        // streams into a string.
        QXmlStreamWriter direct(&buffer);
        QString plainText;
        QXmlStreamWriter plain(&plainText);
        for (QXmlStreamWriter *w : {&direct, &plain}) {
            w->setAutoFormatting(indent);
            w->writeStartElement(QStringLiteral("Root"));
            p.WriteShapesXml(p.shapes.head, 1, *w);
            w->writeEndElement();
        }
        EXPECT_EQ(QString::fromUtf8(buffer.data()), plainText);
        // Equal texts could also both lack the lists, so this makes sure that one was really
        // written.
        EXPECT_TRUE(plainText.contains(QLatin1String("<PrimList>B0 1L1 2</PrimList>")));
    }
}

} // namespace
