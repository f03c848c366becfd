#pragma once

#include <QList>

class ArtBrowser;
class CutLibraryWidget;
class QDockWidget;
class QString;
class QTextOptions;
class QWidget;
class VariableTextWidget;

// The docks and bars of the window that controllers fill or read.
class WindowPanels
{
public:
    // The text options bar, null before it is built.
    virtual QTextOptions *TextOptions() const = 0;

    // The cut library and art library docks, null before they are built.
    virtual CutLibraryWidget *LibraryDock() const = 0;
    virtual ArtBrowser *ArtDock() const = 0;

    // Registers a dock whose visibility each device stores, by key ("DockState_Move", ...).
    virtual void RegisterDockState(const QString &key, QDockWidget *dock) = 0;

    // The text of the numeric field that has the keyboard focus, else null.
    virtual class QLineEdit *FocusedFieldText() = 0;

    // The numeric edit bar's fields, enabled as the edit actions are.
    virtual QList<QWidget *> SelectionEditWidgets() const = 0;

    // Selection, property and unit events for the shape properties dock.
    virtual void ForwardToShapeProperties(int code) = 0;

    // The fillet radius field follows the display units.
    virtual void UpdateFilletRadiusUnits() = 0;

    // The dock registered under key ("DockState_Console", ...), null when none.
    virtual QDockWidget *RegisteredDock(const QString &key) const = 0;

    // The move dock is told the edge of its buttons.
    virtual void ShowMoveDockIconSize(int pixels) = 0;

    // The numeric edit bar's units button, null before it is built.
    virtual class QPushButton *DisplayUnitsButton() const = 0;

    // The numeric edit bar's origin picker.
    virtual class OriginWidget *EditOriginWidget() const = 0;

    // The fillet tool's radius label and entry, enabled in that tool only.
    virtual QList<QWidget *> FilletRadiusWidgets() const = 0;

    // The variable text dock, null before it is made.
    virtual VariableTextWidget *VariableTextPanel() const = 0;

protected:
    ~WindowPanels() = default;
};
