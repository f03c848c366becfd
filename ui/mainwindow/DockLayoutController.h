#pragma once

#include "ui/mainwindow/WindowController.h"
#include "ui/mainwindow/context/WindowArtLibrary.h"
#include "ui/mainwindow/context/WindowDockLayout.h"
#include "ui/mainwindow/context/WindowEditBar.h"

#include <QCoreApplication>
#include <functional>
#include <QList>

class QCheckBox;
class QRect;
class QLabel;
class QNumEntry;
class QString;
class QToolBar;

// Tool bar icon sizes, the font scale, the docking options bar, the default layout of the
// docks and tool bars, and the check of a screen too short for them.
class DockLayoutController : public WindowController, public WindowDockLayout
{
    Q_DECLARE_TR_FUNCTIONS(MainWindow)
    // The window's parts it reaches besides the frame (ctx).
    WindowArtLibrary &artCtx;
    WindowEditBar &editBarCtx;

public:
    DockLayoutController(WindowFrame &frame, WindowArtLibrary &arts, WindowEditBar &editBar)
        : WindowController(frame), artCtx(arts), editBarCtx(editBar)
    {
    }

    // Connects the reset-layout action.
    void Connect();

    static int ToolBarIconPixels(int step);
    static int MoveDockIconPixels(int step);
    static void SetToolButtonSize(QToolBar *bar, int size);
    static bool ScreenTooSmall(int screenHeight, int minimumHeight);
    QList<QToolBar *> MainToolBars() const;
    void ApplyToolbarIconStep(QToolBar *bar, int step);
    void SetToolbarIconSize(int step) override;
    // The move dock's button edge.
    int MoveDockIconSize() const { return moveDockIconPixels; }
    // Told the move dock's button edge whenever it changes; unset: nobody listens.
    std::function<void(int pixels)> moveDockIconSize;
    void ApplyFontScale(float height) override;
    bool WindowSizeCheck() const;
    void ResetDockLayout(bool compact);
    // Sizes and places the window inside the screen's available area (device-independent
    // pixels): docks stacked too tall are tabbed together, then floated, until the window's
    // minimum fits; the window then takes its preferred size, cut to the area, centred.
    void FitWindowToScreen(const QRect &available);
    // Places the window's frame at corner with a client area of size, moved so that the
    // frame lies inside the available area; one larger than the area keeps its top left
    // corner, and so its title bar, inside.
    void PlaceWindowInside(const QRect &available, const QPoint &corner, const QSize &size);
    // The frame rectangle moved so: the place PlaceWindowInside gives it.
    static QRect FrameInside(const QRect &framed, const QRect &available);
    void on_actionReset_to_Default_Layout_triggered();
    // Restores the dock layout when the docks are stacked unevenly on a screen too short.
    void on_doWindowSizeCheck();

    void SetupDockingOptions();
    void RetranslateDockingOptions();
    void UpdateDockPaddingUnits() override;
    // The docking options as the preferences hold them.
    void ShowDockingPreferences() override;
    QCheckBox *DockMoveAsGroupBox() const { return cbDockMoveAsGroup; }
    QCheckBox *DockLockInnerBox() const { return cbDockLockInner; }
    QNumEntry *DockPaddingEntry() const { return sbDockPadding; }

private:
    void DockMoveAsGroup_Clicked(bool on);
    void DockLockInner_Clicked(bool on);
    void DockPadding_Clicked(const QString &text);

    QCheckBox *cbDockMoveAsGroup = nullptr;
    QCheckBox *cbDockLockInner = nullptr;
    QLabel *lblDockPadding = nullptr;
    QNumEntry *sbDockPadding = nullptr;
    int moveDockIconPixels = 18;
};
