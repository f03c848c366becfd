#include "core/document/CutFieldIds.h"
#include "core/document/CutSetting.h"

// Floats compare by exact inequality, so a NaN always differs.

std::vector<int> SubLayer::DiffFieldIds(const SubLayer &a, const SubLayer &b)
{
    std::vector<int> ids;
    auto check = [&ids](bool differs, int id) {
        if (differs)
            ids.push_back(id);
    };
#define KX_DIFF(field, id) check(a.field != b.field, id)
    KX_DIFF(type, CutField_Type);
    KX_DIFF(minPower, CutField_MinPower);
    KX_DIFF(maxPower, CutField_MaxPower);
    KX_DIFF(minPower2, CutField_MinPower2);
    KX_DIFF(maxPower2, CutField_MaxPower2);
    KX_DIFF(speed, CutField_Speed);
    KX_DIFF(kerf, CutField_Kerf);
    KX_DIFF(zOffset, CutField_ZOffset);
    KX_DIFF(uOffset, CutField_UOffset);
    KX_DIFF(defaultSpeed, CutField_DefaultSpeed);
    KX_DIFF(defaultPower1, CutField_DefaultPower1);
    KX_DIFF(defaultPower2, CutField_DefaultPower2);
    KX_DIFF(enableLaser1, CutField_EnableLaser1);
    KX_DIFF(enableLaser2, CutField_EnableLaser2);
    KX_DIFF(runBlower, CutField_RunBlower);
    KX_DIFF(autoBlower, CutField_AutoBlower);
    KX_DIFF(overcut, CutField_Overcut);
    KX_DIFF(leadIn, CutField_LeadIn);
    KX_DIFF(leadOut, CutField_LeadOut);
    KX_DIFF(leadLength, CutField_LeadLength);
    KX_DIFF(leadAngle, CutField_LeadAngle);
    KX_DIFF(leadStyle, CutField_LeadStyle);
    KX_DIFF(numPasses, CutField_NumPasses);
    KX_DIFF(zPerPass, CutField_ZPerPass);
    KX_DIFF(anglePerPass, CutField_AnglePerPass);
    KX_DIFF(bidir, CutField_Bidir);
    KX_DIFF(crossHatch, CutField_CrossHatch);
    KX_DIFF(scanOpt, CutField_ScanOpt);
    KX_DIFF(interval, CutField_Interval);
    KX_DIFF(angle, CutField_Angle);
    KX_DIFF(autoRotate, CutField_AutoRotate);
    KX_DIFF(overscan, CutField_Overscan);
    KX_DIFF(overscanPercent, CutField_OverscanPercent);
    KX_DIFF(dotWidth, CutField_DotWidth);
    KX_DIFF(useDotCorrection, CutField_UseDotCorrection);
    KX_DIFF(isCleanup, CutField_Other);
    KX_DIFF(floodFill, CutField_FloodFill);
    KX_DIFF(frequency, CutField_Frequency);
    KX_DIFF(QPulseWidth, CutField_QPulseWidth);
    KX_DIFF(tabsEnabled, CutField_TabsEnabled);
#undef KX_DIFF

#define KX_OTHER(field) (a.field != b.field)
    const bool other = KX_OTHER(suboutput) || KX_OTHER(perforate) || KX_OTHER(perfLen)
        || KX_OTHER(perfSkip) || KX_OTHER(dotMode) || KX_OTHER(dotTime) || KX_OTHER(dotSpacing)
        || KX_OTHER(blowerSpeedOverride) || KX_OTHER(blowerSpeedPercent) || KX_OTHER(rampLength)
        || KX_OTHER(rampOuter) || KX_OTHER(startDelay) || KX_OTHER(endDelay)
        || KX_OTHER(throughPower) || KX_OTHER(throughPower2) || KX_OTHER(enableCutThroughStart)
        || KX_OTHER(enableCutThroughEnd) || KX_OTHER(overrideFrequency) || KX_OTHER(PPI)
        || KX_OTHER(enablePPI) || KX_OTHER(LaserOn_TC) || KX_OTHER(LaserOff_TC)
        || KX_OTHER(End_TC) || KX_OTHER(Polygon_TC) || KX_OTHER(JumpSpeed)
        || KX_OTHER(MinJumpDelay) || KX_OTHER(MaxJumpDelay) || KX_OTHER(JumpDistLimit)
        || KX_OTHER(wobbleStep) || KX_OTHER(wobbleSize) || KX_OTHER(wobbleEnable)
        || KX_OTHER(OverrideGalvoTimings) || KX_OTHER(subname) || KX_OTHER(forceConstantPower);
#undef KX_OTHER
    if (other)
        ids.insert(ids.begin(), CutField_Other);
    return ids;
}

std::vector<int> CutSetting::DiffFieldIds(const CutSetting &x) const
{
    std::vector<int> ids;
    auto check = [&ids](bool differs, int id) {
        if (differs)
            ids.push_back(id);
    };
    check(LinkPath != x.LinkPath, CutField_LinkPath);
    check(name != x.name, CutField_Name);
    check(tabsSummary != x.tabsSummary, CutField_TabsEnabled);
    check(manualTabs != x.manualTabs, CutField_ManualTabs);
    check(clearAllTabs, CutField_ClearAllTabs);
    check(tabSize != x.tabSize || tabCount != x.tabCount || tabCountMax != x.tabCountMax
              || limitMaxTabs != x.limitMaxTabs || tabSpacing != x.tabSpacing
              || skipInnerTabs != x.skipInnerTabs || tabsUseSpacing != x.tabsUseSpacing
              || tabCutPower != x.tabCutPower,
          CutField_TabGeometry);
    check(doOutput != x.doOutput, CutField_DoOutput);
    check(frame != x.frame, CutField_Frame);
    check(hide != x.hide, CutField_Hide);
    check(globalRepeat != x.globalRepeat, CutField_GlobalRepeat);
    check(negative != x.negative, CutField_Negative);
    check(passThrough != x.passThrough, CutField_PassThrough);
    check(ditherMode != x.ditherMode, CutField_DitherMode);
    check(dpi != x.dpi, CutField_Dpi);
    check(usePen != x.usePen, CutField_UsePen);

    bool other = cellsPerInch != x.cellsPerInch || halftoneAngle != x.halftoneAngle
        || linkDPItoInterval != x.linkDPItoInterval;
    if (subLayers.size() == x.subLayers.size()) {
        for (size_t i = 0; i < subLayers.size(); ++i) {
            const std::vector<int> sub = SubLayer::DiffFieldIds(subLayers[i], x.subLayers[i]);
            if (sub.empty())
                continue;
            if (sub.front() == CutField_Other) {
                other = true; // the rest of this sub-layer's ids are dropped
                continue;
            }
            ids.insert(ids.end(), sub.begin(), sub.end());
        }
    } else {
        ids.push_back(CutField_SubLayerCount);
        other = true;
    }
    if (cleanupPass != x.cleanupPass || other)
        ids.insert(ids.begin(), CutField_Other);
    return ids;
}
