#pragma once

#include <QByteArray>
#include <QString>

class Protocol;
class QWidget;

// How the Vantorex wizards reach the machine: the window's current connection for the
// connection watch, the current protocol for the G-code they send.
namespace VantorexMachineLink {

// The current connection exists and is open.
bool ConnectionOpen();

// Hands the text to the protocol's send-job operation as a job (what the window's G-code
// text sender does). A machine still busy with the wizard's previous move is waited for
// (at most waitMs, processing events), so moves are never dropped between two clicks.
// False, with why filled, when the text did not go.
bool SendGCode(Protocol *protocol, const QByteArray &text, QString *why, int waitMs = 30000);

} // namespace VantorexMachineLink
