/*
 * Asks for the singleton on each call; the fallback is built once, on first need.
 */
#include "ui/canvas/CanvasPrefs.h"

#include "core/prefs/Prefs.h"

Prefs &CanvasPrefs()
{
    if (Prefs *p = Prefs::Singleton())
        return *p;
    static Prefs defaults;
    return defaults;
}
