/*
 * Stores, reads, compares and copies two records of project settings, optimization and auto-feed,
 * in XML and in JSON. The optimization record is tied to the global preferences: its setters write
 * through to them, and its two selection flags count as set when either the record or the
 * preference says so. Reading a project can therefore change the user's preferences. Shared key
 * tables drive comparison, writing and reading, which keeps both formats on the same names.
 * Auto-feed touches no preferences, but stores its distance type as text, and an unknown text
 * makes the read fail.
 */
#include "core/document/ProjectSettings.h"

#include "core/base/JsonRead.h"
#include "core/document/XmlValues.h"
#include "core/prefs/Prefs.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

// Gives false when there are no preferences, so callers, which OR it with a record's own flag,
// fall back on that flag.
bool PrefCutSelected()
{
    const Prefs *p = Prefs::Singleton();
    return p && p->Optimize_CutSelected;
}

bool PrefUseSelectedOrigin()
{
    const Prefs *p = Prefs::Singleton();
    return p && p->Optimize_UseSelectedOrigin;
}

// Bool and int keys of the record in reading order, after the selection and origin keys.
struct IntKey
{
    const char *key;
    int OptimizationSettings::*member;
};
struct BoolKey
{
    const char *key;
    bool OptimizationSettings::*member;
};
// Each entry ties a stored key to a field through a member pointer, and operator== and the four
// read and write methods loop over the table. A field added here is compared and stored without
// further code, but FromPrefs lists its fields by hand and needs its own line. Renaming a key
// leaves the value in existing files unread.
const IntKey kOrderKeys[] = {
    {"Optimize_ByLayer", &OptimizationSettings::byLayer},
    {"Optimize_ByGroup", &OptimizationSettings::byGroup},
    {"Optimize_ByPriority", &OptimizationSettings::byPriority},
    {"Optimize_WhichDirection", &OptimizationSettings::whichDirection},
};
const BoolKey kFlagKeys[] = {
    {"Optimize_InnerToOuter", &OptimizationSettings::innerToOuter},
    {"Optimize_ByDirection", &OptimizationSettings::byDirection},
    {"Optimize_ReduceTravel", &OptimizationSettings::reduceTravel},
    {"Optimize_HideBacklash", &OptimizationSettings::hideBacklash},
    {"Optimize_ReduceDirChanges", &OptimizationSettings::reduceDirChanges},
    {"Optimize_ChooseCorners", &OptimizationSettings::chooseCorners},
    {"Optimize_AllowReverse", &OptimizationSettings::allowReverse},
    {"Optimize_RemoveOverlaps", &OptimizationSettings::removeOverlaps},
    {"Optimize_OptimalEntryPoint", &OptimizationSettings::optimalEntryPoint},
};

// The comparison is exact, without tolerance, so a record whose distance is NaN counts as
// different even from its own copy.
bool SameFloat(float a, float b)
{
    return a == b; // NaN never equal
}

} // namespace

void OptimizationSettings::FromPrefs()
{
    // Without preferences the fields keep what they held. The values are copied once, while
    // OrderFlagA and OrderFlagB look their preference up again on each call.
    Prefs *p = Prefs::Singleton();
    if (!p)
        return;
    byLayer = p->Optimize_ByLayer;
    byGroup = p->Optimize_ByGroup;
    byPriority = p->Optimize_ByPriority;
    whichDirection = p->Optimize_WhichDirection;
    innerToOuter = p->Optimize_InnerToOuter;
    byDirection = p->Optimize_ByDirection;
    reduceTravel = p->Optimize_ReduceTravel;
    hideBacklash = p->Optimize_HideBacklash;
    reduceDirChanges = p->Optimize_ReduceDirChanges;
    chooseCorners = p->Optimize_ChooseCorners;
    allowReverse = p->Optimize_AllowReverse;
    removeOverlaps = p->Optimize_RemoveOverlaps;
    optimalEntryPoint = p->Optimize_OptimalEntryPoint;
    overlapDist = p->Optimize_OverlapDist;
    cutSelected = p->Optimize_CutSelected;
    useSelectedOrigin = p->Optimize_UseSelectedOrigin;
    cutOrigin = p->CutOrigin();
    alignH = p->AlignH();
    alignV = p->AlignV();
}

void OptimizationSettings::CopyFrom(const OptimizationSettings &other)
{
    *this = other;
    // Overwrites the flags just assigned: with the preference on and other.cutSelected false, the
    // copy ends up true.
    cutSelected = PrefCutSelected() || other.cutSelected;
    useSelectedOrigin = PrefUseSelectedOrigin() || other.useSelectedOrigin;
}

