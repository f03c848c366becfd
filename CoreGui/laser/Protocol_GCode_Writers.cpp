// The single-line writers of G-code jobs and frames. Each keeps the emitter state so that
// only words whose value changed are written.
#include "CoreGui/laser/Protocol_GCode.h"

#include "core/base/DisplayUnits.h"

#include <algorithm>
#include <cmath>

namespace {

// In mm: a coordinate this close to the current one counts as unchanged. Near uses it when no
// other tolerance is given, and the clustered scan moves and the absolute CanCam moves use it
// directly.
constexpr float kCoordTol = 0.0025f;

bool Near(double a, double b, double tol = kCoordTol) { return std::fabs(a - b) < tol; }

} // namespace

// Mode 0 runs the job in steps from wherever the head stands. Mode 1 first goes to the user
// origin, which needs G90, and only then switches to G91. Any other mode stays absolute.
// relativeMode has to match the last G90 or G91 written, because the move writers choose between
// step and target by it.
void Protocol_GCode::WriteJobPreamble(CutPlan *, int mode, QByteArray &out)
{
    out += "G00 G17 G40 ";
    motionKind = 0;
    AppendUnits(out);
    out += "G54\n";
    if (mode == 0) {
        out += "G91\n";
        relativeMode = true;
    } else if (mode == 1) {
        out += "G90\nG0 ";
        out += xLetter;
        AppendDistance(userOriginX, out);
        out += ' ';
        out += yLetter;
        AppendDistance(userOriginY, out);
        out += "\nG91\n";
        relativeMode = true;
    } else {
        out += "G90\n";
        relativeMode = false;
    }
    if (clustering) {
        out += "; GCode clustering enabled (max ";
        AppendNumber(float(clusterSize), 0, out);
        out += ")\nG4 P1\n";
    }
    // With a variable power mode set, the base WriteLaserState returns without writing, so this
    // mode gets its laser-on command once, here, and not at each cut.
    if (variablePowerMode == 1)
        out += GetLaserCommand(true, true);
}

void Protocol_GCode::WriteJobEnding(CutPlan *, int mode, QByteArray &out)
{
    out += GetFinishCommands(mode);
}

// Decides by motionKind, the kind of the move before. A caller must therefore call it before
// storing the new kind, or the change between rapid and cut goes unnoticed and no laser command is
// written.
void Protocol_GCode::WriteLaserState(bool on, QByteArray &out, bool force)
{
    if (variablePowerMode != 0)
        return;
    if (on) {
        if (motionKind != 1 || force)
            out += GetLaserCommand(true, true);
    } else if (motionKind != 0 || force) {
        out += GetLaserCommand(false, true);
    }
}

Protocol_GCode::MoveForm Protocol_GCode::Form()
{
    MoveForm form;
    form.stepTolerance = StepTolerance();
    return form;
}

