/*
 * Checks that the factory creates, names and looks up the shape kinds with ids 0 to 9, and that a
 * clone keeps a shape's own settings but not its ties to other shapes. One table drives the tests
 * that treat the kinds alike; later tests set fields peculiar to one kind and compare them on the
 * clone. Shape::liveCount serves as the check on ownership: it is read before shapes are made and
 * must return to that reading once they are gone. This works only while nothing else creates or
 * deletes shapes during the test.
 */
#include "core/document/CutSetting.h"
#include "core/shapes/ArrayShape.h"
#include "core/shapes/BitmapShape.h"
#include "core/shapes/EllipseShape.h"
#include "core/shapes/GroupShape.h"
#include "core/shapes/ModelShape.h"
#include "core/shapes/PathShape.h"
#include "core/shapes/PolygonShape.h"
#include "core/shapes/QrCodeShape.h"
#include "core/shapes/RectShape.h"
#include "core/shapes/ShapeFactory.h"
#include "core/shapes/TextShape.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// One row of expectations for a newly created shape. The closed and closedArea values are not
// compared for all rows; the loop that reads the table leaves some ids out.
struct KindCase
{
    int id;
    const char *name;
    bool closed;
    bool supportsTabs;
    bool closedArea;
    int propertyCount;
    // Gets the base pointer and finds the real class with dynamic_cast, so a wrong class gives
    // null. A failed ASSERT inside leaves just this function: the calling test goes on with the
    // lines after it.
    std::function<void(Shape *)> checkDefaults;
};

