#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The single-instance rule: a lock file in the settings folder stands for a running copy,
// and a file for it is handed over as one "LOADFILE:" datagram to 127.0.0.1 port 19840.

// The lock file's path.
QString InstanceLockPath();
// True when no running copy holds the lock.
bool NoInstanceRunning();
// Takes the lock for this process (kept until ReleaseInstanceLock); false when another
// copy holds it.
bool TakeInstanceLock();
void ReleaseInstanceLock();
// Whether this process started as the first copy.
bool IsFirstInstance();
void SetFirstInstance(bool first);

// "LOADFILE:" and the UTF-8 path.
QByteArray HandOffDatagram(const QString &path);
// Sends file to a running copy; false when there is no file, the first argument is "-l",
// "-p" or "-d", no copy runs, or the datagram could not be sent.
bool SendToRunningInstance(const QStringList &arguments, const QString &file);
