#pragma once

#include <QtGlobal>

class QCheckBox;
class QComboBox;
class QDialog;
class QDialogButtonBox;
class QDoubleSpinBox;
class QGroupBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QWidget;

// One I/O port row of the galvo settings: the signal's name, its widgets and its two keys.
struct GalvoPortRowDef
{
    const char *label;
    const char *combo;
    const char *button;
    const char *portKey;
    const char *levelKey;
    const char *toolTip;
};

// The rows in screen order: Ready, Busy, Red Dot, Start Framing, Start Marking, Stop Marking,
// Done Marking, Door Protect.
enum GalvoPortRow {
    Port_Ready,
    Port_Busy,
    Port_RedLight,
    Port_StartFrame,
    Port_StartMark,
    Port_StopMark,
    Port_DoneMark,
    Port_DoorProtect,
    GalvoPortRowCount
};
const GalvoPortRowDef &GalvoPortRowTable(int row);

// The widgets of the galvo device settings dialog, built in code the way a designer form
// would be: every widget carries its object name, so that slots connect by name.
struct GalvoDeviceSettingsForm
{
    void setupUi(QDialog *dialog);

    QGridLayout *gridLayout_14 = nullptr;
    QTabWidget *twTabs = nullptr;
    QLabel *lblRefused = nullptr; // the stored values that were not used
    QDialogButtonBox *buttonBox = nullptr;

    // Page 1: field, red dot, galvo configuration, jump, delays, other options.
    QWidget *tpBasicSettings = nullptr;
    QGroupBox *grpLayout = nullptr;
    QDoubleSpinBox *sbPageWidth = nullptr, *sbPageHeight = nullptr;
    QPushButton *pbCalibrateField = nullptr;
    QDoubleSpinBox *sbOffsetX = nullptr, *sbOffsetY = nullptr, *sbRotAngle = nullptr;
    QGroupBox *groupBox = nullptr;
    QDoubleSpinBox *sbPointerOffsetX = nullptr, *sbPointerOffsetY = nullptr;
    QDoubleSpinBox *sbPointerScaleX = nullptr, *sbPointerScaleY = nullptr;
    QDoubleSpinBox *sbPointerRestX = nullptr, *sbPointerRestY = nullptr;

    QGroupBox *grpControllerStacks = nullptr;
    QPushButton *pbLoadCorFile = nullptr, *pbClearCorFile = nullptr;
    QLineEdit *leCorFilePath = nullptr;
    QGroupBox *gbGalvo1 = nullptr, *gbGalvo2 = nullptr;
    QCheckBox *cbGalvo1IsX = nullptr, *cbGalvo2IsX = nullptr;
    QCheckBox *cbG1_Reverse = nullptr, *cbG2_Reverse = nullptr;
    QLabel *lblG1_Scale = nullptr, *lblG2_Scale = nullptr;
    QDoubleSpinBox *sbG1_Scale = nullptr, *sbG2_Scale = nullptr;
    QPushButton *pbCalibrateG1 = nullptr, *pbCalibrateG2 = nullptr;
    QLabel *lblG1_Bulge = nullptr, *lblG1_Skew = nullptr, *lblG1_Trapezoid = nullptr;
    QLabel *lblG2_Bulge = nullptr, *lblG2_Skew = nullptr, *lblG2_Trapezoid = nullptr;
    QDoubleSpinBox *sbG1_Bulge = nullptr, *sbG1_Skew = nullptr, *sbG1_Trapezoid = nullptr;
    QDoubleSpinBox *sbG2_Bulge = nullptr, *sbG2_Skew = nullptr, *sbG2_Trapezoid = nullptr;
    QSpinBox *sbFrameSpeed = nullptr;

    QGroupBox *groupBox_5 = nullptr;
    QSpinBox *sbJumpSpeed = nullptr, *sbMinJumpDelay = nullptr, *sbMaxJumpDelay = nullptr;
    QDoubleSpinBox *sbJumpDistLimit = nullptr;
    QGroupBox *groupBox2 = nullptr;
    QSpinBox *sbLaserOnTC = nullptr, *sbLaserOffTC = nullptr, *sbEndTC = nullptr,
             *sbPolygonTC = nullptr;
    QGroupBox *groupBox_7 = nullptr;
    QCheckBox *cbJobFinishedSound = nullptr, *cbRequireFraming = nullptr, *cbChecklist = nullptr;
    QPushButton *pbEditChecklist = nullptr;

