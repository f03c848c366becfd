// Tool modes chosen by their menu actions, printing, selecting the open shapes, and the
// shape-tool commands that open a dialog (and the offset that runs without one).
#include "ui/mainwindow/ToolController.h"

#include "core/document/CurrentProject.h"
#include "core/document/CutSetting.h"
#include "core/document/LayerTables.h"
#include "core/document/MainWindowCore.h"
#include "core/document/Project.h"
#include "core/platform/AskYesNo.h"
#include "core/prefs/Prefs.h"
#include "core/shapes/ArrayShape.h"
#include "core/shapes/BitmapShape.h"
#include "core/shapes/GroupShape.h"
#include "core/shapes/OffsetBuilder.h"
#include "core/shapes/PathShape.h"
#include "core/shapes/Shape.h"
#include "core/shapes/ShapeTreeIterator.h"
#include "core/state/AppState.h"
#include "core/undo/UndoAddShapes.h"
#include "core/undo/UndoDeleteShapes.h"
#include "core/undo/UndoGroupShapes.h"
#include "core/undo/UndoLayerSettings.h"
#include "core/undo/UndoSelection.h"
#include "core/undo/UndoStack.h"
#include "core/base/DisplayUnits.h"
#include "geometry/vector/SlotResizer.h"
#include "ui/canvas/CanvasToolModes.h"
#include "ui/canvas/EditWindow.h"
#include "ui/canvas/tools/SlotResizerTool.h"
#include "ui/design/AdjustImageDialog.h"
#include "ui/design/CopyAlongPathDialog.h"
#include "ui/design/OffsetDialog.h"
#include "ui/mainwindow/MainForm.h"
#include "ui/mainwindow/context/WindowEdits.h"
#include "ui/mainwindow/context/WindowServices.h"
#include "ui/widgets/NumericFields.h"

#include <QAction>
#include <QDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QToolBar>
#include <memory>
#include <set>
#include <utility>

// Wires the commands that have a slot of their own. The actions that stand for a tool mode and
// share one slot are connected in ConnectModeActions.
void ToolController::Connect()
{
    Ui_MainWindow &f = ctx.Form();
    const std::pair<QAction *, void (ToolController::*)()> actions[] = {
        {f.actionTwo_Point_Rotate_Scale, &ToolController::on_actionTwo_Point_Rotate_Scale_triggered},
        {f.actionWarp_Selection, &ToolController::on_actionWarp_Selection_triggered},
        {f.actionDeform_Selection, &ToolController::on_actionDeform_Selection_triggered},
        {f.actionShape_Maker, &ToolController::on_actionShape_Maker_triggered},
        {f.actionPathTree_Debug, &ToolController::on_actionPathTree_Debug_triggered},
        {f.actionPrint, &ToolController::on_actionPrint_triggered},
        {f.actionPrint_Color, &ToolController::on_actionPrint_Color_triggered},
        {f.actionSelect_open_vectors, &ToolController::on_actionSelect_open_vectors_triggered},
        {f.actionSelect_open_shapes_set_to_scan, &ToolController::on_actionSelect_open_shapes_set_to_scan_triggered},
        {f.actionOffset, &ToolController::on_actionOffset_triggered},
        {f.actionCopy_Along_Path, &ToolController::on_actionCopy_Along_Path_triggered},
        {f.actionAdjust_Image, &ToolController::on_actionAdjust_Image_triggered},
    };
    for (const auto &a : actions)
        connect(a.first, &QAction::triggered, this, a.second);
}

void ToolController::on_actionTwo_Point_Rotate_Scale_triggered() { SetToolMode(CanvasTool::TwoPointRotate); }
void ToolController::on_actionWarp_Selection_triggered() { SetToolMode(CanvasTool::Warp); }
void ToolController::on_actionDeform_Selection_triggered() { SetToolMode(CanvasTool::Deform); }
void ToolController::on_actionShape_Maker_triggered() { SetToolMode(CanvasTool::ShapeMaker); }
void ToolController::on_actionPathTree_Debug_triggered() { SetToolMode(CanvasTool::PathTree); }

void ToolController::on_actionPrint_triggered() { canvasCtx.Canvas().PrintDesign(false); }
void ToolController::on_actionPrint_Color_triggered() { canvasCtx.Canvas().PrintDesign(true); }

void ToolController::on_actionSelect_open_vectors_triggered() { SelectOpenShapes(false); }
void ToolController::on_actionSelect_open_shapes_set_to_scan_triggered() { SelectOpenShapes(true); }

