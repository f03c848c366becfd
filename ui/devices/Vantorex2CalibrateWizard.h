#pragma once

#include "ui/devices/VantorexPages.h"

#include <QByteArray>
#include <QWizard>

class DeviceProfile;
class Protocol;
class QComboBox;
class QDoubleSpinBox;
class QLabel;

// The fifth page: the numbers of the thinnest burnt lines, whose mean becomes the device
// setting "CalibrationZOffset" (mm) when the page is left forward.
class VantorexEnterCalibratePage : public QWizardPage
{
    Q_OBJECT
public:
    using QWizardPage::QWizardPage;
    void initializePage() override;
    bool validatePage() override;
    void cleanupPage() override {}

    DeviceProfile *deviceProfile = nullptr;
    QDoubleSpinBox *sbCalibrateVertical = nullptr;
    QDoubleSpinBox *sbCalibrateHorizontal = nullptr;
};

// Focus calibration of a Vantorex 2 or 3: waits for the machine, has the user prepare
// head and support, burns the numbered focus pattern when page 4 is entered, and stores
// the mean of the two numbers the user reads off the card.
class Vantorex2CalibrateWizard : public QWizard
{
    Q_OBJECT
public:
    explicit Vantorex2CalibrateWizard(QWidget *parent = nullptr);

    DeviceProfile *deviceProfile = nullptr;
    Protocol *protocol = nullptr;

    // The program for the chosen support: every Z height but 50 is raised by 16 mm for the
    // metal cutting tray (index 1).
    static QByteArray AdjustForSupport(const QByteArray &program, int supportIndex);
    static QString ComputedText(double vertical, double horizontal);
    // One tick of the connection watch (the timer runs it every 250 ms).
    void WatchConnection();
    bool ProgramSent() const { return programSent; }

    QLabel *lblConnectStatus;
    QComboBox *cbSupportHeight;
    VantorexEnterCalibratePage *wizardPage5;
    QLabel *lblComputedCalibration;
    // Says when the pattern did not go to the machine; hidden otherwise.
    QLabel *lblSendStatus;

    void done(int result) override;

protected:
    void timerEvent(QTimerEvent *event) override;

private slots:
    void on_Vantorex2CalibrateWizard_currentIdChanged(int id);
    void ShowComputed();

private:
    void SendTestProgram();

    VantorexGatePage *wizardPage1;
    bool detected = true;
    bool shown = false;
    bool programSent = false;
};
