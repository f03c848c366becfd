/*
 * Builds the widgets of the galvo device settings dialog in code and lays them out on three tabs
 * above a message label and the OK and Cancel buttons. setupUi is the entry point and calls one
 * builder per tab; two of those builders call a further one for a group box. Small factory
 * functions create each control with its object name, limits and translated text, and the builders
 * keep the pointers in members of the form. A static table describes the IO port rows and can also
 * be read from outside. No stored settings are loaded or saved here, and the form itself connects
 * just OK and Cancel.
 */
#include "ui/devicesettings/GalvoDeviceSettingsForm.h"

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
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// The position of a row is its identity: BuildPortsPage creates widgets by index and then picks
// them out with the Port_ constants, so the rows must stay in the order of those constants. If the
// first two rows were swapped, cbReadyPort would point at the combo box whose object name is
// cbBusyPort. Text is kept untranslated and goes through the translator when the widgets are made.
const GalvoPortRowDef kPortRows[GalvoPortRowCount] = {
    {"Ready Light", "cbReadyPort", "pbReadyHiLo", "ReadyPortBit", "ReadyBitHigh",
     "Control the ready light with this IO output (if supported by the machine)"},
    {"Busy Light", "cbBusyPort", "pbBusyHiLo", "BusyPortBit", "BusyBitHigh",
     "Set this pin when the machine is actively marking (useful for stack lights)"},
    {"Red Dot", "cbRedLightPort", "pbRedLightHiLo", "RedLightPortBit", "RedLightBitHigh",
     "Control the red dot with this IO output (if supported by the machine)"},
    {"Start Framing", "cbStartFramePort", "pbStartFrameHiLo", "StartFramePortBit",
     "StartFrameBitHigh", "Trigger red-light framing with this input pin"},
    {"Start Marking", "cbStartMarkPort", "pbStartMarkHiLo", "StartMarkPortBit", "StartMarkBitHigh",
     "Watch this IO port for the start marking signal (typically a foot switch)"},
    {"Stop Marking", "cbStopMarkPort", "pbStopMarkHiLo", "StopMarkPortBit", "StopMarkBitHigh",
     "Stop a job if this input pin is triggered"},
    {"Done Marking ", "cbDoneMarkPort", "pbDoneMarkHiLo", "DoneMarkPortBit", "DoneMarkBitHigh",
     "Pulse this output pin for 10ms when marking is completed (useful for external automations "
     "or alarms)"},
    {"Door Protect", "cbDoorProtectPort", "pbDoorProtectHiLo", "DoorProtectPortBit",
     "DoorProtectBitHigh", "Monitor this input pin to ensure the door is closed while marking."},
};

// Creates a decimal spin box without a parent; the layout it is later added to hands it to the
// page's widget. The tip is source text that is translated here, while the suffix is shown exactly
// as passed, so callers translate it themselves where needed. No value is set, so the box starts
// at the allowed value nearest to 0: 10 for a range of 10 to 15000, 0 for -40 to 40.
QDoubleSpinBox *Real(const char *name, double low, double high, double step, int decimals,
                     const char *tip = nullptr, const QString &suffix = QString())
{
    auto *box = new QDoubleSpinBox;
    box->setObjectName(QLatin1String(name));
    // The bounds are rounded to the box's decimals, so the precision is in place before the range.
    // A fresh box has two decimals, too few to hold a bound such as 0.875.
    box->setDecimals(decimals);
    box->setRange(low, high);
    box->setSingleStep(step);
    box->setSuffix(suffix);
    if (tip)
        box->setToolTip(QCoreApplication::translate("DeviceSettingsDialog_Galvo", tip));
    return box;
}

// Integer counterpart of Real, used for whole speeds, microseconds and milliseconds. It takes no
// suffix, so the unit has to appear in the label next to it.
QSpinBox *Whole(const char *name, int low, int high, int step, const char *tip = nullptr)
{
    auto *box = new QSpinBox;
    box->setObjectName(QLatin1String(name));
    box->setRange(low, high);
    box->setSingleStep(step);
    // Translations are looked up at run time by this context together with the exact English text.
    // Rewording a literal at a call site makes its existing translation stop matching, and the
    // English text is shown instead.
    if (tip)
        box->setToolTip(QCoreApplication::translate("DeviceSettingsDialog_Galvo", tip));
    return box;
}