// Adding a kind takes a row here and also a change to the test that expects null for id 10.
const KindCase kKinds[] = {
    {0, "Path", false, true, false, 3, [](Shape *s) {
         auto *p = dynamic_cast<PathShape *>(s);
         ASSERT_NE(p, nullptr);
         EXPECT_TRUE(p->prims.isEmpty());
         EXPECT_TRUE(p->verts.isEmpty());
         // A path serves as its own outline, so no second shape is built for it.
         EXPECT_EQ(p->OutlinePath(), p);
     }},
    {1, "Ellipse", true, true, true, 5, [](Shape *s) {
         auto *e = dynamic_cast<EllipseShape *>(s);
         ASSERT_NE(e, nullptr);
         EXPECT_EQ(e->outline, nullptr);
     }},
    {2, "Rect", true, true, true, 6, [](Shape *s) {
         auto *r = dynamic_cast<RectShape *>(s);
         ASSERT_NE(r, nullptr);
         EXPECT_EQ(r->halfWidth, 0.0f);
         EXPECT_EQ(r->halfHeight, 0.0f);
         EXPECT_EQ(r->cornerRadius, 0.0f);
         // The field is read directly because calling OutlinePath() would build the outline and
         // hide whether a new shape starts without one.
         EXPECT_EQ(r->outline, nullptr);
     }},
    {3, "Text", true, true, true, 5, [](Shape *s) {
         auto *t = dynamic_cast<TextShape *>(s);
         ASSERT_NE(t, nullptr);
         EXPECT_TRUE(t->text.isEmpty());
         EXPECT_EQ(t->font.Flags, 0);
         EXPECT_TRUE(t->weld);
         EXPECT_TRUE(t->squeeze);
         EXPECT_FLOAT_EQ(t->bendHandleX, 100.0f);
         EXPECT_FLOAT_EQ(t->squeezeCache, 1.0f);
         // The cache starts out flagged as invalid, so the 1.0 above is a starting value and not a
         // measured result.
         EXPECT_TRUE(t->squeezeCacheInvalid);
         EXPECT_EQ(t->followedPath, nullptr);
         EXPECT_EQ(t->outline, nullptr);
         EXPECT_EQ(t->backupPath, nullptr);
     }},
    {4, "Polygon", true, true, true, 6, [](Shape *s) {
         auto *p = dynamic_cast<PolygonShape *>(s);
         ASSERT_NE(p, nullptr);
         EXPECT_EQ(p->radiusX, 0.0f);
         EXPECT_EQ(p->radiusY, 0.0f);
         EXPECT_EQ(p->sides, 6);
         EXPECT_EQ(p->outline, nullptr);
     }},
    {5, "Bitmap", true, false, false, 9, [](Shape *s) {
         auto *b = dynamic_cast<BitmapShape *>(s);
         ASSERT_NE(b, nullptr);
         EXPECT_EQ(b->sourceImage, nullptr);
         EXPECT_EQ(b->halfWidth, 0.0f);
         EXPECT_EQ(b->naturalWidth, 0.0f);
         EXPECT_FLOAT_EQ(b->gamma, 1.0f);
         EXPECT_EQ(b->mask, nullptr);
         EXPECT_TRUE(b->adjustDirty);
         EXPECT_FALSE(b->maskDirty);
         EXPECT_TRUE(b->blurDirty);
     }},
    {6, "QrCode", true, false, true, 3, [](Shape *s) {
         auto *q = dynamic_cast<QrCodeShape *>(s);
         ASSERT_NE(q, nullptr);
         EXPECT_EQ(q->halfWidth, 0.0f);
         EXPECT_EQ(q->halfHeight, 0.0f);
         EXPECT_TRUE(q->payload.isEmpty());
         EXPECT_FALSE(q->variable);
         EXPECT_EQ(q->variableOffset, 0);
         EXPECT_EQ(q->errorCorrection, 1);
         EXPECT_EQ(q->outline, nullptr);
     }},
    {7, "Model", true, false, false, 3, [](Shape *s) {
         auto *m = dynamic_cast<ModelShape *>(s);
         ASSERT_NE(m, nullptr);
         EXPECT_TRUE(m->vertices.isEmpty());
         EXPECT_TRUE(m->faces.isEmpty());
         EXPECT_EQ(m->modelXForm, XForm3d::Identity);
         EXPECT_TRUE(m->asWireframe);
         EXPECT_FLOAT_EQ(m->pixelsPerMm, 4.0f);
     }},
    {8, "Group", true, true, true, 3, [](Shape *s) {
         auto *g = dynamic_cast<GroupShape *>(s);
         ASSERT_NE(g, nullptr);
         EXPECT_TRUE(g->children.IsEmpty());
         // The group's list owns its children, unlike an array's sources, which the array merely
         // points at.
         EXPECT_TRUE(g->children.owns);
         EXPECT_EQ(g->OutlinePath(), nullptr);
     }},
    {9, "VirtualArray", true, true, false, 3, [](Shape *s) {
         auto *a = dynamic_cast<ArrayShape *>(s);
         ASSERT_NE(a, nullptr);
         EXPECT_TRUE(a->sources.isEmpty());
         EXPECT_TRUE(a->copiesDirty);
         EXPECT_FALSE(a->selectedSourcesOnly);
         EXPECT_EQ(a->OutlinePath(), nullptr);
     }},
};

} // namespace

// Each kind is created by id, checked field by field and freed, and the live count must go up by
// exactly one and come back.
TEST(ShapeFactory, EveryKindByIdWithDefaults)
{
    for (const KindCase &k : kKinds) {
        SCOPED_TRACE(k.name);
        const int before = Shape::liveCount;
        // The unique_ptr frees the shape even when an ASSERT below ends the test early.
        std::unique_ptr<Shape> s(ShapeFactory::Create(k.id));
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(Shape::liveCount, before + 1);
        EXPECT_EQ(s->Type(), k.id);
        EXPECT_EQ(s->TypeName(), k.name);
        EXPECT_EQ(ShapeFactory::TypeIdOf(k.name), k.id);
        // Both flag bytes are compared whole, so a change to the starting flags of any kind shows
        // up here, whichever bit it touches.
        EXPECT_EQ(s->stateFlags, 0xFA);
        EXPECT_EQ(s->editFlags, 0xB0);
        EXPECT_EQ(s->cutOrderPriority, 0);
        EXPECT_FLOAT_EQ(s->powerScale, 1.0f);
        EXPECT_EQ(s->orderNumber, -1);
        EXPECT_EQ(s->xform, XForm::Identity);
        EXPECT_EQ(s->cutSetting, nullptr);
        EXPECT_EQ(s->parent, nullptr);
        EXPECT_EQ(s->next, nullptr);
        EXPECT_EQ(s->prev, nullptr);
        if (k.id != 0) { // a path's closed test is its own
            EXPECT_EQ(s->IsClosed(), k.closed);
        }
        EXPECT_EQ(s->SupportsTabs(), k.supportsTabs);
        // The path and the group, ids 0 and 8, are left out, so the closedArea value in their rows
        // has no effect.
        if (k.id != 0 && k.id != 8) {
            EXPECT_EQ(s->IsClosedArea(), k.closedArea);
        }
        EXPECT_EQ(s->PropertyCount(), k.propertyCount);
        k.checkDefaults(s.get());
        // Freed here and not at the end of the scope, so that the count can be read after the
        // shape is gone.
        s.reset();
        EXPECT_EQ(Shape::liveCount, before);
    }
}

