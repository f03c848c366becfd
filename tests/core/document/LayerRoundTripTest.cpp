// Generated layer settings with random values in every stored field survive a write and a
// read in the XML form (both elements) and the JSON form.

#include "LayerTablesFixture.h"
#include "LayerXmlSupport.h"

#include "core/document/CutFieldIds.h"
#include "core/document/CutSetting.h"
#include "core/document/CutSettingFields.h"
#include "core/document/LayerInfo.h"

#include <QJsonObject>

#include <random>

using namespace layerxml;

namespace {

// Draws all random values from one engine, so the calls share a single sequence: adding or
// removing a draw changes everything generated after it. A seed repeats its run with the same
// standard library, but the distribution may give other numbers with another one.
class Generator
{
public:
    explicit Generator(unsigned seed) : rng(seed) {}

    // Both ends are included, so an index into a list needs size - 1 as its upper end, and lo must
    // not exceed hi.
    int Int(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }
    bool Bool() { return Int(0, 1) == 1; }
    // A float with at most six significant digits, so that the %g text is exact.
    float Float()
    {
        // The integer has at most five digits and the division only moves the decimal point: 12345
        // over 10000 gives 1.2345, which prints in full and parses back to the same float.
        static const float scale[] = {1.0f, 10.0f, 100.0f, 1000.0f, 10000.0f};
        return float(double(Int(-99999, 99999)) / double(scale[Int(0, 4)]));
    }
    QString String()
    {
        // Holds the characters that markup has to escape, some outside ASCII, and white space. A
        // raw tab or line feed in an XML attribute is read back as a space, so these survive only
        // when written as character references.
        static const QString alphabet = QStringLiteral("aZ09 _/<>&\"'\u00e9\u4e2d\t\n");
        QString s;
        // A length of 0 is possible, so empty strings are covered as well.
        for (int n = Int(0, 8); n > 0; --n)
            s += alphabet[Int(0, alphabet.size() - 1)];
        return s;
    }

    template <class Rec>
    void Fill(FieldList<Rec> rows, Rec &r)
    {
        // Each row describes one field through a member pointer, and d.type tells which of the
        // pointers b, i, f or s applies. Rows with a rule of their own are skipped, so callers set
        // such fields themselves, as they do with the kind and the priority.
        for (const FieldDef<Rec> &d : rows) {
            if (d.Has(Field_NotStored) || d.Has(Field_OwnRule))
                continue;
            switch (d.type) {
            case FieldType::Bool: r.*d.b = Bool(); break;
            case FieldType::Int:
                // A word field must stay inside its word list, or there would be no word to write.
                // Other integers go up to seven digits, more than the %g form of floats could
                // carry, so an integer sent down that path would come back changed.
                r.*d.i = d.Has(Field_Words) ? Int(0, d.wordCount - 1) : Int(-1000, 2000000);
                break;
            case FieldType::Float: r.*d.f = Float(); break;
            case FieldType::String: r.*d.s = String(); break;
            }
        }
    }

    // A primary is given the Image kind by its caller: in JSON the kind picks the table.
    SubLayer Sub(bool primary)
    {
        // The order matters: a primary draws from the first three kinds only, the other sub-layers
        // from all five. Tool is kept from primaries because a tool layer stores just a few of its
        // fields.
        static const int kinds[] = {CutType_Cut, CutType_Scan, CutType_Offset, CutType_Image,
                                    CutType_Tool};
        SubLayer s;
        Fill(CutFields::SubLayerFields(), s);
        s.type = kinds[Int(0, primary ? 2 : 4)];
        if (Int(0, 2) == 0) { // often a Cut with leads, whose lead values are stored
            s.type = CutType_Cut;
            s.leadIn = true;
        }
        return s;
    }

