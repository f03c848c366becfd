/*
 * Holds one layer's settings as values for the whole layer plus a list of passes, with copying,
 * resetting, queries over the passes and the link to the library. CopyFrom copies the plain
 * values, while the copy constructor, Assign and Clone add the name, layer record and priority on
 * top. The layer record may be owned or shared, which decides whether it is duplicated, pointed to
 * or deleted. Tab rules exist twice, live and as a snapshot that CommitTabSettings brings up to
 * date. CopyFrom and ResetToDefaults list their members by hand, so a new member has to be added
 * there too.
 */
#include "core/document/CutSetting.h"

#include "core/document/CutLibrary.h"

#include <QCoreApplication>

namespace {

// Indexed by DitherMode, so the order must follow the enum: mode 4 is "Stucki" here and "stucki"
// in DitherFileNames. A missing name would compile and leave a null pointer at the end.
const char *const kDitherDisplayNames[Dither_Count] = {
    "Threshold", "Ordered",   "Atkinson", "Dithered",  "Stucki",   "Jarvis",   "Newsprint",
    "Halftone",  "Sketch",    "Grayscale", "3DSlice",  "Dot Mode", "Hacktone",
};

// Whether a sub-layer is of kind a or kind b.
bool AnyOfKind(const std::vector<SubLayer> &subs, int a, int b)
{
    for (const SubLayer &s : subs) {
        if (s.type == a || s.type == b)
            return true;
    }
    return false;
}

} // namespace

// Indexed by kind + 1, so kind 0 is "Cut" and the first slot answers for no kind.
const char *const CutTypeNames[7] = {"", "Cut", "Scan", "Offset", "Scan+Cut", "Image", "Tool"};

const char *const DitherFileNames[Dither_Count] = {
    "threshold", "ordered",   "atkinson", "dithered", "stucki",  "jarvis",  "newsprint",
    "halftone",  "sketch",    "grayscale", "3dslice", "dotmode", "hacktone",
};

QString CutTypeFileName(int type)
{
    switch (type) {
    case CutType_Cut:
    case CutType_Scan:
    case CutType_Offset:
    case CutType_Image:
    case CutType_Tool:
        return QString::fromLatin1(CutTypeNames[type + 1]);
    // Scan+Cut also lands here, although the table has a name for it.
    default:
        return QString::fromLatin1(CutTypeNames[0]);
    }
}

QString CutTypeName(int type)
{
    switch (type) {
    case CutType_Cut: return QCoreApplication::translate("type of cut", "Line");
    case CutType_Scan: return QCoreApplication::translate("type of cut", "Fill");
    case CutType_Offset: return QCoreApplication::translate("type of cut", "Offset Fill");
    case CutType_Image: return QCoreApplication::translate("CutSetting", "Image");
    case CutType_Tool: return QCoreApplication::translate("CutSetting", "Tool");
    default: return QString();
    }
}

QString DitherModeName(int mode)
{
    if (mode < 0 || mode >= Dither_Count)
        return QString();
    return QString::fromLatin1(kDitherDisplayNames[mode]);
}

int DitherModeFromName(const QString &name)
{
    for (int i = 0; i < Dither_Count; ++i) {
        if (name == QLatin1String(kDitherDisplayNames[i]))
            return i;
    }
    // An unknown name cannot be told from "Threshold". Mode 13 shows as an empty name, for
    // instance, and that name reads back as 0.
    return 0;
}

CutSetting::CutSetting()
    : layer(new LayerInfo)
{
    ResetToDefaults();
}

// Delegating to the default constructor gives the copy its own layer record first, so SetLayer has
// a valid one to replace.
CutSetting::CutSetting(const CutSetting &other)
    : CutSetting()
{
    CopyFrom(other, -1);
    name = other.name;
    CopyLayerRecordFrom(other);
    priority = other.priority;
}

CutSetting::~CutSetting()
{
    if (layer && layer->owned)
        delete layer;
}

void CutSetting::Assign(const CutSetting &other)
{
    if (&other == this)
        return;
    CopyFrom(other, -1);
    name = other.name;
    CopyLayerRecordFrom(other);
    priority = other.priority;
}

void CutSetting::CopyLayerRecordFrom(const CutSetting &other)
{
    if (other.layer == layer)
        return;
    // An owned record is deleted by its setting, so two settings must not point to the same one.
    // The duplicate starts with no uses; a record that is not owned is simply shared.
    if (other.layer->owned) {
        auto *copy = new LayerInfo(*other.layer);
        copy->useCount = 0;
        SetLayer(copy);
    } else {
        SetLayer(other.layer);
    }
}

