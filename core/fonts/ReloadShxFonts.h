#pragma once

#include <QString>
#include <QStringList>

class FontLibrary;
class ShxFontRegistry;

// Reads the SHX folder again: an empty path clears the registry and the library's SHX
// fonts; an existing folder clears both, registers every "*.shx" file below it (sorted,
// case-sensitive) and enters each registered font into the library. A folder that does
// not exist changes nothing and gives -1; otherwise the number of fonts registered. Each
// file that could not be read adds its message (naming the file) to errors when given.
int ReloadShxFonts(const QString &shxPath, ShxFontRegistry &registry, FontLibrary &library,
                   QStringList *errors = nullptr);
// The same on the program-wide registry and library.
int ReloadShxFonts(const QString &shxPath, QStringList *errors = nullptr);
// The same with the folder named by the preference "SHXPath"; -1 without preferences.
int ReloadShxFonts();
int ReloadShxFonts(QStringList *errors);
