#include "ui/library/OptimizationSettingsDialog2.h"

#include "core/base/LaserEvent.h"
#include "core/document/CurrentProject.h"
#include "core/document/Project.h"
#include "core/document/ProjectSettings.h"
#include "core/prefs/Prefs.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QString StepText(int type)
{
    switch (type) {
    case OptimizationSettingsDialog2::Step_Group:
        return QCoreApplication::translate("OptimizationSettingsDialog2", "Order by Group");
    case OptimizationSettingsDialog2::Step_Layer:
        return QCoreApplication::translate("OptimizationSettingsDialog2", "Order by Layer");
    default:
        return QCoreApplication::translate("OptimizationSettingsDialog2", "Order by Priority");
    }
}

// The preference fields under the same keys as the project's.
void FromPrefValues(const Prefs &p, OptimizationSettings &o)
{
    o.byLayer = p.Optimize_ByLayer;
    o.byGroup = p.Optimize_ByGroup;
    o.byPriority = p.Optimize_ByPriority;
    o.whichDirection = p.Optimize_WhichDirection;
    o.innerToOuter = p.Optimize_InnerToOuter;
    o.byDirection = p.Optimize_ByDirection;
    o.reduceTravel = p.Optimize_ReduceTravel;
    o.hideBacklash = p.Optimize_HideBacklash;
    o.reduceDirChanges = p.Optimize_ReduceDirChanges;
    o.optimalEntryPoint = p.Optimize_OptimalEntryPoint;
    o.chooseCorners = p.Optimize_ChooseCorners;
    o.allowReverse = p.Optimize_AllowReverse;
    o.removeOverlaps = p.Optimize_RemoveOverlaps;
    o.overlapDist = p.Optimize_OverlapDist;
}

void ToPrefValues(const OptimizationSettings &o, Prefs &p)
{
    p.Optimize_ByLayer = o.byLayer;
    p.Optimize_ByGroup = o.byGroup;
    p.Optimize_ByPriority = o.byPriority;
    p.Optimize_WhichDirection = o.whichDirection;
    p.Optimize_InnerToOuter = o.innerToOuter;
    p.Optimize_ByDirection = o.byDirection;
    p.Optimize_ReduceTravel = o.reduceTravel;
    p.Optimize_HideBacklash = o.hideBacklash;
    p.Optimize_ReduceDirChanges = o.reduceDirChanges;
    p.Optimize_OptimalEntryPoint = o.optimalEntryPoint;
    p.Optimize_ChooseCorners = o.chooseCorners;
    p.Optimize_AllowReverse = o.allowReverse;
    p.Optimize_RemoveOverlaps = o.removeOverlaps;
    p.Optimize_OverlapDist = o.overlapDist;
}

} // namespace

OptimizationSettingsDialog2::OptimizationSettingsDialog2(QWidget *parent)
    : QDialog(parent)
{
    SetupUi();
    LoadFromProject();
}

