#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QJsonArray>
#include <QJsonValue>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVector>

#include "core/fonts/KXFont.h"
#include "core/geometry/Point2.h"

class DeviceProfile;

// Every application preference in one record, stored as one JSON object in "prefs.ini".
// Stored members carry the name of their file key. The ten device-scoped members whose
// getters share the key's name are kept under a lower-case first letter (alignH, ...);
// callers go through the getters and setters, which read and write the selected
// device's profile first.
class Prefs
{
public:
    Prefs();
    ~Prefs();
    Prefs(const Prefs &) = delete;

    // The preferences singleton: null until the main window creates it.
    static Prefs *Singleton();
    static void SetSingleton(Prefs *prefs);
    // The slot behind Singleton (the application record names it too).
    static Prefs *&SingletonSlot();

    // Deletes every owned device and empties the list.
    void ClearDevices();
    // Makes this record equal to src for every stored member and the run-time mirror and
    // move values (handle flags only when src saves them; devices are deep copies;
    // calibration values and BitmapSourceSharing stay). Clears the application's current
    // device when it pointed into the replaced list.
    void CopyFrom(const Prefs &src);

    // Replace: a full preferences file (missing lists and "units" reset as the file form
    // says). Overlay: an override file read over loaded values; only the keys it holds
    // change anything and its list entries are added without duplicates.
    enum class ReadMode { Replace, Overlay };
    enum class LoadStatus { Loaded, Missing, Unreadable, Invalid };

    // JSON form of the whole record.
    QJsonObject Write() const;
    // Reads every key present with the right type; always true.
    bool Read(const QJsonObject &obj, ReadMode mode = ReadMode::Replace);
    // Reads the file at path; true when it was read.
    bool Load(const QString &path);
    // As Load. A missing file is reported at once; a file that exists but can't be opened
    // is retried. A file that is empty, not valid JSON or not a JSON object is Invalid.
    // The record changes only when the result is Loaded; *error (when given) says why not.
    LoadStatus LoadFile(const QString &path, ReadMode mode, QString *error);
    // Writes path + ".new", keeps the previous file as path + ".old", then moves the new
    // file into place. False (with *error) when any step fails; the file at path then
    // still holds its previous content.
    bool Save(const QString &path, QString *error = nullptr) const;
    // Attempts and pause of LoadFile for a file that exists but can't be opened
    // (10 x 500 ms by default).
    static void SetLoadRetry(int attempts, int delayMs);

    // Device list.
    static QJsonArray DevicesToJson(const QVector<DeviceProfile *> &list);
    // New records from an array of device objects, owned by the caller.
    QVector<DeviceProfile *> ParseDeviceList(const QJsonValue &value) const;
    // Appends the devices of obj["DeviceList"] with unique ids and display names; the last
    // device of the list, or null when nothing was added. With refused, a device holding a
    // value the device dialogs would not take (DeviceValueProblems) is left out, and a line
    // naming it and those values is added.
    DeviceProfile *AddDevicesFromJson(const QJsonObject &obj, QStringList *refused = nullptr);
    // Imports a "kxdev" file, its devices checked as above; null when it can't be read, is
    // empty or not valid JSON, or every device was refused.
    DeviceProfile *ImportDeviceFile(const QString &path, QStringList *refused = nullptr);
    // A fresh identifier of ten letters and digits not used by any listed device.
    QString NewId() const;
    // The legacy device-type name replaced by its current one; other names unchanged.
    static QString UpdatedDeviceTypeName(const QString &name);

    // Device-scoped preferences.
    int Units();
    void SetUnits(int v);
    int AlignH();
    void SetAlignH(int v);
    int AlignV();
    void SetAlignV(int v);
    int CutOrigin();
    void SetCutOrigin(int v);
    int GridShade();
    void SetGridShade(int v);
    float GridSpacing();
    void SetGridSpacing(float v);
    float GridSnap();
    void SetGridSnap(float v);
    float ObjSnap();
    void SetObjSnap(float v);
    bool GridSnapEnabled();
    void SetGridSnapEnabled(bool v);
    bool ObjSnapEnabled();
    void SetObjSnapEnabled(bool v);
    float ClickSelTolerance();
    void SetClickSelTolerance(float v);

    // Alignment helpers on the job origin and the mirror flags.
    Point2 AnchorPoint(float x, float y, float w, float h);
    Point2 MirrorPoint(const Point2 &p) const;
    void MirrorAlignment(int &h, int &v) const;
    void SnapToGrid(Point2 &p);

