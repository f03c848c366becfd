/*
 * Spaces tabs along the outlines of a layer's shapes and stores them with the shape each outline
 * came from. Generate first copies the spacing and count rules into the generator's fields,
 * empties the shapes' tab lists and collects the outlines; PlaceTabs then reads those fields for
 * one outline at a time. The outlines list and the owners map belong together: an outline without
 * an owner gets no tabs. Positions are found in document coordinates and mapped back through the
 * owner's inverse transform.
 */
#include "core/shapes/TabGenerator.h"

#include "core/prefs/Prefs.h"
#include "core/shapes/PathShape.h"
#include "core/shapes/PathTree.h"
#include "core/shapes/PathWalker.h"

#include <cmath>

CutSetting::TabSnapshot TabRulesOf(const CutSetting &layer, bool saved)
{
    if (saved)
        return layer.tabSnapshot;
    CutSetting::TabSnapshot r;
    r.tabsEnabled = layer.AnyTabsEnabled();
    r.manualTabs = layer.manualTabs;
    r.tabSize = layer.tabSize;
    r.tabsUseSpacing = layer.tabsUseSpacing;
    r.tabCount = layer.tabCount;
    r.tabCountMax = layer.tabCountMax;
    r.limitMaxTabs = layer.limitMaxTabs;
    r.tabSpacing = layer.tabSpacing;
    r.skipInnerTabs = layer.skipInnerTabs;
    r.tabCutPower = layer.tabCutPower;
    return r;
}

TabGenerator::~TabGenerator()
{
    Clear();
}

void TabGenerator::Clear()
{
    // Only the outlines are deleted. The values in owners are the layer's own shapes, so the map
    // just forgets them.
    qDeleteAll(outlines);
    outlines.clear();
    owners = QMap<Shape *, Shape *>();
}

namespace {

PathShape *AsPath(Shape *s)
{
    return s && s->Type() == Shape::Type_Path ? static_cast<PathShape *>(s) : nullptr;
}

} // namespace

QVector<bool> TabGenerator::InnerOutlines()
{
    QVector<bool> inner(outlines.size(), false);
    PathTree tree;
    tree.Build(outlines, false, true, true);
    for (int i = 0; i < outlines.size(); ++i) {
        const PathTreeNode *node = tree.NodeOf(outlines[i]);
        // Outermost outlines have depth 0. An outline the tree has no node for counts as not inner
        // and still gets tabs.
        inner[i] = node && node->depth > 0;
    }
    return inner;
}

bool TabGenerator::PlaceTabs(Shape *outline, QVector<Point2> &out) const
{
    PathShape *path = AsPath(outline);
    if (!path || !path->HasValidIndices())
        return false;
    const double length = path->Length();
    double step = spacing;
    double first = 0.0;
    int wanted = 0; // evenly divided count, 0: keep the spacing
    if (!useSpacing) {
        wanted = count;
    } else if (count >= 2 || limitMax) {
        // With length 100 and spacing 30, n is 3: a count of 4 raises it to 4 tabs, and a maxCount
        // of 2 with limitMax lowers it to 2. Otherwise wanted stays 0 and the spacing holds.
        const double n = std::trunc(length / double(spacing));
        if (n < double(count))
            wanted = count;
        else if (limitMax && n > double(maxCount))
            wanted = maxCount;
    }
    if (wanted > 0 || !useSpacing) {
        // The first tab lies half a step in: length 100 with 4 tabs gives step 25 and tabs at
        // 12.5, 37.5, 62.5 and 87.5. The negated test below also rejects a NaN step.
        const float s = wanted > 0 ? float(length / double(wanted)) : 0.0f;
        if (!(s > 0.0f))
            return false;
        step = s;
        first = s / 2.0f;
    }
    if (path->prims.isEmpty())
        return true; // nothing to walk (a tab at the start would have no position)

    // Bounded by the number of steps that fit, so a step too small to move the cursor in
    // float can not stall the loop.
    const double fit = length / step + 2.0;
    // The minimum is taken as a double, before the cast, because a huge quotient would not fit in
    // an int.
    const int limit = std::isfinite(fit) ? int(std::min(fit, double(MaxTabsPerOutline)))
                                         : MaxTabsPerOutline;
    PathWalker walker(path);
    if (first == 0.0) {
        walker.Advance(0.0f); // onto the first prim with length, where the start point lies
        out.append(walker.Position());
    }
    bool ok = walker.Advance(float(first > 0.0 ? first : step));
    while (ok && out.size() < limit) {
        out.append(walker.Position());
        ok = walker.Advance(float(step));
    }
    return true;
}

void TabGenerator::Generate()
{
    if (!layer)
        return;
    const CutSetting::TabSnapshot rules = TabRulesOf(*layer, layer->tabSnapshotValid);
    useSpacing = rules.tabsUseSpacing;
    spacing = rules.tabSpacing;
    count = rules.tabCount;
    maxCount = rules.tabCountMax;
    limitMax = rules.limitMaxTabs;

    // Emptied before the rules are checked, so rules that give no tabs also remove the old ones.
    for (Shape *s : qAsConst(shapes)) {
        if (s)
            s->ActiveTabs().clear();
    }
    if (useSpacing ? !(spacing > 0.0f) : !(count > 0))
        return;

    Clear();
    const float tol = OutputTolerance();
    for (Shape *s : qAsConst(shapes)) {
        if (!s)
            continue;
        QVector<Shape *> got;
        s->CollectPathsWith(got, tol, XForm::Identity);
        for (Shape *o : qAsConst(got)) {
            outlines.append(o);
            owners.insert(o, s);
        }
    }

    const QVector<bool> inner = skipInner ? InnerOutlines() : QVector<bool>(outlines.size(), false);
    for (int i = 0; i < outlines.size(); ++i) {
        Shape *outline = outlines[i];
        Shape *owner = owners.value(outline, nullptr);
        if (!owner || outline->IsGroup() || owner->IsGroup())
            continue;
        QVector<Point2> placed;
        // An inner outline skips PlaceTabs but goes on with an empty list, so its owner is still
        // marked automatic.
        if (!inner[i] && !PlaceTabs(outline, placed))
            continue;
        const XForm toLocal = XForm::Inverse(owner->FullTransform());
        QVector<Point2> &list = owner->ActiveTabs();
        list.reserve(list.size() + placed.size());
        // Appended, not assigned, because one owner can have several outlines.
        for (const Point2 &p : qAsConst(placed))
            list.append(toLocal.Map(p));
        owner->SetActiveTabsManual(false);
        owner->editFlags &= quint8(~Shape::Edit_Changed);
    }
}
