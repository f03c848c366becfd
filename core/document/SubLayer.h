#pragma once

#include <QString>
#include <vector>

class QXmlStreamReader;

// Cut kinds of a sub-layer; a layer's kind is that of its first sub-layer.
enum CutType {
    CutType_Cut = 0,
    CutType_Scan = 1,
    CutType_Offset = 2,
    CutType_ScanCut = 3, // older files only
    CutType_Image = 4,
    CutType_Tool = 5,
};

// Settings of one pass over a layer's shapes. Members are named by their file keys; a new
// member also needs its row in the field table (CutSettingFields.cpp), which every file
// form and difference list walks.
struct SubLayer
{
    // Ids (CutFieldId) of the fields in which a and b differ; 46 first when a field
    // without an id of its own differs.
    static std::vector<int> DiffFieldIds(const SubLayer &a, const SubLayer &b);
    // Reads a "SubLayer" element into sub and returns its "index" attribute (0 when missing
    // or not a number); leaves the reader on the element's end.
    static int ReadXml(SubLayer &sub, QXmlStreamReader &reader);

    int type = CutType_Cut;
    bool suboutput = true;
    float minPower = 20.0f;
    float maxPower = 20.0f;
    float minPower2 = 20.0f;
    float maxPower2 = 20.0f;
    bool enableLaser1 = true;
    bool enableLaser2 = false;
    bool defaultPower1 = false;
    bool defaultPower2 = false;
    bool defaultSpeed = false;
    int frequency = 20000;
    bool overrideFrequency = false;
    float speed = 100.0f;
    float kerf = 0.0f;
    float zOffset = 0.0f;
    float uOffset = 0.0f;
    int numPasses = 1;
    float zPerPass = 0.0f;
    float startDelay = 0.0f;
    float endDelay = 0.0f;
    float throughPower = 0.0f;
    float throughPower2 = 0.0f;
    bool enableCutThroughStart = false;
    bool enableCutThroughEnd = false;
    bool perforate = false;
    float perfLen = 0.1f;
    float perfSkip = 0.1f;
    bool dotMode = false;
    float dotTime = 0.0f;
    float dotSpacing = 0.1f;
    int PPI = 200;
    bool enablePPI = false;
    bool runBlower = true;
    bool autoBlower = false;
    bool blowerSpeedOverride = false;
    float blowerSpeedPercent = 100.0f;
    float overcut = 0.0f;
    float rampLength = 0.0f;
    bool rampOuter = false;
    bool leadIn = false;
    bool leadOut = false;
    float leadLength = 0.0f;
    float leadAngle = 0.0f;   // positive outside the shape, negative inside
    int leadStyle = 1;        // 0 line, 1 arc
    bool bidir = true;
    bool crossHatch = false;
    bool floodFill = false;
    bool autoRotate = false;
    int scanOpt = 2;          // 0 individual, 1 byGroup, 2 mergeAll
    float interval = 0.1f;
    float angle = 0.0f;
    float anglePerPass = 0.0f;
    float accumulatedRotation = 0.0f; // added by CutSetting::AdvanceAutoRotation; not stored
    float dotWidth = 0.08f;
    bool useDotCorrection = false;
    bool isCleanup = false;
    bool overscan = true;
    float overscanPercent = 2.5f;
    float QPulseWidth = 200.0f;
    int LaserOn_TC = 100;
    int LaserOff_TC = 100;
    int End_TC = 100;
    int Polygon_TC = 100;
    float JumpSpeed = 4000.5f;
    int MinJumpDelay = 10;
    int MaxJumpDelay = 85;
    float JumpDistLimit = 10.0f;
    float wobbleStep = 0.05f;
    float wobbleSize = 0.1f;
    bool wobbleEnable = false;
    bool OverrideGalvoTimings = false;
    bool tabsEnabled = false;
    bool nesting = true;      // job builder's working flag; not stored
    QString subname;
    bool forceConstantPower = false;
};
