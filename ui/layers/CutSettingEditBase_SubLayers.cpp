// The layer editors: the sub-layer strip, the layer list, the library link and the device defaults.
#include "ui/layers/CutSettingEditBase.h"
#include "ui/layers/CutSettingEditBase_p.h"

#include "CoreGui/laser/Protocol.h"
#include "core/base/DisplayUnits.h"
#include "core/base/LaserEvent.h"
#include "core/document/CurrentProject.h"
#include "core/document/CutLibrary.h"
#include "core/document/LayerInfo.h"
#include "core/document/LayerTables.h"
#include "core/document/Project.h"
#include "core/platform/AskYesNo.h"
#include "core/prefs/Prefs.h"
#include "core/shapes/Shape.h"
#include "ui/layers/CutSettingEditFormCommon.h"
#include "ui/layers/LayerPaletteIcons.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QFile>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>
#include <QUrl>

#include <algorithm>
#include <cmath>

using namespace cutsettingedit_p;

// --- sub-layer strip -------------------------------------------------------------------------

QIcon CutSettingEditBase::TabIcon(int type) const
{
    // Index 0 is the fallback for cuts and other types. An image uses index 3 if at least four
    // icons were loaded, otherwise it shares icon 0. With no icons at all the result is an empty
    // QIcon.
    size_t i = 0;
    if (type == CutType_Scan)
        i = 1;
    else if (type == CutType_Offset)
        i = 2;
    else if (type == CutType_Image && tabIcons.size() > 3)
        i = 3;
    return i < tabIcons.size() ? tabIcons[i] : QIcon();
}

// Refreshes the label, icon and colour of one tab from working.
void CutSettingEditBase::SetTabText(int i)
{
    // The tab bar and the sub-layer list can differ in length while the strip is being rebuilt, so
    // the index is checked against both.
    if (i < 0 || i >= int(working.subLayers.size()) || i >= f->tabCuts->count())
        return;
    const SubLayer &s = working.subLayers[size_t(i)];
    const bool named = s.type == CutType_Cut || s.type == CutType_Scan || s.type == CutType_Offset
                       || (s.type == CutType_Image && NamesImageTabs());
    if (!named) {
        f->tabCuts->setTabText(i, QString());
        f->tabCuts->setTabIcon(i, QIcon());
        return;
    }
    // The number shown counts from one, so index 0 with no name of its own reads as 1 followed by
    // the type name. A user's own name replaces the type name but not the number.
    f->tabCuts->setTabText(i, QStringLiteral("%1 %2").arg(i + 1).arg(
                                  s.subname.isEmpty() ? CutTypeName(s.type) : s.subname));
    f->tabCuts->setTabIcon(i, TabIcon(s.type));
    // Red text marks a sub-layer whose output is switched off.
    f->tabCuts->setTabTextColor(i, s.suboutput ? QApplication::palette().color(QPalette::Text)
                                               : QColor(Qt::red));
}

// Recreates the whole strip from working.subLayers. A negative select keeps the current tab as far
// as the new count allows. The form itself is not reloaded, so callers that change the selection
// do that afterwards.
void CutSettingEditBase::RebuildSubLayerTabs(int select)
{
    if (loading || subSwitching)
        return;
    // Removing, adding and selecting tabs would otherwise send currentChanged, whose handler
    // stores and reloads the form in the middle of the rebuild.
    QSignalBlocker block(f->tabCuts);
    if (f->tabCuts->count() > 0) {
        // The selection has to be read before the tabs go, because removing them changes it.
        currentSub = f->tabCuts->currentIndex();
        while (f->tabCuts->count() > 0)
            f->tabCuts->removeTab(f->tabCuts->count() - 1);
    }
    if (select >= 0)
        currentSub = select;
    const int n = int(working.subLayers.size());
    // Keeps the index within the list. With tab 2 selected and two sub-layers left, it becomes 1;
    // an empty list gives 0.
    currentSub = std::max(0, std::min(currentSub, n - 1));
    for (int i = 0; i < n; ++i) {
        f->tabCuts->addTab(QString());
        SetTabText(i);
    }
    // Removing needs at least two sub-layers, so one stays. Adding and cloning stop at
    // kMaxSubLayers, a limit their handlers test again.
    f->btnRemoveSubLayer->setEnabled(n >= 2);
    f->btnAddSubLayer->setEnabled(n <= kMaxSubLayers - 1);
    f->btnCloneSubLayer->setEnabled(n <= kMaxSubLayers - 1);
    f->tabCuts->setShape(QTabBar::RoundedNorth);
    f->tabCuts->setMovable(ImageStripMovable());
    f->tabCuts->setExpanding(false);
    f->tabCuts->setCurrentIndex(currentSub);
}

