// Job files written by the Ruida encoder, read back by the job file importer.
#include "DspTestPlans.h"
#include "CoreGui/laser/JobOptions.h"
#include "core/shapes/GroupShape.h"
#include "core/shapes/PathShape.h"
#include "laser/dsp/Protocol_Ruida.h"
#include "tests/translators/ImportTestEnv.h"
#include "translators/dsp/RDTranslator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace dsptest;

TEST(RuidaFileImport, EncoderOutputRoundTrips)
{
    kxtest::ImportEnv env;
    for (quint8 key : {quint8(0x88), quint8(0x11), quint8(0x38)}) {
        Protocol_Ruida ruida;
        ruida.SetKeyByte(key);
        CutPlan plan;
        CutSetting *s = AddSetting(plan, 0);
        AddPath(plan, s, {{0, 0}, {5, 0}, {5, 5}, {0, 5}}, true);
        AddPath(plan, s, {{20, 10}, {31.25f, 12.5f}, {120, 80}}, false);
        JobOptions options;
        options.startFrom = 2;
        QByteArray file;
        ASSERT_TRUE(ruida.GenerateCuts(&plan, options, file, true));

        RDTranslator t;
        std::unique_ptr<Shape> shape(t.Import(file.constData(), file.size()));
        ASSERT_TRUE(shape) << int(key);
        // Every cut of the plan, in micrometres, as the imported primitives give it.
        std::vector<Segment> imported;
        for (Shape *c = static_cast<GroupShape *>(shape.get())->FirstChild(); c;
             c = GroupShape::NextSibling(c)) {
            auto *p = static_cast<PathShape *>(c);
            for (const Prim &pr : p->prims.Data()) {
                const Point2 a = p->verts[pr.start].pos, b = p->verts[pr.end].pos;
                imported.push_back({qint32(std::lround(a.x * 1000)), qint32(std::lround(a.y * 1000)),
                                    qint32(std::lround(b.x * 1000)), qint32(std::lround(b.y * 1000))});
            }
        }
        EXPECT_EQ(imported, PlannedCuts(plan, {0, 0})) << "key " << int(key);
    }
}