void OptimizationSettingsDialog2::SetupUi()
{
    setObjectName(QStringLiteral("OptimizationSettingsDialog2"));
    resize(483, 403);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    auto named = [](QObject *o, const char *name) { o->setObjectName(QLatin1String(name)); };

    auto *top = new QVBoxLayout(this);
    auto *columns = new QHBoxLayout;
    top->addLayout(columns);

    auto *orderBox = new QVBoxLayout;
    columns->addLayout(orderBox);
    lwOpts = new QListWidget(this);
    named(lwOpts, "lwOpts");
    orderBox->addWidget(lwOpts);
    auto *orderButtons = new QGridLayout;
    orderBox->addLayout(orderButtons);
    pbOrderByGroup = new QPushButton(this);
    named(pbOrderByGroup, "pbOrderByGroup");
    pbOrderByLayer = new QPushButton(this);
    named(pbOrderByLayer, "pbOrderByLayer");
    pbOrderByPriority = new QPushButton(this);
    named(pbOrderByPriority, "pbOrderByPriority");
    pbRemove = new QPushButton(this);
    named(pbRemove, "pbRemove");
    orderButtons->addWidget(pbOrderByGroup, 0, 0);
    orderButtons->addWidget(pbOrderByLayer, 0, 1);
    orderButtons->addWidget(pbOrderByPriority, 1, 0);
    orderButtons->addWidget(pbRemove, 1, 1);
    label = new QLabel(this);
    named(label, "label");
    label->setWordWrap(true);
    orderBox->addWidget(label);

    auto *options = new QVBoxLayout;
    columns->addLayout(options);
    auto check = [this, &named, options](QCheckBox *&box, const char *name) {
        box = new QCheckBox(this);
        named(box, name);
        options->addWidget(box);
    };
    check(cbInnerToOuter, "cbInnerToOuter");
    check(cbByDirection, "cbByDirection");
    auto *directions = new QGridLayout;
    options->addLayout(directions);
    auto radio = [this, &named](QRadioButton *&button, const char *name) {
        button = new QRadioButton(this);
        named(button, name);
    };
    radio(rbTopDown, "rbTopDown");
    radio(rbBottomUp, "rbBottomUp");
    radio(rbLeftToRight, "rbLeftToRight");
    radio(rbRightToLeft, "rbRightToLeft");
    directions->addWidget(rbTopDown, 0, 0);
    directions->addWidget(rbBottomUp, 0, 1);
    directions->addWidget(rbLeftToRight, 1, 0);
    directions->addWidget(rbRightToLeft, 1, 1);
    check(cbReduceTravel, "cbReduceTravel");
    check(cbChooseBestStart, "cbChooseBestStart");
    check(cbChooseCorners, "cbChooseCorners");
    check(cbChooseBestDirection, "cbChooseBestDirection");
    check(cbReduceDirectionChanges, "cbReduceDirectionChanges");
    check(cbHideBacklash, "cbHideBacklash");
    check(cbRemoveOverlaps, "cbRemoveOverlaps");
    auto *overlap = new QHBoxLayout;
    options->addLayout(overlap);
    lblOverlapDist = new QLabel(this);
    named(lblOverlapDist, "lblOverlapDist");
    sbOverlapDist = new QDoubleSpinBox(this);
    named(sbOverlapDist, "sbOverlapDist");
    sbOverlapDist->setDecimals(3);
    sbOverlapDist->setRange(0.0, 2.0);
    sbOverlapDist->setSingleStep(0.025);
    sbOverlapDist->setSuffix(QStringLiteral("mm"));
    sbOverlapDist->setValue(0.025);
    overlap->addWidget(lblOverlapDist);
    overlap->addWidget(sbOverlapDist);
    options->addStretch(1);

    auto *bottom = new QHBoxLayout;
    top->addLayout(bottom);
    pbSetAsDefaults = new QPushButton(this);
    named(pbSetAsDefaults, "pbSetAsDefaults");
    pbResetToDefaults = new QPushButton(this);
    named(pbResetToDefaults, "pbResetToDefaults");
    label_2 = new QLabel(this);
    named(label_2, "label_2");
    buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    named(buttonBox, "buttonBox");
    bottom->addWidget(pbSetAsDefaults);
    bottom->addWidget(pbResetToDefaults);
    bottom->addWidget(label_2, 1);
    bottom->addWidget(buttonBox);
    connect(buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);

    RetranslateUi();
    QMetaObject::connectSlotsByName(this);
}

