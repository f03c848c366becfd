#pragma once

#include <QtGlobal>

// The pictures and the calibration program of the Vantorex wizards (a static library's
// resources are registered by hand).
inline void InitVantorexResources()
{
    Q_INIT_RESOURCE(VantorexResources);
}
