/*
 * Carries a layer edit from opening to OK: the layers are copied into edited, one of them becomes
 * working, the controls are filled from it, and a store writes them back into working and its
 * place in edited. The vectors edited and sources run parallel, with currentLayer indexing both
 * and currentSub picking the sub-layer on show. InitCommon must run before either opening
 * function, since both use the form pointer it sets. Values that a control cannot show are
 * recorded as marks during a load and put back after the controls are stored.
 */
#include "core/platform/DesktopServices.h"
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

// The form does not exist yet; f stays null until the derived constructor calls InitCommon.
CutSettingEditBase::CutSettingEditBase(QWidget *parent)
    : QDialog(parent)
{
}

CutSettingEditBase::~CutSettingEditBase() = default;

void CutSettingEditBase::InitCommon(CutSettingEditFormCommon *form, const QStringList &names,
                                    const QStringList &iconPaths)
{
    f = form;
    ConnectEnableGroups();
    const Prefs *prefs = Prefs::Singleton();
    if (prefs && prefs->SimpleMode)
        setWindowTitle(QStringLiteral("%1 (%2)").arg(windowTitle(),
                                                     QCoreApplication::translate("CutSettingEdit", "Beginner Mode")));
    fillTips[0] = f->rbIndependent->toolTip();
    fillTips[1] = f->rbMergeGroups->toolTip();
    fillTips[2] = f->rbMergeAll->toolTip();
    // A form may lack some of the names; findChild returns null for those and they are skipped, so
    // lockable holds no null pointers.
    for (const QString &n : names) {
        if (QWidget *w = findChild<QWidget *>(n))
            lockable.push_back(w);
    }
    // A file that does not exist still adds an empty icon, because positions in tabIcons stand for
    // sub-layer kinds and must not shift.
    for (const QString &path : iconPaths)
        tabIcons.push_back(QFile::exists(path) ? QIcon(path) : QIcon());
    f->tabCuts->setMaximumHeight(int(0.8 * f->tabCuts->height()));
    connect(f->tabCuts, &QTabBar::tabMoved, this, &CutSettingEditBase::on_tabMoved);
    setMinimumHeight(minimumSizeHint().height());
    adjustSize();
}

// --- opening --------------------------------------------------------------------------------

void CutSettingEditBase::SetCutSetting(CutSetting *setting, Protocol *dev)
{
    // LoadLinkRow reads this flag and never reports a single setting as linked.
    singleSetting = true;
    working.Assign(*setting);
    edited.clear();
    // Cleared before working is copied into edited, so both copies start without a clear-tabs
    // request.
    working.clearAllTabs = false;
    edited.push_back(working);
    sources = {setting};
    // UpdateTabPreview and FillLayerList read currentLayer together with sources and edited, so
    // all three are set before those calls.
    currentLayer = 0;
    UpdateTabPreview();
    device = dev;
    FillLayerList();
    f->lwPalette->hide();
    LoadFromSetting();
}

void CutSettingEditBase::SetCutSettingList(const std::vector<CutSetting *> &layers, int index,
                                           Protocol *dev)
{
    singleSetting = false;
    edited.clear();
    sources.clear();
    for (CutSetting *cs : layers) {
        // Written to the opener's record before it is copied, so the record and its copy both
        // start without the request.
        cs->clearAllTabs = false;
        edited.push_back(*cs);
        sources.push_back(cs);
    }
    // With no layers there is nothing to index below; working, currentLayer and device stay as
    // they were.
    if (edited.empty())
        return;
    // Holds the index inside the list: with 3 layers, 7 becomes 2 and -1 becomes 0.
    index = std::max(0, std::min(index, int(edited.size()) - 1));
    LoadWorkingCopy(edited[size_t(index)]);
    currentLayer = index;
    UpdateTabPreview();
    device = dev;
    FillLayerList();
    LoadFromSetting();
}

