#include "core/document/CutSetting.h"

#include "core/base/JsonRead.h"
#include "core/document/LayerTables.h"

#include <QJsonArray>
#include <QJsonObject>
#include <map>
#include <memory>

namespace {

// Sub-layer members read with their typed reader and written when not default. The lead
// members, "type", "index", "scanOpt", "leadStyle" and "subname" have rules of their own.
struct BoolField { const char *key; bool SubLayer::*m; };
struct IntField { const char *key; int SubLayer::*m; };
struct FloatField { const char *key; float SubLayer::*m; bool always; };

const BoolField kSubBools[] = {
    {"suboutput", &SubLayer::suboutput},
    {"defaultPower1", &SubLayer::defaultPower1},
    {"defaultPower2", &SubLayer::defaultPower2},
    {"defaultSpeed", &SubLayer::defaultSpeed},
    {"enableLaser1", &SubLayer::enableLaser1},
    {"enableLaser2", &SubLayer::enableLaser2},
    {"perforate", &SubLayer::perforate},
    {"dotMode", &SubLayer::dotMode},
    {"enableCutThroughStart", &SubLayer::enableCutThroughStart},
    {"enableCutThroughEnd", &SubLayer::enableCutThroughEnd},
    {"overrideFrequency", &SubLayer::overrideFrequency},
    {"enablePPI", &SubLayer::enablePPI},
    {"wobbleEnable", &SubLayer::wobbleEnable},
    {"OverrideGalvoTimings", &SubLayer::OverrideGalvoTimings},
    {"runBlower", &SubLayer::runBlower},
    {"autoBlower", &SubLayer::autoBlower},
    {"blowerSpeedOverride", &SubLayer::blowerSpeedOverride},
    {"rampOuter", &SubLayer::rampOuter},
    {"bidir", &SubLayer::bidir},
    {"crossHatch", &SubLayer::crossHatch},
    {"overscan", &SubLayer::overscan},
    {"useDotCorrection", &SubLayer::useDotCorrection},
    {"isCleanup", &SubLayer::isCleanup},
    {"floodFill", &SubLayer::floodFill},
    {"autoRotate", &SubLayer::autoRotate},
    {"tabsEnabled", &SubLayer::tabsEnabled},
    {"forceConstantPower", &SubLayer::forceConstantPower},
};

const IntField kSubInts[] = {
    {"numPasses", &SubLayer::numPasses},
    {"frequency", &SubLayer::frequency},
    {"PPI", &SubLayer::PPI},
    {"LaserOn_TC", &SubLayer::LaserOn_TC},
    {"LaserOff_TC", &SubLayer::LaserOff_TC},
    {"End_TC", &SubLayer::End_TC},
    {"Polygon_TC", &SubLayer::Polygon_TC},
    {"MinJumpDelay", &SubLayer::MinJumpDelay},
    {"MaxJumpDelay", &SubLayer::MaxJumpDelay},
};

const FloatField kSubFloats[] = {
    {"minPower", &SubLayer::minPower, false},
    {"maxPower", &SubLayer::maxPower, true},
    {"minPower2", &SubLayer::minPower2, false},
    {"maxPower2", &SubLayer::maxPower2, true},
    {"speed", &SubLayer::speed, true},
    {"kerf", &SubLayer::kerf, false},
    {"zOffset", &SubLayer::zOffset, false},
    {"uOffset", &SubLayer::uOffset, false},
    {"zPerPass", &SubLayer::zPerPass, false},
    {"anglePerPass", &SubLayer::anglePerPass, false},
    {"perfLen", &SubLayer::perfLen, false},
    {"perfSkip", &SubLayer::perfSkip, false},
    {"dotTime", &SubLayer::dotTime, false},
    {"dotSpacing", &SubLayer::dotSpacing, false},
    {"startDelay", &SubLayer::startDelay, false},
    {"endDelay", &SubLayer::endDelay, false},
    {"throughPower", &SubLayer::throughPower, false},
    {"throughPower2", &SubLayer::throughPower2, false},
    {"QPulseWidth", &SubLayer::QPulseWidth, false},
    {"JumpSpeed", &SubLayer::JumpSpeed, false},
    {"JumpDistLimit", &SubLayer::JumpDistLimit, false},
    {"wobbleStep", &SubLayer::wobbleStep, false},
    {"wobbleSize", &SubLayer::wobbleSize, false},
    {"blowerSpeedPercent", &SubLayer::blowerSpeedPercent, false},
    {"overcut", &SubLayer::overcut, false},
    {"rampLength", &SubLayer::rampLength, false},
    {"overscanPercent", &SubLayer::overscanPercent, false},
    {"dotWidth", &SubLayer::dotWidth, false},
    {"interval", &SubLayer::interval, false},
    {"angle", &SubLayer::angle, false},
};

// Read-only members of old Scan+Cut layers, in reading order, for the Cut sub-layer built
// from them. "post_enableCutThrough" has its own rule.
const FloatField kLegacyFloats[] = {
    {"post_minPower", &SubLayer::minPower, false},
    {"post_maxPower", &SubLayer::maxPower, false},
    {"post_minPower2", &SubLayer::minPower2, false},
    {"post_maxPower2", &SubLayer::maxPower2, false},
    {"post_speed", &SubLayer::speed, false},
    {"post_kerf", &SubLayer::kerf, false},
    {"post_zOffset", &SubLayer::zOffset, false},
    {"post_perfLen", &SubLayer::perfLen, false},
    {"post_perfSkip", &SubLayer::perfSkip, false},
    {"post_dotTime", &SubLayer::dotTime, false},
    {"post_dotSpacing", &SubLayer::dotSpacing, false},
    {"post_startDelay", &SubLayer::startDelay, false},
    {"post_endDelay", &SubLayer::endDelay, false},
    {"post_throughPower", &SubLayer::throughPower, false},
    {"post_throughPower2", &SubLayer::throughPower2, false},
};

const BoolField kLegacyBools[] = {
    {"post_defaultPower1", &SubLayer::defaultPower1},
    {"post_defaultPower2", &SubLayer::defaultPower2},
    {"post_defaultSpeed", &SubLayer::defaultSpeed},
    {"post_enableLaser1", &SubLayer::enableLaser1},
    {"post_enableLaser2", &SubLayer::enableLaser2},
    {"post_perforate", &SubLayer::perforate},
    {"post_dotMode", &SubLayer::dotMode},
};

const char *const kScanOptNames[] = {"individual", "byGroup", "mergeAll"};
const char *const kLeadStyleNames[] = {"line", "arc"};

QString Key(const char *key)
{
    return QString::fromLatin1(key);
}

// Index of name in a table of names, or -1.
template <size_t N>
int NameIndex(const char *const (&names)[N], const QString &name)
{
    for (size_t i = 0; i < N; ++i) {
        if (name == QLatin1String(names[i]))
            return int(i);
    }
    return -1;
}

int CutTypeFromFileName(const QString &name)
{
    for (int type : {CutType_Cut, CutType_Scan, CutType_Offset, CutType_ScanCut, CutType_Image,
                     CutType_Tool}) {
        if (name == QLatin1String(CutTypeNames[type + 1]))
            return type;
    }
    return -1;
}

bool HasNonNull(const QJsonObject &obj, const QString &key)
{
    const auto it = obj.constFind(key);
    return it != obj.constEnd() && !it.value().isNull() && !it.value().isUndefined();
}

QString ToolName(int slot)
{
    return QString::asprintf("T%01d", slot - (kCutLayerSlots - 1));
}

} // namespace