void CutSettingEditBase::SetLinkedControlsEnabled(bool on)
{
    f->grp_Tabs->setCheckable(on);
    for (QWidget *w : lockable)
        w->setEnabled(on);
}

// Stores the form and loads it again when the user picks another tab.
void CutSettingEditBase::on_tabCuts_currentChanged(int index)
{
    if (loading)
        return;
    // After a drag, on_tabMoved has already put the list in order, so the store and reload are
    // skipped for this one signal and the flag is cleared below.
    if (!tabMoved) {
        // subSwitching keeps RebuildSubLayerTabs from tearing down the strip while its own signal
        // is still being handled.
        WithFlag(subSwitching, [this] {
            on_buttonBox_accepted();
            LoadFromSetting();
            UpdateTabPreview();
        });
        Repaint();
    }
    // Assigned after the store and reload above, so the new index is not written to currentSub
    // here until both have finished.
    currentSub = index;
    tabMoved = false;
}

void CutSettingEditBase::on_tabMoved(int from, int to)
{
    if (loading)
        return;
    tabMoved = true;
    auto &subs = working.subLayers;
    const int n = int(subs.size());
    // Erasing first and inserting at to works in both directions. With A, B, C, moving 0 to 2
    // leaves B, C and then gives B, C, A; moving 2 to 0 leaves A, B and then gives C, A, B.
    if (from < n && to < n && from >= 0 && to >= 0) {
        SubLayer moved = subs[size_t(from)];
        subs.erase(subs.begin() + from);
        subs.insert(subs.begin() + to, moved);
    }
    // Labels carry their position number, so a move can change several of them and all are
    // rewritten.
    for (int i = 0; i < f->tabCuts->count(); ++i)
        SetTabText(i);
}

void CutSettingEditBase::on_btnAddSubLayer_clicked()
{
    if (int(working.subLayers.size()) >= kMaxSubLayers)
        return;
    // Edits still in the form are stored before the list grows and the new sub-layer is loaded
    // over them.
    on_buttonBox_accepted();
    // Starts from built-in defaults. If the device has a pending default for this layer's index,
    // that entry's primary sub-layer is used instead.
    SubLayer sub;
    if (device && Profile()) {
        const bool image = working.IsImage();
        for (const auto &entry : PendingDefaults(image)) {
            if (entry && entry->layer && entry->layer->index == working.layer->index) {
                sub = entry->PrimaryCopy();
                break;
            }
        }
    }
    working.AppendSubLayer(sub);
    RebuildSubLayerTabs(int(working.subLayers.size()) - 1);
    LoadFromSetting();
}

void CutSettingEditBase::on_btnCloneSubLayer_clicked()
{
    if (int(working.subLayers.size()) >= kMaxSubLayers)
        return;
    // Storing first means the copy includes edits not yet taken from the form.
    on_buttonBox_accepted();
    working.AppendSubLayer(CurrentSub());
    RebuildSubLayerTabs(int(working.subLayers.size()) - 1);
    LoadFromSetting();
    UpdateTabPreview();
    Repaint();
}

