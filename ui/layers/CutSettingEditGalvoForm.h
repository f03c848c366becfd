#pragma once

#include "ui/layers/CutSettingEditFormCommon.h"

// The form of the galvo layer settings editor: the shared header, a speed and power block,
// the line, fill and image pages as single grids, and a page of galvo timing values.
class Ui_CutSettingEditGalvo : public CutSettingEditFormCommon
{
public:
    void setupUi(QDialog *dialog);
    void retranslateUi(QDialog *dialog);

    QLabel *lblSpeed_Unit = nullptr;
    QLabel *lblMaxPower_Unit = nullptr;
    QLabel *lblMinPower_Unit = nullptr;
    QLabel *lblCutMode = nullptr;
    QLabel *lblFrequency = nullptr;
    QDoubleSpinBox *sbFrequency = nullptr;
    QLabel *lblFrequency_Unit = nullptr;
    QLabel *lblNumPasses_global = nullptr;
    QSpinBox *sbNumPasses_global = nullptr;
    QPushButton *pbEditTiming = nullptr;
    QFrame *line_2 = nullptr;
    QWidget *pgTiming = nullptr;

    // Line page.
    QLabel *lblNumPasses = nullptr;
    QCheckBox *cbWobble = nullptr;
    QDoubleSpinBox *sbWobbleStep = nullptr;
    QLabel *lblWobbleStep = nullptr;
    QDoubleSpinBox *sbWobbleSize = nullptr;
    QLabel *lblWobbleSize = nullptr;

    // Fill page.
    QLabel *lblNumPasses_Scan = nullptr;
    QLabel *lblAnglePerPass = nullptr;
    QDoubleSpinBox *sbAnglePerPass = nullptr;
    QCheckBox *cbAutoRotate = nullptr;
    QLabel *label_3 = nullptr;
    QCheckBox *cbWobble_Scan = nullptr;
    QDoubleSpinBox *sbWobbleStep_Scan = nullptr;
    QLabel *lblWobbleStep_Scan = nullptr;
    QDoubleSpinBox *sbWobbleSize_Scan = nullptr;
    QLabel *lblWobbleSize_Scan = nullptr;
    QFrame *lineRamp = nullptr;
    QCheckBox *cbEnableDotWidthAdjust_Scan = nullptr;
    QLabel *lblDotWidth_Scan = nullptr;
    QDoubleSpinBox *sbDotWidth_Scan = nullptr;
    QFrame *lineCutAfter = nullptr;

    // Image page.
    QCheckBox *cbEnableCleanUpPass = nullptr;
    QStackedWidget *swHalftoneOrDot = nullptr;
    QWidget *pg1Halftone = nullptr;
    QWidget *pg2DotMode = nullptr;
    QLabel *lblMinDotDelay = nullptr;
    QDoubleSpinBox *sbMinDotDelay = nullptr;
    QLabel *lblMaxDotDelay = nullptr;
    QDoubleSpinBox *sbMaxDotDelay = nullptr;
    QCheckBox *cbEnableDotWidthAdjust_Image = nullptr;
    QLabel *lblDotWidth_Image = nullptr;
    QDoubleSpinBox *sbDotWidth_Image = nullptr;

    // Timing page.
    QCheckBox *cbOverrideTiming = nullptr;
    QLabel *lblJumpSpeed = nullptr;
    QSpinBox *sbJumpSpeed = nullptr;
    QLabel *lblJumpSpeed_Unit = nullptr;
    QLabel *lblMinJumpDelay = nullptr;
    QSpinBox *sbMinJumpDelay = nullptr;
    QLabel *lblMinJumpDelay_Unit = nullptr;
    QLabel *lblMaxJumpDelay = nullptr;
    QSpinBox *sbMaxJumpDelay = nullptr;
    QLabel *lblMaxJumpDelay_Unit = nullptr;
    QLabel *lblJumpDistLimit = nullptr;
    QDoubleSpinBox *sbJumpDistLimit = nullptr;
    QLabel *lblJumpDistLimit_Unit = nullptr;
    QLabel *lblLaserOnTC = nullptr;
    QSpinBox *sbLaserOnTC = nullptr;
    QLabel *lblLaserOnTC_Unit = nullptr;
    QLabel *lblLaserOffTC = nullptr;
    QSpinBox *sbLaserOffTC = nullptr;
    QLabel *lblLaserOffTC_Unit = nullptr;
    QLabel *lblEndTC = nullptr;
    QSpinBox *sbEndTC = nullptr;
    QLabel *lblEndTC_Unit = nullptr;
    QLabel *lblPolyTC = nullptr;
    QSpinBox *sbPolyTC = nullptr;
    QLabel *lblPolyTC_Unit = nullptr;

private:
    void BuildGlobalRow(QDialog *dialog, QVBoxLayout *column);
    void BuildLinePage();
    void BuildFillPage();
    void BuildImagePage();
    void BuildTimingPage();
};
