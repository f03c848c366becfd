#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <vector>

// Reads DSP job streams back into moves and powers, from the documented command set alone.
namespace dspdecode {

enum class Family { Ruida, Trocen, Topwisdom };

struct Move
{
    bool cut = false;
    qint32 x = 0, y = 0;  // micrometres from the job origin, after the move
    float power = 0.0f;   // laser 1 maximum power in effect (percent)
    float scale = 1.0f;   // immediate power in effect (fraction), 1 when none
    int layer = -1;
};

struct Job
{
    std::vector<Move> moves;
    QList<QByteArray> commands; // every command: its code byte and operands
    bool checksumFound = false;
    bool checksumOk = false;
    qint64 cutLengthMm = -1;    // Ruida register 0x0620; -1 when absent
    qint32 moveCountField = -1; // Trocen E8 05
    qint32 lengthField = -1;    // TopWisdom E2
    int relativeCuts = 0, absoluteCuts = 0;
    QString error;              // first thing the decoder did not understand
};

// Bytes written as spaced hex ("DA 00 05 7E").
inline QByteArray Hex(const char *text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

// Splits at bytes with the top bit set: a command is its code byte and the operand bytes
// after it.
QList<QByteArray> SplitCommands(const QByteArray &bytes);
qint32 Number5(const char *b);
qint32 Number14(const char *b);
int Unsigned14(const char *b);
float Percent(const char *b);
Job Decode(Family family, const QByteArray &bytes);
// The commands that start with these bytes.
QList<QByteArray> Find(const Job &job, const QByteArray &prefix);

} // namespace dspdecode
