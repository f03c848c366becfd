#pragma once

#include <QString>

class QJsonObject;
class QXmlStreamReader;
class QXmlStreamWriter;

// A project's job-ordering and job-origin options, saved under "UIPrefs". A new record
// takes its values from the preferences.
struct OptimizationSettings
{
    int byLayer = 0;            // "Optimize_ByLayer"
    int byGroup = -1;           // "Optimize_ByGroup"
    int byPriority = 1;         // "Optimize_ByPriority"
    int whichDirection = 0;     // "Optimize_WhichDirection"
    bool innerToOuter = true;   // "Optimize_InnerToOuter"
    bool byDirection = false;   // "Optimize_ByDirection"
    bool reduceTravel = true;   // "Optimize_ReduceTravel"
    bool hideBacklash = false;  // "Optimize_HideBacklash"
    bool reduceDirChanges = false; // "Optimize_ReduceDirChanges"
    bool chooseCorners = false; // "Optimize_ChooseCorners"
    bool allowReverse = true;   // "Optimize_AllowReverse"
    bool removeOverlaps = false; // "Optimize_RemoveOverlaps"
    bool optimalEntryPoint = false; // "Optimize_OptimalEntryPoint"
    float overlapDist = 0.025f; // "Optimize_OverlapDist"
    bool cutSelected = false;   // "Optimize_CutSelected"
    bool useSelectedOrigin = false; // "Optimize_UseSelectedOrigin"
    int cutOrigin = 2;          // "CutOrigin"
    int alignH = 2;             // "AlignH"
    int alignV = 2;             // "AlignV"

    void FromPrefs();
    void CopyFrom(const OptimizationSettings &other);
    bool operator==(const OptimizationSettings &other) const;
    bool operator!=(const OptimizationSettings &other) const { return !(*this == other); }
    void SetCutOrigin(int value);
    int CutOrigin() const { return cutOrigin; }
    void SetValueA(int value);
    int ValueA() const { return alignH; }
    void SetValueB(int value);
    int ValueB() const { return alignV; }
    // Selection flags in effect: the preference or the record's own field.
    void SetOrderFlagA(bool on);
    bool OrderFlagA() const;
    void SetOrderFlagB(bool on);
    bool OrderFlagB() const;

    bool WriteXml(QXmlStreamWriter &writer) const;
    bool ReadXml(QXmlStreamReader &reader);
    bool WriteJson(QJsonObject &obj) const;
    // The three job-origin keys always apply: 0 when missing or not a number.
    bool ReadJson(const QJsonObject &obj);
};

// A project's material-feeder options, saved under "AutoFeedPrefs".
struct AutoFeedSettings
{
    bool enable = false;         // "Feeder_Enable"
    bool feedFirst = false;      // "Feeder_FeedFirst"
    bool feedPause = false;      // "Feeder_FeedPause"
    bool feedDelay = false;      // "Feeder_FeedDelay"
    int distanceType = 0;        // "Feeder_DistanceType": 0 job height, 1 Y length, 2 manual
    float manualDistance = 0.0f; // "Feeder_ManualDistance"
    float distanceAdjust = 0.0f; // "Feeder_DistanceAdjust"
    int repeatCount = 1;         // "Feeder_RepeatCount"

    bool operator==(const AutoFeedSettings &other) const;
    bool operator!=(const AutoFeedSettings &other) const { return !(*this == other); }
    // False when the type holds no known value (only the four flags are written then).
    bool WriteXml(QXmlStreamWriter &writer) const;
    // False when a distance type text is unknown: the type becomes 2 and the keys after it
    // are not read.
    bool ReadXml(QXmlStreamReader &reader);
    bool WriteJson(QJsonObject &obj) const;
    // False, type 2 and the last three keys unread, when the type is missing or unknown.
    bool ReadJson(const QJsonObject &obj);
};

// "JOB_HEIGHT", "Y_LENGTH", "MANUAL", found anywhere in the text; false (type 2) otherwise.
bool ParseFeederDistanceType(const QString &text, int &type);
