#include "core/document/LayerTables.h"

#include "core/base/LaserEvent.h"
#include "core/device/DeviceProfile.h"
#include "core/document/CutSetting.h"
#include "core/document/LayerInfo.h"
#include "core/platform/Folders.h"
#include "core/prefs/Prefs.h"
#include "core/prefs/PrefsAppLink.h"
#include "core/shapes/GroupShape.h"
#include "core/shapes/Shape.h"
#include "core/geometry/DebugFlag.h"

#include <QDebug>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QXmlStreamWriter>

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>

namespace {

// The layers in use: vector entries with shapes, then image entries with shapes.
std::vector<CutSetting *> UsedEntries(const LayerTables &t)
{
    std::vector<CutSetting *> used;
    for (CutSetting *cs : t.vectorCuts) {
        if (cs->useCount > 0)
            used.push_back(cs);
    }
    for (CutSetting *cs : t.imageCuts) {
        if (cs->useCount != 0)
            used.push_back(cs);
    }
    return used;
}

int KindRank(int kind)
{
    switch (kind) {
    case CutType_Cut: return 1;
    case CutType_Tool: return 2;
    default: return 0; // fills and images
    }
}

// Passes times maximum power over speed, as a key without infinities or NaNs: a layer run
// at a speed of 0 (or less) outweighs every layer that moves, whatever its power, and such
// layers keep their table order among themselves.
struct WorkLoadKey
{
    int unbounded;
    double energy;
    bool operator<(const WorkLoadKey &o) const
    {
        return unbounded != o.unbounded ? unbounded < o.unbounded : energy < o.energy;
    }
};

WorkLoadKey WorkLoad(const CutSetting &cs)
{
    const SubLayer &p = cs.Primary();
    const double power = p.enableLaser1 ? p.maxPower : p.maxPower2;
    if (!(double(p.speed) > 0.0))
        return {1, 0.0};
    const double load = double(p.numPasses) * power / double(p.speed);
    return std::isfinite(load) ? WorkLoadKey{0, load} : WorkLoadKey{1, 0.0};
}

// Shapes per layer entry of the tables, by the entry's place in slots (-1: not in them).
struct ShapeCounts
{
    std::unordered_map<const CutSetting *, int> slotOf;
    std::vector<int> counts;
    // The entry met last and its slot: shapes often come in runs on one layer.
    const CutSetting *last = nullptr;
    int lastSlot = -1;
    void Add(const CutSetting *cs)
    {
        if (cs != last) {
            const auto it = slotOf.find(cs);
            last = cs;
            lastSlot = it == slotOf.end() ? -1 : it->second;
        }
        if (lastSlot >= 0)
            ++counts[size_t(lastSlot)];
    }
};

void CountShapes(const Shape *s, ShapeCounts &counts)
{
    for (; s; s = static_cast<const Shape *>(s->next)) {
        const int type = s->Type();
        if (type == Shape::Type_Array)
            continue;
        if (type == Shape::Type_Group) {
            CountShapes(static_cast<const GroupShape *>(s)->FirstChild(), counts);
            continue;
        }
        if (s->cutSetting)
            counts.Add(s->cutSetting);
    }
}

} // namespace

bool LayerTables::WriteXml(QXmlStreamWriter &writer, bool projectHasShapes) const
{
    const auto writeTable = [&](const std::vector<CutSetting *> &table, const QString &element) {
        for (const CutSetting *cs : table) {
            const int index = cs->layer->index;
            if (index < 0 || index >= kLayerSlots)
                continue;
            if (cs->useCount <= 0 && projectHasShapes)
                continue;
            writer.writeStartElement(element);
            cs->WriteXml(writer);
            writer.writeEndElement();
            if (writer.hasError())
                return false;
        }
        return true;
    };
    return writeTable(vectorCuts, QStringLiteral("CutSetting"))
        && writeTable(imageCuts, QStringLiteral("CutSetting_Img"));
}

