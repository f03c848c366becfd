// The clipboard's copy of a selection: the document written later from the copies is the one
// written at copy time, and the shapes taken from the copies are those a read of it gives.
#include "ShapeXmlSupport.h"

#include "core/document/CurrentProject.h"
#include "core/prefs/Prefs.h"
#include "core/projectio/PathDataText.h"
#include "core/projectio/ShapesDocument.h"
#include "core/projectio/ShapesDocumentIoRuns.h"
#include "core/projectio/ShapesDocumentIoSnapshot.h"
#include "core/shapes/ShapeList.h"
#include "core/shapes/TextShape.h"
#include "tests/support/ScopedSingletons.h"
#include "tests/support/TestSupport.h"

#include <cmath>
#include <cstring>
#include <random>
#include <tuple>

namespace {

float TextRoundTrip(float value)
{
    if (!std::isfinite(value))
        return 0.0f;
    QByteArray text;
    AppendG(text, value, 8);
    bool ok = false;
    const float read = float(ParseDecimal(text.constData(), text.constData() + text.size(), &ok));
    return ok && std::isfinite(read) ? read : 0.0f;
}

quint32 Bits(float v)
{
    quint32 b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

// Rings around centres in the ranges whose floats 8 digits do not give back (10..16,
// 100..128, 1000..1024) and elsewhere.
PathShape *Ring(CutSetting *layer, float cx, float cy, float radius, int n = 24)
{
    QVector<Vert> verts;
    for (int k = 0; k < n; ++k) {
        const float a = float(2 * M_PI) * k / n;
        Vert v;
        v.pos = Point2(cx + radius * std::cos(a), cy + radius * std::sin(a));
        v.out = v.in = Point2(1, 0);
        verts.append(v);
    }
    return MakePath(layer, verts, ClosedLines(n));
}

class ShapesSnapshotTest : public ShapeXmlTest
{
protected:
    void SetUp() override
    {
        ShapeXmlTest::SetUp();
        previous = CurrentProject();
        CurrentProject() = &src;
        prefsScope = std::make_unique<kxtest::ScopedPrefs>(&ownPrefs);
    }
    void TearDown() override
    {
        prefsScope.reset();
        shapesdocument::threadedFrom = keptThreadedFrom;
        CurrentProject() = previous;
        ShapeXmlTest::TearDown();
    }

    // Paths and groups with what the document carries of them: layers, cut order, locks (a
    // child's is not written), transforms, curves with handles and smooth flags, a handle
    // of -0, start vertex and direction, tabs, nested groups.
    std::vector<Shape *> BuildSelection() { return BuildSelection(src); }
    std::vector<Shape *> BuildSelection(Project &src)
    {
        CutSetting *c0 = CutSettingForLayer(0, false);
        CutSetting *c3 = CutSettingForLayer(3, false);
        std::vector<Shape *> selection;
        const auto add = [&](Shape *s) {
            src.AddShape(s, true);
            selection.push_back(s);
        };
        add(Ring(c0, 1010.3f, 12.7f, 3.3f));
        PathShape *rotated = Ring(c3, 110.1f, 505.5f, 7.7f, 40);
        rotated->xform = XForm(0.8660254f, 0.5f, -0.5f, 0.8660254f, 1013.37f, -14.21f);
        rotated->cutOrderPriority = 3;
        rotated->startVertex = 5;
        rotated->direction = 1;
        rotated->SetLocked(true);
        add(rotated);
        QVector<Vert> curve = Verts({{12.345678f, 101.98765f}, {1001.1111f, 15.55555f}, {3.0f, -4.125f}});
        curve[0].out = Point2(0.5f, -0.0f);
        curve[1].in = Point2(1000.0001f, 0.0f);
        curve[1].out = Point2(-0.0f, 123.45679f);
        curve[1].flag = 2;
        PathShape *bezier = MakePath(c3, curve, {{PRIM_CUBIC, 0, 1}, {PRIM_LINE, 1, 2}, {PRIM_CUBIC, 2, 0}});
        bezier->SetTabs({Point2(12.5f, 101.25f), Point2(1001.1f, 15.5f)}, true);
        add(bezier);
        auto *outer = new GroupShape;
        outer->cutSetting = c0;
        auto *inner = new GroupShape;
        inner->cutSetting = c3;
        PathShape *lockedChild = Ring(c3, 14.2f, 14.9f, 0.75f);
        lockedChild->SetLocked(true);
        inner->AddChild(lockedChild, false);
        inner->AddChild(Ring(c0, 600.0f, 300.0f, 2.0f), false);
        outer->AddChild(inner, false);
        outer->AddChild(Ring(c3, 1020.0f, 1019.5f, 1.25f), false);
        outer->xform = XForm(1.0f, 0.0f, 0.0f, -1.0f, 0.1f, 1023.9999f);
        add(outer);
        // After the group: its lists and transform are found past the group's tree.
        PathShape *after = Ring(c3, 300.5f, 700.25f, 4.5f, 30);
        after->xform = XForm(0.0f, 1.0f, -1.0f, 0.0f, 17.123457f, 3.3333333f);
        add(after);
        src.AddShape(Ring(c0, 50, 50, 5), true); // not copied
        return selection;
    }

    Project src;
    Project *previous = nullptr;
    Prefs ownPrefs;
    Prefs *prefs = &ownPrefs;
    std::unique_ptr<kxtest::ScopedPrefs> prefsScope;
    const int keptThreadedFrom = shapesdocument::threadedFrom;
};

// The check against the text covers every kind of float: the fast answer where 8 digits give
// the float back, the text's where they do not.
TEST(ShapesSnapshotReadBack, MatchesTheTextRoundTrip)
{
    std::mt19937 rng(7);
    std::uniform_int_distribution<quint32> bits;
    std::uniform_real_distribution<float> mm(-1300.0f, 1300.0f);
    int changed = 0;
    const auto check = [&](float v) {
        const float expected = TextRoundTrip(v);
        const float got = shapesdocument::ReadBackG8(v);
        changed += Bits(expected) != Bits(v);
        ASSERT_EQ(Bits(got), Bits(expected)) << "value " << double(v);
    };
    for (int i = 0; i < 400000; ++i) {
        quint32 b = bits(rng);
        float v;
        std::memcpy(&v, &b, sizeof v);
        check(v);
        check(mm(rng));
    }
    for (float v : {0.0f, -0.0f, 1.0f, 0.5f, 1024.0f, 1e-4f, 9.9999999e-5f, 1e8f, 99999999.0f, 3.4028235e38f,
                    -3.4028235e38f, 1e-45f, 1.17549435e-38f, 999.99999f, 1000.0f, 1023.99994f, 16.0f,
                    15.999999f, 127.99999f, 128.0f, std::nanf(""), INFINITY, -INFINITY})
        check(v);
    // Every float from 1000 to 1024, where 8 digits lose the last bit.
    for (float v = 1000.0f; v < 1024.0f; v = std::nextafter(v, 2000.0f))
        check(v);
    EXPECT_GT(changed, 1000);
}

// The floats 8 digits give back unchanged end, within each exponent, at a power of ten, at
// the limits 1e-4 and 1e8 or at the exponent's ends: a few floats on both sides of each of
// these, of both signs, read back as their text does.
TEST(ShapesSnapshotReadBack, MatchesTheTextAtEveryEdge)
{
    std::vector<quint32> edges;
    for (quint32 e = 0; e < 256; ++e) {
        edges.push_back(e << 23);
        edges.push_back((e + 1) << 23);
    }
    for (float p = 1e-6f; p < 1e10f; p *= 10.0f) {
        quint32 b;
        std::memcpy(&b, &p, sizeof b);
        edges.push_back(b);
    }
    for (float limit : {1e-4f, 1e8f}) {
        quint32 b;
        std::memcpy(&b, &limit, sizeof b);
        edges.push_back(b);
    }
    int checked = 0;
    for (const quint32 edge : edges) {
        for (int d = -3; d <= 3; ++d) {
            const quint32 magnitude = edge + quint32(d);
            if (magnitude > 0x7FFFFFFFu)
                continue;
            for (const quint32 sign : {0u, 0x80000000u}) {
                const quint32 b = magnitude | sign;
                float v;
                std::memcpy(&v, &b, sizeof v);
                ASSERT_EQ(Bits(shapesdocument::ReadBackG8(v)), Bits(TextRoundTrip(v))) << "bits " << b;
                ++checked;
            }
        }
    }
    EXPECT_GT(checked, 7000);
}

// The bytes written from the copies, after the source shapes were edited and deleted, their
// layer's settings and the mirror preference changed, are those written at copy time; in
// the threaded form of the writer and in the single one.
TEST_F(ShapesSnapshotTest, DocumentIsTheOneOfCopyTime)
{
    for (const int threadedFrom : {1, 1 << 30}) {
        SCOPED_TRACE(threadedFrom);
        shapesdocument::threadedFrom = threadedFrom;
        while (Shape *s = src.FirstShape()) {
            src.RemoveShape(s, true);
            delete s;
        }
        prefs->MirrorX = prefs->MirrorY = false;
        const std::vector<Shape *> selection = BuildSelection();
        const QByteArray eager = WriteShapesDocumentBytes(src, selection);
        ASSERT_TRUE(eager.contains("<Tabs>")) << "the design has tabs to carry";
        ASSERT_TRUE(eager.contains("Locked=\"1\""));
        std::unique_ptr<ShapesSnapshot> snapshot = ShapesSnapshot::Take(src, selection);
        ASSERT_TRUE(snapshot);
        EXPECT_FALSE(snapshot->HasBytes());

        selection[0]->Translate(Point2(5, 5));
        static_cast<PathShape *>(selection[1])->verts.At(0).pos = Point2(1, 1);
        selection[2]->SetTabs({Point2(1, 1)}, true);
        src.RemoveShape(selection[3], true);
        delete selection[3];
        // Automatic tabs now, which the copies would be given on a write of their own.
        CutSetting *layer = CutSettingForLayer(3, false);
        const auto kept = std::make_tuple(layer->manualTabs, layer->tabSpacing, layer->tabSnapshot,
                                          layer->tabSnapshotValid);
        layer->manualTabs = false;
        layer->tabSpacing = 1.0f;
        layer->CommitTabSettings(true);
        layer->changed = true;
        prefs->MirrorX = true;

        EXPECT_TRUE(snapshot->Bytes() == eager);
        EXPECT_TRUE(snapshot->HasBytes());
        std::tie(layer->manualTabs, layer->tabSpacing, layer->tabSnapshot, layer->tabSnapshotValid) = kept;
    }
}

// A layer turned to automatic tabs since its shapes last worked theirs out: the copy works
// them out as the write does and asks each shape's manual flag when the writer would, so the
// document is the one an immediate write gives, from either form of the writer; also with a
// shape of such a layer listed twice.
TEST_F(ShapesSnapshotTest, TabsTurnedAutomaticBeforeTheCopy)
{
    for (const auto &[threadedFrom, twice] : {std::pair<int, bool>{1, false}, {1 << 30, false}, {1, true}, {1 << 30, true}}) {
        SCOPED_TRACE(threadedFrom);
        SCOPED_TRACE(twice);
        shapesdocument::threadedFrom = threadedFrom;
        Project written, copied;
        std::vector<Shape *> eagerSelection = BuildSelection(written);
        std::vector<Shape *> lazySelection = BuildSelection(copied);
        if (twice) {
            eagerSelection.push_back(eagerSelection[2]);
            lazySelection.push_back(lazySelection[2]);
        }
        CutSetting *layer = CutSettingForLayer(3, false);
        layer->manualTabs = false;
        layer->tabSpacing = 1.0f;
        layer->CommitTabSettings(true);
        CurrentProject() = &written;
        layer->changed = true;
        const QByteArray eager = WriteShapesDocumentBytes(written, eagerSelection);
        CurrentProject() = &copied;
        layer->changed = true;
        std::unique_ptr<ShapesSnapshot> snapshot = ShapesSnapshot::Take(copied, lazySelection);
        ASSERT_TRUE(snapshot);
        EXPECT_TRUE(snapshot->Bytes() == eager);
        EXPECT_EQ(eager.contains("<Tabs>"), threadedFrom != 1) << "the single writer writes the new tabs";
        layer->manualTabs = true;
        layer->CommitTabSettings(true);
        CurrentProject() = &src;
    }
}

// The shapes taken from the copies are those a read of the document gives (in a paste after
// the mirror preference changed too): every written field, the bounds and the read numbers;
// and they are not plain copies, as 8 digits move some of the floats.
TEST_F(ShapesSnapshotTest, TakenShapesAreThoseOfTheDocument)
{
    const std::vector<Shape *> selection = BuildSelection();
    std::unique_ptr<ShapesSnapshot> snapshot = ShapesSnapshot::Take(src, selection);
    ASSERT_TRUE(snapshot);
    const QByteArray bytes = snapshot->Bytes();
    for (const bool mirrorChanged : {false, true}) {
        SCOPED_TRACE(mirrorChanged);
        prefs->MirrorX = mirrorChanged;
        Project dst;
        CurrentProject() = &dst;
        std::vector<Shape *> read, taken;
        ASSERT_TRUE(TakeShapesFromDocument(bytes, dst, read));
        ASSERT_TRUE(snapshot->TakeShapes(dst, taken));
        ASSERT_EQ(read.size(), taken.size());
        ASSERT_EQ(read.size(), selection.size());
        bool moved = false;
        for (size_t i = 0; i < read.size(); ++i) {
            EXPECT_EQ(ShapeDifference(read[i], taken[i]), QString()) << i;
            EXPECT_EQ(read[i]->Bounds(), taken[i]->Bounds()) << i;
            EXPECT_EQ(read[i]->orderNumber, taken[i]->orderNumber) << i;
            EXPECT_EQ(read[i]->editFlags, taken[i]->editFlags) << i;
            EXPECT_EQ(read[i]->tabs, taken[i]->tabs) << i;
            if (read[i]->Type() == Shape::Type_Path)
                moved |= static_cast<PathShape *>(read[i])->verts != static_cast<PathShape *>(selection[i])->verts;
        }
        EXPECT_TRUE(moved) << "the design has floats that 8 digits move";
        EXPECT_TRUE(WriteShapesDocumentBytes(dst, read) == WriteShapesDocumentBytes(dst, taken));
        for (Shape *s : read)
            delete s;
        for (Shape *s : taken)
            delete s;
        CurrentProject() = &src;
    }
}

// A selection large enough for the top-level paths to be made on threads, with groups,
// locked paths, tabs, transforms and numbers that 8 digits move among them: each taken shape
// is the read one, with its number, flags, cut order and layer, and the layers it lands on
// are marked changed as a read marks them.
TEST_F(ShapesSnapshotTest, ManyShapesTakenAsTheyAreRead)
{
    CutSetting *layers[] = {CutSettingForLayer(0, false), CutSettingForLayer(3, false)};
    std::vector<Shape *> selection;
    for (int i = 0; i < 3000; ++i) {
        Shape *shape = nullptr;
        if (i % 500 == 250) {
            auto *group = new GroupShape;
            group->cutSetting = layers[0];
            group->AddChild(Ring(layers[1], 1001.5f + i * 0.004f, 20.0f, 1.5f), false);
            group->AddChild(Ring(layers[0], 30.0f, 40.0f + i * 0.1f, 2.0f), false);
            shape = group;
        } else {
            PathShape *ring = Ring(layers[i % 2], 990.0f + i * 0.013f, 5.0f + i * 0.25f, 0.5f + (i % 7) * 0.25f, 8 + i % 5);
            ring->cutOrderPriority = i % 3;
            if (i % 11 == 0)
                ring->SetLocked(true);
            if (i % 13 == 0)
                ring->xform = XForm(0.8660254f, 0.5f, -0.5f, 0.8660254f, 17.123457f, 1013.37f);
            if (i % 17 == 0)
                ring->SetTabs({Point2(990.0f + i * 0.013f, 5.0f + i * 0.25f)}, true);
            shape = ring;
        }
        src.AddShape(shape, true);
        selection.push_back(shape);
    }
    std::unique_ptr<ShapesSnapshot> snapshot = ShapesSnapshot::Take(src, selection);
    ASSERT_TRUE(snapshot);
    const QByteArray bytes = snapshot->Bytes();
    Project dst;
    CurrentProject() = &dst;
    std::vector<Shape *> read, taken;
    ASSERT_TRUE(TakeShapesFromDocument(bytes, dst, read));
    for (CutSetting *layer : layers)
        layer->changed = false;
    ASSERT_TRUE(snapshot->TakeShapes(dst, taken));
    for (CutSetting *layer : layers)
        EXPECT_TRUE(layer->changed);
    ASSERT_EQ(read.size(), selection.size());
    ASSERT_EQ(taken.size(), selection.size());
    for (size_t i = 0; i < read.size(); ++i) {
        ASSERT_EQ(ShapeDifference(read[i], taken[i]), QString()) << i;
        EXPECT_EQ(read[i]->Bounds(), taken[i]->Bounds()) << i;
        EXPECT_EQ(read[i]->orderNumber, taken[i]->orderNumber) << i;
        EXPECT_EQ(read[i]->editFlags, taken[i]->editFlags) << i;
        EXPECT_EQ(read[i]->cutOrderPriority, taken[i]->cutOrderPriority) << i;
        EXPECT_EQ(read[i]->cutSetting, taken[i]->cutSetting) << i;
        EXPECT_EQ(read[i]->tabs, taken[i]->tabs) << i;
    }
    for (Shape *s : read)
        delete s;
    for (Shape *s : taken)
        delete s;
    CurrentProject() = &src;
}

// Every take gives shapes whose bounds, control bounds and closed state are those of their
// own geometry, also a take under the settings of the one before it (which reuses what that
// one worked out) after its shapes were moved, and a take after the mirror setting changed.
TEST_F(ShapesSnapshotTest, EveryTakeBoundsItsOwnShapes)
{
    const std::vector<Shape *> selection = BuildSelection();
    std::unique_ptr<ShapesSnapshot> snapshot = ShapesSnapshot::Take(src, selection);
    ASSERT_TRUE(snapshot);
    const QByteArray bytes = snapshot->Bytes();
    Project dst;
    CurrentProject() = &dst;
    int round = 0;
    for (const bool mirrorX : {false, false, true, true, false}) {
        SCOPED_TRACE(round++);
        prefs->MirrorX = mirrorX;
        std::vector<Shape *> read, taken;
        ASSERT_TRUE(TakeShapesFromDocument(bytes, dst, read));
        ASSERT_TRUE(snapshot->TakeShapes(dst, taken));
        ASSERT_EQ(read.size(), taken.size());
        for (size_t i = 0; i < read.size(); ++i) {
            EXPECT_EQ(read[i]->Bounds(), taken[i]->Bounds()) << i;
            EXPECT_EQ(read[i]->ControlBounds(), taken[i]->ControlBounds()) << i;
            EXPECT_EQ(read[i]->IsClosedArea(), taken[i]->IsClosedArea()) << i;
            // The taken ones move on, as pasted shapes do; the next take is not theirs.
            taken[i]->Translate(Point2(7.5f, -3.25f));
            EXPECT_NE(read[i]->Bounds(), taken[i]->Bounds()) << i;
        }
        for (Shape *s : read)
            delete s;
        for (Shape *s : taken)
            delete s;
    }
    CurrentProject() = &src;
}

// The lists of every take: those a read gives back as they were are the source's blocks
// (pooled or not), the others one block made for the copy and handed to every take; none is
// in a pool, and an edit of a taken shape changes neither its source nor the next take.
TEST_F(ShapesSnapshotTest, TakesShareTheListsTheReadKeeps)
{
    for (const bool pooled : {false, true}) {
        SCOPED_TRACE(pooled);
        while (Shape *s = src.FirstShape()) {
            src.RemoveShape(s, true);
            delete s;
        }
        src.SetPoolSharing(pooled);
        const std::vector<Shape *> selection = BuildSelection();
        std::vector<PathShape *> sources;
        for (Shape *s : selection)
            if (s->Type() == Shape::Type_Path)
                sources.push_back(static_cast<PathShape *>(s));
        if (pooled) {
            for (PathShape *s : sources)
                src.PoolPathLists(s);
        }
        std::unique_ptr<ShapesSnapshot> snapshot = ShapesSnapshot::Take(src, selection);
        ASSERT_TRUE(snapshot);
        const QByteArray bytes = snapshot->Bytes();
        Project dst;
        CurrentProject() = &dst;
        std::vector<Shape *> read, first, second;
        ASSERT_TRUE(TakeShapesFromDocument(bytes, dst, read));
        ASSERT_TRUE(snapshot->TakeShapes(dst, first));
        ASSERT_TRUE(snapshot->TakeShapes(dst, second));
        ASSERT_EQ(first.size(), selection.size());
        ASSERT_EQ(second.size(), selection.size());
        int kept = 0, changed = 0;
        for (size_t i = 0, p = 0; i < selection.size(); ++i) {
            if (selection[i]->Type() != Shape::Type_Path)
                continue;
            const PathShape *source = sources[p++];
            auto *a = static_cast<PathShape *>(first[i]);
            const auto *b = static_cast<const PathShape *>(second[i]);
            const auto *r = static_cast<const PathShape *>(read[i]);
            EXPECT_TRUE(a->verts == r->verts && a->prims == r->prims) << i;
            EXPECT_TRUE(a->verts.SharesWith(b->verts) && a->prims.SharesWith(b->prims)) << i;
            EXPECT_FALSE(a->verts.Pool() || a->prims.Pool()) << i;
            const bool same = r->verts == source->verts;
            EXPECT_EQ(a->verts.SharesWith(source->verts), same) << i;
            kept += same;
            changed += !same;
            const Vert before = source->verts[0];
            a->verts.At(0).pos = Point2(-7, -7);
            EXPECT_TRUE(SameRecord(source->verts[0], before)) << i;
            EXPECT_TRUE(SameRecord(b->verts[0], r->verts[0])) << i;
        }
        EXPECT_GT(kept, 0);
        EXPECT_GT(changed, 0);
        for (auto *list : {&read, &first, &second})
            for (Shape *s : *list)
                delete s;
        CurrentProject() = &src;
    }
    src.SetPoolSharing(false);
}

// Rings of one form pooled in the source share one primitive block: the copies, the read's
// lists and every take made on threads count each holder they add, and only those.
TEST_F(ShapesSnapshotTest, ManyCopiesOfOnePooledBlockCountTheirHolders)
{
    for (const int count : {600, 5000}) {
        SCOPED_TRACE(count);
        src.SetPoolSharing(true);
        CutSetting *layer = CutSettingForLayer(0, false);
        std::vector<Shape *> selection;
        for (int i = 0; i < count; ++i) {
            PathShape *ring = Ring(layer, 10.0f + i * 0.01f, 20.0f + (i % 50) * 0.5f, 1.5f);
            src.AddShape(ring, true);
            src.PoolPathLists(ring);
            selection.push_back(ring);
        }
        const PathList<Prim> &shared = static_cast<PathShape *>(selection[0])->prims;
        ASSERT_EQ(src.primPool.Count(), 1);
        const int holders = shared.HolderCount();
        std::unique_ptr<ShapesSnapshot> snapshot = ShapesSnapshot::Take(src, selection);
        ASSERT_TRUE(snapshot);
        EXPECT_EQ(shared.HolderCount(), holders + count);
        Project dst;
        CurrentProject() = &dst;
        std::vector<Shape *> first, second;
        ASSERT_TRUE(snapshot->TakeShapes(dst, first));
        // The read's own lists hold the block once each, and each take's paths once each.
        EXPECT_EQ(shared.HolderCount(), holders + 3 * count);
        ASSERT_TRUE(snapshot->TakeShapes(dst, second));
        EXPECT_EQ(shared.HolderCount(), holders + 4 * count);
        for (size_t i = 0; i < first.size(); ++i)
            ASSERT_TRUE(static_cast<PathShape *>(first[i])->prims.SharesWith(shared)) << i;
        DeleteShapes(first.data(), first.size());
        snapshot.reset();
        EXPECT_EQ(shared.HolderCount(), holders + count);
        DeleteShapes(second.data(), second.size());
        EXPECT_EQ(shared.HolderCount(), holders);
        CurrentProject() = &src;
        while (Shape *s = src.FirstShape()) {
            src.RemoveShape(s, true);
            delete s;
        }
        src.SetPoolSharing(false);
    }
}

// What the copies cannot stand for is written at once by the caller: other kinds of shapes,
// links, a power scale, a shape inside a group, an empty path, the "kxpt2" form; paths whose
// prims name missing vertices are taken through the document.
TEST_F(ShapesSnapshotTest, RefusesWhatTheDocumentCarriesBesides)
{
    CutSetting *c0 = CutSettingForLayer(0, false);
    const auto refused = [&](Shape *shape) {
        src.AddShape(shape, true);
        return !ShapesSnapshot::Take(src, {shape});
    };
    auto *text = new TextShape;
    text->text = QStringLiteral("A");
    text->cutSetting = c0;
    EXPECT_TRUE(refused(text));
    PathShape *scaled = Ring(c0, 5, 5, 1);
    scaled->powerScale = 0.5f;
    EXPECT_TRUE(refused(scaled));
    PathShape *linked = Ring(c0, 5, 5, 1);
    linked->editFlags |= Shape::Edit_HasLinked;
    EXPECT_TRUE(refused(linked));
    EXPECT_TRUE(refused(MakePath(c0, Verts({{1, 1}}), {})));
    auto *group = new GroupShape;
    group->cutSetting = c0;
    group->AddChild(Ring(c0, 1, 1, 1), false);
    src.AddShape(group, true);
    EXPECT_TRUE(ShapesSnapshot::Take(src, {group}));
    EXPECT_FALSE(ShapesSnapshot::Take(src, {group->FirstChild()}));
    src.FormatVersion = 1;
    EXPECT_FALSE(ShapesSnapshot::Take(src, {group}));
    src.FormatVersion = 0;

    PathShape *broken = Ring(c0, 5, 5, 1, 4);
    broken->prims = QVector<Prim>{{PRIM_LINE, 0, 1}, {PRIM_LINE, 1, 9}};
    src.AddShape(broken, true);
    std::unique_ptr<ShapesSnapshot> snapshot = ShapesSnapshot::Take(src, {broken});
    ASSERT_TRUE(snapshot);
    EXPECT_FALSE(snapshot->Readable());
    std::vector<Shape *> out;
    EXPECT_FALSE(snapshot->TakeShapes(src, out));
    EXPECT_TRUE(out.empty());
    EXPECT_TRUE(snapshot->Bytes() == WriteShapesDocumentBytes(src, {broken}));
}

} // namespace

// A copy leaves the source shapes' and layers' marks of a change as working the writer's
// tabs out on each shape in order does: paths of layers with manual tabs and none placed,
// marked or not, their layers marked or not, with a placed tab, a layer of automatic tabs
// or a layer of none among them; above and below the count that works on threads.
TEST_F(ShapesSnapshotTest, MarksOfAChangeGoAsTheWritersTabsInOrderLeaveThem)
{
    CutSetting *manual = CutSettingForLayer(1, false), *other = CutSettingForLayer(2, false);
    CutSetting *automatic = CutSettingForLayer(4, false), *none = CutSettingForLayer(5, false);
    automatic->manualTabs = false;
    none->tabSnapshotValid = false;
    struct Case
    {
        const char *name;
        int count;
        bool manualChanged, otherChanged;
        int markedEvery; // 0: none
        CutSetting *odd; // the layer of one path in the middle, or null
        bool placedTab;  // on that path
    } cases[] = {
        {"clean", 3000, false, false, 0, nullptr, false},
        {"layer marked", 3000, true, false, 0, nullptr, false},
        {"paths marked", 3000, false, true, 7, nullptr, false},
        {"both, few", 40, true, true, 5, nullptr, false},
        {"a placed tab", 3000, true, false, 9, manual, true},
        {"automatic tabs", 3000, true, true, 3, automatic, false},
        {"a layer of none", 3000, true, false, 4, none, false},
    };
    struct State
    {
        std::vector<quint8> flags;
        bool manualChanged, otherChanged, automaticChanged, noneChanged;
        bool operator==(const State &o) const
        {
            return flags == o.flags && manualChanged == o.manualChanged && otherChanged == o.otherChanged
                   && automaticChanged == o.automaticChanged && noneChanged == o.noneChanged;
        }
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto build = [&](Project &project) {
            std::vector<Shape *> paths;
            for (int i = 0; i < c.count; ++i) {
                CutSetting *layer = i == c.count / 2 && c.odd ? c.odd : (i % 3 ? manual : other);
                PathShape *ring = Ring(layer, 10.0f + i * 0.01f, 20.0f, 1.0f + (i % 5) * 0.5f, 8);
                project.AddShape(ring, true);
                ring->SetActiveTabsManual(true);
                ring->ClearChanged();
                if (i == c.count / 2 && c.placedTab)
                    ring->SetTabs({Point2(10.0f + i * 0.01f + 1.0f, 20.0f)}, true);
                if (c.markedEvery && i % c.markedEvery == 0)
                    ring->editFlags |= Shape::Edit_Changed;
                paths.push_back(ring);
            }
            manual->changed = c.manualChanged;
            other->changed = c.otherChanged;
            automatic->changed = none->changed = true;
            return paths;
        };
        const auto state = [&](const std::vector<Shape *> &paths) {
            State s{{}, manual->changed, other->changed, automatic->changed, none->changed};
            for (Shape *p : paths)
                s.flags.push_back(p->editFlags);
            return s;
        };
        Project inOrder, copied;
        CurrentProject() = &inOrder;
        const std::vector<Shape *> reference = build(inOrder);
        std::unordered_map<const Shape *, QVector<Point2>> tabs;
        for (Shape *p : reference)
            shapesdocument::TabsAhead(p, tabs);
        const State expected = state(reference);
        CurrentProject() = &copied;
        const std::vector<Shape *> selection = build(copied);
        ASSERT_TRUE(ShapesSnapshot::Take(copied, selection));
        EXPECT_TRUE(state(selection) == expected);
        CurrentProject() = &src;
    }
    automatic->manualTabs = true;
    none->tabSnapshotValid = true;
}