void CutSettingEditBase::LoadWorkingCopy(const CutSetting &copy)
{
    // The link is resolved in a temporary, so the record passed in, often an element of edited,
    // keeps its own values.
    CutSetting t(copy);
    // A linked layer shows its entry's values under its own name, colour and priority.
    if (t.ResolveLibraryLink() && t.linkedEntry)
        t.CopyFrom(t.linkedEntry->setting, -1);
    working.Assign(t);
}

// Commits the tab settings of the layer being edited, and only while its sub-layer is a cut line
// with tabs on; the snapshots of the rest are reset. With three layers and currentLayer 1, sources
// 0 and 2 are reset whatever their settings.
void CutSettingEditBase::UpdateTabPreview()
{
    // The opening functions call this before the load has chosen a sub-layer, so currentSub may
    // come from a layer with more of them; the primary one then stands in.
    const SubLayer &s = currentSub < int(working.subLayers.size())
                            ? working.subLayers[size_t(currentSub)] : working.Primary();
    const bool preview = s.type == CutType_Cut && s.tabsEnabled;
    for (size_t i = 0; i < sources.size(); ++i) {
        if (!sources[i])
            continue;
        if (int(i) == currentLayer && preview)
            sources[i]->CommitTabSettings(true);
        else
            sources[i]->ResetTabRulesSnapshot();
    }
}

void CutSettingEditBase::FillLayerList()
{
    // Clearing the list and setting its row emit row changes, so the refill runs under the loading
    // flag, which lets handlers tell it from a user's choice.
    WithFlag(loading, [this] {
        f->lwPalette->clear();
        f->lwPalette->setMaximumWidth(44);
        for (size_t i = 0; i < edited.size(); ++i) {
            // A setting without a layer gets the swatch of slot 0.
            const int slot = edited[i].layer ? edited[i].layer->index : 0;
            auto *item = new QListWidgetItem(f->lwPalette);
            item->setData(Qt::UserRole, int(i));
            item->setToolTip(edited[i].name);
            const bool current = int(i) == currentLayer;
            item->setIcon(current ? LayerPaletteIcons::SelectedSwatch(slot)
                                  : LayerPaletteIcons::Swatch(slot));
            item->setSelected(current);
        }
        f->lwPalette->setCurrentRow(currentLayer);
    });
}

// The opener's own record rather than a copy, or null when currentLayer lies outside the list, so
// callers must check it.
CutSetting *CutSettingEditBase::SourceRecord() const
{
    return currentLayer >= 0 && currentLayer < int(sources.size()) ? sources[size_t(currentLayer)]
                                                                   : nullptr;
}

// Corrects an out-of-range currentSub to 0 as a side effect. The working copy must have at least
// one sub-layer, and the reference is good only until that vector grows, shrinks or is reassigned.
SubLayer &CutSettingEditBase::CurrentSub()
{
    if (currentSub < 0 || currentSub >= int(working.subLayers.size()))
        currentSub = 0;
    return working.subLayers[size_t(currentSub)];
}

DeviceProfile *CutSettingEditBase::Profile() const
{
    return device ? device->Profile() : nullptr;
}

// --- storing --------------------------------------------------------------------------------

void CutSettingEditBase::on_buttonBox_accepted()
{
    working.name = f->leLayerName->text();
    if (currentSub < 0 || currentSub >= int(working.subLayers.size()))
        currentSub = 0;
    // Filled as a copy and written back below; StoreControls may change layer fields of working in
    // the meantime.
    SubLayer s = working.subLayers[size_t(currentSub)];
    const int type = s.type;
    StoreControls(s, type);
    // Must follow StoreControls, which may write what the boxes show. For example, a stored tab
    // spacing of 0 can be shown as 50; StoreTabsAndPerforation writes the 50, and the restore puts
    // the 0 back unless the user changed the box.
    ApplyAdjustedRestores(s);
    working.subLayers[size_t(currentSub)] = s;
    // Called once the sub-layer is back in working, so that it finds the tab switch just stored.
    working.UpdateTabsEnabled();
    if (currentLayer >= 0 && currentLayer < int(edited.size()))
        edited[size_t(currentLayer)].Assign(working);
}

