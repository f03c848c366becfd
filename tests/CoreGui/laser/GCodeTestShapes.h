#pragma once

#include "core/shapes/PathShape.h"

class CutSetting;

namespace kxtest {

// A square outline of the given layer, drawn from (x, y) counter-clockwise.
inline PathShape *Square(CutSetting *cs, float x, float y, float side)
{
    auto *p = new PathShape;
    p->AddLine({x, y}, {x + side, y});
    p->AddLine({x + side, y}, {x + side, y + side});
    p->AddLine({x + side, y + side}, {x, y + side});
    p->AddLine({x, y + side}, {x, y});
    p->cutSetting = cs;
    return p;
}

} // namespace kxtest
