// Tracing a bitmap into paths and the dialog of the conversion to a bitmap.
#include "ui/mainwindow/MainWindow.h"

#include "core/shapes/BitmapShape.h"
#include "ui/design/ConvertToBitmapDialog.h"
#include "ui/design/TraceImageDialog.h"

void MainWindow::on_actionTrace_Image_triggered()
{
    const QVector<Shape *> selection = core.Selection().Shapes();
    if (selection.isEmpty() || selection.first()->Type() != Shape::Type_Bitmap)
        return;
    auto *bitmap = static_cast<BitmapShape *>(selection.first());
    // The dialog runs its own event loop, in which the autosave timer could fire in the middle of
    // a trace. Every path from here must reach StartAutoSaveTimer; the early return above comes
    // before the stop.
    StopAutoSaveTimer();
    TraceImageDialog dialog(this);
    // Swaps only the window type bits for a normal window and keeps the other flags.
    dialog.setWindowFlags((dialog.windowFlags() & ~Qt::WindowType_Mask) | Qt::Window);
    dialog.source = bitmap;
    // A successful CommitTrace keeps the result shapes; when it refuses them, they are deleted
    // here.
    if (dialog.exec() == QDialog::Accepted && !CommitTrace(bitmap, dialog.results, dialog.deleteImage))
        qDeleteAll(dialog.results);
    StartAutoSaveTimer();
}

// The dialog works on the caller's settings through the pointer; true means it was accepted.
bool MainWindow::RunConvertToBitmapDialog(ShapeBitmapRenderer &settings, const QVector<Shape *> &shapes)
{
    ConvertToBitmapDialog dialog(this);
    dialog.Setup(&settings, shapes);
    return dialog.exec() == QDialog::Accepted;
}
