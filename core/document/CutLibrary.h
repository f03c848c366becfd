#pragma once

#include "core/document/CutSetting.h"

#include <QMap>
#include <QString>

#include <map>

class QIODevice;
class QXmlStreamReader;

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

    // Thickness with four decimals, or the no-thickness title when there is no thickness.
    QString ThicknessText() const;
    // "material/thickness/desc": the key layers link by.
    QString LinkPath() const;
    // "material > 3.0000mm > desc" in the current display units.
    QString DisplayPath() const;
};

// The cut (material) library document, kept in a ".ckx" file. The program has one current
// library (AppState).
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
    // Becomes a copy of other: entries renumbered from 1 in id order, then other's modified
    // flag, path and name.
    void Assign(const CutLibrary &other);

    // Reads a ".ckx" file, adding its entries to those present; path and name are taken from
    // the file even when reading fails. A file that isn't a library or whose XML is broken
    // adds nothing and gives false with LastError() saying why.
    bool Load(const QString &filePath);
    // Writes the library through "<path>.new", keeping the previous file as "<path>.old"
    // until the new one is in place. On failure the previous file is at the path again.
    bool Save(const QString &filePath);
    // Saves to the library's own path; clears modified on success. False without a path.
    bool SaveToOwnPath();
    bool ReadXml(QIODevice *device);
    bool WriteXml(QIODevice *device) const;
    const QString &LastError() const { return lastError; }

    CutLibraryEntry *AddEntry(const QString &material, float thickness, const QString &desc,
                              const QString &noThicknessTitle, const CutSetting &setting,
                              bool locked);
    CutLibraryEntry *AddEntryCopy(const CutLibraryEntry &entry);
    // False, changing nothing, for an unknown or locked entry.
    bool RemoveEntry(int id);
    // After an entry's material, thickness, title or desc changed in place: files it under its
    // new link path and updates its setting's link.
    void RekeyEntry(CutLibraryEntry *entry, const QString &oldLinkPath);
    void RebuildLinkIndex();
    // Link paths of the index, ascending.
    QStringList LinkPaths() const { return linkIndex.keys(); }

    void AddMaterialRef(const QString &material);
    void ReleaseMaterialRef(const QString &material);
    QStringList Materials() const { return materials.keys(); }

    const QString &Path() const { return path; }
    void SetPath(const QString &file) { path = file; }
    const QString &Name() const { return name; }
    void SetName(const QString &text) { name = text; }
    bool IsModified() const { return modified; }
    void SetModified(bool on) { modified = on; }
    int NextId() const { return nextId; }
    int EntryCount() const { return int(entries.size()); }
    const std::map<int, CutLibraryEntry *> &Entries() const { return entries; }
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

private:
    // Re-files a link path on the lowest-id entry that still has it, or drops it.
    void RefileLinkPath(const QString &linkPath);

    QString lastError;
};
