#pragma once

#include <QString>

#include <vector>

class Shape;
class Translator;

// Fixed point with 6 decimals, trailing zeros and then a trailing "." removed: 2.5, 3, 0.
QString FormatSvgNumber(double value);
// A real as a text stream writes it by default: shortest of plain or scientific notation,
// at most `digits` significant digits.
QString FormatStreamReal(double value, int digits = 8);

// Writes the shapes through the translator into a temporary file beside path and renames
// it over path only when everything was written; on failure the old file stays and error
// says why.
bool ExportShapesToFile(Translator &translator, const std::vector<Shape *> &shapes,
                        const QString &path, QString *error);
