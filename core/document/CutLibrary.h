#pragma once

#include "core/document/CutSetting.h"

#include <QMap>
#include <QString>

#include <map>

// One named layer setting of a cut library, filed by material, thickness and description.
class CutLibraryEntry
{
public:
    QString material;
    QString desc;
    QString noThicknessTitle; // shown instead of a thickness when there is none
    float thickness = -1.0f;  // millimetres; exactly -1: no thickness
    int id = 0;
    bool locked = false;
    CutSetting setting;
};

// The cut (material) library document. The program has one current library (AppState).
class CutLibrary
{
public:
    // An empty library: no path, no name, no entries, not modified, next id 1.
    CutLibrary();
    CutLibrary(const CutLibrary &) = delete;
    CutLibrary &operator=(const CutLibrary &) = delete;
    ~CutLibrary();

    // Deletes every entry and empties the maps; next id 1, not modified; path and name stay.
    void Clear();

    const QString &Path() const { return path; }
    const QString &Name() const { return name; }
    void SetName(const QString &text) { name = text; }
    bool IsModified() const { return modified; }
    int NextId() const { return nextId; }
    int EntryCount() const { return int(entries.size()); }
    CutLibraryEntry *EntryById(int id) const;
    // The entry filed under a link path ("material/thickness/name"), by exact text; null
    // when there is none.
    const CutLibraryEntry *FindEntry(const QString &linkPath) const;

    // The library that layer links are resolved in. The application state registers the
    // library it holds; until one is registered a program-wide instance is used.
    static CutLibrary &Current();
    static void SetCurrent(CutLibrary *library);

protected:
    QString path;
    QString name;
    bool modified = false;
    int nextId = 1;
    std::map<int, CutLibraryEntry *> entries;       // owned, ascending id
    QMap<QString, int> materials;                   // entries per material
    QMap<QString, CutLibraryEntry *> linkIndex;     // link path -> entry, not owned
};
