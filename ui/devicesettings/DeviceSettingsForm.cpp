/*
 * Builds the widgets of the device settings dialog in code: four tabs, with a stack of two
 * controller pages inside the first. The helpers at the top create a widget, name it and give it
 * its tip and limits, and setupUi stores the result in the form's members, which the dialog then
 * fills, shows or reads. Grids are filled through a running row counter, so the order of the
 * statements is the order on screen. The values set here are starting states; no profile is read
 * and no signal is connected. Parents and layouts own the widgets, and the member pointers are
 * just references to them.
 */
#include "ui/devicesettings/DeviceSettingsForm.h"
#include "core/device/DeviceValueLimits.h"

#include "ui/devicesettings/CornerWidget.h"
#include "ui/devicesettings/GenericGCodeConfig.h"
#include "ui/widgets/GridRows.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Returns the widget with its own type, so that it can be created, named and stored in a member in
// one expression.
template <typename W>
W *Named(W *w, const char *name, const QString &tip = QString())
{
    // Qt pairs slots such as on_pbAddOffset_clicked with widgets through this name, so it has to
    // match the slot's middle part exactly. A misspelt name still compiles.
    w->setObjectName(QLatin1String(name));
    if (!tip.isEmpty())
        w->setToolTip(tip);
    return w;
}

// Takes untranslated literals for both text and tip, and looks them up in the dialog's translation
// context. A null tip sets no tooltip.
QCheckBox *Check(QWidget *parent, const char *name, const char *text, const char *tip = nullptr)
{
    return Named(new QCheckBox(QCoreApplication::translate("DeviceSettingsDialog", text), parent), name, tip ? QCoreApplication::translate("DeviceSettingsDialog", tip) : QString());
}

// Unlike in Check and Button, the tip must already be translated, as it is often shared with the
// box beside the label. A null text gives an empty label, to be filled later.
QLabel *Label(QWidget *parent, const char *name, const char *text, const QString &tip = QString())
{
    return Named(new QLabel(text ? QCoreApplication::translate("DeviceSettingsDialog", text) : QString(), parent), name, tip);
}

QDoubleSpinBox *Spin(QWidget *parent, const char *name, double min, double max, double step, int decimals,
                     const QString &tip = QString())
{
    auto *box = Named(new QDoubleSpinBox(parent), name, tip);
    // The decimals come before the range because a double spin box rounds its limits to the
    // decimals it has at that moment.
    box->setDecimals(decimals);
    // A new box holds 0 and is moved to the nearest limit if 0 is outside the range: with 5 to
    // 50000 it starts at 5.
    box->setRange(min, max);
    box->setSingleStep(step);
    return box;
}

QSpinBox *IntSpin(QWidget *parent, const char *name, int min, int max, int step, const QString &tip = QString())
{
    auto *box = Named(new QSpinBox(parent), name, tip);
    // Until this call the box has Qt's range of 0 to 99, and a larger value set earlier would be
    // cut to 99.
    box->setRange(min, max);
    box->setSingleStep(step);
    return box;
}

// Check boxes a grid row each, across its four columns.
struct CheckRow
{
    // A pointer to a member of the form, not to a widget: it says which field is to receive the
    // check box that AddCheckRows creates.
    QCheckBox *Ui_DeviceSettingsDialog::*box;
    const char *name;
    const char *text;
    const char *tip;
    // Rows that leave this out start unticked.
    bool checked = false;
};

// The row counter is passed by reference and moves on by one for each box, so the caller carries
// on below them. Two boxes from row 0 leave it at 2.
void AddCheckRows(Ui_DeviceSettingsDialog *form, QGridLayout *grid, QWidget *parent, int &row,
                  std::initializer_list<CheckRow> rows)
{
    for (const CheckRow &c : rows) {
        QCheckBox *box = Check(parent, c.name, c.text, c.tip);
        box->setChecked(c.checked);
        grid->addWidget(box, row++, 0, 1, 4);
        // Stores the new box in the member the row names. A row with the wrong member would
        // compile, leave the right one unset and overwrite another.
        form->*c.box = box;
    }
}

// As Check, but for push buttons: literal text and tip, both translated here.
QPushButton *Button(QWidget *parent, const char *name, const char *text, const char *tip = nullptr)
{
    return Named(new QPushButton(QCoreApplication::translate("DeviceSettingsDialog", text), parent), name, tip ? QCoreApplication::translate("DeviceSettingsDialog", tip) : QString());
}

} // namespace

