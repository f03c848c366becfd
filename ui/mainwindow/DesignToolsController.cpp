// Grid and circular arrays, array membership, QR codes and the variable text dock.
#include "ui/mainwindow/DesignToolsController.h"

#include "core/document/CurrentProject.h"
#include "core/document/MainWindowCore.h"
#include "core/document/Project.h"
#include "core/prefs/Prefs.h"
#include "core/shapes/ArraySelection.h"
#include "core/shapes/ArrayShape.h"
#include "core/shapes/QrCodeShape.h"
#include "core/undo/UndoAddShapes.h"
#include "core/undo/UndoArray.h"
#include "core/undo/UndoDeleteShapes.h"
#include "core/undo/UndoGroupShapes.h"
#include "core/undo/UndoSelection.h"
#include "core/undo/UndoStack.h"
#include "ui/canvas/CanvasToolModes.h"
#include "ui/canvas/tools/DrawingTools.h"
#include "ui/design/GridArrayDialog.h"
#include "ui/design/QrCodeWidget.h"
#include "ui/design/RadialArrayDialog.h"
#include "ui/design/VariableTextWidget.h"
#include "ui/mainwindow/JobGate.h"
#include "ui/mainwindow/MainForm.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QPointer>

#include <utility>

namespace {

// The QR code tool's dialog on a new code: the window's QR code dialog.
DesignToolsController *gDesignTools = nullptr;

bool RunQrToolDialog(QrCodeShape &shape, QrCodeEntry &entry)
{
    DesignToolsController *tools = gDesignTools;
    if (!tools)
        return false;
    QrCodeWidget dialog(&tools->Window());
    dialog.SetShape(&shape);
    if (!tools->RunQrDialog(dialog))
        return false;
    entry.content = dialog.newPayload;
    entry.variable = dialog.newVariable;
    entry.variableOffset = dialog.newOffset;
    entry.errorCorrection = dialog.newLevel;
    return true;
}

struct ArrayChoice
{
    bool inArray = false, mixed = false, arrayOnly = false;
    ArrayShape *array = nullptr;
    QVector<Shape *> shapes;
};

ArrayChoice Classify(const QVector<Shape *> &selection)
{
    ArrayChoice c;
    c.shapes = ClassifyArraySelection(selection, c.inArray, c.mixed, c.arrayOnly, c.array);
    return c;
}

} // namespace

DesignToolsController::DesignToolsController(WindowFrame &frame, WindowDocument &document,
                                             WindowTools &tools, WindowDialogs &dialogs,
                                             WindowPanels &panels, WindowLaserDock &laserDock)
    : WindowController(frame), docCtx(document), toolCtx(tools), dialogCtx(dialogs),
      panelCtx(panels), laserDockCtx(laserDock)
{
    gDesignTools = this;
}

DesignToolsController::~DesignToolsController()
{
    if (gDesignTools == this)
        gDesignTools = nullptr;
}

QMainWindow &DesignToolsController::Window() const
{
    return ctx.Window();
}

void DesignToolsController::Connect()
{
    QrCodeTool::SetDialog(&RunQrToolDialog);
    Ui_MainWindow &f = ctx.Form();
    const std::pair<QAction *, void (DesignToolsController::*)()> actions[] = {
        {f.actionGrid_Array, &DesignToolsController::on_actionGrid_Array_triggered},
        {f.actionCircularArray, &DesignToolsController::on_actionCircularArray_triggered},
        {f.actionEdit_Array, &DesignToolsController::on_actionEdit_Array_triggered},
        {f.actionAdd_To_Array, &DesignToolsController::on_actionAdd_To_Array_triggered},
        {f.actionRemove_From_Array, &DesignToolsController::on_actionRemove_From_Array_triggered},
        {f.actionDuplicate_Array, &DesignToolsController::on_actionDuplicate_Array_triggered},
        {f.actionExit_Array, &DesignToolsController::on_actionExit_Array_triggered},
        {f.actionEdit_QR_Code, &DesignToolsController::on_actionEdit_QR_Code_triggered},
        {f.actionCreate_QrCode, &DesignToolsController::on_actionCreate_QrCode_triggered},
    };
    for (const auto &a : actions)
        connect(a.first, &QAction::triggered, this, a.second);
}

