#pragma once

// Ids of the individually changeable fields of a layer setting, used by the single-field
// undo command and by difference lists. Ids marked "list only" occur only in differences.
enum CutFieldId {
    CutField_Type = 0,
    CutField_Name = 1,
    CutField_MinPower = 2,
    CutField_MaxPower = 3,
    CutField_DefaultPower1 = 4,
    CutField_MinPower2 = 5,
    CutField_MaxPower2 = 6,
    CutField_DefaultPower2 = 7,
    CutField_Speed = 8,
    CutField_DefaultSpeed = 9,
    CutField_Kerf = 10,
    CutField_ZOffset = 11,
    CutField_UOffset = 12,
    CutField_Overcut = 13,
    CutField_ScanOpt = 14,
    CutField_GlobalRepeat = 15,
    CutField_Frame = 16,
    CutField_DoOutput = 17,
    CutField_Hide = 18,
    CutField_RunBlower = 19,
    CutField_AutoBlower = 20,
    CutField_Bidir = 21,
    CutField_CrossHatch = 22,
    CutField_Overscan = 23,
    CutField_OverscanPercent = 24,
    CutField_DotWidth = 25,
    CutField_UseDotCorrection = 26,
    CutField_FloodFill = 28,
    CutField_EnableLaser1 = 29,
    CutField_EnableLaser2 = 30,
    CutField_NumPasses = 31,
    CutField_ZPerPass = 32,
    CutField_AnglePerPass = 33,
    CutField_AutoRotate = 34,
    CutField_Interval = 35,
    CutField_Angle = 36,
    CutField_Negative = 37,
    CutField_PassThrough = 38,
    CutField_DitherMode = 39,
    CutField_Dpi = 40,
    CutField_LeadIn = 41,
    CutField_LeadOut = 42,
    CutField_LeadAngle = 43,
    CutField_LeadLength = 44,
    CutField_LeadStyle = 45,
    CutField_Other = 46,          // list only: a field without an id of its own, or "isCleanup"
    CutField_ManualTabs = 47,     // list only
    CutField_TabGeometry = 48,    // list only
    CutField_ClearAllTabs = 49,   // list only
    CutField_TabsEnabled = 50,    // list only
    CutField_UsePen = 51,
    CutField_Frequency = 52,
    CutField_QPulseWidth = 53,
    CutField_LinkPath = 54,
    CutField_SubLayerCount = 55,  // list only
};
