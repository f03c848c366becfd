/*
 * Writes shapes as JSON text, reads them back and compares, and pins the reading rules with small
 * hand-written objects. JsonShapeGenerator fills a project with random shapes, WriteShapesJsonText
 * and ReadShapesJsonText carry them into a second project, and ShapeDifference together with
 * ExtraDifference compares the two top-level lists in step. An array's sources are shapes of that
 * same list, so they are compared by position and must be released before the projects are
 * destroyed. The remaining tests cover missing, ill-typed and out-of-range members, refused paths
 * and the limits on array counts.
 */
#include "ShapeJsonSupport.h"

#include "core/projectio/ArraySettingsJson.h"

#include <QRandomGenerator>

#include <cmath>
#include <memory>

namespace {

// Random shapes whose numbers survive the form exactly: coordinates in quarters below 1000
// (the transform and tab texts keep six digits), the path lists in sixteenths.
class JsonShapeGenerator
{
public:
    // The seed settles the whole sequence of draws, so two generators with one seed build the same
    // shapes. Adding or removing a draw changes everything after it.
    explicit JsonShapeGenerator(quint32 seed) : rng(seed) {}

    // Appends one shape (an array together with its sources) to the project.
    void AddTo(Project &p)
    {
        // One addition in eight is an array, which brings one or two sources of its own; the top
        // level can therefore hold more shapes than the number of calls.
        if (Pick(8) == 0) {
            auto *array = new ArrayShape;
            GridArrayBuilder &g = array->builder;
            g.columns = 1 + Pick(5);
            g.rows = 1 + Pick(5);
            g.columnSpacing = float(rng.generateDouble() * 100);
            g.rowShift = -Quarter();
            g.rowReverse = Pick(2) != 0;
            g.randomOrientation = Pick(2) != 0;
            g.incVariableText = Pick(2) != 0;
            g.variableInc = Pick(9) - 4;
            g.randomSeed = int(rng.generate());
            QVector<Shape *> sources;
            // The sources enter the top level ahead of the array and are linked only once all of
            // them are in the project, since they belong to both lists.
            for (int i = 0, n = 1 + Pick(2); i < n; ++i) {
                Shape *s = Make(1, true);
                p.AddShape(s, true);
                sources.append(s);
            }
            p.AddShape(array, true);
            array->AddSources(sources);
            return;
        }
        p.AddShape(Make(0, true), true);
    }

private:
    // Builds one shape with random shared members and leaves it to the caller, who adds it to a
    // project or group. The depth counts enclosing groups; topLevel says whether a lock may be
    // set.
    Shape *Make(int depth, bool topLevel)
    {
        Shape *s = nullptr;
        // The group is the seventh choice and is offered only below depth 3, which is what ends
        // the recursion. Two of the numbers give a path, so paths come up twice as often as any
        // other kind.
        switch (Pick(depth < 3 ? 7 : 6)) {
        case 0:
        case 1: s = MakePathShape(); break;
        case 2: {
            auto *e = new EllipseShape;
            e->radiusX = float(rng.generateDouble() * 500);
            e->radiusY = Quarter();
            s = e;
            break;
        }
        case 3: {
            auto *r = new RectShape;
            r->halfWidth = Quarter();
            r->halfHeight = float(rng.generateDouble() * 50);
            r->cornerRadius = Quarter();
            s = r;
            break;
        }
        case 4: {
            auto *p = new PolygonShape;
            p->radiusX = Quarter();
            p->radiusY = Quarter();
            p->sides = 3 + Pick(20);
            s = p;
            break;
        }
        case 5: {
            auto *q = new QrCodeShape;
            q->halfWidth = Quarter();
            q->halfHeight = Quarter();
            // Holds letters outside ASCII, so the payload is longer in bytes than in characters
            // and a wrong text encoding would show.
            q->payload = QStringLiteral("Grüße %1").arg(Pick(1000)).toUtf8();
            q->variable = Pick(2) != 0;
            q->variableOffset = q->variable ? Pick(50) : 0;
            q->errorCorrection = Pick(4);
            s = q;
            break;
        }
        default: {
            auto *g = new GroupShape;
            // Between one and four children, never none, because an empty group is not written and
            // the copy would lack it.
            for (int i = 0, n = 1 + Pick(4); i < n; ++i)
                g->AddChild(Make(depth + 1, false), false);
            s = g;
            break;
        }
        }
        s->cutSetting = CutSettingForLayer(Pick(32), false);
        s->cutOrderPriority = Pick(3) == 0 ? Pick(7) - 3 : 0;
        // Whole percents from 0.01 to 2.00. The file holds the factor as a percentage, so 0.5 is
        // written as 50.
        s->powerScale = Pick(2) ? float(1 + Pick(200)) / 100.0f : 1.0f;
        // Limited to the top level because a lock inside a group is not read back and would count
        // as a difference.
        if (topLevel && Pick(4) == 0)
            s->SetLocked(true);
        if (Pick(2))
            s->xform = XForm(Quarter(), Quarter(), Quarter(), Quarter(), Quarter(), Quarter());
        if (s->Type() != Shape::Type_Group && s->Type() != Shape::Type_QrCode && Pick(3) == 0) {
            PathShape *outline = s->OutlinePath();
            outline->startVertex = Pick(4);
            outline->direction = Pick(2);
        }
        // Tabs are tried on paths alone, and not on tool layers.
        if (s->Type() == Shape::Type_Path && !s->cutSetting->IsTool() && Pick(3) == 0)
            s->SetTabs({Point2(Quarter(), Quarter()), Point2(Quarter(), Quarter())}, true);
        return s;
    }

