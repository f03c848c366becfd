#pragma once

#include "core/base/WorkArea.h"
#include "core/document/CutLibrary.h"
#include "core/document/CutSetting.h"
#include "core/document/LayerTables.h"
#include "core/prefs/SelectionSummary.h"
#include "core/undo/UndoStack.h"

#include <QColor>
#include <QIcon>
#include <QString>
#include <QVector>

#include <memory>
#include <vector>

class ArtLibrary;
class Connection;
class DeviceProfile;
class InstanceSettings;
class Prefs;
class Project;
class Protocol;

// The program-wide objects and pointers, one instance for the whole run (App()). It is
// built before main runs and destroyed after main returns. Pointer members are filled
// and cleared by their owners; the record never deletes what they point to. No lock:
// written on the GUI thread only. Members that lower code needs are owned by the module
// that serves them (CurrentProject(), Prefs::SingletonSlot(), ProgramUndoStack(), ...);
// the record names the same objects by reference, so nothing below it includes it.
class AppState
{
public:
    AppState();
    AppState(const AppState &) = delete;
    AppState &operator=(const AppState &) = delete;
    ~AppState();

    // Releases every open art library and empties the list.
    void ClearArtLibraries();

    ::SelectionSummary SelectionSummary;
    int CurrentPaletteSlot = -1; // palette entry whose action is on; -1 none
    ::Project *&Project;
    ::Prefs *&Prefs;
    QString &SettingsFolderCache; // written only by SettingsFolder
    ::InstanceSettings *InstanceSettings = nullptr;
    DeviceProfile *&CurrentDeviceProfile;
    // The vector and image cut-setting tables with their layer records; registered as
    // LayerTables::Current() while the record lives.
    ::LayerTables LayerTables;
    CutSetting &DefaultCutSetting; // copied vector layer settings
    CutSetting &DefaultImgSetting; // copied image layer settings
    QVector<QIcon> PaletteBarIcons;
    QVector<QIcon> LayerEditorIcons;
    QVector<QColor> Palette;
    Connection *CurrentConnection = nullptr;
    Protocol *CurrentProtocol = nullptr;
    bool ProtocolSetUp = false; // one-time set-up of the current protocol done
    ::UndoStack &UndoStack;
    ::WorkArea &WorkArea; // the program's one work area (ProgramWorkArea())
    // The open art libraries (ArtLibrary::List()), owned by the list.
    std::vector<std::shared_ptr<ArtLibrary>> &OpenArtLibraries;
    CutLibrary CurrentCutLibrary;

private:
    ::LayerTables *previousTables; // registered before this record, put back at its end
};

// The application state record.
AppState &App();
