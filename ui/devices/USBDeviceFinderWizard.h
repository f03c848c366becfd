#pragma once

#include "CoreGui/laser/UsbDevices.h"

#include <QList>
#include <QString>
#include <QWizard>

class QLabel;
class QPushButton;

// Tells which USB device was just plugged in: a snapshot of the USB devices before the
// user plugs the machine in and one after, the new entry's ids and serial port, and, for
// known chips without a driver or known controllers, what the device is.
class USBDeviceFinderWizard : public QWizard
{
    Q_OBJECT
public:
    explicit USBDeviceFinderWizard(QWidget *parent = nullptr);
    ~USBDeviceFinderWizard() override;

    // Index of the new entry in after, or -1.
    static int FindNewDevice(const QList<UsbPortEntry> &before, const QList<UsbPortEntry> &after);
    int FindNewDevice() const { return FindNewDevice(beforeSnapshot, afterSnapshot); }
    // The result text for entry n of after (-1: none new); sets link when a driver is missing.
    static QString ResultText(const QList<UsbPortEntry> &after, int n, QString &link);
    void ShowResult();

    QString DriverLink() const { return driverLink; }
    bool TimerRunning() const { return timerId != 0; }
    const QList<UsbPortEntry> &BeforeSnapshot() const { return beforeSnapshot; }
    const QList<UsbPortEntry> &AfterSnapshot() const { return afterSnapshot; }

    QLabel *lblResult = nullptr;
    QLabel *lblWatch = nullptr;
    QPushButton *pbDriver = nullptr;

protected:
    void timerEvent(QTimerEvent *event) override;

private slots:
    void on_USBDeviceFinderWizard_currentIdChanged(int id);
    void on_pbDriver_clicked();

private:
    void StopTimer();

    int timerId = 0;
    QList<UsbPortEntry> beforeSnapshot;
    QList<UsbPortEntry> afterSnapshot;
    QString driverLink;
};
