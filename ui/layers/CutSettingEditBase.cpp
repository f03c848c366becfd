#include "ui/layers/CutSettingEditBase.h"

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

namespace {

constexpr int kMaxSubLayers = 11;
const char *const kAdjustedStyle = "background-color: rgb(255, 236, 160);";

std::vector<Shape *> ShapesOf(const CutSetting *layer)
{
    Project *p = CurrentProject();
    if (!p || !layer)
        return {};
    return p->ShapesOfLayer(layer->layer);
}

// Runs body with the flag set, putting back the value it had.
template <typename F>
void WithFlag(bool &flag, F body)
{
    const bool old = flag;
    flag = true;
    body();
    flag = old;
}

} // namespace

CutSettingEditBase::CutSettingEditBase(QWidget *parent, const char *context)
    : QDialog(parent), helpContext(context)
{
}

CutSettingEditBase::~CutSettingEditBase() = default;

void CutSettingEditBase::InitCommon(CutSettingEditFormCommon *form, const QStringList &names,
                                    const QStringList &iconPaths)
{
    f = form;
    const Prefs *prefs = Prefs::Singleton();
    if (prefs && prefs->SimpleMode)
        setWindowTitle(QStringLiteral("%1 (%2)").arg(windowTitle(),
                                                     QCoreApplication::translate(helpContext, "Beginner Mode")));
    fillTips[0] = f->rbIndependent->toolTip();
    fillTips[1] = f->rbMergeGroups->toolTip();
    fillTips[2] = f->rbMergeAll->toolTip();
    for (const QString &n : names) {
        if (QWidget *w = findChild<QWidget *>(n))
            lockable.push_back(w);
    }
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
    singleSetting = true;
    working.Assign(*setting);
    edited.clear();
    working.clearAllTabs = false;
    edited.push_back(working);
    sources = {setting};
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
        cs->clearAllTabs = false;
        edited.push_back(*cs);
        sources.push_back(cs);
    }
    if (edited.empty())
        return;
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
    CutSetting t(copy);
    // A linked layer shows its entry's values under its own name, colour and priority.
    if (t.ResolveLibraryLink() && t.linkedEntry)
        t.CopyFrom(t.linkedEntry->setting, -1);
    working.Assign(t);
}