// Meant to run once on an empty dialog, before anything uses the form's members. The button box
// isn't connected to accept or reject here, so the dialog class has to see to its signals.
void Ui_DeviceSettingsDialog::setupUi(QDialog *dialog)
{
    dialog->setObjectName(QStringLiteral("DeviceSettingsDialog"));
    dialog->resize(657, 710);
    dialog->setWindowTitle(QCoreApplication::translate("DeviceSettingsDialog", "Device Settings"));
    auto *main = new QVBoxLayout(dialog);
    main->setSpacing(3);
    main->setContentsMargins(2, 3, 2, 3);
    twTabs = Named(new QTabWidget(dialog), "twTabs");
    twTabs->setDocumentMode(true);
    main->addWidget(twTabs);
    buttonBox = Named(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog), "buttonBox");
    main->addWidget(buttonBox);

    // --- Basic Settings ---
    tpBasicSettings = Named(new QWidget, "tpBasicSettings");
    // The page was created without a parent; addTab hands it to the tab widget, which then owns
    // it. The pages below rely on the same thing.
    twTabs->addTab(tpBasicSettings, QCoreApplication::translate("DeviceSettingsDialog", "Basic Settings"));
    auto *basic = new QVBoxLayout(tpBasicSettings);
    auto *top = new QHBoxLayout;
    basic->addLayout(top);

    grpLayout = Named(new QGroupBox(QCoreApplication::translate("DeviceSettingsDialog", "Working Size"), tpBasicSettings), "grpLayout");
    auto *size = new QGridLayout(grpLayout);
    lblWidth = Label(grpLayout, "lblWidth", "Width");
    // Width and height share their limits, so SwapXYFields can exchange them without either being
    // clamped. Store converts the value back from display units.
    sbPageWidth = Spin(grpLayout, "sbPageWidth", kDeviceSizeMin, kDeviceSizeMax, 10, 1);
    lblHeight = Label(grpLayout, "lblHeight", "Height");
    sbPageHeight = Spin(grpLayout, "sbPageHeight", kDeviceSizeMin, kDeviceSizeMax, 10, 1);
    // Stored for G-code protocols only.
    cbNegativeWorkspace = Check(grpLayout, "cbNegativeWorkspace", "CNC Machine",
                                "Enable this setting if you use a CNC machine with a rear-right origin, and negative workspace coordinates");
    size->addWidget(lblWidth, 0, 0);
    size->addWidget(sbPageWidth, 0, 1);
    size->addWidget(lblHeight, 1, 0);
    size->addWidget(sbPageHeight, 1, 1);
    size->addWidget(cbNegativeWorkspace, 2, 0, 1, 2);
    top->addWidget(grpLayout);

    // A serial device's port, typed: also a device path the system does not list.
    grpCommPort = Named(new QGroupBox(QCoreApplication::translate("DeviceSettingsDialog", "Serial Port"), tpBasicSettings), "grpCommPort");
    auto *portRow = new QHBoxLayout(grpCommPort);
    // Free text: accept checks a changed entry before it is stored, and a blank one removes the
    // saved port.
    leCommPort = Named(new QLineEdit(grpCommPort), "leCommPort",
                       QCoreApplication::translate("DeviceSettingsDialog", "The port of the laser; a device path such as /dev/rfcomm0 may be typed"));
    // Shown only while the field is empty. It isn't part of text(), so it can't be stored as a
    // port by accident.
    leCommPort->setPlaceholderText(QStringLiteral("/dev/ttyUSB0"));
    portRow->addWidget(leCommPort);

    cwOrigin = Named(new CornerWidget(tpBasicSettings), "cwOrigin");
    // Caps the corner picker so that the spare width of the top row goes to the group boxes.
    cwOrigin->setMaximumWidth(80);
    top->addWidget(cwOrigin);

    // A column of its own, so that the U axis box can stand below the offset group and outside its
    // frame.
    auto *offsetColumn = new QVBoxLayout;
    const QString offsetTip = QCoreApplication::translate("DeviceSettingsDialog", "Offset amount from your laser to your red dot pointer");
    groupBox_2 = Named(new QGroupBox(QCoreApplication::translate("DeviceSettingsDialog", "Laser Offset"), tpBasicSettings), "groupBox_2");
    auto *offset = new QGridLayout(groupBox_2);
    cbEnableProcessOffset = Check(groupBox_2, "cbEnableProcessOffset", "Enable pointer offset",
                                  "Enables an offset from your laser to your red-dot pointer");
    label = Label(groupBox_2, "label", "X", offsetTip);
    // The range is symmetric, since the pointer may sit on either side of the beam. Store writes X
    // and Y as shown, without a unit conversion.
    sbProcessOffsetX = Spin(groupBox_2, "sbProcessOffsetX", -kDeviceProcessOffsetMax, kDeviceProcessOffsetMax, 1, 2, offsetTip);
    label_2 = Label(groupBox_2, "label_2", "Y", offsetTip);
    sbProcessOffsetY = Spin(groupBox_2, "sbProcessOffsetY", -kDeviceProcessOffsetMax, kDeviceProcessOffsetMax, 1, 2, offsetTip);
    lblZFocus = Label(groupBox_2, "lblZFocus", "Z Focus Offset", offsetTip);
    sbZFocusOffset = Spin(groupBox_2, "sbZFocusOffset", -50, 50, 0.1, 2, offsetTip);
    // A suffix is display only; value() still returns the bare number.
    for (QDoubleSpinBox *b : {sbProcessOffsetX, sbProcessOffsetY, sbZFocusOffset})
        b->setSuffix(QStringLiteral("mm"));
    offset->addWidget(cbEnableProcessOffset, 0, 0, 1, 4);
    offset->addWidget(label, 1, 0);
    offset->addWidget(sbProcessOffsetX, 1, 1);
    offset->addWidget(label_2, 1, 2);
    offset->addWidget(sbProcessOffsetY, 1, 3);
    offset->addWidget(lblZFocus, 2, 0, 1, 2);
    offset->addWidget(sbZFocusOffset, 2, 2, 1, 2);
    offsetColumn->addWidget(groupBox_2);
    cbEnableU = Check(tpBasicSettings, "cbEnableU", "Enable U axis",
                      "Enable the use of per-layer U Offset on supported controllers");
    offsetColumn->addWidget(cbEnableU);
    top->addLayout(offsetColumn);

    // The port group was created earlier but is added here, below the top row. A layout follows
    // the order of its add calls, not that of creation.
    basic->addWidget(grpCommPort);

    grpZControl = Named(new QGroupBox(QCoreApplication::translate("DeviceSettingsDialog", "Z Control"), tpBasicSettings), "grpZControl");
    auto *z = new QVBoxLayout(grpZControl);
    cbEnableZ = Check(grpZControl, "cbEnableZ", "Enable Z axis", "Enable the use of Material Height, Z Offset, and Z per pass");
    cbNegativeZ = Check(grpZControl, "cbNegativeZ", "Reverse Z direction", "Reverse the direction of Z axis moves");
    cbRelativeZOnly = Check(grpZControl, "cbRelativeZOnly", "Relative Z moves only",
                            "When enabled, only sends Z axis moves relative to the starting height, instead of absolute values based on material height");
    // Starts ticked, and Store writes this box for every protocol, so whatever it shows on OK ends
    // up in the profile.
    cbRelativeZOnly->setChecked(true);
    cbRavlekPolar = Check(grpZControl, "cbRavlekPolar", "Ravlek Polar", "Enable this if your laser is an Ravlek Polar");
    cbOptimizeZMoves = Check(grpZControl, "cbOptimizeZMoves", "Optimize Z moves",
                             "When enabled, only moves the Z when it changes, instead of always returning to the material height after each cut.");
    // The order in this list is the order from top to bottom, which differs from a plain reading
    // of the names.
    for (QCheckBox *b : {cbEnableZ, cbNegativeZ, cbRelativeZOnly, cbRavlekPolar, cbOptimizeZMoves})
        z->addWidget(b);
    // Added last to the top row, so it stands to the right of the offset column.
    top->addWidget(grpZControl);

    auto *middle = new QHBoxLayout;
    basic->addLayout(middle);
    auto *left = new QVBoxLayout;
    middle->addLayout(left);
    groupBox_5 = Named(new QGroupBox(QCoreApplication::translate("DeviceSettingsDialog", "General Options"), tpBasicSettings), "groupBox_5");
    auto *general = new QGridLayout(groupBox_5);
    const QString pulseTip = QCoreApplication::translate("DeviceSettingsDialog", "When using partially cut tabs, use this base pulse width.");
    lblTabPulseWidth = Label(groupBox_5, "lblTabPulseWidth", "Tab Pulse Width (mm)", pulseTip);
    // Three decimals because of the step: from 0.05 one click gives 0.075, which two decimals
    // could not hold.
    sbTabPulseWidth = Spin(groupBox_5, "sbTabPulseWidth", 0.05, 1, 0.025, 3, pulseTip);
    cbChecklist = Check(groupBox_5, "cbChecklist", "Enable job checklist", "Enable a customized checklist of pre-job tasks");
    // The edited text is kept as pending and reaches the profile in Store, unlike the tick box
    // beside it, which is stored each time.
    pbChecklist = Button(groupBox_5, "pbChecklist", "Edit", "Edit job checklist");
    cbContinuousFrame = Check(groupBox_5, "cbContinuousFrame", "Frame Continuously", "Frame continuously until cancelled");
    cbOverwriteFileByDefault = Check(groupBox_5, "cbOverwriteFileByDefault", "Overwrite files on device by default");
    // A click on this also moves the origin corner and exchanges the X and Y fields, through
    // on_cbSwapXYOutput_clicked.
    cbSwapXYOutput = Check(groupBox_5, "cbSwapXYOutput", "Swap X/Y output to laser",
                           "For machines with Y-axis extensions, change from portrait to landscape orientation");
    general->addWidget(lblTabPulseWidth, 0, 0);
    general->addWidget(sbTabPulseWidth, 0, 1);
    general->addWidget(cbChecklist, 1, 0);
    general->addWidget(pbChecklist, 1, 1);
    general->addWidget(cbContinuousFrame, 2, 0, 1, 2);
    general->addWidget(cbOverwriteFileByDefault, 3, 0, 1, 2);
    general->addWidget(cbSwapXYOutput, 4, 0, 1, 2);
    left->addWidget(groupBox_5);

    grpScanCompensation = Named(new QGroupBox(QCoreApplication::translate("DeviceSettingsDialog", "Scanning Offset Adjust"), tpBasicSettings), "grpScanCompensation");
    auto *scan = new QVBoxLayout(grpScanCompensation);
    cbEnableReverseInterval = Check(grpScanCompensation, "cbEnableReverseInterval", "Enable Scanning Offset Adjustment");
    scan->addWidget(cbEnableReverseInterval);
    twScanOffset = Named(new QTreeWidget(grpScanCompensation), "twScanOffset");
    // The rows are a flat list without children, so the space for expand arrows is dropped.
    twScanOffset->setRootIsDecorated(false);
    // Several rows can be picked with Ctrl or Shift, which is why the delete slot loops over the
    // selection.
    twScanOffset->setSelectionMode(QAbstractItemView::ExtendedSelection);
    scan->addWidget(twScanOffset);
    pbAddOffset = Button(grpScanCompensation, "pbAddOffset", "Add");
    pbDeleteOffset = Button(grpScanCompensation, "pbDeleteOffset", "Delete");
    pbReadOffsets = Button(grpScanCompensation, "pbReadOffsets", "Read", "Read offsets from the controller, if supported");
    pbImportOffsets = Button(grpScanCompensation, "pbImportOffsets", "Import");
    pbExportOffsets = Button(grpScanCompensation, "pbExportOffsets", "Export");
    pbWriteOffsets = Button(grpScanCompensation, "pbWriteOffsets", "Write", "Write offsets to the controller, if supported");
    // Two rows of three buttons. The inner list type is spelt out because a bare nested brace list
    // has no type that auto could deduce.
    for (const auto &buttons : {std::initializer_list<QPushButton *>{pbAddOffset, pbDeleteOffset, pbReadOffsets},
                                std::initializer_list<QPushButton *>{pbImportOffsets, pbExportOffsets, pbWriteOffsets}}) {
        auto *row = new QHBoxLayout;
        for (QPushButton *b : buttons)
            row->addWidget(b);
        scan->addLayout(row);
    }
    left->addWidget(grpScanCompensation);

    grpControllerStacks = Named(new QGroupBox(QCoreApplication::translate("DeviceSettingsDialog", "Other options"), tpBasicSettings), "grpControllerStacks");
    auto *stackLayout = new QVBoxLayout(grpControllerStacks);
    // Shows one controller page at a time. The order in which pages are added sets their index:
    // G-code is 0, DSP is 1.
    swControllerStack = Named(new QStackedWidget(grpControllerStacks), "swControllerStack");
    stackLayout->addWidget(swControllerStack);
    middle->addWidget(grpControllerStacks);

    // The G-code controller page.
    pgGCode = Named(new QWidget, "pgGCode");
    swControllerStack->addWidget(pgGCode);
    auto *g = new QGridLayout(pgGCode);
    // The next free grid row. Each row's last widget advances it; an advance left out would put
    // two rows on top of each other, and one too many only leaves an empty row.
    int r = 0;
    AddCheckRows(this, g, pgGCode, r, {
        {&Ui_DeviceSettingsDialog::cbAutoHome, "cbAutoHome", "Auto-home on startup",
         "When enabled, automatically sends the home command after connecting to your laser"},
        {&Ui_DeviceSettingsDialog::cbWhiteSkip, "cbWhiteSkip", "Fast Whitespace Scan",
         "When enabled, uses the speed below to scan over the non-cut areas of an image, if this speed is faster than the engraving speed"},
    });
    sbWhiteSkip = Spin(pgGCode, "sbWhiteSkip", 0, 1500, 25, 1,
                       QCoreApplication::translate("DeviceSettingsDialog", "The minimum speed to scan over blank areas of an image, if Fast Whitespace Scan is enabled"));
    // Created without text, as the speed unit depends on the display units.
    lblSkipSpeed = Label(pgGCode, "lblSkipSpeed", nullptr);
    // The row isn't advanced here but with the label, as both share it. Column 0 stays empty,
    // which sets the speed in under its check box.
    g->addWidget(sbWhiteSkip, r, 1);
    g->addWidget(lblSkipSpeed, r++, 2);
    AddCheckRows(this, g, pgGCode, r, {
        {&Ui_DeviceSettingsDialog::cbEnableNewGrblJog, "cbEnableNewGrblJog", "Enable $J Jogging",
         "Check this box to enable the new $J Grbl jog command, which will respect machine size and soft limits."},
        {&Ui_DeviceSettingsDialog::cbEnableDTR, "cbEnableDTR", "Enable DTR signal",
         "Check this box to enable the DTR (Data Terminal Ready) signal for serial connections"},
        {&Ui_DeviceSettingsDialog::cbEnableLaserFire, "cbEnableLaserFire", "Enable laser fire button",
         "Checking this box enables a test firing button that is useful for focusing diode lasers, but is incredibly dangerous for CO2 lasers.\n"
         "If you enable this, be EXTREMELY careful and use the lowest power setting you can."},
    });
    // Made by hand instead of through AddCheckRows, because it spans two columns and shares its
    // row with the power box.
    cbLaserOnWhenFraming = Check(pgGCode, "cbLaserOnWhenFraming", "Laser on when framing",
                                 "<html><head/><body><p>Checking this box will automatically fire the laser while framing, but is incredibly dangerous for CO2 lasers.</p>"
                                 "<p>If you enable this, be EXTREMELY careful and use the lowest power setting you can.</p></body></html>");
    cbLaserOnWhenFraming->setChecked(true);
    // A percentage, stored as shown: 5% becomes 5.0, not 0.05. The range ends at 20, so a higher
    // power can't be entered here.
    sbFirePower = Spin(pgGCode, "sbFirePower", 0, 20, 0.5, 2, QCoreApplication::translate("DeviceSettingsDialog", "Power value to use when framing"));
    sbFirePower->setSuffix(QStringLiteral("%"));
    g->addWidget(cbLaserOnWhenFraming, r, 0, 1, 2);
    g->addWidget(sbFirePower, r++, 2, 1, 2);
    // The last entry, for the faster pause, is the one check row that starts ticked.
    AddCheckRows(this, g, pgGCode, r, {
        {&Ui_DeviceSettingsDialog::cbEnableBoundsWarning, "cbEnableBoundsWarning", "Enable 'Out of Bounds' warning",
         "When enabled, warns if your cut will go outside your laser bed area.\n"
         "Disable if you do not have homing switches."},
        {&Ui_DeviceSettingsDialog::cbEnableGCodeClustering, "cbEnableGCodeClustering", "Enable GCode Clustering",
         "When enabled, clusters dithered or grayscale output for higher speed - requires supported firmware"},
        {&Ui_DeviceSettingsDialog::cbFastPause, "cbFastPause", "Reduce Smoothieware pause delay",
         "Smoothieware does not support 'Instant Pause'\n"
         "By breaking long moves into several smaller ones, pause delay is reduced.", true},
    });
    const QString finishTip = QCoreApplication::translate("DeviceSettingsDialog", "After completing a job, return to this location");
    cbUseFinishPosition = Check(pgGCode, "cbUseFinishPosition", "Return to Finish Position");
    // Set separately because Check expects an untranslated literal, while this tip is already
    // translated and shared with the four fields below.
    cbUseFinishPosition->setToolTip(finishTip);
    lblFinishPosX = Label(pgGCode, "lblFinishPosX", "X:", finishTip);
    sbFinishPosX = Spin(pgGCode, "sbFinishPosX", 0, 1000, 1, 1, finishTip);
    lblFinishPosY = Label(pgGCode, "lblFinishPosY", "Y:", finishTip);
    sbFinishPosY = Spin(pgGCode, "sbFinishPosY", 0, 1000, 1, 1, finishTip);
    g->addWidget(cbUseFinishPosition, r++, 0, 1, 4);
    // Both coordinates share one row, each label before its box, and the counter advances once for
    // all four.
    PlaceRow(g, r++, {lblFinishPosX, sbFinishPosX, lblFinishPosY, sbFinishPosY});
    grpMarlinLaserControl = Named(new QGroupBox(QCoreApplication::translate("DeviceSettingsDialog", "Laser Control Commands"), pgGCode), "grpMarlinLaserControl");
    auto *marlin = new QHBoxLayout(grpMarlinLaserControl);
    // The three buttons exclude each other because they share a parent. Store doesn't read this
    // one: it is what holds when the flags for the other two, MarlinUseM3 and
    // MarlinUseInlinePower, are both false. Picking M03 / M05 gives true and false, Inline gives
    // false and true.
    rbM106M107 = Named(new QRadioButton(QCoreApplication::translate("DeviceSettingsDialog", "M106 / M107"), grpMarlinLaserControl), "rbM106M107",
                       QCoreApplication::translate("DeviceSettingsDialog", "Use M106 / M107 commands to control PWM output"));
    rbM3M5 = Named(new QRadioButton(QCoreApplication::translate("DeviceSettingsDialog", "M03 / M05"), grpMarlinLaserControl), "rbM3M5",
                   QCoreApplication::translate("DeviceSettingsDialog", "Use M03 / M05 commands to control PWM output"));
    rbInlinePower = Named(new QRadioButton(QCoreApplication::translate("DeviceSettingsDialog", "Inline"), grpMarlinLaserControl), "rbInlinePower",
                          QCoreApplication::translate("DeviceSettingsDialog", "Use M03 / M05 commands to turn the laser on & off, with inline power commands on G1 moves\n"
                            "This requires Marlin 2.0 firmware with LASER_POWER_INLINE set at compile time"));
    for (QRadioButton *b : {rbM106M107, rbM3M5, rbInlinePower})
        marlin->addWidget(b);
    g->addWidget(grpMarlinLaserControl, r++, 0, 1, 4);
    grpAirAssist = Named(new QGroupBox(QCoreApplication::translate("DeviceSettingsDialog", "Air Assist"), pgGCode), "grpAirAssist");
    auto *air = new QHBoxLayout(grpAirAssist);
    const QString airTip = QCoreApplication::translate("DeviceSettingsDialog", "Select the command generated to enable air assist.\n"
                             "Note that most versions of GRBL do not support the M7 command.");
    // The group box as parent keeps this pair apart from the laser command buttons; with one
    // common parent, choosing a value in one group would clear the other.
    cbAirAssistM7 = Named(new QRadioButton(QStringLiteral("M7"), grpAirAssist), "cbAirAssistM7", airTip);
    cbAirAssistM8 = Named(new QRadioButton(QStringLiteral("M8"), grpAirAssist), "cbAirAssistM8", airTip);
    // Store saves just the state of the M7 button, so M8 stands for AirAssistM7 being false. One
    // of the two has to start checked for the group to show a choice.
    cbAirAssistM8->setChecked(true);
    air->addWidget(cbAirAssistM7);
    air->addWidget(cbAirAssistM8);
    g->addWidget(grpAirAssist, r++, 0, 1, 4);
    lnSeparator = Named(new QFrame(pgGCode), "lnSeparator");
    lnSeparator->setFrameShape(QFrame::HLine);
    lnSeparator->setFrameShadow(QFrame::Sunken);
    g->addWidget(lnSeparator, r++, 0, 1, 4);
    const QString sTip = QCoreApplication::translate("DeviceSettingsDialog", "The maximum spindle speed value KerfXpert will output, corresponding to 100% power\n"
                           "This must match the $30 setting in GRBL.");
    lblSRange = Label(pgGCode, "lblSRange", "S-value max", sTip);
    // Store hands this to the protocol through SetSMax instead of writing a profile key itself.
    sbSValueMax = IntSpin(pgGCode, "sbSValueMax", 0, 100000, 10, sTip);
    sbSValueMax->setValue(1000);
    g->addWidget(lblSRange, r, 0, 1, 2);
    g->addWidget(sbSValueMax, r++, 2, 1, 2);
    lblBaudRate = Label(pgGCode, "lblBaudRate", "Baud Rate");
    cbBaudRate = Named(new QComboBox(pgGCode), "cbBaudRate");
    // The separators are for reading; Store strips them and saves the plain number, so "250,000"
    // becomes 250000. Since the number is saved and not the index, rates can be added without
    // changing what profiles mean.
    for (const char *rate : {"9,600", "19,200", "38,400", "57,600", "115,200", "230,400", "250,000", "460,800",
                             "500,000", "921,600", "1,000,000", "2,000,000"})
        cbBaudRate->addItem(QLatin1String(rate));
    // Index 4 is "115,200", counted from 0. A rate inserted before it would shift the default.
    cbBaudRate->setCurrentIndex(4);
    g->addWidget(lblBaudRate, r, 0, 1, 2);
    g->addWidget(cbBaudRate, r++, 2, 1, 2);
    const QString portTip = QCoreApplication::translate("DeviceSettingsDialog", "Set the network port value used for IP connections (23 is Telnet)");
    lblNetworkPort = Label(pgGCode, "lblNetworkPort", "Network Port", portTip);
    // Covers the whole range of a 16-bit port. Stored only for G-code devices on a network; other
    // network devices carry a port in their address.
    sbNetworkPort = IntSpin(pgGCode, "sbNetworkPort", 0, 65535, 1, portTip);
    sbNetworkPort->setValue(23);
    g->addWidget(lblNetworkPort, r, 0, 1, 2);
    g->addWidget(sbNetworkPort, r++, 2, 1, 2);
    const QString toolTip = QCoreApplication::translate("DeviceSettingsDialog", "Sets the laser output index for Marlin devices");
    lblToolIndex = Label(pgGCode, "lblToolIndex", "Tool Index", toolTip);
    // Stored as MarlinToolIndex, and only for protocols that have a tool index.
    sbToolIndex = IntSpin(pgGCode, "sbToolIndex", 0, 6, 1, toolTip);
    g->addWidget(lblToolIndex, r, 0, 1, 2);
    g->addWidget(sbToolIndex, r++, 2, 1, 2);
    lblTransferMode = Label(pgGCode, "lblTransferMode", "Transfer mode");
    cbTransferMode = Named(new QComboBox(pgGCode), "cbTransferMode");
    // The index is what gets stored as TransferMode: 0 for buffered, 1 for synchronous. Changing
    // the order or putting an entry in front would change the meaning of saved profiles.
    cbTransferMode->addItem(QCoreApplication::translate("DeviceSettingsDialog", "Buffered"));
    cbTransferMode->addItem(QCoreApplication::translate("DeviceSettingsDialog", "Synchronous"));
    g->addWidget(lblTransferMode, r, 0, 1, 2);
    g->addWidget(cbTransferMode, r++, 2, 1, 2);
    // The row after the last one takes up the spare height, so the rows above stay together at the
    // top.
    g->setRowStretch(r, 1);

    // The DSP controller page.
    pgDSP = Named(new QWidget, "pgDSP");
    swControllerStack->addWidget(pgDSP);
    auto *d = new QGridLayout(pgDSP);
    // The counter starts again because this page has a grid of its own.
    r = 0;
    const QString startTip = QCoreApplication::translate("DeviceSettingsDialog", "Delay the start of the job to allow time for exhaust fans or other accessories to start.");
    lblStartDelay = Label(pgDSP, "lblStartDelay", "Start Delay:", startTip);
    sbStartDelay = Spin(pgDSP, "sbStartDelay", 0, 60, 1, 1, startTip);
    lblStartDelayUnits = Label(pgDSP, "lblStartDelayUnits", "secs", startTip);
    // Label, box and unit go side by side in one row. Units are a label here, not a suffix as in
    // the timeout box below.
    PlaceRow(d, r++, {lblStartDelay, sbStartDelay, lblStartDelayUnits});
    const QString endTip = QCoreApplication::translate("DeviceSettingsDialog", "Delay after the job completes to allow time for smoke to clear");
    lblEndDelay = Label(pgDSP, "lblEndDelay", "End Delay:", endTip);
    sbEndDelay = Spin(pgDSP, "sbEndDelay", 0, 60, 1, 1, endTip);
    lblEndDelayUnits = Label(pgDSP, "lblEndDelayUnits", "secs", endTip);
    PlaceRow(d, r++, {lblEndDelay, sbEndDelay, lblEndDelayUnits});
    // Store saves both boxes, and the two offsets below, only when the device has more than one
    // laser.
    AddCheckRows(this, d, pgDSP, r, {
        {&Ui_DeviceSettingsDialog::cbEnableLaser2, "cbEnableLaser2", "Enable Laser 2 Controls",
         "Enable control settings for 2nd laser tube."},
        {&Ui_DeviceSettingsDialog::cbEnableLaser2Offset, "cbEnableLaser2Offset", "Enable Laser 2 Offset",
         "Sets the offset to the 2nd laser tube output from the first, allowing\n"
         "the controller to correct for the offset when using the 2nd tube."},
    });
    // The suffix keeps the object name apart from the finish position label on the G-code page; a
    // lookup by name could otherwise find the wrong one.
    lblFinishPosX_2 = Label(pgDSP, "lblFinishPosX_2", "X:");
    sbLaser2OffsetX = Spin(pgDSP, "sbLaser2OffsetX", -kDeviceLaser2OffsetMax, kDeviceLaser2OffsetMax, 5, 2);
    lblFinishPosY_2 = Label(pgDSP, "lblFinishPosY_2", "Y:");
    sbLaser2OffsetY = Spin(pgDSP, "sbLaser2OffsetY", -kDeviceLaser2OffsetMax, kDeviceLaser2OffsetMax, 5, 2);
    PlaceRow(d, r++, {lblFinishPosX_2, sbLaser2OffsetX, lblFinishPosY_2, sbLaser2OffsetY});
    // These depend on two separate abilities: the first two are stored if the protocol supports
    // files on the controller, the third if it supports a bounds check for framing.
    AddCheckRows(this, d, pgDSP, r, {
        {&Ui_DeviceSettingsDialog::cbAutoIncrementUploads, "cbAutoIncrementUploads", "Increment filename on Send",
         "If your filename contains a number, enabling this\n"
         "will automatically advance the number with each send."},
        {&Ui_DeviceSettingsDialog::cbDisableStart, "cbDisableStart", "Disable Start button",
         "Disable \"Start\" job button, requiring the use of \"Send\" and starting from DSP controller directly."},
        {&Ui_DeviceSettingsDialog::cbFrameBoundsCheck, "cbFrameBoundsCheck", "Check bounds when framing",
         "Check that frame moves will be within bounds, if possible"},
    });
    const QString timeoutTip = QCoreApplication::translate("DeviceSettingsDialog", "How long to wait for a controller response before giving up - 5000ms is typical");
    lblNetTimeout = Label(pgDSP, "lblNetTimeout", "Network Timeout", timeoutTip);
    // Held and stored in milliseconds. The lower limit of 500 keeps a zero timeout from being
    // entered.
    sbNetTimeout = IntSpin(pgDSP, "sbNetTimeout", 500, 19999, 250, timeoutTip);
    sbNetTimeout->setSuffix(QStringLiteral("ms"));
    d->addWidget(lblNetTimeout, r, 0, 1, 2);
    d->addWidget(sbNetTimeout, r++, 2, 1, 2);
    lblIPAddress = Label(pgDSP, "lblIPAddress", "IP Address:");
    tbIPAddress = Named(new QLineEdit(pgDSP), "tbIPAddress");
    // Four groups of up to three digits, with "_" shown for blanks. text() drops the blanks but
    // keeps the dots, so an empty field reads as "..." and not as an empty string. There is no
    // place for a port, which is why StoreController puts an existing one back.
    tbIPAddress->setInputMask(QStringLiteral("000.000.000.000;_"));
    pbBridgeScan = Button(pgDSP, "pbBridgeScan", "Scan");
    // Label, address and scan button share a row; the counter moves on with the button.
    d->addWidget(lblIPAddress, r, 0);
    d->addWidget(tbIPAddress, r, 1, 1, 2);
    d->addWidget(pbBridgeScan, r++, 3);
    d->setRowStretch(r, 1);

    // --- GCode ---
    tpGCode = Named(new QWidget, "tpGCode");
    twTabs->addTab(tpGCode, QCoreApplication::translate("DeviceSettingsDialog", "GCode"));
    auto *gcode = new QVBoxLayout(tpGCode);
    groupBox_4 = Named(new QGroupBox(QCoreApplication::translate("DeviceSettingsDialog", "Start / End Scripts"), tpGCode), "groupBox_4");
    auto *scripts = new QVBoxLayout(groupBox_4);
    label_24 = Label(groupBox_4, "label_24",
                     "The following GCode will be added to the start and end of each job output. No validation is performed and it is up to the user to ensure the commands will not damage their machine.");
    // Without wrapping, the one long line would set the minimum width of the whole dialog.
    label_24->setWordWrap(true);
    label_25 = Label(groupBox_4, "label_25", "Start GCode");
    // Plain text, so that a script goes into the profile exactly as typed. Both scripts are
    // skipped by StoreController for a generic device.
    txtPreGcode = Named(new QPlainTextEdit(groupBox_4), "txtPreGcode");
    label_26 = Label(groupBox_4, "label_26", "End GCode");
    txtPostGCode = Named(new QPlainTextEdit(groupBox_4), "txtPostGCode");
    // The element type is given because labels and editors have different pointer types, from
    // which no common one is deduced. The order is that on the page.
    for (QWidget *w : std::initializer_list<QWidget *>{label_24, label_25, txtPreGcode, label_26, txtPostGCode})
        scripts->addWidget(w);
    gcode->addWidget(groupBox_4);
    groupBox = Named(new QGroupBox(QCoreApplication::translate("DeviceSettingsDialog", "Additional GCode Settings"), tpGCode), "groupBox");
    auto *extra = new QVBoxLayout(groupBox);
    // Stored only if the protocol supports G0 overscan, whereas the S value box below it is stored
    // for every protocol.
    cbUseG0ForOverscan = Check(groupBox, "cbUseG0ForOverscan", "Use G0 moves for overscan");
    cbForceSParamOutput = Check(groupBox, "cbForceSParamOutput", "Emit S value with every G1 command",
                                "Required for Repetier / Duet boards");
    extra->addWidget(cbUseG0ForOverscan);
    extra->addWidget(cbForceSParamOutput);
    gcode->addWidget(groupBox);

    // --- Custom GCode ---
    tpGenericGCode = Named(new QWidget, "tpGenericGCode");
    twTabs->addTab(tpGenericGCode, QCoreApplication::translate("DeviceSettingsDialog", "Custom GCode"));
    auto *generic = new QVBoxLayout(tpGenericGCode);
    // A widget that keeps its own settings: accept asks its StoreRefusal whether OK may go on, and
    // Store calls its SaveSettings last. Both happen for generic devices only.
    genericGenericConfig = Named(new GenericGCodeConfig(tpGenericGCode), "genericGenericConfig");
    generic->addWidget(genericGenericConfig);

    // --- Additional Settings ---
    tpSimulation = Named(new QWidget, "tpSimulation");
    twTabs->addTab(tpSimulation, QCoreApplication::translate("DeviceSettingsDialog", "Additional Settings"));
    auto *simPage = new QVBoxLayout(tpSimulation);
    groupBox_3 = Named(new QGroupBox(QCoreApplication::translate("DeviceSettingsDialog", "Simulation Settings"), tpSimulation), "groupBox_3");
    auto *sim = new QGridLayout(groupBox_3);
    // Third use of the counter, for the simulation grid. The two lambdas below capture it by
    // reference and move it on themselves.
    r = 0;
    // The notes span five columns, because a full row here is label, X, "Y:", Y and units.
    for (const char *note : {"These settings are to adjust preview / simulation timing.", "They do not affect your controller."}) {
        auto *l = new QLabel(QCoreApplication::translate("DeviceSettingsDialog", note), groupBox_3);
        l->setStyleSheet(QStringLiteral("color: rgb(140, 0, 0);"));
        sim->addWidget(l, r++, 0, 1, 5);
    }
    auto line = [&] {
        auto *f = new QFrame(groupBox_3);
        f->setFrameShape(QFrame::HLine);
        f->setFrameShadow(QFrame::Sunken);
        sim->addWidget(f, r++, 0, 1, 5);
    };
    line();
    // Adds one row of the grid and stores the boxes in the members passed in. X comes as a
    // reference, since each row has it; Y comes as a pointer that is null for rows with a single
    // value. Both boxes of a row get the same limits.
    auto simRow = [&](const char *text, QDoubleSpinBox *&x, const char *xName, QDoubleSpinBox **y, const char *yName,
                      const char *units, double min, double max, double step, int decimals) {
        sim->addWidget(new QLabel(QCoreApplication::translate("DeviceSettingsDialog", text), groupBox_3), r, 0);
        x = Spin(groupBox_3, xName, min, max, step, decimals);
        sim->addWidget(x, r, 1);
        if (y) {
            sim->addWidget(new QLabel(QCoreApplication::translate("DeviceSettingsDialog", "Y:"), groupBox_3), r, 2);
            *y = Spin(groupBox_3, yName, min, max, step, decimals);
            sim->addWidget(*y, r, 3);
        }
        // Column 4 even when there is no Y, so that the units line up in all rows.
        sim->addWidget(new QLabel(QLatin1String(units), groupBox_3), r, 4);
        ++r;
    };
    // The lower limit of 5 also applies to loaded values: a stored 3 is shown as 5, and
    // ReadSimulation would return 5.
    simRow("Maximum Speed X:", sbMaxSpeedX, "sbMaxSpeedX", &sbMaxSpeedY, "sbMaxSpeedY", "mm/sec", 5, 50000, 25, 1);
    simRow("Cut Acceleration X:", sbAccelX, "sbAccelX", &sbAccelY, "sbAccelY", "mm/sec^2", 5, 50000, 25, 1);
    simRow("Engrave Acceleration X:", sbScanAccelX, "sbScanAccelX", &sbScanAccelY, "sbScanAccelY", "mm/sec^2", 5, 50000, 25, 1);
    simRow("Rapid Speed:", sbRapidSpeed, "sbRapidSpeed", nullptr, nullptr, "mm/sec", 5, 50000, 25, 1);
    // Tolerance and corner speed may be zero, in line with SimulationPlausible, which demands more
    // than zero of the speeds, accelerations and factors but not of these two.
    simRow("Corner Accuracy:", sbCornerTolerance, "sbCornerTolerance", nullptr, nullptr, "mm", 0, 1, 0.01, 3);
    simRow("Minimum Corner Speed:", sbCornerSpeed, "sbCornerSpeed", nullptr, nullptr, "mm/sec", 0, 100, 1, 2);
    line();
    // Shown as a percentage but stored as a factor: ShowSimulation turns 1.25 into 125, and
    // ReadSimulation divides by 100 again.
    simRow("Cut Speed Scale:", sbCutSpeedScale, "sbCutSpeedScale", nullptr, nullptr, "%", 5, 500, 5, 1);
    simRow("Global Speed Scale:", sbGlobalSpeedScale, "sbGlobalSpeedScale", nullptr, nullptr, "%", 5, 500, 5, 1);
    sbCutSpeedScale->setToolTip(QCoreApplication::translate("DeviceSettingsDialog", "Used to fine tune the simulation - scales the cut speed by this percentage in the simulation"));
    sbGlobalSpeedScale->setToolTip(QCoreApplication::translate("DeviceSettingsDialog", "Used to fine tune the simulation - scales all motion by this percentage in the simulation"));
    // simRow keeps no pointer to its labels, so they are fetched by position. After the two scale
    // rows the counter is 12, which makes them rows 10 and 11. This has to come before another row
    // is added, or the tip would land on the wrong labels.
    for (int row : {r - 2, r - 1})
        sim->itemAtPosition(row, 0)->widget()->setToolTip(QCoreApplication::translate("DeviceSettingsDialog", "Used to fine tune the simulation"));
    pbReadSimParams = Button(groupBox_3, "pbReadSimParams", "Read From Controller");
    sim->addWidget(pbReadSimParams, r++, 0, 1, 5);
    simPage->addWidget(groupBox_3);
    // Takes the remaining height, so the group keeps its natural size at the top of the page.
    simPage->addStretch(1);
}
