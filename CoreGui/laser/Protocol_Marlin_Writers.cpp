// Marlin's forms of the move writers: plain letters, feeds on rapids, inline power.
#include "CoreGui/laser/Protocol_GCode.h"

#include <cmath>

void Protocol_Marlin::WriteMove(int kind, const Point2 &p, QByteArray &out, bool, float,
                                bool force)
{
    const double x = double(p.x) - originOffsetX;
    const double y = double(p.y) - originOffsetY;
    if (!force && std::fabs(x - currentX) < 0.0025 && std::fabs(y - currentY) < 0.0025)
        return;
    const double dx = relativeMode ? x - currentX : x;
    const double dy = relativeMode ? y - currentY : y;
    WriteLaserState(kind == 1, out, force);
    if (kind == 0) {
        if (!modalMotionWords || motionKind != 0)
            out += "G0 ";
    } else if (!modalMotionWords || motionKind != 1) {
        out += "G1 ";
    }
    motionKind = kind;
    const float scale = DistanceScale();
    const double tol = relativeMode ? 0.005 : 0.0025;
    // SnapMaker's rotary turns with the X travel, on an axis of its own beside Y.
    const bool rotaryForX = snapMakerPower && rotaryOn && rotaryLetter != 'Y';
    // Writes a value of the rotary axis; returns it in mm as written.
    auto appendRotary = [&](double mm) {
        const float v = float(mm) * rotaryScale;
        return rotaryLetter == 'A' ? double(AppendNumber(v, 3, out)) / rotaryScale
                                   : double(AppendNumber(v * scale, coordDecimals, out)) / scale / rotaryScale;
    };
    auto appendLinear = [&](double mm) {
        return double(AppendNumber(float(mm) * scale, coordDecimals, out)) / scale;
    };
    double stepX = 0.0, stepY = 0.0;
    bool wroteX = false, wroteY = false;
    if (std::fabs(relativeMode ? dx : x - currentX) >= tol || force) {
        out += rotaryForX ? rotaryLetter : 'X';
        const double back = rotaryForX ? appendRotary(dx) : appendLinear(dx);
        stepX = relativeMode ? back : back - currentX;
        currentX = relativeMode ? currentX + back : back;
        wroteX = true;
    }
    if (std::fabs(relativeMode ? dy : y - currentY) >= tol || force) {
        if (wroteX)
            out += ' ';
        out += rotaryForX ? 'Y' : rotaryLetter;
        const double back = rotaryForX ? appendLinear(dy) : appendRotary(dy);
        stepY = relativeMode ? back : back - currentY;
        currentY = relativeMode ? currentY + back : back;
        wroteY = true;
    }
    if (kind == 1) {
        float feed = currentSpeed;
        if (rotaryOn && rotaryLetter == (snapMakerPower ? 'B' : 'A')) {
            feed = rotaryForX ? RotaryFeed(wroteY ? stepY : 0.0, stepX * rotaryScale)
                              : RotaryFeed(wroteX ? stepX : 0.0, stepY * rotaryScale);
        }
        if (std::fabs(feed - lastFeed) > 0.01f || force) {
            out += 'F';
            AppendFeed(feed, out);
            lastFeed = feed;
        }
        if (inlinePower && (std::fabs(currentPower - lastPower) >= 0.0025f || force || forceSOutput)) {
            out += " I S";
            AppendNumber(currentPower / 100.0f * sScale, 1, out);
            lastPower = currentPower;
        }
    } else if (rapidSpeed != 0.0f && (rapidSpeed != lastFeed || force)) {
        out += " F";
        AppendFeed(rapidSpeed, out);
        lastFeed = rapidSpeed;
    }
    out += '\n';
}

void Protocol_Marlin::WriteZMove(float z, QByteArray &out)
{
    double value;
    if (!BeginZMove(z, false, value, out))
        return;
    WriteLaserState(false, out, false);
    FinishZMove(z, value, out);
}

void Protocol_Marlin::WriteScanMove(bool laserOn, const Point2 &p, QByteArray &out,
                                    bool blankAsRapid)
{
    const double x = double(p.x) - originOffsetX;
    const double y = double(p.y) - originOffsetY;
    const double dx = x - currentX, dy = y - currentY;
    if (std::fabs(dx) < 0.005 && std::fabs(dy) < 0.005)
        return;
    (void)blankAsRapid;
    if (!inlinePower)
        WriteLaserState(laserOn, out, false);
    if (!modalMotionWords || motionKind != 1)
        out += "G1 ";
    motionKind = 1;
    const float scale = DistanceScale();
    double stepX = 0.0, stepY = 0.0;
    if (std::fabs(dx) >= 0.005) {
        out += xLetter;
        stepX = double(AppendNumber(float(dx) * scale * workspaceSign, coordDecimals, out))
            / double(scale * workspaceSign);
    }
    if (std::fabs(dy) >= 0.005) {
        out += rotaryLetter == 'Y' ? yLetter : rotaryLetter;
        stepY = double(AppendNumber(float(dy) * rotaryScale * scale * workspaceSign,
                                    coordDecimals, out))
            / double(scale * workspaceSign) / rotaryScale;
    }
    const bool skip = !laserOn && (std::fabs(dx) > 1.0 || std::fabs(dy) > 1.0) && skipWhite
        && rapidSpeed > lastFeed;
    if (std::fabs(currentSpeed - lastFeed) >= 0.0025f && !skip) {
        out += " F";
        AppendFeed(currentSpeed, out);
        lastFeed = currentSpeed;
    }
    if (inlinePower) {
        if (laserOn && std::fabs(currentPower - lastPower) >= 0.0025f) {
            out += " I S";
            AppendNumber(currentPower / 100.0f * sScale, 1, out);
            lastPower = currentPower;
        } else if (!laserOn) {
            out += " I S0";
            lastPower = 0.0f;
            if (skip) {
                out += " F";
                AppendFeed(rapidSpeed, out);
                lastFeed = rapidSpeed;
            }
        }
    }
    out += '\n';
    currentX += stepX;
    currentY += stepY;
}
