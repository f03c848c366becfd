#pragma once

// Moves the laser head by an offset in millimetres, as the camera wizards' jog buttons and
// re-centring do: the machine's mirrored axes honoured, the move panel's jog speed and fire
// power, and an absolute move clamped to the work area when the head's position is known.
class MoveLaserWidget;
class Protocol;

// speed in mm/s; 0 takes the move panel's jog speed. Nothing is sent for a zero offset or
// without a protocol.
void MoveHeadBy(MoveLaserWidget &panel, Protocol *protocol, float dx, float dy, float speed);
