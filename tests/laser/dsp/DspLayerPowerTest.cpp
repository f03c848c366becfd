// A layer's power range, from the design through the job builder to the DSP job stream,
// read back by the decoder: the controllers scale power between the two, so the minimum
// power reaches them as set.
#include "DspJobDecoder.h"
#include "../../jobs/JobFixtures.h"
#include "CoreGui/laser/JobOptions.h"
#include "jobs/CutBuilder.h"
#include "jobs/CutPlan.h"
#include "jobs/JobProtocolInfo.h"
#include "laser/dsp/Protocol_Ruida.h"
#include "laser/dsp/Protocol_Topwisdom.h"
#include "laser/dsp/Protocol_Trocen.h"

#include <gtest/gtest.h>

using dspdecode::Decode;
using dspdecode::Family;
using dspdecode::Find;
using dspdecode::Hex;

TEST(DspLayerPower, MinimumPowerOfAVectorLayerReachesTheController)
{
    Protocol_Ruida ruida;
    Protocol_Trocen trocen;
    Protocol_Topwisdom topwisdom;
    struct Case
    {
        Protocol *protocol;
        Family family;
        QByteArray minCommand; // the layer's laser 1 minimum power: command, then P(%)
        QByteArray maxCommand;
    } cases[] = {
        {&ruida, Family::Ruida, Hex("C6 31 00"), Hex("C6 32 00")},
        {&trocen, Family::Trocen, Hex("C9 01"), Hex("C9 02")},
        {&topwisdom, Family::Topwisdom, Hex("C0 01"), Hex("C0 02")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.protocol->GetName().toStdString());
        auto layer = jobtest::Layer(0, 0, {CutType_Cut});
        layer->Primary().speed = 20.0f;
        layer->Primary().minPower = 30.0f;
        layer->Primary().maxPower = 70.0f;
        auto square = jobtest::Square(layer.get(), 20, 20, 5);

        // What the window asks of the protocol when a job starts.
        JobProtocolInfo info;
        info.isGalvo = c.protocol->IsGalvo();
        info.isGCode = c.protocol->IsGCodeProtocol();
        info.supportsPowerScale = c.protocol->SupportsPowerScale();
        info.supportsFloodFill = c.protocol->SupportsFloodFill();
        info.supportsOverscan = c.protocol->SupportsOverscan();
        info.ignoresFastPausing = c.protocol->IgnoresFastPausing();
        EXPECT_TRUE(info.supportsPowerScale);
        JobBuildContext context;
        context.protocol = &info;
        context.workSize = {100, 100};
        CutPlan plan;
        QString error;
        ASSERT_TRUE(CutBuilder::Build(plan, {square.get()}, {0, 0}, context, XForm::Identity,
                                      &error))
            << error.toStdString();
        ASSERT_FALSE(plan.output.empty());

        JobOptions options;
        options.startFrom = 2;
        QByteArray job;
        ASSERT_TRUE(c.protocol->GenerateCuts(&plan, options, job, false));
        const dspdecode::Job decoded = Decode(c.family, job);
        EXPECT_TRUE(decoded.error.isEmpty()) << decoded.error.toStdString();
        const QList<QByteArray> mins = Find(decoded, c.minCommand);
        const QList<QByteArray> maxs = Find(decoded, c.maxCommand);
        ASSERT_EQ(mins.size(), 1) << job.toHex(' ').toStdString();
        ASSERT_EQ(maxs.size(), 1);
        const int at = c.minCommand.size();
        ASSERT_EQ(mins[0].size(), at + 2);
        EXPECT_NEAR(dspdecode::Percent(mins[0].constData() + at), 30.0f, 0.01f);
        EXPECT_NEAR(dspdecode::Percent(maxs[0].constData() + at), 70.0f, 0.01f);
        // Every cut runs at the layer's maximum.
        for (const dspdecode::Move &m : decoded.moves) {
            if (m.cut) {
                EXPECT_NEAR(m.power, 70.0f, 0.01f);
            }
        }
    }
}
