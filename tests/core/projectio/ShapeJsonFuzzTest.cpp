// Hostile project objects (kept in data/ as "*.json") and random mutations of a valid one:
// the layer and shape readers take defaults or refuse, and what they keep is sound.

#include "ShapeJsonSupport.h"
#include "tests/core/shapes/PathOperationsSupport.h"

#include "core/base/JsonRead.h"
#include "core/document/CutSetting.h"
#include "tests/support/TestSupport.h"

#include <QDir>

#include <cstdio>
#include <random>

namespace {

// Drops debug messages, which thousands of malformed reads could otherwise pour into the test log,
// and still prints warnings and worse to stderr.
void QuietDebug(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type != QtDebugMsg)
        fprintf(stderr, "%s\n", qPrintable(message));
}

// Puts the quiet message handler in place around each test. The handler is process-wide, so the
// earlier one is kept and given back even for tests of other fixtures that run later.
class ShapeJsonFuzz : public ShapeXmlTest
{
protected:
    void SetUp() override
    {
        ShapeXmlTest::SetUp();
        previous = qInstallMessageHandler(QuietDebug);
    }
    void TearDown() override
    {
        qInstallMessageHandler(previous);
        ShapeXmlTest::TearDown();
    }
    QtMessageHandler previous = nullptr;
};

// Whether every shape kept below first is sound: paths with valid, non-empty lists, arrays
// within the cell limit, depth bounded.
bool Sound(MinNode *first, int depth)
{
    // Besides judging the depth, this ends the recursion, so a list nested too deeply fails the
    // test instead of exhausting the stack.
    if (depth > 201)
        return false;
    for (MinNode *n = first; n; n = n->next) {
        auto *s = static_cast<Shape *>(n);
        if (s->Type() == Shape::Type_Path) {
            auto *p = static_cast<PathShape *>(s);
            if (!p->HasValidIndices() || p->verts.isEmpty() || p->prims.isEmpty())
                return false;
        } else if (s->Type() == Shape::Type_Array) {
            const GridArrayBuilder &g = static_cast<ArrayShape *>(s)->builder;
            // The product is formed in 64 bits because counts such as 100000 by 100000 give 10^10,
            // which overflows an int and could slip below the limit.
            if (g.columns < 1 || g.rows < 1 || qint64(g.columns) * g.rows > GridArrayBuilder::MaxCells)
                return false;
        } else if (s->Type() == Shape::Type_Group) {
            if (!Sound(static_cast<GroupShape *>(s)->children.head, depth + 1))
                return false;
        }
        // Every kind except an array must have been given a layer; arrays are exempt here.
        if (s->Type() != Shape::Type_Array && !s->cutSetting)
            return false;
    }
    return true;
}

// Reads a project-like object's "CutList" and "Shapes"; false when the text is refused.
bool ReadObject(Project &p, const QByteArray &text)
{
    // Brace-initialised so that the error reads as NoError until the parser says otherwise.
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return false;
    const QJsonObject obj = doc.object();
    // Layers are read before shapes and go into the layer tables that all projects in the test
    // share, not into p. They therefore outlast the project.
    JsonForEachObject(obj.value("CutList"), [](const QJsonObject &o) { CutSetting::ReadJson(o, nullptr); });
    p.ClearPendingArrays();
    p.ReadShapesJson(obj.value("Shapes"), nullptr);
    // The geometry of what was kept can be worked with.
    for (Shape *s = p.FirstShape(); s; s = static_cast<Shape *>(s->next))
        s->Bounds();
    // Goes beyond checking the stored data: each path with valid indices is put through the path
    // operations, so a bad value that was let in shows up as a crash or failed check here.
    for (Shape *s : p.LeafShapes(false))
        if (s->Type() == Shape::Type_Path && static_cast<PathShape *>(s)->HasValidIndices())
            WorkEveryPathOperation(*static_cast<PathShape *>(s));
    return true;
}

