#include "ui/layers/LayerListPanel.h"

#include "CoreGui/laser/Protocol.h"
#include "core/base/DisplayUnits.h"
#include "core/base/LaserEvent.h"
#include "core/document/CurrentProject.h"
#include "core/document/CutFieldIds.h"
#include "core/document/LayerInfo.h"
#include "core/document/LayerTables.h"
#include "core/document/MainWindowCore.h"
#include "core/document/Project.h"
#include "core/platform/AskYesNo.h"
#include "core/prefs/Prefs.h"
#include "core/shapes/GroupShape.h"
#include "core/shapes/Shape.h"
#include "core/state/AppState.h"
#include "core/undo/UndoLayerSettings.h"
#include "core/undo/UndoTabs.h"
#include "core/undo/UndoStack.h"
#include "laser/dsp/Protocol_Ruida.h"
#include "ui/canvas/EditWindow.h"
#include "ui/layers/LayerListCells.h"
#include "ui/layers/LayerPaletteIcons.h"
#include "ui/widgets/QNumEntry.h"
#include "core/geometry/DebugFlag.h"

#include <QCoreApplication>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDebug>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

namespace {

CutSetting *Effective(CutSetting *s)
{
    return s ? s->RefreshLibraryLink() : nullptr;
}

bool Linked(CutSetting *s)
{
    return s && s->ResolveLibraryLink();
}

// The one setting all shapes of a group share; false when they differ.
bool CommonSetting(const Shape *s, CutSetting *&common)
{
    if (s->IsGroup()) {
        for (const Shape *c = static_cast<const GroupShape *>(s)->FirstChild(); c;
             c = static_cast<const Shape *>(c->next))
            if (!CommonSetting(c, common))
                return false;
        return true;
    }
    if (!s->cutSetting)
        return true;
    if (common && common != s->cutSetting)
        return false;
    common = s->cutSetting;
    return true;
}

} // namespace

LayerListPanel::LayerListPanel(const LayerPanelWidgets &widgets, QObject *parent)
    : QObject(parent), w(widgets)
{
}

LayerListPanel::~LayerListPanel() = default;

void LayerListPanel::SetDevice(Protocol *dev)
{
    device = dev;
    airColumnShown = !(dev && dev->IsGalvo());
    UpdateCutListColumns();
    const auto show = [](QWidget *widget, bool on) {
        if (widget)
            widget->setVisible(on);
    };
    const bool twoLasers = dev && dev->GetLaserCount() > 1 && (dev->GetLaserMask() & 3) == 3;
    show(w.rbLaser1, twoLasers);
    show(w.rbLaser2, twoLasers);
    show(w.cbLaserEnabled, twoLasers);
    if (w.rbLaser1)
        w.rbLaser1->setChecked(true);
    const bool galvo = dev && dev->IsGalvo();
    show(w.lblFrequency, galvo);
    show(w.sbFrequency, galvo);
    const bool pulse = galvo && dev->SupportsPulseWidth();
    show(w.lblQPulseWidth, pulse);
    show(w.sbQPulseWidth, pulse);
    show(w.lblMaterialHeight, dev && dev->SupportsMaterialHeight());
    show(w.sbMaterialHeight, dev && dev->SupportsMaterialHeight());
    show(w.lblSupportHeight, dev && dev->SupportsSupportHeight());
    show(w.sbSupportHeight, dev && dev->SupportsSupportHeight());
    RedrawQuickCutSettings();
}