    // The upper bound is exclusive: Pick(4) gives 0 to 3.
    int Pick(int n) { return int(rng.bounded(quint32(n))); }
    // From -1000 to 999.75, at most six significant digits, so the shorter number texts lose
    // nothing.
    float Quarter() { return float(int(rng.bounded(8000u)) - 4000) / 4.0f; }
    // From -10000 to 9999.9375. The longest values need eight digits, so the path lists are tested
    // for more precision than the transform text keeps.
    float Sixteenth() { return float(int(rng.bounded(320000u)) - 160000) / 16.0f; }

    PathShape *MakePathShape()
    {
        auto *p = new PathShape;
        const int m = 1 + Pick(30);
        QVector<Vert> verts(m);
        for (Vert &v : verts) {
            v.pos = Point2(Sixteenth(), Sixteenth());
            v.out = Pick(2) ? Point2(1, 0) : Point2(Sixteenth(), Sixteenth());
            v.in = Pick(2) ? Point2(1, 0) : Point2(Sixteenth(), Sixteenth());
            v.flag = quint8(Pick(2));
        }
        QVector<Prim> prims;
        // Half of the paths are one closed loop, in which the last line wraps round to vertex 0;
        // the writer has a short form for this. The others join random vertices, repeats included,
        // and must be listed one by one. Indices stay below m in both, so no path is refused on
        // reading.
        if (Pick(2)) {
            for (int i = 0; i < m; ++i)
                prims.append(Prim{PRIM_LINE, i, (i + 1) % m});
        } else {
            for (int i = 0, n = 1 + Pick(2 * m); i < n; ++i)
                prims.append(Prim{Pick(2) ? PRIM_CUBIC : PRIM_LINE, Pick(m), Pick(m)});
        }
        p->verts = verts;
        p->prims = prims;
        return p;
    }