void CutSetting::WriteJsonSubLayer(const SubLayer &sub, QJsonObject &obj, int index)
{
    const SubLayer d;
    obj.insert(QStringLiteral("type"), CutTypeFileName(sub.type));
    if (index >= 0)
        obj.insert(QStringLiteral("index"), index);
    for (const BoolField &f : kSubBools) {
        if (sub.*f.m != d.*f.m)
            obj.insert(Key(f.key), sub.*f.m);
    }
    for (const IntField &f : kSubInts) {
        if (sub.*f.m != d.*f.m)
            obj.insert(Key(f.key), sub.*f.m);
    }
    for (const FloatField &f : kSubFloats) {
        if (f.always || sub.*f.m != d.*f.m)
            obj.insert(Key(f.key), double(sub.*f.m));
    }
    if (sub.scanOpt != d.scanOpt && sub.scanOpt >= 0 && sub.scanOpt <= 2)
        obj.insert(QStringLiteral("scanOpt"), Key(kScanOptNames[sub.scanOpt]));
    if (sub.type == CutType_Cut && (sub.leadIn || sub.leadOut)) {
        if (sub.leadIn != d.leadIn)
            obj.insert(QStringLiteral("leadIn"), sub.leadIn);
        if (sub.leadOut != d.leadOut)
            obj.insert(QStringLiteral("leadOut"), sub.leadOut);
        obj.insert(QStringLiteral("leadLength"), double(sub.leadLength));
        obj.insert(QStringLiteral("leadAngle"), double(sub.leadAngle));
        if (sub.leadStyle == 0 || sub.leadStyle == 1)
            obj.insert(QStringLiteral("leadStyle"), Key(kLeadStyleNames[sub.leadStyle]));
    }
    if (!sub.subname.isEmpty())
        obj.insert(QStringLiteral("subname"), sub.subname);
}