std::vector<CutSetting *> LayerTables::AssignLayerPriorities()
{
    std::vector<CutSetting *> used = UsedEntries(*this);
    int highest = -1;
    for (const CutSetting *cs : used)
        highest = std::max(highest, cs->priority);
    for (CutSetting *cs : used) {
        if (cs->priority == -1)
            cs->priority = ++highest;
    }
    for (size_t i = 0; i < used.size(); ++i) {
        for (size_t j = i + 1; j < used.size(); ++j) {
            if (used[j]->priority == used[i]->priority) {
                used[j]->priority = ++highest;
                qCDebug(lcKerfXpert) << "Found two cut settings with same priority";
            }
        }
    }
    std::stable_sort(used.begin(), used.end(), [](const CutSetting *a, const CutSetting *b) {
        return a->priority < b->priority;
    });
    for (size_t i = 0; i < used.size(); ++i)
        used[i]->priority = int(i);
    return used;
}

void LayerTables::ResetUseCounts()
{
    for (CutSetting *cs : vectorCuts)
        cs->useCount = 0;
    for (CutSetting *cs : imageCuts)
        cs->useCount = 0;
}

int LayerTables::RecountLayerUsage(const Shape *first, bool apply)
{
    ShapeCounts counts;
    const std::vector<CutSetting *> *const tables[] = {&vectorCuts, &imageCuts};
    for (const std::vector<CutSetting *> *table : tables) {
        for (const CutSetting *cs : *table) {
            if (counts.slotOf.emplace(cs, int(counts.counts.size())).second)
                counts.counts.push_back(0);
        }
    }
    CountShapes(first, counts);
    int differing = 0;
    for (const std::vector<CutSetting *> *table : tables) {
        for (CutSetting *cs : *table) {
            const int count = counts.counts[size_t(counts.slotOf.at(cs))];
            if (count == cs->useCount)
                continue;
            ++differing;
            if (apply)
                cs->useCount = count;
            else
                qCDebug(lcKerfXpert) << "RefCount mismatch - Calc'd:" << count << "vs actual:" << cs->useCount;
        }
    }
    return differing;
}

std::vector<CutSetting *> LayerTables::SortedLayerOrder() const
{
    std::vector<CutSetting *> used = UsedEntries(*this);
    std::stable_sort(used.begin(), used.end(), [](const CutSetting *a, const CutSetting *b) {
        const int ka = a->Primary().type, kb = b->Primary().type;
        if (ka != kb)
            return KindRank(ka) < KindRank(kb);
        if (ka == CutType_Tool)
            return a->layer->index < b->layer->index;
        return WorkLoad(*a) < WorkLoad(*b);
    });
    return used;
}

bool LayerTables::AnyLayerAutoRotates() const
{
    for (const CutSetting *cs : vectorCuts) {
        if (cs->useCount != 0 && cs->HasAutoRotatingFill())
            return true;
    }
    return false;
}

bool LayerTables::AdvanceAutoRotateAngles()
{
    bool advanced = false;
    for (CutSetting *cs : vectorCuts) {
        if (cs->useCount != 0 && cs->AdvanceAutoRotation())
            advanced = true;
    }
    return advanced;
}

bool LoadLayerPaletteFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll());
    if (!doc.isArray())
        return false;
    const QJsonArray entries = doc.array();
    if (entries.isEmpty() || entries.size() > kLayerSlots)
        return false;
    for (int i = 0; i < entries.size(); ++i) {
        if (!entries[i].isString())
            continue;
        bool ok = false;
        const qulonglong rgb = entries[i].toString().toULongLong(&ok, 16);
        if (ok)
            LayerPalette[i] = QColor::fromRgb(QRgb(rgb & 0xffffffu) | 0xff000000u);
    }
    return true;
}

int LayerSlotFromFileIndex(int value)
{
    if (value < 0)
        return 0;
    if (value > kLayerSlots - 2)
        return (value % 2 == 1) ? kLayerSlots - 1 : kLayerSlots - 2;
    return value;
}

CutSetting *CutSettingForFileIndex(int value, bool bitmap)
{
    return CutSettingForLayer(LayerSlotFromFileIndex(value), bitmap);
}