// Collects every match before anything changes, so the tree is not regrouped while the iterator
// walks it.
void ToolController::SelectOpenShapes(bool setToScanOnly)
{
    Project *project = CurrentProject();
    if (!project)
        return;
    QVector<Shape *> open, grouped;
    ShapeTreeIterator it(project->shapes);
    for (Shape *s = it.Current(); s; s = it.Next(true) ? it.Current() : nullptr) {
        // With setToScanOnly, shapes on a layer that cuts or is an image layer are passed over. A
        // shape without a layer is still considered.
        if (setToScanOnly && s->cutSetting
            && (s->cutSetting->HasCut() || s->cutSetting->IsImage()))
            continue;
        if (!s->OutlinePath() || s->IsClosed())
            continue;
        open.push_back(s);
        // Open shapes inside a group are also listed here, to be taken out of it before they are
        // selected.
        if (s->parent)
            grouped.push_back(s);
    }
    if (open.isEmpty()) {
        statusCtx.SetStatusText(tr("No open shapes were found."), false);
        return;
    }
    UndoStack &stack = ProgramUndoStack();
    // Ungrouping and selecting share one scope, so a single undo reverts both. The ungrouping
    // comes first because the selection is meant to hold the shapes on their own.
    const UndoGroupScope group(stack, tr("Select open shapes"));
    if (!grouped.isEmpty())
        stack.Push(new UndoUngroupSingleShapes(grouped));
    stack.Push(new UndoChangeSelection(open));
}

void ToolController::on_actionOffset_triggered()
{
    // With Ctrl held the offset runs at once on the settings in the preferences, without the
    // dialog.
    if (QGuiApplication::keyboardModifiers() & Qt::ControlModifier) {
        FinalizeOffset();
        return;
    }
    // The callback runs later, when the dialog closes. The QPointer it captures turns null if the
    // dialog has been deleted by then, and actionOffset_closed checks for that.
    QPointer<OffsetDialog> dialog = new OffsetDialog(Parent(), docCtx.Core().Selection().Shapes());
    dialogCtx.OpenToolDialog(dialog, CanvasTool::ViewDrag, false, dialogCtx.ToolDialogKeeps(false),
                   [this, dialog](int result) { actionOffset_closed(dialog, result); });
}

void ToolController::actionOffset_closed(OffsetDialog *dialog, int result)
{
    if (!dialog || !result)
        return;
    // FinalizeOffset reads its values from the preferences and not from the dialog, so they have
    // to be stored before it runs.
    dialog->StoreSettings();
    FinalizeOffset();
}

// The last selected shape supplies the path and the first one is the object to copy. Without an
// outline path the method returns before auto-save is stopped, so each stop has its matching
// start.
void ToolController::on_actionCopy_Along_Path_triggered()
{
    const QVector<Shape *> selection = docCtx.Core().Selection().Shapes();
    PathShape *path = selection.isEmpty() ? nullptr : selection.last()->OutlinePath();
    if (!path)
        return;
    autoSaveCtx.StopAutoSaveTimer();
    CopyAlongPathDialog dialog(Parent());
    dialog.SetObjectAndPath(selection.first(), path);
    // If runCopyAlongPathDialog is set it runs in place of the modal exec(), and its result is
    // treated the same way.
    const int result = runCopyAlongPathDialog ? runCopyAlongPathDialog(dialog) : dialog.exec();
    if (result == QDialog::Accepted) {
        dialog.builder.project = CurrentProject();
        dialog.builder.Commit(ProgramUndoStack());
    }
    autoSaveCtx.StartAutoSaveTimer();
}

