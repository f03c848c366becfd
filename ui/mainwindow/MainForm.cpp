#include "ui/mainwindow/MainForm.h"

#include "ui/canvas/EditWindow.h"

#include <QAction>
#include <QCoreApplication>
#include <QDockWidget>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

struct ActionDef
{
    QAction *Ui_MainWindow::*member;
    const char *name;
    const char *text;
    const char *shortcut; // empty: none
    bool checkable;
};

// clang-format off
const ActionDef kActions[] = {
    {&Ui_MainWindow::action_New, "action_New", QT_TRANSLATE_NOOP("MainWindow", "&New"), QT_TRANSLATE_NOOP("MainWindow", "Ctrl+N"), false},
    {&Ui_MainWindow::action_Open, "action_Open", QT_TRANSLATE_NOOP("MainWindow", "&Open"), QT_TRANSLATE_NOOP("MainWindow", "Ctrl+O"), false},
    {&Ui_MainWindow::action_Save, "action_Save", QT_TRANSLATE_NOOP("MainWindow", "&Save"), QT_TRANSLATE_NOOP("MainWindow", "Ctrl+S"), false},
    {&Ui_MainWindow::actionSave_As, "actionSave_As", QT_TRANSLATE_NOOP("MainWindow", "Save &As"), QT_TRANSLATE_NOOP("MainWindow", "Ctrl+Shift+S"), false},
    {&Ui_MainWindow::actionImport, "actionImport", QT_TRANSLATE_NOOP("MainWindow", "&Import"), QT_TRANSLATE_NOOP("MainWindow", "Ctrl+I"), false},
    {&Ui_MainWindow::actionExport, "actionExport", QT_TRANSLATE_NOOP("MainWindow", "&Export"), QT_TRANSLATE_NOOP("MainWindow", "Alt+X"), false},
    {&Ui_MainWindow::actionExit, "actionExit", QT_TRANSLATE_NOOP("MainWindow", "E&xit"), QT_TRANSLATE_NOOP("MainWindow", "Ctrl+Q"), false},
    {&Ui_MainWindow::actionUndo, "actionUndo", QT_TRANSLATE_NOOP("MainWindow", "&Undo"), QT_TRANSLATE_NOOP("MainWindow", "Ctrl+Z"), false},
    {&Ui_MainWindow::actionRedo, "actionRedo", QT_TRANSLATE_NOOP("MainWindow", "&Redo"), QT_TRANSLATE_NOOP("MainWindow", "Ctrl+Shift+Z"), false},
    {&Ui_MainWindow::actionCut, "actionCut", QT_TRANSLATE_NOOP("MainWindow", "C&ut"), QT_TRANSLATE_NOOP("MainWindow", "Ctrl+X"), false},
    {&Ui_MainWindow::actionCopy, "actionCopy", QT_TRANSLATE_NOOP("MainWindow", "&Copy"), QT_TRANSLATE_NOOP("MainWindow", "Ctrl+C"), false},
    {&Ui_MainWindow::actionPaste, "actionPaste", QT_TRANSLATE_NOOP("MainWindow", "&Paste"), QT_TRANSLATE_NOOP("MainWindow", "Ctrl+V"), false},
    {&Ui_MainWindow::actionPaste_in_place, "actionPaste_in_place", QT_TRANSLATE_NOOP("MainWindow", "Paste in place"), QT_TRANSLATE_NOOP("MainWindow", "Alt+V"), false},
    {&Ui_MainWindow::actionDelete, "actionDelete", QT_TRANSLATE_NOOP("MainWindow", "&Delete"), "", false},
    {&Ui_MainWindow::actionDuplicate, "actionDuplicate", QT_TRANSLATE_NOOP("MainWindow", "Duplicate"), QT_TRANSLATE_NOOP("MainWindow", "Ctrl+D"), false},
    {&Ui_MainWindow::actionSelect_All, "actionSelect_All", QT_TRANSLATE_NOOP("MainWindow", "Select &All"), QT_TRANSLATE_NOOP("MainWindow", "Ctrl+A"), false},
    {&Ui_MainWindow::actionInvert_Selection, "actionInvert_Selection", QT_TRANSLATE_NOOP("MainWindow", "&Invert Selection"), "", false},
    {&Ui_MainWindow::actionGroup, "actionGroup", QT_TRANSLATE_NOOP("MainWindow", "&Group"), QT_TRANSLATE_NOOP("MainWindow", "Ctrl+G"), false},
    {&Ui_MainWindow::actionUngroup, "actionUngroup", QT_TRANSLATE_NOOP("MainWindow", "&Ungroup"), QT_TRANSLATE_NOOP("MainWindow", "Ctrl+U"), false},
    {&Ui_MainWindow::actionZoom_In, "actionZoom_In", QT_TRANSLATE_NOOP("MainWindow", "Zoom In"), QT_TRANSLATE_NOOP("MainWindow", "Ctrl+="), false},
    {&Ui_MainWindow::actionZoom_Out, "actionZoom_Out", QT_TRANSLATE_NOOP("MainWindow", "Zoom Out"), QT_TRANSLATE_NOOP("MainWindow", "Ctrl+-"), false},
    {&Ui_MainWindow::actionZoom_to_Page, "actionZoom_to_Page", QT_TRANSLATE_NOOP("MainWindow", "Zoom to Page"), QT_TRANSLATE_NOOP("MainWindow", "Ctrl+0"), false},
    {&Ui_MainWindow::actionFrame_Selection, "actionFrame_Selection", QT_TRANSLATE_NOOP("MainWindow", "&Frame Selection"), QT_TRANSLATE_NOOP("MainWindow", "Ctrl+Shift+A"), false},
    {&Ui_MainWindow::action_ShowNotes, "action_ShowNotes", QT_TRANSLATE_NOOP("MainWindow", "Show Notes"), QT_TRANSLATE_NOOP("MainWindow", "Ctrl+Alt+N"), false},
    {&Ui_MainWindow::actionSelect, "actionSelect", QT_TRANSLATE_NOOP("MainWindow", "&Select"), "", true},
    {&Ui_MainWindow::actionDraw_Lines, "actionDraw_Lines", QT_TRANSLATE_NOOP("MainWindow", "Draw &Lines"), QT_TRANSLATE_NOOP("MainWindow", "Ctrl+L"), true},
    {&Ui_MainWindow::actionRectangle, "actionRectangle", QT_TRANSLATE_NOOP("MainWindow", "&Rectangle"), QT_TRANSLATE_NOOP("MainWindow", "Ctrl+R"), true},
    {&Ui_MainWindow::actionEllipse, "actionEllipse", QT_TRANSLATE_NOOP("MainWindow", "&Ellipse"), QT_TRANSLATE_NOOP("MainWindow", "Ctrl+E"), true},
    {&Ui_MainWindow::actionPolygon, "actionPolygon", QT_TRANSLATE_NOOP("MainWindow", "Polygon"), "", true},
    {&Ui_MainWindow::actionEditText, "actionEditText", QT_TRANSLATE_NOOP("MainWindow", "Edit &Text"), QT_TRANSLATE_NOOP("MainWindow", "Ctrl+T"), true},
    {&Ui_MainWindow::actionPosition_Laser, "actionPosition_Laser", QT_TRANSLATE_NOOP("MainWindow", "Position Laser"), QT_TRANSLATE_NOOP("MainWindow", "Alt+L"), true},
    {&Ui_MainWindow::actionRound_Corners, "actionRound_Corners", QT_TRANSLATE_NOOP("MainWindow", "Round Corners"), "", true},
    {&Ui_MainWindow::actionPan_Drag_View, "actionPan_Drag_View", QT_TRANSLATE_NOOP("MainWindow", "Pan / Drag View"), "", true},
    {&Ui_MainWindow::actionEditNodes, "actionEditNodes", QT_TRANSLATE_NOOP("MainWindow", "Edit &Nodes"), QT_TRANSLATE_NOOP("MainWindow", "Ctrl+`"), true},
    {&Ui_MainWindow::actionStart_Points, "actionStart_Points", QT_TRANSLATE_NOOP("MainWindow", "Set Start Point"), "", true},
    {&Ui_MainWindow::actionAddTabs, "actionAddTabs", QT_TRANSLATE_NOOP("MainWindow", "Add &Tabs"), QT_TRANSLATE_NOOP("MainWindow", "Ctrl+Tab"), true},
    {&Ui_MainWindow::actionMeasure, "actionMeasure", QT_TRANSLATE_NOOP("MainWindow", "Measure"), QT_TRANSLATE_NOOP("MainWindow", "Alt+M"), true},
};
// clang-format on

