// Converting the selection into the cut paths the laser follows or into one bitmap, and
// tracing a bitmap into paths.
#include "ui/mainwindow/ConvertController.h"

#include "CoreGui/laser/Protocol.h"
#include "CoreGui/laser/ProtocolMsgCallback.h"
#include "core/base/WorkArea.h"
#include "core/device/DeviceProfile.h"
#include "core/document/MainWindowCore.h"
#include "core/document/CurrentProject.h"
#include "core/document/CutSetting.h"
#include "core/document/LayerInfo.h"
#include "core/document/LayerTables.h"
#include "core/document/Project.h"
#include "core/prefs/Prefs.h"
#include "core/shapes/ArrayShape.h"
#include "core/shapes/BitmapShape.h"
#include "core/shapes/GroupShape.h"
#include "core/shapes/Shape.h"
#include "core/state/AppState.h"
#include "core/undo/UndoAddShapes.h"
#include "core/undo/UndoDeleteShapes.h"
#include "core/undo/UndoSelection.h"
#include "core/undo/UndoStack.h"
#include "geometry/raster/ShapeBitmapRenderer.h"
#include "jobs/CutBuilder.h"
#include "jobs/CutPlan.h"
#include "jobs/JobProtocolInfo.h"
#include "ui/design/ConvertToBitmapDialog.h"
#include "ui/design/TraceImageDialog.h"
#include "ui/mainwindow/MainForm.h"

#include <QAction>
#include <QCheckBox>
#include <QDebug>
#include <QMainWindow>
#include <QSet>

#include <memory>

void ConvertController::Connect()
{
    Ui_MainWindow &f = ctx.Form();
    connect(f.actionConvert_to_cut, &QAction::triggered, this,
            &ConvertController::on_actionConvert_to_cut_triggered);
    connect(f.actionConvert_to_Bitmap, &QAction::triggered, this,
            &ConvertController::on_actionConvert_to_Bitmap_triggered);
    connect(f.actionTrace_Image, &QAction::triggered, this,
            &ConvertController::on_actionTrace_Image_triggered);
}

void ConvertController::on_actionConvert_to_cut_triggered()
{
    Project *project = CurrentProject();
    Protocol *protocol = App().CurrentProtocol;
    const QVector<Shape *> shapes = docCtx.Core().Selection().Shapes();
    if (!project || shapes.isEmpty())
        return;
    // The cut paths depend on the machine: without one there is nothing to build for.
    if (!protocol) {
        statusCtx.SetStatusText(tr("Select a device to convert shapes into its cut paths"), true);
        return;
    }
    Rect2 bounds;
    boundsCtx.ProjectOutputBounds(bounds);
    Prefs *prefs = Prefs::Singleton();
    const Point2 anchor = prefs ? prefs->AnchorPoint(bounds.x, bounds.y, bounds.width, bounds.height) : bounds.Centre();

    CutPlan plan;
    if (ctx.Form().cbOptimize->isChecked()) {
        plan.SetOption(CutPlan::OptimizeOrder, true);
        plan.SetOption(CutPlan::InnerToOuter, true);
        plan.SetOption(CutPlan::RemoveOverlaps, project->optimization.removeOverlaps);
    }
    DeviceProfile *device = App().CurrentDeviceProfile;
    if (!protocol->IgnoresFastPausing() && device) {
        bool fastPausing = true;
        device->GetBool("FastPausing", fastPausing);
        if (fastPausing)
            plan.fastPauseInterval = 0.1f;
    }
    JobProtocolInfo info = device ? JobProtocolInfo::FromProfile(*device) : JobProtocolInfo();
    info.isGCode = info.isGCode || protocol->IsGCodeProtocol();
    info.supportsPowerScale = protocol->SupportsPowerScale();
    info.ignoresFastPausing = protocol->IgnoresFastPausing();
    JobBuildContext context;
    context.protocol = &info;
    context.profile = device;
    context.optimization = &project->optimization;
    context.prefs = prefs;
    context.project = project;
    context.tolerance = OutputTolerance();
    context.workSize = ProgramWorkArea().SizeB();
    context.mirrorX = prefs && prefs->MirrorX;
    context.mirrorY = prefs && prefs->MirrorY;
    QString error;
    const bool built = CutBuilder::Build(plan, shapes, anchor, context, jobCtx.OutputTransform(), &error);
    if (plan.cancelled || !built) {
        if (!error.isEmpty())
            statusCtx.PostMessage(error, ProtocolMsgCallback::StatusLine);
        return;
    }
    auto group = std::make_unique<GroupShape>();
    for (Shape *&s : plan.output) {
        Shape *taken = s;
        s = nullptr;
        if (!taken)
            continue;
        const LayerInfo *layer = taken->cutSetting ? taken->cutSetting->layer : nullptr;
        taken->cutSetting = CutSettingForLayer(layer ? qMax(layer->index, 0) : 0, false);
        group->AddChild(taken, false);
    }
    plan.output.clear();
    if (group->CountDeep() == 0)
        return;
    ProgramUndoStack().Push(new UndoImportShape(group.release(), QStringLiteral("Cut Path"), nullptr));
}