bool OptimizationSettings::operator==(const OptimizationSettings &o) const
{
    // Compares this record with what CopyFrom(o) would make of o, so that a fresh copy matches its
    // source. The sides are not treated alike: with the preference on, true here matches false in
    // o, but false here does not match true in o.
    if (cutSelected != (PrefCutSelected() || o.cutSelected)
        || useSelectedOrigin != (PrefUseSelectedOrigin() || o.useSelectedOrigin))
        return false;
    for (const IntKey &k : kOrderKeys) {
        if (this->*k.member != o.*k.member)
            return false;
    }
    for (const BoolKey &k : kFlagKeys) {
        if (this->*k.member != o.*k.member)
            return false;
    }
    return SameFloat(overlapDist, o.overlapDist) && cutOrigin == o.cutOrigin
           && alignH == o.alignH && alignV == o.alignV;
}

// Sets the record and, when there are any, the preferences. Both readers go through this setter,
// so opening a project can also move the user's own origin setting. The value is not range
// checked.
void OptimizationSettings::SetCutOrigin(int value)
{
    cutOrigin = value;
    if (Prefs *p = Prefs::Singleton())
        p->SetCutOrigin(value);
}

// This is the setter of alignH, and SetValueB that of alignV; the readers rely on this pairing.
void OptimizationSettings::SetValueA(int value)
{
    alignH = value;
    if (Prefs *p = Prefs::Singleton())
        p->SetAlignH(value);
}

void OptimizationSettings::SetValueB(int value)
{
    alignV = value;
    if (Prefs *p = Prefs::Singleton())
        p->SetAlignV(value);
}

// The preference has to be written too, above all when switching off: OrderFlagA is true while
// either side is set, so clearing the field alone would change nothing for a user who has the
// preference on.
void OptimizationSettings::SetOrderFlagA(bool on)
{
    cutSelected = on;
    if (Prefs *p = Prefs::Singleton())
        p->Optimize_CutSelected = on;
}

bool OptimizationSettings::OrderFlagA() const
{
    return PrefCutSelected() || cutSelected;
}

void OptimizationSettings::SetOrderFlagB(bool on)
{
    useSelectedOrigin = on;
    if (Prefs *p = Prefs::Singleton())
        p->Optimize_UseSelectedOrigin = on;
}

bool OptimizationSettings::OrderFlagB() const
{
    return PrefUseSelectedOrigin() || useSelectedOrigin;
}

bool OptimizationSettings::WriteXml(QXmlStreamWriter &w) const
{
    // The selection flags and the job origin go into the file only when the preferences ask for
    // it, and not at all without preferences. The flags are written as the record holds them, not
    // as OrderFlagA and OrderFlagB report them.
    const Prefs *p = Prefs::Singleton();
    if (p && p->SaveSelectionPrefsToProject) {
        XmlWriteValueBool(w, QStringLiteral("Optimize_CutSelected"), cutSelected);
        XmlWriteValueBool(w, QStringLiteral("Optimize_UseSelectedOrigin"), useSelectedOrigin);
    }
    if (p && p->SaveJobOriginPrefsToProject) {
        XmlWriteValueInt(w, QStringLiteral("CutOrigin"), cutOrigin);
        XmlWriteValueInt(w, QStringLiteral("AlignH"), alignH);
        XmlWriteValueInt(w, QStringLiteral("AlignV"), alignV);
    }
    for (const IntKey &k : kOrderKeys)
        XmlWriteValueInt(w, QLatin1String(k.key), this->*k.member);
    for (const BoolKey &k : kFlagKeys)
        XmlWriteValueBool(w, QLatin1String(k.key), this->*k.member);
    XmlWriteValueFloat(w, QStringLiteral("Optimize_OverlapDist"), overlapDist, 6);
    return true;
}

