#pragma once

#include "core/device/DeviceProfile.h"
#include "core/document/CutSetting.h"
#include "core/shapes/PathShape.h"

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

// The layer of the square jobs: "C00", a cut of one pass at 10 mm/s and 50% power, no air.
inline void SetSquareCutLayer(CutSetting &layer)
{
    layer.name = QStringLiteral("C00");
    layer.Primary().type = CutType_Cut;
    layer.Primary().speed = 10.0f;
    layer.Primary().maxPower = 50.0f;
    layer.Primary().numPasses = 1;
    layer.Primary().runBlower = false;
}

// A profile whose jobs end at the user finish position (0, 0).
inline void SetFinishAtZero(DeviceProfile &profile)
{
    profile.Settings[QStringLiteral("EnableUserFinish")] = true;
    profile.Settings[QStringLiteral("UserFinishX")] = 0.0;
    profile.Settings[QStringLiteral("UserFinishY")] = 0.0;
}

} // namespace kxtest
