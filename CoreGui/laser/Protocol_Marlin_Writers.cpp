// Marlin's form of the move writers: plain letters, feeds on rapids, inline power.
#include "CoreGui/laser/Protocol_GCode.h"

#include <cmath>

Protocol_GCode::MoveForm Protocol_Marlin::Form()
{
    MoveForm form;
    form.sameTolerance = form.absoluteTolerance = 0.0025;
    form.stepTolerance = form.scanTolerance = 0.005;
    form.mappedAxes = form.writesZ = form.scanRotaryInUnits = false;
    form.spacedAxes = form.rapidFeed = true;
    // SnapMaker's rotary turns with the X travel, on an axis of its own beside Y.
    form.rotaryForX = snapMakerPower && rotaryOn && rotaryLetter != 'Y';
    form.rotaryFeedAxis = snapMakerPower ? 'B' : 'A';
    form.power = inlinePower ? MoveForm::PowerInline : MoveForm::PowerNone;
    return form;
}

void Protocol_Marlin::BeginScanMove(bool laserOn, bool, QByteArray &out)
{
    if (!inlinePower)
        WriteLaserState(laserOn, out, false);
    if (!modalMotionWords || motionKind != 1)
        out += "G1 ";
    motionKind = 1;
}

void Protocol_Marlin::EndScanMove(bool laserOn, double dx, double dy, QByteArray &out)
{
    const bool skip = WriteScanFeed(laserOn, dx, dy, lastFeed, " F", out);
    if (!inlinePower)
        return;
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