// Each pending list is written only if its own flag is set, so a kind whose defaults were not
// changed keeps the profile's list. Any other result, or a missing profile, writes nothing. The
// base call comes last because it ends the dialog, and whoever is waiting for that must find the
// new defaults in place.
void CutSettingEditBase::done(int result)
{
    if (result == QDialog::Accepted) {
        // Defaults made in this opening reach the device only now.
        if (DeviceProfile *p = Profile()) {
            if (pendingSet[0])
                p->DefaultCutList = pending[0];
            if (pendingSet[1])
                p->DefaultImgList = pending[1];
        }
    }
    QDialog::done(result);
}

// --- values adjusted on load ---------------------------------------------------------------

void CutSettingEditBase::MarkAdjusted(QAbstractSpinBox *box, const QString &stored,
                                      std::function<void(CutSetting &, SubLayer &)> restore,
                                      bool visible)
{
    if (!box)
        return;
    // The tool tip is saved before it is replaced below; clearing the mark needs the old text.
    adjusted.push_back({box, box->toolTip(), std::move(restore), visible});
    if (visible) {
        box->setStyleSheet(QString::fromLatin1(kAdjustedStyle));
        box->setToolTip(QCoreApplication::translate("CutSettingEdit",
            "The stored value %1 cannot be shown here. It is kept unless you change this field.")
                            .arg(stored));
    }
    // The property remembers that this box is already watched; without it, each later mark would
    // add another connection.
    if (!box->property("kxAdjustWatch").toBool()) {
        box->setProperty("kxAdjustWatch", true);
        const auto touched = [this, box] {
            // Changes made during a load are not the user's and must leave the marks alone.
            if (loading)
                return;
            for (auto it = adjusted.begin(); it != adjusted.end(); ++it) {
                if (it->box == box) {
                    if (it->visible) {
                        box->setStyleSheet(QString());
                        box->setToolTip(it->oldToolTip);
                    }
                    // Dropping the entry gives the field to the user: no restore runs for it, so
                    // the next store keeps what the box shows. The loop must end here because
                    // erase invalidates the iterator.
                    adjusted.erase(it);
                    break;
                }
            }
        };
        // QAbstractSpinBox has no valueChanged signal, so the concrete box type has to be found
        // before connecting.
        if (auto *d = qobject_cast<QDoubleSpinBox *>(box))
            connect(d, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this, touched);
        else if (auto *i = qobject_cast<QSpinBox *>(box))
            connect(i, QOverload<int>::of(&QSpinBox::valueChanged), this, touched);
    }
}

// Silent marks never changed the look of their box, so only visible ones are undone before all
// records go.
void CutSettingEditBase::ClearAdjustedMarks()
{
    for (const Adjusted &a : adjusted) {
        if (a.visible) {
            a.box->setStyleSheet(QString());
            a.box->setToolTip(a.oldToolTip);
        }
    }
    adjusted.clear();
}

// Each restore gets both objects because some values, such as the tab count, live on the layer and
// others, such as the frequency, on the sub-layer. The marks are kept, so a second store restores
// the same values.
void CutSettingEditBase::ApplyAdjustedRestores(SubLayer &sub)
{
    for (const Adjusted &a : adjusted)
        a.restore(working, sub);
}

std::vector<QWidget *> CutSettingEditBase::AdjustedControls() const
{
    std::vector<QWidget *> out;
    for (const Adjusted &a : adjusted)
        if (a.visible)
            out.push_back(a.box);
    return out;
}

