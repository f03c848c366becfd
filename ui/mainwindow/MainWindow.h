#pragma once

#include <QMainWindow>
#include <QString>
#include <QStringList>

#include <memory>

class MainWindowHost;
class QUrl;
class Ui_MainWindow;

// The program's one top-level window. It makes the form; its host (MainWindowHost) makes
// the docks and the controllers (one per concern) and implements the context they share.
// The window forwards its events and the slots the form connects by name to the host.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    // The window while it lives, else null.
    static MainWindow *Instance();

    MainWindowHost &Host() { return *host; }
    Ui_MainWindow &Form() { return *form; }

    // Whether the window has the slot the form connects the action to by name.
    bool HasSlotByName(const QString &actionName) const;

public slots:
    // Machine control and set-up.
    void on_actionJog_Laser_Left_triggered();
    void on_actionJog_Laser_Right_triggered();
    void on_actionJog_Laser_Down_triggered();
    void on_actionJog_Laser_Up_triggered();
    void on_pbHome_clicked();
    void on_pbHomeAlternate_clicked();
    void on_pbGotoUserOrigin_clicked();
    void on_actionEdit_Calibration_Value_triggered();
    // A debugging action (hidden): the number entry dialog on its own.
    void on_actionTest_QNumEntry_triggered();

private slots:
    void CheckWinArch() {}

protected:
    void changeEvent(QEvent *event) override; // language and locale
    bool event(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void timerEvent(QTimerEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    // No form action is bound to it yet (game controllers are not read in this version): a
    // plain function, so that the form's connection by name does not look for its action.
    void on_actionEdit_GameControllers_triggered() {}

    std::unique_ptr<Ui_MainWindow> form;
    // Made before the form is set up and deleted before it goes; it stays reachable while it
    // is deleted, as the controllers going may still send the window events.
    MainWindowHost *host = nullptr;
};

// Opens url on the desktop when the mouse cursor is on widget.
bool OpenHelpForWidgetUnderCursor(QWidget *widget, const QUrl &url);
