#include "core/prefs/Prefs.h"

#include "core/prefs/AppState.h"

namespace {
constexpr float kDefaultOutputTolerance = 0.05f;
}

Prefs *Prefs::Singleton()
{
    return App().Prefs;
}

void Prefs::SetSingleton(Prefs *prefs)
{
    App().Prefs = prefs;
}

float OutputTolerance()
{
    const Prefs *p = Prefs::Singleton();
    return p ? p->OutputTolerance : kDefaultOutputTolerance;
}
