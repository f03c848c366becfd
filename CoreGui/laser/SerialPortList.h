#pragma once

#include <QList>
#include <QSerialPortInfo>
#include <QStringList>

// All serial ports the system lists, less those named in "PortExclude.txt" in the
// settings folder (read once per process, one exact name per line).
QList<QSerialPortInfo> ListSerialPortsFiltered();
// The exclusion list as read on first use.
QStringList ExcludedSerialPorts();
// Reads the exclusion file again on the next listing (the file is otherwise read once
// per process).
void ReloadPortExcludeList();
// A name that the port search accepts: a "COM" port or this system's serial devices
// (ttyUSB0, ttyACM0, /dev/ttyS1, a pseudo-terminal path such as /dev/pts/3).
bool IsSerialPortName(const QString &name);
// Opens a typed serial device path (a Bluetooth port, a socat or ser2net link, a udev link)
// once to see that it is a terminal that opens; false with the system's reason otherwise.
bool CheckSerialPortPath(const QString &path, QString *reason);