void LayerListPanel::ConnectSignals()
{
    if (QTreeWidget *t = w.tvCutSettings) {
        connect(t, &QTreeWidget::itemSelectionChanged, this, &LayerListPanel::on_tvCutSettings_itemSelectionChanged);
        connect(t, &QTreeWidget::itemClicked, this, &LayerListPanel::on_tvCutSettings_itemClicked);
        connect(t, &QTreeWidget::itemDoubleClicked, this,
                [this](QTreeWidgetItem *item, int) { on_tvCutSettings_doubleClicked(item); });
        connect(t, &QWidget::customContextMenuRequested, this,
                &LayerListPanel::on_tvCutSettings_customContextMenuRequested);
        if (t->metaObject()->indexOfSignal("itemMoved(int,int)") >= 0)
            connect(t, SIGNAL(itemMoved(int, int)), this, SLOT(ItemMovedSlot(int, int)));
    }
    const auto click = [this](QPushButton *b, void (LayerListPanel::*m)()) {
        if (b)
            connect(b, &QPushButton::clicked, this, m);
    };
    click(w.pbDecPriority, &LayerListPanel::on_pbDecPriority_clicked);
    click(w.pbIncPriority, &LayerListPanel::on_pbIncPriority_clicked);
    click(w.pbDeleteLayer, &LayerListPanel::on_pbDeleteLayer_clicked);
    click(w.pbCopyCut, &LayerListPanel::on_pbCopyCut_clicked);
    click(w.pbPasteCut, &LayerListPanel::on_pbPasteCut_clicked);
    click(w.pbUnlinkLayer, &LayerListPanel::on_pbUnlinkLayer_clicked);
    if (w.tabCuts) {
        connect(w.tabCuts, &QTabBar::currentChanged, this, &LayerListPanel::on_tabCuts_currentChanged);
        connect(w.tabCuts, &QTabBar::tabMoved, this, &LayerListPanel::on_quickCutTabMoved);
    }
    if (w.rbLaser1)
        connect(w.rbLaser1, &QRadioButton::clicked, this, &LayerListPanel::on_rbLaser1_clicked);
    if (w.rbLaser2)
        connect(w.rbLaser2, &QRadioButton::clicked, this, &LayerListPanel::on_rbLaser2_clicked);
    if (w.cbLaserEnabled)
        connect(w.cbLaserEnabled, &QCheckBox::stateChanged, this, &LayerListPanel::on_cbLaserEnabled_stateChanged);
    // A typed number counts once the field is left or Enter pressed: one edit, one undo step,
    // and no half-typed value ever reaches the layer.
    const auto dvalue = [this](QDoubleSpinBox *b, void (LayerListPanel::*m)(double)) {
        if (b) {
            b->setKeyboardTracking(false);
            connect(b, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this, m);
        }
    };
    const auto finished = [this](QAbstractSpinBox *b, void (LayerListPanel::*m)()) {
        if (b)
            connect(b, &QAbstractSpinBox::editingFinished, this, m);
    };
    dvalue(w.sbSpeed, &LayerListPanel::on_sbSpeed_valueChanged);
    finished(w.sbSpeed, &LayerListPanel::on_sbSpeed_editingFinished);
    dvalue(w.sbMinPower, &LayerListPanel::on_sbMinPower_valueChanged);
    finished(w.sbMinPower, &LayerListPanel::on_sbMinPower_editingFinished);
    dvalue(w.sbMaxPower, &LayerListPanel::on_sbMaxPower_valueChanged);
    finished(w.sbMaxPower, &LayerListPanel::on_sbMaxPower_editingFinished);
    if (w.sbNumberOfPasses) {
        w.sbNumberOfPasses->setKeyboardTracking(false);
        connect(w.sbNumberOfPasses, QOverload<int>::of(&QSpinBox::valueChanged), this,
                &LayerListPanel::on_sbNumberOfPasses_valueChanged);
    }
    finished(w.sbInterval, &LayerListPanel::on_sbInterval_editingFinished);
    dvalue(w.sbFrequency, &LayerListPanel::on_sbFrequency_valueChanged);
    dvalue(w.sbQPulseWidth, &LayerListPanel::on_sbQPulseWidth_valueChanged);
    dvalue(w.sbMaterialHeight, &LayerListPanel::on_sbMaterialHeight_valueChanged);
    dvalue(w.sbSupportHeight, &LayerListPanel::on_sbSupportHeight_valueChanged);
    const auto action = [this](QAction *a, void (LayerListPanel::*m)()) {
        if (a)
            connect(a, &QAction::triggered, this, m);
    };
    action(w.actionEnable_all_cut_layers, &LayerListPanel::on_actionEnable_all_cut_layers_triggered);
    action(w.actionDisable_all_cut_layers, &LayerListPanel::on_actionDisable_all_cut_layers_triggered);
    action(w.actionInvert_enabled_cut_layers, &LayerListPanel::on_actionInvert_enabled_cut_layers_triggered);
    action(w.actionShow_all_cut_layers, &LayerListPanel::on_actionShow_all_cut_layers_triggered);
    action(w.actionHide_all_cut_layers, &LayerListPanel::on_actionHide_all_cut_layers_triggered);
    action(w.actionInvert_visible_cut_layers, &LayerListPanel::on_actionInvert_visible_cut_layers_triggered);
    action(w.actionEnable_all_air, &LayerListPanel::on_actionEnable_all_air_triggered);
    action(w.actionDisable_all_air, &LayerListPanel::on_actionDisable_all_air_triggered);
    action(w.actionInvert_all_air, &LayerListPanel::on_actionInvert_all_air_triggered);
    action(w.actionSort_Cuts_Last, &LayerListPanel::on_actionSort_Cuts_Last_triggered);
    for (int i = 0; i < paletteActions.size(); ++i)
        connect(paletteActions[i], &QAction::triggered, this, [this, i] { AssignSelectionToLayer(i); });
}

