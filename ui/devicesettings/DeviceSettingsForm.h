/*
 * Gathers the widget pointers of a device settings dialog in one plain class, with setupUi as its
 * single function. Other code reaches the widgets straight through the public pointers, which
 * start out null, so setupUi has to come before any use of them. The widget classes are only
 * forward declared because pointers need no more; a source file that calls into a widget includes
 * that widget's header itself. Nothing here reads or stores a setting, so moving values between a
 * device and the widgets is up to the code that holds the form.
 */
#pragma once

// The form of the device settings dialog: four pages, their groups and widgets.
class CornerWidget;
class GenericGCodeConfig;
class QCheckBox;
class QComboBox;
class QDialog;
class QDialogButtonBox;
class QDoubleSpinBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QStackedWidget;
class QTabWidget;
class QTreeWidget;
class QWidget;

// There is no destructor, so destroying the form object frees no widget. Qt deletes child widgets
// together with their parent, and a pointer kept here beyond that moment dangles.
class Ui_DeviceSettingsDialog
{
public:
    // The pointers below stay null until they are assigned, so touching one before this call is a
    // null dereference.
    void setupUi(QDialog *dialog);

    QTabWidget *twTabs = nullptr;
    QDialogButtonBox *buttonBox = nullptr;
    QWidget *tpBasicSettings = nullptr, *tpGCode = nullptr, *tpGenericGCode = nullptr, *tpSimulation = nullptr;

    // Basic settings.
    QGroupBox *grpLayout = nullptr;
    QGroupBox *grpCommPort = nullptr;
    QLineEdit *leCommPort = nullptr;
    QLabel *lblWidth = nullptr, *lblHeight = nullptr;
    // A QDoubleSpinBox clamps to its range and rounds to its decimals, so value() may differ from
    // what was set: with two decimals 12.346 reads back as 12.35. Set the range and decimals
    // before the value.
    QDoubleSpinBox *sbPageWidth = nullptr, *sbPageHeight = nullptr;
    QCheckBox *cbNegativeWorkspace = nullptr;
    CornerWidget *cwOrigin = nullptr;
    QGroupBox *groupBox_2 = nullptr;
    QCheckBox *cbEnableProcessOffset = nullptr;
    QLabel *label = nullptr, *label_2 = nullptr, *lblZFocus = nullptr;
    QDoubleSpinBox *sbProcessOffsetX = nullptr, *sbProcessOffsetY = nullptr, *sbZFocusOffset = nullptr;
    QCheckBox *cbEnableU = nullptr;
    QGroupBox *grpZControl = nullptr;
    QCheckBox *cbEnableZ = nullptr, *cbNegativeZ = nullptr, *cbRelativeZOnly = nullptr, *cbRavlekPolar = nullptr,
              *cbOptimizeZMoves = nullptr;
    QGroupBox *groupBox_5 = nullptr;
    QLabel *lblTabPulseWidth = nullptr;
    QDoubleSpinBox *sbTabPulseWidth = nullptr;
    QCheckBox *cbChecklist = nullptr;
    QPushButton *pbChecklist = nullptr;
    QCheckBox *cbContinuousFrame = nullptr, *cbOverwriteFileByDefault = nullptr, *cbSwapXYOutput = nullptr;
    QGroupBox *grpControllerStacks = nullptr;
    // A stacked widget shows one page at a time, but the widgets on a hidden page still exist and
    // keep their values, so both controller pages can be filled or read whichever is in front.
    QStackedWidget *swControllerStack = nullptr;
    QWidget *pgGCode = nullptr, *pgDSP = nullptr;
    QGroupBox *grpScanCompensation = nullptr;
    QCheckBox *cbEnableReverseInterval = nullptr;
    QTreeWidget *twScanOffset = nullptr;
    QPushButton *pbAddOffset = nullptr, *pbDeleteOffset = nullptr, *pbReadOffsets = nullptr,
                *pbImportOffsets = nullptr, *pbExportOffsets = nullptr, *pbWriteOffsets = nullptr;

