#pragma once

#include <QMap>
#include <QString>

struct GCodeBlock;

// Whether a parsed template block of a template-driven G-code device stays within its
// role. Values are always numbers, so what a block can do is read from its text: a block
// may move the machine only when moving is its role (home, focus, the user scripts and the
// move blocks), switch the laser on or set its power only when that is its role (tool on,
// fire on, pierce and the cut and raster moves), and send real-time characters or bytes,
// which act at once on whatever the machine is doing, only from the immediate commands
// (abort, pause, resume, position). No block may leave a change behind that later moves
// depend on: work offsets, units or distance mode (those two are allowed in the user start
// script, which the job's own mode line follows; elsewhere |REL| and |ABS| are undone at
// the block's end), a distance mode switched after its last |RESTORE|, or controller
// system commands. A value must be the number of a word ("X{x}"), never a command number
// ("G{x}") nor run into other digits.
//
// Answers the reason, naming the offending line, or an empty text when the block is
// fine. `fanDrivesLaser` says that M106 on fan 0 is this device's laser (GCodeFanDrivesLaser):
// then M106 there fires and M107 stops the beam; otherwise M106 and M107 are a plain fan, as
// air assist. M3 or M4 with S0 on the same line only arms the laser; comments are read as
// code unless they open with ";" or "(", since a controller may not know other comment
// characters, or unless comments are suppressed.
QString GCodeBlockHazard(const QString &name, const GCodeBlock &block, bool fanDrivesLaser,
                         bool commentsSuppressed);

// Whether a device's blocks (by name) drive its laser with M106 on fan 0: one of the blocks
// whose role is to fire (tool on, fire on, pierce, cut and raster moves) sends M106 without a
// fixed fan index of 1 or more.
bool GCodeFanDrivesLaser(const QMap<QString, GCodeBlock> &blocks, bool commentsSuppressed);