void OptimizationSettingsDialog2::RetranslateUi()
{
    setWindowTitle(QCoreApplication::translate("OptimizationSettingsDialog2", "Cut Optimization Settings"));
    pbOrderByGroup->setText(QCoreApplication::translate("OptimizationSettingsDialog2", "Order by Group"));
    pbOrderByLayer->setText(QCoreApplication::translate("OptimizationSettingsDialog2", "Order by Layer"));
    pbOrderByPriority->setText(QCoreApplication::translate("OptimizationSettingsDialog2", "Order by Priority"));
    pbRemove->setText(QCoreApplication::translate("OptimizationSettingsDialog2", "Remove"));
    label->setText(QCoreApplication::translate("OptimizationSettingsDialog2", "These are optional, and can be re-ordered."));
    cbInnerToOuter->setText(QCoreApplication::translate("OptimizationSettingsDialog2", "Cut inner shapes first"));
    cbByDirection->setText(QCoreApplication::translate("OptimizationSettingsDialog2", "Cut in direction order"));
    rbTopDown->setText(QCoreApplication::translate("OptimizationSettingsDialog2", "From Top"));
    rbBottomUp->setText(QCoreApplication::translate("OptimizationSettingsDialog2", "From Bottom"));
    rbLeftToRight->setText(QCoreApplication::translate("OptimizationSettingsDialog2", "From Left"));
    rbRightToLeft->setText(QCoreApplication::translate("OptimizationSettingsDialog2", "From Right"));
    cbReduceTravel->setText(QCoreApplication::translate("OptimizationSettingsDialog2", "Reduce travel moves"));
    cbChooseBestStart->setText(QCoreApplication::translate("OptimizationSettingsDialog2", "Choose best starting point"));
    cbChooseCorners->setText(QCoreApplication::translate("OptimizationSettingsDialog2", "Choose corners, if possible"));
    cbChooseBestDirection->setText(QCoreApplication::translate("OptimizationSettingsDialog2", "Choose best direction"));
    cbReduceDirectionChanges->setText(QCoreApplication::translate("OptimizationSettingsDialog2", "Reduce direction changes"));
    cbHideBacklash->setText(QCoreApplication::translate("OptimizationSettingsDialog2", "Hide backlash"));
    cbRemoveOverlaps->setText(QCoreApplication::translate("OptimizationSettingsDialog2", "Remove overlapping lines"));
    cbRemoveOverlaps->setToolTip(QCoreApplication::translate("OptimizationSettingsDialog2", "Automatically remove overlapping cut lines"));
    lblOverlapDist->setText(QCoreApplication::translate("OptimizationSettingsDialog2", "Distance:"));
    pbSetAsDefaults->setText(QCoreApplication::translate("OptimizationSettingsDialog2", "Set as Defaults"));
    pbResetToDefaults->setText(QCoreApplication::translate("OptimizationSettingsDialog2", "Reset to Defaults"));
    pbResetToDefaults->setToolTip(QCoreApplication::translate("OptimizationSettingsDialog2", "Click this to restore to your saved defaults.  Hold Shift and click this to restore to KerfXpert original defaults."));
}

void OptimizationSettingsDialog2::AddOrderItem(int type)
{
    auto *item = new QListWidgetItem(StepText(type), lwOpts);
    item->setData(Qt::UserRole, type);
}

void OptimizationSettingsDialog2::AddOrderStep(int type)
{
    const auto it = std::find(steps.begin(), steps.end(), type);
    if (it == steps.end()) {
        steps.push_back(type);
        AddOrderItem(type);
        return;
    }
    const int row = int(it - steps.begin());
    steps.erase(it);
    steps.insert(steps.begin(), type);
    QListWidgetItem *item = lwOpts->takeItem(row);
    lwOpts->insertItem(0, item);
}

void OptimizationSettingsDialog2::LoadValues(const OptimizationSettings &o)
{
    steps.clear();
    lwOpts->clear();
    for (int position = 0; position < 3; ++position) {
        if (o.byLayer == position)
            AddOrderStep(Step_Layer);
        if (o.byGroup == position)
            AddOrderStep(Step_Group);
        if (o.byPriority == position)
            AddOrderStep(Step_Priority);
    }
    // Loading must not turn the backlash rule's four boxes on: it is set last.
    cbHideBacklash->setChecked(false);
    cbInnerToOuter->setChecked(o.innerToOuter);
    cbByDirection->setChecked(o.byDirection);
    cbReduceTravel->setChecked(o.reduceTravel);
    cbChooseBestStart->setChecked(o.optimalEntryPoint);
    cbChooseCorners->setChecked(o.chooseCorners);
    cbChooseBestDirection->setChecked(o.allowReverse);
    cbReduceDirectionChanges->setChecked(o.reduceDirChanges);
    cbRemoveOverlaps->setChecked(o.removeOverlaps);
    sbOverlapDist->setValue(double(o.overlapDist));
    QRadioButton *direction[] = {rbTopDown, rbBottomUp, rbLeftToRight, rbRightToLeft};
    direction[(o.whichDirection >= 0 && o.whichDirection < 4) ? o.whichDirection : 0]->setChecked(true);
    cbChooseCorners->setEnabled(o.optimalEntryPoint);
    for (QRadioButton *rb : direction)
        rb->setEnabled(o.byDirection);
    lblOverlapDist->setEnabled(o.removeOverlaps);
    sbOverlapDist->setEnabled(o.removeOverlaps);
    cbHideBacklash->setChecked(o.hideBacklash);
    on_cbHideBacklash_stateChanged(cbHideBacklash->checkState());
}

void OptimizationSettingsDialog2::LoadFromProject()
{
    Project *project = CurrentProject();
    OptimizationSettings values;
    if (project)
        values.CopyFrom(project->optimization);
    LoadValues(values);
}