void LayerListPanel::ItemMovedSlot(int from, int to)
{
    on_tvCutSettings_itemMoved(from, to);
}

// --- set-up -----------------------------------------------------------------------------------

QStringList LayerListPanel::CutListHeaderLabels()
{
    return {QCoreApplication::translate("MainWindow", " # "), QCoreApplication::translate("MainWindow", "Layer", "cut layer"), QCoreApplication::translate("MainWindow", "Mode", "cut type"), QCoreApplication::translate("MainWindow", "Spd/Pwr", "speed/power"),
            QCoreApplication::translate("MainWindow", "Output", "enable layer output?"), QCoreApplication::translate("MainWindow", "Show", "show layer?"), QCoreApplication::translate("MainWindow", "Air", "air assist?")};
}

void LayerListPanel::SetupCutList()
{
    LayerTables::Current().currentLayerIndex = -1;
    rebuilding = false;
    quickRefresh = false;
    if (QTreeWidget *t = w.tvCutSettings) {
        t->setColumnCount(7);
        t->setHeaderLabels(CutListHeaderLabels());
        const int widths[] = {30, 50, 56, 66, 50, 50, 50};
        for (int c = 0; c < 7; ++c)
            t->setColumnWidth(c, widths[c]);
        t->setContextMenuPolicy(Qt::CustomContextMenu);
        t->setDragDropMode(QAbstractItemView::InternalMove);
        t->setRootIsDecorated(false);
        t->setItemsExpandable(false);
        t->header()->setDefaultSectionSize(40);
        t->header()->setMinimumSectionSize(30);
        t->header()->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(t->header(), &QWidget::customContextMenuRequested, this,
                &LayerListPanel::cutSettingsHeader_customContextMenuRequested);
    }
    BuildPaletteActions();
    // The image cache keeps these until the preferences supply one.
    imageCache.Primary().minPower = 20.0f;
    imageCache.Primary().maxPower = 20.0f;
    imageCache.Primary().type = CutType_Image;
    imageCache.ditherMode = Dither_Stucki;
    imageCache.dpi = 254.0f;
    UpdatePaletteIcons();
    currentSubLayer = 0;
    RedrawQuickCutSettings();
    SendCutListChanged();
}

void LayerListPanel::SendCutListChanged()
{
    emit cutListChanged();
    SendLaserEvent(LE_CutListChanged);
}

void LayerListPanel::UpdateCutListColumns()
{
    if (w.tvCutSettings)
        w.tvCutSettings->setColumnHidden(6, !airColumnShown);
    if (w.sbInterval) {
        const bool galvo = device && device->IsGalvo();
        w.sbInterval->SetRange(galvo ? 0.001f : 0.01f, 100.0f, 0.01f, galvo ? 4 : 3, 0);
        w.sbInterval->SetRange(0.0004f, 4.0f, 0.004f, 4, 1);
    }
}

// --- rows -------------------------------------------------------------------------------------

QString LayerListPanel::SlotLabel(const CutSetting &s) const
{
    const int slot = s.layer ? s.layer->index : -1;
    if (s.IsTool())
        return QStringLiteral("T%1").arg(slot - 29);
    return QStringLiteral("C%1").arg(slot, 2, 10, QLatin1Char('0'));
}