    // The G-code controller page.
    QCheckBox *cbAutoHome = nullptr, *cbWhiteSkip = nullptr;
    QDoubleSpinBox *sbWhiteSkip = nullptr;
    QLabel *lblSkipSpeed = nullptr;
    QCheckBox *cbEnableNewGrblJog = nullptr, *cbEnableDTR = nullptr, *cbEnableLaserFire = nullptr,
              *cbLaserOnWhenFraming = nullptr;
    QDoubleSpinBox *sbFirePower = nullptr;
    QCheckBox *cbEnableBoundsWarning = nullptr, *cbEnableGCodeClustering = nullptr, *cbFastPause = nullptr,
              *cbUseFinishPosition = nullptr;
    QLabel *lblFinishPosX = nullptr, *lblFinishPosY = nullptr;
    QDoubleSpinBox *sbFinishPosX = nullptr, *sbFinishPosY = nullptr;
    QGroupBox *grpMarlinLaserControl = nullptr;
    // Radio buttons under the same parent exclude one another by default: checking one clears the
    // others, and the checked one cannot be cleared with setChecked(false). Reparenting a button
    // takes it out of that set.
    QRadioButton *rbM106M107 = nullptr, *rbM3M5 = nullptr, *rbInlinePower = nullptr;
    QGroupBox *grpAirAssist = nullptr;
    // These are radio buttons in spite of the cb prefix, so a qobject_cast to QCheckBox gives null
    // for them.
    QRadioButton *cbAirAssistM7 = nullptr, *cbAirAssistM8 = nullptr;
    QFrame *lnSeparator = nullptr;
    QLabel *lblSRange = nullptr, *lblBaudRate = nullptr, *lblNetworkPort = nullptr, *lblToolIndex = nullptr,
           *lblTransferMode = nullptr;
    // Whole-number boxes, unlike the other sb members: valueChanged carries an int here and a
    // double there.
    QSpinBox *sbSValueMax = nullptr, *sbNetworkPort = nullptr, *sbToolIndex = nullptr;
    QComboBox *cbBaudRate = nullptr, *cbTransferMode = nullptr;

    // The DSP controller page.
    QLabel *lblStartDelay = nullptr, *lblStartDelayUnits = nullptr, *lblEndDelay = nullptr,
           *lblEndDelayUnits = nullptr;
    QDoubleSpinBox *sbStartDelay = nullptr, *sbEndDelay = nullptr;
    QCheckBox *cbEnableLaser2 = nullptr, *cbEnableLaser2Offset = nullptr;
    QLabel *lblFinishPosX_2 = nullptr, *lblFinishPosY_2 = nullptr;
    QDoubleSpinBox *sbLaser2OffsetX = nullptr, *sbLaser2OffsetY = nullptr;
    QCheckBox *cbAutoIncrementUploads = nullptr, *cbDisableStart = nullptr, *cbFrameBoundsCheck = nullptr;
    QLabel *lblNetTimeout = nullptr, *lblIPAddress = nullptr;
    QSpinBox *sbNetTimeout = nullptr;
    QLineEdit *tbIPAddress = nullptr;
    QPushButton *pbBridgeScan = nullptr;

    // The GCode page.
    QGroupBox *groupBox_4 = nullptr, *groupBox = nullptr;
    QLabel *label_24 = nullptr, *label_25 = nullptr, *label_26 = nullptr;
    QPlainTextEdit *txtPreGcode = nullptr, *txtPostGCode = nullptr;
    QCheckBox *cbUseG0ForOverscan = nullptr, *cbForceSParamOutput = nullptr;

    // A project type that is only declared here; its own header is needed even to pass it on as a
    // QWidget.
    GenericGCodeConfig *genericGenericConfig = nullptr;

    // Simulation.
    QGroupBox *groupBox_3 = nullptr;
    QDoubleSpinBox *sbMaxSpeedX = nullptr, *sbMaxSpeedY = nullptr, *sbAccelX = nullptr, *sbAccelY = nullptr,
                   *sbScanAccelX = nullptr, *sbScanAccelY = nullptr, *sbRapidSpeed = nullptr,
                   *sbCornerTolerance = nullptr, *sbCornerSpeed = nullptr, *sbCutSpeedScale = nullptr,
                   *sbGlobalSpeedScale = nullptr;
    QPushButton *pbReadSimParams = nullptr;
};
