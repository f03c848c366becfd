// The pages and widgets of the new device wizard.
#include "ui/devices/NewDeviceWizard.h"
#include "ui/devices/NewDeviceWizard_p.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace {

// Builds the nine pages of the wizard once and leaves the widgets in its public pointer members,
// which the page entry code later fills and reads. Small helpers create a widget, name it and give
// it its common look. The object names are part of the wiring, because the constructor afterwards
// connects slots to widgets by name. BuildForm creates the pages first, with BuildFlavorPage
// filling the G-code one, then adds them in the order of their ids, and lastly calls
// RetranslateUi, which writes into widgets that must exist by then.
QLabel *PromptLabel(QWidget *parent, const char *name)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    // Starts from the label's own font and changes the size alone, so the family and style of the
    // platform remain.
    QFont f = l->font();
    f.setPointSize(12);
    l->setFont(f);
    l->setWordWrap(true);
    return l;
}

// The base for small labels and, through ErrorLabel, for the error lines. Wrapping is off here, so
// callers with long texts turn it on themselves.
QLabel *PlainLabel(QWidget *parent, const char *name)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    return l;
}

// The error line under a field: red, wrapped, empty until something is wrong.
QLabel *ErrorLabel(QWidget *parent, const char *name)
{
    auto *l = PlainLabel(parent, name);
    l->setWordWrap(true);
    l->setStyleSheet(QStringLiteral("color: #c00000;"));
    return l;
}

// Shared by the device and sub-type lists so that both look the same. The icon size fits the logos
// into 32 x 32 squares, and the minimum height keeps several rows visible in a small window.
QListWidget *ModelList(QWidget *parent, const char *name)
{
    auto *lw = new QListWidget(parent);
    lw->setObjectName(QLatin1String(name));
    lw->setMinimumHeight(200);
    lw->setIconSize(QSize(32, 32));
    lw->setMovement(QListView::Snap);
    lw->setViewMode(QListView::ListMode);
    return lw;
}

// Makes an NdwPage rather than a plain QWizardPage, since SetNextEnabled looks for that type and
// does nothing on another. The wizard is its parent from the start, but the page gets its id
// later, from addPage.
NdwPage *Page(QWizard *wizard, const char *name)
{
    auto *p = new NdwPage(wizard);
    p->setObjectName(QLatin1String(name));
    return p;
}

// Creates the icon and the device name of a page header and hands both back through the reference
// parameters, so the caller passes the wizard's members directly. The row has no owner yet; adding
// it to the page's layout gives it one.
QHBoxLayout *HeaderRow(QWidget *page, QLabel *&icon, QLabel *&name, const char *iconName,
                       const char *nameName)
{
    auto *row = new QHBoxLayout;
    icon = PlainLabel(page, iconName);
    icon->setAlignment(Qt::AlignCenter);
    // Reserves the icon's place, so the name does not shift when a device has no logo and the
    // label is cleared.
    icon->setMinimumSize(32, 32);
    name = PromptLabel(page, nameName);
    row->addWidget(icon);
    row->addWidget(name, 1);
    return row;
}

// Right-to-left layout puts the text on the left and the box on the right, which lines the boxes
// up with the fields beside them.
QCheckBox *LeftTextCheck(QWidget *parent, const char *name)
{
    auto *c = new QCheckBox(parent);
    c->setObjectName(QLatin1String(name));
    c->setLayoutDirection(Qt::RightToLeft);
    return c;
}

} // namespace

