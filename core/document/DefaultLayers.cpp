#include "core/document/DefaultLayers.h"

#include "core/base/LaserEvent.h"
#include "core/device/DeviceProfile.h"
#include "core/document/CutSetting.h"
#include "core/document/LayerInfo.h"
#include "core/document/LayerTables.h"
#include "core/platform/Folders.h"
#include "core/prefs/Prefs.h"
#include "core/prefs/PrefsAppLink.h"

#include <map>

namespace {

using DefaultMap = std::map<int, const CutSetting *>;

// The last entry for an index counts.
DefaultMap MapByIndex(const DeviceProfile::CutList &list)
{
    DefaultMap map;
    for (const auto &setting : list)
        if (setting && setting->layer)
            map[setting->layer->index] = setting.get();
    return map;
}

int IndexOf(const CutSetting *entry)
{
    return entry->layer ? entry->layer->index : 0;
}

void TakeDefault(CutSetting *entry, const CutSetting &from)
{
    entry->CopyFrom(from, -1);
    entry->name = from.name;
}

void ResetEntry(CutSetting *entry, bool image)
{
    entry->CopyFrom(CutSetting(), -1);
    if (image)
        entry->Primary().type = CutType_Image;
    entry->name = QString::asprintf("C%02d", IndexOf(entry));
}

} // namespace

void ApplyDefaultLayers()
{
    const Prefs *prefs = Prefs::Singleton();
    if (prefs && !prefs->LoadDefaultCutLayers) {
        ReloadSavedLayers();
        return;
    }
    const DeviceProfile *device = PrefsAppLink::CurrentDevice();
    if (!device)
        return;
    const DefaultMap vectors = MapByIndex(device->DefaultCutList);
    const DefaultMap images = MapByIndex(device->DefaultImgList);
    LayerTables &tables = LayerTables::Current();
    for (CutSetting *entry : tables.vectorCuts) {
        if (!entry || entry->IsTool())
            continue;
        const auto it = vectors.find(IndexOf(entry));
        if (it != vectors.end())
            TakeDefault(entry, *it->second);
        else
            ResetEntry(entry, false);
    }
    for (CutSetting *entry : tables.imageCuts) {
        if (!entry)
            continue;
        const auto it = images.find(IndexOf(entry));
        if (it != images.end())
            TakeDefault(entry, *it->second);
        else
            ResetEntry(entry, true);
    }
    SendLaserEvent(LE_LayersInUseChanged);
}

void ReloadSavedLayers()
{
    const DeviceProfile *device = PrefsAppLink::CurrentDevice();
    if (!device)
        return;
    if (device->Name == QLatin1String("JCZFiber")
        && (!device->DeviceCutList.isEmpty() || !device->DeviceImgList.isEmpty())) {
        LayerTables &tables = LayerTables::Current();
        for (bool image : {false, true}) {
            const DefaultMap map = MapByIndex(image ? device->DeviceImgList : device->DeviceCutList);
            for (CutSetting *entry : tables.Table(image)) {
                const auto it = entry ? map.find(IndexOf(entry)) : map.end();
                if (it != map.end())
                    TakeDefault(entry, *it->second);
            }
        }
    } else {
        // Loading reads the saved layer lists into the program-wide tables; the scratch
        // record itself is thrown away.
        Prefs scratch;
        scratch.Load(SettingsFolder() + QStringLiteral("/prefs.ini"));
    }
    SendLaserEvent(LE_LayersInUseChanged);
}
