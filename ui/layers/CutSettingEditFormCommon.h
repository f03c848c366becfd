#pragma once

#include <QtGlobal>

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
class QTabBar;
class QToolButton;
class QVBoxLayout;
class QWidget;

// The widgets both layer editor forms have, each named after its object. The two forms
// derive from this record and add their own; the record owns nothing (the dialog does).
class CutSettingEditFormCommon
{
public:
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

protected:
    // Builders of the parts both forms share. The frame: the outer layout holding the layer
    // list and the main column, which it returns.
    QVBoxLayout *BuildFrame(QDialog *dialog, QVBoxLayout *&outer);
    // The type pane with the line, fill and image pages.
    void BuildTypePane(QDialog *dialog);
    void BuildHeader(QDialog *dialog, QVBoxLayout *mainColumn, bool indentSubName);
    // The tabs group box; rowOffset 0 or 1 moves every row down.
    void BuildTabsGroup(QWidget *parent, int rowOffset, int s0, int s1, int s2);
    void BuildButtonRow(QDialog *dialog, QVBoxLayout *outer);
    // Texts of the shared widgets, translated in the given context.
    void RetranslateCommon(const char *context);
};