void CutSettingEditBase::LoadFrequencyBox(QAbstractSpinBox *abox, int hertz, bool stored)
{
    auto *box = qobject_cast<QDoubleSpinBox *>(abox);
    if (!box)
        return;
    const double kHz = hertz / 1000.0;
    // Holds the value in the box's range: 500 Hz is 0.5 kHz, which a box starting at 1 shows as 1.
    const double shown = std::min(std::max(kHz, box->minimum()), box->maximum());
    box->setValue(shown);
    // The tolerance is half a hertz, so floating-point noise makes no mark. Marking comes after
    // setValue, as the change signal of setValue could otherwise remove the mark at once.
    if (stored && std::fabs(shown - kHz) > 0.0005)
        MarkAdjusted(box, QStringLiteral("%1 kHz").arg(kHz),
                     [hertz](CutSetting &, SubLayer &s) { s.frequency = hertz; });
}

int CutSettingEditBase::RoundHertz(double kHz)
{
    // Rounds to the nearest hertz: 2.0007 kHz gives 2001, where a plain cast would cut it to 2000.
    return int(std::lround(kHz * 1000.0));
}

// For display units 4 and 5 an interval is shown in the millimetres it is stored in; for the
// others it scales like other lengths. Code that reads an interval box must divide by this same
// factor.
double CutSettingEditBase::IntervalScale()
{
    return (DisplayUnitIndex == 4 || DisplayUnitIndex == 5) ? 1.0 : double(DistanceUnitScale);
}

// --- store and load helpers -----------------------------------------------------------------

void CutSettingEditBase::StoreRampAndScanOrder(SubLayer &s, int t)
{
    // Loading multiplies by this scale and storing divides by it: at 0.5, a stored 10 is shown as
    // 5 and stored again as 5 / 0.5 = 10.
    const double D = DistanceUnitScale;
    if (t == CutType_Image) {
        s.rampLength = float(f->sbRampLength_Image->value() / D);
        s.rampOuter = false;
    } else {
        s.rampLength = float(f->sbRampLength->value() / D);
        s.rampOuter = f->cbRampOuter->isChecked();
    }
    // The position in these arrays is the stored scanOpt value, 0 to 2, that LoadScanOrder
    // compares with, so the order must not change. If no button is checked, scanOpt keeps its old
    // value.
    QRadioButton *fill[] = {f->rbIndependent, f->rbMergeGroups, f->rbMergeAll};
    QRadioButton *img[] = {f->rbIndependent_Image, f->rbMergeGroups_Image, f->rbMergeAll_Image};
    QRadioButton *const *radios = t == CutType_Image ? img : fill;
    for (int i = 0; i < 3; ++i)
        if (radios[i]->isChecked()) {
            s.scanOpt = i;
            break;
        }
}

void CutSettingEditBase::StoreTabsAndPerforation(SubLayer &s)
{
    const double D = DistanceUnitScale;
    // The tab and perforation switches belong to the sub-layer, but the tab rules below belong to
    // the layer, so its sub-layers share one set of them.
    s.tabsEnabled = f->grp_Tabs->isChecked();
    working.manualTabs = f->rbTabsManual->isChecked();
    working.tabSize = float(f->sbTabSize->value() / D);
    working.tabCutPower = float(f->sbTabCutPower->value());
    working.skipInnerTabs = f->cbSkipInner->isChecked();
    working.tabsUseSpacing = f->rbTabUseSpacing->isChecked();
    working.tabCount = f->sbTabCount->value();
    working.tabCountMax = f->sbTabCountMax->value();
    working.limitMaxTabs = f->cbTabsLimitMax->isChecked();
    working.tabSpacing = float(f->sbTabSpacing->value() / D);
    s.perforate = f->cbPerforationMode->isChecked();
    // With perforation off, the stored lengths are kept and the boxes are ignored.
    if (s.perforate) {
        s.perfLen = float(f->sbPerfCut->value() / D);
        s.perfSkip = float(f->sbPerfSkip->value() / D);
    }
}

