#pragma once

#include "core/document/CutSetting.h"
#include "core/geometry/Point2.h"

#include <QMap>
#include <QVector>

class Shape;

// The tab rules in force for a layer: the saved copy while its saved-rules flag is set
// (or when asked for), else the live rules with tabsEnabled from the sub-layers.
CutSetting::TabSnapshot TabRulesOf(const CutSetting &layer, bool saved);

// Scratch record of one regeneration of a layer's automatic tabs.
class TabGenerator
{
public:
    TabGenerator() = default;
    TabGenerator(const TabGenerator &) = delete;
    TabGenerator &operator=(const TabGenerator &) = delete;
    ~TabGenerator();

    // Empties the active tab list of every shape, then places tabs along every collected
    // outline (document coordinates) and appends them, in the owner's local coordinates, to
    // the owner's active list; the owners' lists become automatic and unchanged.
    void Generate();
    // Deletes the collected outlines.
    void Clear();

    // At most this many tabs along one outline.
    static constexpr int MaxTabsPerOutline = 1000000;

    CutSetting *layer = nullptr;     // not owned
    QVector<Shape *> shapes;         // not owned
    QVector<Shape *> outlines;       // owned
    QMap<Shape *, Shape *> owners;   // outline -> the shape it came from
    bool skipInner = false;
    bool useSpacing = true;
    float spacing = 50.0f;
    int count = -1;
    int maxCount = -1;
    bool limitMax = false;

private:
    // Outlines nested inside another outline of the list (by the nesting tree).
    QVector<bool> InnerOutlines();
    // Places the tabs of one outline; false when its step gives none (owner left alone).
    bool PlaceTabs(Shape *outline, QVector<Point2> &out) const;
};