// Creates a translated label, also without a parent. The name is optional because many labels are
// plain captions; pass one when the label has to be found by object name. With right set, the text
// sits against the field in the next column.
QLabel *Label(const char *text, const char *name = nullptr, const char *tip = nullptr,
              bool right = false)
{
    auto *label = new QLabel(QCoreApplication::translate("DeviceSettingsDialog_Galvo", text));
    if (name)
        label->setObjectName(QLatin1String(name));
    if (tip)
        label->setToolTip(QCoreApplication::translate("DeviceSettingsDialog_Galvo", tip));
    // setAlignment replaces the horizontal and vertical flags together, so the vertical centring
    // has to be repeated here or the label would lose it.
    if (right)
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

// The object name is what findChild and style sheets match on, so it is kept apart from the
// visible text, which changes with the language.
QCheckBox *Check(const char *name, const char *text, const char *tip = nullptr)
{
    auto *box = new QCheckBox(QCoreApplication::translate("DeviceSettingsDialog_Galvo", text));
    box->setObjectName(QLatin1String(name));
    if (tip)
        box->setToolTip(QCoreApplication::translate("DeviceSettingsDialog_Galvo", tip));
    return box;
}

// Returns an ordinary push button. Callers that need a two-state button turn on checkable
// themselves, as BuildPortsPage does for the level buttons.
QPushButton *Button(const char *name, const char *text, const char *tip = nullptr)
{
    auto *button = new QPushButton(QCoreApplication::translate("DeviceSettingsDialog_Galvo", text));
    button->setObjectName(QLatin1String(name));
    if (tip)
        button->setToolTip(QCoreApplication::translate("DeviceSettingsDialog_Galvo", tip));
    return button;
}

// Shared by the field calibration button and the one in each galvo group. They have the same
// caption and tip, so the object name is what tells them apart.
QPushButton *NarrowButton(const char *name)
{
    QPushButton *button = Button(name, "...", "Calibrate Galvo Scale");
    // Caps the width so that the three dots don't take up a full button's space beside the spin
    // box.
    button->setMaximumWidth(30);
    return button;
}

// Returns a new line on each call, because a widget can sit in just one layout cell; the laser and
// simulation pages need several.
QFrame *Separator()
{
    auto *line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

// A check box whose box stands after its text.
QCheckBox *RightCheck(const char *name, const char *text, const char *tip = nullptr)
{
    // Reversing the layout direction of this one widget moves the indicator to the right of the
    // text. Being set explicitly, it no longer follows the direction of the parent or the
    // application.
    QCheckBox *box = Check(name, text, tip);
    box->setLayoutDirection(Qt::RightToLeft);
    return box;
}

} // namespace

// Gives read access to the port table by row. An index outside 0 to GalvoPortRowCount - 1 yields
// row 0, so -1 returns the Ready Light row and the caller gets no sign of the bad index. The
// reference is to static data and stays valid for the whole run.
const GalvoPortRowDef &GalvoPortRowTable(int row)
{
    return kPortRows[row >= 0 && row < GalvoPortRowCount ? row : 0];
}

// Fills an empty dialog and sets the member pointers, so it must run before any of them is used.
// The dialog ends up owning the widgets through Qt's parent chain, so the pointers dangle once it
// is destroyed. A second call on the same dialog would build a second set of widgets and overwrite
// the pointers.
void GalvoDeviceSettingsForm::setupUi(QDialog *dialog)
{
    dialog->setObjectName(QStringLiteral("DeviceSettingsDialog_Galvo"));
    dialog->resize(751, 691);
    dialog->setWindowTitle(QCoreApplication::translate("DeviceSettingsDialog_Galvo", "Device Settings"));
    gridLayout_14 = new QGridLayout(dialog);
    gridLayout_14->setObjectName(QStringLiteral("gridLayout_14"));
    gridLayout_14->setContentsMargins(2, 3, 2, 3);
    twTabs = new QTabWidget(dialog);
    twTabs->setObjectName(QStringLiteral("twTabs"));
    twTabs->setDocumentMode(true);
    // Each builder returns a page without a parent, and addTab takes ownership of it. The order of
    // these calls fixes the tab indexes: 0 for the basic page, 1 for ports and laser, 2 for
    // simulation.
    twTabs->addTab(BuildBasicPage(), QCoreApplication::translate("DeviceSettingsDialog_Galvo", "Galvo and Basic Settings"));
    twTabs->addTab(BuildPortsPage(), QCoreApplication::translate("DeviceSettingsDialog_Galvo", "Ports and Laser Settings"));
    twTabs->addTab(BuildSimulationPage(), QCoreApplication::translate("DeviceSettingsDialog_Galvo", "Additional Settings"));
    gridLayout_14->addWidget(twTabs, 0, 0);
    // Message line between the tabs and the buttons. It starts hidden, and a hidden widget takes
    // no room in the grid, so the dialog shows no gap until code sets a text and shows the label.
    // Word wrap lets a long message grow downwards instead of widening the dialog.
    lblRefused = new QLabel(dialog);
    lblRefused->setObjectName(QStringLiteral("lblRefused"));
    lblRefused->setWordWrap(true);
    lblRefused->setStyleSheet(QStringLiteral("color: rgb(140, 0, 0);"));
    lblRefused->hide();
    gridLayout_14->addWidget(lblRefused, 1, 0);
    buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    buttonBox->setObjectName(QStringLiteral("buttonBox"));
    gridLayout_14->addWidget(buttonBox, 2, 0);
    // accept and reject are virtual, so a dialog class that overrides them gets its own version
    // called here, for example to check the values and keep the dialog open.
    QObject::connect(buttonBox, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttonBox, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
}

// Builds the first tab in two bands: field and red dot groups side by side, and below them a grid
// with the galvo configuration on the left and three smaller groups on the right. The returned
// page is also kept in tpBasicSettings.
QWidget *GalvoDeviceSettingsForm::BuildBasicPage()
{
    tpBasicSettings = new QWidget;
    tpBasicSettings->setObjectName(QStringLiteral("tpBasicSettings"));
    auto *page = new QVBoxLayout(tpBasicSettings);

    grpLayout = new QGroupBox(QCoreApplication::translate("DeviceSettingsDialog_Galvo", "Field"));
    grpLayout->setObjectName(QStringLiteral("grpLayout"));
    auto *field = new QGridLayout(grpLayout);
    sbPageWidth = Real("sbPageWidth", 10, 15000, 10, 2);
    sbPageHeight = Real("sbPageHeight", 10, 15000, 10, 2);
    // The height can't be typed or stepped by the user, but setValue still works, so code can
    // display a height here.
    sbPageHeight->setEnabled(false);
    sbPageHeight->setReadOnly(true);
    pbCalibrateField = NarrowButton("pbCalibrateField");
    sbOffsetX = Real("sbOffsetX", -40, 40, 0.5, 2, "Fine adjustment for field X home position", QCoreApplication::translate("DeviceSettingsDialog_Galvo", "mm"));
    sbOffsetY = Real("sbOffsetY", -40, 40, 0.5, 2, "Fine adjustment for field Y home position", QCoreApplication::translate("DeviceSettingsDialog_Galvo", "mm"));
    sbRotAngle = Real("sbRotAngle", -360, 360, 0.25, 3,
                      "Rotate entire field by this angle to correct angular offset from work area",
                      QStringLiteral("°"));
    field->addWidget(Label("Width"), 0, 0);
    field->addWidget(sbPageWidth, 0, 1);
    field->addWidget(pbCalibrateField, 0, 2);
    field->addWidget(Label("Offset X:"), 0, 3);
    field->addWidget(sbOffsetX, 0, 4);
    field->addWidget(Label("Height"), 1, 0);
    field->addWidget(sbPageHeight, 1, 1);
    field->addWidget(Label("Offset Y:"), 1, 3);
    field->addWidget(sbOffsetY, 1, 4);
    field->addWidget(Label("Angle"), 2, 0);
    field->addWidget(sbRotAngle, 2, 1);
    // Column 2 is left out because it holds the narrow calibrate button; the label and spin box
    // columns share the spare width equally.
    for (int c : {0, 1, 3, 4})
        field->setColumnStretch(c, 1);

    groupBox = new QGroupBox(QCoreApplication::translate("DeviceSettingsDialog_Galvo", "Red Dot"));
    groupBox->setObjectName(QStringLiteral("groupBox"));
    auto *dot = new QGridLayout(groupBox);
    const char *xyTip = "Offset amount from your laser to your red dot pointer";
    sbPointerOffsetX = Real("sbPointerOffsetX", -40, 40, 0.5, 2,
                            "X offset amount from your laser to your red dot pointer", QCoreApplication::translate("DeviceSettingsDialog_Galvo", "mm"));
    sbPointerOffsetY = Real("sbPointerOffsetY", -40, 40, 0.5, 2,
                            "Y offset amount from your laser to your red dot pointer", QCoreApplication::translate("DeviceSettingsDialog_Galvo", "mm"));
    // These are plain factors from 0.5 to 1.5, where 1 means equal size. The galvo scale boxes
    // below use percentages instead, so 1.05 here corresponds to 105 there.
    sbPointerScaleX = Real("sbPointerScaleX", 0.5, 1.5, 0.01, 3,
                           "X scale amount from laser output size to red do frame size");
    sbPointerScaleY = Real("sbPointerScaleY", 0.5, 1.5, 0.01, 3,
                           "Y scale amount from laser output size to red do frame size");
    sbPointerRestX = Real("sbPointerRestX", -500, 500, 1, 2,
                          "X position to move red do to when not framing (0 is center of field)", QCoreApplication::translate("DeviceSettingsDialog_Galvo", "mm"));
    sbPointerRestY = Real("sbPointerRestY", -500, 500, 1, 2,
                          "Y position to move red do to when not framing (0 is center of field)", QCoreApplication::translate("DeviceSettingsDialog_Galvo", "mm"));
    // The table copies the pointers, so the six spin boxes have to be created before it. Each
    // entry becomes one grid row with an X and a Y box.
    const struct { const char *label; QDoubleSpinBox *x, *y; } dotRows[] = {
        {"Offset:", sbPointerOffsetX, sbPointerOffsetY},
        {"Scale:", sbPointerScaleX, sbPointerScaleY},
        {"Rest Pos:", sbPointerRestX, sbPointerRestY},
    };
    // The counter is used again for the jump and delay tables, and must be set back to 0 before
    // each since they fill grids of their own.
    int row = 0;
    for (const auto &r : dotRows) {
        dot->addWidget(Label(r.label), row, 0);
        dot->addWidget(Label("X", nullptr, xyTip), row, 1);
        dot->addWidget(r.x, row, 2);
        dot->addWidget(Label("Y", nullptr, xyTip), row, 3);
        dot->addWidget(r.y, row, 4);
        ++row;
    }

    auto *top = new QHBoxLayout;
    top->addWidget(grpLayout, 1);
    top->addWidget(groupBox, 1);
    page->addLayout(top);

    // This layout has no parent while it is being filled. The group boxes added to it get the page
    // as their parent when addLayout attaches it near the end; without that call they would not
    // appear on the page.
    auto *lower = new QGridLayout;
    lower->setObjectName(QStringLiteral("gridLayout_3"));
    grpControllerStacks = new QGroupBox(QCoreApplication::translate("DeviceSettingsDialog_Galvo", "Galvo Configuration"));
    grpControllerStacks->setObjectName(QStringLiteral("grpControllerStacks"));
    auto *stacks = new QGridLayout(grpControllerStacks);
    stacks->setObjectName(QStringLiteral("gridLayout1"));
    pbLoadCorFile = Button("pbLoadCorFile", "Load COR file", "Load EZCAD generated COR lens correction file");
    pbClearCorFile = Button("pbClearCorFile", "Clear", "Clear the currently selected COR file");
    leCorFilePath = new QLineEdit;
    leCorFilePath->setObjectName(QStringLiteral("leCorFilePath"));
    // The path can be selected and copied but not typed, so its text changes through setText
    // alone.
    leCorFilePath->setReadOnly(true);
    leCorFilePath->setToolTip(QCoreApplication::translate("DeviceSettingsDialog_Galvo", "COR file path"));
    stacks->addWidget(pbLoadCorFile, 0, 0);
    stacks->addWidget(pbClearCorFile, 0, 1);
    stacks->addWidget(leCorFilePath, 1, 0, 1, 2);
    // Both calls are needed, as each one fills the members of just one galvo group. The groups
    // span both columns, under the two file buttons.
    stacks->addWidget(BuildGalvoGroup(1), 2, 0, 1, 2);
    stacks->addWidget(BuildGalvoGroup(2), 3, 0, 1, 2);
    sbFrameSpeed = Whole("sbFrameSpeed", 100, 20000, 100, "Movement speed while framing");
    stacks->addWidget(Label("Frame Speed (mm/sec)", nullptr, nullptr, true), 4, 0);
    stacks->addWidget(sbFrameSpeed, 4, 1);
    // Spans rows 0 to 2 so that the tall group stands beside the three groups stacked in column 1.
    // A fourth group on the right would need a larger row span here.
    lower->addWidget(grpControllerStacks, 0, 0, 3, 1);

    groupBox_5 = new QGroupBox(QCoreApplication::translate("DeviceSettingsDialog_Galvo", "Jump Setting Defaults"));
    groupBox_5->setObjectName(QStringLiteral("groupBox_5"));
    auto *jump = new QGridLayout(groupBox_5);
    // Speeds are in mm per second and delays in microseconds, as the row labels below state. The
    // largest value of the maximum delay, 200000, is therefore 0.2 seconds.
    sbJumpSpeed = Whole("sbJumpSpeed", 10, 20000, 100, "Travel speed when jumping between marking points");
    sbMinJumpDelay = Whole("sbMinJumpDelay", 0, 10000, 1, "Minimum time to let the mirror settle before marking");
    sbMaxJumpDelay = Whole("sbMaxJumpDelay", 0, 200000, 1, "Maximum time to let the mirror settle before marking");
    sbJumpDistLimit = Real("sbJumpDistLimit", 0, 1000, 5, 2,
                           "For jumps longer than this limit, always use the max jump delay");
    // The box is held as a plain QWidget because the rows mix integer and decimal spin boxes;
    // addWidget needs no more than that.
    const struct { const char *label; QWidget *box; } jumpRows[] = {
        {"Jump Speed (mm/sec)", sbJumpSpeed},
        {"Min Jump Delay (μs)", sbMinJumpDelay},
        {"Max Jump Delay (μs)", sbMaxJumpDelay},
        {"Jump Distance Limit (mm)", sbJumpDistLimit},
    };
    row = 0;
    for (const auto &r : jumpRows) {
        jump->addWidget(Label(r.label, nullptr, nullptr, true), row, 0);
        // The row number moves on in the second call, after the label has used it, so both land in
        // the same row.
        jump->addWidget(r.box, row++, 1);
    }
    lower->addWidget(groupBox_5, 0, 1);

    groupBox2 = new QGroupBox(QCoreApplication::translate("DeviceSettingsDialog_Galvo", "Delay Defaults"));
    groupBox2->setObjectName(QStringLiteral("groupBox2"));
    auto *delays = new QGridLayout(groupBox2);
    // The one delay here that accepts values below zero: -20000 to 20000 μs is 20 ms either way.
    // The other three run from 0 to 30000 μs, which is 30 ms.
    sbLaserOnTC = Whole("sbLaserOnTC", -20000, 20000, 1,
                        "Delay before turing on the laser once a mark move has started. Value can also be negative.");
    sbLaserOffTC = Whole("sbLaserOffTC", 0, 30000, 1,
                         "Delay before turning off the laser after a mark move. Cannot be negative.");
    sbEndTC = Whole("sbEndTC", 0, 30000, 1, "Delay at the end of a series of marking moves");
    sbPolygonTC = Whole("sbPolygonTC", 0, 30000, 1, "Delay between each line marking move");
    const struct { const char *label; QWidget *box; } delayRows[] = {
        {"Laser On TC (μs)", sbLaserOnTC},
        {"Laser Off TC (μs)", sbLaserOffTC},
        {"End TC (μs)", sbEndTC},
        {"Polygon TC (μs)", sbPolygonTC},
    };
    row = 0;
    for (const auto &r : delayRows) {
        delays->addWidget(Label(r.label, nullptr, nullptr, true), row, 0);
        delays->addWidget(r.box, row++, 1);
    }
    lower->addWidget(groupBox2, 1, 1);

    groupBox_7 = new QGroupBox(QCoreApplication::translate("DeviceSettingsDialog_Galvo", "Other Options"));
    groupBox_7->setObjectName(QStringLiteral("groupBox_7"));
    auto *other = new QVBoxLayout(groupBox_7);
    cbJobFinishedSound = Check("cbJobFinishedSound", "Play sound on job finished");
    cbRequireFraming = Check("cbRequireFraming", "Require framing before start",
                             "Start button will be removed from laser panel and you will be required "
                             "to frame before starting a job.");
    cbChecklist = Check("cbChecklist", "Enable Job Checklist");
    pbEditChecklist = Button("pbEditChecklist", "Edit");
    other->addWidget(cbJobFinishedSound);
    other->addWidget(cbRequireFraming);
    // Keeps the edit button on the same line as its check box. The group box's layout takes over
    // this inner layout, and with it both widgets, in addLayout.
    auto *checklistRow = new QHBoxLayout;
    checklistRow->addWidget(cbChecklist);
    checklistRow->addWidget(pbEditChecklist);
    other->addLayout(checklistRow);
    lower->addWidget(groupBox_7, 2, 1);
    page->addLayout(lower);
    // The stretch takes up spare height, so the groups stay at the top when the dialog is made
    // taller.
    page->addStretch();
    return tpBasicSettings;
}

// Builds the same set of controls for either galvo, choosing object names by number and storing
// the pointers in the matching members. The argument should be 1 or 2; any value other than 1 is
// treated as galvo 2. The caller places the returned box in a layout, which gives it its parent.
QGroupBox *GalvoDeviceSettingsForm::BuildGalvoGroup(int galvo)
{
    const bool one = galvo == 1;
    auto *box = new QGroupBox(one ? QCoreApplication::translate("DeviceSettingsDialog_Galvo", "Galvo 1") : QCoreApplication::translate("DeviceSettingsDialog_Galvo", "Galvo 2"));
    box->setObjectName(one ? QStringLiteral("gbGalvo1") : QStringLiteral("gbGalvo2"));
    auto *grid = new QGridLayout(box);
    QCheckBox *isX = Check(one ? "cbGalvo1IsX" : "cbGalvo2IsX",
                           one ? "Galvo 1 is X axis" : "Galvo 2 is X axis",
                           "Check if this galvo represents the X axis");
    QCheckBox *reverse = Check(one ? "cbG1_Reverse" : "cbG2_Reverse", "Reverse Direction (Negate)",
                               "Flip output along this axis");
    QLabel *scaleLabel = Label("Scale", one ? "lblG1_Scale" : "lblG2_Scale");
    // The value is a percentage and 100 leaves the size unchanged. The suffix is display only:
    // value() returns 100, not 1, so a user of the number has to divide by 100 to get a factor.
    QDoubleSpinBox *scale = Real(one ? "sbG1_Scale" : "sbG2_Scale", 1, 199, 1, 4,
                                 "Scale output by this amount", QStringLiteral("%"));
    QPushButton *calibrate = NarrowButton(one ? "pbCalibrateG1" : "pbCalibrateG2");
    // Shared limits for bulge, skew and trapezoid: factors centred on 1, with 0.125 of room either
    // way. The step is coarse for this range: from 1 one click gives 1.1, and the next stops at
    // the limit of 1.125. Finer values are typed, with up to four decimals.
    auto factor = [](const char *name) { return Real(name, 0.875, 1.125, 0.1, 4); };
    QLabel *bulgeLabel = Label("Bulge (  )", one ? "lblG1_Bulge" : "lblG2_Bulge");
    QLabel *skewLabel = Label("Skew  / /", one ? "lblG1_Skew" : "lblG2_Skew");
    QLabel *trapezoidLabel = Label("Trapezoid  / \\", one ? "lblG1_Trapezoid" : "lblG2_Trapezoid");
    QDoubleSpinBox *bulge = factor(one ? "sbG1_Bulge" : "sbG2_Bulge");
    QDoubleSpinBox *skew = factor(one ? "sbG1_Skew" : "sbG2_Skew");
    QDoubleSpinBox *trapezoid = factor(one ? "sbG1_Trapezoid" : "sbG2_Trapezoid");
    grid->addWidget(isX, 0, 0, 1, 2);
    grid->addWidget(reverse, 0, 2, 1, 2);
    grid->addWidget(scaleLabel, 1, 0);
    grid->addWidget(scale, 1, 1);
    grid->addWidget(calibrate, 1, 2);
    grid->addWidget(bulgeLabel, 2, 0);
    grid->addWidget(bulge, 2, 1);
    grid->addWidget(skewLabel, 2, 2);
    grid->addWidget(skew, 2, 3);
    grid->addWidget(trapezoidLabel, 3, 0);
    grid->addWidget(trapezoid, 3, 1);
    for (int c = 0; c < 4; ++c)
        grid->setColumnStretch(c, 1);
    // Widgets are created as locals first and handed to one set of members here. A control added
    // to this group needs an assignment in both branches, or one of its member pointers stays
    // unset.
    if (one) {
        gbGalvo1 = box;
        cbGalvo1IsX = isX;
        cbG1_Reverse = reverse;
        lblG1_Scale = scaleLabel;
        sbG1_Scale = scale;
        pbCalibrateG1 = calibrate;
        lblG1_Bulge = bulgeLabel;
        lblG1_Skew = skewLabel;
        lblG1_Trapezoid = trapezoidLabel;
        sbG1_Bulge = bulge;
        sbG1_Skew = skew;
        sbG1_Trapezoid = trapezoid;
    } else {
        gbGalvo2 = box;
        cbGalvo2IsX = isX;
        cbG2_Reverse = reverse;
        lblG2_Scale = scaleLabel;
        sbG2_Scale = scale;
        pbCalibrateG2 = calibrate;
        lblG2_Bulge = bulgeLabel;
        lblG2_Skew = skewLabel;
        lblG2_Trapezoid = trapezoidLabel;
        sbG2_Bulge = bulge;
        sbG2_Skew = skew;
        sbG2_Trapezoid = trapezoid;
    }
    return box;
}

// Builds the second tab: the IO port grid on the left and the laser group on the right, each with
// half the width. Port widgets are made in a loop over the table and placed afterwards, because
// extra options go between some of the port rows.
QWidget *GalvoDeviceSettingsForm::BuildPortsPage()
{
    tbPortAndLaserSettings = new QWidget;
    tbPortAndLaserSettings->setObjectName(QStringLiteral("tbPortAndLaserSettings"));
    auto *page = new QHBoxLayout(tbPortAndLaserSettings);

    groupBox_6 = new QGroupBox(QCoreApplication::translate("DeviceSettingsDialog_Galvo", "IO Ports"));
    groupBox_6->setObjectName(QStringLiteral("groupBox_6"));
    auto *grid = new QGridLayout(groupBox_6);
    grid->setColumnStretch(0, 4);
    grid->setColumnStretch(1, 4);
    grid->setColumnStretch(2, 3);
    lblPortsDebug = new QLabel;
    lblPortsDebug->setObjectName(QStringLiteral("lblPortsDebug"));
    // The label has no text yet, so the minimum size keeps its row from collapsing, and also holds
    // the group at least that wide.
    lblPortsDebug->setMinimumSize(224, 12);
    int row = 0;
    grid->addWidget(lblPortsDebug, row++, 0, 1, 3);
    // "None" comes first, so the combo index is the bit number plus one: index 0 means no pin, bit
    // 0 is index 1 and bit 15 is index 16. Code that converts between a stored bit and the
    // selection has to apply that shift.
    QStringList items{QCoreApplication::translate("DeviceSettingsDialog_Galvo", "None")};
    for (int bit = 0; bit < 16; ++bit)
        items << QString::number(bit);
    for (int i = 0; i < GalvoPortRowCount; ++i) {
        const GalvoPortRowDef &def = kPortRows[i];
        portLabel[i] = Label(def.label, nullptr, def.toolTip);
        portCombo[i] = new QComboBox;
        portCombo[i]->setObjectName(QLatin1String(def.combo));
        portCombo[i]->setToolTip(QCoreApplication::translate("DeviceSettingsDialog_Galvo", def.toolTip));
        portCombo[i]->addItems(items);
        levelButton[i] = Button(def.button, "High");
        // Checked stands for high, matching the initial caption. The button must be checkable
        // first, since setChecked has no effect on a plain button. Its caption does not follow the
        // state by itself, so whatever handles the toggle also has to set the text.
        levelButton[i]->setCheckable(true);
        levelButton[i]->setChecked(true);
    }
    // The named members are second pointers to the widgets in the arrays, not copies, so a change
    // made through either is seen through both. The arrays suit loops over all ports, the names
    // suit code about one port.
    cbReadyPort = portCombo[Port_Ready];
    cbBusyPort = portCombo[Port_Busy];
    cbRedLightPort = portCombo[Port_RedLight];
    cbStartFramePort = portCombo[Port_StartFrame];
    cbStartMarkPort = portCombo[Port_StartMark];
    cbStopMarkPort = portCombo[Port_StopMark];
    cbDoneMarkPort = portCombo[Port_DoneMark];
    cbDoorProtectPort = portCombo[Port_DoorProtect];
    pbReadyHiLo = levelButton[Port_Ready];
    pbBusyHiLo = levelButton[Port_Busy];
    pbRedLightHiLo = levelButton[Port_RedLight];
    pbStartFrameHiLo = levelButton[Port_StartFrame];
    pbStartMarkHiLo = levelButton[Port_StartMark];
    pbStopMarkHiLo = levelButton[Port_StopMark];
    pbDoneMarkHiLo = levelButton[Port_DoneMark];
    pbDoorProtectHiLo = levelButton[Port_DoorProtect];

    cbRedLightAlways = Check("cbRedLightAlways", "Red Dot always on",
                             "Keep the red dot always on (if supported by the machine)");
    cbRedLightBlanking = Check("cbRedLightBlanking", "Enable Blanking",
                               "When supported, turn the red light off between shapes");
    // One tip serves both the label and the spin box, so hovering over either shows the same text.
    const char *blankTip = "Delay time to use when turning off the red-light between shapes";
    lblRedLightBlanking = Label("Blanking Delay (μs)", "lblRedLightBlanking", blankTip, true);
    sbRedLightDelay = Whole("sbRedLightDelay", 0, 10000, 1, blankTip);
    cbStartMarkPulseMode = Check("cbStartMarkPulseMode", "Require 'full pulse' to start",
                                 "Requires both a press and release to trigger marking");
    const char *durationTip = "How long to hold the 'Done Marking' output signal.";
    lblDoneMarkDuration = Label("Duration (ms)", "lblDoneMarkDuration", durationTip, true);
    sbDoneMarkDuration = Whole("sbDoneMarkDuration", 0, 10000, 10, durationTip);

    // Places the label, combo box and level button of one port, then moves to the next row. It
    // captures row by reference, so the order of the calls below is the order on screen, and the
    // direct addWidget calls between them have to advance the same counter.
    auto addPortRow = [&](int i) {
        grid->addWidget(portLabel[i], row, 0);
        grid->addWidget(portCombo[i], row, 1);
        grid->addWidget(levelButton[i], row++, 2);
    };
    addPortRow(Port_Ready);
    addPortRow(Port_Busy);
    addPortRow(Port_RedLight);
    // Starting in column 1 and spanning two puts the option under the combo box of the port it
    // belongs to, with the label column left blank.
    grid->addWidget(cbRedLightAlways, row++, 1, 1, 2);
    grid->addWidget(cbRedLightBlanking, row++, 1, 1, 2);
    grid->addWidget(lblRedLightBlanking, row, 0);
    grid->addWidget(sbRedLightDelay, row++, 1);
    addPortRow(Port_StartFrame);
    addPortRow(Port_StartMark);
    grid->addWidget(cbStartMarkPulseMode, row++, 1, 1, 2);
    addPortRow(Port_StopMark);
    addPortRow(Port_DoneMark);
    grid->addWidget(lblDoneMarkDuration, row, 0);
    grid->addWidget(sbDoneMarkDuration, row++, 1);
    addPortRow(Port_DoorProtect);
    // After the last port, row is the first unused one: the debug label has row 0, the door row is
    // 13, and the stretch goes to 14. Spare height collects there, so the rows above stay close
    // together.
    grid->setRowStretch(row, 1);

    page->addWidget(groupBox_6, 1);
    page->addWidget(BuildLaserGroup(), 1);
    return tbPortAndLaserSettings;
}

// Creates the controls for all laser types at once, with nothing hidden or disabled according to
// the type. Fields and their labels are both held in members, so code can show or hide the two
// together.
QGroupBox *GalvoDeviceSettingsForm::BuildLaserGroup()
{
    groupBox_4 = new QGroupBox(QCoreApplication::translate("DeviceSettingsDialog_Galvo", "Laser Source Configuration"));
    groupBox_4->setObjectName(QStringLiteral("groupBox_4"));
    auto *grid = new QGridLayout(groupBox_4);
    lblLaserType = Label("Laser Type", "lblLaserType", "Laser source type", true);
    cbLaserType = new QComboBox;
    cbLaserType->setObjectName(QStringLiteral("cbLaserType"));
    cbLaserType->setToolTip(QCoreApplication::translate("DeviceSettingsDialog_Galvo", "Laser source type"));
    // The order fixes the indexes: CO2 is 0, Fiber 1, UV 2 and SPI 3. An entry inserted before the
    // end would shift the ones after it for code that works with the index.
    cbLaserType->addItems({QCoreApplication::translate("DeviceSettingsDialog_Galvo", "CO2"), QCoreApplication::translate("DeviceSettingsDialog_Galvo", "Fiber"), QCoreApplication::translate("DeviceSettingsDialog_Galvo", "UV"), QCoreApplication::translate("DeviceSettingsDialog_Galvo", "SPI")});
    lblFiberType = Label("Fiber Type", "lblFiberType", "Fiber laser type", true);
    // No entries are added here, so currentIndex is -1 until the list is filled.
    cbFiberType = new QComboBox;
    cbFiberType->setObjectName(QStringLiteral("cbFiberType"));
    cbFiberType->setToolTip(QCoreApplication::translate("DeviceSettingsDialog_Galvo", "Fiber laser type"));
    cbEnableQPulseWidth = RightCheck("cbEnableQPulseWidth", "Enable Q-Pulse Width Setting",
                                     "Show the Q-Pulse Width option in cut settings.");
    cbEnableOnDemand = RightCheck("cbEnableOnDemand", "MO enabled ONLY when running");
    // The tip is set directly instead of through RightCheck because it joins two separately
    // translated lines with a line break, while the helper translates a single literal.
    cbEnableOnDemand->setToolTip(QCoreApplication::translate("DeviceSettingsDialog_Galvo", "Similar to Laser Leak Handle in EZCad, only enable") + QLatin1Char('\n')
                                 + QCoreApplication::translate("DeviceSettingsDialog_Galvo", "the oscillator when a job is executing, not on connection"));
    lblOpenMODelay = Label("Open MO Delay (ms)", "lblOpenMODelay", nullptr, true);
    sbOpenMODelay = Real("sbOpenMODelay", 0, 20, 1, 3);
    cbEnablePWM = RightCheck("cbEnablePWM", "Enable PWM", "Enable variable output PWM");
    const char *maxTip = "Maximum laser output PWM frequency";
    const char *minTip = "Minimum laser output PWM frequency";
    lblMaxFreq = Label("Max Freq (kHz)", "lblMaxFreq", maxTip, true);
    sbMaxFreq = Real("sbMaxFreq", 1, 5000, 1, 3, maxTip);
    lblMinFreq = Label("Min Freq (kHz)", "lblMinFreq", minTip, true);
    // The lower bound is 0.01 kHz, or 10 Hz, where the maximum frequency box starts at 1 kHz. Each
    // box checks its own range without regard to the other.
    sbMinFreq = Real("sbMinFreq", 0.01, 5000, 1, 3, minTip);
    cbEnableTickle = RightCheck("cbEnableTickle", "Enable Tickle",
                                "Enable constant pre-ionization signal. Required by some CO2 lasers");
    const char *pulseTip = "Pulse width of tickle signal";
    const char *freqTip = "Frequency of tickle signal";
    lblTicklePulse = Label("Tickle Pulse (μs)", "lblTicklePulse", pulseTip, true);
    sbTicklePulse = Real("sbTicklePulse", 1, 1000, 1, 2, pulseTip);
    lblTickleFreq = Label("Tickle Frequency (kHz)", "lblTickleFreq", freqTip, true);
    sbTickleFreq = Real("sbTickleFreq", 1, 10000, 1, 3, freqTip);
    cbEnableFPK = RightCheck("cbEnableFPK", "Enable First Pulse Killer (FPK)");
    lblFPKStart = Label("FPK Start power", "lblFPKStart", nullptr, true);
    sbFPKStart = Real("sbFPKStart", 1, 1000, 1, 2);
    lblFPKIncrement = Label("FPK Increment", "lblFPKIncrement", nullptr, true);
    sbFPKIncrement = Real("sbFPKIncrement", 1, 10000, 1, 3);
    lblUVMinPulse = Label("UV Min Pulse (ns)", "lblUVMinPulse", nullptr, true);
    sbUVMinPulse = Real("sbUVMinPulse", 0.05, 10000, 1, 2);
    lblUVMaxPulse = Label("UV Max Pulse (ns)", "lblUVMaxPulse", nullptr, true);
    sbUVMaxPulse = Real("sbUVMaxPulse", 1, 10000, 1, 2);
    lblSPISimmer = Label("SPI simmer current", "lblSPISimmer", nullptr, true);
    sbSPISimmer = Real("sbSPISimmer", 0, 100, 1, 1);

    int row = 0;
    // Both helpers advance the shared row counter, so the sequence of calls below sets the order
    // from top to bottom. pair puts a label and its field in one row; single spans both columns,
    // for check boxes and separator lines.
    auto pair = [&](QWidget *label, QWidget *field) {
        grid->addWidget(label, row, 0);
        grid->addWidget(field, row++, 1);
    };
    auto single = [&](QWidget *w) { grid->addWidget(w, row++, 0, 1, 2); };
    pair(lblLaserType, cbLaserType);
    pair(lblFiberType, cbFiberType);
    single(cbEnableQPulseWidth);
    single(cbEnableOnDemand);
    pair(lblOpenMODelay, sbOpenMODelay);
    single(Separator());
    single(cbEnablePWM);
    pair(lblMaxFreq, sbMaxFreq);
    pair(lblMinFreq, sbMinFreq);
    single(Separator());
    single(cbEnableTickle);
    pair(lblTicklePulse, sbTicklePulse);
    pair(lblTickleFreq, sbTickleFreq);
    single(Separator());
    single(cbEnableFPK);
    pair(lblFPKStart, sbFPKStart);
    pair(lblFPKIncrement, sbFPKIncrement);
    single(Separator());
    pair(lblUVMinPulse, sbUVMinPulse);
    pair(lblUVMaxPulse, sbUVMaxPulse);
    single(Separator());
    pair(lblSPISimmer, sbSPISimmer);
    // The calls above fill rows 0 to 21, so the stretch falls on the empty row 22 and keeps the
    // controls at the top.
    grid->setRowStretch(row, 1);
    return groupBox_4;
}

// Builds the third tab. The grid uses columns 0 to 4: label, value, the "Y:" caption, second
// value, unit. Rows with a single value have their unit in column 2, right after the box.
QWidget *GalvoDeviceSettingsForm::BuildSimulationPage()
{
    tpSimulation = new QWidget;
    tpSimulation->setObjectName(QStringLiteral("tpSimulation"));
    auto *page = new QVBoxLayout(tpSimulation);
    groupBox_3 = new QGroupBox(QCoreApplication::translate("DeviceSettingsDialog_Galvo", "Simulation Settings"));
    groupBox_3->setObjectName(QStringLiteral("groupBox_3"));
    auto *grid = new QGridLayout(groupBox_3);
    int row = 0;
    // Each sentence is its own label and its own translation entry, so changing one leaves the
    // other's translation intact.
    for (const char *line : {"These settings are to adjust preview / simulation timing.",
                             "They do not affect your controller."}) {
        QLabel *note = Label(line);
        note->setStyleSheet(QStringLiteral("color: rgb(140, 0, 0);"));
        grid->addWidget(note, row++, 0, 1, 5);
    }
    grid->addWidget(Separator(), row++, 0, 1, 5);
    // Speeds and accelerations have the same lower bound and one decimal, but differ in upper
    // bound and step: 25 per click for speed and 1000 for acceleration.
    auto speed = [](const char *name) { return Real(name, 5, 50000, 25, 1); };
    auto accel = [](const char *name) { return Real(name, 5, 2500000, 1000, 1); };
    sbMaxSpeedX = speed("sbMaxSpeedX");
    sbMaxSpeedY = speed("sbMaxSpeedY");
    sbAccelX = accel("sbAccelX");
    sbAccelY = accel("sbAccelY");
    sbScanAccelX = accel("sbScanAccelX");
    sbScanAccelY = accel("sbScanAccelY");
    sbRapidSpeed = speed("sbRapidSpeed");
    sbCornerTolerance = Real("sbCornerTolerance", 0, 1, 0.01, 3);
    sbCornerSpeed = Real("sbCornerSpeed", 0, 100, 1, 2);
    // Percentages in which 100 leaves the simulation unchanged and 200 doubles the speed. The box
    // has no suffix; the percent sign comes from the unit label in the table below.
    sbCutSpeedScale = Real("sbCutSpeedScale", 5, 500, 5, 1,
                           "Used to fine tune the simulation - scales the cut speed by this "
                           "percentage in the simulation");
    sbGlobalSpeedScale = Real("sbGlobalSpeedScale", 5, 500, 5, 1,
                              "Used to fine tune the simulation - scales all motion by this "
                              "percentage in the simulation");
    // The caption names X, and the loop adds a common "Y:" label before the second box. The spin
    // boxes must exist before the table is filled, as it stores their pointers.
    const struct { const char *label; QDoubleSpinBox *x, *y; const char *unit; } pairs[] = {
        {"Maximum Speed X:", sbMaxSpeedX, sbMaxSpeedY, "mm/sec"},
        {"Cut Acceleration X:", sbAccelX, sbAccelY, "mm/sec^2"},
        {"Engrave Acceleration X:", sbScanAccelX, sbScanAccelY, "mm/sec^2"},
    };
    for (const auto &p : pairs) {
        grid->addWidget(Label(p.label, nullptr, nullptr, true), row, 0);
        grid->addWidget(p.x, row, 1);
        grid->addWidget(Label("Y:", nullptr, nullptr, true), row, 2);
        grid->addWidget(p.y, row, 3);
        grid->addWidget(Label(p.unit), row++, 4);
    }
    // An entry without a box stands for a separator line, here between the motion limits and the
    // two scale factors. The tip goes on the caption; the scale boxes carry a longer one of their
    // own.
    const struct { const char *label; QDoubleSpinBox *box; const char *unit; const char *tip; } singles[] = {
        {"Rapid Speed:", sbRapidSpeed, "mm/sec", nullptr},
        {"Corner Accuracy:", sbCornerTolerance, "mm", nullptr},
        {"Minimum Corner Speed:", sbCornerSpeed, "mm/sec", nullptr},
        {nullptr, nullptr, nullptr, nullptr},
        {"Cut Speed Scale:", sbCutSpeedScale, "%", "Used to fine tune the simulation"},
        {"Global Speed Scale:", sbGlobalSpeedScale, "%", "Used to fine tune the simulation"},
    };
    for (const auto &s : singles) {
        // Must come before the other fields are used, since a separator entry has no label, box or
        // unit to place.
        if (!s.box) {
            grid->addWidget(Separator(), row++, 0, 1, 5);
            continue;
        }
        grid->addWidget(Label(s.label, nullptr, s.tip, true), row, 0);
        grid->addWidget(s.box, row, 1);
        grid->addWidget(Label(s.unit), row++, 2);
    }
    grid->setColumnStretch(5, 1); // the slack goes right of the units
    page->addWidget(groupBox_3);
    page->addStretch();
    return tpSimulation;
}
