/*
 * Moves a machine's motion limits between a MotionSimParams and the "Sim_" keys of a device
 * profile. One table pairs each plain number's key with its member and the rule a loaded value
 * must meet; loading, saving and comparing all walk it, so a number added there takes part in all
 * three. The fast white scan and the planner's block count are handled beside those loops.
 */
#include "jobs/MotionSimParams.h"

#include "core/device/DeviceProfile.h"

#include <cmath>

namespace {

enum class Rule { Positive, NonNegative };

struct FloatKey
{
    const char *key;
    float MotionSimParams::*member;
    Rule rule;
};

// Read and written in this order; the flag "Sim_FastWhiteScan" stands between the last two.
const FloatKey kFloatKeys[] = {
    {"Sim_MaxSpeedX", &MotionSimParams::maxSpeedX, Rule::Positive},
    {"Sim_MaxSpeedY", &MotionSimParams::maxSpeedY, Rule::Positive},
    {"Sim_MaxAccelX", &MotionSimParams::maxAccelX, Rule::Positive},
    {"Sim_MaxAccelY", &MotionSimParams::maxAccelY, Rule::Positive},
    {"Sim_ScanAccelX", &MotionSimParams::scanAccelX, Rule::Positive},
    {"Sim_ScanAccelY", &MotionSimParams::scanAccelY, Rule::Positive},
    {"Sim_RapidSpeed", &MotionSimParams::rapidSpeed, Rule::Positive},
    {"Sim_CornerTolerance", &MotionSimParams::cornerTolerance, Rule::NonNegative},
    {"Sim_GlobalFactor", &MotionSimParams::globalFactor, Rule::Positive},
    {"Sim_SpeedFactor", &MotionSimParams::speedFactor, Rule::Positive},
    {"Sim_MinCornerSpeed", &MotionSimParams::minCornerSpeed, Rule::NonNegative},
};
// Outside the table, because SameShownValues compares whatever the table holds.
const FloatKey kFastWhiteSpeedKey = {"Sim_FastWhiteScanSpeed",
                                     &MotionSimParams::fastWhiteScanSpeed, Rule::NonNegative};
const char kFastWhiteKey[] = "Sim_FastWhiteScan";
const char kPlannerBlocksKey[] = "Sim_PlannerBlocks";
// More than any controller plans over.
constexpr int kMaxPlannerBlocks = 100000;

// NaN and infinity fail under either rule. Zero passes only as NonNegative: a corner tolerance of
// 0 is loaded, a speed of 0 is not.
bool Usable(float v, Rule rule)
{
    return std::isfinite(v) && (rule == Rule::Positive ? v > 0.0f : v >= 0.0f);
}

void LoadFloat(const DeviceProfile &p, const FloatKey &k, MotionSimParams &r)
{
    float v = 0.0f;
    if (p.GetFloat(k.key, v) && Usable(v, k.rule))
        r.*k.member = v;
}

} // namespace

// The corner settings, the factors, the fast white scan speed and the planner blocks keep the
// values they had.
void MotionSimParams::SetGalvoDefaults()
{
    maxSpeedX = maxSpeedY = 7000.0f;
    maxAccelX = maxAccelY = scanAccelX = scanAccelY = 1500000.0f;
    rapidSpeed = 7000.0f;
    fastWhiteScan = true;
}

// Nothing is reset first, so values set earlier, such as the galvo defaults, remain wherever the
// profile has no usable key.
void MotionSimParams::LoadFromDevice(const DeviceProfile *profile)
{
    if (!profile)
        return;
    for (const FloatKey &k : kFloatKeys)
        LoadFloat(*profile, k, *this);
    bool flag = false;
    if (profile->GetBool(kFastWhiteKey, flag))
        fastWhiteScan = flag;
    LoadFloat(*profile, kFastWhiteSpeedKey, *this);
    int blocks = 0;
    if (profile->GetInt(kPlannerBlocksKey, blocks) && blocks > 0 && blocks <= kMaxPlannerBlocks)
        plannerBlocks = blocks;
}

void MotionSimParams::SaveToDevice(DeviceProfile *profile) const
{
    if (!profile)
        return;
    for (const FloatKey &k : kFloatKeys)
        profile->SetFloat(k.key, this->*k.member);
    SaveWhiteScanToDevice(profile);
    // An unknown count is not written, so a count already in the profile stays there.
    if (plannerBlocks > 0)
        profile->SetInt(kPlannerBlocksKey, plannerBlocks);
}

void MotionSimParams::SaveWhiteScanToDevice(DeviceProfile *profile) const
{
    if (!profile)
        return;
    profile->SetBool(kFastWhiteKey, fastWhiteScan);
    profile->SetFloat(kFastWhiteSpeedKey.key, this->*kFastWhiteSpeedKey.member);
}

// Tied to the table's order: an entry put in front of these four would change what is asked.
bool MotionSimParams::LimitsStoredIn(const DeviceProfile &profile)
{
    // The first four keys: the axis speeds and accelerations.
    for (size_t i = 0; i < 4; ++i) {
        float v = 0.0f;
        if (profile.GetFloat(kFloatKeys[i].key, v))
            return true;
    }
    return false;
}

bool MotionSimParams::SameShownValues(const MotionSimParams &other) const
{
    // Compared exactly, with no tolerance.
    for (const FloatKey &k : kFloatKeys)
        if (this->*k.member != other.*k.member)
            return false;
    return true;
}
