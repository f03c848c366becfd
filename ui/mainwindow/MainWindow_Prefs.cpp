// The preferences the window shows: icon sizes, the font size, docking options, the dock
// and tool bar layout, and the window values handed back before the preferences are saved.
#include "ui/mainwindow/MainWindow.h"

#include "core/base/DisplayUnits.h"
#include "core/base/GlobalFlags.h"
#include "core/base/LaserEvent.h"
#include "core/base/WorkArea.h"
#include "core/document/ArtLibrary.h"
#include "core/document/CurrentProject.h"
#include "core/document/Project.h"
#include "core/fonts/FontLibrary.h"
#include "core/platform/DebugLog.h"
#include "core/platform/Folders.h"
#include "core/prefs/ConstantTables.h"
#include "core/prefs/Prefs.h"
#include "core/prefs/PrefsStartup.h"
#include "ui/canvas/EditWindow.h"
#include "ui/dialogs/QTextOptions.h"
#include "ui/library/ArtBrowser.h"
#include "ui/machine/MoveLaserWidget.h"
#include "ui/mainwindow/MainForm.h"

#include <QAction>
#include <QCheckBox>
#include <QDebug>
#include <QDockWidget>
#include <QDoubleSpinBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QToolBar>
#include <QToolButton>

#include <cmath>

namespace {

// Square icon edges by size step.
const int kToolBarIcons[7] = {12, 18, 24, 32, 40, 52, 64};
const int kMoveDockIcons[7] = {12, 14, 18, 24, 28, 32, 40};

int ClampStep(int step)
{
    return step < 0 ? 0 : (step > 6 ? 6 : step);
}

} // namespace

int MainWindow::ToolBarIconPixels(int step)
{
    return kToolBarIcons[ClampStep(step)];
}

int MainWindow::MoveDockIconPixels(int step)
{
    return kMoveDockIcons[ClampStep(step)];
}

QList<QToolBar *> MainWindow::MainToolBars() const
{
    const Ui_MainWindow &f = *form;
    QList<QToolBar *> bars;
    for (QToolBar *bar : {f.tbArrangement, f.tbMain, f.tbNumericEdits, f.tbText, f.tbTools,
                          f.tbBoolTools, f.tbArrangeLong, f.tbCutPalette, f.tbModes, f.tbDocking})
        if (bar)
            bars << bar;
    return bars;
}

void MainWindow::SetToolButtonSize(QToolBar *bar, int size)
{
    const bool horizontal = bar->orientation() == Qt::Horizontal;
    for (QToolButton *button : bar->findChildren<QToolButton *>())
        button->setFixedSize(size + 2, horizontal ? size + 5 : size);
}

void MainWindow::ApplyToolbarIconStep(QToolBar *bar, int step)
{
    const int edge = ToolBarIconPixels(step);
    bar->setIconSize(QSize(edge, edge));
    if (logicalDpiX() > 100)
        SetToolButtonSize(bar, edge);
}

void MainWindow::SetToolbarIconSize(int step)
{
    for (QToolBar *bar : MainToolBars())
        ApplyToolbarIconStep(bar, step);
    moveDockIconPixels = MoveDockIconPixels(step);
    if (moveDockIconSize)
        moveDockIconSize(moveDockIconPixels);
}

void MainWindow::ApplyFontScale(float height)
{
    setStyleSheet(height > 7.0f ? MainStyleSheetWithFontSizes(height, double(height) + 1.0)
                                : MainStyleSheet());
    if (!pbUnits)
        return;
    QFont font = pbUnits->font();
    if (height > 7.0f)
        font.setPointSize(int(height));
    pbUnits->setFont(font);
    pbUnits->setMaximumWidth(QFontMetrics(font).horizontalAdvance(QStringLiteral("mm")) + 10);
}

void MainWindow::UpdateOutputControls()
{
    const Project *project = CurrentProject();
    const bool any = project && project->FirstShape();
    const Ui_MainWindow &f = *form;
    for (QWidget *w : {static_cast<QWidget *>(f.pbStart), static_cast<QWidget *>(f.pbSendFile),
                       static_cast<QWidget *>(f.pbSaveToUFile), static_cast<QWidget *>(f.pbFrame),
                       static_cast<QWidget *>(f.pbOFrame)})
        if (w)
            w->setEnabled(any);
    if (f.actionSave_cut_file)
        f.actionSave_cut_file->setEnabled(any);
    if (f.actionSelect_layer_vectors)
        f.actionSelect_layer_vectors->setEnabled(LayerRowSelected());
}

bool MainWindow::ScreenTooSmall(int screenHeight, int minimumHeight)
{
    return screenHeight - 50 < minimumHeight;
}

bool MainWindow::WindowSizeCheck() const
{
    const QScreen *shown = screen();
    return shown && ScreenTooSmall(shown->geometry().height(), minimumHeight());
}

