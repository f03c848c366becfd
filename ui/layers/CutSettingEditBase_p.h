#pragma once

// Internal: what the parts of CutSettingEditBase share.

#include "core/document/CurrentProject.h"
#include "core/document/CutSetting.h"
#include "core/document/Project.h"

#include <vector>

class Shape;

namespace cutsettingedit_p {

constexpr int kMaxSubLayers = 11;
constexpr const char *kAdjustedStyle = "background-color: rgb(255, 236, 160);";

inline std::vector<Shape *> ShapesOf(const CutSetting *layer)
{
    Project *p = CurrentProject();
    if (!p || !layer)
        return {};
    return p->ShapesOfLayer(layer->layer);
}

// Runs body with the flag set, putting back the value it had.
template <typename F>
void WithFlag(bool &flag, F body)
{
    const bool old = flag;
    flag = true;
    body();
    flag = old;
}


} // namespace cutsettingedit_p