// Kind 0 is a rapid, kind 1 a cut. The position is tracked as the controller will read it: each
// axis is updated with the rounded number that was written, not with the requested one. With three
// decimals in mm and relative steps, targets 1.0004 and 2.0008 write 1 and then 1.001, so rounding
// errors do not add up along a path.
void Protocol_GCode::WriteMove(int kind, const Point2 &p, QByteArray &out, bool includeZ,
                               float z, bool force)
{
    const MoveForm form = Form();
    includeZ = includeZ && form.writesZ;
    const double x = double(p.x) - originOffsetX;
    const double y = double(p.y) - originOffsetY;
    const double zz = double(z) - originOffsetZ;
    const double same = form.sameTolerance;
    // Nothing has been written or changed yet, so a move too small to matter leaves the tracked
    // position alone and its distance is added to the next move.
    if (!force && Near(x, currentX, same) && Near(y, currentY, same)
        && (!includeZ || Near(zz, currentZ, same)))
        return;
    const double dx = relativeMode ? x - currentX : x;
    const double dy = relativeMode ? y - currentY : y;
    const double dz = relativeMode ? zz - currentZ : zz;
    WriteLaserState(kind == 1, out, force);
    if (kind == 0) {
        if (!modalMotionWords || motionKind != 0)
            out += "G0 ";
    } else if (!modalMotionWords || motionKind != 1) {
        out += "G1 ";
    }
    motionKind = kind;
    const float scale = DistanceScale();
    const double tol = relativeMode ? form.stepTolerance : form.absoluteTolerance;
    const float sign = form.mappedAxes ? float(workspaceSign) : 1.0f;
    // Each writes a value in mm and returns it as written, in mm.
    auto appendLinear = [&](double mm) {
        return double(AppendNumber(float(mm) * scale * sign, coordDecimals, out))
            / double(scale * sign);
    };
    // The A axis takes the plain rotary value, with no display unit scale and no workspace sign.
    // Other letters are written like a linear axis. Both ways the result is divided back to mm, so
    // the tracked position stays in one unit.
    auto appendRotary = [&](double mm) {
        const float v = float(mm) * rotaryScale;
        if (rotaryLetter == 'A')
            return double(AppendNumber(v, 3, out)) / rotaryScale;
        return double(AppendNumber(v * scale * sign, coordDecimals, out)) / double(scale * sign)
            / rotaryScale;
    };
    const bool rotaryForX = form.rotaryForX;
    double stepX = 0.0, stepY = 0.0;
    bool wroteX = false, wroteY = false;
    // The tolerance is tested on the distance to go in both modes. In absolute mode dx is the
    // target itself and says nothing about whether the axis moves.
    if (std::fabs(relativeMode ? dx : x - currentX) >= tol || force) {
        out += rotaryForX ? rotaryLetter : form.mappedAxes ? xLetter : 'X';
        const double back = rotaryForX ? appendRotary(dx) : appendLinear(dx);
        stepX = relativeMode ? back : back - currentX;
        currentX = relativeMode ? currentX + back : back;
        wroteX = true;
    }
    if (std::fabs(relativeMode ? dy : y - currentY) >= tol || force) {
        if (wroteX && form.spacedAxes)
            out += ' ';
        // The condition groups as (rotaryForX or the letter is Y): the Y letter is written when
        // the rotary has taken over X or when the letter is plain Y, otherwise the rotary letter
        // replaces Y.
        out += rotaryForX || rotaryLetter == 'Y' ? (form.mappedAxes ? yLetter : 'Y') : rotaryLetter;
        const double back = rotaryForX ? appendLinear(dy) : appendRotary(dy);
        stepY = relativeMode ? back : back - currentY;
        currentY = relativeMode ? currentY + back : back;
        wroteY = true;
    }
    if (includeZ && (std::fabs(relativeMode ? dz : zz - currentZ) >= tol || force)) {
        out += 'Z';
        const double back = double(AppendNumber(float(dz) * scale, coordDecimals, out)) / scale;
        currentZ = relativeMode ? currentZ + back : back;
    }
    if (kind == 1) {
        // lastPower changes only where an S word is written, so a power change that comes with a
        // rapid is still due at the next cut.
        const bool powerDue =
            std::fabs(currentPower - lastPower) >= 0.0025f || force || forceSOutput;
        if (powerDue && form.power == MoveForm::PowerBeforeFeed) {
            out += 'S';
            AppendS(currentPower, out);
            lastPower = currentPower;
        }
        float feed = currentSpeed;
        // Once the rotary shares the move, the programmed speed no longer equals the speed on the
        // surface, so the feed is worked out from the steps as written. An axis that was left out
        // counts as zero.
        if (rotaryOn && rotaryLetter == form.rotaryFeedAxis) {
            feed = rotaryForX ? RotaryFeed(wroteY ? stepY : 0.0, stepX * rotaryScale)
                              : RotaryFeed(wroteX ? stepX : 0.0, stepY * rotaryScale);
        }
        if (std::fabs(feed - lastFeed) > 0.01f || force) {
            out += 'F';
            AppendFeed(feed, out);
            lastFeed = feed;
        }
        if (powerDue && form.power == MoveForm::PowerInline) {
            out += " I S";
            AppendNumber(currentPower / 100.0f * sScale, 1, out);
            lastPower = currentPower;
        }
    } else if (form.rapidFeed && rapidSpeed != 0.0f && (rapidSpeed != lastFeed || force)) {
        out += " F";
        AppendFeed(rapidSpeed, out);
        lastFeed = rapidSpeed;
    }
    out += '\n';
}

