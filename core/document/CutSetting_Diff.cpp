#include "core/document/CutFieldIds.h"
#include "core/document/CutSetting.h"
#include "core/document/CutSettingFields.h"

std::vector<int> SubLayer::DiffFieldIds(const SubLayer &a, const SubLayer &b)
{
    std::vector<int> ids;
    bool other = false;
    AppendFieldDiffs(CutFields::SubLayerFields(), CutFields::SubLayerDiffOrder(), a, b, ids, other);
    if (other)
        ids.insert(ids.begin(), CutField_Other);
    return ids;
}

std::vector<int> CutSetting::DiffFieldIds(const CutSetting &x) const
{
    std::vector<int> ids;
    bool other = false;
    AppendFieldDiffs(CutFields::LayerFields(), CutFields::LayerDiffOrder(), *this, x, ids, other);
    if (subLayers.size() == x.subLayers.size()) {
        for (size_t i = 0; i < subLayers.size(); ++i) {
            const std::vector<int> sub = SubLayer::DiffFieldIds(subLayers[i], x.subLayers[i]);
            if (sub.empty())
                continue;
            if (sub.front() == CutField_Other) {
                other = true; // the rest of this sub-layer's ids are dropped
                continue;
            }
            ids.insert(ids.end(), sub.begin(), sub.end());
        }
    } else {
        ids.push_back(CutField_SubLayerCount);
        other = true;
    }
    if (other)
        ids.insert(ids.begin(), CutField_Other);
    return ids;
}
