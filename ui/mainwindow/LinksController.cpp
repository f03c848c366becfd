// Linking shapes: crop paths of images, paths of texts, and the backup paths of texts.
#include "ui/mainwindow/LinksController.h"

#include "core/shapes/BitmapShape.h"
#include "core/shapes/Shape.h"
#include "core/shapes/TextShape.h"
#include "core/undo/UndoBitmapCrop.h"
#include "core/undo/UndoBitmapFlatten.h"
#include "core/undo/UndoStack.h"
#include "core/undo/UndoTextPath.h"
#include "core/document/MainWindowCore.h"
#include "ui/mainwindow/MainForm.h"
#include "ui/mainwindow/SelectionLinks.h"

#include <QAction>

namespace {

// The pair at the ends of the selection whose one end has the type: (that end, the other).
bool PickPair(const QVector<Shape *> &selection, int type, Shape *&typed, Shape *&other)
{
    // Only the two ends count; shapes between them are ignored. The last shape is tested first, so
    // with two texts A, B the result is typed = B and other = A. A single shape is both ends and
    // gets paired with itself, which callers must rule out. On false the outputs stay untouched.
    if (selection.isEmpty())
        return false;
    Shape *first = selection.first();
    Shape *last = selection.last();
    if (last->Type() == type) {
        typed = last;
        other = first;
    } else if (first->Type() == type) {
        typed = first;
        other = last;
    } else {
        return false;
    }
    return true;
}

} // namespace

// Meant to run once: a second call would connect each action again, and one trigger would then run
// its slot twice.
void LinksController::Connect()
{
    Ui_MainWindow &f = ctx.Form();
    connect(f.actionApply_Crop_Path_to_Image, &QAction::triggered, this,
            &LinksController::on_actionApply_Crop_Path_to_Image_triggered);
    connect(f.actionApply_Path_to_Text, &QAction::triggered, this,
            &LinksController::on_actionApply_Path_to_Text_triggered);
    connect(f.actionFlatten_Image_Crop, &QAction::triggered, this,
            &LinksController::on_actionFlatten_Image_Crop_triggered);
    connect(f.actionRemove_Crop_from_Image, &QAction::triggered, this,
            &LinksController::on_actionRemove_Crop_from_Image_triggered);
    connect(f.actionRemove_Backup_Path, &QAction::triggered, this,
            &LinksController::on_actionRemove_Backup_Path_triggered);
}

void LinksController::on_actionApply_Crop_Path_to_Image_triggered()
{
    Shape *image = nullptr, *crop = nullptr;
    if (!PickPair(docCtx.Core().Selection().Shapes(), Shape::Type_Bitmap, image, crop))
        return;
    // Refusing a bitmap as the crop also turns away a lone selected image, which PickPair pairs
    // with itself.
    if (crop->Type() == Shape::Type_Bitmap || crop->Type() == Shape::Type_QrCode)
        return;
    // The cast relies on PickPair having matched Type_Bitmap for this shape.
    ProgramUndoStack().Push(new UndoApplyCropToImage(static_cast<BitmapShape *>(image), crop));
}

void LinksController::on_actionApply_Path_to_Text_triggered()
{
    Shape *text = nullptr, *path = nullptr;
    if (!PickPair(docCtx.Core().Selection().Shapes(), Shape::Type_Text, text, path))
        return;
    // Refusing a text as the path covers both a lone text paired with itself and a selection with
    // texts at both ends.
    const int type = path->Type();
    if (type == Shape::Type_Bitmap || type == Shape::Type_Group || type == Shape::Type_Text)
        return;
    ProgramUndoStack().Push(new UndoApplyPathToText(static_cast<TextShape *>(text), path));
}

void LinksController::on_actionFlatten_Image_Crop_triggered()
{
    // A null from SelectedCroppedImage means there is nothing to flatten, and no undo step is
    // made.
    if (auto *image = static_cast<BitmapShape *>(SelectedCroppedImage(docCtx.Core().Selection().Shapes())))
        ProgramUndoStack().Push(new UndoFlattenImageCrop(image));
}

void LinksController::on_actionRemove_Crop_from_Image_triggered()
{
    // The node is given the mask the image has at this moment, together with the image.
    if (auto *image = static_cast<BitmapShape *>(SelectedCroppedImage(docCtx.Core().Selection().Shapes())))
        ProgramUndoStack().Push(new UndoRemoveCropFromImage(image, image->mask));
}

void LinksController::on_actionRemove_Backup_Path_triggered()
{
    UndoStack &stack = ProgramUndoStack();
    // The scope stays open until the function returns, so the removals from several texts form one
    // undo group.
    UndoGroupScope group(stack, QStringLiteral("Convert to Text"));
    // The type is tested before the cast to TextShape. Of three selected texts with two backup
    // paths, two nodes are pushed and the third text is skipped.
    for (Shape *s : docCtx.Core().Selection().Shapes())
        if (s->Type() == Shape::Type_Text && static_cast<TextShape *>(s)->backupPath)
            stack.Push(new UndoRemoveBackupPath(static_cast<TextShape *>(s)));
}
