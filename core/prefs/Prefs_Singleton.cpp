#include "core/prefs/Prefs.h"

namespace {
Prefs *g_prefs = nullptr;
constexpr float kDefaultOutputTolerance = 0.05f;
}

Prefs *Prefs::Singleton()
{
    return g_prefs;
}

void Prefs::SetSingleton(Prefs *prefs)
{
    g_prefs = prefs;
}

float OutputTolerance()
{
    const Prefs *p = Prefs::Singleton();
    return p ? p->OutputTolerance : kDefaultOutputTolerance;
}