void CutSetting::WriteJson(QJsonObject &obj, bool includeHide) const
{
    const CutSetting d;
    const int index = layer->index;
    obj.insert(QStringLiteral("type"), TypeName());
    obj.insert(QStringLiteral("index"), index);

    if (layer->kind == LayerInfo::ToolLayer || index >= kCutLayerSlots) {
        obj.insert(QStringLiteral("name"), ToolName(index));
        obj.insert(QStringLiteral("hide"), includeHide ? hide : false);
        if (frame)
            obj.insert(QStringLiteral("frame"), true);
        if (priority != -1)
            obj.insert(QStringLiteral("priority"), priority);
        return;
    }

    obj.insert(QStringLiteral("name"), name);
    if (!LinkPath.isEmpty())
        obj.insert(QStringLiteral("LinkPath"), LinkPath);
    WriteJsonSubLayer(Primary(), obj, -1);

    auto putBool = [&obj](const char *key, bool v, bool def) {
        if (v != def)
            obj.insert(Key(key), v);
    };
    auto putInt = [&obj](const char *key, int v, int def) {
        if (v != def)
            obj.insert(Key(key), v);
    };
    auto putFloat = [&obj](const char *key, float v, float def) {
        if (v != def)
            obj.insert(Key(key), double(v));
    };
    putBool("manualTabs", manualTabs, d.manualTabs);
    putFloat("tabSize", tabSize, d.tabSize);
    putInt("tabCount", tabCount, d.tabCount);
    putInt("tabCountMax", tabCountMax, d.tabCountMax);
    putBool("limitMaxTabs", limitMaxTabs, d.limitMaxTabs);
    putFloat("tabSpacing", tabSpacing, d.tabSpacing);
    putBool("skipInnerTabs", skipInnerTabs, d.skipInnerTabs);
    putBool("tabsUseSpacing", tabsUseSpacing, d.tabsUseSpacing);
    putFloat("tabCutPower", tabCutPower, d.tabCutPower);
    putInt("priority", priority, -1);
    putBool("doOutput", doOutput, d.doOutput);
    putInt("globalRepeat", globalRepeat, 1);
    putBool("usePen", usePen, d.usePen);
    putFloat("cellsPerInch", cellsPerInch, d.cellsPerInch);
    putFloat("halftoneAngle", halftoneAngle, d.halftoneAngle);
    if (includeHide)
        putBool("hide", hide, d.hide);

    if (Primary().type == CutType_Image) {
        putBool("negative", negative, d.negative);
        putBool("passThrough", passThrough, d.passThrough);
        const QString mode = DitherModeFileName(ditherMode);
        if (!mode.isEmpty())
            obj.insert(QStringLiteral("ditherMode"), mode);
        putBool("cleanupPass", cleanupPass, d.cleanupPass);
        putFloat("dpi", dpi, d.dpi);
        putBool("linkDPItoInterval", linkDPItoInterval, d.linkDPItoInterval);
    }

    if (subLayers.size() > 1) {
        QJsonArray subs;
        for (size_t i = 1; i < subLayers.size(); ++i) {
            QJsonObject so;
            WriteJsonSubLayer(subLayers[i], so, int(i));
            subs.append(so);
        }
        obj.insert(QStringLiteral("SubLayers"), subs);
    }
}