// Builds the valid object from which the mutations start: a path, a group holding an ellipse and a
// rectangle, an array, four hand-written shapes and three layers. Having many kinds in one text
// gives the random edits something to hit in each reader.
QByteArray Sample(LayerTables &tables)
{
    Project p;
    p.AddShape(MakePath(CutSettingForLayer(1, false), Verts({{0, 0}, {5, 0}, {5, 5}, {0, 5}}),
                        ClosedLines(4)),
               true);
    auto *g = new GroupShape;
    auto *e = new EllipseShape;
    e->radiusX = 3;
    e->radiusY = 2;
    e->cutSetting = CutSettingForLayer(2, false);
    g->AddChild(e, false);
    auto *r = new RectShape;
    r->halfWidth = r->halfHeight = 4;
    r->cutSetting = CutSettingForLayer(3, false);
    g->AddChild(r, false);
    g->cutSetting = CutSettingForLayer(0, false);
    p.AddShape(g, true);
    auto *array = new ArrayShape;
    array->builder.columns = 3;
    p.AddShape(array, true);
    // The path becomes the array's source, so the written text contains a link between shapes that
    // a mutation can break.
    array->AddSources({p.FirstShape()});
    QJsonArray shapes;
    p.WriteShapesJson(p.shapes.head, 2, shapes);
    // Done only after writing, because the link to the array has to be in the text, and before the
    // project goes out of scope.
    array->ReleaseSources();
    // Kinds whose members are texts of their own, hand-written.
    for (const char *json :
         {R"({"Type":"Text","CutIndex":1,"Font":"Nowhere Sans","Str":"Ab","H":5,"HasBackupPath":true,
              "BackupPath":{"Type":"Path","VertList":"V0 0V1 0V1 1","PrimList":"LineClosed"}})",
          R"({"Type":"QrCode","CutIndex":1,"W":10,"H":10,"Content":"kerf","ErrorCorrection":2})",
          R"({"Type":"Model","CutIndex":1,"XForm3d":"1 0 0 0 1 0 0 0 1 0 0 0","Ppmm":4,
              "Vert3List":"V0 0 0V1 0 0V0 1 0","FaceList":"T0 1 2N0 0 1T0 1 7N0 0 1"})",
          R"({"Type":"Bitmap","CutIndex":1,"W":4,"H":4,"Data":"iVBORw0KGgoAAAANSUhEUgAAAAQAAAADCAAAAACRn/EaAAAAD0lEQVR4nGNgsKnYwgAnABwvBDk24NYzAAAAAElFTkSuQmCC"})"})
        shapes.append(ParseObject(json));

    // Gives one layer a second sub-layer and another the image type, so that nested layer members
    // occur in the sample as well.
    tables.vectorCuts[1]->AppendSubLayer(SubLayer());
    tables.vectorCuts[1]->subLayers[1].type = CutType_Scan;
    tables.imageCuts[4]->Primary().type = CutType_Image;
    QJsonArray cuts;
    for (CutSetting *cs : {tables.vectorCuts[1], tables.vectorCuts[30], tables.imageCuts[4]}) {
        QJsonObject o;
        cs->WriteJson(o, false);
        cuts.append(o);
    }
    return QJsonDocument(QJsonObject{{"CutList", cuts}, {"Shapes", shapes}}).toJson();
}

// A random JSON value, hostile more often than not.
QJsonValue RandomValue(std::mt19937 &rng)
{
    switch (rng() % 9) {
    case 0: return QJsonValue();
    case 1: return bool(rng() & 1);
    // Far outside the range of int and float, so a reader that converts without limiting the value
    // first is caught.
    case 2: return 1e300 * ((rng() & 1) ? 1 : -1);
    case 3: return double(int(rng() % 2000) - 1000) / 3.0;
    case 4: return double(rng());
    // Resembles the text of a path list, with an index far past any vertex and a broken last
    // entry.
    case 5: return QStringLiteral("L0 9999V1 B");
    case 6: return QJsonArray{1, "x", QJsonObject{}};
    // The child is an empty object; without a type it is read as a group, and an empty one.
    case 7: return QJsonObject{{"Type", "Group"}, {"Children", QJsonArray{QJsonObject{}}}};
    default: return QString();
    }
}

// Replaces, deletes or adds one member somewhere in the value.
QJsonValue Mutate(const QJsonValue &v, std::mt19937 &rng)
{
    // Objects come back as objects and arrays as arrays, so the top level remains an object
    // however many edits are made. The containers are copies, which leaves the caller's value
    // unchanged.
    if (v.isObject()) {
        QJsonObject o = v.toObject();
        const QStringList keys = o.keys();
        // Roughly one time in eight a member with a name the readers know is put in, or
        // overwritten if it exists. An empty object always takes this way, as it has no key to
        // choose.
        if (keys.isEmpty() || rng() % 8 == 0) {
            const char *names[] = {"Type", "VArrayID", "numCols", "CutIndex", "index", "SubLayers"};
            o.insert(QLatin1String(names[rng() % 6]), RandomValue(rng));
            return o;
        }
        const QString key = keys[int(rng() % unsigned(keys.size()))];
        // A quarter of the edits remove the member, a quarter replace it, and the remaining half
        // go one level down, which lets changes reach deep members such as a single sub-layer
        // value.
        switch (rng() % 4) {
        case 0: o.remove(key); break;
        case 1: o.insert(key, RandomValue(rng)); break;
        default: o.insert(key, Mutate(o.value(key), rng)); break;
        }
        return o;
    }
    if (v.isArray()) {
        QJsonArray a = v.toArray();
        if (a.isEmpty())
            return QJsonArray{RandomValue(rng)};
        const int i = int(rng() % unsigned(a.size()));
        // A repeated element yields, for example, two layers with one index or two shapes with the
        // same number.
        if (rng() % 5 == 0)
            a.append(a.at(i)); // the same element twice
        else
            a.replace(i, Mutate(a.at(i), rng));
        return a;
    }
    return RandomValue(rng);
}