bool OptimizationSettings::ReadXml(QXmlStreamReader &reader)
{
    XmlForEachChild(reader, [this](QXmlStreamReader &r) {
        const QStringRef name = r.name();
        if (name == QLatin1String("Optimize_CutSelected")) {
            XmlReadValueBool(r, cutSelected);
        } else if (name == QLatin1String("Optimize_UseSelectedOrigin")) {
            XmlReadValueBool(r, useSelectedOrigin);
        } else if (name == QLatin1String("CutOrigin") || name == QLatin1String("AlignH")
                   || name == QLatin1String("AlignV")) {
            // Read into a local because the setters must see the value; reading straight into the
            // field would leave the preferences behind. An element that is absent changes neither.
            int v = 0;
            XmlReadValueInt(r, v);
            if (name == QLatin1String("CutOrigin"))
                SetCutOrigin(v);
            else if (name == QLatin1String("AlignH"))
                SetValueA(v);
            else
                SetValueB(v);
        } else if (name == QLatin1String("Optimize_OverlapDist")) {
            XmlReadValueFloat(r, overlapDist);
        } else {
            // A name found in neither table changes no field, so unknown elements do not fail the
            // read.
            for (const IntKey &k : kOrderKeys) {
                if (name == QLatin1String(k.key))
                    XmlReadValueInt(r, this->*k.member);
            }
            for (const BoolKey &k : kFlagKeys) {
                if (name == QLatin1String(k.key))
                    XmlReadValueBool(r, this->*k.member);
            }
        }
    });
    return true;
}

bool OptimizationSettings::WriteJson(QJsonObject &obj) const
{
    const Prefs *p = Prefs::Singleton();
    if (p && p->SaveSelectionPrefsToProject) {
        obj.insert(QStringLiteral("Optimize_CutSelected"), cutSelected);
        obj.insert(QStringLiteral("Optimize_UseSelectedOrigin"), useSelectedOrigin);
    }
    if (p && p->SaveJobOriginPrefsToProject) {
        obj.insert(QStringLiteral("CutOrigin"), cutOrigin);
        obj.insert(QStringLiteral("AlignH"), alignH);
        obj.insert(QStringLiteral("AlignV"), alignV);
    }
    for (const IntKey &k : kOrderKeys)
        obj.insert(QLatin1String(k.key), this->*k.member);
    for (const BoolKey &k : kFlagKeys)
        obj.insert(QLatin1String(k.key), this->*k.member);
    obj.insert(QStringLiteral("Optimize_OverlapDist"), double(overlapDist));
    return true;
}

bool OptimizationSettings::ReadJson(const QJsonObject &obj)
{
    JsonReadBool(obj, QStringLiteral("Optimize_CutSelected"), cutSelected);
    JsonReadBool(obj, QStringLiteral("Optimize_UseSelectedOrigin"), useSelectedOrigin);
    // Unlike in ReadXml, a key without a readable value is not passed over: it yields 0, and the
    // setters then put 0 in the record and in the preferences.
    const auto origin = [&obj](const char *key) {
        int v = 0;
        if (!JsonReadInt(obj, QLatin1String(key), v))
            v = 0;
        return v;
    };
    SetCutOrigin(origin("CutOrigin"));
    SetValueA(origin("AlignH"));
    SetValueB(origin("AlignV"));
    for (const IntKey &k : kOrderKeys)
        JsonReadInt(obj, QLatin1String(k.key), this->*k.member);
    for (const BoolKey &k : kFlagKeys)
        JsonReadBool(obj, QLatin1String(k.key), this->*k.member);
    JsonReadFloat(obj, QStringLiteral("Optimize_OverlapDist"), overlapDist);
    return true;
}

// --- auto-feed -------------------------------------------------------------------------------

bool ParseFeederDistanceType(const QString &text, int &type)
{
    // The words are searched for inside the text, not matched whole, so a longer text such as
    // "FEED_Y_LENGTH" gives 1. If several words occur, the first test that hits decides.
    if (text.contains(QLatin1String("JOB_HEIGHT"))) {
        type = 0;
        return true;
    }
    if (text.contains(QLatin1String("Y_LENGTH"))) {
        type = 1;
        return true;
    }
    // The type is set before the text is known to be valid: an empty or unknown text leaves 2 in
    // type and returns false, so callers must go by the result.
    type = 2;
    return text.contains(QLatin1String("MANUAL"));
}

// Project::WriteXml compares against a default record and leaves the whole element out when they
// are equal. A new field must be added here too, or a change to it alone would not be saved.
bool AutoFeedSettings::operator==(const AutoFeedSettings &o) const
{
    return enable == o.enable && feedFirst == o.feedFirst && feedPause == o.feedPause
           && feedDelay == o.feedDelay && distanceType == o.distanceType
           && SameFloat(manualDistance, o.manualDistance)
           && SameFloat(distanceAdjust, o.distanceAdjust) && repeatCount == o.repeatCount;
}

