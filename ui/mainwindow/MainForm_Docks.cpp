// The form's two docks: "Cuts / Layers" and "Laser".
#include "ui/mainwindow/MainForm.h"
#include "core/prefs/ConstantTables.h"

#include "ui/mainwindow/LaserStatus.h"
#include "ui/widgets/GridRows.h"
#include "ui/widgets/NumericFields.h"
#include "ui/widgets/QDeviceComboBox.h"
#include "ui/widgets/QDragTreeWidget.h"
#include "ui/widgets/QDynamicComboBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDockWidget>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QSpacerItem>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

namespace {

// The widgets of both docks are made here, directly or through the helpers below, so each carries
// an object name equal to its member's name. The names matter at run time: QMainWindow::saveState
// and restoreState match docks by object name, and style sheets can select by it. The parent owns
// the new widget. A null parent is fine for a widget that a dock or a stack adopts later in the
// same method.
template <class T>
T *Make(QWidget *parent, const char *name)
{
    auto *w = new T(parent);
    w->setObjectName(QLatin1String(name));
    return w;
}

// The layout starts without a parent, so nothing owns it until it is passed to addLayout; the
// callers below do that for each one. Widgets may be put in before that step because they already
// got their parent from Make. A layout that belongs directly to a widget is built with new and
// that widget instead.
template <class T>
T *MakeLayout(const char *name, int spacing)
{
    auto *l = new T();
    l->setObjectName(QLatin1String(name));
    l->setSpacing(spacing);
    return l;
}

// The icon is a bare file name under the icon folder of the resources: "stop-128.png" becomes
// ":/res/icons/stop-128.png". A null icon gives a button without one, and an iconSide of 0 keeps
// the icon size of the current style.
QPushButton *MakeButton(QWidget *parent, const char *name, const char *icon, int iconSide = 0)
{
    auto *b = Make<QPushButton>(parent, name);
    if (icon)
        b->setIcon(QIcon(QStringLiteral(":/res/icons/") + QLatin1String(icon)));
    if (iconSide > 0)
        b->setIconSize(QSize(iconSide, iconSide));
    return b;
}

// The result is still a plain QCheckBox, so isChecked and toggled work as usual; only the look
// differs. The style sheet is read once, when the box is made.
QCheckBox *MakeSwitch(QWidget *parent, const char *name)
{
    auto *c = Make<QCheckBox>(parent, name);
    c->setStyleSheet(SwitchStyleSheet());
    return c;
}

// Right alignment puts the caption next to the field in the following grid column. In Qt,
// AlignTrailing has the same value as AlignRight, so naming both changes nothing.
QLabel *MakeGridLabel(QWidget *parent, const char *name)
{
    auto *l = Make<QLabel>(parent, name);
    l->setAlignment(Qt::AlignRight | Qt::AlignTrailing | Qt::AlignVCenter);
    return l;
}

// The order of the calls counts, because QDoubleSpinBox rounds and clips as it goes. Its defaults
// are two decimals and a range of 0 to 99.99, so a start value above that would be cut down if it
// were set before the range. A start value must lie between minimum and maximum to survive.
QDoubleSpinBox *MakeDoubleField(QWidget *parent, const char *name, int decimals, double minimum,
                                double maximum, double step, double value)
{
    auto *s = Make<QDoubleSpinBox>(parent, name);
    s->setAlignment(Qt::AlignRight | Qt::AlignTrailing | Qt::AlignVCenter);
    // Decimals come first, since the limits and the value are rounded to this precision when they
    // are set.
    s->setDecimals(decimals);
    s->setRange(minimum, maximum);
    s->setSingleStep(step);
    s->setValue(value);
    return s;
}

// Text and tool tip of a label or button; a null tip leaves the tip alone.
struct Texts
{
    QWidget *widget;
    const char *text;
    const char *tip;
};

// Runs at each retranslation, so it may be called repeatedly. Each row's widget is dereferenced
// without a check and therefore has to exist already. A row with two null strings would do
// nothing.
void SetTexts(std::initializer_list<Texts> rows)
{
    for (const Texts &t : rows) {
        // QWidget has no setText, so the text goes through the Qt property that QLabel and the
        // button classes share. On a class without such a property, setProperty would only store a
        // dynamic value and show nothing, which is why rows for the tree and the combo box have a
        // null text.
        if (t.text)
            t.widget->setProperty("text", QCoreApplication::translate("MainWindow", t.text));
        if (t.tip)
            t.widget->setToolTip(QCoreApplication::translate("MainWindow", t.tip));
    }
}

// The column of a page of the layer box, without margins.
QVBoxLayout *PageColumn(QWidget *page, const char *name)
{
    // Passing the page to the constructor installs the layout on it at once, so no addLayout call
    // is needed, unlike with MakeLayout.
    auto *column = new QVBoxLayout(page);
    column->setObjectName(QLatin1String(name));
    column->setSpacing(6);
    column->setContentsMargins(0, 0, 0, 0);
    return column;
}

// Takes up spare height: the given height is only the preferred size, and the Expanding policy
// lets it grow. The layout that receives the item with addItem becomes its owner.
QSpacerItem *VerticalSpacer(int height)
{
    return new QSpacerItem(20, height, QSizePolicy::Minimum, QSizePolicy::Expanding);
}

} // namespace

