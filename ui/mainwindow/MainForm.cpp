// Building order, canvas, tool bars, tab order and the text pass of the main form.
#include "ui/mainwindow/MainForm.h"

#include "ui/canvas/EditWindow.h"
#include "ui/mainwindow/LaserStatus.h"
#include "ui/mainwindow/ToolBarLayoutKeeper.h"
#include "ui/widgets/NumericFields.h"
#include "ui/widgets/QDeviceComboBox.h"
#include "ui/widgets/QDragTreeWidget.h"
#include "ui/widgets/QDynamicComboBox.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDockWidget>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTabBar>
#include <QToolBar>

namespace {

// The object name is what QMainWindow uses to recognise a tool bar when it saves and restores its
// layout, so names must be unique and stay stable. The window becomes the parent and deletes the
// bar.
QToolBar *MakeToolBar(QMainWindow *window, const char *name, Qt::ToolBarArea area, int iconSize = 0)
{
    auto *bar = new QToolBar(window);
    bar->setObjectName(QLatin1String(name));
    // Zero leaves the bar following the window's icon size; tbMain is made that way and so takes
    // the 24 by 24 set in setupUi.
    if (iconSize > 0)
        bar->setIconSize(QSize(iconSize, iconSize));
    window->addToolBar(area, bar);
    return bar;
}

} // namespace

// The order of steps is the contract here: actions come before the menus and bars that show them,
// widgets before the tab order and the texts, and the slot connection last. It is meant to run
// once per window.
void Ui_MainWindow::setupUi(QMainWindow *window)
{
    // Registers the compiled-in icons before createActions names their paths. The explicit call
    // matters when the resources are linked from a static library, where they may otherwise not be
    // registered.
    Q_INIT_RESOURCE(MainFormIcons);
    // A name given by the caller is kept.
    if (window->objectName().isEmpty())
        window->setObjectName(QStringLiteral("MainWindow"));
    window->resize(1722, 752);
    // The designed size is no one's choice: the first showing fits the window to its screen.
    window->setAttribute(Qt::WA_Resized, false);
    window->setAcceptDrops(true);
    window->setIconSize(QSize(24, 24));
    // Must precede the menus and tool bars, which can only be filled with actions that exist.
    createActions(window);

    centralWidget = new QWidget(window);
    centralWidget->setObjectName(QStringLiteral("centralWidget"));
    horizontalLayout_2 = new QHBoxLayout(centralWidget);
    horizontalLayout_2->setSpacing(6);
    horizontalLayout_2->setContentsMargins(3, 3, 3, 3);
    horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
    horizontalLayout = new QHBoxLayout();
    horizontalLayout->setSpacing(6);
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    ewEdit = new EditWindow(centralWidget);
    ewEdit->setObjectName(QStringLiteral("ewEdit"));
    // A palette is a value, so the copy is edited and set back below. All three colour groups are
    // set, which keeps the canvas white when the window is inactive or disabled.
    QPalette palette = ewEdit->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setBrush(group, QPalette::Base, QBrush(Qt::white));
        palette.setBrush(group, QPalette::Window, QBrush(Qt::white));
    }
    ewEdit->setPalette(palette);
    QFont font = ewEdit->font();
    font.setPointSize(10);
    ewEdit->setFont(font);
    // Without tracking, Qt sends mouse moves only while a button is held, and the canvas would not
    // see the pointer hovering.
    ewEdit->setMouseTracking(true);
    // The canvas takes the keyboard on a click but is not a stop for the Tab key.
    ewEdit->setFocusPolicy(Qt::ClickFocus);
    // Right clicks are delivered as the customContextMenuRequested signal and no menu opens by
    // itself.
    ewEdit->setContextMenuPolicy(Qt::CustomContextMenu);
    // The automatic fill paints with the palette's Window brush, which is why that role was made
    // white along with Base.
    ewEdit->setAutoFillBackground(true);
    horizontalLayout->addWidget(ewEdit);
    horizontalLayout_2->addLayout(horizontalLayout);
    window->setCentralWidget(centralWidget);

    menuBar = new QMenuBar(window);
    menuBar->setObjectName(QStringLiteral("menuBar"));
    createMenus();
    window->setMenuBar(menuBar);

    tbMain = MakeToolBar(window, "tbMain", Qt::TopToolBarArea);
    tbArrangement = MakeToolBar(window, "tbArrangement", Qt::TopToolBarArea, 24);
    tbArrangeLong = MakeToolBar(window, "tbArrangeLong", Qt::TopToolBarArea, 24);
    tbCutPalette = MakeToolBar(window, "tbCutPalette", Qt::BottomToolBarArea, 18);
    // Starts a new row in the top area: the numeric edits bar and the top bars made after it go
    // below the earlier ones, so moving this line changes the default layout.
    window->addToolBarBreak(Qt::TopToolBarArea);
    tbNumericEdits = MakeToolBar(window, "tbNumericEdits", Qt::TopToolBarArea, 24);
    statusBar = new QStatusBar(window);
    statusBar->setObjectName(QStringLiteral("statusBar"));
    window->setStatusBar(statusBar);

    createCutsDock(window);
    createLaserDock(window);

    tbText = MakeToolBar(window, "tbText", Qt::TopToolBarArea, 20);
    tbBoolTools = MakeToolBar(window, "tbBoolTools", Qt::LeftToolBarArea, 24);
    tbTools = MakeToolBar(window, "tbTools", Qt::LeftToolBarArea, 24);
    tbModes = MakeToolBar(window, "tbModes", Qt::TopToolBarArea, 24);
    tbDocking = MakeToolBar(window, "tbDocking", Qt::TopToolBarArea, 24);
    // Limits this bar to horizontal areas; the user cannot drag it to the sides.
    tbDocking->setAllowedAreas(Qt::TopToolBarArea | Qt::BottomToolBarArea);

    // The widgets it chains must exist by now, so it stays behind the creation of the two docks.
    setTabOrder(window);
    fillMenus();
    fillToolBars();
    // An edit changes the state of many of these actions; only a change that can move a
    // button lays the bars and the window out again.
    for (QToolBar *bar : {tbMain, tbArrangement, tbArrangeLong, tbCutPalette, tbNumericEdits, tbText,
                          tbBoolTools, tbTools, tbModes, tbDocking})
        ToolBarLayoutKeeper::Keep(bar);

    // Sets texts on actions, menus, bars and docks without testing for null, so everything must
    // have been built.
    retranslateUi(window);
    stackCutInfo->setCurrentIndex(0);
    // Starts with no entry chosen.
    cbCutOrigin->setCurrentIndex(-1);
    // Comes last so that all named objects can be found, and so that the index changes just above
    // do not call any on_ slot while the form is still being built.
    QMetaObject::connectSlotsByName(window);
}

