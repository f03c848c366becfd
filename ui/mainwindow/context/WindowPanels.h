#pragma once

class QDockWidget;
class QString;

// The window's registry of docks whose visibility each device stores (the host keeps it).
class WindowPanels
{
public:
    // Registers a dock whose visibility each device stores, by key ("DockState_Move", ...).
    virtual void RegisterDockState(const QString &key, QDockWidget *dock) = 0;

    // The dock registered under key ("DockState_Console", ...), null when none.
    virtual QDockWidget *RegisteredDock(const QString &key) const = 0;

protected:
    ~WindowPanels() = default;
};