// Gives the feed that moves the beam over the surface at currentSpeed; u is the linear step in mm,
// g the rotary step in degrees. With a circumference of 100, g = 90 is an arc of 25; with u = 60
// the path is 65, and at speed 1000 the feed becomes 60 / 0.065, about 923. Without a linear step
// the degrees are used instead: 90 / 0.025 = 3600.
float Protocol_GCode::RotaryFeed(double u, double g) const
{
    if (g == 0.0)
        return currentSpeed;
    const double length = std::sqrt(std::pow(g * rotaryCircumference / 360.0, 2) + u * u);
    return float(std::fabs(u != 0.0 ? u : g) / std::max(0.000001, length / currentSpeed));
}

// The Z target as written (a rounded step in relative mode, entering G91 for it);
// false when Z does not move. The rotary on Z leaves no Z axis to move.
bool Protocol_GCode::BeginZMove(float z, bool tolerant, double &value, QByteArray &out)
{
    if (rotaryLetter == 'Z')
        return false;
    if (relativeZ) {
        // Rounded to hundredths before the test, so a step of 0.004 counts as no move. FinishZMove
        // adds the rounded step to currentZ, which leaves the remainder for a later move.
        const double step = std::round((double(z) - currentZ) * 100.0) / 100.0;
        if (step == 0.0)
            return false;
        // FinishZMove must follow once this has been written, since it returns the controller to
        // G90; relativeMode itself is not touched in between.
        if (!relativeMode)
            out += "G91\n";
        value = step;
    } else {
        if (tolerant ? Near(z, currentZ) : double(z) == currentZ)
            return false;
        value = z;
    }
    return true;
}

void Protocol_GCode::FinishZMove(float z, double value, QByteArray &out)
{
    out += "G0 Z";
    AppendDistance(float(value), out);
    out += '\n';
    motionKind = 0;
    if (relativeZ) {
        currentZ += value;
        if (!relativeMode)
            out += "G90\n";
    } else {
        currentZ = z;
    }
}

void Protocol_GCode::WriteZMove(float z, QByteArray &out)
{
    double value;
    if (!BeginZMove(z, Form().writesZ, value, out))
        return;
    // Comes after BeginZMove, so that an unchanged Z does not switch the laser, and before
    // FinishZMove, which sets motionKind to 0 and would hide that the laser was on.
    WriteLaserState(false, out, false);
    FinishZMove(z, value, out);
}

// Writes steps whatever relativeMode says, so the controller must already be in G91. BeginScanMove
// writes the motion word and sets motionKind, the axis words follow, and EndScanMove adds feed and
// power according to that motionKind.
void Protocol_GCode::WriteScanMove(bool laserOn, const Point2 &p, QByteArray &out,
                                   bool blankAsRapid)
{
    const MoveForm form = Form();
    const double x = double(p.x) - originOffsetX;
    const double y = double(p.y) - originOffsetY;
    const double dx = x - currentX, dy = y - currentY;
    const double tol = form.scanTolerance;
    // A skipped step is not lost: the position stays as it was, so two steps of 0.6 times the
    // tolerance give nothing and then one move of 1.2 times.
    if (std::fabs(dx) < tol && std::fabs(dy) < tol)
        return;
    BeginScanMove(laserOn, blankAsRapid, out);
    const float scale = DistanceScale();
    const float sign = workspaceSign;
    const double stepX = std::fabs(dx) >= tol ? AppendScanX(dx, scale, out) : 0.0;
    double stepY = 0.0;
    if (std::fabs(dy) >= tol) {
        out += rotaryLetter == 'Y' ? yLetter : rotaryLetter;
        const float v = float(dy) * rotaryScale;
        if (rotaryLetter == 'A' && form.scanRotaryInUnits)
            stepY = double(AppendNumber(v, 3, out)) / rotaryScale;
        else
            stepY = double(AppendNumber(v * scale * sign, coordDecimals, out))
                / double(scale * sign) / rotaryScale;
    }
    EndScanMove(laserOn, dx, dy, out);
    out += '\n';
    currentX += stepX;
    currentY += stepY;
}