void CutSettingEditBase::UpdateTabPreview()
{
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
    WithFlag(loading, [this] {
        f->lwPalette->clear();
        f->lwPalette->setMaximumWidth(44);
        for (size_t i = 0; i < edited.size(); ++i) {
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

CutSetting *CutSettingEditBase::SourceRecord() const
{
    return currentLayer >= 0 && currentLayer < int(sources.size()) ? sources[size_t(currentLayer)]
                                                                   : nullptr;
}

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
    SubLayer s = working.subLayers[size_t(currentSub)];
    const int type = s.type;
    StoreControls(s, type);
    ApplyAdjustedRestores(s);
    working.subLayers[size_t(currentSub)] = s;
    working.UpdateTabsEnabled();
    if (currentLayer >= 0 && currentLayer < int(edited.size()))
        edited[size_t(currentLayer)].Assign(working);
}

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
    adjusted.push_back({box, box->toolTip(), std::move(restore), visible});
    if (visible) {
        box->setStyleSheet(QString::fromLatin1(kAdjustedStyle));
        box->setToolTip(QCoreApplication::translate("CutSettingEdit",
            "The stored value %1 cannot be shown here. It is kept unless you change this field.")
                            .arg(stored));
    }
    if (!box->property("kxAdjustWatch").toBool()) {
        box->setProperty("kxAdjustWatch", true);
        const auto touched = [this, box] {
            if (loading)
                return;
            for (auto it = adjusted.begin(); it != adjusted.end(); ++it) {
                if (it->box == box) {
                    if (it->visible) {
                        box->setStyleSheet(QString());
                        box->setToolTip(it->oldToolTip);
                    }
                    adjusted.erase(it);
                    break;
                }
            }
        };
        if (auto *d = qobject_cast<QDoubleSpinBox *>(box))
            connect(d, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this, touched);
        else if (auto *i = qobject_cast<QSpinBox *>(box))
            connect(i, QOverload<int>::of(&QSpinBox::valueChanged), this, touched);
    }
}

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
    const double shown = std::min(std::max(kHz, box->minimum()), box->maximum());
    box->setValue(shown);
    if (stored && std::fabs(shown - kHz) > 0.0005)
        MarkAdjusted(box, QStringLiteral("%1 kHz").arg(kHz),
                     [hertz](CutSetting &, SubLayer &s) { s.frequency = hertz; });
}

int CutSettingEditBase::RoundHertz(double kHz)
{
    return int(std::lround(kHz * 1000.0));
}

double CutSettingEditBase::IntervalScale()
{
    return (DisplayUnitIndex == 4 || DisplayUnitIndex == 5) ? 1.0 : double(DistanceUnitScale);
}

// --- store and load helpers -----------------------------------------------------------------

void CutSettingEditBase::StoreRampAndScanOrder(SubLayer &s, int t)
{
    const double D = DistanceUnitScale;
    if (t == CutType_Image) {
        s.rampLength = float(f->sbRampLength_Image->value() / D);
        s.rampOuter = false;
    } else {
        s.rampLength = float(f->sbRampLength->value() / D);
        s.rampOuter = f->cbRampOuter->isChecked();
    }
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
    if (s.perforate) {
        s.perfLen = float(f->sbPerfCut->value() / D);
        s.perfSkip = float(f->sbPerfSkip->value() / D);
    }
}

const SubLayer &CutSettingEditBase::BeginLoad(bool &linked)
{
    ClearAdjustedMarks();
    LoadLinkRow(linked);
    SetLinkedControlsEnabled(true);
    RebuildSubLayerTabs(-1);
    currentSub = f->tabCuts->currentIndex();
    if (currentSub < 0 || currentSub >= int(working.subLayers.size()))
        currentSub = 0;
    const SubLayer &s = working.subLayers[size_t(currentSub)];
    const bool imageOrTool = s.type == CutType_Image || s.type == CutType_Tool;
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
    if (s.interval > 0)
        f->sbLinesPerInch->setValue(25.4 / s.interval);
    f->sbAngle->setValue(int(s.angle));
    ConfigureDistanceSpinBox(f->sbRampLength, 0.0f, 10.0f, 0.25f, 2);
    f->sbRampLength->setValue(s.rampLength * D);
    f->cbRampOuter->setChecked(s.rampOuter);
    f->cbRampOuter->setEnabled(s.rampLength != 0.0f);
    ConfigureDistanceSpinBox(f->sbRampLength_Image, 0.0f, 10.0f, 0.25f, 2);
    f->sbRampLength_Image->setValue(s.rampLength * D);
    f->sbRampLength_Image->setEnabled(working.ditherMode == 0);
}

void CutSettingEditBase::LoadLayerColour()
{
    const QColor c = working.layer ? working.layer->color : QColor();
    f->frColor->setStyleSheet(QStringLiteral("QFrame {background-color: #%1%2%3}")
                                  .arg(c.red(), 2, 16, QLatin1Char('0'))
                                  .arg(c.green(), 2, 16, QLatin1Char('0'))
                                  .arg(c.blue(), 2, 16, QLatin1Char('0')));
    f->leLayerName->setText(working.name);
}

void CutSettingEditBase::LoadScanOrder(const SubLayer &s)
{
    f->cbFloodFill->setChecked(s.floodFill);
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
    linked = !singleSetting && working.ResolveLibraryLink();
    QString text;
    if (linked && working.linkedEntry)
        text = working.LinkPath;
    if (!text.isEmpty()) {
        f->lblLinkPath->setText(QCoreApplication::translate(helpContext, "Linked to: ") + text);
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
    float spacing = w.tabSpacing;
    int count = w.tabCount;
    // Repairs are shown, marked, and written only when the user takes them up.
    if (w.tabsUseSpacing && spacing <= 0.0f) {
        spacing = 50.0f;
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
    TabsUpdateLimitsFor(w.tabSize);
    f->sbTabSpacing->setValue(spacing * D);
    f->sbTabCount->setValue(count);
    f->sbTabCountMax->setValue(w.tabCountMax);
    f->sbTabSize->setValue(w.tabSize * D);
    f->sbTabCutPower->setValue(int(w.tabCutPower));
    f->cbTabsLimitMax->setChecked(w.limitMaxTabs);
    f->cbSkipInner->setChecked(w.skipInnerTabs);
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
    if (f->sbTabCountMax->value() != w.tabCountMax) {
        const int stored = w.tabCountMax;
        MarkAdjusted(f->sbTabCountMax, QString::number(stored),
                     [stored](CutSetting &c, SubLayer &) { c.tabCountMax = stored; },
                     w.tabsUseSpacing && w.limitMaxTabs);
    }
    on_cbPerforationMode_clicked(s.perforate);
    f->rbTabsAuto->setChecked(!w.manualTabs);
    f->rbTabsManual->setChecked(w.manualTabs);
    f->rbTabUseSpacing->setChecked(w.tabsUseSpacing);
    f->rbTabUseCount->setChecked(!w.tabsUseSpacing);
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
    f->cbSubOutput->setToolTip(QCoreApplication::translate(helpContext, "Enable or disable this sublayer"));
    bool another = false;
    for (size_t i = 0; i < working.subLayers.size(); ++i)
        if (int(i) != currentSub && working.subLayers[i].suboutput)
            another = true;
    f->cbSubOutput->setEnabled(another);
    if (!another)
        f->cbSubOutput->setToolTip(QCoreApplication::translate(helpContext,
                                                               "You cannot disable the last or only sub-layer"));
}

void CutSettingEditBase::UpdateResolutionFromDpi(int dpi)
{
    if (dpi > 0)
        f->sbImgInterval->setValue(25.4 / dpi * IntervalScale());
}

// --- sub-layer strip -------------------------------------------------------------------------

QIcon CutSettingEditBase::TabIcon(int type) const
{
    size_t i = 0;
    if (type == CutType_Scan)
        i = 1;
    else if (type == CutType_Offset)
        i = 2;
    else if (type == CutType_Image && tabIcons.size() > 3)
        i = 3;
    return i < tabIcons.size() ? tabIcons[i] : QIcon();
}

void CutSettingEditBase::SetTabText(int i)
{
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
    f->tabCuts->setTabText(i, QStringLiteral("%1 %2").arg(i + 1).arg(
                                  s.subname.isEmpty() ? CutTypeName(s.type) : s.subname));
    f->tabCuts->setTabIcon(i, TabIcon(s.type));
    f->tabCuts->setTabTextColor(i, s.suboutput ? QApplication::palette().color(QPalette::Text)
                                               : QColor(Qt::red));
}

void CutSettingEditBase::RebuildSubLayerTabs(int select)
{
    if (loading || subSwitching)
        return;
    QSignalBlocker block(f->tabCuts);
    if (f->tabCuts->count() > 0) {
        currentSub = f->tabCuts->currentIndex();
        while (f->tabCuts->count() > 0)
            f->tabCuts->removeTab(f->tabCuts->count() - 1);
    }
    if (select >= 0)
        currentSub = select;
    const int n = int(working.subLayers.size());
    currentSub = std::max(0, std::min(currentSub, n - 1));
    for (int i = 0; i < n; ++i) {
        f->tabCuts->addTab(QString());
        SetTabText(i);
    }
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

void CutSettingEditBase::on_tabCuts_currentChanged(int index)
{
    if (loading)
        return;
    if (!tabMoved) {
        WithFlag(subSwitching, [this] {
            on_buttonBox_accepted();
            LoadFromSetting();
            UpdateTabPreview();
        });
        Repaint();
    }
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
    if (from < n && to < n && from >= 0 && to >= 0) {
        SubLayer moved = subs[size_t(from)];
        subs.erase(subs.begin() + from);
        subs.insert(subs.begin() + to, moved);
    }
    for (int i = 0; i < f->tabCuts->count(); ++i)
        SetTabText(i);
}

void CutSettingEditBase::on_btnAddSubLayer_clicked()
{
    if (int(working.subLayers.size()) >= kMaxSubLayers)
        return;
    on_buttonBox_accepted();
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
    on_buttonBox_accepted();
    working.AppendSubLayer(CurrentSub());
    RebuildSubLayerTabs(int(working.subLayers.size()) - 1);
    LoadFromSetting();
    UpdateTabPreview();
    Repaint();
}

void CutSettingEditBase::on_btnRemoveSubLayer_clicked()
{
    const int i = f->tabCuts->currentIndex();
    auto &subs = working.subLayers;
    if (i < 0 || i >= int(subs.size()) || subs.size() < 2)
        return;
    subs.erase(subs.begin() + i);
    if (subs.size() == 1)
        subs.front().suboutput = true;
    RebuildSubLayerTabs(-1);
    LoadFromSetting();
    UpdateTabPreview();
    Repaint();
}

void CutSettingEditBase::on_txtSubLayerName_textChanged(const QString &text)
{
    if (loading)
        return;
    CurrentSub().subname = text;
    RebuildSubLayerTabs(-1);
}

void CutSettingEditBase::on_cbSubOutput_toggled(bool)
{
    if (loading)
        return;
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
    if (QListWidgetItem *old = f->lwPalette->item(currentLayer))
        old->setIcon(LayerPaletteIcons::Swatch(working.layer ? working.layer->index : 0));
    on_buttonBox_accepted();
    if (row < 0 || row >= int(edited.size()))
        return;
    currentLayer = row;
    if (QListWidgetItem *item = f->lwPalette->item(row))
        item->setIcon(LayerPaletteIcons::SelectedSwatch(edited[size_t(row)].layer->index));
    LoadWorkingCopy(edited[size_t(row)]);
    currentSub = 0;
    {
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
    working.LinkPath.clear();
    working.linkedEntry = nullptr;
    working.changed = true;
    LoadFromSetting();
}

DeviceProfile::CutList &CutSettingEditBase::PendingDefaults(bool image)
{
    const int k = image ? 1 : 0;
    if (!pendingSet[k]) {
        if (DeviceProfile *p = Profile())
            pending[k] = image ? p->DefaultImgList : p->DefaultCutList;
        pendingSet[k] = true;
    }
    return pending[k];
}

void CutSettingEditBase::on_pbMakeDefault_clicked()
{
    if (!device || !Profile())
        return;
    on_buttonBox_accepted();
    auto copy = std::make_shared<CutSetting>(working);
    DeviceProfile::CutList &list = PendingDefaults(working.IsImage());
    DeviceProfile::CutList next;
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
    if (!AskQuestion(this, QCoreApplication::translate(helpContext, "Make Default for All Layers"),
                     QCoreApplication::translate(helpContext,
                         "Are you sure you want to make this the default for all layers on this device?")))
        return;
    on_buttonBox_accepted();
    const CutSetting copy(working);
    const bool image = working.IsImage();
    DeviceProfile::CutList next;
    for (CutSetting *entry : CutSettingTableCopy(image)) {
        auto s = std::make_shared<CutSetting>();
        s->CopyFrom(copy, -1);
        s->name = entry->name;
        s->SetLayer(entry->layer);
        s->priority = entry->priority;
        next.push_back(s);
    }
    PendingDefaults(image) = next;
}

void CutSettingEditBase::on_pbResetToDefault_clicked()
{
    const bool image = working.IsImage();
    const int index = working.layer ? working.layer->index : 0;
    const CutSetting *entry = nullptr;
    if (device && Profile()) {
        for (const auto &e : PendingDefaults(image))
            if (e && e->layer && e->layer->index == index)
                entry = e.get();
    }
    const QString fallbackName = QStringLiteral("C%1").arg(index, 2, 10, QLatin1Char('0'));
    const CutSetting defaults;
    if (QGuiApplication::keyboardModifiers() & Qt::ShiftModifier) {
        working.CopyFrom(defaults, -1);
        working.name = fallbackName;
    } else {
        const CutSetting &src = entry ? *entry : defaults;
        working.CopyFrom(src, -1);
        working.name = src.name.isEmpty() ? fallbackName : src.name;
    }
    if (image)
        working.Primary().type = CutType_Image;
    currentSub = 0;
    {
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

// --- dependent controls ---------------------------------------------------------------------

void CutSettingEditBase::on_cbCutMode_currentIndexChanged(int index)
{
    if (loading || index < 0 || CurrentSub().type == CutType_Image)
        return;
    CurrentSub().type = index;
    UpdateTypePane();
    if (index == CutType_Scan || index == CutType_Offset)
        UpdateScanPattern(false, index == CutType_Offset);
    SetTabText(f->tabCuts->currentIndex());
    UpdateTabPreview();
}

void CutSettingEditBase::on_sbMaxPower_editingFinished()
{
    if (loading)
        return;
    SubLayer &s = CurrentSub();
    s.maxPower = float(f->sbMaxPower->value());
    if (f->sbMaxPower->value() < f->sbMinPower->value()) {
        WithFlag(loading, [&] { f->sbMinPower->setValue(f->sbMaxPower->value()); });
        s.minPower = float(f->sbMinPower->value());
    }
}

void CutSettingEditBase::on_sbMinPower_editingFinished()
{
    if (loading)
        return;
    SubLayer &s = CurrentSub();
    s.minPower = float(f->sbMinPower->value());
    if (f->sbMinPower->value() > f->sbMaxPower->value()) {
        WithFlag(loading, [&] { f->sbMaxPower->setValue(f->sbMinPower->value()); });
        s.maxPower = float(f->sbMaxPower->value());
    }
}

void CutSettingEditBase::on_sbImgDPI_valueChanged(int dpi)
{
    if (loading)
        return;
    WithFlag(loading, [&] { UpdateResolutionFromDpi(dpi); });
}

void CutSettingEditBase::on_sbImgInterval_valueChanged(double value)
{
    if (loading)
        return;
    const double mm = value / IntervalScale();
    if (mm > 0)
        WithFlag(loading, [&] { f->sbImgDPI->setValue(int(std::lround(25.4 / mm))); });
}

void CutSettingEditBase::on_sbLinesPerInch_valueChanged(double lpi)
{
    if (loading || lpi <= 0)
        return;
    WithFlag(loading, [&] { f->sbInterval->setValue(25.4 / lpi * IntervalScale()); });
}

void CutSettingEditBase::on_sbInterval_valueChanged(double value)
{
    if (loading)
        return;
    const double mm = value / IntervalScale();
    if (mm > 0)
        WithFlag(loading, [&] { f->sbLinesPerInch->setValue(25.4 / mm); });
}

void CutSettingEditBase::on_cbImgBiDir_clicked() { UpdateScanPattern(true, false); }
void CutSettingEditBase::on_sbImgAngle_valueChanged(int) { UpdateScanPattern(true, false); }
void CutSettingEditBase::on_sbAngle_valueChanged(int)
{
    UpdateScanPattern(false, CurrentSub().type == CutType_Offset);
}
void CutSettingEditBase::on_cbBiDirectional_clicked() { on_sbAngle_valueChanged(0); }
void CutSettingEditBase::on_cbCrossHatch_clicked() { on_sbAngle_valueChanged(0); }

QWidget *CutSettingEditBase::ScanPatternPaletteSource() { return this; }

void CutSettingEditBase::UpdateScanPattern(bool image, bool offset)
{
    QCheckBox *dir = image ? f->cbImgBiDir : f->cbBiDirectional;
    const int angle = image ? f->sbImgAngle->value() : f->sbAngle->value();
    const QString path = offset ? QStringLiteral(":/res/icons/offsetfill.png")
                        : dir->isChecked() ? QStringLiteral(":/res/icons/bidirectional.png")
                                           : QStringLiteral(":/res/icons/unidirectional.png");
    const QPixmap picture(path);
    bool mirrored = false;
    if (MirrorsScanPattern() && !offset)
        if (DeviceProfile *p = Profile())
            mirrored = p->MirrorX != p->MirrorY;
    const int side = image ? 80 : 110;
    QPixmap canvas(side, side);
    canvas.fill(ScanPatternPaletteSource()->palette().brush(QPalette::Button).color());
    if (!picture.isNull()) {
        QPainter p(&canvas);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        const double scale = double(side) / picture.width() * 0.7;
        const auto draw = [&](double extra, double opacity) {
            p.save();
            p.setOpacity(opacity);
            p.translate(side / 2.0, side / 2.0);
            if (mirrored) {
                p.rotate(angle + extra);
                p.scale(-scale, scale);
            } else {
                p.rotate(-angle - extra);
                p.scale(scale, scale);
            }
            p.drawPixmap(QPointF(-picture.width() / 2.0, -picture.height() / 2.0), picture);
            p.restore();
        };
        draw(0, 1.0);
        if (!image && !offset && f->cbCrossHatch->isChecked())
            draw(90, 0.4);
    }
    (image ? f->lblScanImgPattern : f->lblScanVecPattern)->setPixmap(canvas);
}

void CutSettingEditBase::on_cbPassThrough_clicked(bool checked)
{
    QRadioButton *groups[] = {f->rbMergeAll_Image, f->rbMergeGroups_Image, f->rbIndependent_Image};
    if (checked) {
        WithFlag(loading, [this] { f->cbImgMode->setCurrentIndex(0); });
        f->cbImgMode->setEnabled(false);
        f->sbImgDPI->setEnabled(false);
        f->sbImgInterval->setEnabled(false);
        f->sbRampLength_Image->setEnabled(false);
        const int a = f->sbImgAngle->value();
        if (a % 90 != 0)
            WithFlag(loading, [&] { f->sbImgAngle->setValue((a + 45) / 90 * 90); });
        for (QRadioButton *r : groups)
            r->setEnabled(false);
    } else {
        f->cbImgMode->setEnabled(true);
        f->cbImgBiDir->setEnabled(true);
        f->sbImgDPI->setEnabled(true);
        f->sbImgInterval->setEnabled(true);
        f->sbRampLength_Image->setEnabled(f->cbImgMode->currentIndex() == 0);
        for (QRadioButton *r : groups)
            r->setEnabled(true);
    }
}

void CutSettingEditBase::on_cbPerforationMode_clicked(bool checked)
{
    f->sbPerfCut->setEnabled(checked);
    f->sbPerfSkip->setEnabled(checked);
    if (checked)
        PerforationChecked();
}

void CutSettingEditBase::on_cbFloodFill_stateChanged(int state)
{
    const bool on = state != 0;
    QRadioButton *r[] = {f->rbIndependent, f->rbMergeGroups, f->rbMergeAll};
    for (int i = 0; i < 3; ++i) {
        r[i]->setEnabled(!on);
        if (KeepsFillTips())
            r[i]->setToolTip(on ? QCoreApplication::translate(helpContext,
                                      "To change fill grouping, disable Flood Fill in the Advanced tab")
                                : fillTips[i]);
    }
}

void CutSettingEditBase::on_sbRampLength_valueChanged(double value)
{
    f->cbRampOuter->setEnabled(value != 0.0);
}

void CutSettingEditBase::on_sbHalftoneCells_valueChanged(double) { UpdateDitherPreview(); }
void CutSettingEditBase::on_sbHalftoneAngle_valueChanged(double) { UpdateDitherPreview(); }

QString CutSettingEditBase::KerfOffText() const
{
    return QCoreApplication::translate(helpContext, "(off)", "no kerf offset");
}

void CutSettingEditBase::on_sbKerf_valueChanged(double value)
{
    if (value == 0.0)
        f->lblKerfDir->setText(KerfOffText());
    else if (value < 0.0)
        f->lblKerfDir->setText(QCoreApplication::translate(helpContext, "Inward", "kerf offset inward toward shape"));
    else
        f->lblKerfDir->setText(QCoreApplication::translate(helpContext, "Outward", "kerf offset outward from shape"));
}

// --- tabs -------------------------------------------------------------------------------------

void CutSettingEditBase::NotifyLayerShapes()
{
    for (Shape *s : ShapesOf(SourceRecord()))
        s->MarkChanged();
}

void CutSettingEditBase::Repaint()
{
    SendLaserEvent(LE_Redraw);
}

void CutSettingEditBase::TabsUpdateLimitsFor(float tabSizeMm)
{
    ConfigureDistanceSpinBox(f->sbTabSpacing, tabSizeMm + 1.0f, 2000.0f, 1.0f, 2);
}

void CutSettingEditBase::TabsUpdateLimits()
{
    TabsUpdateLimitsFor(float(f->sbTabSize->value() / DistanceUnitScale));
}

void CutSettingEditBase::on_sbTabSize_valueChanged(double value)
{
    if (loading)
        return;
    if (CutSetting *src = SourceRecord())
        src->tabSnapshot.tabSize = float(value / DistanceUnitScale);
    TabsUpdateLimits();
    Repaint();
}

void CutSettingEditBase::on_sbTabSpacing_valueChanged(double value)
{
    if (loading)
        return;
    if (CutSetting *src = SourceRecord())
        src->tabSnapshot.tabSpacing = float(value / DistanceUnitScale);
    NotifyLayerShapes();
    Repaint();
}

void CutSettingEditBase::on_sbTabCount_valueChanged(int n)
{
    if (loading)
        return;
    if (CutSetting *src = SourceRecord()) {
        src->tabSnapshot.tabCount = n;
        if (src->tabSnapshot.limitMaxTabs && src->tabSnapshot.tabCountMax < n) {
            src->tabSnapshot.tabCountMax = n;
            WithFlag(loading, [&] { f->sbTabCountMax->setValue(n); });
        }
    }
    NotifyLayerShapes();
    Repaint();
}

void CutSettingEditBase::on_sbTabCountMax_valueChanged(int n)
{
    if (loading)
        return;
    if (CutSetting *src = SourceRecord()) {
        src->tabSnapshot.tabCountMax = n;
        if (n < src->tabSnapshot.tabCount) {
            src->tabSnapshot.tabCount = n;
            f->sbTabCount->setValue(n);
        }
    }
    NotifyLayerShapes();
    Repaint();
}

void CutSettingEditBase::on_cbTabsLimitMax_clicked(bool checked)
{
    if (CutSetting *src = SourceRecord()) {
        src->tabSnapshot.limitMaxTabs = checked;
        if (checked && src->tabSnapshot.tabCount >= src->tabSnapshot.tabCountMax) {
            src->tabSnapshot.tabCountMax = src->tabSnapshot.tabCount;
            WithFlag(loading, [&] { f->sbTabCountMax->setValue(src->tabSnapshot.tabCount); });
        }
    }
    NotifyLayerShapes();
    UpdateTabsUI();
    Repaint();
}

void CutSettingEditBase::TabsTypeChanged()
{
    if (loading)
        return;
    if (CutSetting *src = SourceRecord()) {
        CutSetting::TabSnapshot &t = src->tabSnapshot;
        t.skipInnerTabs = f->cbSkipInner->isChecked();
        t.tabsUseSpacing = f->rbTabUseSpacing->isChecked();
        t.tabCount = f->sbTabCount->value();
        t.tabCountMax = f->sbTabCountMax->value();
        t.tabSpacing = float(f->sbTabSpacing->value() / DistanceUnitScale);
        QSignalBlocker block(f->cbTabsLimitMax);
        f->cbTabsLimitMax->setChecked(t.limitMaxTabs);
    }
    NotifyLayerShapes();
    UpdateTabsUI();
    Repaint();
}

void CutSettingEditBase::on_rbTabUseSpacing_clicked() { TabsTypeChanged(); }
void CutSettingEditBase::on_rbTabUseCount_clicked() { TabsTypeChanged(); }
void CutSettingEditBase::on_cbSkipInner_clicked(bool) { TabsTypeChanged(); }
void CutSettingEditBase::on_rbTabsAuto_clicked(bool checked) { TabGenChanged(true, !checked); }
void CutSettingEditBase::on_rbTabsManual_clicked(bool checked) { TabGenChanged(true, checked); }

void CutSettingEditBase::TabGenChanged(bool enabled, bool manual, bool forceManual)
{
    const std::vector<Shape *> shapes = ShapesOf(SourceRecord());
    if (!manual && !loading) {
        bool handPlaced = false;
        for (Shape *s : shapes)
            if (s->ActiveTabsManual() && !s->EffectiveTabs(false, false).isEmpty())
                handPlaced = true;
        if (handPlaced
            && !AskQuestion(this, QCoreApplication::translate(helpContext, "Switch to Automatic Tabs"),
                            QCoreApplication::translate(helpContext,
                                "You already have manually placed tabs. Switching to automatic will remove them. Are you sure?"))) {
            QSignalBlocker a(f->rbTabsAuto), m(f->rbTabsManual);
            f->rbTabsManual->setChecked(true);
            return;
        }
        TabsTypeChanged();
    }
    if (loading)
        return;
    if (forceManual) {
        QSignalBlocker a(f->rbTabsAuto), m(f->rbTabsManual);
        f->rbTabsAuto->setChecked(false);
        f->rbTabsManual->setChecked(true);
    } else if (CutSetting *src = SourceRecord()) {
        src->tabSnapshot.manualTabs = manual;
        src->tabSnapshot.tabsEnabled = enabled;
        // Only the shapes' preview lists follow; their own tabs change on OK, as undo steps.
        for (Shape *s : shapes)
            if (s->UsesTabListB())
                s->SetTabsAuto(!manual);
    }
    UpdateTabsUI();
    Repaint();
}

void CutSettingEditBase::UpdateTabsUI()
{
    if (!f->grp_Tabs->isChecked())
        return;
    const bool manual = f->rbTabsManual->isChecked();
    const bool spacing = f->rbTabUseSpacing->isChecked();
    f->sbTabSpacing->setEnabled(!manual && spacing);
    f->cbTabsLimitMax->setEnabled(!manual && spacing);
    for (QWidget *w : {static_cast<QWidget *>(f->sbTabCount), static_cast<QWidget *>(f->rbTabUseSpacing),
                       static_cast<QWidget *>(f->rbTabUseCount), static_cast<QWidget *>(f->cbSkipInner)})
        w->setEnabled(!manual);
    f->sbTabCountMax->setEnabled(!manual && spacing && f->cbTabsLimitMax->isChecked());
    f->lblMinTabs->setText(spacing ? QCoreApplication::translate(helpContext, "Min Tabs")
                                   : QCoreApplication::translate(helpContext, "Tab Count"));
}

void CutSettingEditBase::on_grp_Tabs_clicked(bool)
{
    if (loading)
        return;
    on_buttonBox_accepted();
    const bool on = CurrentSub().tabsEnabled;
    if (CutSetting *src = SourceRecord())
        src->tabSnapshot.tabsEnabled = on;
    UpdateTabsUI();
    TabGenChanged(on, f->rbTabsManual->isChecked());
    UpdateTabPreview();
    Repaint();
}

bool CutSettingEditBase::ClearTabs()
{
    CutSetting *layer = SourceRecord();
    if (!layer)
        return true;
    const std::vector<Shape *> shapes = ShapesOf(layer);
    bool any = false;
    for (Shape *s : shapes)
        if (!s->EffectiveTabs(false, false).isEmpty())
            any = true;
    if (!any)
        return true;
    if (!AskQuestion(this, QCoreApplication::translate(helpContext, "Clear All Tabs"),
                     QCoreApplication::translate(helpContext,
                         "This will clear all existing tabs on this layer. Are you sure?")))
        return false;
    // The request reaches the shapes on OK, as one undo step per shape; until then only
    // their preview lists are emptied, so Cancel leaves every tab where it was.
    layer->clearAllTabs = true;
    layer->tabSnapshot.manualTabs = true;
    for (Shape *s : shapes)
        if (s->UsesTabListB())
            s->ClearTabs();
    if (!loading) {
        QSignalBlocker a(f->rbTabsAuto), m(f->rbTabsManual);
        f->rbTabsManual->setChecked(true);
        f->rbTabsAuto->setChecked(false);
        UpdateTabsUI();
        Repaint();
    }
    return true;
}

// --- dialog -----------------------------------------------------------------------------------

bool CutSettingEditBase::AskQuestion(QWidget *, const QString &title, const QString &text)
{
    return AskYesNo(title, text, true, false);
}

void CutSettingEditBase::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F1) {
        QDesktopServices::openUrl(QUrl(QStringLiteral("https://docs.kerfxpert.org/CutSettingsWindow.html")));
        return;
    }
    QDialog::keyPressEvent(event);
}

void CutSettingEditBase::showEvent(QShowEvent *event)
{
    const QSize hint = sizeHint();
    resize(std::min(hint.width(), 500), hint.height());
    QDialog::showEvent(event);
}