void CutSettingEditBase::on_btnRemoveSubLayer_clicked()
{
    // Edits in the form are not stored first, since they belong to the sub-layer about to be
    // erased.
    const int i = f->tabCuts->currentIndex();
    auto &subs = working.subLayers;
    if (i < 0 || i >= int(subs.size()) || subs.size() < 2)
        return;
    subs.erase(subs.begin() + i);
    // A single remaining sub-layer gets its output switched back on, so removing its siblings
    // can't leave the layer with its one sub-layer turned off.
    if (subs.size() == 1)
        subs.front().suboutput = true;
    // The old tabs still exist here, so the rebuild reads the selected index from them and clamps
    // it to the shorter list.
    RebuildSubLayerTabs(-1);
    LoadFromSetting();
    UpdateTabPreview();
    Repaint();
}

void CutSettingEditBase::on_txtSubLayerName_textChanged(const QString &text)
{
    if (loading)
        return;
    // The name is written directly and the strip rebuilt with signals blocked, so typing does not
    // make the rebuild reload the form under the cursor.
    CurrentSub().subname = text;
    RebuildSubLayerTabs(-1);
}

void CutSettingEditBase::on_cbSubOutput_toggled(bool)
{
    if (loading)
        return;
    // The check box state has to reach the sub-layer first, because the tab colour below is taken
    // from the stored suboutput.
    on_buttonBox_accepted();
    const int i = f->tabCuts->currentIndex();
    if (i >= 0)
        f->tabCuts->setTabTextColor(i, CurrentSub().suboutput
                                           ? QApplication::palette().color(QPalette::Text)
                                           : QColor(Qt::red));
}

// --- layer list, link, defaults ---------------------------------------------------------------

void CutSettingEditBase::on_lwPalette_currentRowChanged(int row)
{
    if (loading)
        return;
    // Done while working still holds the layer being left, since its index picks the plain swatch
    // that replaces the selected one.
    if (QListWidgetItem *old = f->lwPalette->item(currentLayer))
        old->setIcon(LayerPaletteIcons::Swatch(working.layer ? working.layer->index : 0));
    // The old layer is stored before the row is checked and before currentLayer moves, so its
    // edits are kept even if the new row is invalid, such as -1 when nothing is selected.
    on_buttonBox_accepted();
    if (row < 0 || row >= int(edited.size()))
        return;
    currentLayer = row;
    if (QListWidgetItem *item = f->lwPalette->item(row))
        item->setIcon(LayerPaletteIcons::SelectedSwatch(edited[size_t(row)].layer->index));
    LoadWorkingCopy(edited[size_t(row)]);
    currentSub = 0;
    {
        // Returning to the first tab must not run its handler, which would store the old layer's
        // form values into the layer just loaded.
        QSignalBlocker block(f->tabCuts);
        if (f->tabCuts->count() > 0)
            f->tabCuts->setCurrentIndex(0);
    }
    LoadFromSetting();
    UpdateTabPreview();
    Repaint();
}

void CutSettingEditBase::on_pbUnlink_clicked()
{
    // The path and the entry pointer are cleared together so that no half of the library link
    // remains. The settings themselves stay as they are.
    working.LinkPath.clear();
    working.linkedEntry = nullptr;
    working.changed = true;
    LoadFromSetting();
}

// Gives the editor's own list of device defaults, one for images and one for other cuts, copied
// from the profile on first request. Callers change the list through the returned reference, and
// the profile's list isn't touched here.
DeviceProfile::CutList &CutSettingEditBase::PendingDefaults(bool image)
{
    const int k = image ? 1 : 0;
    if (!pendingSet[k]) {
        if (DeviceProfile *p = Profile())
            pending[k] = image ? p->DefaultImgList : p->DefaultCutList;
        // Set even when there is no profile, in which case the list stays empty on later calls as
        // well.
        pendingSet[k] = true;
    }
    return pending[k];
}