    QRandomGenerator rng;
};

// Collects the shapes in list order, so that index i means the same shape in both projects. The
// pointers stay owned by the project.
std::vector<Shape *> TopLevel(const Project &p)
{
    std::vector<Shape *> out;
    for (MinNode *n = p.shapes.head; n; n = n->next)
        out.push_back(static_cast<Shape *>(n));
    return out;
}

// What the shared comparison leaves out: QR codes, arrays and manual tabs.
QString ExtraDifference(Shape *a, Shape *b, const std::vector<Shape *> &aTop,
                        const std::vector<Shape *> &bTop)
{
    // Manual tabs are snapped to the outline when written, then kept with six digits.
    if (a->ActiveTabsManual() != b->ActiveTabsManual() || a->tabs.size() != b->tabs.size())
        return QStringLiteral("tabs");
    for (int i = 0; i < a->tabs.size(); ++i) {
        if (std::abs(a->tabs[i].x - b->tabs[i].x) > 0.01f
            || std::abs(a->tabs[i].y - b->tabs[i].y) > 0.01f)
            return QStringLiteral("tab place");
    }
    if (a->Type() == Shape::Type_QrCode) {
        auto *qa = static_cast<QrCodeShape *>(a), *qb = static_cast<QrCodeShape *>(b);
        if (qa->halfWidth != qb->halfWidth || qa->halfHeight != qb->halfHeight
            || qa->payload != qb->payload || qa->variable != qb->variable
            || qa->variableOffset != qb->variableOffset
            || qa->errorCorrection != qb->errorCorrection)
            return QStringLiteral("QR code");
    }
    if (a->Type() == Shape::Type_Array) {
        const GridArrayBuilder &ga = static_cast<ArrayShape *>(a)->builder;
        const GridArrayBuilder &gb = static_cast<ArrayShape *>(b)->builder;
        // Comparing the written forms covers every member that WriteJson puts out, without listing
        // them here.
        QJsonObject ja, jb;
        ArraySettings::WriteJson(ga, ja);
        ArraySettings::WriteJson(gb, jb);
        if (ja != jb)
            return QStringLiteral("array settings");
        const QVector<Shape *> &sa = static_cast<ArrayShape *>(a)->sources;
        const QVector<Shape *> &sb = static_cast<ArrayShape *>(b)->sources;
        if (sa.size() != sb.size())
            return QStringLiteral("array sources");
        for (int i = 0; i < sa.size(); ++i) {
            // The two projects hold different objects, so addresses cannot be compared. What must
            // agree is the place of each source in its own top-level list.
            const auto ia = std::find(aTop.begin(), aTop.end(), sa[i]) - aTop.begin();
            const auto ib = std::find(bTop.begin(), bTop.end(), sb[i]) - bTop.begin();
            if (ia != ib)
                return QStringLiteral("array source place");
        }
    }
    return QString();
}

using ShapeJsonTest = ShapeXmlTest;

TEST_F(ShapeJsonTest, GeneratedShapesReadBackIdentical)
{
    for (quint32 seed = 1; seed <= 40; ++seed) {
        // The generator is made afresh for each setting, so the same eight additions are read once
        // with shared lists and once without.
        for (bool sharing : {false, true}) {
            SCOPED_TRACE(testing::Message() << "seed " << seed << " sharing " << sharing);
            Project original;
            JsonShapeGenerator gen(seed);
            for (int i = 0; i < 8; ++i)
                gen.AddTo(original);
            const QByteArray text = WriteShapesJsonText(original);

            Project copy;
            // Must be set before reading, as that is when the path lists are made.
            copy.SetPoolSharing(sharing);
            ASSERT_TRUE(ReadShapesJsonText(copy, text));
            EXPECT_TRUE(copy.loadWarnings.isEmpty()) << copy.loadWarnings.join('\n').toStdString();
            const std::vector<Shape *> a = TopLevel(original), b = TopLevel(copy);
            ASSERT_EQ(a.size(), b.size());
            for (size_t i = 0; i < a.size(); ++i) {
                // The shared comparison leaves arrays out; ExtraDifference then covers their
                // settings and sources.
                if (a[i]->Type() != Shape::Type_Array) {
                    ASSERT_EQ(ShapeDifference(a[i], b[i]).toStdString(), "");
                }
                ASSERT_EQ(ExtraDifference(a[i], b[i], a, b).toStdString(), "");
            }
            // Written again, the copy gives the same text.
            EXPECT_EQ(WriteShapesJsonText(copy), text);
            // Sources stand in the project's own list as well, so each array gives them up before
            // either project is destroyed.
            for (Shape *s : b) {
                if (s->IsArray())
                    static_cast<ArrayShape *>(s)->ReleaseSources();
            }
            for (Shape *s : a) {
                if (s->IsArray())
                    static_cast<ArrayShape *>(s)->ReleaseSources();
            }
        }
    }
}

// Returns null when the object is refused; otherwise the caller owns the shape, as it is not put
// in the project. The parent matters for rules that differ inside a group.
Shape *ReadOne(Project &p, const char *json, GroupShape *parent = nullptr)
{
    return p.ReadShapeJson(ParseObject(json), parent);
}

TEST_F(ShapeJsonTest, SharedMembersFollowTheReadingRules)
{
    struct Case { const char *json; int layer; };
    // Layer choice: 45 goes to 31 and 44 to 30, a negative index goes to 0, and 12.8 is cut to 12.
    // A number given as text is ignored and leaves 0. LayerIndex counts only when CutIndex is
    // absent. The last case has no type and is read as a group that still takes its layer.
    const Case layers[] = {
        {R"({"Type":"Ellipse","CutIndex":45})", 31}, {R"({"Type":"Ellipse","CutIndex":44})", 30},
        {R"({"Type":"Ellipse","CutIndex":-3})", 0},  {R"({"Type":"Ellipse","LayerIndex":7})", 7},
        {R"({"Type":"Ellipse","CutIndex":"7"})", 0}, {R"({"Type":"Ellipse","CutIndex":12.8})", 12},
        {R"({"Type":"Ellipse","CutIndex":5,"LayerIndex":9})", 5},
        {R"({"CutIndex":3})", 3},
    };
    Project p;
    for (const Case &c : layers) {
        std::unique_ptr<Shape> s(ReadOne(p, c.json));
        ASSERT_TRUE(s) << c.json;
        EXPECT_EQ(s->LayerOf()->index, c.layer) << c.json;
    }
    std::unique_ptr<Shape> group(ReadOne(p, "{}"));
    ASSERT_TRUE(group);
    EXPECT_TRUE(group->IsGroup());

    // PowerScale 50 becomes the factor 0.5, Ry keeps its default 0 because "3" is a text, and the
    // blank at the end of the tab list adds no third point.
    std::unique_ptr<Shape> e(ReadOne(p, R"({"Type":"Ellipse","PowerScale":50,"Locked":true,
        "Rx":2,"Ry":"3","Tabs":"1,2 3,4 ","XForm":"1 0 0 1 1234.5678 2"})"));
    EXPECT_FLOAT_EQ(e->powerScale, 0.5f);
    EXPECT_TRUE(e->IsLocked());
    EXPECT_FLOAT_EQ(static_cast<EllipseShape *>(e.get())->radiusX, 2.0f);
    EXPECT_FLOAT_EQ(static_cast<EllipseShape *>(e.get())->radiusY, 0.0f);
    EXPECT_EQ(e->tabs, (QVector<Point2>{Point2(1, 2), Point2(3, 4)}));
    QJsonObject written;
    ASSERT_TRUE(p.WriteShapeJson(e.get(), 2, written));
    // Six significant digits remain, so 1234.5678 is written as 1234.57.
    EXPECT_EQ(written.value("XForm").toString(), "1 0 0 1 1234.57 2");
    EXPECT_EQ(written.value("Locked"), QJsonValue(true));
    EXPECT_EQ(written.value("PowerScale").toDouble(), 50.0);

    // Locked inside a group is not read; an unknown kind leaves a warning and no shape.
    auto parent = std::make_unique<GroupShape>();
    // The parent is only told to the reader; the child is not added to it and is freed by its own
    // pointer.
    std::unique_ptr<Shape> child(ReadOne(p, R"({"Type":"Ellipse","Locked":true})", parent.get()));
    EXPECT_FALSE(child->IsLocked());
    EXPECT_EQ(ReadOne(p, R"({"Type":"Spline"})"), nullptr);
    EXPECT_EQ(p.loadWarnings.last(), "bad shape type Spline in file");

    // Defaults are not written; an empty group is not written at all.
    EllipseShape plain;
    plain.cutSetting = CutSettingForLayer(2, false);
    QJsonObject obj;
    ASSERT_TRUE(p.WriteShapeJson(&plain, 2, obj));
    // QJsonObject returns its keys sorted, so the list is alphabetical. These five appear even
    // though the radii are still at their defaults.
    EXPECT_EQ(obj.keys(), (QStringList{"CutIndex", "Rx", "Ry", "Type", "XForm"}));
    GroupShape empty;
    QJsonObject none;
    // The false result tells the caller to leave the shape out, and the target object must not be
    // half filled.
    EXPECT_FALSE(p.WriteShapeJson(&empty, 2, none));
    EXPECT_TRUE(none.isEmpty());
}

TEST_F(ShapeJsonTest, PathsAlwaysCarryTheirListsAndBadListsAreDropped)
{
    Project p;
    // Two equal paths with sharing on could be stored as one list with a number. The JSON form
    // does not do that: each path carries its full lists and no VertID.
    p.SetPoolSharing(true);
    p.AddShape(MakePath(CutSettingForLayer(1, false), Verts({{0, 0}, {4, 0}, {4, 4}}), ClosedLines(3)),
               true);
    p.AddShape(MakePath(CutSettingForLayer(1, false), Verts({{0, 0}, {4, 0}, {4, 4}}), ClosedLines(3)),
               true);
    QJsonArray array;
    p.WriteShapesJson(p.shapes.head, 2, array);
    ASSERT_EQ(array.size(), 2);
    for (const QJsonValue &v : array) {
        EXPECT_TRUE(v.toObject().contains("VertList"));
        EXPECT_EQ(v.toObject().value("PrimList").toString(), "LineClosed");
        EXPECT_FALSE(v.toObject().contains("VertID"));
    }

    // Every entry lacks usable vertices or primitives. In the first, two vertices allow only the
    // indices 0 and 1, so the line to 5 is dropped and nothing is left. In the last, numbers are
    // given in place of lists that no earlier shape supplied.
    const char *bad[] = {
        R"({"Type":"Path","VertList":"V0 0V1 1","PrimList":"L0 5"})",   // index past the end
        R"({"Type":"Path","VertList":"V0 0V1 1"})",                     // no prims
        R"({"Type":"Path","VertList":7,"PrimList":"LineClosed"})",      // no vertices
        R"({"Type":"Path","VertID":3,"PrimID":4,"PrimList":"L0 1"})",   // unknown numbers
    };
    for (const char *json : bad) {
        // A new project for each text, so that a warning from one cannot satisfy the check of the
        // next.
        Project reader;
        EXPECT_EQ(ReadOne(reader, json), nullptr) << json;
        EXPECT_FALSE(reader.loadWarnings.isEmpty()) << json;
    }
}

TEST(ArraySettingsJson, MembersAreTypedAndCountsLimited)
{
    GridArrayBuilder fresh;
    GridArrayBuilder g;
    // An empty object must leave the defaults as they are, which is seen by writing both builders
    // and comparing all 20 members.
    ArraySettings::ReadJson(g, QJsonObject());
    QJsonObject a, b;
    ArraySettings::WriteJson(fresh, a);
    ArraySettings::WriteJson(g, b);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a.size(), 20);