bool AutoFeedSettings::WriteXml(QXmlStreamWriter &w) const
{
    XmlWriteValueBool(w, QStringLiteral("Feeder_Enable"), enable);
    XmlWriteValueBool(w, QStringLiteral("Feeder_FeedFirst"), feedFirst);
    XmlWriteValueBool(w, QStringLiteral("Feeder_FeedPause"), feedPause);
    XmlWriteValueBool(w, QStringLiteral("Feeder_FeedDelay"), feedDelay);
    static const char *const kTypes[] = {"JOB_HEIGHT", "Y_LENGTH", "MANUAL"};
    // The table is indexed by the numbers ParseFeederDistanceType returns, so its order must not
    // change. The check has to come before the lookup: for -1 or 3 the result is false, with the
    // four flags already written and the rest left out.
    if (distanceType < 0 || distanceType > 2)
        return false;
    XmlWriteValue(w, QStringLiteral("Feeder_DistanceType"), QLatin1String(kTypes[distanceType]));
    XmlWriteValueFloat(w, QStringLiteral("Feeder_ManualDistance"), manualDistance, 6);
    XmlWriteValueFloat(w, QStringLiteral("Feeder_DistanceAdjust"), distanceAdjust, 6);
    XmlWriteValueInt(w, QStringLiteral("Feeder_RepeatCount"), repeatCount);
    return true;
}

bool AutoFeedSettings::WriteJson(QJsonObject &obj) const
{
    obj.insert(QStringLiteral("Feeder_Enable"), enable);
    obj.insert(QStringLiteral("Feeder_FeedFirst"), feedFirst);
    obj.insert(QStringLiteral("Feeder_FeedPause"), feedPause);
    obj.insert(QStringLiteral("Feeder_FeedDelay"), feedDelay);
    static const char *const kTypes[] = {"JOB_HEIGHT", "Y_LENGTH", "MANUAL"};
    if (distanceType < 0 || distanceType > 2)
        return false;
    obj.insert(QStringLiteral("Feeder_DistanceType"), QLatin1String(kTypes[distanceType]));
    obj.insert(QStringLiteral("Feeder_ManualDistance"), double(manualDistance));
    obj.insert(QStringLiteral("Feeder_DistanceAdjust"), double(distanceAdjust));
    obj.insert(QStringLiteral("Feeder_RepeatCount"), repeatCount);
    return true;
}

bool AutoFeedSettings::ReadJson(const QJsonObject &obj)
{
    JsonReadBool(obj, QStringLiteral("Feeder_Enable"), enable);
    JsonReadBool(obj, QStringLiteral("Feeder_FeedFirst"), feedFirst);
    JsonReadBool(obj, QStringLiteral("Feeder_FeedPause"), feedPause);
    JsonReadBool(obj, QStringLiteral("Feeder_FeedDelay"), feedDelay);
    QString text;
    JsonReadString(obj, QStringLiteral("Feeder_DistanceType"), text);
    // An empty or unknown text ends the read halfway: the flags are already taken over and the
    // type is 2, while the distances and the repeat count keep their earlier values.
    if (!ParseFeederDistanceType(text, distanceType))
        return false;
    JsonReadFloat(obj, QStringLiteral("Feeder_ManualDistance"), manualDistance);
    JsonReadFloat(obj, QStringLiteral("Feeder_DistanceAdjust"), distanceAdjust);
    JsonReadInt(obj, QStringLiteral("Feeder_RepeatCount"), repeatCount);
    return true;
}

bool AutoFeedSettings::ReadXml(QXmlStreamReader &reader)
{
    // The callback returns nothing, so this flag makes it ignore the children that follow a bad
    // distance type. It changes only when such an element is met, so a record without one reads
    // successfully, unlike in ReadJson.
    bool ok = true;
    XmlForEachChild(reader, [this, &ok](QXmlStreamReader &r) {
        if (!ok)
            return;
        const QStringRef name = r.name();
        if (name == QLatin1String("Feeder_Enable"))
            XmlReadValueBool(r, enable);
        else if (name == QLatin1String("Feeder_FeedFirst"))
            XmlReadValueBool(r, feedFirst);
        else if (name == QLatin1String("Feeder_FeedPause"))
            XmlReadValueBool(r, feedPause);
        else if (name == QLatin1String("Feeder_FeedDelay"))
            XmlReadValueBool(r, feedDelay);
        else if (name == QLatin1String("Feeder_DistanceType")) {
            QString text;
            XmlReadValueString(r, text);
            ok = ParseFeederDistanceType(text, distanceType);
        } else if (name == QLatin1String("Feeder_ManualDistance"))
            XmlReadValueFloat(r, manualDistance);
        else if (name == QLatin1String("Feeder_DistanceAdjust"))
            XmlReadValueFloat(r, distanceAdjust);
        else if (name == QLatin1String("Feeder_RepeatCount"))
            XmlReadValueInt(r, repeatCount);
    });
    return ok;
}
