// The numeric edit bar: the selection's position, size, scale and rotation fields.
#include "ui/mainwindow/SelectionFieldsController.h"

#include "core/base/DisplayUnits.h"
#include "core/base/LaserEvent.h"
#include "core/document/CurrentProject.h"
#include "core/document/MainWindowCore.h"
#include "core/prefs/Prefs.h"
#include "core/shapes/Shape.h"
#include "core/undo/UndoNode.h"
#include "core/undo/UndoStack.h"
#include "ui/canvas/CanvasToolModes.h"
#include "ui/canvas/EditWindow.h"
#include "ui/canvas/tools/UITool.h"
#include "ui/dialogs/QTextOptions.h"
#include "ui/mainwindow/MainForm.h"
#include "ui/widgets/NumericFields.h"
#include "ui/mainwindow/SelectionFields.h"
#include "ui/library/ArtBrowser.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QDoubleSpinBox>
#include <QItemSelectionModel>
#include <QMainWindow>
#include <QPushButton>
#include <QTimer>
#include <QToolBar>

void SelectionFieldsController::Setup()
{
    Ui_MainWindow &f = ctx.Form();
    QToolBar *bar = f.tbNumericEdits;

    xyPosition = new QXYControl(this, bar);
    xyPosition->setObjectName(QStringLiteral("xyPosition"));
    xyPosition->SetLabels(tr("XPos"), tr("YPos"));
    xyPosition->SetMillimetreRange(-9000, 9000, -354, 354);
    xySize = new QXYControl(this, bar);
    xySize->setObjectName(QStringLiteral("xySize"));
    xySize->SetLabels(tr("Width"), tr("Height"));
    xySize->SetMillimetreRange(0, 20000, 0, 780);
    xyScale = new QXYControl(this, bar);
    xyScale->setObjectName(QStringLiteral("xyScale"));
    xyScale->FirstEntry()->SetUnit(2);
    xyScale->SecondEntry()->SetUnit(2);
    xyScale->SetRange(0, 9000);
    xyScale->SetLabels(QStringLiteral(" "), QStringLiteral(" "));
    xyScale->SetUnitLabel(QStringLiteral("%"));
    xyScale->SetValues(100, 100, 2);
    owEditOrigin = new OriginWidget(bar);
    owEditOrigin->setObjectName(QStringLiteral("owEditOrigin"));
    owEditOrigin->SetCompact();
    owEditOrigin->setMinimumSize(50, 54);
    neRotate = new QNumEdit(this, bar);
    neRotate->setObjectName(QStringLiteral("neRotate"));
    neRotate->SetLabel(tr("Rotate"));
    neRotate->SetDecimals(2);
    neRotate->SetRange(-360, 360);

    pbUnits = new QPushButton(QStringLiteral("mm"), bar);
    pbUnits->setObjectName(QStringLiteral("pbUnits"));
    pbUnits->setToolTip(tr("Switch between mm and inches for the values displayed here"));
    pbUnits->setFocusPolicy(Qt::NoFocus);
    connect(pbUnits, &QPushButton::clicked, this, &SelectionFieldsController::pbUnits_clicked);

    textOptions = new QTextOptions(f.tbText);
    textOptions->setEnabled(false);
    f.tbText->addWidget(textOptions);

    bar->insertWidget(f.actionLock_Aspect, xyPosition);
    bar->addWidget(xySize);
    bar->addWidget(xyScale);
    bar->addWidget(owEditOrigin);
    bar->addWidget(neRotate);
    bar->addWidget(pbUnits);
    for (QWidget *w : {static_cast<QWidget *>(xyPosition), static_cast<QWidget *>(xySize),
                       static_cast<QWidget *>(xyScale), static_cast<QWidget *>(neRotate)})
        w->setEnabled(false);
    // Shift+Tab from the width goes back to the Y position, from the scale to the height.
    QWidget::setTabOrder(xyPosition->SecondEntry(), xySize->FirstEntry());
    QWidget::setTabOrder(xySize->SecondEntry(), xyScale->FirstEntry());
    xySize->FirstEntry()->SetBackTabTarget(xyPosition->SecondEntry());
    xyScale->FirstEntry()->SetBackTabTarget(xySize->SecondEntry());

    const Prefs *prefs = Prefs::Singleton();
    owEditOrigin->SetOrigin(1, 1);
    if (prefs) {
        f.actionLock_Aspect->setChecked(prefs->LockAspect);
        owEditOrigin->SetOrigin(prefs->AnchorH, prefs->AnchorV);
    }
    connect(owEditOrigin, &OriginWidget::originChanged, this, &SelectionFieldsController::on_EditOriginChanged);
    RefreshNumericEditUnits();
}

void SelectionFieldsController::RefreshNumericEditUnits()
{
    if (!xyPosition) // the fields are not built yet
        return;
    const int unit = DisplayUnitsMetricDistance() ? 0 : 1;
    xyPosition->SetUnits(unit);
    xySize->SetUnits(unit);
    xyPosition->SetUnitLabel(DistanceUnitLabel);
    xySize->SetUnitLabel(DistanceUnitLabel);
    pbUnits->setText(unit == 0 ? QStringLiteral("mm") : QStringLiteral("in"));
    textOptions->UpdateUnits();
    toolCtx.UpdateFilletRadiusUnits();
    UpdateSelectionInfo();
}

