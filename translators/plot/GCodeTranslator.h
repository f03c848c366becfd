#pragma once

#include "core/geometry/Point2.h"
#include "translators/Translator.h"

class ImportStream;
class PathShape;
class QIODevice;

// Replays a G-code program's modal state and keeps what the laser burned: laser-on feed
// moves as line segments and arcs of one path on layer 0. Arcs in the XZ or YZ plane are
// traced as their shadow on the XY plane.
class GCodeTranslator : public Translator
{
public:
    QString DisplayName() const override { return QStringLiteral("GCode File"); }
    Shape *Import(const char *data, qint64 length) override;
    // The same read from the device line by line as it goes.
    Shape *ImportFrom(QIODevice &device) override;

private:
    Shape *Read(ImportStream &in);
    void Reset();
    // False when it stopped before the end of the text: at a comment or a character that is
    // no word.
    bool ReadLine(const char *line, int length);
    void AddSegment(const Point2 &a, const Point2 &b);
    // The G2 (clockwise) or G3 arc from the current position to the target; offsets are I, J,
    // K from the start (has the R form when radius is set). False when no arc fits; then
    // tooLarge tells a burning arc whose circle lies beyond what the design can hold.
    bool AddArc(const double target[3], const double offset[3], const bool hasOffset[3],
                bool hasRadius, double radius, bool clockwise, bool burn, bool &tooLarge);

    PathShape *path = nullptr;
    quint8 motionMode = 0;
    quint8 relative = 0;
    quint8 millimetres = 1; // the controllers' power-on default
    quint8 laserState = 0;
    quint8 plane = 17; // G17 XY, G18 ZX, G19 YZ
    float power = 0.0f;
    double posX = 0.0, posY = 0.0, posZ = 0.0;
    int leftOut = 0; // moves beyond what the design can hold
    bool fanSwitchesLaser = false;
    bool commentsDone = false;
};
