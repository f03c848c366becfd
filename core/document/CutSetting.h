#pragma once

#include "core/document/LayerInfo.h"
#include "core/document/SubLayer.h"

#include <QString>
#include <vector>

class QJsonObject;
class QStringList;
class QXmlStreamReader;
class QXmlStreamWriter;
class CutLibraryEntry;

// Abstract base of layer settings: the writers and the queries on the cut kinds.
class CutBase
{
public:
    virtual ~CutBase() = default;
    virtual void WriteJson(QJsonObject &obj, bool includeHide) const = 0;
    virtual void WriteXml(QXmlStreamWriter &writer) const = 0;
    virtual bool IsTool() const { return false; }
    virtual bool HasFill() const { return false; }
    virtual bool HasScan() const { return false; }
    virtual bool HasOffsetFill() const { return false; }
    virtual bool HasCut() const { return false; }
    virtual bool IsImage() const { return false; }
};

// Image modes of an image layer ("ditherMode").
enum DitherMode {
    Dither_Threshold = 0, Dither_Ordered, Dither_Atkinson, Dither_Dithered, Dither_Stucki,
    Dither_Jarvis, Dither_Newsprint, Dither_Halftone, Dither_Sketch, Dither_Grayscale,
    Dither_3DSlice, Dither_DotMode, Dither_Hacktone, Dither_Count
};

// One layer's settings: values for the whole layer and its passes (sub-layers), the first
// of which always exists and gives the layer its kind. Members are named by their file keys;
// the stored ones have their rows in the field table (CutSettingFields.cpp).
class CutSetting : public CutBase
{
public:
    // The tab rules with which a layer's automatic tabs were last generated.
    struct TabSnapshot
    {
        bool tabsEnabled = false;
        bool manualTabs = true;
        float tabSize = 0.5f;
        bool tabsUseSpacing = true;
        int tabCount = -1;
        int tabCountMax = -1;
        bool limitMaxTabs = false;
        float tabSpacing = 50.0f;
        bool skipInnerTabs = false;
        float tabCutPower = 0.0f;
    };

    CutSetting();
    // A copy starts as a new setting, then takes the other's values, name, layer record
    // (a private copy when the other owns its record) and priority.
    CutSetting(const CutSetting &other);
    CutSetting &operator=(const CutSetting &other) { Assign(other); return *this; }
    ~CutSetting() override;

    // As the copy constructor, in place; use count, sub-layer number, linked entry, tab
    // snapshot and changed flag are kept.
    void Assign(const CutSetting &other);
    // Copies the values of other; subIndex -1 copies all sub-layers, a valid index only that
    // one, an index past the end gives one default sub-layer. Name, layer record, priority,
    // use count and bookkeeping flags stay.
    void CopyFrom(const CutSetting &other, int subIndex);
    // A single-pass copy holding sub-layer subIndex; owned by the caller.
    CutSetting *Clone(int subIndex) const;
    // Back to the values of a new setting; name, layer record, use count, links, sub-layer
    // number, clear-all-tabs request and changed flag stay.
    void ResetToDefaults();

    // Points to another layer record, deleting the current one when this setting owns it.
    void SetLayer(LayerInfo *info);

    SubLayer &Primary() { return subLayers.front(); }
    const SubLayer &Primary() const { return subLayers.front(); }
    SubLayer PrimaryCopy() const { return subLayers.front(); }
    std::vector<SubLayer>::iterator SubLayersBegin() { return subLayers.begin(); }
    std::vector<SubLayer>::iterator SubLayersEnd() { return subLayers.end(); }
    void AppendSubLayer(const SubLayer &sub) { subLayers.push_back(sub); }

    bool IsTool() const override { return Primary().type == CutType_Tool; }
    bool IsImage() const override { return Primary().type == CutType_Image; }
    bool HasFill() const override;
    bool HasScan() const override;
    bool HasOffsetFill() const override;
    bool HasCut() const override;

    // File name of the primary kind; empty for Scan+Cut and unknown kinds.
    QString TypeName() const;

    void SetTabsEnabled(bool on);
    bool HasTabsEnabled() const;
    bool UpdateTabsEnabled();
    // Records the live tab rules as the snapshot; the layer's shapes then regenerate tabs.
    void CommitTabSettings(bool force);

    // Ids (CutFieldId) of the fields in which this setting and other differ, plus 49 when
    // this one carries the clear-all-tabs request; empty when equal in every compared field.
    std::vector<int> DiffFieldIds(const CutSetting &other) const;

    bool HasAutoRotatingFill() const;
    bool AdvanceAutoRotation();
    void ApplySimpleMode();

    // Same operations under the names the shape code uses.
    bool IsToolLayer() const { return IsTool(); }
    bool AnyTabsEnabled() const { return HasTabsEnabled(); }
    bool HasCutSubLayer() const { return HasCut(); }
    void SnapshotTabRules(bool enabled) { CommitTabSettings(enabled); }
    void ResetTabRulesSnapshot();

