#pragma once

#include <QDockWidget>
#include <QStringList>

#include <functional>

class ConsoleLineEdit;
class ProtocolMsgCallback;
class QCheckBox;
class QPlainTextEdit;
class QPushButton;

// The "Console" dock for devices that take text commands: the device's messages, a command
// line, the "Show all" echo switch and six macro buttons kept with the device profile.
class ConsoleWidget : public QDockWidget
{
    Q_OBJECT
public:
    explicit ConsoleWidget(QWidget *parent = nullptr);

    // error: shown in dark red.
    void AddMessage(const QString &text, bool error);
    void UpdateMacroButtons();
    QStringList MacroLabels() const;
    void SetInputEnabled(bool enabled);
    void RunMacro(const QByteArray &name);
    void EditMacro(const QByteArray &name);
    void RetranslateUi();

    // Where the typed line is echoed (the main window's message queue); without one the
    // current protocol's message callback.
    void SetEchoTarget(ProtocolMsgCallback *target) { echo = target; }
    // The main window's verbose switch of the current protocol.
    void SetVerboseHandler(std::function<void(bool)> handler) { verbose = std::move(handler); }

    QWidget *container;
    QPlainTextEdit *teConsole;
    ConsoleLineEdit *leConsoleEntry;
    QCheckBox *cbVerbose;
    QPushButton *pbMacro[6];

public slots:
    void SendCommandLine();

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;

private slots:
    void on_pbMacro_0_clicked();
    void on_pbMacro_1_clicked();
    void on_pbMacro_2_clicked();
    void on_pbMacro_3_clicked();
    void on_pbMacro_4_clicked();
    void on_pbMacro_5_clicked();
    void on_cbVerbose_stateChanged(int state);

private:
    ProtocolMsgCallback *echo = nullptr;
    std::function<void(bool)> verbose;
};