void ConvertController::UnlockShapes(const QVector<Shape *> &shapes, bool ownGroup)
{
    UndoStack &stack = ProgramUndoStack();
    if (ownGroup)
        stack.BeginGroup(), stack.SetGroupText(QStringLiteral("Unlock Shapes"));
    std::function<void(Shape *)> unlock = [&](Shape *s) {
        if (s->IsLocked() || s->IsGroup())
            stack.Push(new UndoChangeShapeProperties(s, 2, TaggedValue::Int(0), true));
        if (s->IsGroup())
            for (Shape *c = static_cast<GroupShape *>(s)->FirstChild(); c; c = GroupShape::NextSibling(c))
                unlock(c);
    };
    for (Shape *s : shapes)
        unlock(s);
    if (ownGroup)
        stack.EndGroup();
}

void ConvertController::on_actionConvert_to_Bitmap_triggered()
{
    const QVector<Shape *> selection = docCtx.Core().Selection().Shapes();
    if (selection.isEmpty())
        return;
    // The render list: each virtual array right after its first selected source.
    QVector<Shape *> render;
    QSet<ArrayShape *> arrays;
    for (Shape *s : selection) {
        if (!render.contains(s))
            render.push_back(s);
        if (s->arrayUser && !arrays.contains(s->arrayUser) && !selection.contains(s->arrayUser)) {
            arrays.insert(s->arrayUser);
            render.push_back(s->arrayUser);
        }
    }
    const LayerInfo *layer = CurrentLayerEntry();
    const Prefs *prefs = Prefs::Singleton();
    ShapeBitmapRenderer renderer;
    renderer.resolution = 254;
    renderer.renderMode = prefs && prefs->FilledView ? ShapeBitmapRenderer::UseCuts
                                                     : ShapeBitmapRenderer::NoFill;
    autoSaveCtx.StopAutoSaveTimer();
    const bool accepted = convertToBitmapDialog ? convertToBitmapDialog(renderer, render)
                                                : RunConvertToBitmapDialog(renderer, render);
    if (accepted) {
        BitmapShape *bitmap = ConvertShapesToBitmap(renderer, render, layer ? layer->index : -1);
        if (!bitmap) {
            qWarning().noquote() << "Error generating bitmap, see log." << renderer.LastError();
        } else {
            UndoStack &stack = ProgramUndoStack();
            UndoGroupScope group(stack, QStringLiteral("Convert shapes to bitmap"));
            UnlockShapes(render, false);
            stack.Push(new UndoAddNewShapes(bitmap, nullptr));
            stack.Push(new UndoDeleteShapes(selection, false));
        }
    }
    autoSaveCtx.StartAutoSaveTimer();
}

void ConvertController::on_actionTrace_Image_triggered()
{
    const QVector<Shape *> selection = docCtx.Core().Selection().Shapes();
    if (selection.isEmpty() || selection.first()->Type() != Shape::Type_Bitmap)
        return;
    auto *bitmap = static_cast<BitmapShape *>(selection.first());
    autoSaveCtx.StopAutoSaveTimer();
    TraceImageDialog dialog(Parent());
    dialog.setWindowFlags((dialog.windowFlags() & ~Qt::WindowType_Mask) | Qt::Window);
    dialog.source = bitmap;
    if (dialog.exec() == QDialog::Accepted && !toolCtx.CommitTrace(bitmap, dialog.results, dialog.deleteImage))
        qDeleteAll(dialog.results);
    autoSaveCtx.StartAutoSaveTimer();
}

bool ConvertController::RunConvertToBitmapDialog(ShapeBitmapRenderer &settings, const QVector<Shape *> &shapes)
{
    ConvertToBitmapDialog dialog(Parent());
    dialog.Setup(&settings, shapes);
    return dialog.exec() == QDialog::Accepted;
}
