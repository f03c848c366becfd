/*
 * Applies tab edits on construction and takes them back from saved state. The first command edits
 * one shape according to its kind and may also replace the settings of the shape's layer, through
 * nested commands that it owns and rebuilds at each Redo. The second switches a list of shapes
 * between automatic and manual tabs, taking the first shape's state as the old one for all.
 */
#include "core/undo/UndoTabs.h"

#include "core/base/LaserEvent.h"
#include "core/document/CutSetting.h"
#include "core/shapes/Shape.h"
#include "core/undo/UndoLayerSettings.h"

#include <QCoreApplication>

UndoChangeTabs::UndoChangeTabs(Shape *s, qint32 k, const Point2 &pos, bool update)
    : shape(s), savedTabs(s->ActiveTabs()), wasManual(s->ActiveTabsManual()), position(pos),
      kind(k), updateLayer(update)
{
    // The initializer list has already read savedTabs and wasManual, so they hold the state before
    // this first run.
    Redo();
}

UndoChangeTabs::~UndoChangeTabs() = default;

QString UndoChangeTabs::Name() const
{
    // Indexed by kind, so the order of the names is fixed: kind 3 gives "Set tabs to automatic".
    static const char *const names[] = {
        "Add tab",           "Remove tab",        "Remove all tabs",
        "Set tabs to automatic", "Set tabs to manual", "Backup tab state",
        "Tab Wizard generated tabs",
    };
    if (kind < 0 || kind > 6)
        return QString();
    return QCoreApplication::translate("UndoChangeTabs", names[kind]);
}

void UndoChangeTabs::SetLayerManual(bool on)
{
    CutSetting *cs = shape->cutSetting;
    // updateLayer gates only the manual flag; SetLayerTabsEnabled does not ask for it.
    if (!updateLayer || !cs || cs->manualTabs == on)
        return;
    CutSetting copy(*cs);
    copy.manualTabs = on;
    layerChanges.push_back(std::make_unique<UndoReplaceCutSetting>(cs, copy, false));
}

void UndoChangeTabs::SetLayerTabsEnabled(bool on)
{
    CutSetting *cs = shape->cutSetting;
    if (!cs || cs->HasTabsEnabled() == on)
        return;
    CutSetting copy(*cs);
    if (!on || !copy.HasTabsEnabled())
        copy.SetTabsEnabled(on);
    copy.UpdateTabsEnabled();
    // Set after UpdateTabsEnabled, so the summary ends up as on, whatever that call leaves there.
    copy.tabsSummary = on;
    layerChanges.push_back(std::make_unique<UndoReplaceCutSetting>(cs, copy, false));
}

void UndoChangeTabs::Redo()
{
    // Commands of an earlier run have already been undone; kept, they would be undone again along
    // with the new ones.
    layerChanges.clear();
    switch (kind) {
    case AddTab:
        shape->AddTab(position, true);
        SetLayerManual(true);
        SetLayerTabsEnabled(true);
        break;
    case RemoveTab:
        shape->RemoveTab(position, true);
        SetLayerManual(true);
        SetLayerTabsEnabled(true);
        break;
    case RemoveAll:
        shape->ClearTabs();
        SetLayerManual(true);
        SetLayerTabsEnabled(false);
        break;
    case SetAutomatic:
        shape->SetTabsAuto(true);
        break;
    case SetManual:
        shape->SetTabsAuto(false);
        break;
    case Generated:
        shape->SetTabs(generatedTabs, true);
        SetLayerManual(true);
        SetLayerTabsEnabled(true);
        break;
    // A kind without a case edits no tabs here, yet Undo still puts savedTabs back, so the command
    // serves as a snapshot.
    default:
        break;
    }
    shape->MarkChanged();
    SendLaserEvent(LE_TabsChanged);
}

void UndoChangeTabs::Undo()
{
    // Newest first, since a later change was built on the settings the earlier one left: tabs
    // enabled goes back before the manual flag.
    for (auto it = layerChanges.rbegin(); it != layerChanges.rend(); ++it)
        (*it)->Undo();
    // The recorded list comes back for automatic tabs too, so the shape is as before.
    shape->SetTabs(savedTabs, wasManual);
    shape->MarkChanged();
    SendLaserEvent(LE_TabsChanged);
}

// --- tab type ------------------------------------------------------------------------------

UndoChangeTabType::UndoChangeTabType(const QVector<Shape *> &s, bool automatic)
    : shapes(s), newAutomatic(automatic)
{
    if (!shapes.isEmpty()) {
        oldAutomatic = !shapes.front()->ActiveTabsManual();
        // Lists are saved only when the old state is manual; going back to automatic needs none.
        if (!oldAutomatic)
            for (Shape *sh : shapes)
                savedTabLists[sh] = sh->ActiveTabs();
    }
    Redo();
}

QString UndoChangeTabType::Name() const
{
    return QCoreApplication::translate("UndoChangeTabType", "Change tab type");
}

void UndoChangeTabType::Redo()
{
    // When the first shape already has the wanted type, the command does nothing for the whole
    // list; Undo makes the same test, so the two stay paired.
    if (oldAutomatic == newAutomatic || shapes.isEmpty())
        return;
    for (Shape *sh : shapes) {
        sh->SetTabsAuto(newAutomatic);
        sh->MarkChanged();
    }
    SendLaserEvent(LE_TabsChanged);
}

void UndoChangeTabType::Undo()
{
    if (oldAutomatic == newAutomatic || shapes.isEmpty())
        return;
    for (Shape *sh : shapes) {
        // The mode goes first and the saved list after it, so that the list set as manual is what
        // remains.
        sh->SetTabsAuto(oldAutomatic);
        const auto it = savedTabLists.find(sh);
        if (!oldAutomatic && it != savedTabLists.end())
            sh->SetTabs(it->second, true);
        sh->MarkChanged();
    }
    SendLaserEvent(LE_TabsChanged);
}