QString LayerListPanel::SpeedPowerText(const CutSetting &s) const
{
    if (s.subLayers.size() != 1 && !s.IsImage())
        return QCoreApplication::translate("MainWindow", "Multi");
    const SubLayer &p = s.Primary();
    const QString speed = (p.defaultSpeed && device && device->SupportsDefaultSpeed())
                              ? QStringLiteral("---")
                              : QString::number(double(p.speed) * SpeedUnitScale, 'f', 1);
    QString power;
    if (!p.enableLaser1 && p.enableLaser2 && device && device->GetLaserCount() > 1)
        power = (p.defaultPower2 && device->SupportsDefaultPower()) ? QStringLiteral("---")
                                                                    : QString::number(double(p.maxPower2), 'f', 1);
    else
        power = (p.defaultPower1 && device && device->SupportsDefaultPower())
                    ? QStringLiteral("---")
                    : QString::number(double(p.maxPower), 'f', 1);
    return QStringLiteral("%1 / %2").arg(speed, power);
}

void LayerListPanel::SetSwitchCell(QTreeWidgetItem *item, int column, bool on, const QString &tip,
                                   const QString &text)
{
    auto *box = new CutCheckBox(item, column);
    box->SetCheckedQuietly(on);
    box->setToolTip(tip);
    box->setText(text);
    w.tvCutSettings->setItemWidget(item, column, CutCheckBox::Wrap(box));
}

void LayerListPanel::FillRow(QTreeWidgetItem *item, CutSetting *s, bool highLowAir)
{
    CutSetting *eff = Effective(s);
    const bool linked = Linked(s);
    QTreeWidget *t = w.tvCutSettings;
    const int slot = s->layer ? s->layer->index : 0;
    item->setIcon(1, LayerPaletteIcons::Swatch(slot));
    const int type = eff->Primary().type;
    if (type == CutType_Tool) {
        item->setText(2, CutTypeName(CutType_Tool));
    } else if (type == CutType_Image) {
        item->setText(2, CutTypeName(CutType_Image));
    } else if (eff->subLayers.size() > 1) {
        item->setText(2, QCoreApplication::translate("MainWindow", "Multi"));
    } else {
        auto *combo = new CutComboBox(item, 2);
        combo->SetIndexQuietly(type);
        combo->setEnabled(!linked);
        t->setItemWidget(item, 2, combo);
    }
    item->setText(0, s->name);
    item->setToolTip(0, SlotLabel(*s));
    if (type == CutType_Tool)
        SetSwitchCell(item, 3, s->frame,
                      QCoreApplication::translate("MainWindow", "Enable/Disable including this layer when computing the\norigin location for framing operations"),
                      QCoreApplication::translate("MainWindow", "Frame"));
    else
        item->setText(3, SpeedPowerText(*eff));
    SetSwitchCell(item, 4, s->doOutput, QCoreApplication::translate("MainWindow", "Enable/Disable sending this layer to the laser"));
    SetSwitchCell(item, 5, !s->hide, QCoreApplication::translate("MainWindow", "Enable/Disable showing this layer in the edit window"));
    SetSwitchCell(item, 6, eff->Primary().runBlower,
                  highLowAir ? QCoreApplication::translate("MainWindow", "Set high/low air assist for this layer")
                             : QCoreApplication::translate("MainWindow", "Enable/Disable air assist for this layer"));
    const bool tool = s->IsTool();
    if (CutCheckBox *b = CutCheckBox::InCell(t->itemWidget(item, 4)))
        b->setVisible(!tool);
    if (CutCheckBox *b = CutCheckBox::InCell(t->itemWidget(item, 6))) {
        b->setVisible(!tool);
        b->SetEnabledQuietly(!linked);
    }
}