int CutSetting::ReadJsonSubLayer(SubLayer &sub, const QJsonObject &obj)
{
    QString typeText;
    JsonReadString(obj, QStringLiteral("type"), typeText);
    int index = -1;
    JsonReadInt(obj, QStringLiteral("index"), index);
    const int type = CutTypeFromFileName(typeText);
    if (type >= 0)
        sub.type = type;

    for (const BoolField &f : kSubBools)
        JsonReadBool(obj, Key(f.key), sub.*f.m);
    for (const IntField &f : kSubInts)
        JsonReadInt(obj, Key(f.key), sub.*f.m);
    for (const FloatField &f : kSubFloats)
        JsonReadFloat(obj, Key(f.key), sub.*f.m);
    JsonReadBool(obj, QStringLiteral("leadIn"), sub.leadIn);
    JsonReadBool(obj, QStringLiteral("leadOut"), sub.leadOut);
    JsonReadFloat(obj, QStringLiteral("leadLength"), sub.leadLength);
    JsonReadFloat(obj, QStringLiteral("leadAngle"), sub.leadAngle);
    JsonReadString(obj, QStringLiteral("subname"), sub.subname);

    if (HasNonNull(obj, QStringLiteral("enableCutThrough"))) {
        const bool on = obj.value(QStringLiteral("enableCutThrough")).toBool(false);
        sub.enableCutThroughStart = on;
        sub.enableCutThroughEnd = on;
    }
    QString named;
    if (JsonReadString(obj, QStringLiteral("leadStyle"), named)) {
        const int style = NameIndex(kLeadStyleNames, named);
        if (style >= 0)
            sub.leadStyle = style;
    }
    if (JsonReadString(obj, QStringLiteral("scanOpt"), named)) {
        const int opt = NameIndex(kScanOptNames, named);
        if (opt >= 0)
            sub.scanOpt = opt;
    }
    return index;
}