    // Recent files and fonts (Prefs_Recent.cpp).
    // Puts path (with forward slashes) at the front of RecentFiles, dropping entries equal to
    // it ignoring case, tells the desktop's recent documents and keeps at most 24. An empty
    // path is ignored.
    void AddRecentFile(const QString &path);
    // False (path unchanged) when index is outside RecentFiles.
    bool RecentFile(int index, QString &path) const;
    // Adds the font's name and flags at the front of FontRecents unless already there;
    // keeps at most 3. Always signals a font database change.
    void AddRecentFont(const KXFont &font);
    // Adds the font's name and flags to FontFavorites unless already there, sorts by name
    // ignoring case (stable). Always signals a font database change.
    void AddFavoriteFont(const KXFont &font);
    // Removes the favourites equal to font; the number removed. Signals a font database
    // change when something was removed.
    int RemoveFavoriteFont(const KXFont &font);
    // Identity of two entries of the font lists: same Name (case counts), same Flags.
    static bool SameListFont(const KXFont &a, const KXFont &b);

    // View and interface
    bool SimpleMode = false;
    bool ShowDockWindowHelp = true;
    bool Antialiasing = true;
    bool FilledView = false;
    bool ReduceMotion = false;
    bool ShowFullSpanCursor = false;
    bool DarkBackground = false;
    bool ShowPaletteLabels = true;
    bool InvertMouseZoom = false;
    bool UseGestures = false;
    bool ShowRotaryOnMain = false;
    bool ShowCylinderCorrectionOnMain = false;
    int ToolButtonSize = 2;
    float DisplayFontHeight = 7.0f;
    bool EnableRTL = false;
    bool AlwaysTextDlg = false;
    QString Language;
    bool ShowCenterCross = false;
    int units = 0; // device key "Units"

    // Editing, selection, grid and job origin
    int AnchorH = 1;
    int AnchorV = 1;
    bool LockAspect = true;
    float DisplayTolerance = 1.0f;
    float DragSelThreshold = 2.0f;
    bool ShowScaleHandles = true;
    bool ShowMoveHandles = true;
    bool ShowRotateHandles = true;
    bool ShowShearHandles = true;
    bool SaveDragHandleStates = false;
    int cutOrigin = 2;   // "CutOrigin"
    int alignH = 2;      // "AlignH"
    int alignV = 0;      // "AlignV"
    int gridShade = 224; // "GridShade"
    float gridSpacing = 10.0f;      // "GridSpacing"
    float gridSnap = 1.0f;          // "GridSnap"
    float objSnap = 10.0f;          // "ObjSnap"
    bool gridSnapEnabled = true;    // "GridSnapEnabled"
    bool objSnapEnabled = true;     // "ObjSnapEnabled"
    float clickSelTolerance = 3.0f; // "ClickSelTolerance"

    // Import, export, clipboard and project files
    bool GroupImportedShapes = false;
    bool SelectImportedShapes = true;
    bool ImportHiddenAILayers = false;
    bool DiscardOutOfBoundsShapes = true;
    bool LoadDefaultCutLayers = true;
    bool UseSystemClipboard = true;
    bool BypassSystemDialogs = false;
    bool UseExternalFileDialog = false;
    bool LooseColorMatch = true;
    bool MatchToolLayerColors = false;
    int DXFUnits = 0;
    bool DXFAutoDetectUnits = true;
    float DXFAutoClose = 0.01f;
    bool DXFExportArcs = true;
    bool Svg96dpi = true;
    float OutputTolerance = 0.05f;
    int ProjectSaveVersion = 1;

    // Camera
    bool UseDefaultCameraCapture = false;
    bool UseHighestCameraRes = true;
    bool ColorCameraView = true;
    bool CameraRotate90 = false;

    // Text and fonts
    QString DefaultFontName = QStringLiteral("Arial");
    float DefaultFontHeight = 25.0f;
    QString SHXPath;
    QVector<KXFont> FontFavorites; // sorted by name, ignoring case
    QVector<KXFont> FontRecents;   // at most 3, newest first
    bool Fonts_ShowTTF = true;
    bool Fonts_ShowSHX = true;

    // Shape tool dialogs
    bool DockMoveAsGroup = true;
    bool DockLockInner = true;
    float DockPadding = 0.0f;
    int OffsetDirection = 0;
    int OffsetCorners = 0;
    float OffsetDistance = 5.0f;
    bool OffsetOuterOnly = false;
    bool OffsetSelectOutput = false;
    bool OffsetDeleteOriginals = false;
    bool OffsetOptimizeOutput = false;
    bool PreviewShowTraversals = true;
    bool PreviewShadeByPower = false;
    bool PreviewInverted = false;
    float PreviewRapidRate = 200.0f;
    int PreviewPlaySpeed = 0;
    int Frame_Mode = 1;
    bool Frame_Individually = true;
    bool Frame_OutsideOnly = true;
    bool Frame_ImageBounds = false;
    float GridArray_XSpace = 5.0f;
    float GridArray_YSpace = 5.0f;
    bool GridArray_XReverse = false;
    bool GridArray_YReverse = false;
    bool GridArray_BetweenCentersX = false;
    bool GridArray_BetweenCentersY = false;
    bool GridArray_CreateVirtual = false;
    bool GridArray_XShiftByHalf = false;
    bool GridArray_YShiftByHalf = false;
    bool GridArray_RandomOrientation = false;
    int GridArray_RandomSeed = 0;
    bool GridArray_SelectResults = true;
    bool GridArray_GroupResults = true;
    float RadialArral_Start = 0.0f;
    float RadialArral_End = 360.0f;
    int RadialArray_NumCopies = 8;
    bool RadialArray_RotateCopies = true;
    bool RadialArray_UseLastAsCenter = true;
    bool RadialArray_SelectResults = true;
    bool RadialArray_GroupResults = false;
    bool DeleteAfterTrace = false;

