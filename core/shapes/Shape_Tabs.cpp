/*
 * Edits a shape's tab points together with the mark that says whether they were placed manually.
 * Edits go to the active list, which Edit_UseTabsB selects from tabs (list A) and altTabs (list
 * B), so SelectTabList decides what later calls change.
 */
#include "core/shapes/Shape.h"

#include <algorithm>

void Shape::AddTab(const Point2 &pt, bool markManual)
{
    if (markManual)
        SetActiveTabsManual(true);
    ActiveTabs().append(pt);
}

void Shape::RemoveTab(const Point2 &pt, bool markManual)
{
    if (markManual)
        SetActiveTabsManual(true);
    QVector<Point2> &list = ActiveTabs();
    // Reading through a const reference keeps a shared list shared when nothing matches.
    const QVector<Point2> &view = list;
    if (std::find(view.cbegin(), view.cend(), pt) == view.cend())
        return;
    // Each point equal to pt is left out, repeats included.
    QVector<Point2> kept;
    kept.reserve(view.size());
    for (const Point2 &p : view) {
        if (!(p == pt))
            kept.append(p);
    }
    list = kept;
}

void Shape::ClearTabs()
{
    // EffectiveTabs regenerates a stale list that is automatic, so without the manual mark the
    // cleared tabs could come back.
    SetActiveTabsManual(true);
    ActiveTabs().clear();
}

void Shape::SetTabs(const QVector<Point2> &list, bool manual)
{
    ActiveTabs() = list;
    SetActiveTabsManual(manual);
}

void Shape::SetTabsAuto(bool automatic)
{
    // List B starts over from list A's points when it turns manual; what it held is replaced.
    if (UsesTabListB() && !automatic)
        altTabs = tabs;
    SetActiveTabsManual(!automatic);
    MarkChanged();
}

void Shape::SelectTabList(bool useB, bool copy)
{
    if (useB)
        editFlags |= Edit_UseTabsB;
    else
        editFlags &= quint8(~Edit_UseTabsB);
    // The newly selected list is overwritten by the other one, and the manual bit travels with the
    // points.
    if (copy) {
        if (useB) {
            altTabs = tabs;
            if (editFlags & Edit_TabsAManual)
                editFlags |= Edit_TabsBManual;
            else
                editFlags &= quint8(~Edit_TabsBManual);
        } else {
            tabs = altTabs;
            if (editFlags & Edit_TabsBManual)
                editFlags |= Edit_TabsAManual;
            else
                editFlags &= quint8(~Edit_TabsAManual);
        }
    }
    MarkChanged();
}
