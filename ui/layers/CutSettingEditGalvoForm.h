#pragma once

#include "ui/layers/CutSettingEditFormCommon.h"

// The form of the galvo layer settings editor: the shared header, a speed and power block,
// the line, fill and image pages as single grids, and a page of galvo timing values. Its
// fields are the galvo rows of the field table.
class Ui_CutSettingEditGalvo : public CutSettingEditFormCommon
{
public:
    Ui_CutSettingEditGalvo() : CutSettingEditFormCommon(EditorForm::Galvo) {}
    void setupUi(QDialog *dialog);
    void retranslateUi(QDialog *dialog) override;

private:
    void BuildTop(QDialog *dialog, QVBoxLayout *column) override;
    void BuildPages(QDialog *dialog) override;
    void ShowFirstPages() override;
    void BuildGlobalRow(QDialog *dialog, QVBoxLayout *column);
    void BuildLinePage();
    void BuildFillPage();
    void BuildImagePage();
    void BuildTimingPage();
};