    // Job optimisation
    int Optimize_ByLayer = 0;
    int Optimize_ByGroup = -1;
    int Optimize_ByPriority = 1;
    int Optimize_WhichDirection = 0;
    bool Optimize_OptimizeCuts = true;
    bool ShowLaserPosition = false;
    bool Optimize_InnerToOuter = true;
    bool Optimize_CutPriority = true;
    bool Optimize_ByDirection = false;
    bool Optimize_ReduceTravel = true;
    bool Optimize_HideBacklash = false;
    bool Optimize_ReduceDirChanges = false;
    bool Optimize_OptimalEntryPoint = false;
    bool Optimize_ChooseCorners = false;
    bool Optimize_AllowReverse = true;
    bool Optimize_RemoveOverlaps = false;
    bool Optimize_CutSelected = false;
    bool Optimize_UseSelectedOrigin = false;
    float Optimize_OverlapDist = 0.025f;
    bool SaveSelectionPrefsToProject = false;
    bool SaveJobOriginPrefsToProject = false;

    // Machine movement
    float ControlMoveIncrement = 1.0f;
    float NormalMoveIncrement = 5.0f;
    float ShiftMoveIncrement = 20.0f;
    float MoveJogSpeed = 100.0f;
    float MoveJogZSpeed = 10.0f;
    float MoveJogDistance = 10.0f;
    float SupportHeight = 10.0f;
    bool JogContinuous = false;

    // Application behaviour and notices
    bool PlayFailedTransferSound = true;
    int LastUpdateCheck = 0; // year x 1000 + day of the year of the last automatic check
    int AutoSaveSeconds = 120;
    bool AutoCheckForUpdates = true;
    QString UpdateServer = QStringLiteral("https://update.kerfxpert.com"); // https only
    bool SaveJobLog = false;
    bool IgnoreStartIfMonitorOff = false;
    bool ShowAlarm2Helper = true;
    bool ShowConnectionLostHelper = true;
    bool ShowWin32Warning = true;
    bool Show32BitCPUWarning = true;
    bool ShowLockedShapesWarning = true;

    // Folders, files and libraries
    QString LastProjectPath;
    QString LastImportPath;
    QString LastLibraryPath; // emptied by every read
    QString LastArtLibraryPath;
    QString LastCSVPath;
    QString LastExportPath;
    QString LastExportType;
    QString LastMachineSettingsPath;
    QStringList MaterialLibraries;
    QStringList RecentFiles; // at most 24, newest first
    QStringList ArtLibraries;

    // Window and dialog geometry
    QByteArray WindowState;
    float WindowPosX = -1.0f;
    float WindowPosY = -1.0f;
    float WindowSizeX = -1.0f;
    float WindowSizeY = -1.0f;
    bool WindowIsMaximized = false;
    float PreviewPosX = -1.0f;
    float PreviewPosY = -1.0f;
    float PreviewSizeX = -1.0f;
    float PreviewSizeY = -1.0f;
    float AdjustImgPosX = -1.0f;
    float AdjustImgPosY = -1.0f;
    float AdjustImgSizeX = -1.0f;
    float AdjustImgSizeY = -1.0f;
    float BoolHelpPosX = -1.0f;
    float BoolHelpPosY = -1.0f;
    float MeasurePosX = -1.0f;
    float MeasurePosY = -1.0f;
    float MachineSettingsPosX = -1.0f;
    float MachineSettingsPosY = -1.0f;
    float MachineSettingsSizeX = -1.0f;
    float MachineSettingsSizeY = -1.0f;

    // Machines
    QVector<DeviceProfile *> DeviceList; // owned
    int DefaultDevice = -1;
    QString LastDevice; // the GUID of the device chosen last; the window comes back on it

    // Run-time only, never written
    bool MirrorX = false;
    bool MirrorY = false;
    float MoveXCoord = 0.0f;
    float MoveYCoord = 0.0f;
    QString CalibAxisName = QStringLiteral("X");
    QMap<QString, double> CalibAxisValues;
    bool BitmapSourceSharing = true;

private:
    // Member-wise copy for CopyFrom (the device pointers are replaced right after).
    Prefs &operator=(const Prefs &) = default;
    DeviceProfile *ActiveDevice() const;
};

// Flattening tolerance for output geometry: the singleton's OutputTolerance, or the
// built-in 0.05 mm while there is no singleton.
float OutputTolerance();
