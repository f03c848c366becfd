#pragma once

#include "ui/layers/CutSettingEditFormCommon.h"

// The form of the layer settings editor for every device that is not a galvo: the standard
// rows of the field table in the speed and power grid, the line and fill tab pages and the
// image page (CutSettingEditForm.cpp lays them out).
class Ui_CutSettingEdit : public CutSettingEditFormCommon
{
public:
    Ui_CutSettingEdit() : CutSettingEditFormCommon(EditorForm::Standard) {}
};