void CutSetting::SetLayer(LayerInfo *info)
{
    // Setting the same record again must do nothing, or an owned one would be deleted and then
    // kept. Ignoring null keeps layer non-null.
    if (info == layer || !info)
        return;
    if (layer && layer->owned)
        delete layer;
    layer = info;
}

void CutSetting::CopyFrom(const CutSetting &other, int subIndex)
{
    // Copying from itself with a valid index is allowed and narrows the setting to that pass.
    if (&other == this && subIndex < 0)
        return;
    LinkPath = other.LinkPath;
    frame = other.frame;
    doOutput = other.doOutput;
    hide = other.hide;
    globalRepeat = other.globalRepeat;

    // The new list is built apart from subLayers because other may be this setting. With three
    // passes, index 1 gives the second pass alone and index 3 gives one default pass.
    std::vector<SubLayer> subs;
    if (subIndex < 0)
        subs = other.subLayers;
    else if (subIndex < int(other.subLayers.size()))
        subs.push_back(other.subLayers[size_t(subIndex)]);
    else
        subs.emplace_back();
    subLayers = std::move(subs);

    tabsSummary = other.tabsSummary;
    SetLiveTabRules(other.LiveTabRules());
    cellsPerInch = other.cellsPerInch;
    halftoneAngle = other.halftoneAngle;
    negative = other.negative;
    passThrough = other.passThrough;
    ditherMode = other.ditherMode;
    cleanupPass = other.cleanupPass;
    dpi = other.dpi;
    linkDPItoInterval = other.linkDPItoInterval;
    usePen = other.usePen;
    nesting = other.nesting;
    source = other.source;
}

// The linked entry and tab snapshot are not carried over, so the copy has to resolve its library
// link again.
CutSetting *CutSetting::Clone(int subIndex) const
{
    auto *copy = new CutSetting;
    copy->CopyFrom(*this, subIndex);
    copy->name = name;
    copy->CopyLayerRecordFrom(*this);
    copy->subLayerNumber = subIndex;
    copy->priority = priority;
    // The summary copied from the whole layer may rest on a pass the copy does not hold, so it is
    // taken again from the copy's first pass.
    copy->tabsSummary = copy->Primary().tabsEnabled;
    return copy;
}

void CutSetting::ResetToDefaults()
{
    const CutSetting::TabSnapshot defaults;
    LinkPath.clear();
    // One default pass must remain, since Primary() refers to the front of the list.
    subLayers.assign(1, SubLayer());
    tabsSummary = false;
    SetLiveTabRules(defaults);
    tabSnapshot = defaults;
    tabSnapshotValid = false;
    priority = 0;
    frame = true;
    doOutput = true;
    hide = false;
    globalRepeat = 1;
    ditherMode = Dither_Stucki;
    dpi = 254.0f;
    linkDPItoInterval = true;
    cellsPerInch = 50.0f;
    halftoneAngle = 22.5f;
    negative = false;
    passThrough = false;
    cleanupPass = false;
    usePen = false;
    nesting = true;
}

bool CutSetting::HasFill() const
{
    // Looks at all passes, unlike IsImage and IsTool, which ask the first pass alone. A Cut layer
    // with a Scan pass therefore has a fill.
    return AnyOfKind(subLayers, CutType_Scan, CutType_Offset);
}

bool CutSetting::HasScan() const
{
    return AnyOfKind(subLayers, CutType_Scan, CutType_Scan);
}

bool CutSetting::HasOffsetFill() const
{
    return AnyOfKind(subLayers, CutType_Offset, CutType_Offset);
}

bool CutSetting::HasCut() const
{
    return AnyOfKind(subLayers, CutType_Cut, CutType_Cut);
}

QString CutSetting::TypeName() const
{
    return CutTypeFileName(Primary().type);
}

void CutSetting::SetTabsEnabled(bool on)
{
    for (SubLayer &s : subLayers)
        s.tabsEnabled = on;
    tabsSummary = on;
}

bool CutSetting::HasTabsEnabled() const
{
    for (const SubLayer &s : subLayers) {
        if (s.tabsEnabled)
            return true;
    }
    return false;
}

bool CutSetting::UpdateTabsEnabled()
{
    tabsSummary = HasTabsEnabled();
    return tabsSummary;
}

CutSetting::TabSnapshot CutSetting::LiveTabRules() const
{
    // tabsEnabled stays false because it belongs to the passes; CommitTabSettings fills it in.
    TabSnapshot r;
    r.manualTabs = manualTabs;
    r.tabSize = tabSize;
    r.tabsUseSpacing = tabsUseSpacing;
    r.tabCount = tabCount;
    r.tabCountMax = tabCountMax;
    r.limitMaxTabs = limitMaxTabs;
    r.tabSpacing = tabSpacing;
    r.skipInnerTabs = skipInnerTabs;
    r.tabCutPower = tabCutPower;
    return r;
}