// Tool modes and their actions.
struct ToolDef
{
    int mode;
    QAction *Ui_MainWindow::*member;
};
const ToolDef kTools[] = {
    {1, &Ui_MainWindow::actionSelect},         {2, &Ui_MainWindow::actionDraw_Lines},
    {3, &Ui_MainWindow::actionRectangle},      {4, &Ui_MainWindow::actionEllipse},
    {5, &Ui_MainWindow::actionPolygon},        {6, &Ui_MainWindow::actionEditText},
    {7, &Ui_MainWindow::actionPosition_Laser}, {8, &Ui_MainWindow::actionRound_Corners},
    {10, &Ui_MainWindow::actionPan_Drag_View}, {11, &Ui_MainWindow::actionEditNodes},
    {13, &Ui_MainWindow::actionStart_Points},  {18, &Ui_MainWindow::actionAddTabs},
    {19, &Ui_MainWindow::actionMeasure},
};

QString Tr(const char *text)
{
    return QCoreApplication::translate("MainWindow", text);
}

QDockWidget *MakeDock(QMainWindow *window, const char *name, Qt::DockWidgetArea area)
{
    auto *dock = new QDockWidget(window);
    dock->setObjectName(QLatin1String(name));
    auto *contents = new QWidget(dock);
    contents->setLayout(new QVBoxLayout);
    dock->setWidget(contents);
    window->addDockWidget(area, dock);
    return dock;
}

} // namespace

