#pragma once

#include <QByteArray>
#include <QtGlobal>

// The key material of the three DSP families, in one place. These bytes are what the
// controllers and their job files agree on; the algorithms take the key as a parameter.
namespace DspKeys {
// Tried in order by Ruida key detection; the first is the default, the fifth marks the
// Voccell DLS variant of the RDLC220.
constexpr int RuidaCandidateCount = 12;
extern const quint8 RuidaCandidates[RuidaCandidateCount];
// Plain value of the one-byte Ruida acknowledgment.
constexpr quint8 RuidaAckCode = 0xCC;
// Plain value of the one-byte answer to a datagram whose checksum did not match.
constexpr quint8 RuidaChecksumRefusalCode = 0xCF;
constexpr int TopwisdomCandidateCount = 1;
extern const quint8 TopwisdomCandidates[TopwisdomCandidateCount];
// The first identifies Trocen/AWC controllers, the second LightObject X7.
constexpr int TrocenCandidateCount = 2;
extern const quint8 TrocenCandidates[TrocenCandidateCount];
// Bits 8 to 31 of Ruida register 0x0544 once the scanning-offset table is written.
constexpr quint32 RuidaScanOffsetTag = 0x4B5853;
} // namespace DspKeys

// Ruida byte scrambling: bits 0 and 7 exchanged, XOR key, plus one. Shared by the DSP
// protocols and the Ruida job file importer.
quint8 RuidaScrambleByte(quint8 key, quint8 plain);
quint8 RuidaUnscrambleByte(quint8 key, quint8 scrambled);
// The first key (0 to 255) that unscrambles s to p; 255 when none does.
quint8 RuidaFindKeyByte(quint8 scrambled, quint8 plain);
// The key a Ruida job file was scrambled with: the one under which its first byte is the
// job-start command 0xD8, whatever key the link uses now. The default key for no bytes.
constexpr quint8 RuidaJobStartCode = 0xD8;
quint8 RuidaFileKey(const char *data, qint64 length);
// Every byte from offset 2 on scrambled in place; bytes 0 and 1 get the 16-bit sum of the
// scrambled bytes, high byte first (0 when there are none).
void RuidaScramblePacket(QByteArray &packet, quint8 key);
void RuidaScrambleAll(QByteArray &bytes, quint8 key);
void RuidaUnscrambleAll(QByteArray &bytes, quint8 key);

// TopWisdom and Trocen: bytes 0 and 1 zeroed, then every byte XOR key.
void XorScramblePacket(QByteArray &packet, quint8 key);
void XorAll(QByteArray &bytes, quint8 key);
