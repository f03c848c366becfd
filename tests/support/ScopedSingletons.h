#pragma once

#include "core/base/WorkArea.h"
#include "core/document/CurrentProject.h"
#include "core/document/CutLibrary.h"
#include "core/prefs/Prefs.h"
#include "core/state/AppState.h"

namespace kxtest {

// Points the preferences singleton at a test instance while the scope lives and puts back
// what was there on every exit path (an ASSERT_ that returns early included).
class ScopedPrefs
{
public:
    explicit ScopedPrefs(Prefs *prefs) : previous(Prefs::Singleton()) { Prefs::SetSingleton(prefs); }
    ~ScopedPrefs() { Prefs::SetSingleton(previous); }
    ScopedPrefs(const ScopedPrefs &) = delete;
    ScopedPrefs &operator=(const ScopedPrefs &) = delete;

private:
    Prefs *previous;
};

// The same for the program's open document.
using ScopedProject = ::CurrentProjectScope;

// The same for the current protocol (the scope does not own it).
class ScopedProtocol
{
public:
    explicit ScopedProtocol(Protocol *protocol) : previous(App().CurrentProtocol)
    {
        App().CurrentProtocol = protocol;
    }
    ~ScopedProtocol() { App().CurrentProtocol = previous; }
    ScopedProtocol(const ScopedProtocol &) = delete;
    ScopedProtocol &operator=(const ScopedProtocol &) = delete;

private:
    Protocol *previous;
};

// Puts the program's work area back as it was (choosing a device resizes it).
class KeepWorkArea
{
public:
    KeepWorkArea() : sizeA(ProgramWorkArea().SizeA()), sizeB(ProgramWorkArea().SizeB()) {}
    ~KeepWorkArea()
    {
        ProgramWorkArea().SetSizeB(sizeB);
        ProgramWorkArea().SetSizeA(sizeA);
    }
    KeepWorkArea(const KeepWorkArea &) = delete;
    KeepWorkArea &operator=(const KeepWorkArea &) = delete;

private:
    Point2 sizeA;
    Point2 sizeB;
};

// Puts the current cut library back as it was, its modified flag included: a window closing
// on a library a test left modified asks where to save it.
class KeepCutLibrary
{
public:
    KeepCutLibrary() : library(CutLibrary::Current()) { saved.Assign(library); }
    ~KeepCutLibrary() { library.Assign(saved); }
    KeepCutLibrary(const KeepCutLibrary &) = delete;
    KeepCutLibrary &operator=(const KeepCutLibrary &) = delete;

private:
    CutLibrary &library;
    CutLibrary saved;
};

} // namespace kxtest