TEST_F(ShapeJsonFuzz, MutatedObjectsAreReadSafely)
{
    const QByteArray sample = Sample(tables);
    {
        Project p;
        ASSERT_TRUE(ReadObject(p, sample));
        // The path, the group, its two children, the array and the four hand-written shapes make
        // nine. A lower count would mean the rounds below start from a sample that is already
        // partly refused.
        EXPECT_EQ(p.ShapeCount(), 9);
    }
    // The seed is fixed and the engine's sequence is laid down by the C++ standard, so a failing
    // round can be repeated.
    std::mt19937 rng(20261227);
    const QJsonObject root = QJsonDocument::fromJson(sample).object();
    for (int i = 0; i < 1500; ++i) {
        QJsonValue v = root;
        for (int k = 0, n = 1 + int(rng() % 4); k < n; ++k)
            v = Mutate(v, rng);
        QByteArray text = QJsonDocument(v.toObject()).toJson();
        // Every fifth text is cut short, 300 of 1500, and of the others every seventh gets one
        // random byte. These test the refusal of broken JSON; the rest parse and reach the
        // readers.
        if (i % 5 == 0)
            text.truncate(int(rng() % unsigned(text.size())));
        else if (i % 7 == 0)
            text[int(rng() % unsigned(text.size()))] = char(rng());
        Project p;
        p.SetPoolSharing((i & 1) != 0);
        // The result is ignored because refusing is as good as reading; what counts is the state
        // left behind.
        ReadObject(p, text);
        ASSERT_TRUE(Sound(p.shapes.head, 0)) << text.constData();
        // The tables are not reset between rounds, so damage from earlier layer objects would add
        // up. Each layer must keep at least one sub-layer throughout.
        for (CutSetting *cs : tables.vectorCuts)
            ASSERT_FALSE(cs->subLayers.empty());
        // Arrays must let go of their sources while the project and its shapes still exist.
        for (const auto &entry : p.arrayIds)
            entry.first->ReleaseSources();
    }
}

TEST_F(ShapeJsonFuzz, KeptInputsReadSafely)
{
    const QDir dir(QStringLiteral(KX_TEST_DATA_DIR));
    const QStringList files = dir.entryList({QStringLiteral("*.json")}, QDir::Files);
    // Guards against a wrong folder, where the loop would pass without reading anything. It has to
    // be raised when an input is added.
    ASSERT_EQ(files.size(), 6);
    {
        // Nesting past what the JSON parser takes is refused as a whole.
        Project p;
        // Well-formed JSON, so it is the depth of 5000 alone that makes the parser refuse it.
        const QByteArray deep = "{\"Shapes\":" + QByteArray(5000, '[') + QByteArray(5000, ']') + "}";
        EXPECT_FALSE(ReadObject(p, deep));
    }
    for (const QString &name : files) {
        SCOPED_TRACE(name.toStdString());
        Project p;
        const bool read = ReadObject(p, kxtest::ReadFileBytes(dir.filePath(name)));
        EXPECT_EQ(read, !name.startsWith(QLatin1String("truncated"))); // refused, not half read
        EXPECT_TRUE(Sound(p.shapes.head, 0));
        if (name == QLatin1String("huge_array.json")) {
            ASSERT_EQ(p.arrayIds.size(), 1u);
            // The column count is cut to the cell limit, which leaves room for a single row.
            EXPECT_EQ(p.arrayIds.begin()->first->builder.columns, GridArrayBuilder::MaxCells);
            EXPECT_TRUE(p.loadWarnings.join(' ').contains("limited"));
        } else if (name == QLatin1String("deep_nesting.json")) {
            EXPECT_TRUE(p.loadWarnings.contains("groups nested too deeply"));
        } else if (name == QLatin1String("bad_path_indices.json")) {
            // Primitives naming missing vertices are dropped, the path without vertices too.
            EXPECT_EQ(p.ShapeCount(), 4);
            EXPECT_TRUE(p.loadWarnings.contains("Error: prim uses bad vert index"));
        } else if (name == QLatin1String("wrong_types.json")) {
            // Ill-typed members keep the defaults; the layer object went to slot 0.
            EXPECT_EQ(tables.vectorCuts[0]->name, "C00");
            EXPECT_FLOAT_EQ(tables.vectorCuts[0]->Primary().speed, 100.0f);
            // A layer that the file does not properly describe must still have its one sub-layer.
            EXPECT_EQ(tables.vectorCuts[31]->subLayers.size(), 1u);
            EXPECT_TRUE(p.loadWarnings.contains("bad shape type Nothing in file"));
        }
        for (const auto &entry : p.arrayIds)
            entry.first->ReleaseSources();
    }
}

} // namespace