// Offsets the selection by the preferences and returns true only if new shapes were added. With a
// distance of 2, outward runs one builder at +2, inward one at -2, and both ways runs -2 and then
// +2.
bool ToolController::FinalizeOffset()
{
    const Prefs *prefs = Prefs::Singleton();
    const QVector<Shape *> selection = docCtx.Core().Selection().Shapes();
    if (!prefs || !CurrentProject() || selection.isEmpty())
        return false;
    const int direction = prefs->OffsetDirection;
    const bool both = direction == Offset_BothWays;
    // Both ways: A grows inward, B outward.
    OffsetBuilder inward(direction == Offset_Outward ? prefs->OffsetDistance : -prefs->OffsetDistance,
                         prefs->OffsetCorners, selection);
    std::unique_ptr<OffsetBuilder> outward;
    if (both)
        outward = std::make_unique<OffsetBuilder>(prefs->OffsetDistance, prefs->OffsetCorners, selection);
    // A shape outside any array enters a null pointer. Free shapes alone give the set {null}, so
    // the results join no array; one array's shapes mixed with free ones give two entries, which
    // also means no array.
    std::set<ArrayShape *> arrays;
    for (Shape *s : selection)
        arrays.insert(s->arrayUser);
    QVector<Shape *> results;
    // The second pointer is null unless both ways was chosen, hence the check in the loop.
    for (OffsetBuilder *builder : {&inward, outward.get()}) {
        if (!builder)
            continue;
        builder->outerOnly = prefs->OffsetOuterOnly;
        builder->Run(false, prefs->OffsetOptimizeOutput);
        // A builder may end without a result, for instance when nothing is left of a shape.
        // Otherwise release() gives up the builder's ownership, since the shape must outlive it
        // and goes on to the undo step.
        if (builder->result)
            results << builder->result.release();
    }
    if (results.isEmpty())
        return false;
    // Only shapes all of one array give the new shapes to that array.
    ArrayShape *array = arrays.size() == 1 ? *arrays.begin() : nullptr;
    UndoStack &stack = ProgramUndoStack();
    {
        UndoGroupScope group(stack, tr("Offset shapes", "undo name for 'Offset Shapes'"));
        // The steps form one undo entry. The results are imported before they are selected, so the
        // selection refers to shapes that are already in the project.
        stack.Push(new UndoImportShape(results, tr("Offset", "undo name for 'Offset' single shape"), array));
        if (prefs->OffsetDeleteOriginals)
            stack.Push(new UndoDeleteShapes(selection, false));
        if (prefs->OffsetSelectOutput)
            stack.Push(new UndoChangeSelection(results));
    }
    return true;
}

// Maps pixel coordinates of the source image to the bitmap's place in the design. For half sizes
// 50 and 25 and an image of 200 x 50 pixels, the scale is 0.5 by 1 and the shift -50, -25: pixel
// (0, 0) lands on (-50, -25) and (200, 50) on (50, 25), before the bitmap's own transform.
XForm ToolController::TracedShapesTransform(const BitmapShape &bitmap)
{
    const float w = 2.0f * bitmap.halfWidth, h = 2.0f * bitmap.halfHeight;
    const int pw = bitmap.sourceImage ? bitmap.sourceImage->width() : 0;
    const int ph = bitmap.sourceImage ? bitmap.sourceImage->height() : 0;
    // Without an image, or with an empty one, there is no pixel size to divide by, so the bitmap's
    // placement is used alone.
    if (pw <= 0 || ph <= 0)
        return bitmap.xform;
    // Pixels to millimetres, pixel (0, 0) on the image's corner, then the bitmap's own
    // placement: the pixel scale is applied before the bitmap's turn, so that a rotated
    // bitmap with pixels that are not square keeps its outline.
    const XForm pixels(w / float(pw), 0, 0, h / float(ph), -0.5f * w, -0.5f * h);
    return XForm::Multiply(pixels, bitmap.xform);
}

// Puts the traced shapes into one group and adds it as a single undo entry. On false nothing has
// been touched: the shapes are not yet in a group and stay with the caller.
bool ToolController::CommitTrace(BitmapShape *bitmap, const QVector<Shape *> &traced, bool deleteBitmap)
{
    if (!bitmap || traced.isEmpty() || !CurrentProject())
        return false;
    auto *group = new GroupShape;
    // Looked up once, so all traced shapes land on the same layer, the current one and not the
    // bitmap's.
    CutSetting *layer = CurrentCutSetting(false);
    for (Shape *s : traced) {
        s->cutSetting = layer;
        group->AddChild(s, false);
    }
    // The transform is set on the group, so the children keep their pixel coordinates. The bounds
    // are updated after it because they depend on the children and their placement.
    group->SetXForm(TracedShapesTransform(*bitmap));
    group->UpdateBounds();
    UndoStack &stack = ProgramUndoStack();
    UndoGroupScope scope(stack, tr("Trace Bitmap", "undo name for 'Trace Bitmap'"));
    // The canvas's background capture is kept even when deleteBitmap is set.
    if (deleteBitmap && bitmap != canvasCtx.Canvas().BackgroundCapture())
        stack.Push(new UndoDeleteShapes(QVector<Shape *>{bitmap}, false));
    stack.Push(new UndoImportShape(group, tr("Trace Bitmap", "undo name for 'Trace Bitmap'"), nullptr));
    stack.Push(new UndoChangeSelection(static_cast<Shape *>(group)));
    return true;
}

