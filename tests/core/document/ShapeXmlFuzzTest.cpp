// Random mutations of valid shape documents: whatever the reader keeps has prims that name
// existing vertices and survives the path operations. Inputs that once failed live in data/
// (".v0.xml" and ".v1.xml" give the format version).

#include "LayerTablesFixture.h"
#include "tests/core/projectio/ShapeXmlSupport.h"
#include "tests/core/shapes/PathOperationsSupport.h"

#include "core/document/Project.h"
#include "core/shapes/EllipseShape.h"
#include "core/shapes/GroupShape.h"
#include "core/shapes/PathShape.h"
#include "core/shapes/PolygonShape.h"

#include "tests/support/TestSupport.h"

#include <QBuffer>
#include <QDir>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <cstdio>
#include <random>

namespace {

// Builds a document with nested groups, an ellipse, a polygon, and paths with straight and curved
// edges. Three paths of size 10 have equal vertices and primitives, so with pool sharing on there
// is something to share. The project deletes its shapes on return and just the bytes remain.
QByteArray SampleDocument(int version)
{
    Project p;
    p.SetPoolSharing(true);
    auto path = [](float s, bool cubic) {
        auto *shape = new PathShape;
        shape->cutSetting = CutSettingForLayer(1, false);
        QVector<Vert> v(4);
        const Point2 corners[] = {{0, 0}, {s, 0}, {s, s}, {0, s}};
        for (int i = 0; i < 4; ++i) {
            v[i].pos = corners[i];
            v[i].out = corners[i] + Point2(1, 2);
            v[i].in = corners[i] - Point2(2, 1);
            // Gives the flags 0, 1, 0, 1, so both values occur in the document.
            v[i].flag = quint8(i & 1);
        }
        QVector<Prim> pr;
        // In a cubic path just the edge from vertex 2 to vertex 3 is a curve; the others stay
        // lines.
        for (int i = 0; i < 4; ++i)
            pr.append(Prim{cubic && i == 2 ? PRIM_CUBIC : PRIM_LINE, i, (i + 1) % 4});
        shape->verts = v;
        shape->prims = pr;
        return shape;
    };
    auto *g = new GroupShape;
    g->AddChild(path(10, false), false);
    g->AddChild(path(10, false), false);
    auto *inner = new GroupShape;
    inner->AddChild(path(5, true), false);
    auto *e = new EllipseShape;
    e->radiusX = 3;
    e->radiusY = 4;
    inner->AddChild(e, false);
    g->AddChild(inner, false);
    p.AddShape(g, true);
    p.AddShape(path(10, false), true);
    p.AddShape(path(7, true), true);
    auto *poly = new PolygonShape;
    poly->radiusX = poly->radiusY = 5;
    p.AddShape(poly, true);

    return WriteShapesDoc(p, version, false);
}

// Byte edits plus edits that keep the XML well formed but change numbers and lists.
QByteArray Mutate(QByteArray doc, std::mt19937 &rng)
{
    static const char *const kTokens[] = {"-1", "0", "1", "3", "99", "2147483647", "-2147483648",
                                          "1e39", "nan", "LineClosed", "LineOpen", "B0 9",
                                          "L3 0", "V", "c0x", "S", "  ", "1111111111111111111111111111111111111111"};
    const int edits = 1 + int(rng() % 4);
    // A truncation at 0 can empty the document, and the modulo by its size below would then divide
    // by zero, so the loop stops early.
    for (int e = 0; e < edits && !doc.isEmpty(); ++e) {
        const int at = int(rng() % unsigned(doc.size()));
        // Values 0 to 2 are byte edits; the other four of the seven fall to default, so token
        // edits are the most frequent.
        switch (rng() % 7) {
        case 0: doc[at] = char(rng() % 128); break;
        case 1: doc.truncate(at); break;
        case 2: doc.remove(at, 1 + int(rng() % 8)); break;
        default: {
            // Replace a run of digits (or insert) with a chosen token.
            int end = at;
            // When at is not on a digit or dot, end stays equal to at and the token is inserted.
            // Starting inside a number replaces just its tail: 1234 hit at its third digit with
            // token 99 becomes 1299.
            while (end < doc.size() && ((doc[end] >= '0' && doc[end] <= '9') || doc[end] == '.'))
                ++end;
            doc.replace(at, end - at, kTokens[rng() % (sizeof kTokens / sizeof *kTokens)]);
            break;
        }
        }
    }
    return doc;
}

// Reads the document and works every path it kept; false when a kept path has bad indices.
bool ReadAndWork(const QByteArray &doc, int version, bool sharing)
{
    Project p;
    p.SetPoolSharing(sharing);
    // A damaged document may stop the reader partway; what counts here is the shapes that were
    // kept by then.
    ReadShapesDoc(p, doc, version);
    for (Shape *s : p.LeafShapes(false)) {
        PathShape *path = s->OutlinePath();
        if (!path)
            continue;
        // This check has to come before the operations, which follow the indices into the vertex
        // list.
        if (!path->HasValidIndices())
            return false;
        WorkEveryPathOperation(*path);
    }
    return true;
}

// The path operations' debug lines about absurd coordinates would flood the test log.
void QuietDebug(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type != QtDebugMsg)
        fprintf(stderr, "%s\n", qPrintable(message));
}

class ShapeXmlFuzz : public LayerTablesTest
{
protected:
    void SetUp() override
    {
        LayerTablesTest::SetUp();
        // The handler applies to the whole process. The old one is kept and put back in TearDown
        // before the base class cleans up, so later tests log as usual.
        previous = qInstallMessageHandler(QuietDebug);
    }
    void TearDown() override
    {
        qInstallMessageHandler(previous);
        LayerTablesTest::TearDown();
    }
    QtMessageHandler previous = nullptr;
};

TEST_F(ShapeXmlFuzz, MutatedDocumentsNeverKeepBadPaths)
{
    // The fixed seed gives the same documents on each run, so a failure can be repeated. Both
    // versions draw from one generator, so changing the tokens, the edits or the loop count
    // changes the documents that follow.
    std::mt19937 rng(20261226);
    for (int version : {0, 1}) {
        const QByteArray sample = SampleDocument(version);
        // The unchanged sample has to pass first; if it fails, the results for its mutations mean
        // nothing.
        ASSERT_TRUE(ReadAndWork(sample, version, true));
        for (int i = 0; i < 1500; ++i) {
            const QByteArray doc = Mutate(sample, rng);
            // Pool sharing is on for odd i and off for even i.
            const bool ok = ReadAndWork(doc, version, (i & 1) != 0);
            EXPECT_TRUE(ok) << "version " << version << ":\n" << doc.constData();
            // Ends the loop for this version after its first failure; the next version still runs.
            if (!ok)
                break;
        }
    }
}

TEST_F(ShapeXmlFuzz, KeptInputsReadSafely)
{
    const QDir dir(QStringLiteral(KX_TEST_DATA_DIR));
    const QStringList files = dir.entryList({QStringLiteral("*.xml")}, QDir::Files);
    // Without this check an empty or wrong folder would let the test pass without reading
    // anything.
    EXPECT_FALSE(files.isEmpty());
    for (const QString &name : files) {
        // A name without the .v1.xml ending is read as version 0, even if it has no version part.
        const int version = name.endsWith(QLatin1String(".v1.xml")) ? 1 : 0;
        const QByteArray doc = kxtest::ReadFileBytes(dir.filePath(name));
        for (bool sharing : {false, true})
            EXPECT_TRUE(ReadAndWork(doc, version, sharing)) << name.toStdString();
    }
}

} // namespace
