#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <initializer_list>

class Connection;

// How the DSP protocols set up the links they are handed.
namespace DspLink {

// The FTDI chip of DSP controllers, as an allowed-id list.
inline const char *FtdiIds() { return "24577:1027"; }
// Serial link: flow control and DTR on, the baud rate when not 0, and the default ids when
// the link has neither an id list nor a port the user named.
void SetUpSerial(Connection *link, int baudRate, const char *defaultIds);
// The allowed ids of an FTDI link (only when it names no device, with onlyWhenUnnamed).
void SetFtdiIds(Connection *link, bool onlyWhenUnnamed);
void SetUsbIds(Connection *link, const char *ids);
// A TopWisdom (tag D4) or Trocen (tag D7, with the packet word 00 01) packet of register
// read requests <tag> 00 <address>, its two prefix bytes zero.
QByteArray ReadRequest(quint8 tag, bool packetWord, std::initializer_list<quint16> addresses);
// Waits for room, writes bytes without the two prefix bytes; whether all were taken.
bool WriteWithoutPrefix(Connection *link, const QByteArray &packet);
// Reads and drops whatever input waits.
void DiscardInput(Connection *link);

// The TopWisdom and Trocen reply loop: on UDP the first datagram; elsewhere until expected
// bytes came or the time-out passed, true when exactly that many came (or anything when
// more than 4091 were asked for).
bool ReadReply(Connection *link, QByteArray &reply, int expected, int timeoutMs);

// The acknowledgment word of a TopWisdom or Trocen UDP request: its bytes 2 and 3 as sent,
// XOR the key word, plus one.
quint16 AckWord(const QByteArray &packet, quint16 keyWord);
// A reply that starts 00 00 and the acknowledgment word.
bool IsAck(const QByteArray &reply, quint16 ack);
// The TopWisdom and Trocen UDP send: drops waiting input, then writes the packet up to
// attempts times until readReply fills reply with its acknowledgment.
bool SendUntilAcked(Connection *link, const QByteArray &packet, QByteArray &reply,
                    quint16 keyWord, int attempts, const std::function<bool()> &readReply);

} // namespace DspLink
