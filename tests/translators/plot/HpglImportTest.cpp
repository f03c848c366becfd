#include "core/geometry/CubicCurve.h"
#include "core/shapes/EllipseShape.h"
#include "core/shapes/GroupShape.h"
#include "core/shapes/PathShape.h"
#include "tests/translators/ImportTestEnv.h"
#include "translators/TranslatorRegistry.h"
#include "translators/plot/HPGLTranslator.h"

#include <QFile>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace kxtest;

namespace {

std::unique_ptr<Shape> ImportHpgl(const QByteArray &text)
{
    HPGLTranslator t;
    return std::unique_ptr<Shape>(t.Import(text.constData(), text.size()));
}

std::vector<Shape *> Children(Shape *group)
{
    std::vector<Shape *> out;
    for (Shape *c = static_cast<GroupShape *>(group)->FirstChild(); c; c = GroupShape::NextSibling(c))
        out.push_back(c);
    return out;
}

std::vector<Point2> Points(Shape *s)
{
    std::vector<Point2> out;
    auto *p = static_cast<PathShape *>(s);
    for (const Vert &v : p->verts.Data())
        out.push_back(v.pos);
    return out;
}

void ExpectPoints(const std::vector<Point2> &got, const std::vector<Point2> &want)
{
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(got[i].x, want[i].x, 1e-4) << i;
        EXPECT_NEAR(got[i].y, want[i].y, 1e-4) << i;
    }
}

} // namespace

TEST(HpglImport, UnitsPensAndSeparators)
{
    ImportEnv env;
    auto shape = ImportHpgl("IN;SP1;PU0,0;PD1016,0,1016,1016;PU;");
    ASSERT_TRUE(shape);
    auto kids = Children(shape.get());
    ASSERT_EQ(kids.size(), 1u);
    ExpectPoints(Points(kids[0]), {{0, 0}, {25.4f, 0}, {25.4f, 25.4f}});
    EXPECT_EQ(kids[0]->cutSetting, CutSettingForLayer(1, false));

    // Blank-separated parameters, CR LF line ends as separators, SP30 keeps the pen.
    shape = ImportHpgl("SP2\r\nSP30\r\nPU0 0\r\nPD400 0\r\n");
    ASSERT_TRUE(shape);
    kids = Children(shape.get());
    ASSERT_EQ(kids.size(), 1u);
    ExpectPoints(Points(kids[0]), {{0, 0}, {10, 0}});
    EXPECT_EQ(kids[0]->cutSetting, CutSettingForLayer(2, false));
    shape = ImportHpgl("SP2;SPX;PU0,0;PD400,0;");
    EXPECT_EQ(Children(shape.get())[0]->cutSetting, CutSettingForLayer(0, false));
}

TEST(HpglImport, DotsEmptyStrokesAndMovedStarts)
{
    ImportEnv env;
    auto shape = ImportHpgl("PU100,100;PD100,100;PU;");
    ASSERT_TRUE(shape);
    auto kids = Children(shape.get());
    ASSERT_EQ(kids.size(), 1u);
    ASSERT_EQ(kids[0]->Type(), Shape::Type_Ellipse);
    auto *dot = static_cast<EllipseShape *>(kids[0]);
    EXPECT_FLOAT_EQ(dot->radiusX, 0.1f);
    EXPECT_NEAR(dot->xform.dx, 2.5, 1e-5);
    EXPECT_NEAR(dot->xform.dy, 2.5, 1e-5);

    EXPECT_FALSE(ImportHpgl("PU0,0;PD;PU;"));
    EXPECT_FALSE(ImportHpgl("IN;garbage;;;PA;"));
    EXPECT_FALSE(ImportHpgl(""));

    shape = ImportHpgl("PU0,0;PD0,0,400,0;PU400,0;PU800,0;");
    ASSERT_TRUE(shape);
    EXPECT_EQ(Children(shape.get()).size(), 1u);
    // A pen-down move with no start point begins at the last position.
    shape = ImportHpgl("PU400,0;PU;PD;PD800,0;PU;");
    ASSERT_TRUE(shape);
    ExpectPoints(Points(Children(shape.get())[0]), {{10, 0}, {20, 0}});
}

TEST(HpglImport, ArcAbsoluteAndMirroring)
{
    ImportEnv env;
    auto shape = ImportHpgl("PU1016,0;PD;AA0,0,90;PU;");
    ASSERT_TRUE(shape);
    auto *path = static_cast<PathShape *>(Children(shape.get())[0]);
    ASSERT_EQ(path->prims.size(), 1);
    EXPECT_EQ(path->prims[0].kind, PRIM_CUBIC);
    ExpectPoints(Points(path), {{25.4f, 0}, {0, 25.4f}});
    // The cubic's middle lies on the circle.
    const CubicBezier c = PrimCubic(path->verts[0], path->verts[1]);
    const Point2 mid = CubicPoint(c, 0.5f);
    EXPECT_NEAR(std::hypot(mid.x, mid.y), 25.4, 0.01);

    env.prefs.MirrorX = true;
    shape = ImportHpgl("PU0,0;PD1016,0;");
    ASSERT_TRUE(shape);
    EXPECT_FLOAT_EQ(shape->xform.m11, -1.0f);
    EXPECT_FLOAT_EQ(shape->xform.m22, 1.0f);
}

// Inkscape's HPGL output of a 30 x 20 mm rectangle and a triangle 40 mm wide and tall,
// drawn with its default 0.25 mm tool offset (each outline grows by it).
TEST(HpglImport, InkscapePlot)
{
    ImportEnv env;
    QFile f(QStringLiteral(KX_TEST_DATA_DIR "/inkscape_shapes.hpgl"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    std::unique_ptr<Translator> t(CreateTranslatorForExtension(QStringLiteral("plt"), TranslatorImport));
    ASSERT_TRUE(t);
    const QByteArray bytes = f.readAll();
    std::unique_ptr<Shape> shape(t->Import(bytes.constData(), bytes.size()));
    ASSERT_TRUE(shape);
    const auto kids = Children(shape.get());
    ASSERT_EQ(kids.size(), 3u); // the tool's start-up stroke, the rectangle, the triangle
    const Rect2 rect = kids[1]->Bounds(), tri = kids[2]->Bounds();
    EXPECT_NEAR(rect.width, 30.5, 0.01);
    EXPECT_NEAR(rect.height, 20.5, 0.01);
    EXPECT_NEAR(tri.width, 40.35, 0.01);
    EXPECT_NEAR(tri.height, 40.475, 0.01);
}

// Numbers beyond the float range (a sweep of 1e40, a coordinate of 1e60) leave their strokes
// out, and the import says how many; the rest arrives.
TEST(HpglImport, NumbersTooLargeAreLeftOutWithANote)
{
    ImportEnv env;
    QFile f(QStringLiteral(KX_TEST_DATA_DIR "/huge_numbers.plt"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const auto shape = ImportHpgl(f.readAll());
    ASSERT_TRUE(shape);
    const auto kids = Children(shape.get());
    ASSERT_EQ(kids.size(), 1u);
    ExpectPoints(Points(kids[0]), {Point2(0, 101.6f), Point2(25.4f, 101.6f)});
    const Rect2 b = shape->Bounds();
    EXPECT_TRUE(std::isfinite(b.x) && std::isfinite(b.width));
    ASSERT_EQ(ImportEnv::Messages().size(), 1);
    EXPECT_EQ(ImportEnv::Messages()[0],
              QStringLiteral("HPGL import|2 shape(s) were left out: their numbers are too large for the design."));
}
