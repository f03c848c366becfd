#pragma once

#include <QtGlobal>

#include <vector>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDialog;
class QDialogButtonBox;
class QDoubleSpinBox;
class QFrame;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QStackedWidget;
class QTabWidget;
class QTabBar;
class QToolButton;
class QVBoxLayout;
class QWidget;

class QLayout;

// Which of the two layer editor forms a record builds.
enum class EditorForm { Standard = 0, Galvo = 1 };

// The widgets of the layer editor forms, each named after its object. A form builds the
// rows of the field table (CutSettingEditFields.cpp) that have a place in it and leaves the
// others null; the record owns nothing (the dialog does).
class CutSettingEditFormCommon
{
public:
    explicit CutSettingEditFormCommon(EditorForm form) : form(form) {}
    virtual ~CutSettingEditFormCommon() = default;

    // Header: layer list, link row, name row, sub-layer strip and name row.
    QListWidget *lwPalette = nullptr;
    QLabel *lblLinkPath = nullptr;
    QPushButton *pbUnlink = nullptr;
    QFrame *frColor = nullptr;
    QLabel *lblColorName = nullptr;
    QLineEdit *leLayerName = nullptr;
    QCheckBox *cbOutput = nullptr;
    QTabBar *tabCuts = nullptr;
    QToolButton *btnAddSubLayer = nullptr;
    QToolButton *btnCloneSubLayer = nullptr;
    QToolButton *btnRemoveSubLayer = nullptr;
    QLabel *lblSubLayerName = nullptr;
    QLineEdit *txtSubLayerName = nullptr;
    QCheckBox *cbSubOutput = nullptr;

    // Shared fields.
    QLabel *lblSpeed = nullptr;
    QDoubleSpinBox *sbSpeed = nullptr;
    QLabel *lblMaxPower = nullptr;
    QDoubleSpinBox *sbMaxPower = nullptr;
    QLabel *lblMinPower = nullptr;
    QDoubleSpinBox *sbMinPower = nullptr;
    QLabel *lblQPulseWidth = nullptr;
    QDoubleSpinBox *sbQPulseWidth = nullptr;
    QLabel *lblQPulseUnit = nullptr;
    QComboBox *cbCutMode = nullptr;
    QStackedWidget *swTypePane = nullptr;
    QWidget *pgCutSettings = nullptr;
    QWidget *pgScanSettings = nullptr;
    QWidget *pgScanImg = nullptr;

    // Line page.
    QSpinBox *sbNumPasses = nullptr;
    QLabel *lblKerf = nullptr;
    QDoubleSpinBox *sbKerf = nullptr;
    QLabel *lblKerfDir = nullptr;
    QCheckBox *cbPerforationMode = nullptr;
    QDoubleSpinBox *sbPerfCut = nullptr;
    QLabel *lblPerfCut = nullptr;
    QDoubleSpinBox *sbPerfSkip = nullptr;
    QLabel *lblPerfSkip = nullptr;
    // The tabs group box and what it holds.
    QGroupBox *grp_Tabs = nullptr;
    QGridLayout *gridTabs = nullptr;
    QLabel *lblTabWarning = nullptr;
    QLabel *lblTabGen = nullptr;
    QRadioButton *rbTabsAuto = nullptr;
    QRadioButton *rbTabsManual = nullptr;
    QLabel *lblTabSize = nullptr;
    QDoubleSpinBox *sbTabSize = nullptr;
    QRadioButton *rbTabUseSpacing = nullptr;
    QDoubleSpinBox *sbTabSpacing = nullptr;
    QLabel *lblTabSpacing = nullptr;
    QRadioButton *rbTabUseCount = nullptr;
    QSpinBox *sbTabCount = nullptr;
    QLabel *lblMinTabs = nullptr;
    QCheckBox *cbTabsLimitMax = nullptr;
    QSpinBox *sbTabCountMax = nullptr;
    QLabel *lblMaxTabs = nullptr;
    QLabel *lblTabCutPower = nullptr;
    QSpinBox *sbTabCutPower = nullptr;
    QLabel *lblTabCutPowerDesc = nullptr;
    QPushButton *pbClearAllTabs = nullptr;
    QCheckBox *cbSkipInner = nullptr;
    QButtonGroup *btnGroupTabGen = nullptr;
    QButtonGroup *btnGroupAutoTabType = nullptr;

    // Fill page.
    QLabel *lblScanVecPattern = nullptr;
    QCheckBox *cbBiDirectional = nullptr;
    QCheckBox *cbCrossHatch = nullptr;
    QLabel *lblLineInterval = nullptr;
    QDoubleSpinBox *sbInterval = nullptr;
    QLabel *label_9 = nullptr;
    QDoubleSpinBox *sbLinesPerInch = nullptr;
    QLabel *lblScanAngle = nullptr;
    QSpinBox *sbAngle = nullptr;
    QSpinBox *sbNumPasses_Scan = nullptr;
    QFrame *line = nullptr;
    QRadioButton *rbMergeAll = nullptr;
    QRadioButton *rbMergeGroups = nullptr;
    QRadioButton *rbIndependent = nullptr;
    QLabel *lblRampLength = nullptr;
    QDoubleSpinBox *sbRampLength = nullptr;
    QCheckBox *cbRampOuter = nullptr;
    QCheckBox *cbFloodFill = nullptr;