    std::mt19937 rng;
};

// What a form keeps of a setting.
enum class Form { Xml, Json };

// Works out what a read should give back: a copy of the input in which each field the form does
// not keep is set to its default. When a form starts or stops storing a field, this function has
// to change with it.
CutSetting Stored(const CutSetting &in, Form form)
{
    CutSetting out(in);
    const SubLayer d;
    for (SubLayer &s : out.subLayers) {
        if (form == Form::Xml) {
            // Only the JSON form stores these two flags.
            s.defaultPower1 = d.defaultPower1;
            s.defaultPower2 = d.defaultPower2;
        }
        // Lead values count only on a Cut with at least one lead switched on. A Scan with a
        // leadLength of 5 therefore comes back with 0, and so does a Cut with both leads off.
        if (s.type != CutType_Cut || !(s.leadIn || s.leadOut)) {
            s.leadIn = d.leadIn;
            s.leadOut = d.leadOut;
            s.leadLength = d.leadLength;
            s.leadAngle = d.leadAngle;
            s.leadStyle = d.leadStyle;
        }
    }
    const CutSetting defaults;
    // These fields are stored for image layers only. Cells per inch and halftone angle are left
    // out of the list on purpose of the comparison: they come back on other kinds too.
    if (!out.IsImage()) {
        out.negative = defaults.negative;
        out.passThrough = defaults.passThrough;
        out.ditherMode = defaults.ditherMode;
        out.cleanupPass = defaults.cleanupPass;
        out.dpi = defaults.dpi;
        out.linkDPItoInterval = defaults.linkDPItoInterval;
    }
    out.frame = true;          // stored for tool layers only
    out.tabsSummary = false;   // never stored
    if (out.priority == -1)
        out.priority = 0;      // not written; a read starts from a reset
    return out;
}

} // namespace

TEST_F(LayerTablesTest, GeneratedLayersSurviveEveryForm)
{
    // A fixed seed repeats the same rounds, so the round number in a failure message is enough to
    // find the case again.
    Generator gen(20260101u);
    for (int round = 0; round < 300; ++round) {
        const bool image = gen.Bool();
        // Stops at 29 because the image table has 30 entries and vector slots 30 and 31 are tool
        // layers, which store far less.
        const int slot = gen.Int(0, 29);
        CutSetting src;
        gen.Fill(CutFields::LayerFields(), src);
        // Random as well, so that the check can tell whether this field, which no form stores,
        // slips through.
        src.tabsSummary = gen.Bool();
        src.priority = gen.Int(-1, 40);
        // Replaces the whole list, leaving exactly one sub-layer as the primary. The kind is
        // forced to Image only afterwards, because Sub(true) does not produce it.
        src.subLayers.assign(1, gen.Sub(true));
        if (image)
            src.Primary().type = CutType_Image;
        for (int n = gen.Int(0, 3); n > 0; --n)
            src.AppendSubLayer(gen.Sub(false));
        // The layer record supplies the index that is written and by which the read finds the
        // entry.
        src.SetLayer(tables.layers[size_t(slot)]);
        CutSetting *entry = CutSettingForLayer(slot, image);

        for (Form form : {Form::Xml, Form::Json}) {
            // Leaves a wrong speed and one sub-layer too many in the entry. A read that only added
            // to what it found would fail the comparison below.
            entry->Primary().speed = -1; // any old content goes
            entry->AppendSubLayer(SubLayer());
            if (form == Form::Xml) {
                // In XML the element name picks the table, so it has to agree with the kind given
                // to the primary.
                Read(Write(src, image ? "CutSetting_Img" : "CutSetting"), nullptr);
            } else {
                QJsonObject obj;
                src.WriteJson(obj, true);
                CutSetting::ReadJson(obj, nullptr);
            }
            const CutSetting expected = Stored(src, form);
            const char *what = form == Form::Xml ? "xml" : "json";
            // Compared in both directions, so that a difference visible from one side only is
            // still found. Priority is checked apart because DiffFieldIds does not report it.
            ASSERT_EQ(entry->DiffFieldIds(expected), std::vector<int>()) << what << " " << round;
            ASSERT_EQ(expected.DiffFieldIds(*entry), std::vector<int>()) << what << " " << round;
            ASSERT_EQ(entry->priority, expected.priority) << what << " " << round;
            // The read must leave the entry tied to its own table's layer record.
            ASSERT_EQ(entry->layer, tables.layers[size_t(slot)]);
        }
    }
}