void Ui_MainWindow::setTabOrder(QMainWindow *window)
{
    // Qt takes the order as pairs, so the list reads from first to last focus stop. To move a
    // stop, move its entry; the loop needs no change.
    QWidget *order[] = {pbPause,          pbStop,           pbFrame,
                        pbOFrame,         pbRunFile,        pbHome,
                        pbGotoUserOrigin, cbCutOrigin,      cbCutSelected,
                        cbSelectionOrigin, cbOptimize,      pbShowLaserPos,
                        pbOptimizationSettings, pbDevices,  cbSerialPort,
                        cbDeviceList,     tvCutSettings,    pbDecPriority,
                        pbIncPriority,    pbCopyCut,        pbPasteCut,
                        sbNumberOfPasses, sbInterval,       sbSupportHeight,
                        sbSpeed,          sbMaxPower,       sbMinPower,
                        sbMaterialHeight};
    // Starts at 1 and links each entry to the one before: 28 widgets give 27 calls. The pairs must
    // be issued in this order, as each call places its second widget right after its first.
    for (size_t i = 1; i < sizeof order / sizeof *order; ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
    Q_UNUSED(window);
}

// Can be run again after a language change, because it only replaces texts. The context
// "MainWindow" has to match the one used where the texts are marked, or the lookup falls back to
// the source text.
void Ui_MainWindow::retranslateUi(QMainWindow *window)
{
    window->setWindowTitle(QCoreApplication::translate("MainWindow", "KerfXpert"));
    retranslateActions();
    retranslateMenus();
    tbMain->setWindowTitle(QCoreApplication::translate("MainWindow", "Main"));
    tbArrangement->setWindowTitle(QCoreApplication::translate("MainWindow", "Arrange"));
    tbArrangeLong->setWindowTitle(QCoreApplication::translate("MainWindow", "Arrange (long)"));
    tbCutPalette->setWindowTitle(QCoreApplication::translate("MainWindow", "Color Palette"));
    tbNumericEdits->setWindowTitle(QCoreApplication::translate("MainWindow", "Numeric Edits"));
    tbText->setWindowTitle(QCoreApplication::translate("MainWindow", "Text Options"));
    tbBoolTools->setWindowTitle(QCoreApplication::translate("MainWindow", "Modifiers"));
    tbTools->setWindowTitle(QCoreApplication::translate("MainWindow", "Tools"));
    tbModes->setWindowTitle(QCoreApplication::translate("MainWindow", "Modes"));
    tbDocking->setWindowTitle(QCoreApplication::translate("MainWindow", "Docking"));
    retranslateDocks();
}