    // Page 2: I/O ports and the laser source.
    QWidget *tbPortAndLaserSettings = nullptr;
    QGroupBox *groupBox_6 = nullptr;
    QLabel *lblPortsDebug = nullptr;
    QLabel *portLabel[GalvoPortRowCount] = {};
    QComboBox *portCombo[GalvoPortRowCount] = {};
    QPushButton *levelButton[GalvoPortRowCount] = {};
    QComboBox *cbReadyPort = nullptr, *cbBusyPort = nullptr, *cbRedLightPort = nullptr,
              *cbStartFramePort = nullptr, *cbStartMarkPort = nullptr, *cbStopMarkPort = nullptr,
              *cbDoneMarkPort = nullptr, *cbDoorProtectPort = nullptr;
    QPushButton *pbReadyHiLo = nullptr, *pbBusyHiLo = nullptr, *pbRedLightHiLo = nullptr,
                *pbStartFrameHiLo = nullptr, *pbStartMarkHiLo = nullptr, *pbStopMarkHiLo = nullptr,
                *pbDoneMarkHiLo = nullptr, *pbDoorProtectHiLo = nullptr;
    QCheckBox *cbRedLightAlways = nullptr, *cbRedLightBlanking = nullptr;
    QLabel *lblRedLightBlanking = nullptr;
    QSpinBox *sbRedLightDelay = nullptr;
    QCheckBox *cbStartMarkPulseMode = nullptr;
    QLabel *lblDoneMarkDuration = nullptr;
    QSpinBox *sbDoneMarkDuration = nullptr;

    QGroupBox *groupBox_4 = nullptr;
    QLabel *lblLaserType = nullptr, *lblFiberType = nullptr;
    QComboBox *cbLaserType = nullptr, *cbFiberType = nullptr;
    QCheckBox *cbEnableQPulseWidth = nullptr, *cbEnableOnDemand = nullptr;
    QLabel *lblOpenMODelay = nullptr;
    QDoubleSpinBox *sbOpenMODelay = nullptr;
    QCheckBox *cbEnablePWM = nullptr;
    QLabel *lblMaxFreq = nullptr, *lblMinFreq = nullptr;
    QDoubleSpinBox *sbMaxFreq = nullptr, *sbMinFreq = nullptr;
    QCheckBox *cbEnableTickle = nullptr;
    QLabel *lblTicklePulse = nullptr, *lblTickleFreq = nullptr;
    QDoubleSpinBox *sbTicklePulse = nullptr, *sbTickleFreq = nullptr;
    QCheckBox *cbEnableFPK = nullptr;
    QLabel *lblFPKStart = nullptr, *lblFPKIncrement = nullptr;
    QDoubleSpinBox *sbFPKStart = nullptr, *sbFPKIncrement = nullptr;
    QLabel *lblUVMinPulse = nullptr, *lblUVMaxPulse = nullptr;
    QDoubleSpinBox *sbUVMinPulse = nullptr, *sbUVMaxPulse = nullptr;
    QLabel *lblSPISimmer = nullptr;
    QDoubleSpinBox *sbSPISimmer = nullptr;

    // Page 3: simulation timing.
    QWidget *tpSimulation = nullptr;
    QGroupBox *groupBox_3 = nullptr;
    QDoubleSpinBox *sbMaxSpeedX = nullptr, *sbMaxSpeedY = nullptr;
    QDoubleSpinBox *sbAccelX = nullptr, *sbAccelY = nullptr;
    QDoubleSpinBox *sbScanAccelX = nullptr, *sbScanAccelY = nullptr;
    QDoubleSpinBox *sbRapidSpeed = nullptr, *sbCornerTolerance = nullptr, *sbCornerSpeed = nullptr;
    QDoubleSpinBox *sbCutSpeedScale = nullptr, *sbGlobalSpeedScale = nullptr;

private:
    QWidget *BuildBasicPage();
    QGroupBox *BuildGalvoGroup(int galvo);
    QWidget *BuildPortsPage();
    QGroupBox *BuildLaserGroup();
    QWidget *BuildSimulationPage();
};