void CutSetting::SetLiveTabRules(const TabSnapshot &r)
{
    manualTabs = r.manualTabs;
    tabSize = r.tabSize;
    tabsUseSpacing = r.tabsUseSpacing;
    tabCount = r.tabCount;
    tabCountMax = r.tabCountMax;
    limitMaxTabs = r.limitMaxTabs;
    tabSpacing = r.tabSpacing;
    skipInnerTabs = r.skipInnerTabs;
    tabCutPower = r.tabCutPower;
}

void CutSetting::CommitTabSettings(bool force)
{
    // The whole snapshot is replaced first, so tabsEnabled has to be set after it or it would be
    // lost. With force, tabs count as enabled even when no pass has them on.
    tabSnapshot = LiveTabRules();
    tabSnapshot.tabsEnabled = HasTabsEnabled() || force;
    changed = true;
    tabSnapshotValid = true;
}

void CutSetting::ResetTabRulesSnapshot()
{
    DefaultCutSettingValues(this);
}

void DefaultCutSettingValues(CutSetting *setting)
{
    if (!setting)
        return;
    setting->tabSnapshot = CutSetting::TabSnapshot();
    setting->tabSnapshotValid = false;
}

static bool IsAutoRotatingScan(const SubLayer &s)
{
    // A zero angle per pass would never turn the fill, so it does not count as rotating.
    return s.type == CutType_Scan && s.autoRotate && s.suboutput && s.anglePerPass != 0.0f;
}

bool CutSetting::HasAutoRotatingFill() const
{
    if (!doOutput)
        return false;
    for (const SubLayer &s : subLayers) {
        if (IsAutoRotatingScan(s))
            return true;
    }
    return false;
}

// Uses the same tests as HasAutoRotatingFill, so it returns true exactly when that does.
bool CutSetting::AdvanceAutoRotation()
{
    if (!doOutput)
        return false;
    bool advanced = false;
    for (SubLayer &s : subLayers) {
        if (IsAutoRotatingScan(s)) {
            // Three passes at 15 per pass add 45. The sum is not wrapped here and keeps growing
            // from call to call.
            s.accumulatedRotation += float(s.numPasses) * s.anglePerPass;
            advanced = true;
        }
    }
    return advanced;
}

// Puts the advanced values of every pass back to fixed ones. Kind, power, speed, interval, number
// of passes and the tabs switch of each pass are left as they are.
void CutSetting::ApplySimpleMode()
{
    for (SubLayer &s : subLayers) {
        s.frequency = 20000;
        s.overrideFrequency = false;
        s.QPulseWidth = 200.0f;
        s.LaserOn_TC = 100;
        s.LaserOff_TC = 100;
        s.End_TC = 100;
        s.Polygon_TC = 100;
        s.JumpSpeed = 4000.5f;
        s.MinJumpDelay = 10;
        s.MaxJumpDelay = 85;
        s.JumpDistLimit = 10.0f;
        s.wobbleEnable = false;
        s.OverrideGalvoTimings = false;
        s.PPI = 200;
        s.enablePPI = false;
        s.blowerSpeedOverride = false;
        s.blowerSpeedPercent = 100.0f;
        s.overcut = 0.0f;
        s.rampLength = 0.0f;
        s.leadIn = false;
        s.leadOut = false;
        s.leadLength = 0.0f;
        s.leadAngle = 0.0f;
        s.bidir = true;
        s.crossHatch = false;
        s.angle = 0.0f;
        s.floodFill = false;
        s.scanOpt = 2;
        s.kerf = 0.0f;
        s.perforate = false;
        s.forceConstantPower = false;
    }
    globalRepeat = 1;
    SetLiveTabRules(TabSnapshot());
    DefaultCutSettingValues(this);
}

bool CutSetting::ResolveLibraryLink()
{
    // Cleared before the lookup so that a failed one cannot leave an older entry linked.
    linkedEntry = nullptr;
    if (LinkPath.isEmpty())
        return false;
    const CutLibraryEntry *entry = CutLibrary::Current().FindEntry(LinkPath);
    // A Cut layer whose path leads to a Scan entry stays unlinked and goes on with its own values.
    if (!entry || entry->setting.Primary().type != Primary().type)
        return false;
    linkedEntry = entry;
    return true;
}

CutSetting *CutSetting::RefreshLibraryLink()
{
    if (!ResolveLibraryLink())
        return this;
    // This is the entry's own setting, not a copy: a write through the pointer changes the library
    // entry, and the caller must not delete it.
    return const_cast<CutSetting *>(&linkedEntry->setting);
}
