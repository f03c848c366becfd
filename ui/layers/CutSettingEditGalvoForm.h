#pragma once

#include "ui/layers/CutSettingEditFormCommon.h"

// The form of the galvo layer settings editor: the galvo rows of the field table in a speed
// and power block, single-grid line, fill and image pages and a page of galvo timing values
// (CutSettingEditGalvoForm.cpp lays them out).
class Ui_CutSettingEditGalvo : public CutSettingEditFormCommon
{
public:
    Ui_CutSettingEditGalvo() : CutSettingEditFormCommon(EditorForm::Galvo) {}
};
