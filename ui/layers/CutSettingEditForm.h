#pragma once

#include "ui/layers/CutSettingEditFormCommon.h"

class QTabWidget;

// The form of the layer settings editor for every device that is not a galvo: the shared
// header and grid, the line, fill and image pages and the button row.
class Ui_CutSettingEdit : public CutSettingEditFormCommon
{
public:
    // Builds the widget tree on the dialog, sets the texts and connects the slots by name.
    void setupUi(QDialog *dialog);
    void retranslateUi(QDialog *dialog);

    // Shared grid.
    QCheckBox *rbLaser1 = nullptr;
    QCheckBox *rbLaser2 = nullptr;
    QCheckBox *cbDefaultSpeed = nullptr;
    QDoubleSpinBox *sbMaxPower_L2 = nullptr;
    QCheckBox *cbAirAssist = nullptr;
    QCheckBox *cbAutoAirAssist = nullptr;
    QDoubleSpinBox *sbMinPower_L2 = nullptr;
    QCheckBox *cbAirAssistPowerOverride = nullptr;
    QLabel *lblPulseFrequency = nullptr;
    QDoubleSpinBox *sbPulseFrequency = nullptr;
    QLabel *lblPulseFrequency_Unit = nullptr;
    QStackedWidget *swPowerMode = nullptr;
    QWidget *page = nullptr;
    QWidget *page_2 = nullptr;
    QCheckBox *cbConstantPower = nullptr;
    QCheckBox *cbDefaultPower = nullptr;
    QCheckBox *cbDefaultPower_L2 = nullptr;
    QCheckBox *cbHighPower = nullptr;
    QLabel *label_5 = nullptr;
    QLabel *lblAirAssistPower = nullptr;
    QDoubleSpinBox *sbAirAssistPower = nullptr;

    // Line page.
    QTabWidget *twLine = nullptr;
    QWidget *tab_LineCommon = nullptr;
    QWidget *tab_LineAdvanced = nullptr;
    QLabel *label_23 = nullptr;
    QLabel *lblZOffset = nullptr;
    QDoubleSpinBox *sbZOffset = nullptr;
    QLabel *lblZOffsetDir = nullptr;
    QLabel *lblZPassStep = nullptr;
    QDoubleSpinBox *sbZPassStep = nullptr;
    QLabel *lblZStepDir = nullptr;
    QFrame *line_Perf = nullptr;
    QLabel *label_startPause = nullptr;
    QDoubleSpinBox *sbStartPause = nullptr;
    QCheckBox *cbCutThroughStart = nullptr;
    QLabel *label_endPause = nullptr;
    QDoubleSpinBox *sbEndPause = nullptr;
    QCheckBox *cbCutThroughEnd = nullptr;
    QLabel *label_throughPower = nullptr;
    QDoubleSpinBox *sbThroughPower = nullptr;
    QLabel *lblOvercut = nullptr;
    QDoubleSpinBox *sbOvercut = nullptr;
    QCheckBox *cbOverrideFrequency = nullptr;
    QDoubleSpinBox *sbFrequency = nullptr;
    QLabel *lblFrequency = nullptr;
    QCheckBox *cbEnablePPI = nullptr;
    QSpinBox *sbPPI = nullptr;
    QLabel *lblPPI = nullptr;
    QCheckBox *cbLeadIn = nullptr;
    QDoubleSpinBox *sbLeadAngle = nullptr;
    QLabel *lblLeadAngle = nullptr;
    QCheckBox *cbLeadOut = nullptr;
    QDoubleSpinBox *sbLeadLength = nullptr;
    QLabel *lblLeadLength = nullptr;
    QLabel *lblLeadStyle = nullptr;
    QRadioButton *rbLeadLine = nullptr;
    QRadioButton *rbLeadArc = nullptr;
    QButtonGroup *btnGroupLeadIn = nullptr;
    QCheckBox *cbDotMode = nullptr;
    QDoubleSpinBox *sbDotTime = nullptr;
    QLabel *lblDotTime = nullptr;
    QDoubleSpinBox *sbDotSpacing = nullptr;
    QLabel *lblDotSpacing = nullptr;
    QLabel *lblUOffset = nullptr;
    QDoubleSpinBox *sbUOffset = nullptr;

    // Fill page.
    QTabWidget *twFill = nullptr;
    QWidget *tab_FillCommon = nullptr;
    QWidget *tab_FillAdvanced = nullptr;
    QCheckBox *cbOverscan = nullptr;
    QDoubleSpinBox *sbOverscan = nullptr;
    QLabel *lblOverscanSuffix = nullptr;
    QLabel *label = nullptr;
    QLabel *lblZOffset_Scan = nullptr;
    QDoubleSpinBox *sbZOffset_Scan = nullptr;
    QLabel *lblScanZOffsetDir = nullptr;
    QLabel *lblZPassStep_Scan = nullptr;
    QDoubleSpinBox *sbZPassStep_Scan = nullptr;
    QLabel *lblScanZStepDir = nullptr;
    QCheckBox *cbEnablePPI_Scan = nullptr;
    QSpinBox *sbPPI_Scan = nullptr;
    QLabel *lblPPI_Scan = nullptr;
    QCheckBox *cbOverrideFrequency_Scan = nullptr;
    QDoubleSpinBox *sbFrequency_Scan = nullptr;
    QLabel *lblFrequency_Scan = nullptr;
    QLabel *lblUOffset_Scan = nullptr;
    QDoubleSpinBox *sbUOffset_Scan = nullptr;

    // Image page.
    QGroupBox *groupBox_2 = nullptr;
    QCheckBox *cbOverscan_Image = nullptr;
    QDoubleSpinBox *sbOverscan_Image = nullptr;
    QLabel *lblOverscanSuffix_Image = nullptr;
    QLabel *lblZOffset_Img = nullptr;
    QDoubleSpinBox *sbZOffset_Img = nullptr;
    QLabel *lblImgZOffsetDir = nullptr;
    QCheckBox *cbDotSizeCorrection_Img = nullptr;
    QDoubleSpinBox *sbDotSize_Img = nullptr;
    QCheckBox *cbOverrideFrequency_Img = nullptr;
    QDoubleSpinBox *sbFrequency_Img = nullptr;
    QLabel *lblFrequency_Img = nullptr;
    QLabel *lblUOffset_Img = nullptr;
    QDoubleSpinBox *sbUOffset_Img = nullptr;

private:
    void BuildSharedGrid(QDialog *dialog, QVBoxLayout *column);
    void BuildLinePage();
    void BuildFillPage();
    void BuildImagePage();
};
