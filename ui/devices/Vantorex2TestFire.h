#pragma once

#include <QDialog>
#include <QString>

#include <functional>

class DeviceProfile;
class Protocol;
class QDialogButtonBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;

// Fires the laser of a connected Vantorex 2 or 3 at a chosen power, and runs the seven
// macros ("MacroA" to "MacroG") kept in the device's settings. Closing the dialog always
// tells the machine to stop firing.
class Vantorex2TestFire : public QDialog
{
    Q_OBJECT
public:
    explicit Vantorex2TestFire(QWidget *parent = nullptr);
    ~Vantorex2TestFire() override;

    Protocol *protocol = nullptr;
    DeviceProfile *deviceProfile = nullptr;

    // The fire command for a power in percent ("fire 12.5\n", "fire off\n" for 0); the power
    // is held to 0..100.
    static QByteArray FireCommand(float power);
    // Sends the fire command; false when the machine was not reachable (not connected or busy).
    bool FireLaser(float power);
    void LoadMacros();
    void RunMacro(const QString &name);
    void EditMacro(const QString &name);
    // Runs the macro editor; tests replace it. Unset: the modal editor.
    std::function<bool(QString &label, QString &content)> editMacro;

    QPushButton *pbFireLaser;
    QLabel *label;
    QDoubleSpinBox *sbLaserValue;
    QPushButton *pbMacro[7];
    // Says why a command did not reach the machine; empty otherwise.
    QLabel *lblStatus;
    QDialogButtonBox *buttonBox;

protected:
    void showEvent(QShowEvent *event) override;

private slots:
    void on_pbFireLaser_clicked(bool checked);
    void on_sbLaserValue_valueChanged(double value);

private:
    void SetFiringShown(bool firing);
};