    // JSON form: the layer's members with the primary's in the same object, further
    // sub-layers in "SubLayers". A set hide flag is always written (includeHide is kept for
    // the callers); a tool layer also writes its frame flag and priority, and reads them back.
    void WriteJson(QJsonObject &obj, bool includeHide) const override;
    static void WriteJsonSubLayer(const SubLayer &sub, QJsonObject &obj, int index);
    // With a target, reads into it; without, into the table entry named by "index" and
    // "type" (a slot with no entry reads into a discarded setting).
    static void ReadJson(const QJsonObject &obj, CutSetting *target);
    // Returns the object's "index", or -1 when it has none.
    static int ReadJsonSubLayer(SubLayer &sub, const QJsonObject &obj);

    // XML form: the caller writes the element's start and end ("CutSetting" or
    // "CutSetting_Img"); this writes the "type" attribute and the content. Values at their
    // defaults are left out; a tool layer keeps only its index, name, hide, frame, priority.
    void WriteXml(QXmlStreamWriter &writer) const override;
    // Value elements of one sub-layer; index 0 or more first writes "type" and "index".
    static void WriteXmlSubLayer(const SubLayer &sub, QXmlStreamWriter &writer, int index);
    // Reads the layer element the reader is on and leaves it on the element's end. With a
    // target the values go into it; without, into the table entry that the element's name
    // and "index" name. Elements that load nothing add a line to warnings (when given).
    static void ReadXml(QXmlStreamReader &reader, CutSetting *target,
                        QStringList *warnings = nullptr);
    // Reads the value element the reader is on into sub when its name is a sub-layer key.
    static void ReadXmlSubLayerField(SubLayer &sub, QXmlStreamReader &reader);

    // Looks "LinkPath" up in the current cut library; linked only when the entry's primary
    // kind is this setting's.
    bool ResolveLibraryLink();
    // The linked entry's setting when the lookup succeeds, else this setting.
    CutSetting *RefreshLibraryLink();

    QString LinkPath;
    const CutLibraryEntry *linkedEntry = nullptr; // not owned
    QString name;
    int subLayerNumber = 0;
    CutSetting *source = nullptr;                 // not owned
    bool needsNesting = false;                    // job copies: some output pass needs the nesting tree
    LayerInfo *layer = nullptr;                   // never null; deleted only when owned
    int priority = 0;                             // -1: none, not written
    int globalRepeat = 1;
    bool frame = true;
    bool doOutput = true;
    bool hide = false;
    int useCount = 0;
    bool tabsSummary = false; // brought up to date only by SetTabsEnabled/UpdateTabsEnabled
    bool manualTabs = true;
    float tabSize = 0.5f;
    bool tabsUseSpacing = true;
    int tabCount = -1;
    int tabCountMax = -1;
    bool limitMaxTabs = false;
    float tabSpacing = 50.0f;
    bool skipInnerTabs = false;
    float tabCutPower = 0.0f; // percent of maximum power when above 1, else a fraction
    TabSnapshot tabSnapshot;
    bool tabSnapshotValid = false;
    bool clearAllTabs = false;
    bool changed = true;
    std::vector<SubLayer> subLayers;
    bool negative = false;
    bool passThrough = false;
    int ditherMode = Dither_Stucki;
    bool cleanupPass = false;
    float dpi = 254.0f;
    bool linkDPItoInterval = true;
    float cellsPerInch = 50.0f;
    float halftoneAngle = 22.5f;
    bool usePen = false;
    bool nesting = true;

private:
    void CopyLayerRecordFrom(const CutSetting &other);
    // The live tab rules in snapshot form (tabsEnabled false), and setting them from one
    // (its tabsEnabled unused).
    TabSnapshot LiveTabRules() const;
    void SetLiveTabRules(const TabSnapshot &rules);
};

// Resets a setting's tab snapshot to that of a new setting and clears its valid flag.
void DefaultCutSettingValues(CutSetting *setting);

// File names of the kinds: "", "Cut", "Scan", "Offset", "Scan+Cut", "Image", "Tool".
extern const char *const CutTypeNames[7];
// The CutTypeNames entry of a primary kind: empty for Scan+Cut and unknown kinds.
QString CutTypeFileName(int type);
// Translated display name of a kind; empty for Scan+Cut and unknown kinds.
QString CutTypeName(int type);
// Display name of an image mode; empty outside 0..12.
QString DitherModeName(int mode);
// The mode whose display name matches exactly; 0 otherwise.
int DitherModeFromName(const QString &name);
// Names of the image modes in files ("threshold" ... "hacktone").
extern const char *const DitherFileNames[Dither_Count];
