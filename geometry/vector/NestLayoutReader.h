#pragma once

#include "core/geometry/XForm.h"

#include <QByteArray>
#include <QDomElement>
#include <QMap>
#include <QSet>
#include <QStringList>

// Reads back an SVG laid out by an external nesting tool: every exported path carries a
// positive integer "id", and the transform the tool gave it maps its coordinates to the
// document's root coordinates.

using NestPlacements = QMap<qint32, XForm>;

// What the reading left out, one readable line per item.
struct NestReadReport
{
    QStringList skipped;
};

// Adds the placements of e's subtree: e's own transform followed by inherited, then each
// "g" child recursively and each "path" child with an "id" (namespace prefixes ignored;
// other elements are not searched). An id seen twice keeps the last element's transform.
// An unreadable transform skips its element (and subtree); subtrees deeper than a fixed
// bound are skipped. Both are reported when report is given, as are repeated ids.
void CollectNestPlacements(const QDomElement &e, const XForm &inherited,
                           NestPlacements &placements, NestReadReport *report = nullptr);

// Parses the nested SVG and collects its placements from the root. Ids outside exported
// (when it is not empty) are dropped, and exported ids that got no placement are reported.
// False, with a message and placements untouched, for data that is too large or not XML.
bool ReadNestedLayout(const QByteArray &svg, const QSet<qint32> &exported,
                      NestPlacements &placements, NestReadReport &report,
                      QString *error = nullptr);