// Ids just outside the range on either side give null. An unknown name gives -1, which Create also
// turns into null, so a failed lookup can be passed straight on. Cloning null is allowed and gives
// null.
TEST(ShapeFactory, UnknownIdsAndNames)
{
    EXPECT_EQ(ShapeFactory::Create(-1), nullptr);
    EXPECT_EQ(ShapeFactory::Create(10), nullptr);
    EXPECT_EQ(ShapeFactory::CreateByName("Circle"), nullptr);
    EXPECT_EQ(ShapeFactory::CreateByName("path"), nullptr); // names are exact
    EXPECT_EQ(ShapeFactory::TypeIdOf(QString()), -1);
    std::unique_ptr<Shape> rect(ShapeFactory::CreateByName("Rect"));
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->Type(), Shape::Type_Rect);
    EXPECT_EQ(ShapeFactory::Clone(nullptr), nullptr);
}

// Every kind, placed on a layer, transformed, locked, with manual tabs, selected and inside
// a group: the clone keeps the look and cut and drops every link.
TEST(ShapeFactory, EveryKindClonesBaseFieldsWithoutLinks)
{
    // Declared outside the loop so that it outlives the shapes that point at it.
    CutSetting layer;
    for (const KindCase &k : kKinds) {
        SCOPED_TRACE(k.name);
        // The holder owns the shape, which is freed with it at the end of each pass.
        GroupShape holder;
        Shape *s = ShapeFactory::Create(k.id);
        holder.AddChild(s, false);
        s->cutSetting = &layer;
        // The layer was assigned directly to the field, so its use is counted by hand here and
        // taken back at the end of the pass.
        s->UpdateRefCounts(1);
        s->SetXForm(XForm(0, 1, -1, 0, 7, 8));
        s->SetLocked(true);
        s->SetSelected(true);
        s->SetTabs({{1, 1}, {2, 2}}, true);
        s->cutOrderPriority = 3;
        s->powerScale = 0.4f;
        s->orderNumber = 11;
        s->originTag = 5;
        s->editFlags |= Shape::Edit_Linked;
        s->owner = &holder;
        // Read after the source has been counted. The clone points at the same layer but must not
        // add a use, and deleting it must not take one away; code that puts a clone into a
        // document has to count it separately.
        const int uses = layer.useCount;
        const int before = Shape::liveCount;

        Shape *copy = ShapeFactory::Clone(s);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(Shape::liveCount, before + 1);
        EXPECT_EQ(copy->Type(), k.id);
        EXPECT_EQ(copy->xform, s->xform);
        EXPECT_EQ(copy->cutSetting, &layer);
        EXPECT_TRUE(copy->IsLocked());
        // The lock is carried over but the selection is not, so a clone of a selected shape starts
        // unselected.
        EXPECT_FALSE(copy->IsSelected());
        EXPECT_EQ(copy->tabs, s->tabs);
        EXPECT_TRUE(copy->editFlags & Shape::Edit_TabsAManual);
        EXPECT_EQ(copy->cutOrderPriority, 3);
        EXPECT_FLOAT_EQ(copy->powerScale, 0.4f);
        EXPECT_EQ(copy->orderNumber, 11);
        EXPECT_EQ(copy->originTag, 5u);
        EXPECT_EQ(copy->parent, nullptr);
        EXPECT_EQ(copy->owner, nullptr);
        EXPECT_FALSE(copy->editFlags & Shape::Edit_Linked);
        EXPECT_EQ(copy->arrayUser, nullptr);
        EXPECT_EQ(copy->next, nullptr);
        EXPECT_EQ(layer.useCount, uses);
        delete copy;
        EXPECT_EQ(layer.useCount, uses);
        EXPECT_EQ(Shape::liveCount, before);
        s->UpdateRefCounts(-1);
        // The holder is both parent and owner of the shape, so the owner link is cut before the
        // holder is destroyed with the shape still inside.
        s->owner = nullptr;
    }
}

