#pragma once

#include "core/geometry/XForm.h"

#include <QString>
#include <QVector>

// Reading of SVG attribute values shared by every SVG reader: number lists and transforms.

// Reads SVG numbers ("-1.5e3", ".5.5" is two numbers, "1-2" too) separated by white space
// and at most one comma, from position pos on. Stops at the first character that cannot
// continue the list.
class SvgNumberReader
{
public:
    explicit SvgNumberReader(const QString &text, int pos = 0) : s(text), i(pos) {}
    // Skips white space and one comma; false at the end or when no number follows. A number
    // that does not fit a float is refused (false, the position at the number).
    bool Next(double &value);
    // Skips white space (and one comma when allowed).
    void SkipSeparators(bool comma);
    int Position() const { return i; }
    void SetPosition(int pos) { i = pos; }
    bool AtEnd() const { return i >= s.size(); }
    QChar Peek() const { return i < s.size() ? s.at(i) : QChar(); }

private:
    const QString &s;
    int i = 0;
};

// All six values are finite.
bool FiniteXForm(const XForm &x);

// The transform list of an SVG "transform" attribute ("matrix", "translate", "scale",
// "rotate" with an optional centre, "skewX", "skewY"; angles in degrees) as one XForm, the
// last item applied first. An empty text is the identity. False, with a message and out
// untouched, for a malformed list or one whose result is not finite.
bool ParseSvgTransform(const QString &text, XForm &out, QString *error = nullptr);
