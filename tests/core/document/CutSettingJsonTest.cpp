/*
 * The tests write a CutSetting to JSON and read it back, checking which members are written and
 * how odd input is taken. ReadJson works in two ways: with a target it fills that setting, and
 * with a null target it picks an entry of the fixture's tables by the index and type in the JSON
 * and overwrites it. The fixture's tables hold the layer records plus one set of settings for
 * vector layers and one for image layers, and tests with a null target look for the result there.
 * The rest covers tool layers, sub-layer ordering, older members and values of the wrong type.
 */
#include "LayerTablesFixture.h"

#include "core/document/CutSetting.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Malformed JSON gives an empty object and no error, so a typing mistake in a literal shows up as
// a read full of defaults.
QJsonObject Parse(const char *json)
{
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

QJsonObject Written(const CutSetting &cs)
{
    QJsonObject obj;
    cs.WriteJson(obj, false);
    return obj;
}

} // namespace

TEST_F(LayerTablesTest, DefaultTableEntryWritesOnlyFixedMembers)
{
    CutSetting *c05 = tables.vectorCuts[5];
    const QJsonObject obj = Written(*c05);
    // QJsonObject returns its keys sorted, so this is alphabetical order and not the order of
    // writing. Members that hold their default are left out, apart from these six.
    EXPECT_EQ(obj.keys(), (QStringList{"index", "maxPower", "maxPower2", "name", "speed", "type"}));
    EXPECT_EQ(obj.value("type").toString(), "Cut");
    EXPECT_EQ(obj.value("index").toInt(), 5);
    EXPECT_EQ(obj.value("name").toString(), "C05");

    // Changed after writing, so that getting 100 back proves the read stored it in the table
    // entry.
    c05->Primary().speed = 7.0f;
    CutSetting::ReadJson(obj, nullptr);
    EXPECT_FLOAT_EQ(c05->Primary().speed, 100.0f);
    EXPECT_EQ(c05->priority, 0);
    EXPECT_EQ(c05->layer, tables.layers[5]);
}

TEST_F(LayerTablesTest, RoundTripKeepsEveryWrittenField)
{
    CutSetting src;
    // The index written to the JSON comes from this shared record, and reading uses it to find the
    // same record again.
    src.SetLayer(tables.layers[3]);
    src.name = "Engrave";
    src.LinkPath = "Wood/3mm/Fast";
    // The values are kept away from the defaults where it matters, such as tabCount 3 instead of
    // -1 and leadStyle 0 instead of 1. A default may be left out of the JSON, and its loss would
    // go unnoticed.
    src.priority = 2;
    src.globalRepeat = 4;
    src.doOutput = false;
    src.manualTabs = false;
    src.tabSize = 0.75f;
    src.tabCount = 3;
    src.tabCutPower = 12.5f;
    src.cellsPerInch = 60.0f;
    SubLayer &p = src.Primary();
    p.type = CutType_Cut;
    p.minPower = 11.0f;
    p.maxPower = 55.5f;
    p.speed = 33.0f;
    p.numPasses = 2;
    p.frequency = 30000;
    p.leadIn = true;
    p.leadLength = 2.0f;
    p.leadAngle = -30.0f;
    p.leadStyle = 0;
    p.subname = "outline";
    p.defaultPower1 = true;
    SubLayer scan;
    scan.type = CutType_Scan;
    // Zero is a real value here and must not be taken for a missing member, which would give 2.
    scan.scanOpt = 0;
    scan.interval = 0.05f;
    scan.crossHatch = true;
    scan.enableCutThroughEnd = true;
    src.AppendSubLayer(scan);

    const QJsonObject written = Written(src);
    CutSetting back;
    CutSetting::ReadJson(written, &back);
    EXPECT_EQ(back.layer, tables.layers[3]);
    // Writing the copy again compares all written members at once. A member that both writes leave
    // out would slip through, hence the direct checks below.
    EXPECT_EQ(Written(back), written);
    ASSERT_EQ(back.subLayers.size(), 2u);
    EXPECT_EQ(back.subLayers[1].scanOpt, 0);
    EXPECT_EQ(back.Primary().leadStyle, 0);
    EXPECT_EQ(back.name, "Engrave");
    EXPECT_FALSE(back.doOutput);
    // The table entries were not touched by a read with a target.
    EXPECT_EQ(tables.vectorCuts[3]->name, "C03");

    // An image layer carries its image members.
    CutSetting img;
    img.SetLayer(tables.layers[8]);
    img.Primary().type = CutType_Image;
    img.ditherMode = Dither_Halftone;
    img.dpi = 300.0f;
    img.negative = true;
    const QJsonObject wi = Written(img);
    EXPECT_EQ(wi.value("ditherMode").toString(), "halftone");
    // Type Image sends the read to the image table, so slot 8 of the vector table keeps its own
    // dither mode.
    CutSetting::ReadJson(wi, nullptr);
    EXPECT_EQ(tables.imageCuts[8]->ditherMode, Dither_Halftone);
    EXPECT_FLOAT_EQ(tables.imageCuts[8]->dpi, 300.0f);
    EXPECT_TRUE(tables.imageCuts[8]->negative);
    EXPECT_EQ(tables.vectorCuts[8]->ditherMode, Dither_Stucki);
}