// Each stored field on its own, away from its default, comes back: a field missing from a
// form's table or read under the wrong type shows here.
TEST_F(LayerTablesTest, EveryStoredFieldIsWrittenAndRead)
{
    CutSetting *entry = tables.vectorCuts[4];
    int checked = 0;
    for (const FieldDef<SubLayer> &d : CutFields::SubLayerFields()) {
        if (d.Has(Field_OwnRule))
            continue;
        for (Form form : {Form::Xml, Form::Json}) {
            // The XML writer leaves such a field out, so there is nothing to read back; the JSON
            // round still covers it.
            if (form == Form::Xml && d.Has(Field_NoXmlWrite))
                continue;
            CutSetting src;
            src.SetLayer(tables.layers[4]);
            SubLayer &s = src.Primary();
            s.leadIn = true; // leads are stored on Cut sub-layers with a lead
            switch (d.type) {
            case FieldType::Bool: s.*d.b = !(s.*d.b); break;
            // Steps to the next word and wraps from the last one to 0, so the index stays in range
            // and differs from the default whenever there are at least two words.
            case FieldType::Int: s.*d.i = d.Has(Field_Words) ? (s.*d.i + 1) % d.wordCount : 77; break;
            // 7.25 is exact both in binary and in six digits, so no rounding can blur the result.
            case FieldType::Float: s.*d.f = 7.25f; break;
            case FieldType::String: s.*d.s = QStringLiteral("x y"); break;
            }
            if (form == Form::Xml) {
                Read(Write(src), nullptr);
            } else {
                QJsonObject obj;
                src.WriteJson(obj, true);
                CutSetting::ReadJson(obj, nullptr);
            }
            // Only the field under test is compared, and its key is printed, so a failure points
            // straight at the table row.
            EXPECT_FALSE(FieldDiffers(d, entry->Primary(), src.Primary())) << d.key;
            ++checked;
        }
    }
    // Guards against the loops passing because they skipped nearly everything: 74 sub-layer fields
    // in two forms give at most 148 checks.
    EXPECT_GT(checked, 140);
}

TEST(CutFields, TablesAreConsistent)
{
    // Keys are unique across a layer object, which holds the primary's keys too.
    QStringList keys;
    for (const FieldDef<SubLayer> &d : CutFields::SubLayerFields())
        keys << d.key;
    for (const FieldDef<CutSetting> &d : CutFields::LayerFields()) {
        // Fields that are not stored have no key in a file and cannot clash there.
        if (!d.Has(Field_NotStored))
            keys << d.key;
    }
    QStringList unique = keys;
    unique.removeDuplicates();
    EXPECT_EQ(keys.size(), unique.size());
    // 74 sub-layer keys and 25 layer keys; adding or removing a stored field means changing these
    // numbers.
    EXPECT_EQ(keys.size(), 74 + 25);

    // Every single-field id names exactly one field; list-only ids name none.
    for (int id = 0; id <= 55; ++id) {
        const bool listOnly = (id >= 46 && id <= 50) || id == 55 || id == 27;
        const auto *sub = CutFields::SubLayerFieldById(id);
        const auto *layer = CutFields::LayerFieldById(id);
        // The first check demands a field in at least one table unless the id is list-only, the
        // second rules out a field in both. Together they give exactly one.
        EXPECT_EQ(!sub && !layer, listOnly) << id;
        EXPECT_FALSE(sub && layer) << id;
    }
    // Compares member pointers, not values, so an id wired to another field with the same value
    // would still be caught.
    EXPECT_EQ(CutFields::SubLayerFieldById(CutField_Speed)->f, &SubLayer::speed);
    EXPECT_EQ(CutFields::LayerFieldById(CutField_LinkPath)->s, &CutSetting::LinkPath);
}

namespace {

template <class Rec>
void AddDefaults(FieldList<Rec> rows, const Rec &r, QStringList &out)
{
    for (const FieldDef<Rec> &d : rows) {
        if (d.Has(Field_NotStored))
            continue;
        QString v;
        switch (d.type) {
        case FieldType::Bool: v = QString::number(int(r.*d.b)); break;
        case FieldType::Int: v = QString::number(r.*d.i); break;
        // Six digits hide the float's rounding error: 0.1f prints as 0.1, not as 0.100000001.
        case FieldType::Float: v = QString::number(double(r.*d.f), 'g', 6); break;
        case FieldType::String: v = r.*d.s; break;
        }
        out << QString::fromLatin1(d.key) + QLatin1Char('=') + v;
    }
}

} // namespace

