#pragma once

#include "CoreGui/laser/Connection_Serial.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>

class DeviceProfile;
class Protocol;

// One entry of the laser dock's port list: what it shows and the name it stands for. The
// first entry's data is the untranslated "(Auto)" or "(Choose)".
struct PortChoice
{
    QString text;
    QString data;
};

struct PortChoiceList
{
    QVector<PortChoice> items;
    int current = -1;     // the entry showing the remembered text, -1 none
    bool visible = false; // only serial, FTDI and libusb devices have a port list
};

// Serial ports that fit the allowed ids (any port without ids), those reporting a vendor or
// product id first. With log, the debug lines for every port.
PortChoiceList SerialPortChoices(const QList<SerialPortCandidate> &ports,
                                 const QVector<quint32> &allowedIds, bool autoSelect,
                                 const QString &remembered, QStringList *log = nullptr);
PortChoiceList FtdiPortChoices(const QStringList &devices, bool autoSelect,
                               const QString &remembered);
// Entries of Connection_LibUSB::ListDevices ("<index|address>") show as "PORT #:index".
PortChoiceList LibUsbPortChoices(const QStringList &entries, const QString &remembered);

// The list for the device's connection kind, from the ports present now. savedPort (the
// device's "CommPort") is offered too when it names an existing device the system does
// not list. Without a protocol nothing can choose by itself: the first entry is "(Choose)".
PortChoiceList PortChoicesForDevice(int connectionKind, Protocol *protocol,
                                    const QString &remembered, const QString &savedPort);
