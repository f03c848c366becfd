/*
 * Writes three line paths into a project file held in memory and reads the bytes back through the
 * translator the registry gives for "kxpt", which must return them under a single group. A file
 * without shapes and a foreign document must both return null.
 */
#include "core/document/Project.h"
#include "core/projectio/ShapesDocument.h"
#include "core/shapes/GroupShape.h"
#include "core/shapes/PathShape.h"
#include "tests/translators/ImportTestEnv.h"
#include "translators/TranslatorRegistry.h"
#include "translators/project/KXPTTranslator.h"

#include <gtest/gtest.h>

#include <memory>

using namespace kxtest;

TEST(KxptImport, ShapesOfAProjectFileBecomeOneGroup)
{
    ImportEnv env;
    Project source;
    std::vector<Shape *> shapes;
    for (int i = 0; i < 3; ++i) {
        auto *p = new PathShape;
        // The x position marks each path: 0, 1 and 2 in the order of writing.
        p->AddLine({float(i), 0}, {float(i), 5});
        p->Rebuild();
        p->cutSetting = CutSettingForLayer(i, false);
        source.AddShape(p, false);
        shapes.push_back(p);
    }
    const QByteArray file = WriteShapesDocumentBytes(source, shapes);
    std::unique_ptr<Translator> t(CreateTranslatorForExtension(QStringLiteral("kxpt"), TranslatorImport));
    ASSERT_TRUE(t);
    std::unique_ptr<Shape> group(t->Import(file.constData(), file.size()));
    ASSERT_TRUE(group);
    ASSERT_EQ(group->Type(), Shape::Type_Group);
    int i = 0;
    for (Shape *c = static_cast<GroupShape *>(group.get())->FirstChild(); c; c = GroupShape::NextSibling(c), ++i)
        EXPECT_FLOAT_EQ(static_cast<PathShape *>(c)->verts[0].pos.x, float(i));
    // Without this count, a group with no children would pass the loop above unchecked.
    EXPECT_EQ(i, 3);

    const QByteArray empty = WriteShapesDocumentBytes(source, {});
    EXPECT_EQ(t->Import(empty.constData(), empty.size()), nullptr);
    // Well-formed XML with another root element must also leave a message in error.
    const QByteArray foreign("<Other/>");
    KXPTTranslator k;
    EXPECT_EQ(k.Import(foreign.constData(), foreign.size()), nullptr);
    EXPECT_FALSE(k.error.isEmpty());
}
