#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The single-instance rule: a lock file in the settings folder stands for a running copy,
// and a file for it is handed over as one "LOADFILE:" datagram to 127.0.0.1, to the command
// port (LocalCommand::Port, 19840 unless the environment names another).

// The lock file's path.
QString InstanceLockPath();
// True when no running copy holds the lock (no lock file, or a stale one).
bool NoInstanceRunning();
// Takes the lock for this process (kept until ReleaseInstanceLock); false when another
// copy holds it.
bool TakeInstanceLock();
// Takes the lock as TakeInstanceLock does, on a thread of its own: the lock file is synced to
// the disk, which on a busy disk holds up the splash. The file is there for other copies once
// it is written, before the sync. InstanceLockTaken waits for the thread and says whether the
// lock was taken.
void StartTakingInstanceLock();
bool InstanceLockTaken();
// Waits for a lock still being taken, then lets it go.
void ReleaseInstanceLock();
// Whether this process started as the first copy.
bool IsFirstInstance();
void SetFirstInstance(bool first);

// "LOADFILE:" and the UTF-8 path.
QByteArray HandOffDatagram(const QString &path);
// Sends the datagram to the copy listening on 127.0.0.1 port, when every socket there
// belongs to the user uid (the port is one per machine, the lock one per home), and keeps
// the sending socket until that copy has read it or waitMs have passed, since the copy
// serves only datagrams whose sender belongs to its own user. False when the listener is
// missing or another user's, or the datagram could not be sent.
bool HandOff(const QByteArray &datagram, quint16 port, uint uid, int waitMs);
// Sends file to a running copy of this user; false when there is no file, the first
// argument is "-l", "-p" or "-d", no copy runs, or the hand-off fails.
bool SendToRunningInstance(const QStringList &arguments, const QString &file);