// Has to come first in a load, because it settles currentSub, which the helpers calling
// CurrentSub() depend on.
const SubLayer &CutSettingEditBase::BeginLoad(bool &linked)
{
    // Marks left from the sub-layer shown before would have their restores applied to the one
    // loaded now.
    ClearAdjustedMarks();
    LoadLinkRow(linked);
    SetLinkedControlsEnabled(true);
    RebuildSubLayerTabs(-1);
    // Read after the strip is rebuilt; an empty strip reports -1, which becomes 0 below.
    currentSub = f->tabCuts->currentIndex();
    if (currentSub < 0 || currentSub >= int(working.subLayers.size()))
        currentSub = 0;
    const SubLayer &s = working.subLayers[size_t(currentSub)];
    const bool imageOrTool = s.type == CutType_Image || s.type == CutType_Tool;
    // The casts give the initializer list a single element type, as the controls are of different
    // classes.
    for (QWidget *w : {static_cast<QWidget *>(f->btnAddSubLayer), static_cast<QWidget *>(f->btnRemoveSubLayer),
                       static_cast<QWidget *>(f->btnCloneSubLayer), static_cast<QWidget *>(f->tabCuts),
                       static_cast<QWidget *>(f->txtSubLayerName), static_cast<QWidget *>(f->lblSubLayerName),
                       static_cast<QWidget *>(f->cbSubOutput)})
        w->setVisible(!imageOrTool);
    return s;
}

void CutSettingEditBase::LoadIntervalAndRamp(const SubLayer &s)
{
    const double D = DistanceUnitScale;
    f->sbInterval->setValue(s.interval * IntervalScale());
    // An interval of 0 would divide by zero, so the box is then left as it is. There are 25.4 mm
    // to an inch: an interval of 0.1 mm gives 254 lines.
    if (s.interval > 0)
        f->sbLinesPerInch->setValue(25.4 / s.interval);
    f->sbAngle->setValue(int(s.angle));
    // Configured before the value is set, since setValue clamps to the range in force at that
    // moment.
    ConfigureDistanceSpinBox(f->sbRampLength, 0.0f, 10.0f, 0.25f, 2);
    f->sbRampLength->setValue(s.rampLength * D);
    f->cbRampOuter->setChecked(s.rampOuter);
    f->cbRampOuter->setEnabled(s.rampLength != 0.0f);
    ConfigureDistanceSpinBox(f->sbRampLength_Image, 0.0f, 10.0f, 0.25f, 2);
    f->sbRampLength_Image->setValue(s.rampLength * D);
    f->sbRampLength_Image->setEnabled(working.ditherMode == 0);
}

bool CutSettingEditBase::LoadModeBox(const SubLayer &s)
{
    f->cbCutMode->clear();
    // Stays true for images whatever the device; for other kinds it is false only when a device is
    // present and does not use a minimum power.
    bool minPower = true;
    if (s.type == CutType_Image) {
        f->cbCutMode->addItem(CutTypeName(CutType_Image));
        f->cbCutMode->setEnabled(false);
    } else {
        f->cbCutMode->setEnabled(true);
        // Items are added in the order of the kind numbers, so that s.type can serve as the index
        // below.
        for (int t = 0; t < 3; ++t)
            f->cbCutMode->addItem(TabIcon(t), CutTypeName(t));
        f->cbCutMode->setCurrentIndex(s.type);
        minPower = !device || device->UsesMinPower();
    }
    f->lblMinPower->setVisible(minPower);
    f->sbMinPower->setVisible(minPower);
    return minPower;
}

void CutSettingEditBase::LoadLayerColour()
{
    // Without a layer the default QColor is used, whose channels are 0, so the swatch is black.
    const QColor c = working.layer ? working.layer->color : QColor();
    // Each channel is padded to two hex digits: 255, 128, 5 gives #ff8005. Unpadded, the 5 would
    // leave a code of five digits.
    f->frColor->setStyleSheet(QStringLiteral("QFrame {background-color: #%1%2%3}")
                                  .arg(c.red(), 2, 16, QLatin1Char('0'))
                                  .arg(c.green(), 2, 16, QLatin1Char('0'))
                                  .arg(c.blue(), 2, 16, QLatin1Char('0')));
    f->leLayerName->setText(working.name);
}

