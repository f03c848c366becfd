#pragma once

class Prefs;

// The preferences the canvas draws with: the singleton, or built-in defaults before the
// main window has loaded any.
Prefs &CanvasPrefs();