void LayerListPanel::RebuildCutList(bool verifyCounts)
{
    QTreeWidget *t = w.tvCutSettings;
    if (!t)
        return;
    if (verifyCounts)
        VerifyLayerUsage();
    std::vector<CutSetting *> used = LayerTables::Current().AssignLayerPriorities();
    CutSetting *selected = SelectedCutSetting();
    auto *ruida = qobject_cast<Protocol_Ruida *>(device);
    const bool highLow = ruida && device->GetName() == QLatin1String("Ruida")
                         && (ruida->ModelIndex() == 6 || ruida->ModelIndex() == 7);
    QStringList keys;
    keys.reserve(int(used.size()));
    for (CutSetting *s : used)
        keys.append(RowKey(s, highLow));
    // Shapes added or taken away mostly leave the layers in use as they were: rows that
    // would be built again the same stay, with their selection.
    if (RowsShow(used, keys)) {
        currentSubLayer = 0;
        RedrawQuickCutSettings();
        if (!selected)
            SendCutListChanged();
        return;
    }
    builtRows = keys;
    rebuilding = true;
    t->clear();
    t->setIconSize(QSize(30, 20));
    // The rows go in at once, then get their cells: a row added between cell widgets has
    // the view lay out every row again.
    QList<QTreeWidgetItem *> rows;
    rows.reserve(int(used.size()));
    for (CutSetting *s : used)
        rows.append(new CutSettingTreeItem(s));
    t->addTopLevelItems(rows);
    bool reselected = false;
    for (int i = 0; i < rows.size(); ++i) {
        CutSetting *s = used[size_t(i)];
        FillRow(rows[i], s, highLow);
        if (s == selected) {
            rows[i]->setSelected(true);
            reselected = true;
        }
    }
    rebuilding = false;
    for (int c = 0; c <= 5; ++c)
        t->resizeColumnToContents(c);
    currentSubLayer = 0;
    RedrawQuickCutSettings();
    if (!reselected)
        SendCutListChanged();
}

QString LayerListPanel::RowKey(CutSetting *s, bool highLowAir) const
{
    CutSetting *eff = Effective(s);
    const int slot = s->layer ? s->layer->index : 0;
    const int type = eff->Primary().type;
    const QChar sep(0x1F);
    QStringList parts{QString::number(quintptr(s), 16),
                      QString::number(LayerPaletteIcons::Swatch(slot).cacheKey()),
                      QString::number(type),
                      QString::number(eff->subLayers.size()),
                      Linked(s) ? QStringLiteral("L") : QStringLiteral("-"),
                      s->name,
                      SlotLabel(*s),
                      CutTypeName(type),
                      type == CutType_Tool ? QString::number(s->frame) : SpeedPowerText(*eff),
                      QString::number(s->doOutput),
                      QString::number(s->hide),
                      QString::number(eff->Primary().runBlower),
                      QString::number(s->IsTool()),
                      QString::number(highLowAir),
                      // The texts of the row's language.
                      QCoreApplication::translate("MainWindow", "Multi"),
                      QCoreApplication::translate("MainWindow", "Enable/Disable sending this layer to the laser")};
    return parts.join(sep);
}

bool LayerListPanel::RowsShow(const std::vector<CutSetting *> &used, const QStringList &keys) const
{
    QTreeWidget *t = w.tvCutSettings;
    if (builtRows != keys || t->topLevelItemCount() != int(used.size()))
        return false;
    const auto checked = [t](QTreeWidgetItem *item, int column, bool on) {
        const CutCheckBox *b = CutCheckBox::InCell(t->itemWidget(item, column));
        return b && b->isChecked() == on;
    };
    for (int i = 0; i < int(used.size()); ++i) {
        QTreeWidgetItem *item = t->topLevelItem(i);
        CutSetting *s = used[size_t(i)];
        if (CutSettingTreeItem::SettingOf(item) != s)
            return false;
        const CutSetting *eff = Effective(s);
        const int type = eff->Primary().type;
        if (type != CutType_Tool && type != CutType_Image && eff->subLayers.size() <= 1) {
            const auto *combo = qobject_cast<const CutComboBox *>(t->itemWidget(item, 2));
            if (!combo || combo->currentIndex() != type)
                return false;
        }
        if ((type == CutType_Tool && !checked(item, 3, s->frame)) || !checked(item, 4, s->doOutput)
            || !checked(item, 5, !s->hide) || !checked(item, 6, eff->Primary().runBlower))
            return false;
    }
    return true;
}