// Gathers the values from two places: the layer holds the scan settings, the bitmap its own tone
// and enhancement. Without a layer the first set keeps the defaults of ImageAdjustment.
ImageAdjustment ToolController::ImageAdjustmentOf(BitmapShape &bitmap)
{
    ImageAdjustment a;
    if (const CutSetting *layer = bitmap.cutSetting) {
        a.interval = layer->PrimaryCopy().interval;
        a.dpi = layer->dpi;
        a.halftoneAngle = layer->halftoneAngle;
        a.cellsPerInch = layer->cellsPerInch;
        a.imageMode = layer->ditherMode;
        a.negative = layer->negative;
        a.linkPath = layer->LinkPath;
    }
    // The ids 3 to 7 must match those CommitImageAdjustment writes, or a value would be compared
    // with the wrong property.
    bitmap.GetFloatProperty(3, a.gamma);
    bitmap.GetFloatProperty(4, a.contrast);
    bitmap.GetFloatProperty(5, a.brightness);
    bitmap.GetIntProperty(6, a.enhanceRadius);
    bitmap.GetFloatProperty(7, a.enhanceAmount);
    return a;
}

// Compares the wanted values with the current ones and pushes a step only for what differs, all in
// one undo group. Returns whether anything was pushed. A bitmap without a layer is refused before
// any comparison, so its own properties stay as they are too.
bool ToolController::CommitImageAdjustment(BitmapShape *bitmap, const ImageAdjustment &a)
{
    if (!bitmap || !bitmap->cutSetting)
        return false;
    const ImageAdjustment now = ImageAdjustmentOf(*bitmap);
    UndoStack &stack = ProgramUndoStack();
    UndoGroupScope group(stack, tr("Adjust Image"));
    bool changed = false;
    CutSetting *layer = bitmap->cutSetting;
    if (a.interval != now.interval || a.dpi != now.dpi || a.halftoneAngle != now.halftoneAngle
        || a.cellsPerInch != now.cellsPerInch || a.imageMode != now.imageMode || a.negative != now.negative
        || a.linkPath != now.linkPath) {
        // The layer's image settings are shared by every bitmap on it: one replacement.
        CutSetting copy(*layer);
        // The values go into a copy, and the live layer is left to the undo step, which needs the
        // old state to be able to return to it.
        copy.Primary().interval = a.interval;
        copy.dpi = a.dpi;
        copy.halftoneAngle = a.halftoneAngle;
        copy.cellsPerInch = a.cellsPerInch;
        copy.ditherMode = a.imageMode;
        copy.negative = a.negative;
        copy.LinkPath = a.linkPath;
        stack.Push(new UndoReplaceCutSetting(layer, copy, true));
        changed = true;
    }
    // Pairs each float property's id with its wanted and current value. If only gamma goes from
    // 1.0 to 1.2, the loop pushes one step, for id 3. The comparison is exact, so even a tiny
    // difference counts as a change.
    const struct
    {
        int id;
        float wanted, current;
    } floats[] = {{3, a.gamma, now.gamma}, {4, a.contrast, now.contrast}, {5, a.brightness, now.brightness}};
    for (const auto &f : floats)
        if (f.wanted != f.current) {
            stack.Push(new UndoChangeShapeProperties(bitmap, f.id, TaggedValue::Float(f.wanted), true));
            changed = true;
        }
    // Kept out of the table above because the radius is an integer property and needs an Int
    // value.
    if (a.enhanceRadius != now.enhanceRadius) {
        stack.Push(new UndoChangeShapeProperties(bitmap, 6, TaggedValue::Int(a.enhanceRadius), true));
        changed = true;
    }
    if (a.enhanceAmount != now.enhanceAmount) {
        stack.Push(new UndoChangeShapeProperties(bitmap, 7, TaggedValue::Float(a.enhanceAmount), true));
        changed = true;
    }
    return changed;
}

