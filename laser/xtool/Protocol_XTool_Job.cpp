// xTool job text: the shared G-code body between the xTool prologue and finish text.
#include "laser/xtool/Protocol_XTool.h"

#include "core/base/DisplayUnits.h"
#include "core/device/DeviceProfile.h"

bool Protocol_XTool::GenerateCuts(CutPlan *plan, const JobOptions &options, QByteArray &out,
                                  bool forFile)
{
    // On failure M18 is not added and out may already hold part of a job, so callers have to check
    // the result.
    if (!Protocol_GCode::GenerateCuts(plan, options, out, forFile))
        return false;
    out += "M18\n";
    return true;
}

void Protocol_XTool::WritePrologue(int mode, QByteArray &out)
{
    out += "M9 S0 N0\nM101\nM17 S1\nM106 S0\nM3 S0\n";
    motionKind = 0;
    out += "G0 F3000\n";
    AppendUnits(out, '\n');
    // Mode 0 works relative to where the head stands. Mode 1 homes, goes to the user origin and
    // continues relative from there; mode 2 homes and stays absolute. relativeMode has to change
    // together with the G90 or G91 in the text.
    if (mode == 0) {
        out += "G91\n";
        relativeMode = true;
    } else if (mode == 1) {
        out += "M28\nG90\nG0 X";
        AppendDistance(userOriginX, out);
        out += " Y";
        AppendDistance(userOriginY, out);
        out += "\nG91\n";
        relativeMode = true;
    } else if (mode == 2) {
        out += "M28\nG90\n";
        relativeMode = false;
    }
}

void Protocol_XTool::WriteJobPreamble(CutPlan *, int mode, QByteArray &out)
{
    WritePrologue(mode, out);
}

QByteArray Protocol_XTool::GetFinishCommands(int mode)
{
    QByteArray out = "G1 S0\n";
    out += GetLaserCommand(false, false);
    bool enableZ = false;
    if (profile)
        profile->GetBool("EnableZ", enableZ);
    if (enableZ && mode != 2)
        WriteZMove(0.0f, out);
    if (mode == 0) {
        out += "; return to starting pos\nG0 X";
        // The job ran relative to its start, so the negated position leads back: from X 30 the
        // move is -30. The second axis uses the rotary letter and scale.
        AppendDistance(float(-currentX), out);
        out += rotaryLetter;
        AppendDistance(float(-currentY) * rotaryScale, out);
        out += '\n';
    } else if (mode == 1 || mode == 2) {
        // Mode 1 ran in G91, and the finish point is an absolute position.
        out += "G90\n";
        if (returnToFinish) {
            out += "; return to user-defined finish pos\nG0 X";
            AppendDistance(finishX, out);
            out += " Y";
            AppendDistance(finishY, out);
            out += '\n';
        }
    }
    return out;
}
