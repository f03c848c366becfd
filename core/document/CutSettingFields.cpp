/*
 * Describes the fields of a layer and of its passes in two tables, one row per field with its file
 * key, member, id, difference rank and flags. The order of the rows is the XML writing order,
 * while the rank gives the separate order of difference lists. Lookups by id go through
 * SingleFieldRow, and FieldValueById and SetFieldValueById use them to reach a value in the layer
 * or in one pass. Shared default objects and the reading of kind names complete the set.
 */
#include "core/document/CutSettingFields.h"

#include "core/document/CutFieldIds.h"

namespace CutFields {

namespace {

using S = SubLayer;
using L = CutSetting;

// Words for the scanOpt and leadStyle rows, passed to FieldW as DitherFileNames is for ditherMode.
const char *const kScanOptWords[] = {"individual", "byGroup", "mergeAll"};
const char *const kLeadStyleWords[] = {"line", "arc"};

// Most rows that need one of these flags need both. numPasses, zPerPass and anglePerPass carry
// Field_PostXml alone, so kPost is no drop-in replacement there.
constexpr unsigned kPost = Field_PostXml | Field_PostBoth;

// XML writing order; the rank is the place in a difference list (-1: counted as "other").
const FieldDef<S> kSubLayerRows[] = {
    FieldI<S>("type", &S::type, CutField_Type, 0, Field_OwnRule),
    FieldB<S>("suboutput", &S::suboutput, CutField_Other, -1),
    FieldF<S>("minPower", &S::minPower, CutField_MinPower, 1, kPost),
    FieldF<S>("maxPower", &S::maxPower, CutField_MaxPower, 2, Field_Always | kPost),
    FieldF<S>("minPower2", &S::minPower2, CutField_MinPower2, 3, kPost),
    FieldF<S>("maxPower2", &S::maxPower2, CutField_MaxPower2, 4, Field_Always | kPost),
    FieldF<S>("speed", &S::speed, CutField_Speed, 5, Field_Always | kPost),
    FieldB<S>("defaultSpeed", &S::defaultSpeed, CutField_DefaultSpeed, 9, kPost),
    FieldF<S>("kerf", &S::kerf, CutField_Kerf, 6, kPost),
    FieldF<S>("zOffset", &S::zOffset, CutField_ZOffset, 7, kPost),
    FieldF<S>("uOffset", &S::uOffset, CutField_UOffset, 8),
    FieldB<S>("enableLaser1", &S::enableLaser1, CutField_EnableLaser1, 12, kPost),
    FieldB<S>("enableLaser2", &S::enableLaser2, CutField_EnableLaser2, 13, kPost),
    FieldF<S>("startDelay", &S::startDelay, CutField_Other, -1, kPost),
    FieldF<S>("endDelay", &S::endDelay, CutField_Other, -1, kPost),
    FieldF<S>("throughPower", &S::throughPower, CutField_Other, -1, kPost),
    FieldF<S>("throughPower2", &S::throughPower2, CutField_Other, -1, kPost),
    FieldB<S>("enableCutThroughStart", &S::enableCutThroughStart, CutField_Other, -1, kPost),
    FieldB<S>("enableCutThroughEnd", &S::enableCutThroughEnd, CutField_Other, -1, kPost),
    FieldI<S>("frequency", &S::frequency, CutField_Frequency, 37),
    FieldB<S>("overrideFrequency", &S::overrideFrequency, CutField_Other, -1),
    FieldI<S>("PPI", &S::PPI, CutField_Other, -1),
    FieldB<S>("enablePPI", &S::enablePPI, CutField_Other, -1),
    FieldF<S>("QPulseWidth", &S::QPulseWidth, CutField_QPulseWidth, 38),
    FieldI<S>("LaserOn_TC", &S::LaserOn_TC, CutField_Other, -1),
    FieldI<S>("LaserOff_TC", &S::LaserOff_TC, CutField_Other, -1),
    FieldI<S>("End_TC", &S::End_TC, CutField_Other, -1),
    FieldI<S>("Polygon_TC", &S::Polygon_TC, CutField_Other, -1),
    FieldF<S>("JumpSpeed", &S::JumpSpeed, CutField_Other, -1),
    FieldI<S>("MinJumpDelay", &S::MinJumpDelay, CutField_Other, -1),
    FieldI<S>("MaxJumpDelay", &S::MaxJumpDelay, CutField_Other, -1),
    FieldF<S>("JumpDistLimit", &S::JumpDistLimit, CutField_Other, -1),
    FieldF<S>("wobbleStep", &S::wobbleStep, CutField_Other, -1),
    FieldF<S>("wobbleSize", &S::wobbleSize, CutField_Other, -1),
    FieldB<S>("wobbleEnable", &S::wobbleEnable, CutField_Other, -1),
    FieldB<S>("OverrideGalvoTimings", &S::OverrideGalvoTimings, CutField_Other, -1),
    FieldB<S>("runBlower", &S::runBlower, CutField_RunBlower, 14),
    FieldB<S>("autoBlower", &S::autoBlower, CutField_AutoBlower, 15),
    FieldB<S>("blowerSpeedOverride", &S::blowerSpeedOverride, CutField_Other, -1),
    FieldF<S>("blowerSpeedPercent", &S::blowerSpeedPercent, CutField_Other, -1),
    FieldF<S>("overcut", &S::overcut, CutField_Overcut, 16),
    FieldF<S>("rampLength", &S::rampLength, CutField_Other, -1),
    FieldB<S>("rampOuter", &S::rampOuter, CutField_Other, -1),
    FieldI<S>("numPasses", &S::numPasses, CutField_NumPasses, 22, Field_PostXml),
    FieldF<S>("zPerPass", &S::zPerPass, CutField_ZPerPass, 23, Field_PostXml),
    FieldF<S>("anglePerPass", &S::anglePerPass, CutField_AnglePerPass, 24, Field_PostXml),
    FieldB<S>("perforate", &S::perforate, CutField_Other, -1, kPost),
    FieldF<S>("perfLen", &S::perfLen, CutField_Other, -1, kPost),
    FieldF<S>("perfSkip", &S::perfSkip, CutField_Other, -1, kPost),
    FieldB<S>("dotMode", &S::dotMode, CutField_Other, -1, kPost),
    FieldF<S>("dotTime", &S::dotTime, CutField_Other, -1, kPost),
    FieldF<S>("dotSpacing", &S::dotSpacing, CutField_Other, -1, kPost),
    FieldB<S>("leadIn", &S::leadIn, CutField_LeadIn, 17, Field_Lead),
    FieldB<S>("leadOut", &S::leadOut, CutField_LeadOut, 18, Field_Lead),
    FieldF<S>("leadLength", &S::leadLength, CutField_LeadLength, 19, Field_Lead | Field_Always),
    FieldF<S>("leadAngle", &S::leadAngle, CutField_LeadAngle, 20, Field_Lead | Field_Always),
    FieldW<S>("leadStyle", &S::leadStyle, CutField_LeadStyle, 21, Field_Lead | Field_Always,
              kLeadStyleWords),
    FieldW<S>("scanOpt", &S::scanOpt, CutField_ScanOpt, 27, 0, kScanOptWords),
    FieldB<S>("bidir", &S::bidir, CutField_Bidir, 25),
    FieldB<S>("crossHatch", &S::crossHatch, CutField_CrossHatch, 26),
    FieldB<S>("overscan", &S::overscan, CutField_Overscan, 31),
    FieldF<S>("overscanPercent", &S::overscanPercent, CutField_OverscanPercent, 32),
    FieldF<S>("dotWidth", &S::dotWidth, CutField_DotWidth, 33),
    FieldB<S>("useDotCorrection", &S::useDotCorrection, CutField_UseDotCorrection, 34),
    FieldB<S>("isCleanup", &S::isCleanup, CutField_Other, 35),
    FieldB<S>("floodFill", &S::floodFill, CutField_FloodFill, 36),
    FieldF<S>("interval", &S::interval, CutField_Interval, 28),
    FieldF<S>("angle", &S::angle, CutField_Angle, 29),
    FieldB<S>("autoRotate", &S::autoRotate, CutField_AutoRotate, 30),
    FieldB<S>("tabsEnabled", &S::tabsEnabled, CutField_TabsEnabled, 39),
    FieldS<S>("subname", &S::subname, CutField_Other, -1),
    FieldB<S>("forceConstantPower", &S::forceConstantPower, CutField_Other, -1),
    FieldB<S>("defaultPower1", &S::defaultPower1, CutField_DefaultPower1, 10,
              Field_NoXmlWrite | kPost),
    FieldB<S>("defaultPower2", &S::defaultPower2, CutField_DefaultPower2, 11,
              Field_NoXmlWrite | kPost),
};

// Layer fields in XML writing order; the primary sub-layer's fields follow "LinkPath".
const FieldDef<L> kLayerRows[] = {
    FieldS<L>("name", &L::name, CutField_Name, 1, Field_Always),
    FieldS<L>("LinkPath", &L::LinkPath, CutField_LinkPath, 0),
    FieldI<L>("priority", &L::priority, kFieldNoId, -1, Field_OmitMinusOne),
    FieldB<L>("doOutput", &L::doOutput, CutField_DoOutput, 6),
    FieldB<L>("hide", &L::hide, CutField_Hide, 8, Field_HideRule),
    FieldI<L>("globalRepeat", &L::globalRepeat, CutField_GlobalRepeat, 9),
    FieldB<L>("manualTabs", &L::manualTabs, CutField_ManualTabs, 3),
    FieldF<L>("tabSize", &L::tabSize, CutField_TabGeometry, 5),
    FieldI<L>("tabCount", &L::tabCount, CutField_TabGeometry, 5),
    FieldI<L>("tabCountMax", &L::tabCountMax, CutField_TabGeometry, 5),
    FieldB<L>("limitMaxTabs", &L::limitMaxTabs, CutField_TabGeometry, 5),
    FieldF<L>("tabSpacing", &L::tabSpacing, CutField_TabGeometry, 5),
    FieldB<L>("skipInnerTabs", &L::skipInnerTabs, CutField_TabGeometry, 5),
    FieldB<L>("tabsUseSpacing", &L::tabsUseSpacing, CutField_TabGeometry, 5),
    FieldF<L>("tabCutPower", &L::tabCutPower, CutField_TabGeometry, 5),
    FieldB<L>("usePen", &L::usePen, CutField_UsePen, 14),
    FieldF<L>("cellsPerInch", &L::cellsPerInch, CutField_Other, -1),
    FieldF<L>("halftoneAngle", &L::halftoneAngle, CutField_Other, -1),
    FieldB<L>("negative", &L::negative, CutField_Negative, 10, Field_ImageOnly),
    FieldB<L>("passThrough", &L::passThrough, CutField_PassThrough, 11, Field_ImageOnly),
    FieldW<L>("ditherMode", &L::ditherMode, CutField_DitherMode, 12,
              Field_ImageOnly | Field_Always, DitherFileNames),
    FieldB<L>("cleanupPass", &L::cleanupPass, CutField_Other, -1, Field_ImageOnly),
    FieldF<L>("dpi", &L::dpi, CutField_Dpi, 13, Field_ImageOnly),
    FieldB<L>("linkDPItoInterval", &L::linkDPItoInterval, CutField_Other, -1, Field_ImageOnly),
    FieldB<L>("frame", &L::frame, CutField_Frame, 7, Field_ToolOnly),
    FieldB<L>("", &L::tabsSummary, CutField_TabsEnabled, 2, Field_NotStored),
    FieldB<L>("", &L::clearAllTabs, CutField_ClearAllTabs, 4,
              Field_NotStored | Field_ReceiverOnly),
};

// Taking the array by reference lets the compiler deduce N, so the count follows the table when
// rows are added or removed.
template <class Rec, size_t N>
FieldList<Rec> ListOf(const FieldDef<Rec> (&rows)[N])
{
    return {rows, int(N)};
}

// The row carrying a single-field id: ranked, with an id that names it alone.
template <class Rec>
const FieldDef<Rec> *SingleFieldRow(FieldList<Rec> table, int id)
{
    // These ids are refused before the search because a row found for them could mislead.
    // CutField_Other is shared by many rows, yet "isCleanup" carries it with rank 35 and would
    // pass the rank test. CutField_TabGeometry stands for eight rows, from tabSize to tabCutPower.
    // CutField_TabsEnabled is in both tables, and a layer lookup would answer with the stored
    // tabsSummary instead of a pass's own switch. The manual tabs and clear-all-tabs ids have one
    // row each but are refused as well.
    if (id == CutField_Other || id == CutField_TabGeometry || id == CutField_ManualTabs
        || id == CutField_ClearAllTabs || id == CutField_TabsEnabled)
        return nullptr;
    for (const FieldDef<Rec> &d : table) {
        // The rank test keeps out "priority", whose kFieldNoId is not among the ids refused above.
        // The first match is enough, as the remaining ranked ids occur once per table.
        if (d.id == id && d.diffRank >= 0)
            return &d;
    }
    return nullptr;
}

} // namespace

// Gives callers the table in writing order; moving a row in it changes the XML order but not its
// place in a difference list.
FieldList<SubLayer> SubLayerFields()
{
    return ListOf(kSubLayerRows);
}

FieldList<CutSetting> LayerFields()
{
    return ListOf(kLayerRows);
}

// Lists the pass fields by rank, which differs from the writing order: "defaultSpeed" is written
// right after "speed", but with rank 9 it comes after "kerf", "zOffset" and "uOffset" with 6, 7
// and 8.
const std::vector<const FieldDef<SubLayer> *> &SubLayerDiffOrder()
{
    // Built at the first call and kept until the program ends, so the returned reference stays
    // valid. The pointers in it lead into the constant table, which lives as long.
    static const auto rows = RowsByDiffRank(SubLayerFields());
    return rows;
}

// Here "LinkPath" with rank 0 comes before "name" with rank 1, though the name is written first.
// The eight tab geometry rows share rank 5.
const std::vector<const FieldDef<CutSetting> *> &LayerDiffOrder()
{
    static const auto rows = RowsByDiffRank(LayerFields());
    return rows;
}

// Null for an id of the layer table as well as for the ids SingleFieldRow refuses, so the result
// has to be checked before use.
const FieldDef<SubLayer> *SubLayerFieldById(int id)
{
    return SingleFieldRow(SubLayerFields(), id);
}

// Covers the layer's own fields; an id such as CutField_Speed belongs to the passes and gives null
// here.
const FieldDef<CutSetting> *LayerFieldById(int id)
{
    return SingleFieldRow(LayerFields(), id);
}

// Reads a field by id without the caller knowing which table holds it. An invalid QVariant means
// that the id has no single row or that the pass does not exist.
QVariant FieldValueById(const CutSetting &setting, int id, int subIndex)
{
    // The layer table is asked first, and a hit there ignores subIndex: CutField_Dpi with index -1
    // still gives the layer's dpi, 254 in a new setting.
    if (const FieldDef<CutSetting> *d = LayerFieldById(id))
        return FieldValue(*d, setting);
    const FieldDef<SubLayer> *d = SubLayerFieldById(id);
    // Pass fields need an existing pass. For a layer with one pass, index 0 is accepted while 1
    // and -1 are turned away.
    if (!d || subIndex < 0 || subIndex >= int(setting.subLayers.size()))
        return QVariant();
    return FieldValue(*d, setting.subLayers[size_t(subIndex)]);
}

// Counterpart of FieldValueById with the same lookup order and limits. This function does not
// itself set the changed flag or refresh tabsSummary, so a caller that relies on them has to see
// to that.
bool SetFieldValueById(CutSetting &setting, int id, int subIndex, const QVariant &value)
{
    if (const FieldDef<CutSetting> *d = LayerFieldById(id))
        return SetFieldValue(*d, setting, value);
    const FieldDef<SubLayer> *d = SubLayerFieldById(id);
    // No pass is added for an index past the end; the setting stays untouched and the call reports
    // false.
    if (!d || subIndex < 0 || subIndex >= int(setting.subLayers.size()))
        return false;
    // From here the outcome of SetFieldValue is the result. CutField_Type is reachable this way
    // too, and on pass 0 it stands for the kind of the whole layer.
    return SetFieldValue(*d, setting.subLayers[size_t(subIndex)], value);
}

// One shared object for comparing against defaults. It is const, so a caller that wants to change
// values has to take a copy.
const SubLayer &DefaultSubLayer()
{
    static const SubLayer d;
    return d;
}

// Gives the values of a newly constructed setting, including its single default pass.
const CutSetting &DefaultCutSetting()
{
    // Constructed on first use instead of at program start, so static objects in other source
    // files can ask for it whatever their initialisation order.
    static const CutSetting d;
    return d;
}

// Turns a kind's file name back into its number. Matching is exact and case-sensitive, so "Scan"
// is found and "scan" gives -1.
int CutTypeFromFileName(const QString &name)
{
    // Scan+Cut is accepted here although CutTypeFileName returns an empty name for it, so that
    // kind can be read by name but does not survive a round trip through both functions.
    for (int type : {CutType_Cut, CutType_Scan, CutType_Offset, CutType_ScanCut, CutType_Image,
                     CutType_Tool}) {
        // The same + 1 shift as in CutTypeFileName; the two must change together if the name table
        // is rearranged.
        if (name == QLatin1String(CutTypeNames[type + 1]))
            return type;
    }
    // -1 is not a kind, so callers must test for it before storing the result as a type.
    return -1;
}

} // namespace CutFields
