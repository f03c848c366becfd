#pragma once

#include "core/geometry/Point2.h"
#include "translators/Translator.h"

class PathShape;

// Replays a G-code program's modal state and keeps what the laser burned: laser-on feed
// moves as line segments of one path on layer 0. Arcs are not traced.
class GCodeTranslator : public Translator
{
public:
    QString DisplayName() const override { return QStringLiteral("GCode File"); }
    Shape *Import(const char *data, qint64 length) override;

private:
    void Reset();
    void ReadLine(const char *line, int length);
    void AddSegment(const Point2 &a, const Point2 &b);

    PathShape *path = nullptr;
    quint8 motionMode = 0;
    quint8 relative = 0;
    quint8 millimetres = 1; // the controllers' power-on default
    quint8 laserState = 0;
    float power = 0.0f;
    double posX = 0.0, posY = 0.0, posZ = 0.0;
    int leftOut = 0; // moves past the float range
    bool fanSwitchesLaser = false;
    bool commentsDone = false;
};