// Works on the first selected shape only, and only if it is a bitmap. The dialog's values are
// copied into an ImageAdjustment and committed on acceptance; on any other result nothing is
// committed.
void ToolController::on_actionAdjust_Image_triggered()
{
    const QVector<Shape *> selection = docCtx.Core().Selection().Shapes();
    if (selection.isEmpty() || selection.first()->Type() != Shape::Type_Bitmap)
        return;
    // Checked before the dialog opens and before auto-save stops. The message is only a notice:
    // its answer is not used.
    const CutSetting *layer = selection.first()->cutSetting;
    if (layer && layer->passThrough) {
        AskYesNo(tr("Pass-through enabled"),
                 tr("The cut settings layer this used by this image has Pass-Through mode enabled\n"
                    "Please disable Pass-Through on the layer before adjusting the image."),
                 false, true);
        return;
    }
    auto *bitmap = static_cast<BitmapShape *>(selection.first());
    autoSaveCtx.StopAutoSaveTimer();
    AdjustImageDialog dialog(Parent());
    dialog.protocol = App().CurrentProtocol;
    dialog.SetBitmapShape(bitmap);
    const int result = runAdjustImageDialog ? runAdjustImageDialog(dialog) : dialog.exec();
    if (result == QDialog::Accepted) {
        const AdjustImageValues &v = dialog.values;
        ImageAdjustment a;
        a.interval = v.interval;
        a.dpi = v.dpi;
        a.halftoneAngle = v.halftoneAngle;
        a.cellsPerInch = v.cellsPerInch;
        a.imageMode = v.ditherMode;
        a.negative = v.negative;
        a.linkPath = v.linkPath;
        a.gamma = v.gamma;
        a.contrast = v.contrast;
        a.brightness = v.brightness;
        a.enhanceRadius = v.enhanceRadius;
        a.enhanceAmount = v.enhanceAmount;
        CommitImageAdjustment(bitmap, a);
    }
    // Reached for every dialog result, since nothing returns after the timer was stopped.
    autoSaveCtx.StartAutoSaveTimer();
}

// --- the window's side of the canvas tools ---

bool ToolController::ToolModeWithoutAction(int mode)
{
    // The selection tool, and tools other commands choose: the QR code tool, the node
    // highlight of the optimise dialog, two-point rotate, warp, deform, the shape maker, the
    // slot resizer overlay and the path tree view.
    switch (mode) {
    // SetToolMode ignores a mode that has neither a menu action nor an entry here, so a new tool
    // without an action has to be added to this list.
    case CanvasTool::Select:
    case CanvasTool::QrCode:
    case CanvasTool::NodeHighlight:
    case CanvasTool::TwoPointRotate:
    case CanvasTool::Warp:
    case CanvasTool::Deform:
    case CanvasTool::ShapeMaker:
    case CanvasTool::SlotResizer:
    case CanvasTool::PathTree:
        return true;
    default: return false;
    }
}

// The one place where the tool changes; menu actions and commands end up here. An unknown mode
// returns before any state is touched, so the current tool stays.
void ToolController::SetToolMode(EditWindow &canvas, int mode)
{
    QAction *action = ToolActionForMode(ctx.Form(), mode);
    if (!action && !ToolModeWithoutAction(mode))
        return;
    // The measure dialog belongs to the measure tool.
    if (toolMode == 19 && dialogCtx.ModelessDialog())
        dialogCtx.ModelessDialog()->done(0);
    // Set only after the check above, which needs the mode being left.
    toolMode = mode;
    // The position-laser tool gives way to the selection tool after 15 s (status tick).
    positionLaserTimeout = mode == 7 ? 15000 : 0;
    // The clock restarts for every mode. For tools other than the position laser this has no
    // effect, as their timeout of 0 never expires.
    positionLaserClock.start();
    canvas.SetTool(mode);
    // Must follow SetTool, because ToolChosen looks up the canvas's new tool to give it its slot
    // resizer.
    ToolChosen(canvas, mode);
    if (mode == CanvasTool::Measure)
        measureCtx.OpenMeasureDialog();
    // This context and the edit one are optional; without them the tool still changes and only the
    // button or clipboard refresh is left out.
    if (servicesCtx)
        servicesCtx->UpdateToolButtons();
    if (editCtx)
        editCtx->UpdateClipboardActions();
}

void ToolController::SetToolMode(int mode)
{
    SetToolMode(canvasCtx.Canvas(), mode);
}

// All these actions share one slot, which tells them apart by their sender. An action added here
// therefore also needs a mode in ToolModeOfAction.
void ToolController::ConnectModeActions()
{
    Ui_MainWindow &form = ctx.Form();
    for (QAction *a : {form.actionSelect, form.actionDraw_Lines, form.actionRectangle,
                       form.actionEllipse, form.actionPolygon, form.actionEditText,
                       form.actionPosition_Laser, form.actionRound_Corners,
                       form.actionPan_Drag_View, form.actionEditNodes, form.actionStart_Points,
                       form.actionAddTabs, form.actionMeasure})
        connect(a, &QAction::triggered, this, &ToolController::ToolActionTriggered);
}

