/*
 * Builds the widget tree of the settings dialog in code and gives it its texts. setupUi creates
 * two pages inside a stacked widget, places them beside a column of page buttons and above the
 * OK/Cancel box, then sets the tab order, calls retranslateUi and wires the signals. The small
 * helpers give each widget its parent and its object name; the parent decides ownership and radio
 * button grouping, and the name is what links a widget to the dialog's on_<name>_<signal> slots.
 * Values set here are starting values, which the dialog can overwrite once setupUi has returned.
 */
#include "ui/settings/SettingsForm.h"

#include "ui/widgets/NumericFields.h"
#include "ui/widgets/QKXFontComboBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMetaObject>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpacerItem>
#include <QSpinBox>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The object name is part of the contract with the dialog: connectSlotsByName pairs it with slots
// such as on_hsIconSize_valueChanged. It is passed as a separate string, so renaming a member does
// not rename the object, and a mismatch shows up at run time, not when compiling.
template <typename T>
T *Make(QWidget *parent, const char *name)
{
    // With a parent, Qt's object tree owns the widget and deletes it. A null parent is used for
    // the two pages, which belong to nobody until the stacked widget takes them in.
    T *w = new T(parent);
    w->setObjectName(QLatin1String(name));
    return w;
}

// The compiled-in icon, or none while the resource is not in the build.
QIcon ResourceIcon(const char *path)
{
    // A QIcon built from a file name is not null even if the file is missing, so the existence
    // check is what makes a missing resource yield a truly empty icon.
    const QString name = QLatin1String(path);
    return QFile::exists(name) ? QIcon(name) : QIcon();
}

// A new widget placed in a grid cell.
template <typename T>
T *Put(QGridLayout *grid, QWidget *parent, const char *name, int row, int column, int rows = 1, int columns = 1)
{
    // The parent passed in should be the widget that carries the grid. A layout reparents what is
    // added to it, so another parent would not last, and radio button grouping follows the final
    // parent.
    T *w = Make<T>(parent, name);
    grid->addWidget(w, row, column, rows, columns);
    return w;
}

// A sunken separator: vertical between columns when the flag is true, horizontal under a heading
// when it is false.
QFrame *Line(QWidget *parent, const char *name, bool vertical)
{
    QFrame *f = Make<QFrame>(parent, name);
    f->setFrameShape(vertical ? QFrame::VLine : QFrame::HLine);
    f->setFrameShadow(QFrame::Sunken);
    return f;
}

// Sets the range before the value because setValue clamps to the current range. The page step is
// lowered from Qt's default of 10: on a 0 to 3 slider, one click in the groove would otherwise
// jump from one end to the other, while now it moves from 0 to 1.
QSlider *Slider(QWidget *parent, const char *name, int min, int max, int value)
{
    QSlider *s = Make<QSlider>(parent, name);
    s->setOrientation(Qt::Horizontal);
    s->setRange(min, max);
    s->setPageStep(1);
    s->setValue(value);
    return s;
}

// Shows the current setting of a slider in words or numbers. The minimum width keeps the
// neighbouring slider from changing length while the text switches between short values.
QLabel *ValueLabel(QWidget *parent, const char *name)
{
    QLabel *l = Make<QLabel>(parent, name);
    l->setMinimumWidth(80);
    l->setAlignment(Qt::AlignCenter);
    return l;
}

// Caption that sits against the editor to its right. setAlignment replaces both directions at
// once, so the vertical centring has to be named along with the horizontal part.
QLabel *RightLabel(QWidget *parent, const char *name)
{
    QLabel *l = Make<QLabel>(parent, name);
    l->setAlignment(Qt::AlignRight | Qt::AlignTrailing | Qt::AlignVCenter);
    return l;
}

// A label, a slider and its value label in one cell.
QHBoxLayout *SliderRow(QLabel *label, QSlider *slider, QLabel *value)
{
    // Created without a parent; the caller's addLayout hands it to the surrounding grid, which
    // then owns it. The three widgets must already be children of the widget that carries that
    // grid.
    auto *row = new QHBoxLayout;
    row->addWidget(label);
    row->addWidget(slider);
    row->addWidget(value);
    return row;
}

// The hover, pressed and checked rules have equal weight, so the last matching one wins. The
// checked rule therefore has to stay at the end: it keeps the button of the chosen page coloured
// even while the mouse hovers over it or presses it. The border comes from the first rule and
// stays in force in every state.
const char kPageButtonStyle[] =
    "QToolButton { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 white, stop:1 lightgrey);"
    " border: 1px solid grey; border-radius: 4px; }\n"
    "QToolButton:hover { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 white, stop:1 lightblue); }\n"
    "QToolButton:pressed { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 lightblue, stop:1 white); }\n"
    "QToolButton:checked { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #f08070, stop:1 white); }";

// A large button that picks a page of the dialog. Being checkable, it flips its state on a click
// and passes the new state as the bool of clicked, which on_tbDisplay_clicked and
// on_tbImport_clicked receive.
QToolButton *PageButton(QWidget *parent, const char *name, const char *icon)
{
    QToolButton *b = Make<QToolButton>(parent, name);
    b->setCheckable(true);
    b->setMinimumWidth(90);
    b->setIcon(ResourceIcon(icon));
    b->setIconSize(QSize(64, 64));
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    b->setStyleSheet(QLatin1String(kPageButtonStyle));
    return b;
}

} // namespace