void LayerListPanel::UpdateCutListItem(CutSetting *s)
{
    QTreeWidget *t = w.tvCutSettings;
    if (tabMovePending || !s || !t)
        return;
    if (s->priority < 0) {
        qCDebug(lcKerfXpert) << "Found negative indexed cut item!";
        return;
    }
    if (s->priority >= t->topLevelItemCount())
        return;
    QTreeWidgetItem *item = t->topLevelItem(s->priority);
    if (CutSettingTreeItem::SettingOf(item) != s) {
        qCDebug(lcKerfXpert) << "Found incorrectly indexed cut item!";
        return;
    }
    const bool linked = Linked(s);
    const int type = s->Primary().type;
    if (type == CutType_Image || type == CutType_Tool || s->subLayers.size() > 1) {
        t->removeItemWidget(item, 2);
        item->setText(2, type == CutType_Image ? CutTypeName(CutType_Image)
                         : type == CutType_Tool ? CutTypeName(CutType_Tool)
                                                : QCoreApplication::translate("MainWindow", "Multi"));
        if (type != CutType_Image && type != CutType_Tool && s->layer)
            UpdatePaletteActionTooltip(s->layer->index);
    } else {
        auto *combo = qobject_cast<CutComboBox *>(t->itemWidget(item, 2));
        if (!combo) {
            combo = new CutComboBox(item, 2);
            t->setItemWidget(item, 2, combo);
        }
        item->setText(2, QString());
        combo->SetIndexQuietly(type);
        combo->setEnabled(!linked);
        if (s->layer)
            UpdatePaletteActionTooltip(s->layer->index);
    }
    item->setText(0, s->name);
    item->setToolTip(0, SlotLabel(*s));
    if (type == CutType_Tool) {
        if (CutCheckBox *b = CutCheckBox::InCell(t->itemWidget(item, 3)))
            b->SetCheckedQuietly(s->frame);
    } else {
        item->setText(3, SpeedPowerText(*s));
    }
    if (CutCheckBox *b = CutCheckBox::InCell(t->itemWidget(item, 4)))
        b->SetCheckedQuietly(s->doOutput);
    if (CutCheckBox *b = CutCheckBox::InCell(t->itemWidget(item, 5)))
        b->SetCheckedQuietly(!s->hide);
    if (CutCheckBox *b = CutCheckBox::InCell(t->itemWidget(item, 6))) {
        b->SetCheckedQuietly(Effective(s)->Primary().runBlower);
        b->SetEnabledQuietly(!linked);
    }
    t->resizeColumnToContents(2);
    t->resizeColumnToContents(3);
    RedrawQuickCutSettings();
    SendCutListChanged();
}

CutSetting *LayerListPanel::SelectedCutSetting() const
{
    if (!w.tvCutSettings)
        return nullptr;
    const QList<QTreeWidgetItem *> items = w.tvCutSettings->selectedItems();
    return items.isEmpty() ? nullptr : CutSettingTreeItem::SettingOf(items.first());
}

void LayerListPanel::SelectFirstCutListItem()
{
    if (w.tvCutSettings && w.tvCutSettings->topLevelItemCount() > 0)
        w.tvCutSettings->topLevelItem(0)->setSelected(true);
}

void LayerListPanel::SelectionCutSetting()
{
    MainWindowCore *core = MainWindowCore::Current();
    if (!core || !w.tvCutSettings || core->Selection().Count() == 0)
        return;
    CutSetting *common = nullptr;
    for (Shape *s : core->Selection().Shapes())
        if (!CommonSetting(s, common))
            return;
    if (!common)
        return;
    QTreeWidget *t = w.tvCutSettings;
    for (int i = 0; i < t->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = t->topLevelItem(i);
        item->setSelected(CutSettingTreeItem::SettingOf(item) == common);
    }
}

void LayerListPanel::RefreshCutList()
{
    LayerTables::Current().ResetUseCounts();
    RebuildCutList();
}

void LayerListPanel::RecountLayerUsage()
{
    Project *p = CurrentProject();
    LayerTables::Current().RecountLayerUsage(p ? static_cast<const Shape *>(p->FirstShape()) : nullptr, true);
}

void LayerListPanel::VerifyLayerUsage()
{
    // Only the debug log hears of a mismatch; a large design's walk is skipped without it.
    if (!lcKerfXpert().isDebugEnabled())
        return;
    Project *p = CurrentProject();
    LayerTables::Current().RecountLayerUsage(p ? static_cast<const Shape *>(p->FirstShape()) : nullptr, false);
}