int DesignToolsController::RunQrDialog(QrCodeWidget &dialog)
{
    return runQrDialog ? runQrDialog(dialog) : dialog.exec();
}

void DesignToolsController::on_actionGrid_Array_triggered()
{
    if (Classify(docCtx.Core().Selection().Shapes()).inArray) {
        EditSelectedArray();
        return;
    }
    QPointer<GridArrayDialog> dialog = new GridArrayDialog(Parent(), true, nullptr, docCtx.Core().Selection().Shapes());
    dialogCtx.OpenToolDialog(dialog, CanvasTool::ViewDrag, false, dialogCtx.ToolDialogKeeps(false),
                   [this, dialog](int result) { actionGrid_Array_closed(dialog, result); });
}

void DesignToolsController::EditSelectedArray()
{
    MainWindowCore &core = docCtx.Core();
    const ArrayChoice choice = Classify(core.Selection().Shapes());
    ArrayShape *array = choice.array;
    if (!choice.inArray || !array)
        return;
    if (makeGridArrayDialog) {
        dialogCtx.OpenToolDialog(makeGridArrayDialog(Parent(), array), CanvasTool::ViewDrag, false,
                                 dialogCtx.ToolDialogKeeps(false), nullptr);
        return;
    }
    QPointer<GridArrayDialog> dialog = new GridArrayDialog(Parent(), true, array, core.Selection().Shapes());
    dialogCtx.OpenToolDialog(dialog, CanvasTool::ViewDrag, false, dialogCtx.ToolDialogKeeps(false),
                             [this, dialog](int result) { actionGrid_Array_closed(dialog, result); });
}

void DesignToolsController::actionGrid_Array_closed(GridArrayDialog *dialog, int result)
{
    if (!dialog)
        return;
    UndoStack &stack = ProgramUndoStack();
    ArrayShape *array = dialog->array;
    if (!result) {
        dialog->on_GridArrayDialog_cancelled();
        if (dialog->editing && array)
            ApplyArraySettings(array, dialog->savedSettings);
        dialog->DiscardPreview();
        return;
    }
    if (dialog->virtualMode) {
        if (!array)
            return;
        const bool single = array->builder.columns == 1 && array->builder.rows == 1;
        if (single || array->sources.isEmpty()) {
            dialog->on_GridArrayDialog_cancelled();
            if (dialog->editing) {
                // A 1x1 array is no array: the edit takes it away.
                ApplyArraySettings(array, dialog->savedSettings);
                stack.Push(new UndoEditArray(array, array->sources, true));
            }
            dialog->DiscardWorkingArray();
            return;
        }
        if (!dialog->editing) {
            dialog->on_GridArrayDialog_cancelled();
            ArrayShape *taken = dialog->ReleaseWorkingArray(true);
            if (const Prefs *prefs = Prefs::Singleton()) {
                taken->mirrorX = prefs->MirrorX;
                taken->mirrorY = prefs->MirrorY;
            }
            // One command: the step carries its name rather than the group's.
            auto *create = new UndoEditArray(taken);
            create->name = tr("Create Grid Array");
            UndoGroupScope group(stack, create->name);
            stack.Push(create);
            return;
        }
        const ArraySettings edited = GridArrayBuilder::CopySettings(array->builder);
        ApplyArraySettings(array, dialog->savedSettings);
        UndoGroupScope group(stack, tr("Edit Grid Array"));
        stack.Push(new UndoEditArray(array, edited));
        return;
    }
    // Real copies: the preview copies leave the project and come back through undo.
    Project *project = CurrentProject();
    std::vector<Shape *> copies = dialog->flatSettings.TakeCopies();
    if (project)
        for (Shape *copy : copies)
            project->RemoveShape(copy, true);
    const std::vector<Shape *> sources = dialog->flatSettings.sources;
    if (dialog->editing && array)
        ApplyArraySettings(array, dialog->savedSettings);
    dialog->DiscardWorkingArray();
    if (copies.empty() && !dialog->editing)
        return;
    const QString name = tr("Create Grid Array");
    UndoGroupScope group(stack, dialog->editing ? tr("Edit and Flatten Grid Array") : name);
    if (dialog->editing && dialog->editedArray)
        stack.Push(new UndoDeleteShapes(dialog->editedArray));
    QVector<Shape *> made(copies.begin(), copies.end());
    if (!made.isEmpty())
        stack.Push(new UndoImportShape(made, name, nullptr));
    const Prefs *prefs = Prefs::Singleton();
    const bool select = prefs && prefs->GridArray_SelectResults;
    const bool groupResults = prefs && prefs->GridArray_GroupResults;
    if (select || groupResults) {
        QVector<Shape *> list(sources.begin(), sources.end());
        list += made;
        stack.Push(new UndoChangeSelection(list));
        if (groupResults && list.size() > 1)
            stack.Push(new UndoGroupShapes(list));
    }
}

