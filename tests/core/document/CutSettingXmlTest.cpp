/*
 * Pins down the XML form of a layer's settings from both sides: which keys a write emits, in which
 * order and number format, and how a read finds its table entry and treats values it cannot use.
 * The writing tests set up a CutSetting and compare the "key=value" list of its child elements.
 * The reading tests feed in hand-built XML and then look at the entry that should have changed. A
 * read with a null target finds its entry through the current tables, so those tests rely on the
 * fixture having made its own tables current.
 */
#include "LayerTablesFixture.h"
#include "LayerXmlSupport.h"

#include "core/document/CutSetting.h"
#include "core/document/CutSettingFields.h"
#include "core/document/LayerInfo.h"

#include <QRegularExpression>

using namespace layerxml;

namespace {

QString TypeAttr(const QString &xml)
{
    // The reader starts before the root element, so it has to step onto it first; until then there
    // are no attributes to look at.
    QXmlStreamReader r(xml);
    r.readNextStartElement();
    return r.attributes().value("type").toString();
}

// A layer element from its children.
QString Element(const char *name, const char *type, const QString &children)
{
    // The three texts are put in by one arg() call, so a percent sign inside the children is not
    // taken for another place marker. Both uses of %1 get the element name.
    return QStringLiteral("<%1 type=\"%2\">%3</%1>").arg(name, type, children);
}

QString Value(const char *key, const QString &v)
{
    // The text goes in unescaped, so callers must pass values without quotes, ampersands or angle
    // brackets.
    return QStringLiteral("<%1 Value=\"%2\"/>").arg(key, v);
}

} // namespace

TEST_F(LayerTablesTest, XmlWriterLeavesOutDefaults)
{
    // Priority is set to 0 because a priority of -1 is not written. Both maximum powers and the
    // speed are expected even though they hold their defaults (20 and 100), while minPower, also
    // at its default of 20, is left out.
    CutSetting *c05 = tables.vectorCuts[5];
    c05->priority = 0;
    QString xml = Write(*c05);
    EXPECT_EQ(TypeAttr(xml), "Cut");
    EXPECT_EQ(Children(xml), (QStringList{"index=5", "name=C05", "maxPower=20", "maxPower2=20",
                                          "speed=100", "priority=0"}));

    // A tool layer: its name from the index, and only hide, frame and priority.
    CutSetting *t1 = tables.vectorCuts[30];
    // The name and the speed are changed only to show that neither reaches the file: slot 30 is
    // written as T1 and has no speed key.
    t1->name = "Anything";
    t1->Primary().speed = 5;
    t1->hide = true;
    t1->frame = false;
    t1->priority = 3;
    xml = Write(*t1);
    EXPECT_EQ(TypeAttr(xml), "Tool");
    EXPECT_EQ(Children(xml), (QStringList{"index=30", "name=T1", "hide=1", "frame=0", "priority=3"}));

    // Image keys only on an image layer, where "ditherMode" is always written.
    CutSetting *img = tables.imageCuts[2];
    // The entry still has its default dither mode, 4, which is written as the word "stucki".
    EXPECT_TRUE(Children(Write(*img)).contains("ditherMode=stucki"));
    CutSetting *scan = tables.vectorCuts[2];
    scan->Primary().type = CutType_Scan;
    // 300 differs from the default of 254, so the key can only be absent because of the layer's
    // kind, not because defaults are left out.
    scan->dpi = 300;
    scan->Primary().leadLength = 4; // leads are written on Cut sub-layers only
    scan->Primary().leadIn = true;
    const QStringList scanKeys = Children(Write(*scan));
    EXPECT_EQ(scanKeys.filter(QRegularExpression("^(dpi|ditherMode|lead)")), QStringList());

    // Floats in %g form with six digits, words for scan grouping and lead style.
    CutSetting cut;
    cut.SetLayer(tables.layers[1]);
    // Six significant digits turn 1234567 into 1.23457e+06, so larger values lose digits on a
    // write. With one lead switched on, leadLength and leadAngle appear even at 0, but the lead
    // that is off gets no key.
    cut.Primary().minPower = 1234567.0f;
    cut.Primary().kerf = 0.00001f;
    cut.Primary().scanOpt = 1;
    cut.Primary().leadOut = true;
    cut.Primary().leadStyle = 0;
    const QStringList keys = Children(Write(cut));
    for (const char *kv : {"minPower=1.23457e+06", "kerf=1e-05", "scanOpt=byGroup", "leadOut=1",
                           "leadLength=0", "leadAngle=0", "leadStyle=line"})
        EXPECT_TRUE(keys.contains(kv)) << kv;
    EXPECT_FALSE(keys.contains("leadIn=0"));
}

