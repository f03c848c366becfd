#pragma once

// Internal to the machine panels: the switch look of their check boxes and their icons.
#include <QFile>
#include <QIcon>
#include <QString>

namespace machinelooks {

inline const char kSwitchStyle[] =
    "QCheckBox::indicator { width: 16px; height: 16px; }"
    "QCheckBox::indicator:checked, QCheckBox::indicator:checked:hover, QCheckBox::indicator:checked:pressed"
    " { image: url(:/res/icons/switch-on-128-g.png); }"
    "QCheckBox::indicator:unchecked, QCheckBox::indicator:unchecked:hover, QCheckBox::indicator:unchecked:pressed"
    " { image: url(:/res/icons/switch-off-128-r.png); }"
    "QCheckBox::indicator:checked:disabled { image: url(:/res/icons/switch-on-128-disabled.png); }"
    "QCheckBox::indicator:unchecked:disabled { image: url(:/res/icons/switch-off-128-disabled.png); }";

// An icon of the program's resources; none where this build lacks the picture.
inline QIcon ResourceIcon(const char *path)
{
    const QString name = QString::fromLatin1(path);
    return QFile::exists(name) ? QIcon(name) : QIcon();
}

} // namespace machinelooks