// The values are mostly picked to differ from the defaults, such as 5 sides against 6 or error
// correction 3 against 1, so a field that the clone leaves out shows up as its default.
TEST(ShapeFactory, KindParametersAreCopied)
{
    RectShape rect;
    rect.halfWidth = 10;
    rect.halfHeight = 5;
    // A negative radius must come through with its sign; the clone may not clamp it or make it
    // positive.
    rect.cornerRadius = -2;
    std::unique_ptr<RectShape> r(static_cast<RectShape *>(rect.Clone()));
    EXPECT_EQ(r->halfWidth, 10.0f);
    EXPECT_EQ(r->halfHeight, 5.0f);
    EXPECT_EQ(r->cornerRadius, -2.0f);
    EXPECT_EQ(r->outline, nullptr);
    // Half sizes of 10 and 5 about the origin give a corner at (-10, -5) and a size of 20 by 10.
    // The corner radius does not affect the bounds.
    EXPECT_EQ(r->Bounds(), Rect2(-10, -5, 20, 10));

    EllipseShape ellipse;
    ellipse.radiusX = 3;
    ellipse.radiusY = 4;
    std::unique_ptr<EllipseShape> e(static_cast<EllipseShape *>(ellipse.Clone()));
    EXPECT_EQ(e->radiusX, 3.0f);
    EXPECT_EQ(e->radiusY, 4.0f);

    PolygonShape poly;
    poly.radiusX = 10;
    poly.radiusY = 10;
    poly.sides = 5;
    std::unique_ptr<PolygonShape> p(static_cast<PolygonShape *>(poly.Clone()));
    EXPECT_EQ(p->sides, 5);
    EXPECT_EQ(p->radiusX, 10.0f);

    QrCodeShape qr;
    qr.payload = "hello";
    qr.variable = true;
    qr.variableOffset = 2;
    qr.errorCorrection = 3;
    qr.halfWidth = qr.halfHeight = 8;
    std::unique_ptr<QrCodeShape> q(static_cast<QrCodeShape *>(qr.Clone()));
    EXPECT_EQ(q->payload, QByteArray("hello"));
    EXPECT_TRUE(q->variable);
    EXPECT_EQ(q->variableOffset, 2);
    EXPECT_EQ(q->errorCorrection, 3);

    TextShape text;
    text.text = "Hi\nthere";
    text.lineCount = 2;
    text.height = 12;
    text.bend = true;
    text.weld = false;
    PathShape follow;
    text.followedPath = &follow;
    text.caretSegments.append({{0, 0}, {1, 1}});
    std::unique_ptr<TextShape> t(static_cast<TextShape *>(text.Clone()));
    EXPECT_EQ(t->text, text.text);
    EXPECT_EQ(t->lineCount, 2);
    EXPECT_EQ(t->height, 12.0f);
    EXPECT_TRUE(t->bend);
    EXPECT_FALSE(t->weld);
    EXPECT_EQ(t->followedPath, nullptr); // re-linked by the cloner, not here
    // The source was given one segment above, so an empty list here means that the clone drops it
    // and does not merely find nothing to copy.
    EXPECT_TRUE(t->caretSegments.isEmpty());

    ModelShape model;
    model.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    model.faces.append(ModelFace{{0, 1, 2}, {0, 0, 1}});
    model.asWireframe = false;
    model.pixelsPerMm = 8;
    std::unique_ptr<ModelShape> m(static_cast<ModelShape *>(model.Clone()));
    EXPECT_EQ(m->vertices.size(), 3);
    EXPECT_EQ(m->faces.size(), 1);
    EXPECT_FALSE(m->asWireframe);
    EXPECT_FLOAT_EQ(m->pixelsPerMm, 8.0f);
}

