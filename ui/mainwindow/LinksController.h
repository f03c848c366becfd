#pragma once

#include "ui/mainwindow/WindowController.h"
#include "ui/mainwindow/context/WindowDocument.h"

// Linking shapes: crop paths of images, paths of texts, and the backup paths of texts.
class LinksController : public WindowController
{
    Q_DECLARE_TR_FUNCTIONS(MainWindow)
    // The window's parts it reaches besides the frame (ctx).
    WindowDocument &docCtx;

public:
    LinksController(WindowFrame &frame, WindowDocument &document)
        : WindowController(frame), docCtx(document)
    {
    }

    // Connects the form's link actions.
    void Connect();

    void on_actionApply_Crop_Path_to_Image_triggered();
    void on_actionApply_Path_to_Text_triggered();
    void on_actionFlatten_Image_Crop_triggered();
    void on_actionRemove_Crop_from_Image_triggered();
    void on_actionRemove_Backup_Path_triggered();
};