// Called once, from the constructor, before the slots are connected. Values set here therefore
// reach no slot, and the real contents arrive when a page is entered.
void NewDeviceWizard::BuildForm()
{
    // Needed for the wizard's own slots: connecting by name finds
    // on_NewDeviceWizard_currentIdChanged and on_NewDeviceWizard_accepted through this name.
    // Without it no page would be filled on entry.
    setObjectName(QStringLiteral("NewDeviceWizard"));
    setWizardStyle(QWizard::AeroStyle);
    // A first size only; showEvent widens the window to at least 640 when it appears.
    resize(452, 545);
    setWindowIcon(QIcon(QStringLiteral(":/res/icons/kerfxpert-square-256.png")));

    // 0: the device type.
    wp_ChooseDevice = Page(this, "wp_ChooseDevice");
    {
        auto *v = new QVBoxLayout(wp_ChooseDevice);
        lblDevicePrompt = PromptLabel(wp_ChooseDevice, "lblDevicePrompt");
        lwDevices = ModelList(wp_ChooseDevice, "lwDevices");
        lblTip = PlainLabel(wp_ChooseDevice, "lblTip");
        // The tip is a description of free length, so it has to wrap instead of widening the page.
        lblTip->setWordWrap(true);
        v->addWidget(lblDevicePrompt);
        // The stretch gives spare height to the list, while the prompt and the tip keep their
        // natural size.
        v->addWidget(lwDevices, 1);
        v->addWidget(lblTip);
    }
    // 1: the sub-type (no page order leads here).
    wp_ChooseSubDevice = Page(this, "wp_ChooseSubDevice");
    {
        auto *v = new QVBoxLayout(wp_ChooseSubDevice);
        lblSubDevicePrompt = PromptLabel(wp_ChooseSubDevice, "lblSubDevicePrompt");
        lwSubDevices = ModelList(wp_ChooseSubDevice, "lwSubDevices");
        lblSubTip = PlainLabel(wp_ChooseSubDevice, "lblSubTip");
        v->addWidget(lblSubDevicePrompt);
        v->addWidget(lwSubDevices, 1);
        v->addWidget(lblSubTip);
    }
    // 2: the connection kind.
    wp_ChooseComm = Page(this, "wp_ChooseComm");
    {
        auto *v = new QVBoxLayout(wp_ChooseComm);
        // These labels are also filled by FillConnections, which sets the headers of this page and
        // of the address page together.
        v->addLayout(HeaderRow(wp_ChooseComm, lblIcon, lblDeviceName, "lblIcon", "lblDeviceName"));
        auto *prompt = PromptLabel(wp_ChooseComm, "label_2");
        prompt->setText(tr("How do you want to connect to it?"));
        lw_Comms = new QListWidget(wp_ChooseComm);
        // The name has to match the on_lw_Comms slots, which record the chosen link and move on
        // after a double click.
        lw_Comms->setObjectName(QStringLiteral("lw_Comms"));
        lw_Comms->setIconSize(QSize(32, 32));
        v->addWidget(prompt);
        v->addWidget(lw_Comms, 1);
    }
    // 3: the network address.
    wpNetworkAddress = Page(this, "wpNetworkAddress");
    {
        auto *v = new QVBoxLayout(wpNetworkAddress);
        v->addLayout(HeaderRow(wpNetworkAddress, lblIcon_2, lblDeviceName_2, "lblIcon_2", "lblDeviceName_2"));
        auto *prompt = PromptLabel(wpNetworkAddress, "label_17");
        prompt->setText(tr("What is the IP address of the device?"));
        tbAddress = new QLineEdit(wpNetworkAddress);
        tbAddress->setObjectName(QStringLiteral("tbAddress"));
        tbAddress->setAlignment(Qt::AlignCenter);
        QFont f = tbAddress->font();
        f.setPointSize(12);
        tbAddress->setFont(f);
        // Each 0 allows a digit without demanding it, so short parts such as "10" fit. The blanks
        // are left out of text() but the dots are not: an untouched field reads "..." with 3
        // characters, well below the 7 that an address needs. The mask does not limit a part to
        // 255; NormalizedIpv4 does.
        tbAddress->setInputMask(QStringLiteral("000.000.000.000;_"));
        tbAddress->setToolTip(tr("IP address to use for an ethernet device"));
        // Sits under the field and stays empty until on_tbAddress_textChanged finds a long enough
        // text that is no address.
        lblAddressError = ErrorLabel(wpNetworkAddress, "lblAddressError");
        v->addWidget(prompt);
        v->addWidget(tbAddress);
        v->addWidget(lblAddressError);
        v->addStretch(1);
    }
    // 4: the EZCad import.
    wp_ConfigImport = Page(this, "wp_ConfigImport");
    {
        auto *v = new QVBoxLayout(wp_ConfigImport);
        // Holds the instructions that RetranslateUi writes, and takes the spare height of the page
        // so that the error line and the import button stay at the bottom.
        textEZCadSummary = new QTextBrowser(wp_ConfigImport);
        textEZCadSummary->setObjectName(QStringLiteral("textEZCadSummary"));
        textEZCadSummary->setOpenLinks(false); // it shows what a file says, never follows it
        pbImportConfig = new QPushButton(wp_ConfigImport);
        pbImportConfig->setObjectName(QStringLiteral("pbImportConfig"));
        lblImportError = ErrorLabel(wp_ConfigImport, "lblImportError");
        v->addWidget(textEZCadSummary, 1);
        v->addWidget(lblImportError);
        v->addWidget(pbImportConfig);
    }
    // 5: name and work area.
    wpDeviceName = Page(this, "wpDeviceName");
    {
        auto *v = new QVBoxLayout(wpDeviceName);
        auto *l3 = PromptLabel(wpDeviceName, "label_3");
        l3->setText(tr("What would you like to call it?"));
        auto *l4 = PlainLabel(wpDeviceName, "label_4");
        l4->setText(tr("(If you have more than one, use this to tell them apart)"));
        l4->setWordWrap(true);
        leDevName = new QLineEdit(wpDeviceName);
        leDevName->setObjectName(QStringLiteral("leDevName"));
        QFont f = leDevName->font();
        f.setPointSize(12);
        leDevName->setFont(f);
        // Counts the raw text, blanks at the ends included, while NameProblem counts the trimmed
        // name. The limit also cuts a longer name that EnterSizePage puts in.
        leDevName->setMaxLength(MaxNameLength);
        // Placed on the page itself and not in the stack, so a problem with the name shows with
        // either way of choosing a size.
        lblNameError = ErrorLabel(wpDeviceName, "lblNameError");
        // Holds two ways of giving the work area: typed lengths or a list of presets.
        // EnterSizePage chooses by the device type, and SizeChosen and ShowSizePageProblem ask
        // which one is current.
        stackedWidget = new QStackedWidget(wpDeviceName);
        stackedWidget->setObjectName(QStringLiteral("stackedWidget"));

        pg_NumericArea = new QWidget(stackedWidget);
        pg_NumericArea->setObjectName(QStringLiteral("pg_NumericArea"));
        {
            auto *g = new QGridLayout(pg_NumericArea);
            auto *l5 = PromptLabel(pg_NumericArea, "label_5");
            l5->setText(tr("What are the dimensions of the work area?"));
            auto *l7 = PlainLabel(pg_NumericArea, "label_7");
            l7->setText(tr("(The lengths, in mm, of the X and Y axis of your laser)"));
            l7->setWordWrap(true);
            auto *l6 = PlainLabel(pg_NumericArea, "label_6");
            l6->setText(tr("X Axis Length"));
            auto *l8 = PlainLabel(pg_NumericArea, "label_8");
            l8->setText(tr("Y Axis Length"));
            // Whatever way is chosen, the two spin boxes carry the size: a preset is copied into
            // them even while this part is hidden, and validateCurrentPage reads them.
            sbSizeX = new QDoubleSpinBox(pg_NumericArea);
            sbSizeX->setObjectName(QStringLiteral("sbSizeX"));
            sbSizeY = new QDoubleSpinBox(pg_NumericArea);
            sbSizeY->setObjectName(QStringLiteral("sbSizeY"));
            for (QDoubleSpinBox *b : {sbSizeX, sbSizeY}) {
                b->setDecimals(0);
                // The default maximum of a QDoubleSpinBox is 99.99, too little for a length in mm.
                // The minimum stays at its default 0, which counts as no length given.
                // EnterSizePage configures both boxes again for the display units.
                b->setMaximum(15000);
                b->setSingleStep(10);
            }
            lblXUnit = PlainLabel(pg_NumericArea, "lblXUnit");
            // A starting text; EnterSizePage replaces both unit labels with the label of the
            // current display unit.
            lblXUnit->setText(QStringLiteral("mm"));
            lblYUnit = PlainLabel(pg_NumericArea, "lblYUnit");
            lblYUnit->setText(QStringLiteral("mm"));
            g->addWidget(l5, 0, 0, 1, 3);
            g->addWidget(l7, 1, 0, 1, 3);
            g->addWidget(l6, 2, 0);
            g->addWidget(sbSizeX, 2, 1);
            g->addWidget(lblXUnit, 2, 2);
            g->addWidget(l8, 3, 0);
            g->addWidget(sbSizeY, 3, 1);
            g->addWidget(lblYUnit, 3, 2);
            // Belongs to this half of the stack and so disappears with it. The list half has an
            // error line of its own, and ShowSizePageProblem fills the one that is in view.
            lblSizeError = ErrorLabel(pg_NumericArea, "lblSizeError");
            g->addWidget(lblSizeError, 4, 0, 1, 3);
            // The empty row under the error line takes the spare height and keeps the fields
            // together at the top.
            g->setRowStretch(5, 1);
        }
        pg_SelectArea = new QWidget(stackedWidget);
        pg_SelectArea->setObjectName(QStringLiteral("pg_SelectArea"));
        {
            auto *g = new QVBoxLayout(pg_SelectArea);
            auto *l20 = PromptLabel(pg_SelectArea, "label_20");
            l20->setText(tr("What are the dimensions of the work area?"));
            auto *l21 = PlainLabel(pg_SelectArea, "label_21");
            l21->setText(tr("(The lengths, in mm, of the X and Y axis of your laser)"));
            lwSizes = new QListWidget(pg_SelectArea);
            // Filled by EnterSizePage from the type's presets. Each row carries its lengths as
            // data, and the slot found by this name copies them to the spin boxes.
            lwSizes->setObjectName(QStringLiteral("lwSizes"));
            g->addWidget(l20);
            g->addWidget(l21);
            g->addWidget(lwSizes, 1);
            lblAreaError = ErrorLabel(pg_SelectArea, "lblAreaError");
            g->addWidget(lblAreaError);
        }
        stackedWidget->addWidget(pg_NumericArea);
        stackedWidget->addWidget(pg_SelectArea);
        // Works only after both parts have been added, since a stack can show just the widgets it
        // holds. Their parent alone does not put them there.
        stackedWidget->setCurrentWidget(pg_NumericArea);
        v->addWidget(l3);
        v->addWidget(l4);
        v->addWidget(leDevName);
        v->addWidget(lblNameError);
        v->addWidget(stackedWidget, 1);
    }
    // 6: origin corner and auto-home.
    wpOrigin = Page(this, "wpOrigin");
    {
        auto *v = new QVBoxLayout(wpOrigin);
        auto *l11 = PromptLabel(wpOrigin, "label_11");
        l11->setText(tr("Where is the origin of your laser?"));
        auto *l12 = PlainLabel(wpOrigin, "label_12");
        l12->setText(tr("(Where is X0, Y0 ?)"));
        auto *g = new QGridLayout;
        g->setSpacing(16);
        // The buttons share wpOrigin as parent and radio buttons are exclusive among siblings, so
        // checking one corner unchecks the previous one. With right set, the mark moves to the
        // button's right side, next to its caption.
        auto corner = [this](const char *name, bool right) {
            auto *r = new QRadioButton(wpOrigin);
            r->setObjectName(QLatin1String(name));
            r->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed); // the whole button is the mark
            if (right)
                r->setLayoutDirection(Qt::RightToLeft);
            return r;
        };
        pbRL = corner("pbRL", false);
        pbRR = corner("pbRR", true);
        pbFL = corner("pbFL", false);
        pbFR = corner("pbFR", true);
        auto *l13 = PlainLabel(wpOrigin, "label_13");
        l13->setText(tr("Rear Left"));
        auto *l14 = PlainLabel(wpOrigin, "label_14");
        l14->setText(tr("Rear Right"));
        auto *l15 = PlainLabel(wpOrigin, "label_15");
        l15->setText(tr("Front Left"));
        auto *l16 = PlainLabel(wpOrigin, "label_16");
        l16->setText(tr("Front Right"));
        // The grid copies the bed as seen from the front: rear corners in the upper row, front
        // corners below, left and right as on the machine. The captions stand outside, leaving the
        // four marks as a square in the middle.
        g->addWidget(l13, 0, 0);
        g->addWidget(pbRL, 0, 1);
        g->addWidget(pbRR, 0, 2);
        g->addWidget(l14, 0, 3);
        g->addWidget(l15, 1, 0);
        g->addWidget(pbFL, 1, 1);
        g->addWidget(pbFR, 1, 2);
        g->addWidget(l16, 1, 3);
        cbAutoHome = new QCheckBox(wpOrigin);
        cbAutoHome->setObjectName(QStringLiteral("cbAutoHome"));
        cbAutoHome->setText(tr("Auto \"home\" your laser on startup?"));
        cbAutoHome->setToolTip(tr("When enabled, automatically sends the home command after connecting to your laser"));
        // Agrees with the card's initial value. EnterOriginPage later sets the switch from the
        // card or the device type and may hide it.
        cbAutoHome->setChecked(true);
        // Draws the check box as a switch. The disabled rules stand last because a rule such as
        // checked with hover is equally specific, and among equals the later one wins.
        cbAutoHome->setStyleSheet(QStringLiteral(
            "QCheckBox::indicator { width: 20px; height: 20px; }"
            "QCheckBox::indicator:checked, QCheckBox::indicator:checked:hover, QCheckBox::indicator:checked:pressed"
            " { image: url(:/res/icons/switch-on-128-g.png); }"
            "QCheckBox::indicator:unchecked, QCheckBox::indicator:unchecked:hover, QCheckBox::indicator:unchecked:pressed"
            " { image: url(:/res/icons/switch-off-128-r.png); }"
            "QCheckBox::indicator:checked:disabled { image: url(:/res/icons/switch-on-128-disabled.png); }"
            "QCheckBox::indicator:unchecked:disabled { image: url(:/res/icons/switch-off-128-disabled.png); }"));
        v->addWidget(l11);
        v->addWidget(l12);
        v->addLayout(g);
        v->addWidget(cbAutoHome);
        v->addStretch(1);
    }
    // 7: the G-code flavour.
    wpFlavor = Page(this, "wpFlavor");
    // Comes after the page is created, because BuildFlavorPage uses wpFlavor as parent and gives
    // it its layout.
    BuildFlavorPage();
    // 8: summary.
    wpSummary = Page(this, "wpSummary");
    {
        auto *v = new QVBoxLayout(wpSummary);
        auto *l18 = PromptLabel(wpSummary, "label_18");
        l18->setText(tr("That's it - you're done.  Here's a summary:"));
        auto *row = new QHBoxLayout;
        // The labels of this page start with placeholder texts from RetranslateUi. DescribeDevice
        // overwrites or clears them each time the summary is entered.
        lblIcon_3 = PlainLabel(wpSummary, "lblIcon_3");
        lblDeviceName_3 = PlainLabel(wpSummary, "lblDeviceName_3");
        lblConnIcon_3 = PlainLabel(wpSummary, "lblConnIcon_3");
        lblConnName_3 = PlainLabel(wpSummary, "lblConnName_3");
        row->addWidget(lblIcon_3);
        row->addWidget(lblDeviceName_3, 1);
        row->addWidget(lblConnIcon_3);
        row->addWidget(lblConnName_3, 1);
        lblGivenName = PlainLabel(wpSummary, "lblGivenName");
        QFont f = lblGivenName->font();
        f.setPointSize(15);
        lblGivenName->setFont(f);
        lblSummary = PlainLabel(wpSummary, "lblSummary");
        lblSummary->setWordWrap(true);
        lblSummary2 = PlainLabel(wpSummary, "lblSummary2");
        auto *l19 = PlainLabel(wpSummary, "label_19");
        l19->setText(tr("Click \"Finish\" to add the new device."));
        v->addWidget(l18);
        v->addLayout(row);
        v->addWidget(lblGivenName);
        v->addWidget(lblSummary);
        v->addWidget(lblSummary2);
        v->addStretch(1);
        v->addWidget(l19);
    }

    // addPage numbers the pages from 0 in the order they are added, so this list has to follow
    // PageId exactly: the name page comes sixth and gets 5. Moving an entry would make nextId and
    // the entry methods act on the wrong page.
    for (QWizardPage *p : {static_cast<QWizardPage *>(wp_ChooseDevice), static_cast<QWizardPage *>(wp_ChooseSubDevice),
                           static_cast<QWizardPage *>(wp_ChooseComm), static_cast<QWizardPage *>(wpNetworkAddress),
                           static_cast<QWizardPage *>(wp_ConfigImport), static_cast<QWizardPage *>(wpDeviceName),
                           static_cast<QWizardPage *>(wpOrigin), static_cast<QWizardPage *>(wpFlavor),
                           static_cast<QWizardPage *>(wpSummary)})
        addPage(p);

    // Must stay behind the creation of the pages, as it uses their labels and buttons without
    // checking for null.
    RetranslateUi();
    // Tabbing passes over widgets that cannot be seen, so this chain across three pages affects
    // the page in view alone.
    setTabOrder(leDevName, lwDevices);
    setTabOrder(lwDevices, lw_Comms);
}