void CutSettingEditBase::LoadScanOrder(const SubLayer &s)
{
    f->cbFloodFill->setChecked(s.floodFill);
    // setChecked emits stateChanged only on a real change, so the slot is called directly to
    // update what depends on it even if the box already had this state. The 2 is Qt::Checked.
    on_cbFloodFill_stateChanged(s.floodFill ? 2 : 0);
    f->rbIndependent->setChecked(s.scanOpt == 0);
    f->rbMergeGroups->setChecked(s.scanOpt == 1);
    f->rbMergeAll->setChecked(s.scanOpt == 2);
    f->rbIndependent_Image->setChecked(s.scanOpt == 0);
    f->rbMergeGroups_Image->setChecked(s.scanOpt == 1);
    f->rbMergeAll_Image->setChecked(s.scanOpt == 2);
}

// --- load helpers ---------------------------------------------------------------------------

void CutSettingEditBase::LoadLinkRow(bool &linked)
{
    // linked can be true while the row stays hidden, as a link with an empty path shows no text;
    // callers must go by the flag, not by the row.
    linked = !singleSetting && working.ResolveLibraryLink();
    QString text;
    if (linked && working.linkedEntry)
        text = working.LinkPath;
    if (!text.isEmpty()) {
        f->lblLinkPath->setText(QCoreApplication::translate("CutSettingEdit", "Linked to: ") + text);
        f->lblLinkPath->show();
        f->pbUnlink->show();
    } else {
        f->lblLinkPath->clear();
        f->lblLinkPath->hide();
        f->pbUnlink->hide();
    }
}

void CutSettingEditBase::LoadTabControls()
{
    CutSetting &w = working;
    CutSetting *src = SourceRecord();
    // Local copies take the repairs, so working keeps its stored values; the boxes are filled from
    // these.
    float spacing = w.tabSpacing;
    int count = w.tabCount;
    // Repairs are shown, marked, and written only when the user takes them up.
    if (w.tabsUseSpacing && spacing <= 0.0f) {
        spacing = 50.0f;
        // The snapshot gets the repaired value too, so the preview's rules match the box while the
        // layer's own spacing stays unchanged.
        if (src)
            src->tabSnapshot.tabSpacing = spacing;
    }
    if (!w.tabsUseSpacing && count <= 0) {
        count = 1;
        if (src)
            src->tabSnapshot.tabCount = count;
    }
    const SubLayer &s = CurrentSub();
    const double D = DistanceUnitScale;
    f->cbPerforationMode->setChecked(s.perforate);
    f->sbPerfCut->setValue(s.perfLen * D);
    f->sbPerfSkip->setValue(s.perfSkip * D);
    // Comes before the tab boxes are filled so that limits left from another layer do not clamp
    // their values. The size is taken from the record because sbTabSize is filled only further
    // down.
    TabsUpdateLimitsFor(w.tabSize);
    f->sbTabSpacing->setValue(spacing * D);
    f->sbTabCount->setValue(count);
    f->sbTabCountMax->setValue(w.tabCountMax);
    f->sbTabSize->setValue(w.tabSize * D);
    f->sbTabCutPower->setValue(int(w.tabCutPower));
    f->cbTabsLimitMax->setChecked(w.limitMaxTabs);
    f->cbSkipInner->setChecked(w.skipInnerTabs);
    // The two differ only if the spacing was repaired above, so comparing floats exactly is right
    // here.
    if (spacing != w.tabSpacing) {
        const float stored = w.tabSpacing;
        MarkAdjusted(f->sbTabSpacing, QString::number(double(stored)),
                     [stored](CutSetting &c, SubLayer &) { c.tabSpacing = stored; });
    }
    // A count the box cannot show (-1 of a new layer) stays as stored unless edited; shown
    // as changed only where it is the rule in use.
    if (f->sbTabCount->value() != w.tabCount) {
        const int stored = w.tabCount;
        MarkAdjusted(f->sbTabCount, QString::number(stored),
                     [stored](CutSetting &c, SubLayer &) { c.tabCount = stored; },
                     !w.tabsUseSpacing);
    }
    // Compared after setValue, so a limit the box had to clamp is noticed. The mark is visible
    // only when the spacing rule and the limit are both on, since otherwise the number is not in
    // use.
    if (f->sbTabCountMax->value() != w.tabCountMax) {
        const int stored = w.tabCountMax;
        MarkAdjusted(f->sbTabCountMax, QString::number(stored),
                     [stored](CutSetting &c, SubLayer &) { c.tabCountMax = stored; },
                     w.tabsUseSpacing && w.limitMaxTabs);
    }
    // setChecked does not emit clicked, so the slot is called by hand to bring the dependent
    // controls into line.
    on_cbPerforationMode_clicked(s.perforate);
    f->rbTabsAuto->setChecked(!w.manualTabs);
    f->rbTabsManual->setChecked(w.manualTabs);
    f->rbTabUseSpacing->setChecked(w.tabsUseSpacing);
    f->rbTabUseCount->setChecked(!w.tabsUseSpacing);
    // Only cut sub-layers count: cut, fill, cut gives 2 and shows the warning, while cut, fill
    // gives 1 and does not.
    int lines = 0;
    for (const SubLayer &sub : w.subLayers)
        lines += sub.type == CutType_Cut ? 1 : 0;
    f->lblTabWarning->setVisible(lines >= 2);
}

