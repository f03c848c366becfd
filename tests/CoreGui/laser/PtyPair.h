#pragma once

#include <QByteArray>
#include <QString>

// A pseudo-terminal pair: the connection opens the slave by name, the test plays the
// controller on the master side.
class PtyPair
{
public:
    PtyPair();
    ~PtyPair();
    bool IsValid() const { return master >= 0; }
    QString SlaveName() const { return slaveName; }

    void WriteMaster(const QByteArray &bytes);
    // Reads until at least `want` bytes came or ms passed.
    QByteArray ReadMaster(int want, int ms);
    // Unplugs the device: closes the master side.
    void CloseMaster();

private:
    int master = -1;
    QString slaveName;
};