void Ui_MainWindow::setupUi(QMainWindow *window)
{
    window->resize(1280, 800);
    for (const ActionDef &d : kActions) {
        auto *a = new QAction(window);
        a->setObjectName(QLatin1String(d.name));
        a->setCheckable(d.checkable);
        this->*d.member = a;
    }
    actionDelete->setIconVisibleInMenu(true);

    centralWidget = new QWidget(window);
    centralWidget->setObjectName(QStringLiteral("centralWidget"));
    auto *layout = new QVBoxLayout(centralWidget);
    layout->setContentsMargins(0, 0, 0, 0);
    ewEdit = new EditWindow(centralWidget);
    ewEdit->setObjectName(QStringLiteral("ewEdit"));
    ewEdit->setFocusPolicy(Qt::StrongFocus);
    layout->addWidget(ewEdit);
    window->setCentralWidget(centralWidget);

    menuBar = new QMenuBar(window);
    menuBar->setObjectName(QStringLiteral("menuBar"));
    window->setMenuBar(menuBar);
    menu_File = new QMenu(menuBar);
    menu_File->setObjectName(QStringLiteral("menu_File"));
    menu_Edit = new QMenu(menuBar);
    menu_Edit->setObjectName(QStringLiteral("menu_Edit"));
    menuTools = new QMenu(menuBar);
    menuTools->setObjectName(QStringLiteral("menuTools"));
    menuView = new QMenu(menuBar);
    menuView->setObjectName(QStringLiteral("menuView"));
    menuWindow = new QMenu(menuBar);
    menuWindow->setObjectName(QStringLiteral("menuWindow"));
    for (QMenu *m : {menu_File, menu_Edit, menuTools, menuView, menuWindow})
        menuBar->addAction(m->menuAction());
    menu_File->addActions({action_New, action_Open, action_Save, actionSave_As});
    menu_File->addSeparator();
    menu_File->addActions({actionImport, actionExport});
    menu_File->addSeparator();
    menu_File->addAction(actionExit);
    menu_Edit->addActions({actionUndo, actionRedo});
    menu_Edit->addSeparator();
    menu_Edit->addActions({actionCut, actionCopy, actionPaste, actionPaste_in_place, actionDuplicate,
                           actionDelete});
    menu_Edit->addSeparator();
    menu_Edit->addActions({actionSelect_All, actionInvert_Selection, actionGroup, actionUngroup});
    for (const ToolDef &t : kTools)
        menuTools->addAction(this->*t.member);
    menuView->addActions({actionZoom_In, actionZoom_Out, actionZoom_to_Page, actionFrame_Selection});

    tbMain = new QToolBar(window);
    tbMain->setObjectName(QStringLiteral("tbMain"));
    tbMain->addActions({action_New, action_Open, action_Save, actionImport, actionExport});
    tbMain->addSeparator();
    tbMain->addActions({actionUndo, actionRedo, actionCut, actionCopy, actionPaste, actionDelete});
    window->addToolBar(Qt::TopToolBarArea, tbMain);
    tbTools = new QToolBar(window);
    tbTools->setObjectName(QStringLiteral("tbTools"));
    for (const ToolDef &t : kTools)
        tbTools->addAction(this->*t.member);
    window->addToolBar(Qt::LeftToolBarArea, tbTools);

    dwCuts = MakeDock(window, "dwCuts", Qt::RightDockWidgetArea);
    dwLaser = MakeDock(window, "dwLaser", Qt::RightDockWidgetArea);
    menuWindow->addActions({dwCuts->toggleViewAction(), dwLaser->toggleViewAction(),
                            tbMain->toggleViewAction(), tbTools->toggleViewAction()});

    statusBar = new QStatusBar(window);
    statusBar->setObjectName(QStringLiteral("statusBar"));
    window->setStatusBar(statusBar);

    retranslateUi(window);
    QMetaObject::connectSlotsByName(window);
}