void DesignToolsController::on_actionCircularArray_triggered()
{
    if (Classify(docCtx.Core().Selection().Shapes()).inArray) {
        EditSelectedArray();
        return;
    }
    QPointer<RadialArrayDialog> dialog = new RadialArrayDialog(Parent(), docCtx.Core().Selection().Shapes());
    dialogCtx.OpenToolDialog(dialog, CanvasTool::ViewDrag, false, dialogCtx.ToolDialogKeeps(false),
                   [this, dialog](int result) { actionCircularArray_closed(dialog, result); });
}

void DesignToolsController::actionCircularArray_closed(RadialArrayDialog *dialog, int result)
{
    if (!dialog || !result)
        return;
    const Prefs *prefs = Prefs::Singleton();
    dialog->builder.project = CurrentProject();
    dialog->builder.Commit(prefs && prefs->RadialArray_SelectResults,
                           prefs && prefs->RadialArray_GroupResults);
}

void DesignToolsController::on_actionEdit_Array_triggered()
{
    EditSelectedArray();
}

void DesignToolsController::on_actionAdd_To_Array_triggered()
{
    const ArrayChoice c = Classify(docCtx.Core().Selection().Shapes());
    if (c.mixed && c.array && !c.shapes.isEmpty())
        ProgramUndoStack().Push(new UndoEditArray(c.array, c.shapes, false));
}

void DesignToolsController::on_actionRemove_From_Array_triggered()
{
    const ArrayChoice c = Classify(docCtx.Core().Selection().Shapes());
    if (c.arrayOnly && c.array && !c.shapes.isEmpty())
        ProgramUndoStack().Push(new UndoEditArray(c.array, c.shapes, true));
}

void DesignToolsController::on_actionDuplicate_Array_triggered()
{
    const ArrayChoice c = Classify(docCtx.Core().Selection().Shapes());
    if (c.arrayOnly && c.array)
        ProgramUndoStack().Push(new UndoDuplicateArray(c.array));
}

void DesignToolsController::on_actionExit_Array_triggered()
{
    const ArrayChoice c = Classify(docCtx.Core().Selection().Shapes());
    if (c.inArray && c.array)
        ProgramUndoStack().Push(new UndoEditArray(c.array, c.array->sources, true));
}

void DesignToolsController::on_actionEdit_QR_Code_triggered()
{
    const QVector<Shape *> selection = docCtx.Core().Selection().Shapes();
    if (selection.size() != 1 || selection.first()->Type() != Shape::Type_QrCode)
        return;
    auto *code = static_cast<QrCodeShape *>(selection.first());
    QrCodeWidget dialog(Parent());
    dialog.SetShape(code);
    if (RunQrDialog(dialog) && dialog.HasChanges())
        ProgramUndoStack().Push(new UndoChangeQrSettings(code, dialog.newPayload, dialog.newVariable,
                                                         dialog.newOffset, dialog.newLevel));
}

void DesignToolsController::on_actionCreate_QrCode_triggered()
{
    toolCtx.SetToolMode(CanvasTool::QrCode);
}

void DesignToolsController::SetupDesignTools()
{
    variableTextPanel = new VariableTextWidget(Parent());
    ctx.Window().addDockWidget(Qt::RightDockWidgetArea, variableTextPanel);
    variableTextPanel->hide();
    panelCtx.RegisterDockState(QStringLiteral("DockState_VariableText"), variableTextPanel);
    variableTextPanel->UpdateControls();
    laserDockCtx.Jobs().variableTextAdvanced = [this] { variableTextPanel->UpdateControls(); };
}