// Creates the G-code options with starting values. The flavour and dwell unit boxes get no entries
// here, so nothing may rely on their current index straight after building.
void NewDeviceWizard::BuildFlavorPage()
{
    auto *v = new QVBoxLayout(wpFlavor);
    lblGenericConfig = new QLabel(wpFlavor);
    lblGenericConfig->setObjectName(QStringLiteral("lblGenericConfig"));
    lblGenericConfig->setAlignment(Qt::AlignCenter);
    // Set explicitly because the introduction contains markup such as line breaks.
    lblGenericConfig->setTextFormat(Qt::RichText);
    lblGenericConfig->setWordWrap(true);
    QFont f = lblGenericConfig->font();
    f.setPointSize(11);
    lblGenericConfig->setFont(f);
    v->addWidget(lblGenericConfig);

    auto *row = new QHBoxLayout;
    auto *lblFlavor = PlainLabel(wpFlavor, "lblFlavor");
    lblFlavor->setText(tr("GCode Flavor"));
    lblFlavor->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    cmbFlavor = new QComboBox(wpFlavor);
    cmbFlavor->setObjectName(QStringLiteral("cmbFlavor"));
    pbResetFlavorValues = new QPushButton(wpFlavor);
    pbResetFlavorValues->setObjectName(QStringLiteral("pbResetFlavorValues"));
    pbResetFlavorValues->setText(tr("Reset Values"));
    pbResetFlavorValues->setToolTip(tr("Reset all values to gcode flavor defaults"));
    // The stretches at both ends centre the row. Between them the flavour box gets twice the share
    // of its caption, and the reset button stays at its natural width.
    row->addStretch(1);
    row->addWidget(lblFlavor, 1);
    row->addWidget(cmbFlavor, 2);
    row->addWidget(pbResetFlavorValues, 0);
    row->addStretch(1);
    v->addLayout(row);

    grpOptions = new QGroupBox(tr("Misc Options"), wpFlavor);
    grpOptions->setObjectName(QStringLiteral("grpOptions"));
    {
        auto *g = new QGridLayout(grpOptions);
        auto *l2 = PlainLabel(grpOptions, "lblFlavor_2");
        l2->setText(tr("Dwell Units"));
        l2->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        cmbDwellUnits = new QComboBox(grpOptions);
        cmbDwellUnits->setObjectName(QStringLiteral("cmbDwellUnits"));
        auto *l3 = PlainLabel(grpOptions, "lblFlavor_3");
        l3->setText(tr("S-value-max"));
        l3->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        sbSValueMax = new QSpinBox(grpOptions);
        sbSValueMax->setObjectName(QStringLiteral("sbSValueMax"));
        // The range is set before the value, since the default maximum of 99 would cut 1000 down.
        sbSValueMax->setRange(0, 99999);
        sbSValueMax->setValue(1000);
        cbToolStateAuto = LeftTextCheck(grpOptions, "cbToolStateAuto");
        cbToolStateAuto->setText(tr("Tool State Automatic"));
        cbToolStateAuto->setToolTip(tr("Check this box if the device automatically enables/disables the tool based on movement"));
        cbVarLaserPower = LeftTextCheck(grpOptions, "cbVarLaserPower");
        cbVarLaserPower->setText(tr("Variable Laser Power"));
        cbVarLaserPower->setToolTip(tr("Check this box if the device supports variable laser power"));
        g->addWidget(l2, 0, 1);
        g->addWidget(cmbDwellUnits, 0, 2);
        g->addWidget(l3, 1, 1);
        g->addWidget(sbSValueMax, 1, 2);
        g->addWidget(cbToolStateAuto, 3, 0, 1, 2);
        g->addWidget(cbVarLaserPower, 3, 2);
    }
    v->addWidget(grpOptions);

    grpComms = new QGroupBox(tr("Supports Communication"), wpFlavor);
    grpComms->setObjectName(QStringLiteral("grpComms"));
    // Puts a check box in the group's title. Switching it off disables everything inside, so the
    // link settings cannot be edited for a device that does not communicate. The group starts out
    // checked.
    grpComms->setCheckable(true);
    {
        auto *g = new QGridLayout(grpComms);
        cbHardwareFlow = LeftTextCheck(grpComms, "cbHardwareFlow");
        cbHardwareFlow->setText(tr("Use Hardware Flow Control"));
        auto *lb = PlainLabel(grpComms, "lblBaudRate");
        lb->setText(tr("Baud Rate"));
        cbBaudRate = new QComboBox(grpComms);
        cbBaudRate->setObjectName(QStringLiteral("cbBaudRate"));
        // The entries are written with thousands separators, so a plain toInt() would fail on
        // them; DigitsToInt reads "115,200" as 115200.
        cbBaudRate->addItems({QStringLiteral("9,600"), QStringLiteral("19,200"), QStringLiteral("38,400"),
                              QStringLiteral("57,600"), QStringLiteral("115,200"), QStringLiteral("230,400"),
                              QStringLiteral("250,000"), QStringLiteral("460,800"), QStringLiteral("500,000"),
                              QStringLiteral("921,600"), QStringLiteral("1,000,000"), QStringLiteral("2,000,000")});
        // Index 4 is "115,200". A rate inserted before it shifts the index and would change the
        // preselected speed.
        cbBaudRate->setCurrentIndex(4);
        cbEnableDTR = LeftTextCheck(grpComms, "cbEnableDTR");
        cbEnableDTR->setText(tr("Enable DTR Signal"));
        auto *lt = PlainLabel(grpComms, "lblTransferMode");
        lt->setText(tr("Transfer mode"));
        cbTransferMode = new QComboBox(grpComms);
        cbTransferMode->setObjectName(QStringLiteral("cbTransferMode"));
        // These texts are translated, so the position identifies the mode: 0 is buffered, 1 is
        // synchronous.
        cbTransferMode->addItems({tr("Buffered"), tr("Synchronous")});
        cbTextBased = LeftTextCheck(grpComms, "cbTextBased");
        cbTextBased->setText(tr("Text Based"));
        auto *lbuf = PlainLabel(grpComms, "lblTargetBuffer");
        lbuf->setText(tr("Target Buffer Size"));
        sbTargetBuffer = new QSpinBox(grpComms);
        sbTargetBuffer->setObjectName(QStringLiteral("sbTargetBuffer"));
        // Widens the range before the value is set, as the default maximum of 99 would turn 128
        // into 99.
        sbTargetBuffer->setRange(64, 4096);
        sbTargetBuffer->setValue(128);
        auto *lport = PlainLabel(grpComms, "lblNetworkPort");
        lport->setText(tr("Network Port"));
        sbNetworkPort = new QSpinBox(grpComms);
        sbNetworkPort->setObjectName(QStringLiteral("sbNetworkPort"));
        // Covers the whole range of TCP ports. 0 can be entered too and means that no port is
        // given, which a network device may not leave.
        sbNetworkPort->setRange(0, 65535);
        sbNetworkPort->setValue(23);
        const QString portTip = tr("Set the network port value used for IP connections (23 is Telnet)");
        lport->setToolTip(portTip);
        sbNetworkPort->setToolTip(portTip);
        g->addWidget(cbHardwareFlow, 0, 0, 1, 2);
        g->addWidget(lb, 0, 2);
        g->addWidget(cbBaudRate, 0, 3);
        g->addWidget(cbEnableDTR, 1, 1);
        g->addWidget(lt, 1, 2);
        g->addWidget(cbTransferMode, 1, 3);
        g->addWidget(cbTextBased, 2, 1);
        g->addWidget(lbuf, 2, 2);
        g->addWidget(sbTargetBuffer, 2, 3);
        g->addWidget(lport, 3, 2);
        g->addWidget(sbNetworkPort, 3, 3);
    }
    v->addWidget(grpComms);
    lblFlavorError = ErrorLabel(wpFlavor, "lblFlavorError");
    v->addWidget(lblFlavorError);
    v->addStretch(1);
    // Connected by hand, as there is no slot named after this box, and only now, when the error
    // label exists and the starting value 23 is set. The overload is named because valueChanged
    // may exist for both int and QString.
    connect(sbNetworkPort, QOverload<int>::of(&QSpinBox::valueChanged), this, [this] { ShowFlavorPageProblem(); });
}