    // Image page.
    QLabel *lblScanImgPattern = nullptr;
    QCheckBox *cbImgBiDir = nullptr;
    QCheckBox *cbNegative = nullptr;
    QLabel *lblImgInterval = nullptr;
    QDoubleSpinBox *sbImgInterval = nullptr;
    QSpinBox *sbImgDPI = nullptr;
    QLabel *label_21 = nullptr;
    QLabel *lblScanAngle_Img = nullptr;
    QSpinBox *sbImgAngle = nullptr;
    QLabel *label_22 = nullptr;
    QComboBox *cbImgMode = nullptr;
    QCheckBox *cbPassThrough = nullptr;
    QLabel *lblHalftoneCells = nullptr;
    QDoubleSpinBox *sbHalftoneCells = nullptr;
    QLabel *lblHalftoneAngle = nullptr;
    QDoubleSpinBox *sbHalftoneAngle = nullptr;
    QRadioButton *rbMergeAll_Image = nullptr;
    QRadioButton *rbMergeGroups_Image = nullptr;
    QRadioButton *rbIndependent_Image = nullptr;
    QLabel *label_8 = nullptr;
    QSpinBox *sbNumPasses_Image = nullptr;
    QLabel *lblRampLength_Image = nullptr;
    QDoubleSpinBox *sbRampLength_Image = nullptr;
    QLabel *label_2 = nullptr;
    QLabel *lblDitherPreview = nullptr;
    QLabel *lblDitherDesc = nullptr;

    // Button row.
    QPushButton *pbResetToDefault = nullptr;
    QPushButton *pbMakeDefault = nullptr;
    QPushButton *pbMakeDefaultForAll = nullptr;
    QDialogButtonBox *buttonBox = nullptr;

    // Standard form only.
    // Speed and power grid.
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

    // Line page (standard).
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

    // Fill page (standard).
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

    // Image page (standard).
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

    // Galvo form only.
    QLabel *lblSpeed_Unit = nullptr;
    QLabel *lblMaxPower_Unit = nullptr;
    QLabel *lblMinPower_Unit = nullptr;
    QLabel *lblCutMode = nullptr;
    QLabel *lblFrequency_Unit = nullptr;
    QLabel *lblNumPasses_global = nullptr;
    QSpinBox *sbNumPasses_global = nullptr;
    QPushButton *pbEditTiming = nullptr;
    QFrame *line_2 = nullptr;
    QWidget *pgTiming = nullptr;

    // Line page (galvo).
    QLabel *lblNumPasses = nullptr;
    QCheckBox *cbWobble = nullptr;
    QDoubleSpinBox *sbWobbleStep = nullptr;
    QLabel *lblWobbleStep = nullptr;
    QDoubleSpinBox *sbWobbleSize = nullptr;
    QLabel *lblWobbleSize = nullptr;

    // Fill page (galvo).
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

    // Image page (galvo).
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

    const EditorForm form;

    // Builds the whole form on the dialog: the frame, the header, the form's own boxes and
    // their field rows, the type pane and the button row; then sets the texts and connects
    // the dialog's slots by name.
    void setupUi(QDialog *dialog);
    // Texts of the form in its own translation context.
    void retranslateUi(QDialog *dialog);

private:
    // Builders of the parts both forms share. The frame: the outer layout holding the layer
    // list and the main column, which it returns.
    QVBoxLayout *BuildFrame(QDialog *dialog, QVBoxLayout *&outer);
    // The type pane with the line, fill and image pages.
    void BuildTypePane(QDialog *dialog);
    void BuildHeader(QDialog *dialog, QVBoxLayout *mainColumn, bool indentSubName);
    // The tabs group box; rowOffset 0 or 1 moves every row down.
    void BuildTabsGroup(QWidget *parent, int rowOffset, int s0, int s1, int s2);
    void BuildButtonRow(QDialog *dialog, QVBoxLayout *outer);
    // The dithering sample labels under the image page's grid.
    void BuildDitherSample(QWidget *page, QVBoxLayout *column);
    // Texts of the shared widgets and of the field rows, in the standard form's context (both
    // forms share them).
    void RetranslateCommon(QDialog *dialog);
    void RetranslateFields();

    // Each form's boxes, its pages and the texts only it has: the standard form in
    // CutSettingEditForm.cpp, the galvo form in CutSettingEditGalvoForm.cpp.
    void BuildStandardBoxes(QDialog *dialog, QVBoxLayout *column);
    void RetranslateStandard();
    void BuildGalvoBoxes(QDialog *dialog, QVBoxLayout *column);
    void RetranslateGalvo();

    // The field rows go into boxes: a layout and the widget their fields belong to, by the
    // box ids of the field table. BuildFields makes, in table order, every row of this form
    // whose box is registered and which is not built yet.
    void AddBox(int box, QLayout *layout, QWidget *parent);
    void BuildFields();

    static constexpr int kBoxes = 32;
    QLayout *boxLayout[kBoxes] = {};
    QWidget *boxParent[kBoxes] = {};
    std::vector<bool> built;
};