TEST_F(LayerTablesTest, XmlSubLayersWrittenInOrderAndReadBackByIndex)
{
    CutSetting *c03 = tables.vectorCuts[3];
    c03->Primary().type = CutType_Scan;
    SubLayer cut;
    cut.speed = 12;
    cut.defaultPower1 = true; // the XML form does not store it
    SubLayer offset;
    offset.type = CutType_Offset;
    offset.subname = "inner";
    offset.interval = 0.25f;
    c03->AppendSubLayer(cut);
    c03->AppendSubLayer(offset);
    const QString xml = Write(*c03);
    // The primary's fields sit directly on the layer element, so the numbering of the nested
    // elements starts at 1.
    EXPECT_EQ(Children(xml).filter("SubLayer"), (QStringList{"SubLayer(Cut,1)", "SubLayer(Offset,2)"}));

    // The copy is taken before the reset because c03 is both the source of the XML and the entry
    // that the read fills again through index 3.
    CutSetting expected(*c03);
    expected.subLayers[1].defaultPower1 = false;
    c03->ResetToDefaults();
    Read(xml, nullptr);
    EXPECT_EQ(c03->DiffFieldIds(expected), std::vector<int>());
    EXPECT_EQ(c03->subLayers.size(), 3u);

    // Indices order the sub-layers and close gaps; one without an index is dropped.
    QStringList warnings;
    Read(Element("CutSetting", "Cut",
                 Value("index", "4") + "<SubLayer type=\"Scan\" index=\"4\"/>"
                     + "<SubLayer type=\"Offset\" index=\"2\"/><SubLayer type=\"Image\"/>"),
         nullptr, &warnings);
    // Index 2 sorts before index 4, so the Offset lands at position 1 and the Scan at position 2,
    // although the file has them the other way round. The single warning belongs to the Image
    // element without an index.
    const CutSetting *c04 = tables.vectorCuts[4];
    ASSERT_EQ(c04->subLayers.size(), 3u);
    EXPECT_EQ(c04->subLayers[1].type, CutType_Offset);
    EXPECT_EQ(c04->subLayers[2].type, CutType_Scan);
    EXPECT_EQ(warnings.size(), 1);
}

TEST_F(LayerTablesTest, XmlReaderChoosesTableEntryByElementAndIndex)
{
    // Indices above 31 fold onto the two tool slots: 40 goes to 30 and 41 to 31, and the Cut type
    // from the file gives way to Tool. The last two cases share index 9 and type Image, which
    // shows that the element name picks the table and the type sets only the kind.
    struct Case { const char *element; const char *type; const char *index; CutSetting *entry;
                  const char *name; int kind; };
    const Case cases[] = {
        {"CutSetting", "Scan", "7", tables.vectorCuts[7], "C07", CutType_Scan},
        {"CutSetting", "Cut", "40", tables.vectorCuts[30], "T1", CutType_Tool},
        {"CutSetting", "Cut", "41", tables.vectorCuts[31], "T2", CutType_Tool},
        {"CutSetting_Img", "Image", "9", tables.imageCuts[9], "C09", CutType_Image},
        {"CutSetting", "Image", "9", tables.vectorCuts[9], "C09", CutType_Image},
    };
    for (const Case &c : cases) {
        // Starting from -1 makes sure that the 6 checked below came from this read.
        c.entry->priority = -1;
        Read(Element(c.element, c.type, Value("index", c.index) + Value("priority", "6")), nullptr);
        EXPECT_EQ(c.entry->name, c.name) << c.index;
        EXPECT_EQ(c.entry->Primary().type, c.kind) << c.index;
        EXPECT_EQ(c.entry->priority, 6) << c.index;
    }
    EXPECT_FALSE(tables.vectorCuts[31]->doOutput);

    // Nothing is loaded without a usable index, nor into the image settings of a tool slot.
    const std::vector<int> untouched;
    struct Bad { const char *element; QString children; };
    // The first case has its priority before the index, so a reader that applied values as they
    // came would already have changed some entry. An index of -2 is refused here, where the index
    // has to pick the entry; with an explicit target a negative index is accepted.
    const Bad bad[] = {
        {"CutSetting", Value("priority", "9") + Value("index", "-2")},
        {"CutSetting", Value("index", "x") + Value("priority", "9")},
        {"CutSetting", Value("priority", "9")},
        {"CutSetting_Img", Value("index", "30") + Value("priority", "9")},
    };
    for (const Bad &b : bad) {
        QStringList warnings;
        Read(Element(b.element, "Cut", b.children), nullptr, &warnings);
        EXPECT_EQ(warnings.size(), 1) << b.children.toStdString();
        // Both tables are searched in full for the marker value 9, so a value loaded into the
        // wrong slot is noticed too.
        for (const std::vector<CutSetting *> *t : {&tables.vectorCuts, &tables.imageCuts})
            for (const CutSetting *cs : *t)
                EXPECT_NE(cs->priority, 9) << b.children.toStdString();
    }
}