// Call once on a fresh dialog, before anything reads the form's members, since this is where they
// get their values. The widgets belong to the dialog through Qt's parent chain; the form merely
// points at them. After the return the named slots are live, so a setValue that changes
// hsIconSize, for example, runs on_hsIconSize_valueChanged.
void Ui_SettingsDialog::setupUi(QDialog *dialog)
{
    // A name the caller has already given the dialog is kept.
    if (dialog->objectName().isEmpty())
        dialog->setObjectName(QStringLiteral("SettingsDialog"));
    dialog->resize(768, 743);
    dialog->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::MinimumExpanding);
    // Two levels: the outer column holds this row and, added near the end, the OK/Cancel box. The
    // row holds the page buttons, a separator and the page stack.
    auto *outer = new QVBoxLayout(dialog);
    outer->setSpacing(2);
    outer->setContentsMargins(2, 2, 2, 2);
    auto *row = new QHBoxLayout;
    outer->addLayout(row);

    auto *pageButtons = new QVBoxLayout;
    tbDisplay = PageButton(dialog, "tbDisplay", ":/res/icons/desktop-2-128.png");
    tbDisplay->setChecked(true);
    tbImport = PageButton(dialog, "tbImport", ":/res/icons/save-128.png");
    pageButtons->addWidget(tbDisplay);
    pageButtons->addWidget(tbImport);
    // Takes up the spare height below the two buttons, so they stay at the top when the dialog
    // grows.
    pageButtons->addStretch();
    row->addLayout(pageButtons);
    line_4 = Line(dialog, "line_4", true);
    row->addWidget(line_4);
    swPage = Make<QStackedWidget>(dialog, "swPage");
    row->addWidget(swPage);

    // --- display page ---
    pgDisplay = Make<QWidget>(nullptr, "pgDisplay");
    // The page is created without a parent and is handed to swPage once it is filled. Its grid has
    // two columns, and each group box spans both.
    auto *dg = new QGridLayout(pgDisplay);

    groupBox = Make<QGroupBox>(pgDisplay, "groupBox");
    // Two columns of check boxes in rows 0 to 6, with the slider rows in between and below. Row 8
    // is left empty and takes no height of its own.
    auto *g = new QGridLayout(groupBox);
    cbSimpleMode = Put<QCheckBox>(g, groupBox, "cbSimpleMode", 0, 0);
    label = Make<QLabel>(groupBox, "label");
    // Starts at the top of its 0 to 3 range, which goes with the text "High" that retranslateUi
    // puts in lblCurveQuality. If the starting value changes, that text has to change with it.
    hsCurveQuality = Slider(groupBox, "hsCurveQuality", 0, 3, 3);
    lblCurveQuality = ValueLabel(groupBox, "lblCurveQuality");
    g->addLayout(SliderRow(label, hsCurveQuality, lblCurveQuality), 0, 1);
    cbAntialias = Put<QCheckBox>(g, groupBox, "cbAntialias", 1, 0);
    cbUseSystemClipboard = Put<QCheckBox>(g, groupBox, "cbUseSystemClipboard", 1, 1);
    cbFilledRendering = Put<QCheckBox>(g, groupBox, "cbFilledRendering", 2, 0);
    cbInvertZoom = Put<QCheckBox>(g, groupBox, "cbInvertZoom", 2, 1);
    cbReduceMotion = Put<QCheckBox>(g, groupBox, "cbReduceMotion", 3, 0);
    cbFullScreenCursor = Put<QCheckBox>(g, groupBox, "cbFullScreenCursor", 3, 1);
    cbDarkBackground = Put<QCheckBox>(g, groupBox, "cbDarkBackground", 4, 0);
    cbShowRotarySettingOnMain = Put<QCheckBox>(g, groupBox, "cbShowRotarySettingOnMain", 4, 1);
    cbShowPaletteLabels = Put<QCheckBox>(g, groupBox, "cbShowPaletteLabels", 5, 0);
    cbShowCCSettingOnMain = Put<QCheckBox>(g, groupBox, "cbShowCCSettingOnMain", 5, 1);
    cbDiscardOutOfBounds = Put<QCheckBox>(g, groupBox, "cbDiscardOutOfBounds", 6, 0);
    cbDiscardOutOfBounds->setChecked(true);
    cbShowCenterCross = Put<QCheckBox>(g, groupBox, "cbShowCenterCross", 6, 1);
    label_7 = Put<QLabel>(g, groupBox, "label_7", 7, 0);
    label_12 = Make<QLabel>(groupBox, "label_12");
    // The starting position 2 goes with the text "Normal" set in retranslateUi.
    hsIconSize = Slider(groupBox, "hsIconSize", 0, 6, 2);
    lblIconSize = ValueLabel(groupBox, "lblIconSize");
    g->addLayout(SliderRow(label_12, hsIconSize, lblIconSize), 9, 0);
    label_15 = Make<QLabel>(groupBox, "label_15");
    hsFontSize = Slider(groupBox, "hsFontSize", 7, 24, 7);
    lblFontSize = ValueLabel(groupBox, "lblFontSize");
    // Goes with the slider's lowest position, 7, where it starts. retranslateUi does not touch
    // this label, so a later call leaves its current text alone.
    lblFontSize->setText(QStringLiteral("Default"));
    g->addLayout(SliderRow(label_15, hsFontSize, lblFontSize), 9, 1);
    dg->addWidget(groupBox, 0, 0, 1, 2);

    grpUnitAndGrids = Make<QGroupBox>(pgDisplay, "grpUnitAndGrids");
    // Five columns: unit choices in 0 and 2 with a vertical line in 1, then captions in 3 and
    // their editors in 4. Row 0 has the headings, row 1 the lines under them, rows 2 to 4 the unit
    // choices, and row 5 just the last caption and editor.
    auto *ug = new QGridLayout(grpUnitAndGrids);
    ug->setHorizontalSpacing(6);
    ug->setContentsMargins(6, 2, 6, 2);
    label_10 = Put<QLabel>(ug, grpUnitAndGrids, "label_10", 0, 0);
    label_11 = Put<QLabel>(ug, grpUnitAndGrids, "label_11", 0, 2);
    label_8 = RightLabel(grpUnitAndGrids, "label_8");
    ug->addWidget(label_8, 0, 3);
    cbGridContrast = Put<QComboBox>(ug, grpUnitAndGrids, "cbGridContrast", 0, 4);
    line = Line(grpUnitAndGrids, "line", true);
    // Spans rows 0 to 4, the height of the unit choices, and stops before row 5, which has nothing
    // in the first three columns.
    ug->addWidget(line, 0, 1, 5, 1);
    line_2 = Line(grpUnitAndGrids, "line_2", false);
    ug->addWidget(line_2, 1, 0);
    line_3 = Line(grpUnitAndGrids, "line_3", false);
    ug->addWidget(line_3, 1, 2);
    // The six unit buttons share one parent, and Qt makes radio buttons with the same parent
    // exclusive. Both columns are thus one choice: picking rbInMin on the right releases rbMmSec
    // on the left. Moving a column into a container of its own would split it into two independent
    // choices.
    rbMmSec = Put<QRadioButton>(ug, grpUnitAndGrids, "rbMmSec", 2, 0);
    // setChecked does not emit clicked, so choosing a unit from code does not run the dialog's
    // on_rb..._clicked slots.
    rbMmSec->setChecked(true);
    rbMmMin = Put<QRadioButton>(ug, grpUnitAndGrids, "rbMmMin", 2, 2);
    label_2 = RightLabel(grpUnitAndGrids, "label_2");
    ug->addWidget(label_2, 2, 3);
    sbGridSpacing = Put<QDoubleSpinBox>(ug, grpUnitAndGrids, "sbGridSpacing", 2, 4);
    // Raised from Qt's default maximum of 99.99, so that 100 itself can be entered.
    sbGridSpacing->setMaximum(100);
    sbGridSpacing->setValue(10);
    rbInSec = Put<QRadioButton>(ug, grpUnitAndGrids, "rbInSec", 3, 0);
    rbInMin = Put<QRadioButton>(ug, grpUnitAndGrids, "rbInMin", 3, 2);
    label_5 = RightLabel(grpUnitAndGrids, "label_5");
    ug->addWidget(label_5, 3, 3);
    sbGridSnap = Put<QDoubleSpinBox>(ug, grpUnitAndGrids, "sbGridSnap", 3, 4);
    // Changing the decimals also rounds the limits: with one decimal, the default maximum of 99.99
    // becomes 100.0. A value such as 0.25 can no longer be held exactly and is rounded to tenths.
    sbGridSnap->setDecimals(1);
    sbGridSnap->setValue(1);
    rbMixedUnitsSec = Put<QRadioButton>(ug, grpUnitAndGrids, "rbMixedUnitsSec", 4, 0);
    rbMixedUnitsMin = Put<QRadioButton>(ug, grpUnitAndGrids, "rbMixedUnitsMin", 4, 2);
    label_9 = RightLabel(grpUnitAndGrids, "label_9");
    ug->addWidget(label_9, 4, 3);
    sbClickSelTolerance = Put<QDoubleSpinBox>(ug, grpUnitAndGrids, "sbClickSelTolerance", 4, 4);
    sbClickSelTolerance->setDecimals(1);
    // The range decides what the dialog can show. A stored 0 does not fit, because the box would
    // clamp it to 0.5; such out-of-range values are what FillNumber notes. Changing the limits
    // therefore also changes which stored values are reported.
    sbClickSelTolerance->setRange(0.5, 20);
    sbClickSelTolerance->setSingleStep(0.5);
    sbClickSelTolerance->setValue(3);
    label_4 = RightLabel(grpUnitAndGrids, "label_4");
    ug->addWidget(label_4, 5, 3);
    sbObjectSnap = Put<QDoubleSpinBox>(ug, grpUnitAndGrids, "sbObjectSnap", 5, 4);
    sbObjectSnap->setDecimals(1);
    // Zero is excluded. Raising the minimum already lifts the box from its initial 0 to 1.
    sbObjectSnap->setMinimum(1);
    sbObjectSnap->setValue(1);
    dg->addWidget(grpUnitAndGrids, 1, 0, 1, 2);

    groupBox_4 = Make<QGroupBox>(pgDisplay, "groupBox_4");
    auto *sn = new QHBoxLayout(groupBox_4);
    sn->setSpacing(3);
    sn->setContentsMargins(6, 2, 6, 2);
    cbObjectSnap = Make<QCheckBox>(groupBox_4, "cbObjectSnap");
    sn->addWidget(cbObjectSnap);
    cbGridSnap = Make<QCheckBox>(groupBox_4, "cbGridSnap");
    sn->addWidget(cbGridSnap);
    dg->addWidget(groupBox_4, 2, 0, 1, 2);

    gbMoveIncrements = Make<QGroupBox>(pgDisplay, "gbMoveIncrements");
    auto *mi = new QHBoxLayout(gbMoveIncrements);
    // Makes one caption and editor pair. The member pointers come in by reference so that the new
    // widgets land in the form itself; passed by value, the members would stay unset and
    // retranslateUi would later use them. The boxes get no starting value, so they show 0 until
    // filled.
    auto increment = [this, mi](QLabel *&lbl, const char *lname, QDoubleSpinBox *&box, const char *bname) {
        lbl = RightLabel(gbMoveIncrements, lname);
        box = Make<QDoubleSpinBox>(gbMoveIncrements, bname);
        box->setAlignment(Qt::AlignRight | Qt::AlignTrailing | Qt::AlignVCenter);
        // Four decimals allow steps down to 0.0001; the default of two would round 0.005 to
        // hundredths.
        box->setDecimals(4);
        box->setMaximum(100);
        mi->addWidget(lbl);
        mi->addWidget(box);
    };
    // The order of these calls is the order on screen, from left to right: Ctrl-Arrow, Arrow,
    // Shift-Arrow.
    increment(lblCtrl, "lblCtrl", sbControlIncrement, "sbControlIncrement");
    increment(lblArrow, "lblArrow", sbNormalIncrement, "sbNormalIncrement");
    increment(lblShift, "lblShift", sbShiftIncrement, "sbShiftIncrement");
    dg->addWidget(gbMoveIncrements, 3, 0, 1, 2);

    auto *camRow = new QHBoxLayout;
    // Makes a titled pair of radio buttons. Each pair gets its own group box as parent, which
    // keeps the pairs independent: a choice of colour does not release the choice of resolution.
    // No button is checked here, unlike in the unit group, so a pair has no selection until the
    // dialog sets one.
    auto camGroup = [pg = pgDisplay, camRow](QGroupBox *&box, const char *name, QRadioButton *&a,
                                             const char *an, QRadioButton *&b, const char *bn) {
        box = Make<QGroupBox>(pg, name);
        auto *v = new QVBoxLayout(box);
        a = Make<QRadioButton>(box, an);
        b = Make<QRadioButton>(box, bn);
        v->addWidget(a);
        v->addWidget(b);
        camRow->addWidget(box);
    };
    camGroup(gbCaptureSystem, "gbCaptureSystem", rbUseDefaultCapture, "rbUseDefaultCapture",
             rbUseCustomCapture, "rbUseCustomCapture");
    camGroup(groupBox_8, "groupBox_8", rbUseDefaultCameraRes, "rbUseDefaultCameraRes",
             rbUseHighCameraRes, "rbUseHighCameraRes");
    camGroup(groupBox_5, "groupBox_5", rbCamGray, "rbCamGray", rbCamColor, "rbCamColor");
    dg->addLayout(camRow, 4, 0, 1, 2);
    cbCameraRotate90 = Put<QCheckBox>(dg, pgDisplay, "cbCameraRotate90", 5, 0, 1, 2);
    // An expanding spacer in the last row absorbs leftover height, so the groups above stay
    // together at the top of the page.
    dg->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), 6, 0);
    // The stack takes ownership of the page. Pages are numbered in the order they are added,
    // pgDisplay 0 and pgImport 1, so swapping the two addWidget calls would change what every page
    // index means.
    swPage->addWidget(pgDisplay);

    // --- file page ---
    pgImport = Make<QWidget>(nullptr, "pgImport");
    // Three columns. The wide groups span all of them, while row 2 puts the DXF import, DXF export
    // and SVG groups side by side.
    auto *fg = new QGridLayout(pgImport);
    // Spare width goes to columns 0 and 1 in a ratio of 2 to 1. Column 2 has no stretch and so
    // stays near the width its content asks for.
    fg->setColumnStretch(0, 2);
    fg->setColumnStretch(1, 1);

    groupBox_7 = Make<QGroupBox>(pgImport, "groupBox_7");
    auto *gi = new QGridLayout(groupBox_7);
    cbAutoGroupImportedFiles = Put<QCheckBox>(gi, groupBox_7, "cbAutoGroupImportedFiles", 0, 0);
    cbAutoSelectImportedFiles = Put<QCheckBox>(gi, groupBox_7, "cbAutoSelectImportedFiles", 0, 1);
    cbAutoSelectImportedFiles->setChecked(true);
    cbImportHiddenAIShapes = Put<QCheckBox>(gi, groupBox_7, "cbImportHiddenAIShapes", 1, 0);
    cbMatchToolLayerColors = Put<QCheckBox>(gi, groupBox_7, "cbMatchToolLayerColors", 1, 1);
    fg->addWidget(groupBox_7, 0, 0, 1, 3);

    groupFont = Make<QGroupBox>(pgImport, "groupFont");
    // Column 1 exists for the narrow clear button in row 1, which is why the font box in row 0
    // starts at column 2. The path label spans columns 2 to 4 to have room for a long folder name.
    auto *gf = new QGridLayout(groupFont);
    label_13 = RightLabel(groupFont, "label_13");
    gf->addWidget(label_13, 0, 0);
    fcFont = Put<QKXFontComboBox>(gf, groupFont, "fcFont", 0, 2);
    fcFont->setMinimumWidth(110);
    lblDefaultFontHeight = RightLabel(groupFont, "lblDefaultFontHeight");
    gf->addWidget(lblDefaultFontHeight, 0, 3);
    sbDefaultFontHeight = Put<QNumEntry>(gf, groupFont, "sbDefaultFontHeight", 0, 4);
    // Lets the field take the keyboard focus from the mouse wheel as well as from Tab and a click.
    sbDefaultFontHeight->setFocusPolicy(Qt::WheelFocus);
    pbSetSHXPath = Put<QPushButton>(gf, groupFont, "pbSetSHXPath", 1, 0);
    pbClearSHXFonts = Put<QToolButton>(gf, groupFont, "pbClearSHXFonts", 1, 1);
    pbClearSHXFonts->setIcon(ResourceIcon(":/res/icons/ban-128.svg"));
    lblSHXPath = Put<QLabel>(gf, groupFont, "lblSHXPath", 1, 2, 1, 3);
    cbEnableRTL = Put<QCheckBox>(gf, groupFont, "cbEnableRTL", 2, 0, 1, 3);
    cbAlwaysTextDlg = Put<QCheckBox>(gf, groupFont, "cbAlwaysTextDlg", 2, 3, 1, 2);
    fg->addWidget(groupFont, 1, 0, 1, 3);

    groupBox_3 = Make<QGroupBox>(pgImport, "groupBox_3");
    auto *gd = new QGridLayout(groupBox_3);
    cbDxfAutoDetectUnits = Put<QCheckBox>(gd, groupBox_3, "cbDxfAutoDetectUnits", 0, 0, 1, 2);
    cbDxfAutoDetectUnits->setChecked(true);
    // Each row gives the address of a form member, its object name and its grid cell, so the loop
    // can create the widget and store it in the form in one go. A new unit needs a row here, a
    // text in retranslateUi and a place in the tab order. Row 0 is taken by the auto-detect box
    // and row 5 by the auto-close tolerance, so the units have rows 1 to 4.
    struct { QRadioButton **button; const char *name; int r, c; } dxf[] = {
        {&rb_dxf_mm, "rb_dxf_mm", 1, 0}, {&rb_dxf_mics, "rb_dxf_mics", 1, 1},
        {&rb_dxf_cm, "rb_dxf_cm", 2, 0}, {&rb_dxf_in, "rb_dxf_in", 2, 1},
        {&rb_dxf_m, "rb_dxf_m", 3, 0},   {&rb_dxf_ft, "rb_dxf_ft", 3, 1},
        {&rb_dxf_km, "rb_dxf_km", 4, 0}};
    for (auto &d : dxf) {
        *d.button = Make<QRadioButton>(groupBox_3, d.name);
        // The parent is the same for all seven buttons, which makes them one exclusive choice
        // across both columns.
        gd->addWidget(*d.button, d.r, d.c);
    }
    // Must come after the loop, because that is where rb_dxf_mm gets its value.
    rb_dxf_mm->setChecked(true);
    auto *ac = new QHBoxLayout;
    label_3 = Make<QLabel>(groupBox_3, "label_3");
    label_3->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    sbAutoClose = Make<QDoubleSpinBox>(groupBox_3, "sbAutoClose");
    // Three decimals let the tolerance be set to thousandths, while the arrows move it by 0.01.
    // The allowed range is 0 to 2.
    sbAutoClose->setDecimals(3);
    sbAutoClose->setMaximum(2);
    sbAutoClose->setSingleStep(0.01);
    sbAutoClose->setValue(0.01);
    ac->addWidget(label_3);
    ac->addWidget(sbAutoClose);
    gd->addLayout(ac, 5, 0, 1, 2);
    fg->addWidget(groupBox_3, 2, 0);

    groupBox_9 = Make<QGroupBox>(pgImport, "groupBox_9");
    // The export choice has a group box of its own, so it stays independent of the unit buttons
    // next to it.
    auto *ge = new QVBoxLayout(groupBox_9);
    rb_dxf_ExportArcs = Make<QRadioButton>(groupBox_9, "rb_dxf_ExportArcs");
    rb_dxf_ExportArcs->setChecked(true);
    rb_dxf_ExportLines = Make<QRadioButton>(groupBox_9, "rb_dxf_ExportLines");
    ge->addWidget(rb_dxf_ExportArcs);
    ge->addWidget(rb_dxf_ExportLines);
    fg->addWidget(groupBox_9, 2, 1);

    groupBox_6 = Make<QGroupBox>(pgImport, "groupBox_6");
    auto *gs = new QVBoxLayout(groupBox_6);
    rb_svg_96dpi = Make<QRadioButton>(groupBox_6, "rb_svg_96dpi");
    rb_svg_96dpi->setChecked(true);
    rb_svg_72dpi = Make<QRadioButton>(groupBox_6, "rb_svg_72dpi");
    gs->addWidget(rb_svg_96dpi);
    gs->addWidget(rb_svg_72dpi);
    fg->addWidget(groupBox_6, 2, 2);

    groupBox_2 = Make<QGroupBox>(pgImport, "groupBox_2");
    auto *go = new QGridLayout(groupBox_2);
    auto *as = new QHBoxLayout;
    label_6 = Make<QLabel>(groupBox_2, "label_6");
    sbAutoSaveMinutes = Make<QSpinBox>(groupBox_2, "sbAutoSaveMinutes");
    // The range is 0 to 20, where 0 means no auto-save, as the tooltip says.
    sbAutoSaveMinutes->setMaximum(20);
    // The stretch factors give the caption twice the share of the width that the number box gets.
    as->addWidget(label_6, 2);
    as->addWidget(sbAutoSaveMinutes, 1);
    go->addLayout(as, 1, 0);
    // Makes one check box in the given cell with its starting state. The member is taken by
    // reference so that the form gets the new widget.
    auto check = [this, go](QCheckBox *&box, const char *name, int r, int c, bool on) {
        box = Make<QCheckBox>(groupBox_2, name);
        box->setChecked(on);
        go->addWidget(box, r, c);
    };
    check(cbSaveJobLog, "cbSaveJobLog", 1, 1, true);
    check(cbAutoReuseKerfXpert, "cbAutoReuseKerfXpert", 2, 0, true);
    check(cbAutoCheckForUpdates, "cbAutoCheckForUpdates", 2, 1, true);
    check(cbDefaultCutSelected, "cbDefaultCutSelected", 3, 0, true);
    check(cbPlayFailedTransferSound, "cbPlayFailedTransferSound", 3, 1, true);
    check(cbDefaultCutSelectedOrigin, "cbDefaultCutSelectedOrigin", 4, 0, true);
    check(cbLoadDefaultLayers, "cbLoadDefaultLayers", 4, 1, true);
    check(cbSaveSelectionPrefsToProject, "cbSaveSelectionPrefsToProject", 5, 0, true);
    auto *dlg = new QVBoxLayout;
    // The three dialog choices are the only radio buttons with groupBox_2 as parent, so they
    // exclude one another. Any other radio button put directly into this box would join the same
    // choice.
    rbInternalDialogs = Make<QRadioButton>(groupBox_2, "rbInternalDialogs");
    rbExternalDialogs = Make<QRadioButton>(groupBox_2, "rbExternalDialogs");
    rbBypassSystemDialogs = Make<QRadioButton>(groupBox_2, "rbBypassSystemDialogs");
    dlg->addWidget(rbInternalDialogs);
    dlg->addWidget(rbExternalDialogs);
    dlg->addWidget(rbBypassSystemDialogs);
    // Covers rows 5 to 8 of column 1, next to the four check boxes in those rows of column 0.
    // Another check box in column 1 has to go below row 8.
    go->addLayout(dlg, 5, 1, 4, 1);
    check(cbSaveJobOriginPrefsToProject, "cbSaveJobOriginPrefsToProject", 6, 0, true);
    check(cbIgnoreStartIfMonitorOff, "cbIgnoreStartIfMonitorOff", 7, 0, true);
    // The one check box in this group that starts unchecked.
    check(cbSaveDragHandleEnableState, "cbSaveDragHandleEnableState", 8, 0, false);
    fg->addWidget(groupBox_2, 3, 0, 1, 3);

    grpOutput = Make<QGroupBox>(pgImport, "grpOutput");
    grpOutput->setMinimumHeight(50);
    auto *out = new QHBoxLayout(grpOutput);
    lblOutCurveTol = RightLabel(grpOutput, "lblOutCurveTol");
    sbOutputCurveTol = Make<QDoubleSpinBox>(grpOutput, "sbOutputCurveTol");
    // The decimals come before the range because the limits are rounded to the current number of
    // decimals: with the default of two, the lower limit of 0.005 could not be represented. Zero
    // is not allowed as a tolerance.
    sbOutputCurveTol->setDecimals(3);
    sbOutputCurveTol->setRange(0.005, 0.5);
    sbOutputCurveTol->setSingleStep(0.025);
    sbOutputCurveTol->setValue(0.05);
    out->addWidget(lblOutCurveTol);
    out->addWidget(sbOutputCurveTol);
    fg->addWidget(grpOutput, 4, 0, 1, 3);
    swPage->addWidget(pgImport);

    buttonBox = Make<QDialogButtonBox>(dialog, "buttonBox");
    buttonBox->setOrientation(Qt::Horizontal);
    buttonBox->setStandardButtons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    outer->addWidget(buttonBox);

    // Tab order: the display page, the page buttons, then the file page.
    QWidget *order[] = {
        cbSimpleMode, hsCurveQuality, cbAntialias, cbUseSystemClipboard, cbFilledRendering,
        cbInvertZoom, cbReduceMotion, cbFullScreenCursor, cbDarkBackground,
        cbShowRotarySettingOnMain, cbShowPaletteLabels, cbShowCCSettingOnMain,
        cbDiscardOutOfBounds, cbShowCenterCross, hsIconSize, hsFontSize, rbMmSec, rbInSec,
        rbMixedUnitsSec, rbMmMin, rbInMin, rbMixedUnitsMin, cbGridContrast, sbGridSpacing,
        sbGridSnap, sbClickSelTolerance, sbObjectSnap, cbObjectSnap, cbGridSnap,
        sbControlIncrement, sbNormalIncrement, sbShiftIncrement, rbUseDefaultCapture,
        rbUseCustomCapture, rbUseDefaultCameraRes, rbUseHighCameraRes, rbCamGray, rbCamColor,
        cbCameraRotate90, tbDisplay, tbImport, cbAutoGroupImportedFiles,
        cbAutoSelectImportedFiles, cbImportHiddenAIShapes, cbMatchToolLayerColors, fcFont,
        sbDefaultFontHeight, pbSetSHXPath, pbClearSHXFonts, cbEnableRTL, cbDxfAutoDetectUnits,
        rb_dxf_mm, rb_dxf_cm, rb_dxf_m, rb_dxf_km, rb_dxf_mics, rb_dxf_in, rb_dxf_ft,
        sbAutoClose, rb_svg_96dpi, rb_svg_72dpi, sbAutoSaveMinutes, cbAutoReuseKerfXpert,
        cbDefaultCutSelected, cbDefaultCutSelectedOrigin, cbSaveSelectionPrefsToProject,
        cbSaveJobOriginPrefsToProject, cbIgnoreStartIfMonitorOff, cbSaveDragHandleEnableState,
        cbSaveJobLog, cbAutoCheckForUpdates, rbInternalDialogs, rbExternalDialogs,
        rbBypassSystemDialogs, sbOutputCurveTol};
    // Links each widget to the one before it: the first pass joins cbSimpleMode to hsCurveQuality,
    // the next hsCurveQuality to cbAntialias. The calls must run in list order to form one chain.
    // setTabOrder also needs both widgets in the same window, so this has to follow the addWidget
    // calls that put the pages into the stack. The length comes from the array, so a new entry
    // needs no other change.
    for (size_t i = 1; i < sizeof(order) / sizeof(order[0]); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);

    // Needs every widget it names to exist, so it runs after the last one is made. It also runs
    // before the slots are connected, so the texts and the font set there do not reach the
    // dialog's named slots.
    retranslateUi(dialog);
    // Slots run in the order they were connected. This link is made before connectSlotsByName adds
    // on_buttonBox_accepted, so on OK the dialog is first hidden and its finished and accepted
    // signals are sent, and then on_buttonBox_accepted runs. Code listening to those signals is
    // therefore called before that slot.
    QObject::connect(buttonBox, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    // reject is virtual, so although the base class is named here, Cancel ends up in
    // SettingsDialog::reject.
    QObject::connect(buttonBox, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    swPage->setCurrentIndex(1);
    // Walks the dialog's children and connects each slot named on_<object name>_<signal>. It comes
    // last because it finds only widgets that are already in the tree, and because the starting
    // values set above then run no slots. A slot whose name matches no child is left unconnected
    // with just a warning at run time.
    QMetaObject::connectSlotsByName(dialog);
}

// Looks up each text in the "SettingsDialog" context; without a translation, the English source
// text is used. Apart from texts it also puts back some displayed state: the curve quality and
// icon size labels, the SHX path label and the default font. Anyone who calls it again on a filled
// dialog has to refresh those afterwards.
void Ui_SettingsDialog::retranslateUi(QDialog *dialog)
{
    dialog->setWindowTitle(QCoreApplication::translate("SettingsDialog", "Settings"));
    // The doubled ampersand shows as a single one; a lone ampersand would mark a keyboard
    // shortcut. The line break keeps the text narrow under the icon.
    tbDisplay->setText(QCoreApplication::translate("SettingsDialog", "Display &&\nUnits"));
    tbImport->setText(QCoreApplication::translate("SettingsDialog", "File\nSettings"));

    // QAbstractButton is the common base of check boxes, radio buttons, push buttons and tool
    // buttons, so one table serves them all. A null tip means the entry has no tooltip.
    struct Text { QAbstractButton *w; const char *text; const char *tip; };
    const Text buttons[] = {
        {cbSimpleMode, "Beginner Mode (Simpler Interface)", "Hides some of the more advanced settings, can be turned off any time"},
        {cbAntialias, "Enable Antialiasing (slower, but pretty)", nullptr},
        {cbUseSystemClipboard, "Use System Clipboard", "Use the system clipboard for copy/paste operations.\nSlower, but allows copying from one KerfXpert to another, and pasting copied images."},
        {cbFilledRendering, "Filled Rendering (slower)", "When enabled, draws filled shapes instead of outlines for scans. Can be VERY slow with antialiasing enabled on complex files"},
        {cbInvertZoom, "Invert mouse wheel zoom direction", nullptr},
        {cbReduceMotion, "Reduce Motion (slower)", "<html><head/><body><p>When enabled, try to reduce flickering or other motion effects. This can potentially impact performance.</p></body></html>"},
        {cbFullScreenCursor, "Show full screen line cursor", "Draws a dotted cross-hair across the display to show the cursor position"},
        {cbDarkBackground, "Use Dark Background", "Draw the main edit window with a dark gray background"},
        {cbShowRotarySettingOnMain, "Show rotary enable on main window", "Turn this on to show the 'Rotary Enable' toggle in the main laser window"},
        {cbShowPaletteLabels, "Show Palette Button Labels", "Show numbers on the palette colors (helpful if you're color blind)"},
        {cbShowCCSettingOnMain, "Show cylinder correction enable on main window", "Turn this on to show the Cylinder Correction enable switch on the main window"},
        {cbDiscardOutOfBounds, "Ignore out-of-bounds shapes if possible", "If shapes are outside the page boundary, don't send them to the laser."},
        {cbShowCenterCross, "Show work area center cross", "Enable this to draw lines showing the center of the workspace"},
        {rbMmSec, "mm / sec", "mm distances, mm/second speeds"},
        {rbMmMin, "mm / min", "mm distances, mm/minute speeds"},
        {rbInSec, "Inches / sec", "Inch distances, inches/second speeds"},
        {rbInMin, "Inches / min", "Inch distances, inches/minute speeds"},
        {rbMixedUnitsSec, "Inches / mm/sec", "Use Inch distances, with mm/second speeds"},
        {rbMixedUnitsMin, "Inches / mm/min", "Use Inch distances, with mm/minute speeds"},
        {cbObjectSnap, "Snap to Objects", nullptr},
        {cbGridSnap, "Snap to Grid", nullptr},
        {rbUseDefaultCapture, "Default Capture System", "The stock, older capture system using DirectShow"},
        {rbUseCustomCapture, "Custom Camera System", "The new, custom capture system using Windows Media Framework"},
        {rbUseDefaultCameraRes, "Default", nullptr},
        {rbUseHighCameraRes, "Highest", nullptr},
        {rbCamGray, "Black and White", "Faster to process, takes less memory"},
        {rbCamColor, "Full Color", "Slightly slower to process, and takes more memory"},
        {cbCameraRotate90, "Rotate captures 90 degrees", "If your laser area is narrow and deep (larger Y than X) enabling this option\nwill allow you to rotate the camera 90 degrees, and will use more of the resulting image"},
        {cbAutoGroupImportedFiles, "Group imported shapes", "Automatically group all shapes in a file when importing"},
        {cbAutoSelectImportedFiles, "Select imported shapes", "Automatically select all shapes in a file after importing"},
        {cbImportHiddenAIShapes, "Import hidden layers from AI files", "Enable this to import hidden layers in Adobe Illustrator files"},
        {cbMatchToolLayerColors, "Allow importing to Tool Layers", "Allow file imports to map shapes to Tool Layers (T1 and T2)"},
        {pbSetSHXPath, "Set SHX Font Path", "Click to set the SHX font directory path. Shift+Click to clear the current directory."},
        {pbClearSHXFonts, "...", "Clear the current SHX directory."},
        {cbEnableRTL, "Enable Right-To-Left text support", "Enable the \"Right-to-Left\" checkbox in font settings. For use with text such as Hebrew and Arabic"},
        {cbAlwaysTextDlg, "Selection double-click shows Text Edit dialog", "Double-clicking text in selection mode will show the Text Edit dialog instead of switching to the text tool"},
        {cbDxfAutoDetectUnits, "Auto-detect units if possible", nullptr},
        {rb_dxf_mm, "Millimeters", nullptr},
        {rb_dxf_mics, "Microns", nullptr},
        {rb_dxf_cm, "Centimeters", nullptr},
        {rb_dxf_in, "Inches", nullptr},
        {rb_dxf_m, "Meters", nullptr},
        {rb_dxf_ft, "Feet", nullptr},
        {rb_dxf_km, "Kilometers", nullptr},
        {rb_dxf_ExportArcs, "Export Arcs", nullptr},
        {rb_dxf_ExportLines, "Convert Arcs to Lines", nullptr},
        {rb_svg_96dpi, "96 DPI - InkScape (default)", nullptr},
        {rb_svg_72dpi, "72 DPI - Illustrator", nullptr},
        {cbSaveJobLog, "Save Job Log", "Save a log of jobs run on the laser in your Documents folder"},
        {cbAutoReuseKerfXpert, "Auto-launch files in running copy of KerfXpert", "If KerfXpert is already running, launch files there"},
        {cbAutoCheckForUpdates, "Automatically check for updates", "Let KerfXpert check for updates once a day"},
        {cbDefaultCutSelected, "Default \"Cut Selected\" State", "Default state for the \"Cut Selected\" option."},
        {cbPlayFailedTransferSound, "Play error sound if file send fails", "Play an error sound if sending a file to the controller fails (DSP controllers only)"},
        {cbDefaultCutSelectedOrigin, "Default \"Use Selection Origin\" State", "Default state for the \"Use Selection Origin\" option."},
        {cbLoadDefaultLayers, "Load default layer settings on new or restart", "Reset all cut layer settings to user defaults when creating new file or on application restart"},
        {cbSaveSelectionPrefsToProject, "Save Cut Selected / Selection Origin to project", "Save \"Cut Selected Graphics\" and \"Use Selection Origin\" to project file"},
        {rbInternalDialogs, "Use internal Load / Save dialogs", nullptr},
        {rbExternalDialogs, "Use external Load / Save dialogs", nullptr},
        {rbBypassSystemDialogs, "Bypass system Load / Save dialogs", "Enable this flag if Open / Import / Save windows crash your system (caused by 3rd party thumbnail extensions)"},
        {cbSaveJobOriginPrefsToProject, "Save Job Origin to project", "Save job origin options to project file"},
        {cbIgnoreStartIfMonitorOff, "Ignore 'Start' button if monitor is off / asleep", "Do not accept 'Start' button presses if the monitor is off.\nUseful if you press 'Space' to wake your computer."},
        {cbSaveDragHandleEnableState, "Save state of Move / Rotate / Scale switches", "Save the state of the Move / Rotate / Scale / Shear controls at the bottom of the main window between runs of KerfXpert"},
    };
    for (const Text &t : buttons) {
        t.w->setText(QCoreApplication::translate("SettingsDialog", t.text));
        // A null tip skips the call, leaving whatever tooltip the button has; it does not clear
        // it.
        if (t.tip)
            t.w->setToolTip(QCoreApplication::translate("SettingsDialog", t.tip));
    }
    rbUseDefaultCameraRes->setToolTip(QString());
    rb_svg_72dpi->setStatusTip(QCoreApplication::translate("SettingsDialog", "Use this if you copy & paste from Adobe Illustrator and the results are too small."));

    // The widget is held as a plain QWidget so that the same struct serves group boxes and labels.
    // The price is that the compiler cannot check the tables: each loop below casts without a
    // test, so a label listed under groups, or the reverse, would compile and then be undefined
    // behaviour.
    struct LabelText { QWidget *w; const char *text; };
    const LabelText groups[] = {
        {groupBox, "Display / Graphics"}, {grpUnitAndGrids, "Units / Grids"},
        {groupBox_4, "Snapping"}, {gbMoveIncrements, "Shape Move Increments"},
        {gbCaptureSystem, "Camera Capture System"}, {groupBox_8, "Camera Resolution"},
        {groupBox_5, "Camera View"}, {groupBox_7, "General Import Settings"},
        {groupFont, "Text Settings"}, {groupBox_3, "DXF Import Settings"},
        {groupBox_9, "DXF Export Settings"}, {groupBox_6, "SVG Import Settings"},
        {groupBox_2, "Other settings"}, {grpOutput, "Output Settings"}};
    for (const LabelText &t : groups)
        static_cast<QGroupBox *>(t.w)->setTitle(QCoreApplication::translate("SettingsDialog", t.text));
    // "High" and "Normal" describe the sliders' starting positions, 3 for curve quality and 2 for
    // icon size. They are fixed texts and are not worked out from the sliders.
    const LabelText labels[] = {
        {label, "Curve Quality"}, {lblCurveQuality, "High"}, {label_12, "Toolbar Icon Size"},
        {lblIconSize, "Normal"}, {label_15, "Font Size"}, {label_10, "Better for CO2/galvo"},
        {label_11, "Better for diode"}, {label_8, "Grid Contrast"}, {label_2, "Visual Grid Spacing"},
        {label_5, "Grid Snap Distance"}, {label_9, "Click-Selection Tolerance (pixels)"},
        {label_4, "Object Snap Distance (pixels)"}, {lblCtrl, "Ctrl-Arrow:"}, {lblArrow, "Arrow:"},
        {lblShift, "Shift-Arrow:"}, {label_13, "Default Font"}, {lblDefaultFontHeight, "Default Height"},
        {lblSHXPath, "No SHX Font Path Set"}, {label_3, "Auto-close tolerance (mm)"},
        {label_6, "Auto-save Interval (minutes):"}, {lblOutCurveTol, "Curve Tolerance (mm)"}};
    for (const LabelText &t : labels)
        static_cast<QLabel *>(t.w)->setText(QCoreApplication::translate("SettingsDialog", t.text));
    // Stays blank on purpose of layout: it fills row 7 of the display group, between the check
    // boxes and the sliders.
    label_7->setText(QString());

    sbControlIncrement->setToolTip(QCoreApplication::translate("SettingsDialog", "Small move increment when Ctrl-Arrow pressed"));
    sbNormalIncrement->setToolTip(QCoreApplication::translate("SettingsDialog", "Move increment when Arrow pressed"));
    sbShiftIncrement->setToolTip(QCoreApplication::translate("SettingsDialog", "Large move increment when Shift-Arrow pressed"));
    // Looked up once and shared, so the caption and the number box give the same hint wherever the
    // mouse rests.
    const QString autoSaveTip = QCoreApplication::translate("SettingsDialog", "Auto-save interval, in minutes (0 to disable auto-save)");
    label_6->setToolTip(autoSaveTip);
    sbAutoSaveMinutes->setToolTip(autoSaveTip);
    const QString tolTip = QCoreApplication::translate("SettingsDialog", "When converting curves to line segments for output, how closely must the lines follow the curve?  0.05mm is suggested.");
    // A status tip goes to a status bar and does not pop up beside the mouse as a tooltip does.
    lblOutCurveTol->setStatusTip(tolTip);
    sbOutputCurveTol->setStatusTip(tolTip);
    // Asks for Arial on each call, not just the first, so a font from the preferences has to be
    // set after this method has run.
    fcFont->setCurrentText(QStringLiteral("Arial"));
}