TEST_F(LayerTablesTest, ReadChoosesTableEntryByIndexAndType)
{
    struct Case { const char *json; int position; bool image; const char *name; int type; };
    // A missing or negative index falls back to slot 0 and 12.9 is cut down to 12. Indexes 40 and
    // 41 land on the tool slots 30 and 31, where the type, name and speed from the JSON are
    // ignored.
    const Case cases[] = {
        {R"({"type":"Cut","name":"x","speed":5})", 0, false, "x", CutType_Cut},
        {R"({"type":"Cut","index":-4,"name":"y","speed":5})", 0, false, "y", CutType_Cut},
        {R"({"type":"Scan","index":12.9,"name":"z","speed":5})", 12, false, "z", CutType_Scan},
        {R"({"type":"Cut","index":40,"name":"q","speed":5})", 30, false, "T1", CutType_Tool},
        {R"({"type":"Cut","index":41,"name":"q","speed":5})", 31, false, "T2", CutType_Tool},
        {R"({"type":"Image","index":4,"name":"i","speed":5})", 4, true, "i", CutType_Image},
    };
    for (const Case &c : cases) {
        CutSetting::ReadJson(Parse(c.json), nullptr);
        const CutSetting *cs = tables.Table(c.image)[size_t(c.position)];
        EXPECT_EQ(cs->name, c.name) << c.json;
        EXPECT_EQ(cs->Primary().type, c.type) << c.json;
        if (c.type == CutType_Tool) {
            EXPECT_FALSE(cs->doOutput) << c.json;
            EXPECT_FLOAT_EQ(cs->Primary().speed, 100.0f) << c.json; // defaults elsewhere
        } else {
            EXPECT_FLOAT_EQ(cs->Primary().speed, 5.0f) << c.json;
        }
    }
    // An image object for a tool slot lands in a discarded setting.
    CutSetting::ReadJson(Parse(R"({"type":"Image","index":30,"name":"lost","speed":9})"), nullptr);
    for (const CutSetting *cs : tables.imageCuts)
        EXPECT_NE(cs->name, "lost");
    // The vector table's tool in the same slot is left alone as well.
    EXPECT_EQ(tables.vectorCuts[30]->name, "T1");
}

TEST_F(LayerTablesTest, ToolLayerWritesFewMembersAndReadsBackFromIndex)
{
    const QJsonObject obj = Written(*tables.vectorCuts[30]);
    // Compares the whole object, so a speed or power member written for a tool would fail here.
    EXPECT_EQ(obj, Parse(R"({"type":"Tool","index":30,"name":"T1","hide":false,"frame":true})"));
    // The name comes back as T1. The table of cases above shows that it follows the slot: there
    // the JSON said "q" and the result was still T1.
    tables.vectorCuts[30]->name = "renamed";
    CutSetting::ReadJson(obj, nullptr);
    const CutSetting *t1 = tables.vectorCuts[30];
    EXPECT_EQ(t1->name, "T1");
    EXPECT_TRUE(t1->IsTool());
    EXPECT_FALSE(t1->doOutput);
    EXPECT_EQ(t1->priority, 0);
}

TEST_F(LayerTablesTest, SubLayersAreOrderedByIndexLaterDuplicateWins)
{
    CutSetting cs;
    // Sub-layers are sorted by index and then packed: 3 and 7 become positions 1 and 2. The bare
    // number 5 is skipped, and so is index 0, which is the primary's place. Index 3 occurs twice
    // and the later one, with speed 30, replaces the one with speed 10.
    CutSetting::ReadJson(Parse(R"({"type":"Cut","index":2,"speed":1,
        "SubLayers":[{"type":"Scan","index":3,"speed":10},
                     {"type":"Offset","index":7,"speed":20},
                     5,
                     {"type":"Scan","index":0,"speed":99},
                     {"type":"Scan+Cut","index":3,"speed":30}]})"),
                         &cs);
    ASSERT_EQ(cs.subLayers.size(), 3u);
    EXPECT_FLOAT_EQ(cs.subLayers[1].speed, 30.0f);
    EXPECT_EQ(cs.subLayers[1].type, CutType_ScanCut); // only the primary is converted
    EXPECT_FLOAT_EQ(cs.subLayers[2].speed, 20.0f);
    EXPECT_EQ(cs.subLayers[2].type, CutType_Offset);
}