// --- order ------------------------------------------------------------------------------------

void LayerListPanel::DecLayerPriority()
{
    CutSetting *s = SelectedCutSetting();
    if (s && s->priority - 1 >= 0)
        ProgramUndoStack().Push(new UndoChangeCutPriority(s, s->priority - 1));
}

void LayerListPanel::IncLayerPriority()
{
    CutSetting *s = SelectedCutSetting();
    if (s && w.tvCutSettings && s->priority + 1 < w.tvCutSettings->topLevelItemCount())
        ProgramUndoStack().Push(new UndoChangeCutPriority(s, s->priority + 1));
}

void LayerListPanel::on_pbDecPriority_clicked()
{
    QTimer::singleShot(10, this, &LayerListPanel::DecLayerPriority);
}

void LayerListPanel::on_pbIncPriority_clicked()
{
    QTimer::singleShot(10, this, &LayerListPanel::IncLayerPriority);
}

void LayerListPanel::on_tvCutSettings_itemMoved(int, int to)
{
    if (!w.tvCutSettings)
        return;
    CutSetting *s = CutSettingTreeItem::SettingOf(w.tvCutSettings->topLevelItem(to));
    if (s)
        ProgramUndoStack().Push(new UndoChangeCutPriority(s, to));
}

void LayerListPanel::on_tvCutSettings_itemSelectionChanged()
{
    if (rebuilding)
        return;
    currentSubLayer = 0;
    RedrawQuickCutSettings();
    SendCutListChanged();
}

void LayerListPanel::on_tvCutSettings_itemClicked(QTreeWidgetItem *, int)
{
    if (!(QGuiApplication::keyboardModifiers() & Qt::ShiftModifier))
        return;
    if (w.actionSelect_layer_vectors)
        w.actionSelect_layer_vectors->trigger();
}

void LayerListPanel::on_tvCutSettings_customContextMenuRequested(const QPoint &)
{
    CutSetting *s = SelectedCutSetting();
    if (s && w.ewEdit) {
        w.ewEdit->FlashLayer(s, 10);
        w.ewEdit->update();
    }
}

void LayerListPanel::cutSettingsHeader_customContextMenuRequested(const QPoint &pos)
{
    QTreeWidget *t = w.tvCutSettings;
    if (!t || t->topLevelItemCount() == 0)
        return;
    QMenu menu(t);
    const int column = t->header()->logicalIndexAt(pos);
    const auto add = [&menu](QAction *a) {
        if (a)
            menu.addAction(a);
    };
    if (column == 4) {
        add(w.actionEnable_all_cut_layers);
        add(w.actionDisable_all_cut_layers);
        add(w.actionInvert_enabled_cut_layers);
    } else if (column == 5) {
        add(w.actionShow_all_cut_layers);
        add(w.actionHide_all_cut_layers);
        add(w.actionInvert_visible_cut_layers);
    } else if (column == 6) {
        add(w.actionEnable_all_air);
        add(w.actionDisable_all_air);
        add(w.actionInvert_all_air);
    }
    add(w.actionSort_Cuts_Last);
    menu.exec(t->header()->mapToGlobal(pos));
}

bool LayerListPanel::HandleEvent(int code, void *argument)
{
    switch (code) {
    case LE_DocumentReplaced:
        // Counts left by the project that went would keep its layers listed.
        RecountLayerUsage();
        RebuildCutList(false); // the counts were just taken
        SelectFirstCutListItem();
        UpdatePaletteActions();
        return true;
    case LE_SelectionChanged:
        SelectionCutSetting();
        return true;
    case LE_LayersInUseChanged:
        RebuildCutList();
        return true;
    case LE_LayerIndexChanged:
        SetCurrentPaletteIndex(LayerTables::Current().currentLayerIndex);
        UpdateCutListItem(SelectedCutSetting());
        if (w.actionSelect_layer_vectors)
            w.actionSelect_layer_vectors->setEnabled(SelectedCutSetting() != nullptr);
        return true;
    case LE_CutSettingChanged:
        UpdateCutListItem(static_cast<CutSetting *>(argument));
        return true;
    default:
        return false;
    }
}
