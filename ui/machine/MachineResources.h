#pragma once

#include <QtGlobal>

// The pictures and icons of the machine dialogs, which may open before the main form has
// registered its icons (tests, tools).
inline void InitMachineResources()
{
    Q_INIT_RESOURCE(MachineGraphics);
    Q_INIT_RESOURCE(MainFormIcons);
}
