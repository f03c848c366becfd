/*
 * Holds one process-wide Prefs pointer, null until SetSingleton sets it; OutputTolerance falls
 * back to 0.05 while it is null.
 */
#include "core/prefs/Prefs.h"


namespace {
constexpr float kDefaultOutputTolerance = 0.05f;
}

Prefs *&Prefs::SingletonSlot()
{
    static Prefs *prefs = nullptr;
    return prefs;
}

Prefs *Prefs::Singleton()
{
    return SingletonSlot();
}

void Prefs::SetSingleton(Prefs *prefs)
{
    SingletonSlot() = prefs;
}

float OutputTolerance()
{
    const Prefs *p = Prefs::Singleton();
    return p ? p->OutputTolerance : kDefaultOutputTolerance;
}