// A blank stretch is a G0 only if blankAsRapid is set; otherwise it stays a G1, and EndScanMove
// darkens it with S0. The laser command is written only at a change of kind, so motionKind must be
// updated last.
void Protocol_GCode::BeginScanMove(bool laserOn, bool blankAsRapid, QByteArray &out)
{
    if (laserOn || !blankAsRapid) {
        if (variablePowerMode == 0 && !modalMotionWords && motionKind != 1)
            out += GetLaserCommand(true, true);
        if (!modalMotionWords || motionKind != 1)
            out += "G1 ";
        motionKind = 1;
    } else {
        if (variablePowerMode == 0 && !modalMotionWords && motionKind != 0)
            out += GetLaserCommand(false, false);
        if (!modalMotionWords || motionKind != 0)
            out += "G0 ";
        motionKind = 0;
    }
}

void Protocol_GCode::EndScanMove(bool laserOn, double dx, double dy, QByteArray &out)
{
    if (motionKind != 1)
        return;
    const bool skip = WriteScanFeed(laserOn, dx, dy, currentSpeed, "F", out);
    if (!laserOn) {
        // The cutting feed was left out for a long blank, so the faster rapid feed goes in its
        // place. With speed 1000 and rapid 6000, a blank of 5 mm writes the feed for 6000, and the
        // next lit move finds lastFeed at 6000 and writes 1000 again.
        if (skip && lastFeed < rapidSpeed) {
            out += 'F';
            AppendFeed(rapidSpeed, out);
            lastFeed = rapidSpeed;
        }
        // A blank move is never lit, whatever the floor power of the lit ones.
        if (std::fabs(lastPower) >= 0.0025f) {
            out += "S0";
            lastPower = 0.0f;
        }
    } else if (std::fabs(currentPower - lastPower) >= 0.0025f) {
        out += 'S';
        AppendS(currentPower, out);
        lastPower = currentPower;
    }
}

// Returns true when a blank longer than 1 mm on either axis may run faster than reference; the
// cutting feed is then not written, and the caller decides what the move gets instead.
bool Protocol_GCode::WriteScanFeed(bool laserOn, double dx, double dy, float reference,
                                   const char *word, QByteArray &out)
{
    const bool skip = !laserOn && (std::fabs(dx) > 1.0 || std::fabs(dy) > 1.0) && skipWhite
        && rapidSpeed > reference;
    if (std::fabs(currentSpeed - lastFeed) >= 0.0025f && !skip) {
        out += word;
        AppendFeed(currentSpeed, out);
        lastFeed = currentSpeed;
    }
    return skip;
}

// Returns the step in mm as rounded on output, with scale and sign undone, ready to be added to
// currentX.
double Protocol_GCode::AppendScanX(double dx, float scale, QByteArray &out)
{
    const float sign = workspaceSign;
    out += xLetter;
    return double(AppendNumber(float(dx) * scale * sign, coordDecimals, out)) / double(scale * sign);
}

// One move carries several power values, joined by colons in a single S word, as in S10:20:30 for
// three. values must hold at least count entries; a count of zero or less writes nothing and
// leaves the position unchanged.
void Protocol_GCode::WriteClusteredScanMove(bool laserOn, const Point2 &p, int count,
                                            const float *values, QByteArray &out,
                                            bool blankAsRapid)
{
    if (count <= 0)
        return;
    const double x = double(p.x) - originOffsetX;
    const double y = double(p.y) - originOffsetY;
    const double dx = x - currentX, dy = y - currentY;
    const bool cut = laserOn || !blankAsRapid;
    if (variablePowerMode == 1) {
        if (cut && (!modalMotionWords || motionKind != 1))
            out += "G1 ";
        else if (!cut && (!modalMotionWords || motionKind != 0))
            out += "G0 ";
    }
    motionKind = cut ? 1 : 0;
    const float scale = DistanceScale();
    const double stepX = std::fabs(dx) >= kCoordTol ? AppendScanX(dx, scale, out) : 0.0;
    double stepY = 0.0;
    if (std::fabs(dy) >= kCoordTol) {
        if (rotaryLetter == 'Y') {
            out += yLetter;
            stepY = double(AppendNumber(float(dy) * scale * workspaceSign, coordDecimals, out))
                / double(scale * workspaceSign);
        } else {
            out += rotaryLetter;
            stepY = double(AppendNumber(float(dy) * rotaryScale * scale, coordDecimals, out))
                / double(scale) / rotaryScale;
        }
    }
    if (motionKind == 1) {
        // The result is not used: a long blank simply goes on at the feed already in force.
        WriteScanFeed(laserOn, dx, dy, lastFeed, "F", out);
        if (laserOn) {
            out += 'S';
            for (int i = 0; i < count; ++i) {
                if (i)
                    out += ':';
                AppendS(values[i], out);
            }
            lastPower = values[0];
        }
    }
    out += '\n';
    currentX += stepX;
    currentY += stepY;
}