void Ui_MainWindow::retranslateUi(QMainWindow *window)
{
    window->setWindowTitle(Tr("KerfXpert"));
    for (const ActionDef &d : kActions) {
        QAction *a = this->*d.member;
        a->setText(Tr(d.text));
        if (*d.shortcut)
            a->setShortcut(QKeySequence(Tr(d.shortcut), QKeySequence::NativeText));
    }
    actionDelete->setShortcuts({QKeySequence(Qt::Key_Delete)});
    menu_File->setTitle(Tr("&File"));
    menu_Edit->setTitle(Tr("&Edit"));
    menuTools->setTitle(Tr("&Tools"));
    menuView->setTitle(Tr("&View"));
    menuWindow->setTitle(Tr("&Window"));
    tbMain->setWindowTitle(Tr("Main"));
    tbTools->setWindowTitle(Tr("Tools"));
    dwCuts->setWindowTitle(Tr("Cuts / Layers"));
    dwLaser->setWindowTitle(Tr("Laser"));
}

QAction *ToolActionForMode(const Ui_MainWindow &form, int mode)
{
    for (const ToolDef &t : kTools)
        if (t.mode == mode)
            return form.*t.member;
    return nullptr;
}

int ToolModeOfAction(const Ui_MainWindow &form, const QAction *action)
{
    for (const ToolDef &t : kTools)
        if (form.*t.member == action)
            return t.mode;
    return 0;
}