TEST_F(LayerTablesTest, OldScanCutLayerGainsCutSubLayerFromLegacyMembers)
{
    CutSetting cs;
    // The combined type is split: the primary becomes a plain scan with the ordinary members, and
    // a cut sub-layer is added that takes its values from the post_ members.
    CutSetting::ReadJson(Parse(R"({"type":"Scan+Cut","index":1,"speed":80,"post_speed":12,
        "post_maxPower":70,"post_perforate":true})"),
                         &cs);
    ASSERT_EQ(cs.subLayers.size(), 2u);
    EXPECT_EQ(cs.Primary().type, CutType_Scan);
    EXPECT_FLOAT_EQ(cs.Primary().speed, 80.0f);
    EXPECT_EQ(cs.subLayers[1].type, CutType_Cut);
    EXPECT_FLOAT_EQ(cs.subLayers[1].speed, 12.0f);
    EXPECT_FLOAT_EQ(cs.subLayers[1].maxPower, 70.0f);
    EXPECT_TRUE(cs.subLayers[1].perforate);

    CutSetting withSubs;
    // With a SubLayers array present the post_ members add nothing: there are two sub-layers and
    // not three, and the speed is 44, not 12.
    CutSetting::ReadJson(Parse(R"({"type":"Scan+Cut","index":1,"post_speed":12,
        "SubLayers":[{"type":"Cut","index":1,"speed":44}]})"),
                         &withSubs);
    ASSERT_EQ(withSubs.subLayers.size(), 2u);
    EXPECT_FLOAT_EQ(withSubs.subLayers[1].speed, 44.0f);
}

TEST_F(LayerTablesTest, IllTypedMembersKeepDefaults)
{
    CutSetting cs;
    // A number as type gives a cut, and the text "fast" leaves the speed at 100. numPasses 2.7 is
    // cut down to 2. The lead style may be given as a name: "line" gives 0, which differs from the
    // default 1, so the name was really understood.
    CutSetting::ReadJson(Parse(R"({"type":7,"index":"3","name":5,"speed":"fast","numPasses":2.7,
        "bidir":1,"scanOpt":"MergeAll","leadStyle":"line","enableCutThrough":true,
        "ditherMode":"jarvis"})"),
                         &cs);
    EXPECT_EQ(cs.layer, tables.layers[0]); // index not a number: slot 0
    EXPECT_EQ(cs.Primary().type, CutType_Cut);
    EXPECT_FLOAT_EQ(cs.Primary().speed, 100.0f);
    EXPECT_EQ(cs.Primary().numPasses, 2);
    EXPECT_TRUE(cs.Primary().bidir);
    EXPECT_EQ(cs.Primary().scanOpt, 2);
    EXPECT_EQ(cs.Primary().leadStyle, 0);
    // The single member enableCutThrough sets both the start and the end flag.
    EXPECT_TRUE(cs.Primary().enableCutThroughStart);
    EXPECT_TRUE(cs.Primary().enableCutThroughEnd);
    EXPECT_EQ(cs.ditherMode, Dither_Stucki); // image members only for image layers
}

TEST_F(LayerTablesTest, HiddenLayersAndToolFlagsSurviveWriteAndRead)
{
    CutSetting *c04 = tables.vectorCuts[4];
    c04->hide = true;
    CutSetting *t2 = tables.vectorCuts[31];
    t2->hide = true;
    t2->frame = false;
    t2->priority = 3;
    const QJsonObject cut = Written(*c04);
    const QJsonObject tool = Written(*t2);
    // Priority appears because it is 3; the tool with priority 0 in the earlier test left it out.
    // hide and frame are written either way.
    EXPECT_EQ(tool, Parse(R"({"type":"Tool","index":31,"name":"T2","hide":true,"frame":false,
        "priority":3})"));

    // Everything is turned back after writing, so the values checked below can come only from the
    // JSON.
    c04->hide = false;
    t2->hide = false;
    t2->frame = true;
    t2->priority = 0;
    CutSetting::ReadJson(cut, nullptr);
    CutSetting::ReadJson(tool, nullptr);
    EXPECT_TRUE(c04->hide);
    EXPECT_TRUE(t2->hide);
    EXPECT_FALSE(t2->frame);
    EXPECT_EQ(t2->priority, 3);
    EXPECT_TRUE(t2->IsTool());
    EXPECT_FALSE(t2->doOutput);
}