void CutSettingEditBase::LoadSubLayerOutput()
{
    const SubLayer &s = CurrentSub();
    f->txtSubLayerName->setText(s.subname);
    f->cbSubOutput->setChecked(s.suboutput);
    f->cbSubOutput->setToolTip(QCoreApplication::translate("CutSettingEdit", "Enable or disable this sublayer"));
    // The output box can be used only while another sub-layer has output on. With outputs on and
    // off, it is locked when the first is current and free when the second is.
    bool another = false;
    for (size_t i = 0; i < working.subLayers.size(); ++i)
        if (int(i) != currentSub && working.subLayers[i].suboutput)
            another = true;
    f->cbSubOutput->setEnabled(another);
    if (!another)
        f->cbSubOutput->setToolTip(QCoreApplication::translate("CutSettingEdit",
                                                               "You cannot disable the last or only sub-layer"));
}

void CutSettingEditBase::UpdateResolutionFromDpi(int dpi)
{
    // Zero or a negative DPI leaves the box alone and avoids dividing by zero; 254 DPI gives an
    // interval of 0.1 mm before scaling.
    if (dpi > 0)
        f->sbImgInterval->setValue(25.4 / dpi * IntervalScale());
}

// --- dialog -----------------------------------------------------------------------------------

bool CutSettingEditBase::AskQuestion(QWidget *, const QString &title, const QString &text)
{
    return AskYesNo(title, text, true, false);
}

void CutSettingEditBase::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F1) {
        OpenOnDesktop(QUrl(QStringLiteral("https://kerfxpert.org/docs/CutSettingsWindow.html")));
        return;
    }
    // The remaining keys must reach QDialog, which handles Escape and Enter.
    QDialog::keyPressEvent(event);
}

void CutSettingEditBase::showEvent(QShowEvent *event)
{
    const QSize hint = sizeHint();
    // Applied at each show, replacing any earlier size: a hint of 620 by 700 asks for 500 by 700.
    resize(std::min(hint.width(), 500), hint.height());
    QDialog::showEvent(event);
}
