#pragma once

#include "ui/layers/CutSettingEditFormCommon.h"

// The form of the layer settings editor for every device that is not a galvo: the shared
// header, the speed and power grid, the line, fill and image pages and the button row. Its
// fields are the standard rows of the field table.
class Ui_CutSettingEdit : public CutSettingEditFormCommon
{
public:
    Ui_CutSettingEdit() : CutSettingEditFormCommon(EditorForm::Standard) {}
    // Builds the widget tree on the dialog, sets the texts and connects the slots by name.
    void setupUi(QDialog *dialog);
    void retranslateUi(QDialog *dialog) override;

private:
    void BuildTop(QDialog *dialog, QVBoxLayout *column) override;
    void BuildPages(QDialog *dialog) override;
    void ShowFirstPages() override;
    void BuildSharedGrid(QDialog *dialog, QVBoxLayout *column);
    void BuildLinePage();
    void BuildFillPage();
    void BuildImagePage();
};