// Writes texts but leaves the card alone. It also resets the labels that show device data to
// placeholders, so running it while a page is in view would wipe that data until the page is
// entered again.
void NewDeviceWizard::RetranslateUi()
{
    setWindowTitle(tr("New Device Wizard"));
    lblDevicePrompt->setText(tr("Pick your laser or controller from this list:"));
    lblSubDevicePrompt->setText(tr("Pick device model or sub-type from list"));
    for (QLabel *l : {lblIcon, lblIcon_2, lblIcon_3, lblConnIcon_3})
        l->setText(QStringLiteral("icon"));
    for (QLabel *l : {lblDeviceName, lblDeviceName_2, lblDeviceName_3})
        l->setText(QStringLiteral("DeviceName"));
    lblConnName_3->setText(QStringLiteral("ConnName"));
    lblGivenName->setText(QStringLiteral("given name"));
    lblSummary->setText(QStringLiteral("summary"));
    lblSummary2->setText(QStringLiteral("summary2"));
    // The steps are a single translatable text, so a translation has to keep the markup of the
    // list intact.
    textEZCadSummary->setHtml(
        tr("<p>To configure settings manually, skip the import and click next.</p>"
           "<p>To Import existing EZCad configuration follow these steps:</p>"
           "<ul><li>Click the \"Import\" button below</li>"
           "<li>Navigate to EZCad application directory</li>"
           "<li>Open \"plug\" directory</li>"
           "<li>Select the correct markcfg file</li>"
           "<li>It is typically markcfg7</li></ul>"));
    pbImportConfig->setText(tr("Import EZCad Config"));
    lblGenericConfig->setText(tr("<p>Please configure the options below for your device.<br/>"
                                 "These can changed later in Device Settings.<br/>"
                                 "See the documentation for more details on these options.</p>"));
}
