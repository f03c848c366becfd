/*
 * Holds the pointers through which the rest of the program reaches the widgets of the preferences
 * dialog. The class is plain data with two functions that take the dialog as an argument, since it
 * keeps no pointer to the dialog itself. No member has an initialiser, so a pointer must be
 * assigned before it is read. There is no destructor either, so destroying the form deletes no
 * widget.
 */
#pragma once

// Forward declarations are enough here because the class stores only pointers. Code that calls a
// member's functions must include that widget's own header.
class QCheckBox;
class QComboBox;
class QDialog;
class QDialogButtonBox;
class QDoubleSpinBox;
class QFrame;
class QGroupBox;
class QLabel;
class QNumEntry;
class QKXFontComboBox;
class QPushButton;
class QRadioButton;
class QSlider;
class QSpinBox;
class QStackedWidget;
class QToolButton;
class QWidget;

// The form of the application preferences dialog: one member per widget, named after it.
class Ui_SettingsDialog
{
public:
    void setupUi(QDialog *dialog);
    void retranslateUi(QDialog *dialog);

    QToolButton *tbDisplay, *tbImport;
    QFrame *line_4;
    QStackedWidget *swPage;
    QWidget *pgDisplay, *pgImport;
    QDialogButtonBox *buttonBox;

    // Display page
    QGroupBox *groupBox, *grpUnitAndGrids, *groupBox_4, *gbMoveIncrements;
    QGroupBox *gbCaptureSystem, *groupBox_8, *groupBox_5;
    QCheckBox *cbSimpleMode, *cbAntialias, *cbUseSystemClipboard, *cbFilledRendering,
        *cbInvertZoom, *cbReduceMotion, *cbFullScreenCursor, *cbDarkBackground,
        *cbShowRotarySettingOnMain, *cbShowPaletteLabels, *cbShowCCSettingOnMain,
        *cbDiscardOutOfBounds, *cbShowCenterCross, *cbObjectSnap, *cbGridSnap,
        *cbCameraRotate90;
    QLabel *label, *lblCurveQuality, *label_7, *label_12, *lblIconSize, *label_15, *lblFontSize;
    QSlider *hsCurveQuality, *hsIconSize, *hsFontSize;
    QLabel *label_10, *label_11, *label_8, *label_2, *label_5, *label_9, *label_4;
    QFrame *line, *line_2, *line_3;
    QComboBox *cbGridContrast;
    // Qt makes radio buttons with the same parent exclusive, so these six act as one choice only
    // while they share a parent or a button group.
    QRadioButton *rbMmSec, *rbMmMin, *rbInSec, *rbInMin, *rbMixedUnitsSec, *rbMixedUnitsMin;
    QDoubleSpinBox *sbGridSpacing, *sbGridSnap, *sbClickSelTolerance, *sbObjectSnap;
    QLabel *lblCtrl, *lblArrow, *lblShift;
    QDoubleSpinBox *sbControlIncrement, *sbNormalIncrement, *sbShiftIncrement;
    // Where several independent choices are wanted among these buttons, each needs its own parent
    // or button group; under one shared parent, checking one button would clear all the others.
    QRadioButton *rbUseDefaultCapture, *rbUseCustomCapture, *rbUseDefaultCameraRes,
        *rbUseHighCameraRes, *rbCamGray, *rbCamColor;

    // File page
    QGroupBox *groupBox_7, *groupFont, *groupBox_3, *groupBox_9, *groupBox_6, *groupBox_2, *grpOutput;
    QCheckBox *cbAutoGroupImportedFiles, *cbAutoSelectImportedFiles, *cbImportHiddenAIShapes,
        *cbMatchToolLayerColors;
    QLabel *label_13, *lblDefaultFontHeight, *lblSHXPath;
    QKXFontComboBox *fcFont;
    QNumEntry *sbDefaultFontHeight;
    QPushButton *pbSetSHXPath;
    QToolButton *pbClearSHXFonts;
    QCheckBox *cbEnableRTL, *cbAlwaysTextDlg, *cbDxfAutoDetectUnits;
    QRadioButton *rb_dxf_mm, *rb_dxf_mics, *rb_dxf_cm, *rb_dxf_in, *rb_dxf_m, *rb_dxf_ft, *rb_dxf_km;
    QLabel *label_3;
    QDoubleSpinBox *sbAutoClose;
    QRadioButton *rb_dxf_ExportArcs, *rb_dxf_ExportLines, *rb_svg_96dpi, *rb_svg_72dpi;
    QLabel *label_6;
    // A whole-number box, unlike the QDoubleSpinBox members, so its value is read as an int.
    QSpinBox *sbAutoSaveMinutes;
    QCheckBox *cbSaveJobLog, *cbAutoReuseKerfXpert, *cbAutoCheckForUpdates, *cbDefaultCutSelected,
        *cbPlayFailedTransferSound, *cbDefaultCutSelectedOrigin, *cbLoadDefaultLayers,
        *cbSaveSelectionPrefsToProject, *cbSaveJobOriginPrefsToProject,
        *cbIgnoreStartIfMonitorOff, *cbSaveDragHandleEnableState;
    QRadioButton *rbInternalDialogs, *rbExternalDialogs, *rbBypassSystemDialogs;
    QLabel *lblOutCurveTol;
    QDoubleSpinBox *sbOutputCurveTol;
};
