#pragma once

#include <QString>

// Natural order of names: a number inside a name compares by its value ("file2" before
// "file10"; of equal values the longer run first, "a007" before "a7"); text parts compare
// case-insensitively and locale-aware; a prefix sorts first. Negative, zero or positive.
int NaturalCompare(const QString &a, const QString &b);