void Protocol_GCode::WritePierce(float power, float ms, QByteArray &out)
{
    out += "M3\n";
    motionKind = 1;
    out += "G1 F100 S";
    AppendS(power, out);
    out += '\n';
    lastPower = power;
    out += "G4 P";
    // The same dwell of 250 ms is written as 250 or as 0.25 seconds, depending on how the
    // controller reads P.
    if (DwellInMilliseconds())
        AppendNumber(ms, 0, out);
    else
        AppendNumber(ms / 1000.0f, 4, out);
    out += "\nG1 S0\nG0\n";
    motionKind = 0;
    lastPower = 0.0f;
    // The F100 above has replaced the job's feed on the controller. No real feed equals -1, so the
    // next cut has to write its F again.
    lastFeed = -1.0f;
    out += variablePowerMode == 1 ? GetLaserOnWord() : QByteArrayLiteral("M5");
    out += '\n';
}

// Dwells by moving instead of waiting: the axis rises by pierceLift and returns with the beam on,
// each way taking half of ms. A lift of 2 mm in 500 ms gives 2 / 0.25 * 60 = 480 mm per minute. ms
// must be above zero, as it is a divisor.
void Protocol_Smoothie::WritePierce(float power, float ms, QByteArray &out)
{
    motionKind = 1;
    const float f = pierceLift / (ms / 1000.0f * 0.5f) * 60.0f;
    const float feed = (DisplayUnitIndex == 4 || DisplayUnitIndex == 5) ? f / 25.4f
                                                                       : f * DistanceScale();
    out += "G91\n";
    // The minus sign belongs to the word and the same distance follows both, so Z ends where it
    // began and currentZ needs no update.
    for (const char *word : {"G1 Z", "G1 Z-"}) {
        out += word;
        AppendNumber(pierceLift, 2, out);
        out += " F";
        AppendNumber(feed, 2, out);
        out += " S";
        AppendS(power, out);
        out += '\n';
    }
    lastPower = power;
    out += "G1 S0\nG0\n";
    lastFeed = -1.0f;
    motionKind = 0;
    lastPower = 0.0f;
    if (!relativeMode)
        out += "G90\n";
    if (DisplayUnitIndex >= 2)
        out += "G20 \n";
}

void Protocol_Marlin::WriteJobPreamble(CutPlan *, int mode, QByteArray &out)
{
    if (DisplayUnitIndex > 1) {
        out += "G20\n";
        // Four decimals of an inch are steps of 0.00254 mm, three decimals of a millimetre 0.001
        // mm; fewer decimals in inches would be visibly coarse.
        coordDecimals = 4;
    } else {
        out += "G21\n";
        coordDecimals = 3;
    }
    // The user origin is an absolute target, so G90 has to be in force for the G0 below; the
    // switch to G91 comes after it.
    out += "G90\n";
    relativeMode = false;
    if (mode == 1) {
        out += "G0 X";
        AppendDistance(userOriginX, out);
        out += " Y";
        AppendDistance(userOriginY, out);
        out += " F";
        AppendFeed(rapidSpeed, out);
        out += '\n';
        lastFeed = rapidSpeed;
    }
    if (mode == 0 || mode == 1) {
        out += "G91\n";
        relativeMode = true;
    }
}