TEST(CutFields, NewRecordsHoldTheDocumentedDefaults)
{
    // The text is split at spaces, so no default may contain one. An empty string shows as a key
    // with nothing after the equals sign.
    const QString documented = QStringLiteral(
        "type=0 suboutput=1 minPower=20 maxPower=20 minPower2=20 maxPower2=20 enableLaser1=1 "
        "enableLaser2=0 defaultPower1=0 defaultPower2=0 defaultSpeed=0 frequency=20000 "
        "overrideFrequency=0 speed=100 kerf=0 zOffset=0 uOffset=0 numPasses=1 zPerPass=0 "
        "startDelay=0 endDelay=0 throughPower=0 throughPower2=0 enableCutThroughStart=0 "
        "enableCutThroughEnd=0 perforate=0 perfLen=0.1 perfSkip=0.1 dotMode=0 dotTime=0 "
        "dotSpacing=0.1 PPI=200 enablePPI=0 runBlower=1 autoBlower=0 blowerSpeedOverride=0 "
        "blowerSpeedPercent=100 overcut=0 rampLength=0 rampOuter=0 leadIn=0 leadOut=0 "
        "leadLength=0 leadAngle=0 leadStyle=1 bidir=1 crossHatch=0 floodFill=0 autoRotate=0 "
        "scanOpt=2 interval=0.1 angle=0 anglePerPass=0 dotWidth=0.08 useDotCorrection=0 "
        "isCleanup=0 overscan=1 overscanPercent=2.5 QPulseWidth=200 LaserOn_TC=100 "
        "LaserOff_TC=100 End_TC=100 Polygon_TC=100 JumpSpeed=4000.5 MinJumpDelay=10 "
        "MaxJumpDelay=85 JumpDistLimit=10 wobbleStep=0.05 wobbleSize=0.1 wobbleEnable=0 "
        "OverrideGalvoTimings=0 tabsEnabled=0 subname= forceConstantPower=0 "
        "LinkPath= name= priority=0 globalRepeat=1 frame=1 doOutput=1 hide=0 manualTabs=1 "
        "tabSize=0.5 tabsUseSpacing=1 tabCount=-1 tabCountMax=-1 limitMaxTabs=0 tabSpacing=50 "
        "skipInnerTabs=0 tabCutPower=0 negative=0 passThrough=0 ditherMode=4 cleanupPass=0 "
        "dpi=254 linkDPItoInterval=1 cellsPerInch=50 halftoneAngle=22.5 usePen=0");
    QStringList expected = documented.split(QLatin1Char(' '));
    QStringList actual;
    AddDefaults(CutFields::SubLayerFields(), SubLayer(), actual);
    const CutSetting fresh;
    AddDefaults(CutFields::LayerFields(), fresh, actual);
    // Both lists are sorted, so the order of the fields does not matter here, only their names and
    // values.
    expected.sort();
    actual.sort();
    EXPECT_EQ(actual, expected);

    // The accessors' defaults are a new record's.
    EXPECT_EQ(CutFields::DefaultSubLayer().DiffFieldIds(CutFields::DefaultSubLayer(), SubLayer()),
              std::vector<int>());
    EXPECT_EQ(CutFields::DefaultCutSetting().DiffFieldIds(fresh), std::vector<int>());
}

TEST(CutFields, SingleFieldAccessById)
{
    CutSetting cs;
    // Gives the setting two sub-layers, so 0 and 1 are the valid sub-layer indices below.
    cs.AppendSubLayer(SubLayer());
    EXPECT_TRUE(CutFields::SetFieldValueById(cs, CutField_Speed, 1, 55.5));
    EXPECT_FLOAT_EQ(cs.subLayers[1].speed, 55.5f);
    EXPECT_FLOAT_EQ(cs.Primary().speed, 100);
    EXPECT_TRUE(CutFields::SetFieldValueById(cs, CutField_Frequency, 0, 2999.9)); // truncated
    EXPECT_EQ(cs.Primary().frequency, 2999);
    // A layer-wide field does not look at the sub-layer index: 7 is accepted although there are
    // only two sub-layers.
    EXPECT_TRUE(CutFields::SetFieldValueById(cs, CutField_Name, 7, QStringLiteral("N")));
    EXPECT_EQ(cs.name, "N");
    EXPECT_EQ(CutFields::FieldValueById(cs, CutField_Hide, 0), QVariant(false));

    struct Bad { int id; int sub; };
    // Covers a sub-layer index past the end and a negative one, then ids that stand for no single
    // field, and last an id outside the range. A failed read shows as an invalid QVariant.
    for (const Bad &b : {Bad{CutField_Speed, 2}, Bad{CutField_Speed, -1}, Bad{CutField_Other, 0},
                         Bad{CutField_TabGeometry, 0}, Bad{27, 0}, Bad{99, 0}}) {
        EXPECT_FALSE(CutFields::SetFieldValueById(cs, b.id, b.sub, 1)) << b.id;
        EXPECT_FALSE(CutFields::FieldValueById(cs, b.id, b.sub).isValid()) << b.id;
    }
    // Text that is not a number is refused, and the field keeps its old value.
    EXPECT_FALSE(CutFields::SetFieldValueById(cs, CutField_Kerf, 0, QStringLiteral("wide")));
    EXPECT_FLOAT_EQ(cs.Primary().kerf, 0);
}