TEST_F(LayerTablesTest, XmlReaderLegacyAndToolForms)
{
    // An old Scan+Cut layer: its "post_" keys become a Cut sub-layer, when there are any.
    Read(Element("CutSetting", "Scan+Cut",
                 Value("index", "1") + Value("post_speed", "20") + Value("post_numPasses", "3")
                     + Value("post_enableCutThrough", "1")),
         nullptr);
    const CutSetting *c01 = tables.vectorCuts[1];
    ASSERT_EQ(c01->subLayers.size(), 2u);
    EXPECT_EQ(c01->Primary().type, CutType_Scan);
    EXPECT_EQ(c01->subLayers[1].type, CutType_Cut);
    EXPECT_FLOAT_EQ(c01->subLayers[1].speed, 20);
    EXPECT_EQ(c01->subLayers[1].numPasses, 3);
    // The single old cut-through key sets both the start and the end flag.
    EXPECT_TRUE(c01->subLayers[1].enableCutThroughStart && c01->subLayers[1].enableCutThroughEnd);
    // The second read goes to the same slot without "post_" keys and must drop the Cut sub-layer
    // left by the first.
    Read(Element("CutSetting", "Scan+Cut", Value("index", "1")), nullptr);
    EXPECT_EQ(c01->subLayers.size(), 1u);

    // A tool layer keeps frame, hide and priority; everything else goes back to defaults.
    Read(Element("CutSetting", "Tool",
                 Value("index", "31") + Value("name", "Mine") + Value("speed", "3")
                     + Value("hide", "1") + Value("frame", "0") + Value("priority", "2")
                     + Value("enableCutThrough", "1")),
         nullptr);
    const CutSetting *t2 = tables.vectorCuts[31];
    // The name "Mine", the speed and the cut-through flag from the file are not in the expected
    // record. Priority gets its own check because DiffFieldIds does not report it: the records
    // hold 2 and 0 here, yet the list is empty.
    CutSetting expected;
    expected.name = "T2";
    expected.Primary().type = CutType_Tool;
    expected.doOutput = false;
    expected.hide = true;
    expected.frame = false;
    EXPECT_EQ(t2->DiffFieldIds(expected), std::vector<int>());
    EXPECT_EQ(t2->priority, 2);

    // A Tool kind on a cut slot is a tool layer that keeps its own name.
    Read(Element("CutSetting", "Tool", Value("index", "6") + Value("name", "Jig")), nullptr);
    EXPECT_EQ(tables.vectorCuts[6]->name, "Jig");
    EXPECT_TRUE(tables.vectorCuts[6]->IsTool());
}

TEST_F(LayerTablesTest, XmlReaderWithTargetAndBadValues)
{
    // A target is filled as it is, and a negative index counts as 0.
    CutSetting target;
    target.name = "Lib";
    // 3 is not the default (20), so a kept value can be told from one that was reset.
    target.Primary().minPower = 3;
    Read(Element("CutSetting", "Offset",
                 Value("index", "-5") + Value("maxPower", "55.5") + Value("minPower", "abc")
                     + Value("numPasses", "2.5") + Value("bidir", "True") + Value("overscan", "2")
                     + Value("leadStyle", "zigzag") + Value("scanOpt", "individual")
                     + Value("ditherMode", "Stucki") + "<dpi Other=\"1\" Value=\"3\"/>"
                     + "<cellsPerInch>text<x/></cellsPerInch><unknown Value=\"1\"/>"
                     + Value("subname", "")),
         &target);
    EXPECT_EQ(target.name, "Lib");
    EXPECT_EQ(target.Primary().type, CutType_Offset);
    EXPECT_FLOAT_EQ(target.Primary().maxPower, 55.5f);
    EXPECT_FLOAT_EQ(target.Primary().minPower, 3);  // did not parse: kept
    EXPECT_EQ(target.Primary().numPasses, 1);       // not an integer
    EXPECT_TRUE(target.Primary().bidir);            // "True" is no number
    EXPECT_TRUE(target.Primary().overscan);         // 2 reads as true
    // An unknown word leaves the default style, 1, in place.
    EXPECT_EQ(target.Primary().leadStyle, 1);
    EXPECT_EQ(target.Primary().scanOpt, 0);
    EXPECT_EQ(target.ditherMode, 4);                // file names are lower case
    EXPECT_FLOAT_EQ(target.dpi, 254);               // "Value" is not the first attribute
    // The element has text and a child but no Value attribute, so the default stays.
    EXPECT_FLOAT_EQ(target.cellsPerInch, 50);
}