// The rectangle and its outline make two live shapes, and the clone with its own outline makes
// four. Leaving the inner scope destroys both rectangles, and the count shows that their outlines
// go with them.
TEST(ShapeFactory, OwnedOutlinesAreClonedAndFreed)
{
    const int before = Shape::liveCount;
    {
        RectShape rect;
        rect.halfWidth = rect.halfHeight = 1;
        ASSERT_NE(rect.OutlinePath(), nullptr); // made on first use
        EXPECT_EQ(rect.OutlinePath(), rect.outline);
        EXPECT_EQ(Shape::liveCount, before + 2);
        std::unique_ptr<Shape> copy(rect.Clone());
        auto *r = static_cast<RectShape *>(copy.get());
        ASSERT_NE(r->outline, nullptr);
        // Each rectangle frees its own outline, so a shared pointer would be deleted twice.
        EXPECT_NE(r->outline, rect.outline);
        EXPECT_EQ(Shape::liveCount, before + 4);
    }
    EXPECT_EQ(Shape::liveCount, before);
}

TEST(ShapeFactory, BitmapCloneHoldsItsOwnImage)
{
    const int before = Shape::liveCount;
    auto *bitmap = new BitmapShape;
    bitmap->sourceImage = new QImage(4, 4, QImage::Format_ARGB32);
    bitmap->halfWidth = 2;
    bitmap->gamma = 0.5f;
    bitmap->lastGamma = 0.7f;
    Shape *copy = bitmap->Clone();
    auto *b = static_cast<BitmapShape *>(copy);
    ASSERT_NE(b->sourceImage, nullptr);
    EXPECT_NE(b->sourceImage, bitmap->sourceImage);
    EXPECT_EQ(b->sourceImage->size(), QSize(4, 4));
    EXPECT_FLOAT_EQ(b->gamma, 0.5f);
    EXPECT_FLOAT_EQ(b->lastGamma, 1.0f); // last-applied values start fresh
    // The source goes first on purpose: if the clone had kept a pointer to the same image, the
    // read below would touch freed memory.
    delete static_cast<Shape *>(bitmap);
    EXPECT_EQ(b->sourceImage->width(), 4); // still valid after the source is gone
    delete copy;
    EXPECT_EQ(Shape::liveCount, before);
}

// AddSources claims a shape by setting its arrayUser. A clone lists the same sources but leaves
// that claim with the original array, because a shape has room for a single arrayUser. The source
// is on the stack and is not owned by either array.
TEST(ShapeFactory, ArrayCloneKeepsSourcesWithoutClaiming)
{
    RectShape source;
    ArrayShape array;
    array.AddSources({&source});
    EXPECT_EQ(source.arrayUser, &array);
    array.mirrorY = true;
    std::unique_ptr<ArrayShape> copy(static_cast<ArrayShape *>(array.Clone()));
    EXPECT_EQ(copy->sources, QVector<Shape *>{&source});
    EXPECT_TRUE(copy->mirrorY);
    EXPECT_EQ(source.arrayUser, &array);
    // Releasing through the original clears the claim even though the copy still lists the source.
    array.ReleaseSources();
    EXPECT_EQ(source.arrayUser, nullptr);
}

// The loop runs up to Type_Count, so a new kind is covered here without a table row. Originals are
// deleted before their clones, which works only if a clone holds nothing that belongs to its
// original.
TEST(ShapeFactory, CreatingAndDeletingEveryKindBalancesLiveCount)
{
    const int before = Shape::liveCount;
    QVector<Shape *> all;
    for (int id = 0; id < Shape::Type_Count; ++id)
        all.append(ShapeFactory::Create(id));
    QVector<Shape *> copies;
    for (const Shape *s : all)
        copies.append(ShapeFactory::Clone(s));
    EXPECT_EQ(copies.size(), Shape::Type_Count);
    // One live shape for each original and each clone: no outlines are counted, since nothing has
    // asked for one yet.
    EXPECT_EQ(Shape::liveCount, before + 2 * Shape::Type_Count);
    qDeleteAll(all);
    qDeleteAll(copies);
    EXPECT_EQ(Shape::liveCount, before);
}
