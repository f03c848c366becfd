#pragma once

// Keeps the computer from idling while a job runs: release false when a job starts, true
// when it ends. Asks the desktop's idle inhibitor (org.freedesktop.ScreenSaver on the
// session bus) when one answers, and does nothing otherwise. Also raises the 5 ms job timer
// period (TimerResolution.h). Jobs may overlap; the inhibition lasts until the last ends.
// Safe from any thread; a bus call waits at most a short timeout.
void KeepSystemAwake(bool release);

// True while an inhibition cookie is held.
bool SystemKeptAwake();
// Jobs that asked to stay awake and have not ended.
int KeepAwakeUsers();