void CutSetting::ReadJson(const QJsonObject &obj, CutSetting *target)
{
    QString typeText;
    JsonReadString(obj, QStringLiteral("type"), typeText);
    int index = -1;
    JsonReadInt(obj, QStringLiteral("index"), index);
    int slot = index < 0 ? 0 : index;
    if (slot >= kLayerSlots)
        slot = (slot % 2 == 0) ? kLayerSlots - 2 : kLayerSlots - 1;
    const bool image = typeText == QLatin1String("Image");

    std::unique_ptr<CutSetting> discarded;
    CutSetting *cs = target;
    if (cs) {
        cs->ResetToDefaults();
        if (LayerInfo *entry = LayerEntry(unsigned(slot)))
            cs->SetLayer(entry);
    } else {
        const std::vector<CutSetting *> &table = LayerTables::Current().Table(image);
        if (slot < int(table.size())) {
            cs = table[size_t(slot)];
            cs->ResetToDefaults();
        } else {
            discarded.reset(new CutSetting);
            cs = discarded.get();
        }
    }

    ReadJsonSubLayer(cs->Primary(), obj);

    if (slot >= kCutLayerSlots) {
        // A tool slot is restored from its index alone.
        const bool keepFrame = cs->frame;
        const bool keepHide = cs->hide;
        cs->ResetToDefaults();
        cs->frame = keepFrame;
        cs->hide = keepHide;
        cs->name = ToolName(slot);
        cs->Primary().type = CutType_Tool;
        cs->doOutput = false;
        return;
    }

    bool wasScanCut = false;
    if (cs->Primary().type == CutType_ScanCut) {
        cs->Primary().type = CutType_Scan;
        wasScanCut = true;
    }

    JsonReadString(obj, QStringLiteral("LinkPath"), cs->LinkPath);
    JsonReadString(obj, QStringLiteral("name"), cs->name);
    JsonReadBool(obj, QStringLiteral("tabsEnabled"), cs->Primary().tabsEnabled);
    JsonReadBool(obj, QStringLiteral("manualTabs"), cs->manualTabs);
    JsonReadFloat(obj, QStringLiteral("tabSize"), cs->tabSize);
    JsonReadInt(obj, QStringLiteral("tabCount"), cs->tabCount);
    JsonReadInt(obj, QStringLiteral("tabCountMax"), cs->tabCountMax);
    JsonReadBool(obj, QStringLiteral("limitMaxTabs"), cs->limitMaxTabs);
    JsonReadFloat(obj, QStringLiteral("tabSpacing"), cs->tabSpacing);
    JsonReadBool(obj, QStringLiteral("skipInnerTabs"), cs->skipInnerTabs);
    JsonReadBool(obj, QStringLiteral("tabsUseSpacing"), cs->tabsUseSpacing);
    JsonReadFloat(obj, QStringLiteral("tabCutPower"), cs->tabCutPower);
    JsonReadInt(obj, QStringLiteral("priority"), cs->priority);

    cs->frame = true;
    if (cs->Primary().type == CutType_Tool) {
        cs->doOutput = false;
        if (HasNonNull(obj, QStringLiteral("frame")))
            JsonReadBool(obj, QStringLiteral("frame"), cs->frame);
    } else {
        JsonReadBool(obj, QStringLiteral("doOutput"), cs->doOutput);
    }

    JsonReadBool(obj, QStringLiteral("hide"), cs->hide);
    JsonReadInt(obj, QStringLiteral("globalRepeat"), cs->globalRepeat);
    JsonReadBool(obj, QStringLiteral("usePen"), cs->usePen);
    JsonReadFloat(obj, QStringLiteral("cellsPerInch"), cs->cellsPerInch);
    JsonReadFloat(obj, QStringLiteral("halftoneAngle"), cs->halftoneAngle);

    if (cs->Primary().type == CutType_Image) {
        JsonReadBool(obj, QStringLiteral("negative"), cs->negative);
        JsonReadBool(obj, QStringLiteral("passThrough"), cs->passThrough);
        QString mode;
        if (JsonReadString(obj, QStringLiteral("ditherMode"), mode)) {
            const int m = DitherModeFromFileName(mode);
            if (m >= 0)
                cs->ditherMode = m;
        }
        JsonReadBool(obj, QStringLiteral("cleanupPass"), cs->cleanupPass);
        JsonReadFloat(obj, QStringLiteral("dpi"), cs->dpi);
        JsonReadBool(obj, QStringLiteral("linkDPItoInterval"), cs->linkDPItoInterval);
    }

    std::map<int, SubLayer> byIndex; // a later element of the same index wins
    JsonForEachObject(obj.value(QStringLiteral("SubLayers")), [&byIndex](const QJsonObject &o) {
        SubLayer sub;
        const int subIndex = ReadJsonSubLayer(sub, o);
        if (subIndex > 0)
            byIndex[subIndex] = sub;
    });
    for (const auto &entry : byIndex)
        cs->subLayers.push_back(entry.second);

    if (wasScanCut && cs->Primary().type == CutType_Scan && cs->subLayers.size() == 1) {
        SubLayer cut;
        cut.type = CutType_Cut;
        for (const FloatField &f : kLegacyFloats)
            JsonReadFloat(obj, Key(f.key), cut.*f.m);
        for (const BoolField &f : kLegacyBools)
            JsonReadBool(obj, Key(f.key), cut.*f.m);
        if (HasNonNull(obj, QStringLiteral("enableCutThrough"))) {
            const bool on = obj.value(QStringLiteral("post_enableCutThrough")).toBool(false);
            cut.enableCutThroughStart = on;
            cut.enableCutThroughEnd = on;
        }
        JsonReadBool(obj, QStringLiteral("post_enableCutThroughStart"), cut.enableCutThroughStart);
        JsonReadBool(obj, QStringLiteral("post_enableCutThroughEnd"), cut.enableCutThroughEnd);
        cs->subLayers.push_back(cut);
    }
}
