#pragma once

#include <QColor>
#include <QString>
#include <functional>
#include <vector>

class CutSetting;
class DeviceProfile;
class Shape;
class QXmlStreamWriter;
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

    // Writes the "CutSetting" and then the "CutSetting_Img" elements of a project file: no
    // entry outside slots 0..31, and entries that no shape uses only when the project has
    // no shapes. False on a writer error.
    bool WriteXml(QXmlStreamWriter &writer, bool projectHasShapes) const;

    // The layers in use (vector entries with a use count above 0, then image entries with a
    // use count not 0) in output order: entries without a priority go last, a priority met
    // twice moves the later entry last, then the priorities are renumbered 0, 1, 2 ...
    std::vector<CutSetting *> AssignLayerPriorities();
    // Sets the use count of every entry to 0.
    void ResetUseCounts();
    // Counts the shapes of a top-level shape chain per entry (groups at any depth; array
    // shapes and what they hold are skipped). With apply the counts become the use counts;
    // otherwise each entry whose count differs is logged. Returns the number that differed.
    int RecountLayerUsage(const Shape *first, bool apply);
    // The layers in use in the order of "Sort Layer Order": fills and images, then cuts,
    // then tools (by layer index); within a kind the lighter work first (passes times
    // power over speed); ties keep their table order. Position i is the new priority i.
    std::vector<CutSetting *> SortedLayerOrder() const;
    // Whether a used, output vector entry has a fill that rotates between runs; and
    // advancing those fills by one run.
    bool AnyLayerAutoRotates() const;
    bool AdvanceAutoRotateAngles();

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

// Replaces palette entries from a palette file: a JSON array of 1 to 32 entries, entry i a
// string with a hexadecimal RGB number (alpha digits ignored). Other entries, and a file
// that is missing or of another form, leave the built-in colours. True when the file was used.
bool LoadLayerPaletteFile(const QString &path);

// The layer slot that a layer index read from a shape in a file names: below 0 gives 0,
// above 30 gives 31 for odd and 30 for even values, so no shape lands on "VirtArray".
int LayerSlotFromFileIndex(int value);
// The setting of a shape read from a file: the image settings of the slot for a bitmap
// (slot 0's for the tool slots), else the vector settings.
CutSetting *CutSettingForFileIndex(int value, bool bitmap);

// Stores both tables in a "JCZFiber" device's own lists; nothing without a device or while
// the default layers are loaded from the preferences. With notify, sends the device event.
void SaveCutTablesToDevice(DeviceProfile *device, bool loadDefaultCutLayers, bool notify);
// The same for the current device and preferences.
void SaveCutTablesToDevice(bool notify);

// Puts the tables back to the defaults for a new or opened project. With
// loadDefaultCutLayers: nothing without a device; else each cut slot takes the device's
// default of the same layer index, or a new setting's values named "C%02d" (Image kind in
// the image table). Without it: a "JCZFiber" device's saved lists are taken by layer index,
// or else rereadPreferences is called to read the layers kept in the preferences. Entries
// keep their objects and their slot records; only values change, and the layer list is
// told to rebuild (LaserEvent 1015).
void ResetLayersToDefaults(LayerTables &tables, const DeviceProfile *device,
                           bool loadDefaultCutLayers,
                           const std::function<void()> &rereadPreferences);
// The same on the current tables, device and preferences ("LoadDefaultCutLayers"), rereading
// the layers saved in the settings folder's preferences file. Run when the window starts, for
// a new project and before a project is read.
void ResetLayersToDefaults();

// Accessors on LayerTables::Current().
CutSetting *CutSettingForLayer(int index, bool image);
// Image: the image entry of the current slot, "C00"'s for the tool slots.
CutSetting *CurrentCutSetting(bool image);
std::vector<CutSetting *> CutSettingTableCopy(bool image);
LayerInfo *LayerEntry(unsigned index);
LayerInfo *CurrentLayerEntry();
// Kind of the setting's primary sub-layer; -1 for none.
int CutSettingTypeOf(const CutSetting *setting);