void MainWindow::ResetDockLayout(bool compact)
{
    QDockWidget *cuts = form->dwCuts;
    QDockWidget *laser = form->dwLaser;
    if (!cuts || !laser)
        return;
    for (QDockWidget *dock : {cuts, laser}) {
        removeDockWidget(dock);
        dock->setVisible(true);
        dock->setGeometry(QRect(QPoint(10, 10), dock->minimumSize()));
    }
    addDockWidget(Qt::RightDockWidgetArea, cuts);
    addDockWidget(Qt::RightDockWidgetArea, laser, Qt::Vertical);
    for (QDockWidget *dock : {cuts, laser})
        dock->setFloating(false);
    if (compact)
        tabifyDockWidget(cuts, laser);
    cuts->raise();
    if (!compact)
        laser->raise();
}

void MainWindow::on_actionReset_to_Default_Layout_triggered()
{
    Ui_MainWindow &f = *form;
    for (QToolBar *bar : MainToolBars())
        removeToolBar(bar);
    auto add = [this](Qt::ToolBarArea area, QToolBar *bar) {
        if (bar)
            addToolBar(area, bar);
    };
    add(Qt::TopToolBarArea, f.tbMain);
    add(Qt::TopToolBarArea, f.tbArrangement);
    add(Qt::TopToolBarArea, f.tbArrangeLong);
    addToolBarBreak(Qt::TopToolBarArea);
    add(Qt::TopToolBarArea, f.tbNumericEdits);
    add(Qt::TopToolBarArea, f.tbText);
    add(Qt::BottomToolBarArea, f.tbCutPalette);
    add(Qt::LeftToolBarArea, f.tbTools);
    add(Qt::LeftToolBarArea, f.tbBoolTools);
    add(Qt::TopToolBarArea, f.tbModes);
    add(Qt::TopToolBarArea, f.tbDocking);
    if (artBrowser) {
        removeDockWidget(artBrowser);
        artBrowser->setGeometry(QRect(QPoint(10, 10), artBrowser->minimumSize()));
    }
    ResetDockLayout(WindowSizeCheck());
    if (artBrowser) {
        addDockWidget(Qt::LeftDockWidgetArea, artBrowser);
        artBrowser->setFloating(false);
        artBrowser->hide();
    }
    for (QToolBar *bar : MainToolBars())
        bar->setVisible(bar != f.tbArrangeLong);
}

void MainWindow::SetupDockingOptions()
{
    QToolBar *bar = form->tbDocking;
    if (!bar)
        return;
    auto *options = new QWidget(bar);
    options->setObjectName(QStringLiteral("dockingOptions"));
    auto *grid = new QGridLayout(options);
    grid->setContentsMargins(2, 0, 2, 0);
    grid->setVerticalSpacing(0);
    cbDockMoveAsGroup = new QCheckBox(options);
    cbDockMoveAsGroup->setObjectName(QStringLiteral("cbDockMoveAsGroup"));
    cbDockMoveAsGroup->setChecked(true);
    cbDockLockInner = new QCheckBox(options);
    cbDockLockInner->setObjectName(QStringLiteral("cbDockLockInner"));
    cbDockLockInner->setChecked(true);
    lblDockPadding = new QLabel(options);
    sbDockPadding = new QNumEntry(options);
    sbDockPadding->setObjectName(QStringLiteral("sbDockPadding"));
    sbDockPadding->SetRange(0, 100, 1, 1, 0);
    sbDockPadding->SetRange(0, 4, 0.125f, 3, 1);
    grid->addWidget(cbDockMoveAsGroup, 0, 0);
    grid->addWidget(cbDockLockInner, 1, 0);
    grid->addWidget(lblDockPadding, 0, 1);
    grid->addWidget(sbDockPadding, 1, 1);
    bar->addWidget(options);
    UpdateDockPaddingUnits();
    sbDockPadding->SetValue(0);
    connect(cbDockMoveAsGroup, &QCheckBox::clicked, this, &MainWindow::DockMoveAsGroup_Clicked);
    connect(cbDockLockInner, &QCheckBox::clicked, this, &MainWindow::DockLockInner_Clicked);
    connect(sbDockPadding, &QNumEntry::textChanged, this, &MainWindow::DockPadding_Clicked);
    RetranslateDockingOptions();
}

void MainWindow::UpdateDockPaddingUnits()
{
    if (!sbDockPadding)
        return;
    const QSignalBlocker quiet(sbDockPadding);
    SetSpinBoxUnits(sbDockPadding, DisplayUnitsMetricDistance() ? 0 : 1);
}

void MainWindow::RetranslateDockingOptions()
{
    if (!cbDockMoveAsGroup)
        return;
    cbDockMoveAsGroup->setText(tr("Move as group"));
    cbDockMoveAsGroup->setToolTip(tr("Move all objects as a single group"));
    cbDockLockInner->setText(tr("Lock inner objects"));
    cbDockLockInner->setToolTip(tr("Inner objects move with the object surrounding them"));
    lblDockPadding->setText(tr("Padding:"));
    lblDockPadding->setToolTip(tr("Space kept between objects when docked"));
}

void MainWindow::DockMoveAsGroup_Clicked(bool on)
{
    if (Prefs *prefs = Prefs::Singleton())
        prefs->DockMoveAsGroup = on;
}

