#pragma once

#include <QIcon>

// The 16 x 16 switch picture of a boolean value (green on, red off), for tables that show
// boolean properties as icons.
QIcon SwitchCheckBoxIcon(bool value);