TEST_F(LayerTablesTest, XmlWriterKeepsTheFixedOrder)
{
    // Each field that can appear on an image layer is moved off its default, because a field at
    // its default may be left out and its place in the order would go unchecked.
    CutSetting cs;
    cs.SetLayer(tables.layers[8]);
    cs.name = "N";
    cs.LinkPath = "L";
    cs.priority = 1;
    cs.doOutput = cs.manualTabs = cs.tabsUseSpacing = cs.linkDPItoInterval = false;
    cs.hide = cs.limitMaxTabs = cs.skipInnerTabs = cs.usePen = cs.negative = cs.passThrough =
        cs.cleanupPass = true;
    cs.globalRepeat = cs.tabCount = cs.tabCountMax = 2;
    cs.tabSize = cs.tabSpacing = cs.tabCutPower = cs.cellsPerInch = cs.halftoneAngle = cs.dpi = 3;
    cs.ditherMode = 0;
    SubLayer &s = cs.Primary();
    s.type = CutType_Image; // leads are left out on other kinds
    for (const FieldDef<SubLayer> &d : CutFields::SubLayerFields()) {
        if (d.Has(Field_OwnRule) || d.Has(Field_Lead))
            continue;
        switch (d.type) {
        case FieldType::Bool: s.*d.b = !(s.*d.b); break;
        // Fields written as words take an index into their word list, where 9 could be out of
        // range. For scanOpt 0 is still a change, as its default is 2.
        case FieldType::Int: s.*d.i = d.Has(Field_Words) ? 0 : 9; break;
        case FieldType::Float: s.*d.f = 9; break;
        case FieldType::String: s.*d.s = "x"; break;
        }
    }
    QStringList keys;
    // Only the part before the equals sign is kept; values do not matter here.
    for (const QString &kv : Children(Write(cs)))
        keys << kv.section('=', 0, 0);
    // The lists are compared whole, so a new key must be added here at the exact place where the
    // writer puts it. The primary's keys run from suboutput to forceConstantPower, between the
    // layer's name and link and the rest of the layer's own keys.
    const QString expected = QStringLiteral(
        "index name LinkPath suboutput minPower maxPower minPower2 maxPower2 speed defaultSpeed "
        "kerf zOffset uOffset enableLaser1 enableLaser2 startDelay endDelay throughPower "
        "throughPower2 enableCutThroughStart enableCutThroughEnd frequency overrideFrequency PPI "
        "enablePPI QPulseWidth LaserOn_TC LaserOff_TC End_TC Polygon_TC JumpSpeed MinJumpDelay "
        "MaxJumpDelay JumpDistLimit wobbleStep wobbleSize wobbleEnable OverrideGalvoTimings "
        "runBlower autoBlower blowerSpeedOverride blowerSpeedPercent overcut rampLength rampOuter "
        "numPasses zPerPass anglePerPass perforate perfLen perfSkip dotMode dotTime dotSpacing "
        "scanOpt bidir crossHatch overscan overscanPercent dotWidth useDotCorrection isCleanup "
        "floodFill interval angle autoRotate tabsEnabled subname forceConstantPower priority "
        "doOutput hide globalRepeat manualTabs tabSize tabCount tabCountMax limitMaxTabs "
        "tabSpacing skipInnerTabs tabsUseSpacing tabCutPower usePen cellsPerInch halftoneAngle "
        "negative passThrough ditherMode cleanupPass dpi linkDPItoInterval");
    EXPECT_EQ(keys, expected.split(' '));
}