void OptimizationSettingsDialog2::StoreValues(OptimizationSettings &o) const
{
    auto position = [this](int type) {
        const auto it = std::find(steps.begin(), steps.end(), type);
        return it == steps.end() ? -1 : int(it - steps.begin());
    };
    o.byLayer = position(Step_Layer);
    o.byGroup = position(Step_Group);
    o.byPriority = position(Step_Priority);
    o.innerToOuter = cbInnerToOuter->isChecked();
    o.byDirection = cbByDirection->isChecked();
    o.reduceTravel = cbReduceTravel->isChecked();
    o.hideBacklash = cbHideBacklash->isChecked();
    o.reduceDirChanges = cbReduceDirectionChanges->isChecked();
    o.optimalEntryPoint = cbChooseBestStart->isChecked();
    o.chooseCorners = cbChooseCorners->isChecked();
    o.allowReverse = cbChooseBestDirection->isChecked();
    o.removeOverlaps = cbRemoveOverlaps->isChecked();
    o.overlapDist = float(sbOverlapDist->value());
    o.whichDirection = rbBottomUp->isChecked() ? 1
                       : rbLeftToRight->isChecked() ? 2
                       : rbRightToLeft->isChecked() ? 3 : 0;
}

void OptimizationSettingsDialog2::on_OptimizationSettingsDialog2_accepted()
{
    Project *project = CurrentProject();
    if (!project)
        return;
    OptimizationSettings before;
    before.CopyFrom(project->optimization);
    StoreValues(project->optimization);
    if (project->optimization != before)
        SendLaserEvent(LE_ShapesChanged);
}

void OptimizationSettingsDialog2::on_pbOrderByGroup_clicked() { AddOrderStep(Step_Group); }
void OptimizationSettingsDialog2::on_pbOrderByLayer_clicked() { AddOrderStep(Step_Layer); }
void OptimizationSettingsDialog2::on_pbOrderByPriority_clicked() { AddOrderStep(Step_Priority); }

void OptimizationSettingsDialog2::on_pbRemove_clicked()
{
    QListWidgetItem *item = lwOpts->currentItem();
    if (!item)
        return;
    const int row = lwOpts->row(item);
    delete item;
    if (row >= 0 && row < int(steps.size()))
        steps.erase(steps.begin() + row);
}

void OptimizationSettingsDialog2::on_cbByDirection_stateChanged(int state)
{
    for (QRadioButton *rb : {rbTopDown, rbBottomUp, rbLeftToRight, rbRightToLeft})
        rb->setEnabled(state != 0);
}

void OptimizationSettingsDialog2::on_cbChooseBestStart_stateChanged(int state)
{
    cbChooseCorners->setEnabled(state != 0);
}

void OptimizationSettingsDialog2::on_cbRemoveOverlaps_stateChanged(int state)
{
    lblOverlapDist->setEnabled(state != 0);
    sbOverlapDist->setEnabled(state != 0);
}

void OptimizationSettingsDialog2::on_cbHideBacklash_stateChanged(int state)
{
    const bool on = state != 0;
    QCheckBox *ruled[] = {cbReduceTravel, cbChooseBestStart, cbChooseCorners, cbChooseBestDirection};
    if (on)
        for (QCheckBox *box : ruled)
            box->setChecked(true);
    for (QCheckBox *box : ruled)
        box->setEnabled(!on);
    if (!on) // Choose corners still follows its own rule
        cbChooseCorners->setEnabled(cbChooseBestStart->isChecked());
}

void OptimizationSettingsDialog2::on_pbSetAsDefaults_clicked()
{
    Prefs *prefs = Prefs::Singleton();
    if (!prefs)
        return;
    OptimizationSettings values;
    StoreValues(values);
    ToPrefValues(values, *prefs);
}

void OptimizationSettingsDialog2::on_pbResetToDefaults_clicked()
{
    OptimizationSettings values; // the built-in defaults
    const bool builtIn = QApplication::keyboardModifiers() & Qt::ShiftModifier;
    if (!builtIn && Prefs::Singleton())
        FromPrefValues(*Prefs::Singleton(), values);
    LoadValues(values);
}

void OptimizationSettingsDialog2::keyPressEvent(QKeyEvent *event)
{
    QDialog::keyPressEvent(event);
}