// Unlike the base version it compares power, not motionKind, so a new power between two cuts is
// written as well. With inline power, switching on writes nothing here, because the power travels
// in the move line; switching off still writes M05.
void Protocol_Marlin::WriteLaserState(bool on, QByteArray &out, bool force)
{
    if (on) {
        if (inlinePower)
            return;
        if (currentPower == lastPower && !force)
            return;
        // This form carries the power twice, as a percentage in P and scaled in S: 50 percent with
        // sScale 255 gives P50 and S127.5.
        if (snapMakerPower) {
            out += "M03 P";
            AppendNumber(currentPower, 1, out);
            out += ' ';
        } else {
            out += useM3 ? "M03 " : "M106 ";
            if (toolIndex != 0) {
                AppendTool(out, false);
                out += ' ';
            }
        }
        out += 'S';
        AppendNumber(currentPower / 100.0f * sScale, 3, out);
        out += '\n';
        lastPower = currentPower;
        return;
    }
    if (lastPower == 0.0f && !force)
        return;
    if (snapMakerPower || inlinePower)
        out += "M05";
    else
        out += useM3 ? "M05 " : "M106 S0 ";
    if (toolIndex != 0) {
        out += 'P';
        // Adds a single character, so toolIndex has to stay within 1 to 9.
        out += char('0' + toolIndex);
    }
    out += '\n';
    lastPower = 0.0f;
}

// M67 changes the analog output together with the next motion, so it has to stand before the move
// it is meant for. A repeated power writes nothing unless forced.
void Protocol_LinuxCNC::WriteLaserState(bool on, QByteArray &out, bool force)
{
    if (on) {
        if (currentPower != lastPower || force) {
            out += "M67 E0 Q";
            AppendNumber(currentPower / 100.0f * sScale, 1, out);
            out += '\n';
            lastPower = currentPower;
        }
    } else if (lastPower != 0.0f || force) {
        out += "M67 E0 Q0\n";
        lastPower = 0.0f;
    }
}

// Each line gets its own G0 or G1, even when the kind has not changed, and the Z arguments are
// ignored. The laser command is written only when the kind changes, so that test has to come
// before motionKind is stored.
void Protocol_CanCam::WriteMove(int kind, const Point2 &p, QByteArray &out, bool, float,
                                bool force)
{
    const double x = double(p.x) - originOffsetX;
    const double y = double(p.y) - originOffsetY;
    if (!force && Near(x, currentX, 0.01) && Near(y, currentY, 0.01))
        return;
    const double dx = relativeMode ? x - currentX : x;
    const double dy = relativeMode ? y - currentY : y;
    if (kind != motionKind)
        out += GetLaserCommand(kind == 1, false);
    out += kind == 0 ? "G0" : "G1";
    motionKind = kind;
    const float scale = DistanceScale();
    // Applies to each axis by itself: a relative move of 0.004 in X and 10 in Y writes only Y, and
    // the X distance stays pending in currentX.
    const float tol = relativeMode ? 0.005f : kCoordTol;
    if (std::fabs(relativeMode ? dx : x - currentX) >= tol || force) {
        out += xLetter;
        const double back = double(AppendNumber(float(dx) * scale * workspaceSign, coordDecimals, out))
            / double(scale * workspaceSign);
        currentX = relativeMode ? currentX + back : back;
    }
    if (std::fabs(relativeMode ? dy : y - currentY) >= tol || force) {
        out += rotaryLetter == 'Y' ? yLetter : rotaryLetter;
        const double back = double(AppendNumber(float(dy) * rotaryScale * scale * workspaceSign,
                                                coordDecimals, out))
            / double(scale * workspaceSign) / rotaryScale;
        currentY = relativeMode ? currentY + back : back;
    }
    if (kind == 1) {
        lastPower = currentPower;
        if (std::fabs(currentSpeed - lastFeed) > 0.01f || force) {
            out += 'F';
            AppendFeed(currentSpeed, out);
            lastFeed = currentSpeed;
        }
    }
    out += '\n';
}