void CutSettingEditBase::on_pbMakeDefault_clicked()
{
    if (!device || !Profile())
        return;
    // Takes over the form's edits so that the default matches what is on screen.
    on_buttonBox_accepted();
    auto copy = std::make_shared<CutSetting>(working);
    DeviceProfile::CutList &list = PendingDefaults(working.IsImage());
    DeviceProfile::CutList next;
    // Builds a new list without this layer's old entry, then appends the new one. With entries for
    // layers 0, 1 and 2, making a default for 1 gives 0, 2, 1. The old entry is replaced, not
    // edited, because copied lists share their CutSetting objects. Entries that are null or have
    // no layer are dropped.
    for (const auto &entry : list)
        if (entry && entry->layer && entry->layer->index != working.layer->index)
            next.push_back(entry);
    next.push_back(copy);
    list = next;
}

void CutSettingEditBase::on_pbMakeDefaultForAll_clicked()
{
    if (!device || !Profile())
        return;
    if (!AskQuestion(this, QCoreApplication::translate("CutSettingEdit", "Make Default for All Layers"),
                     QCoreApplication::translate("CutSettingEdit",
                         "Are you sure you want to make this the default for all layers on this device?")))
        return;
    // Runs after the question, so answering no leaves the settings as they were.
    on_buttonBox_accepted();
    const CutSetting copy(working);
    const bool image = working.IsImage();
    DeviceProfile::CutList next;
    for (CutSetting *entry : CutSettingTableCopy(image)) {
        auto s = std::make_shared<CutSetting>();
        // CopyFrom brings in all the settings of the model, so the name, layer and priority are
        // put back afterwards from the table entry. In the other order the copy could overwrite
        // them.
        s->CopyFrom(copy, -1);
        s->name = entry->name;
        s->SetLayer(entry->layer);
        s->priority = entry->priority;
        next.push_back(s);
    }
    // The whole list is replaced, so earlier defaults for single layers of this kind are gone.
    PendingDefaults(image) = next;
}

void CutSettingEditBase::on_pbResetToDefault_clicked()
{
    // Kind and layer index are read before working is overwritten by the copy below.
    const bool image = working.IsImage();
    const int index = working.layer ? working.layer->index : 0;
    const CutSetting *entry = nullptr;
    if (device && Profile()) {
        // The search does not stop at a match, so if two entries name the same layer, the later
        // one is used.
        for (const auto &e : PendingDefaults(image))
            if (e && e->layer && e->layer->index == index)
                entry = e.get();
    }
    // The number is padded with zeros to two digits: layer 5 gives C05 and layer 12 gives C12.
    const QString fallbackName = QStringLiteral("C%1").arg(index, 2, 10, QLatin1Char('0'));
    const CutSetting defaults;
    // Holding Shift ignores the device default and goes back to the built-in values. Without Shift
    // the saved entry is used if there is one, otherwise the built-in values again.
    if (QGuiApplication::keyboardModifiers() & Qt::ShiftModifier) {
        working.CopyFrom(defaults, -1);
        working.name = fallbackName;
    } else {
        const CutSetting &src = entry ? *entry : defaults;
        working.CopyFrom(src, -1);
        working.name = src.name.isEmpty() ? fallbackName : src.name;
    }
    // The source may be a plain CutSetting with another type, so an image layer has its type set
    // again to remain one.
    if (image)
        working.Primary().type = CutType_Image;
    currentSub = 0;
    {
        // Signals are blocked so that selecting the first tab doesn't store the old form over the
        // values just reset.
        QSignalBlocker block(f->tabCuts);
        if (f->tabCuts->count() > 0)
            f->tabCuts->setCurrentIndex(0);
    }
    LoadFromSetting();
    working.CommitTabSettings(false);
    TabsTypeChanged();
    TabGenChanged(working.tabSnapshot.tabsEnabled, working.tabSnapshot.manualTabs);
    NotifyLayerShapes();
    Repaint();
}