void MainWindow::DockLockInner_Clicked(bool on)
{
    if (Prefs *prefs = Prefs::Singleton())
        prefs->DockLockInner = on;
}

void MainWindow::DockPadding_Clicked(const QString &)
{
    Prefs *prefs = Prefs::Singleton();
    if (!prefs || !sbDockPadding)
        return;
    // Read as it is typed: no write back, and a part-typed expression keeps the last value.
    const float mm = sbDockPadding->ValueInUnits(0, false);
    if (!sbDockPadding->IsValid())
        return;
    if (std::fabs(mm - prefs->DockPadding) >= 0.001f)
        prefs->DockPadding = mm;
}

void MainWindow::LoadPreferences(bool force)
{
    Prefs *prefs = Prefs::Singleton();
    if (!prefs)
        return;
    // Without a preferences file the window still takes the defaults.
    if (!force && reloadPreferences && !reloadPreferences())
        preferencesNotFound = true;
    const Point2 size = ProgramWorkArea().SizeA();
    Canvas().ZoomToRect(Point2(0, 0), size);
    Canvas().SetDrawOption(prefs->ShowLaserPosition);
    if (movePanel)
        movePanel->LoadJogSettings();
    Ui_MainWindow &f = *form;
    if (f.sbSupportHeight) {
        const QSignalBlocker quiet(f.sbSupportHeight);
        f.sbSupportHeight->setValue(ToDisplayDistance(prefs->SupportHeight));
    }
    if (f.pbOptimizationSettings)
        f.pbOptimizationSettings->setEnabled(prefs->Optimize_OptimizeCuts);
    if (f.cbOptimize) {
        const QSignalBlocker quiet(f.cbOptimize);
        f.cbOptimize->setChecked(prefs->Optimize_OptimizeCuts);
    }
    if (f.pbShowLaserPos) {
        const QSignalBlocker quiet(f.pbShowLaserPos);
        f.pbShowLaserPos->setChecked(prefs->ShowLaserPosition);
    }
    SetToolbarIconSize(prefs->ToolButtonSize);
    UpdateNumericEditUnits();
    UpdateDockPaddingUnits();
    f.actionLock_Aspect->setChecked(prefs->LockAspect);
    owEditOrigin->SetOrigin(prefs->AnchorH, prefs->AnchorV);
    ApplyFontScale(prefs->DisplayFontHeight);
    ShowDragHandleStates();
    if (artBrowser)
        artBrowser->ReloadFromPreferences();
    if (DebugLogging)
        qDebug() << "Preferences loaded";
}

void MainWindow::ApplyPreferencesToPanels()
{
    // The installed families, by which texts read from project files find their font.
    FontLibrary &fonts = FontLibrary::Global();
    fonts.RemoveSystemFonts();
    fonts.AddSystemFamilies();
    ReloadShxFonts();
    if (DebugLogging)
        qDebug() << "SHX fonts loaded";
    ReloadCamera();
    UpdateWindowTitle(true);
    if (const Prefs *prefs = Prefs::Singleton(); prefs && textOptions && textOptions->LoadedShapes().isEmpty()) {
        textOptions->SetCurrentFontName(prefs->DefaultFontName);
        textOptions->SetHeight(prefs->DefaultFontHeight);
        textOptions->UpdateControls();
    }
    if (const Prefs *prefs = Prefs::Singleton(); prefs && cbDockMoveAsGroup) {
        const QSignalBlocker a(cbDockMoveAsGroup), b(cbDockLockInner), c(sbDockPadding);
        cbDockMoveAsGroup->setChecked(prefs->DockMoveAsGroup);
        cbDockLockInner->setChecked(prefs->DockLockInner);
        UpdateDockPaddingUnits();
        sbDockPadding->SetValueInUnits(prefs->DockPadding, 0);
    }
}

WindowPrefsValues MainWindow::LiveWindowValues() const
{
    WindowPrefsValues values;
    if (const Prefs *prefs = Prefs::Singleton()) {
        values.supportHeightShown = float(ToDisplayDistance(prefs->SupportHeight));
        values.lockAspect = prefs->LockAspect;
        values.anchorH = prefs->AnchorH;
        values.anchorV = prefs->AnchorV;
    }
    if (form->sbSupportHeight)
        values.supportHeightShown = float(form->sbSupportHeight->value());
    if (form->actionLock_Aspect)
        values.lockAspect = form->actionLock_Aspect->isChecked();
    if (owEditOrigin)
        owEditOrigin->GetOrigin(values.anchorH, values.anchorV);
    return values;
}

bool MainWindow::StoreWindowPreferences()
{
    Prefs *prefs = Prefs::Singleton();
    if (!prefs)
        return false;
    if (artBrowser)
        prefs->ArtLibraries = ArtLibrary::OpenPaths();
    QString error;
    if (!SaveUserPrefs(*prefs, LiveWindowValues(), SettingsFolder(), PrefsBackupFolder(), &error)) {
        qWarning().noquote() << error;
        return false;
    }
    return true;
}
