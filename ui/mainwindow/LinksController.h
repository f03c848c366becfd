#pragma once

#include "ui/mainwindow/WindowController.h"

// Linking shapes: crop paths of images, paths of texts, and the backup paths of texts.
class LinksController : public WindowController
{
public:
    explicit LinksController(WindowContext &context) : WindowController(context) {}

    // Connects the form's link actions.
    void Connect();

    void on_actionApply_Crop_Path_to_Image_triggered();
    void on_actionApply_Path_to_Text_triggered();
    void on_actionFlatten_Image_Crop_triggered();
    void on_actionRemove_Crop_from_Image_triggered();
    void on_actionRemove_Backup_Path_triggered();
};
