/*
 * Checks the text forms in which a model's vertices, faces and 3D transform are stored. One test
 * takes a whole model through JSON and back, the other feeds odd texts straight to the parsers.
 */
#include "ShapeJsonSupport.h"

#include "core/projectio/ModelMeshText.h"
#include "core/shapes/ModelShape.h"

#include <memory>

namespace {

using ModelJsonTest = ShapeXmlTest;

// Compares floats exactly, which works because the normals used here are sums of binary fractions
// and survive the way through text unchanged.
bool SameFaces(const QVector<ModelFace> &a, const QVector<ModelFace> &b)
{
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i) {
        if (a[i].indices != b[i].indices || a[i].normal.x != b[i].normal.x
            || a[i].normal.y != b[i].normal.y || a[i].normal.z != b[i].normal.z)
            return false;
    }
    return true;
}

TEST_F(ModelJsonTest, MeshTransformAndFlagsReadBack)
{
    ModelShape m;
    m.cutSetting = CutSettingForLayer(5, false);
    m.asWireframe = false;
    m.pixelsPerMm = 7.5f;
    XForm3d t;
    t.m0 = 0.5f;
    t.m4 = -1.25f;
    t.tz = 12.75f;
    m.SetXForm3d(t);
    m.SetMesh({{0, 0, 0}, {10.5f, 0, 0}, {10.5f, 20.25f, 0}, {0, 20.25f, -3.0625f}},
              {ModelFace{{0, 1, 2}, {0, 0, 1}}, ModelFace{{0, 1, 2, 3}, {0.5f, -0.25f, 1}}});

    Project p;
    QJsonObject obj;
    ASSERT_TRUE(p.WriteShapeJson(&m, 2, obj));
    // A face of three starts with T, the one of four with P, and N brings its normal.
    EXPECT_EQ(obj.value("FaceList").toString(), "T0 1 2N0 0 1P0 1 2 3N0.5 -0.25 1");
    std::unique_ptr<Shape> back(p.ReadShapeJson(obj, nullptr));
    ASSERT_TRUE(back);
    auto *b = static_cast<ModelShape *>(back.get());
    EXPECT_FALSE(b->asWireframe);
    EXPECT_EQ(b->pixelsPerMm, 7.5f);
    EXPECT_EQ(FormatXForm3dText(b->XForm3dRef(), 8), FormatXForm3dText(t, 8));
    ASSERT_EQ(b->vertices.size(), 4);
    EXPECT_EQ(b->vertices[3].z, -3.0625f);
    EXPECT_TRUE(SameFaces(b->faces, m.faces));
    EXPECT_TRUE(p.loadWarnings.isEmpty());
}

TEST(ModelMeshText, ParsingRules)
{
    QVector<ModelFace> faces;
    ASSERT_TRUE(ParseFaceList("T0 1 2N0 0 1T2 3 0N0 0 1P4 5", faces)); // the last has no "N"
    ASSERT_EQ(faces.size(), 2);
    // The third face, "4 5", is left out of the count because no normal ends it.
    EXPECT_EQ(faces[1].indices, (QVector<qint32>{2, 3, 0}));
    faces.clear();
    ASSERT_TRUE(ParseFaceList("TL0 1N0 0 1", faces)); // no index list before "L": no hang
    QVector<Point3> verts;
    // A coordinate of 40 digits makes the whole list fail, and the vertex before it is not kept
    // either.
    EXPECT_FALSE(ParseVert3List("V1 2 " + QByteArray(40, '3'), verts));
    EXPECT_TRUE(verts.isEmpty());
    ASSERT_TRUE(ParseVert3List("V1 2 3xV4 5 6", verts));
    EXPECT_EQ(verts.size(), 2);

    // Five numbers fill the members up to m4, the second 2.
    const XForm3d partial = ParseXForm3dText("2 0 0 0 2");
    EXPECT_EQ(partial.m4, 2.0f);
    EXPECT_EQ(partial.m8, 1.0f); // missing members keep the identity's
}

} // namespace
