#pragma once

#include <QString>

// The desktop's per-user base folders, read from the environment on every call:
// XDG_DATA_HOME (default ~/.local/share) and XDG_CONFIG_HOME (default ~/.config).
// A relative value is ignored, as the base-directory rules say.
QString XdgDataHome();
QString XdgConfigHome();