    // 3.9 is cut to 3, the text "3" leaves the single row, and the number 1 is not accepted as
    // true.
    ArraySettings::ReadJson(g, ParseObject(R"({"numCols":3.9,"numRows":"3","colReverseDir":1,
        "rowReverseDir":true,"incVariableText":false})"));
    EXPECT_EQ(g.columns, 3);
    EXPECT_EQ(g.rows, 1);
    EXPECT_FALSE(g.columnReverse);
    EXPECT_TRUE(g.rowReverse);
    EXPECT_FALSE(g.incVariableText);

    // Has more digits than the six used in transform texts; the spacing must come back as exactly
    // the same float.
    g.columnSpacing = 12.3456789f;
    QJsonObject spaced;
    ArraySettings::WriteJson(g, spaced);
    GridArrayBuilder back;
    ArraySettings::ReadJson(back, spaced);
    EXPECT_EQ(back.columnSpacing, 12.3456789f);

    // Columns are limited first, to 1 through 100000, and the rows get what is left: 400 columns
    // allow 100000 / 400 = 250 rows, and 100000 columns allow one. The value 1e300 fits no int, so
    // it has to be limited before it is converted.
    struct Case { double cols, rows; int wantCols, wantRows; };
    const Case huge[] = {{1e9, 1e9, 100000, 1}, {0, -5, 1, 1}, {400, 400, 400, 250},
                         {1e300, 2, 100000, 1}};
    for (const Case &c : huge) {
        GridArrayBuilder h;
        QString message;
        QJsonObject o{{"numCols", c.cols}, {"numRows", c.rows}};
        ArraySettings::ReadJson(h, o, &message);
        EXPECT_EQ(h.columns, c.wantCols) << c.cols;
        EXPECT_EQ(h.rows, c.wantRows) << c.rows;
        // Raising 0 and -5 to 1 is reported just as cutting down a count is. The message argument
        // is optional, as the calls above show.
        EXPECT_FALSE(message.isEmpty());
    }
}

} // namespace