void ToolController::ToolActionTriggered()
{
    // A mode of 0 counts as no tool and leaves the current one in place.
    if (const int mode = ToolModeOfAction(ctx.Form(), qobject_cast<QAction *>(sender())))
        SetToolMode(mode);
}

// The limit itself does not count yet: with a timeout of 15000 the tool expires at 15001 ms idle.
// A timeout of 0 means there is no limit.
bool ToolController::PositionLaserExpired() const
{
    return positionLaserTimeout > 0 && PositionLaserIdle() > positionLaserTimeout;
}

void ToolController::RestartPositionLaserTimeout()
{
    positionLaserClock.start();
}

qint64 ToolController::PositionLaserIdle() const
{
    // A clock that was never started has no valid elapsed time, so it counts as not idle.
    return positionLaserClock.isValid() ? positionLaserClock.elapsed() : 0;
}

// Gives the slot resizer overlay the matches it works on; for any other tool it drops the
// controller's own resizer.
void ToolController::ToolChosen(EditWindow &canvas, int mode)
{
    if (mode != CanvasTool::SlotResizer) {
        slotResizer.reset(); // no shapes kept for an overlay that is gone
        return;
    }
    auto *overlay = dynamic_cast<SlotResizerTool *>(canvas.Tool());
    if (!overlay)
        return;
    // An open dialog's resizer takes precedence, so that the canvas and the dialog work on the
    // same matches and not on two separate sets.
    if (SlotResizer *dialogSlotResizer = propertiesCtx.DialogSlotResizer()) {
        overlay->SetResizer(dialogSlotResizer); // the open dialog's matches
        return;
    }
    if (!slotResizer)
        slotResizer = std::make_shared<SlotResizer>();
    // The shapes are taken from the selection at this moment and matched by Update() before the
    // overlay gets them. The overlay receives a plain pointer, so slotResizer has to live as long
    // as the overlay uses it.
    slotResizer->SetShapes(docCtx.Core().Selection().Shapes());
    slotResizer->Update();
    overlay->SetResizer(slotResizer.get());
}

// Adds the radius label and field to the boolean tools bar. Without that bar nothing is created,
// which is why the radius methods below check sbRadius.
void ToolController::SetupFilletRadius()
{
    QToolBar *bar = ctx.Form().tbBoolTools;
    if (!bar)
        return;
    lblRadius = new QLabel(tr("Radius:"), bar);
    lblRadius->setObjectName(QStringLiteral("lblRadius"));
    sbRadius = new QNumEntry(bar);
    sbRadius->setObjectName(QStringLiteral("sbRadius"));
    sbRadius->setAlignment(Qt::AlignCenter);
    // The last argument names the unit set, the same 0 and 1 that UpdateFilletRadiusUnits chooses
    // between, so the field has limits ready for either unit.
    sbRadius->SetRange(-1000, 1000, 1, 1, 0);
    sbRadius->SetRange(-40, 40, 0.125f, 3, 1);
    // A tool bar shows and hides an added widget through the action addWidget returns, so the
    // actions are kept for SetToolPanelsValue.
    radiusActions[0] = bar->addWidget(lblRadius);
    radiusActions[1] = bar->addWidget(sbRadius);
    UpdateFilletRadiusUnits();
    // The units are set before this first value, and the two widgets start out hidden.
    SetFilletRadius(10.0f);
    SetToolPanelsValue(false);
}

QList<QWidget *> ToolController::FilletRadiusWidgets() const
{
    return {lblRadius, sbRadius};
}

// To be called again when the display unit changes: 0 selects the metric set and 1 the other.
void ToolController::UpdateFilletRadiusUnits()
{
    if (!sbRadius)
        return;
    SetSpinBoxUnits(sbRadius, DisplayUnitsMetricDistance() ? 0 : 1);
}

// Gives 0 while there is no field, which a caller can't tell from a radius of 0.
float ToolController::FilletRadius()
{
    return sbRadius ? sbRadius->ValueInUnits() : 0.0f;
}

void ToolController::SetFilletRadius(float millimetres)
{
    // The 0 marks the value as metric whatever unit the field displays.
    if (sbRadius)
        sbRadius->SetValueInUnits(millimetres, 0);
}

void ToolController::SetToolPanelsValue(bool shown)
{
    // Recorded even when the actions don't exist, so the flag always holds the last request.
    filletRadiusShown = shown;
    for (QAction *a : radiusActions)
        if (a)
            a->setVisible(shown);
}