void SaveCutTablesToDevice(DeviceProfile *device, bool loadDefaultCutLayers, bool notify)
{
    if (!device || loadDefaultCutLayers)
        return;
    if (device->Name == QLatin1String("JCZFiber")) {
        for (bool image : {false, true}) {
            const std::vector<CutSetting *> table = CutSettingTableCopy(image);
            device->SetCutList(QVector<CutSetting *>(table.begin(), table.end()), image);
        }
    }
    if (notify)
        SendLaserEvent(LE_DeviceOrUnitsChanged);
}

void SaveCutTablesToDevice(bool notify)
{
    const Prefs *prefs = Prefs::Singleton();
    SaveCutTablesToDevice(PrefsAppLink::CurrentDevice(), prefs && prefs->LoadDefaultCutLayers,
                          notify);
}

namespace {

// The setting of a list with the given layer index, the last one when several have it; null
// when none.
const CutSetting *WithLayerIndex(const DeviceProfile::CutList &list, int index)
{
    const CutSetting *found = nullptr;
    for (const auto &cs : list) {
        if (cs && cs->layer && cs->layer->index == index)
            found = cs.get();
    }
    return found;
}

// Gives an entry the values, name and priority of another in place; the entry keeps its
// slot record and object, so nothing that points to it is left dangling.
void TakeValues(CutSetting &entry, const CutSetting &from)
{
    entry.CopyFrom(from, -1);
    entry.name = from.name;
    entry.priority = from.priority;
    entry.linkedEntry = nullptr;
    DefaultCutSettingValues(&entry);
}

} // namespace

void ResetLayersToDefaults(LayerTables &tables, const DeviceProfile *device,
                           bool loadDefaultCutLayers,
                           const std::function<void()> &rereadPreferences)
{
    if (loadDefaultCutLayers) {
        if (!device)
            return;
        for (bool image : {false, true}) {
            const DeviceProfile::CutList &defaults = image ? device->DefaultImgList
                                                           : device->DefaultCutList;
            for (CutSetting *entry : tables.Table(image)) {
                // Tool layers keep their name and settings wherever they sit; the entry of
                // no slot ("VirtArray") is no layer to reset.
                if (entry->layer->kind == LayerInfo::Private
                    || (!image && (entry->IsToolLayer() || entry->layer->kind == LayerInfo::ToolLayer)))
                    continue;
                const int index = entry->layer->index;
                if (const CutSetting *def = WithLayerIndex(defaults, index)) {
                    TakeValues(*entry, *def);
                } else {
                    entry->ResetToDefaults();
                    entry->name = QString::asprintf("C%02d", index);
                    if (image)
                        entry->Primary().type = CutType_Image;
                }
            }
        }
        SendLaserEvent(LE_LayersInUseChanged);
        return;
    }
    // Without a device there are no layers to restore: nothing changes.
    if (!device)
        return;
    if (device->Name == QLatin1String("JCZFiber")
        && !(device->DeviceCutList.isEmpty() && device->DeviceImgList.isEmpty())) {
        for (bool image : {false, true}) {
            const DeviceProfile::CutList &saved = image ? device->DeviceImgList
                                                        : device->DeviceCutList;
            for (CutSetting *entry : tables.Table(image)) {
                if (const CutSetting *s = WithLayerIndex(saved, entry->layer->index))
                    TakeValues(*entry, *s);
            }
        }
        SendLaserEvent(LE_LayersInUseChanged);
        return;
    }
    if (rereadPreferences) {
        rereadPreferences();
        SendLaserEvent(LE_LayersInUseChanged);
    }
}

void ResetLayersToDefaults()
{
    const Prefs *prefs = Prefs::Singleton();
    ResetLayersToDefaults(LayerTables::Current(), PrefsAppLink::CurrentDevice(),
                          !prefs || prefs->LoadDefaultCutLayers, [] {
                              // Loading reads the saved layer lists into the program-wide
                              // tables; the scratch record itself is thrown away.
                              Prefs scratch;
                              scratch.Load(SettingsFolder() + QStringLiteral("/prefs.ini"));
                          });
}