void SelectionFieldsController::pbUnits_clicked()
{
    QTimer::singleShot(10, this, &SelectionFieldsController::SwitchUnits);
}

void SelectionFieldsController::SwitchUnits()
{
    Prefs *prefs = Prefs::Singleton();
    if (ctx.Form().sbSupportHeight && prefs)
        prefs->SupportHeight = float(FromDisplayDistance(ctx.Form().sbSupportHeight->value()));
    // Metric and imperial pairs: mm/s with in/s, mm/min with in/min.
    static const int next[DisplayUnitChoiceCount] = {4, 5, 0, 1, 0, 1};
    const int index = DisplayUnitIndex >= 0 && DisplayUnitIndex < DisplayUnitChoiceCount
                          ? next[DisplayUnitIndex]
                          : 0;
    SetDisplayUnits(index);
    if (prefs)
        prefs->SetUnits(index);
    // Every field of the window follows, the speeds too.
    SendLaserEvent(LE_DeviceOrUnitsChanged);
    SendLaserEvent(LE_Redraw);
}

QList<QWidget *> SelectionFieldsController::SelectionEditWidgets() const
{
    return {xyPosition, xySize, xyScale, neRotate};
}

bool SelectionFieldsController::SelectionEditAllowed() const
{
    UITool *tool = canvasCtx.Canvas().Tool();
    return !tool || tool->AcceptsCommands();
}

SelectionFields SelectionFieldsController::CurrentSelectionFields() const
{
    int h = 1, v = 1;
    owEditOrigin->GetOrigin(h, v);
    return SelectionFields(docCtx.Core().Selection(), h, v, Prefs::Singleton());
}

void SelectionFieldsController::UpdateSelectionInfo()
{
    if (!xyPosition)
        return;
    const bool allowed = SelectionEditAllowed();
    const SelectionFields fields = CurrentSelectionFields();
    const QVector<Shape *> selected = docCtx.Core().Selection().Shapes();
    bool allText = !selected.isEmpty();
    for (const Shape *s : selected)
        allText = allText && s->Type() == Shape::Type_Text;
    if (toolCtx.ToolMode() == CanvasTool::Text)
        textOptions->setEnabled(true);
    else if (allText && allowed)
        textOptions->SetFromSelection(selected);
    else
        textOptions->LoadFromShape(nullptr, true);
    if (!fields.IsEmpty()) {
        const SelectionFields::Values values = fields.Current();
        xySize->SetValues(values.width, values.height, 0);
        xyScale->SetValues(100, 100, 2);
        xyPosition->SetValues(values.position.x, values.position.y, 0);
        neRotate->SetValue(0);
    }
    // The art library's import button wants a library and something to put in it.
    if (ArtBrowser *artBrowser = artCtx.Browser())
        artBrowser->EnableProjectImport(!selected.isEmpty());
    const bool editable = !fields.IsEmpty() && allowed;
    ctx.Form().actionLock_Aspect->setEnabled(editable);
    owEditOrigin->setEnabled(editable);
    ctx.Form().actionOptimize_selected_shapes->setEnabled(editable);
}

void SelectionFieldsController::PushSelectionEdit(UndoNode *command)
{
    if (!command)
        return;
    ProgramUndoStack().Push(command);
    SendLaserEvent(LE_SelectionGeometryChanged);
    UpdateSelectionInfo();
}

void SelectionFieldsController::OnXYChanged(QXYControl *control, bool first, float value)
{
    if (!CurrentProject())
        return;
    const SelectionFields fields = CurrentSelectionFields();
    const bool lock = ctx.Form().actionLock_Aspect->isChecked();
    UndoNode *command = nullptr;
    if (control == xySize)
        command = fields.Edit(SelectionFields::Size, first, value, lock);
    else if (control == xyScale)
        command = fields.Edit(SelectionFields::Scale, first, value, lock);
    else if (control == xyPosition)
        command = fields.Edit(SelectionFields::Position, first, value, lock);
    PushSelectionEdit(command);
    if (!command)
        UpdateSelectionInfo(); // puts back what an ignored value replaced
}

void SelectionFieldsController::OnNumEditChanged(QNumEdit *edit, float value)
{
    if (!CurrentProject() || edit != neRotate)
        return;
    PushSelectionEdit(CurrentSelectionFields().Rotate(value));
}

void SelectionFieldsController::on_EditOriginChanged(int, int)
{
    if (docCtx.Core().Selection().IsEmpty())
        return;
    // SetValue shows the value as given: it goes in display units.
    const Point2 anchor = CurrentSelectionFields().Anchor();
    xyPosition->SetValue(float(ToDisplayDistance(anchor.x)), false);
    xyPosition->SetValue(float(ToDisplayDistance(anchor.y)), true);
}

void SelectionFieldsController::SetXYFieldUnits(int units)
{
    for (QXYControl *xy : {xyPosition, xySize})
        if (xy)
            xy->SetUnits(units);
}