// Builds the dock from the inside out: the layer list with its button column on top, a stack with
// three pages below, and only then the dock takes the contents and the window takes the dock.
// Captions and tool tips stay empty until retranslateDocks runs, which needs the widgets of both
// docks.
void Ui_MainWindow::createCutsDock(QMainWindow *window)
{
    dwCuts = Make<QDockWidget>(window, "dwCuts");
    dwCuts->setMinimumSize(393, 302);
    dwCuts->setAutoFillBackground(true);
    dwCuts->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::MinimumExpanding);
    // Has no parent yet; setWidget at the end of the method hands it to the dock.
    dockWidgetContents = Make<QWidget>(nullptr, "dockWidgetContents");
    dockWidgetContents->setMinimumHeight(280);
    verticalLayout_2 = new QVBoxLayout(dockWidgetContents);
    verticalLayout_2->setObjectName(QStringLiteral("verticalLayout_2"));
    verticalLayout_2->setSpacing(2);
    verticalLayout_2->setContentsMargins(1, 0, 1, 2);

    horizontalLayout_9 = MakeLayout<QHBoxLayout>("horizontalLayout_9", 1);
    tvCutSettings = Make<QDragTreeWidget>(dockWidgetContents, "tvCutSettings");
    // The count must agree with the loop in retranslateDocks that labels the header columns 1 to
    // 5.
    tvCutSettings->setColumnCount(5);
    // With this policy a right click only emits customContextMenuRequested; a menu appears only if
    // a slot opens one.
    tvCutSettings->setContextMenuPolicy(Qt::CustomContextMenu);
    // InternalMove limits dragging to reordering rows inside this tree, and a drop moves the row
    // instead of copying it.
    tvCutSettings->setDragDropMode(QAbstractItemView::InternalMove);
    tvCutSettings->setRootIsDecorated(false);
    tvCutSettings->setItemsExpandable(false);
    // Five columns of 40 pixels ask for 200 pixels at first; the minimum of 30 below still lets
    // the user narrow them.
    tvCutSettings->header()->setDefaultSectionSize(40);
    tvCutSettings->header()->setMinimumSectionSize(30);
    horizontalLayout_9->addWidget(tvCutSettings);
    verticalLayout = MakeLayout<QVBoxLayout>("verticalLayout", 0);
    // "Dec" goes with the up arrow and "Inc" with the down arrow, and the tool tips in
    // retranslateDocks say the same. Keep icon, tip and slot in step when changing either button.
    pbDecPriority = MakeButton(dockWidgetContents, "pbDecPriority", "arrow-141-up-128.svg", 10);
    pbIncPriority = MakeButton(dockWidgetContents, "pbIncPriority", "arrow-203-down-128.svg", 10);
    pbDeleteLayer = MakeButton(dockWidgetContents, "pbDeleteLayer", "delete-128.png", 16);
    pbCopyCut = MakeButton(dockWidgetContents, "pbCopyCut", "arrow-24-right-128.svg", 10);
    pbPasteCut = MakeButton(dockWidgetContents, "pbPasteCut", "arrow-88-left-128.svg", 10);
    // Groups of buttons between small spacers: order, delete, copy and paste.
    for (const auto &group : {std::initializer_list<QPushButton *>{pbDecPriority, pbIncPriority},
                              std::initializer_list<QPushButton *>{pbDeleteLayer},
                              std::initializer_list<QPushButton *>{pbCopyCut, pbPasteCut}}) {
        // One spacer goes before each of the three groups and one more follows the loop, so four
        // equal spacers share the spare height and the groups spread evenly.
        verticalLayout->addItem(VerticalSpacer(2));
        for (QPushButton *b : group)
            verticalLayout->addWidget(b);
    }
    verticalLayout->addItem(VerticalSpacer(2));
    horizontalLayout_9->addLayout(verticalLayout);
    verticalLayout_2->addLayout(horizontalLayout_9);

    // The pages get the indexes 0 for gbCutInfoBox, 1 for pgLinkedLayerDetails and 2 for pgMulti,
    // in the order of the addWidget calls below. Index 0 is shown first. Changing that order
    // changes what any numeric index means.
    stackCutInfo = Make<QStackedWidget>(dockWidgetContents, "stackCutInfo");
    gbCutInfoBox = Make<QGroupBox>(nullptr, "gbCutInfoBox");
    gridLayout_4 = new QGridLayout(gbCutInfoBox);
    gridLayout_4->setObjectName(QStringLiteral("gridLayout_4"));
    // setSpacing writes both directions, so the vertical value of 1 has to be set after it or it
    // would be replaced by 6.
    gridLayout_4->setSpacing(6);
    gridLayout_4->setHorizontalSpacing(6);
    gridLayout_4->setVerticalSpacing(1);
    gridLayout_4->setContentsMargins(4, 2, 4, 2);
    layoutTabs = MakeLayout<QHBoxLayout>("layoutTabs", 6);
    tabCuts = Make<QTabBar>(gbCutInfoBox, "tabCuts");
    tabCuts->setBaseSize(40, 16);
    layoutTabs->addWidget(tabCuts);
    // The expanding spacer takes the rest of the row and keeps the tab bar at its start.
    layoutTabs->addItem(new QSpacerItem(40, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
    gridLayout_4->addLayout(layoutTabs, 0, 0, 1, 4);
    rbLaser1 = Make<QRadioButton>(gbCutInfoBox, "rbLaser1");
    rbLaser2 = Make<QRadioButton>(gbCutInfoBox, "rbLaser2");
    cbLaserEnabled = MakeSwitch(gbCutInfoBox, "cbLaserEnabled");
    // A braced list in a range-for needs one element type, and the radio buttons and the check box
    // have different ones; hence the casts to QWidget.
    for (QWidget *w : {static_cast<QWidget *>(rbLaser1), static_cast<QWidget *>(rbLaser2),
                       static_cast<QWidget *>(cbLaserEnabled)})
        w->setMinimumHeight(24);
    lblLaser12Spacer = Make<QLabel>(gbCutInfoBox, "lblLaser12Spacer");
    PlaceRow(gridLayout_4, 1, {rbLaser1, rbLaser2, cbLaserEnabled, lblLaser12Spacer});
    lblLabelColor = MakeGridLabel(gbCutInfoBox, "lblLabelColor");
    lblCutColor = Make<QLabel>(gbCutInfoBox, "lblCutColor");
    // The label's text is cleared in retranslateDocks, so the frame is what marks out its area.
    lblCutColor->setFrameShape(QFrame::Box);
    lblSpeed = MakeGridLabel(gbCutInfoBox, "lblSpeed");
    // One decimal, 0 to 2000 in steps of 5: the arrows need 400 steps to cross the whole range.
    sbSpeed = MakeDoubleField(gbCutInfoBox, "sbSpeed", 1, 0, 2000, 5, 0);
    PlaceRow(gridLayout_4, 2, {lblLabelColor, lblCutColor, lblSpeed, sbSpeed});
    lblPasses = MakeGridLabel(gbCutInfoBox, "lblPasses");
    sbNumberOfPasses = Make<QSpinBox>(gbCutInfoBox, "sbNumberOfPasses");
    sbNumberOfPasses->setAlignment(Qt::AlignRight | Qt::AlignTrailing | Qt::AlignVCenter);
    // A pass count below 1 can't be entered. The explicit range is also what allows more than 99,
    // the default maximum of QSpinBox.
    sbNumberOfPasses->setRange(1, 1000);
    sbNumberOfPasses->setValue(1);
    lblMaxPower = MakeGridLabel(gbCutInfoBox, "lblMaxPower");
    sbMaxPower = MakeDoubleField(gbCutInfoBox, "sbMaxPower", 2, 0, 100, 2.5, 0);
    // Row 4 follows row 2; nothing is placed in row 3 of this grid.
    PlaceRow(gridLayout_4, 4, {lblPasses, sbNumberOfPasses, lblMaxPower, sbMaxPower});
    lblInterval = MakeGridLabel(gbCutInfoBox, "lblInterval");
    sbInterval = Make<QNumEntry>(gbCutInfoBox, "sbInterval");
    sbInterval->setAlignment(Qt::AlignRight | Qt::AlignTrailing | Qt::AlignVCenter);
    sbInterval->setFocusPolicy(Qt::WheelFocus);
    lblMinPower = MakeGridLabel(gbCutInfoBox, "lblMinPower");
    // Uses the same limits and step as sbMaxPower, as both hold a percentage: 0, 2.5, 5 and so on
    // up to 100.
    sbMinPower = MakeDoubleField(gbCutInfoBox, "sbMinPower", 2, 0, 100, 2.5, 0);
    PlaceRow(gridLayout_4, 5, {lblInterval, sbInterval, lblMinPower, sbMinPower});
    lblSupportHeight = MakeGridLabel(gbCutInfoBox, "lblSupportHeight");
    // Starts at 10, inside its range of 0 to 50, so setValue keeps it unchanged.
    sbSupportHeight = MakeDoubleField(gbCutInfoBox, "sbSupportHeight", 1, 0, 50, 1, 10);
    lblMaterialHeight = MakeGridLabel(gbCutInfoBox, "lblMaterialHeight");
    sbMaterialHeight = MakeDoubleField(gbCutInfoBox, "sbMaterialHeight", 1, 0, 300, 1, 0);
    PlaceRow(gridLayout_4, 6, {lblSupportHeight, sbSupportHeight, lblMaterialHeight, sbMaterialHeight});
    lblQPulseWidth = MakeGridLabel(gbCutInfoBox, "lblQPulseWidth");
    // The lower limit is 1, not 0 as for the other decimal fields in this box.
    sbQPulseWidth = MakeDoubleField(gbCutInfoBox, "sbQPulseWidth", 1, 1, 10000, 1, 10);
    lblFrequency = MakeGridLabel(gbCutInfoBox, "lblFrequency");
    sbFrequency = MakeDoubleField(gbCutInfoBox, "sbFrequency", 1, 0, 300, 1, 0);
    PlaceRow(gridLayout_4, 7, {lblQPulseWidth, sbQPulseWidth, lblFrequency, sbFrequency});
    // No other column has a stretch factor, so extra width goes to column 0 first.
    gridLayout_4->setColumnStretch(0, 2);
    // Right-to-left direction mirrors a radio button, which puts its round indicator on the right
    // of the text.
    for (QWidget *w : {static_cast<QWidget *>(lblPasses), static_cast<QWidget *>(lblMaxPower),
                       static_cast<QWidget *>(lblSpeed), static_cast<QWidget *>(lblMinPower),
                       static_cast<QWidget *>(rbLaser1), static_cast<QWidget *>(rbLaser2)})
        w->setLayoutDirection(Qt::RightToLeft);
    // Setting the direction explicitly also stops these two from inheriting a right-to-left
    // direction from a parent or the application.
    for (QWidget *w : {static_cast<QWidget *>(lblLabelColor), static_cast<QWidget *>(cbLaserEnabled)})
        w->setLayoutDirection(Qt::LeftToRight);
    stackCutInfo->addWidget(gbCutInfoBox);

    pgLinkedLayerDetails = Make<QWidget>(nullptr, "pgLinkedLayerDetails");
    layoutLinkedLayerDetails = PageColumn(pgLinkedLayerDetails, "layoutLinkedLayerDetails");
    // retranslateDocks writes a placeholder into this label each time it runs, so a real path has
    // to be set after it.
    lblLinkPath = Make<QLabel>(pgLinkedLayerDetails, "lblLinkPath");
    layoutLinkedLayerDetails->addWidget(lblLinkPath);
    horizontalLayout_4 = MakeLayout<QHBoxLayout>("horizontalLayout_4", 6);
    pbUnlinkLayer = MakeButton(pgLinkedLayerDetails, "pbUnlinkLayer", "ban-128.svg");
    // Equal expanding spacers on both sides keep the button centred.
    horizontalLayout_4->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    horizontalLayout_4->addWidget(pbUnlinkLayer);
    horizontalLayout_4->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    layoutLinkedLayerDetails->addLayout(horizontalLayout_4);
    stackCutInfo->addWidget(pgLinkedLayerDetails);

    pgMulti = Make<QWidget>(nullptr, "pgMulti");
    layoutMulti = PageColumn(pgMulti, "layoutMulti");
    lblMultiSubLayers = Make<QLabel>(pgMulti, "lblMultiSubLayers");
    // Works on a copy of the label's font, so family and weight stay and only the size becomes 11
    // points.
    QFont font = lblMultiSubLayers->font();
    font.setPointSize(11);
    lblMultiSubLayers->setFont(font);
    lblMultiSubLayers->setAlignment(Qt::AlignCenter);
    layoutMulti->addWidget(lblMultiSubLayers);
    stackCutInfo->addWidget(pgMulti);
    verticalLayout_2->addWidget(stackCutInfo);
    // Index 0 is the row with the layer list, so the list gets the extra height and the stack
    // doesn't. The call has to follow the addLayout for that row, because setStretch ignores an
    // index that doesn't exist yet.
    verticalLayout_2->setStretch(0, 1);

    dwCuts->setWidget(dockWidgetContents);
    window->addDockWidget(Qt::RightDockWidgetArea, dwCuts);
}

// Stacks its rows from top to bottom: machine state, two rows of job buttons, the grid of origin
// and cut options, the device row, and a spacer. As in createCutsDock, the contents have no parent
// until setWidget adopts them, and texts come later from retranslateDocks.
void Ui_MainWindow::createLaserDock(QMainWindow *window)
{
    dwLaser = Make<QDockWidget>(window, "dwLaser");
    dwLaser->setMinimumSize(397, 290);
    dockWidgetContents_2 = Make<QWidget>(nullptr, "dockWidgetContents_2");
    QWidget *c = dockWidgetContents_2;
    verticalLayout_4 = new QVBoxLayout(c);
    verticalLayout_4->setObjectName(QStringLiteral("verticalLayout_4"));
    verticalLayout_4->setSpacing(1);
    verticalLayout_4->setContentsMargins(1, 0, 1, 3);

    lsLaserStatus = Make<LaserStatus>(c, "lsLaserStatus");
    lsLaserStatus->setMinimumHeight(16);
    lsLaserStatus->setBaseSize(0, 20);
    // Beside the state: the way out of an alarm, shown only while the machine is in one.
    auto *statusRow = MakeLayout<QHBoxLayout>("horizontalLayout_status", 3);
    // The stretch of 1 gives the status all width the buttons don't use. Hidden widgets take no
    // room in a layout, so without an alarm it fills the row.
    statusRow->addWidget(lsLaserStatus, 1);
    pbUnlockAlarm = MakeButton(c, "pbUnlockAlarm", nullptr);
    pbHomeAlarm = MakeButton(c, "pbHomeAlarm", nullptr);
    for (QPushButton *b : {pbUnlockAlarm, pbHomeAlarm}) {
        // An explicit hide is remembered: showing the dock later doesn't bring these two buttons
        // up with it. Code that sees an alarm has to show them itself.
        b->hide();
        statusRow->addWidget(b);
    }
    verticalLayout_4->addLayout(statusRow);

    horizontalLayout_5 = MakeLayout<QHBoxLayout>("horizontalLayout_5", 3);
    pbPause = MakeButton(c, "pbPause", "pause-128.png");
    pbStop = MakeButton(c, "pbStop", "stop-128.png");
    pbStart = MakeButton(c, "pbStart", "play-128.png");
    pbSendFile = MakeButton(c, "pbSendFile", "arrow-up-6-128.svg", 16);
    for (QPushButton *b : {pbPause, pbStop, pbStart, pbSendFile})
        horizontalLayout_5->addWidget(b);
    verticalLayout_4->addLayout(horizontalLayout_5);

    horizontalLayout_8 = MakeLayout<QHBoxLayout>("horizontalLayout_8", 3);
    pbHomeAlternate = MakeButton(c, "pbHomeAlternate", "home-3-128.png");
    pbFrame = MakeButton(c, "pbFrame", "frame-all-128.png");
    pbOFrame = MakeButton(c, "pbOFrame", "circle-dashed-6-256.svg");
    pbSaveToUFile = MakeButton(c, "pbSaveToUFile", nullptr);
    // The caption of this button and of pbRunFile is set here; their rows in retranslateDocks hold
    // only tool tips and leave it alone.
    pbSaveToUFile->setText(QStringLiteral("Save cut file"));
    pbRunFile = MakeButton(c, "pbRunFile", nullptr);
    pbRunFile->setText(QStringLiteral("Run cut file"));
    for (QPushButton *b : {pbHomeAlternate, pbFrame, pbOFrame, pbSaveToUFile, pbRunFile})
        horizontalLayout_8->addWidget(b);
    verticalLayout_4->addLayout(horizontalLayout_8);
    for (QPushButton *b : {pbPause, pbStop, pbStart, pbSendFile, pbHomeAlternate, pbFrame, pbOFrame,
                           pbSaveToUFile, pbRunFile}) {
        // Applies to the nine job buttons of the two rows above, not to the alarm buttons or those
        // in the grid below.
        b->setMinimumWidth(50);
        b->setMaximumHeight(60);
    }

    gridLayout = new QGridLayout();
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    gridLayout->setSpacing(6);
    gridLayout->setVerticalSpacing(0);
    {
        int l, t, r, b;
        gridLayout->getContentsMargins(&l, &t, &r, &b);
        // Only the top margin becomes 0; the other three are read first and written back as they
        // were.
        gridLayout->setContentsMargins(l, 0, r, b);
    }
    pbHome = MakeButton(c, "pbHome", "home-3-128.png");
    pbGotoUserOrigin = MakeButton(c, "pbGotoUserOrigin", nullptr);
    lblStartPos = MakeGridLabel(c, "lblStartPos");
    cbCutOrigin = Make<QComboBox>(c, "cbCutOrigin");
    PlaceRow(gridLayout, 0, {pbHome, pbGotoUserOrigin, lblStartPos, cbCutOrigin});
    gridLayout_2 = MakeLayout<QGridLayout>("gridLayout_2", 6);
    cbRotaryEnabled = MakeSwitch(c, "cbRotaryEnabled");
    pbFocus = MakeButton(c, "pbFocus", "focus.png");
    PlaceRow(gridLayout_2, 0, {cbRotaryEnabled, pbFocus});
    // The nested grid lets the switch and the focus button share columns 0 and 1 of row 2 without
    // following the widths of row 0.
    gridLayout->addLayout(gridLayout_2, 2, 0, 1, 2);
    lblJobOrigin = MakeGridLabel(c, "lblJobOrigin");
    // Starting at row 2 with a span of 3, the label and the origin widget beside it cover rows 2,
    // 3 and 4. Columns 2 and 3 are free again from row 5, where pbShowLaserPos goes.
    gridLayout->addWidget(lblJobOrigin, 2, 2, 3, 1);
    owJobOrigin = Make<OriginWidget>(c, "owJobOrigin");
    owJobOrigin->setMinimumSize(50, 54);
    gridLayout->addWidget(owJobOrigin, 2, 3, 3, 1);
    cbCylCorEnabled = MakeSwitch(c, "cbCylCorEnabled");
    gridLayout->addWidget(cbCylCorEnabled, 3, 0, 1, 2);
    cbCutSelected = MakeSwitch(c, "cbCutSelected");
    gridLayout->addWidget(cbCutSelected, 4, 0, 1, 2);
    cbSelectionOrigin = MakeSwitch(c, "cbSelectionOrigin");
    // Starts disabled, which fits cbCutSelected starting unchecked: by its tool tip this option
    // matters only when cutting a selection.
    cbSelectionOrigin->setEnabled(false);
    gridLayout->addWidget(cbSelectionOrigin, 5, 0, 1, 2);
    pbShowLaserPos = MakeButton(c, "pbShowLaserPos", "laserpos-128.png");
    pbShowLaserPos->setCheckable(true);
    gridLayout->addWidget(pbShowLaserPos, 5, 2, 1, 2);
    cbOptimize = MakeSwitch(c, "cbOptimize");
    // The only switch in this dock that starts on; the others keep the unchecked default.
    cbOptimize->setChecked(true);
    gridLayout->addWidget(cbOptimize, 6, 0, 1, 2);
    pbOptimizationSettings = MakeButton(c, "pbOptimizationSettings", nullptr);
    pbOptimizationSettings->setEnabled(false);
    gridLayout->addWidget(pbOptimizationSettings, 6, 2, 1, 2);
    for (QWidget *w : {static_cast<QWidget *>(cbRotaryEnabled), static_cast<QWidget *>(cbCylCorEnabled)})
        w->setLayoutDirection(Qt::LeftToRight);
    verticalLayout_4->addLayout(gridLayout);

    horizontalLayout_7 = MakeLayout<QHBoxLayout>("horizontalLayout_7", 6);
    pbDevices = MakeButton(c, "pbDevices", nullptr);
    // The tool tip promises a reset on right click. That needs this policy, which turns the click
    // into a customContextMenuRequested signal.
    pbDevices->setContextMenuPolicy(Qt::CustomContextMenu);
    cbSerialPort = Make<QDynamicComboBox>(c, "cbSerialPort");
    cbSerialPort->setMinimumWidth(60);
    cbDeviceList = Make<QDeviceComboBox>(c, "cbDeviceList");
    cbDeviceList->setMinimumWidth(100);
    cbDeviceList->setContextMenuPolicy(Qt::CustomContextMenu);
    pbRescan = MakeButton(c, "pbRescan", nullptr);
    horizontalLayout_7->addWidget(pbDevices);
    // The port and device lists have the same stretch, so they share the width left over by the
    // two buttons.
    horizontalLayout_7->addWidget(cbSerialPort, 1);
    horizontalLayout_7->addWidget(cbDeviceList, 1);
    horizontalLayout_7->addWidget(pbRescan);
    verticalLayout_4->addLayout(horizontalLayout_7);
    // Absorbs spare height at the bottom, so the rows above stay together at the top of a tall
    // dock.
    verticalLayout_4->addItem(new QSpacerItem(20, 1, QSizePolicy::Minimum, QSizePolicy::Expanding));

    dwLaser->setWidget(dockWidgetContents_2);
    window->addDockWidget(Qt::RightDockWidgetArea, dwLaser);
}

// Sets the visible texts of both docks and can run again after a language change. It reads widgets
// from createCutsDock and createLaserDock, so both must have run before the first call.
void Ui_MainWindow::retranslateDocks()
{
    dwCuts->setWindowTitle(QCoreApplication::translate("MainWindow", "Cuts / Layers"));
    QTreeWidgetItem *header = tvCutSettings->headerItem();
    for (int i = 0; i < 5; ++i)
        header->setText(i, QString::number(i + 1));
    // In each row a null text or tip means "leave as it is", not "clear". An input widget such as
    // sbNumberOfPasses therefore has a tip only, while its label carries the caption. Where no
    // translation is found, translate returns the English source text.
    SetTexts({
        {tvCutSettings, nullptr, "Double click an entry to open more settings"},
        {pbDecPriority, nullptr, "Move selected cut layer up"},
        {pbIncPriority, nullptr, "Move selected cut layer down"},
        {pbDeleteLayer, nullptr, "Delete selected layer and all content"},
        {pbCopyCut, nullptr, "Copy the selected cut setting into the cache"},
        {pbPasteCut, nullptr, "Apply the cached cut setting to the selected cut layer"},
        {rbLaser1, "Laser 1", nullptr},
        {rbLaser2, "Laser 2", nullptr},
        {cbLaserEnabled, "Enabled", nullptr},
        {lblLabelColor, "Layer Color", nullptr},
        {lblSpeed, "Speed  (mm/s)", nullptr},
        {lblPasses, "Pass Count", "Number of times to repeat this cut"},
        {sbNumberOfPasses, nullptr, "Number of times to repeat this cut"},
        {lblMaxPower, "Power Max (%)", nullptr},
        {lblInterval, "Interval (mm)", nullptr},
        {lblMinPower, "Power Min (%)", nullptr},
        {lblSupportHeight, "Support (mm)", nullptr},
        {lblMaterialHeight, "Material (mm)", nullptr},
        {lblQPulseWidth, "Q-Pulse (ns)", nullptr},
        {lblFrequency, "Frequency (kHz)", nullptr},
        {lblMultiSubLayers,
         "Layer contains multiple sub-layers.\nPlease double click the entry\nabove to edit parameters.",
         nullptr},
        {lblLinkPath, "Link path placeholder", nullptr},
        {pbUnlinkLayer, "Unlink", nullptr},
        {pbPause, "Pause", nullptr},
        {pbStop, "Stop", nullptr},
        {pbStart, "Start", "Send the current design to the laser (Alt+S)"},
        {pbSendFile, "Send", "Send the current design to the laser as a named file (Alt+Shift+S)"},
        {pbHomeAlternate, "Home", nullptr},
        {pbFrame, "Frame",
         "Trace the cut boundary with the laser head (beam disabled)\nSpeed is taken from the "
         "'Move' panel speed setting. (Alt+R)"},
        {pbOFrame, "Frame",
         "Trace a rubber-band boundary with the laser head (beam disabled)\nSpeed is taken from the "
         "'Move' panel speed setting. (Alt+Shift+R)"},
        {pbSaveToUFile, nullptr, "Save the cut data to a file you can upload later (Alt+Shift+L)"},
        {pbRunFile, nullptr, "Run a cut file on the laser immediately"},
        {pbUnlockAlarm, "Unlock", "Clear the alarm ($X) after checking the machine"},
        {pbHomeAlarm, "Home", "Home the machine, which also clears the alarm"},
        {pbHome, "Home", "Home the laser in X / Y"},
        {pbGotoUserOrigin, "Go to Origin", "Send the laser to the User Origin"},
        {lblStartPos, "Start From:", nullptr},
        {cbRotaryEnabled, "Enable Rotary", nullptr},
        {pbFocus, "Focus", nullptr},
        {lblJobOrigin, "Job Origin", nullptr},
        {cbCylCorEnabled, "Enable Cylinder Correction", nullptr},
        {cbCutSelected, "Cut Selected Graphics", "Cut only the items you currently have selected"},
        {cbSelectionOrigin, "Use Selection Origin",
         "When cutting only a selection, compute the origin for just that selection"},
        {pbShowLaserPos, "Show Last Position",
         "Show the last known position of the laser head.\nNote that this only updates with "
         "Click-to-Move or when Get Positions is clicked."},
        {cbOptimize, "Optimize Cut Path", "Optimize the cutting path according to your preferences"},
        {pbOptimizationSettings, "Optimization Settings",
         "Change the settings that control how the cut path is planned."},
        {pbDevices, "Devices",
         "Show a list of devices supported by KerfXpert\nRight Click to reset the current device connection"},
        {cbSerialPort, nullptr,
         "Choose the port to connect to here, or (Auto) to select automatically if supported."},
        {pbRescan, "Re-scan", "Re-scan your network for the KerfXpert Bridge"},
    });
    // These five show only their icon; their meaning is given by the tool tips above.
    for (QPushButton *b : {pbDecPriority, pbIncPriority, pbDeleteLayer, pbCopyCut, pbPasteCut})
        b->setText(QString());
    // A group box has a title instead of a text property, so it can't go through SetTexts.
    gbCutInfoBox->setTitle(QString());
    lblLaser12Spacer->setText(QString());
    lblCutColor->setText(QString());

    dwLaser->setWindowTitle(QCoreApplication::translate("MainWindow", "Laser"));
}
