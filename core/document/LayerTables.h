#pragma once

#include <QColor>
#include <vector>

class CutSetting;
struct LayerInfo;

constexpr int kLayerSlots = 32;        // 0..29 cut layers "C00".."C29", 30/31 tools "T1", "T2"
constexpr int kCutLayerSlots = 30;
constexpr int kVirtArrayPosition = 32; // vector table entry of no slot, "VirtArray"

// Colours of the 32 layer slots; a palette file may replace entries before the tables are built.
extern QColor LayerPalette[kLayerSlots];

// The process-wide layer records and the two cut-setting tables. Shapes point to the
// entries, so entries are changed in place while a project lives.
class LayerTables
{
public:
    LayerTables() = default;
    LayerTables(const LayerTables &) = delete;
    LayerTables &operator=(const LayerTables &) = delete;
    ~LayerTables();

    // Fills the tables: 32 layer records coloured from LayerPalette, 33 vector entries
    // ("C00".."C29", "T1", "T2", "VirtArray") and 30 image entries, all with priority -1.
    void Build();
    // Deletes every entry and record.
    void Clear();

    // Entry at index of the image or vector table; an index outside the table gives
    // entry 0, an empty table none.
    CutSetting *CutSettingForLayer(int index, bool image) const;
    // Record of a slot; an index above 31 (negative ones included) gives slot 0.
    LayerInfo *LayerEntry(unsigned index) const;
    const std::vector<CutSetting *> &Table(bool image) const { return image ? imageCuts : vectorCuts; }

    // The tables that the free accessors below read. AppState registers the tables it holds;
    // until one is registered a program-wide instance is used.
    static LayerTables &Current();
    static void SetCurrent(LayerTables *tables);

    std::vector<LayerInfo *> layers;     // owned, by slot
    std::vector<CutSetting *> vectorCuts; // owned
    std::vector<CutSetting *> imageCuts;  // owned
    LayerInfo *virtArrayLayer = nullptr;  // owned record of the "VirtArray" entry
    int currentLayerIndex = -1;           // slot on which new shapes are put
};

// Accessors on LayerTables::Current().
CutSetting *CutSettingForLayer(int index, bool image);
// Image: the image entry of the current slot, "C00"'s for the tool slots.
CutSetting *CurrentCutSetting(bool image);
std::vector<CutSetting *> CutSettingTableCopy(bool image);
LayerInfo *LayerEntry(unsigned index);
LayerInfo *CurrentLayerEntry();
// Kind of the setting's primary sub-layer; -1 for none.
int CutSettingTypeOf(const CutSetting *setting);
