#pragma once

#include "core/document/Project.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class Shape;

// One graphic of an art library as the index holds it; offsets from the file's start.
struct ArtLibraryEntry
{
    QString name;
    quint32 thumbnailOffset = 0;
    quint32 thumbnailLength = 0;
    quint32 dataOffset = 0;
    quint32 dataLength = 0;
    float width = 0.0f; // millimetres
    float height = 0.0f;
};

// One open art library file ("kxart"): a header (index offset, entry count), the blobs
// (a PNG thumbnail and a compressed shapes-only document per entry) and an index of
// 136-byte records sorted by name. Only the index is held in memory; blobs are read when
// asked for. The open libraries form one program-wide list sorted by name.
class ArtLibrary
{
public:
    static constexpr int kNameUnits = 52;
    static constexpr int kIndexRecordSize = 136;
    // Refused beyond these: a damaged or hostile file never makes us allocate without end.
    static constexpr quint32 kMaxEntries = 1u << 20;
    static constexpr quint32 kMaxDocumentBytes = 256u << 20;

    // An entry added since the last save.
    struct PendingEntry
    {
        QString name;
        QByteArray thumbnail;
        QByteArray data; // compressed
    };

    // How ImportFile reads a file and settles a name already in use.
    struct ImportHooks
    {
        // The file's shapes (owned by the caller), null when nothing was read.
        std::function<Shape *(const QString &path)> loadFile;
        // 0 skip, 1 rename (newName set), 2 replace; anything else asks again.
        std::function<int(const QString &name, QString &newName)> resolveConflict;
        Project::ThumbnailRenderer thumbnail;
        bool groupImportedShapes = true;
    };

    ArtLibrary() = default;
    ArtLibrary(const ArtLibrary &) = delete;
    ArtLibrary &operator=(const ArtLibrary &) = delete;

    // --- the program-wide list ---
    static int Count();
    static ArtLibrary *At(int index);
    static int FindByPath(const QString &path);
    // The library of that path, else the first whose name is the path's complete base name.
    static ArtLibrary *FindByFile(const QString &path);
    int IndexInList() const;
    // Inserts by name; false (the library discarded) when its path is already open.
    static bool Register(std::unique_ptr<ArtLibrary> library);
    // Loads the file and registers it; false when the path is open or the file is refused
    // (*error says why when the file itself was the problem).
    static bool Create(const QString &path, QString *error = nullptr);
    static bool Unload(const QString &pathOrName);
    static void UnloadAll();
    // Reads again every library whose file changed since it was read; true when any was.
    static bool ReloadChanged();
    // The open libraries' paths in list order.
    static QStringList OpenPaths();
    // The list itself (the application state record names it).
    static std::vector<std::shared_ptr<ArtLibrary>> &List();

    // --- one library ---
    // Opens the file and reads its index. A file whose header, index or blob ranges do not
    // fit inside it is refused whole: false, no entries, LastError says why.
    bool Load(const QString &path);
    // Writes the header of a new, empty file (replacing any file there).
    bool CreateFile(const QString &path);
    // The entry's index, or the one's complement of its insertion point.
    int IndexOf(const QString &name) const;
    const ArtLibraryEntry *EntryAt(int index) const;
    int EntryCount() const { return int(entries.size()); }
    bool ReadEntryThumbnail(int index, QByteArray &out) const;
    // The entry's shapes document, decompressed; false for a short read or a damaged stream.
    bool ReadEntryData(int index, QByteArray &out) const;
    bool IsWritable() const;
    // Adds clones of the shapes as a new entry, pending until saved.
    bool AddEntry(const std::vector<Shape *> &shapes, const QString &name,
                  const Project::ThumbnailRenderer &thumbnail);
    bool RemoveEntry(int index);
    bool RenameEntry(int index, const QString &newName, int *newIndex = nullptr);
    qint64 PendingSize() const;
    bool HasPending() const;
    // Rewrites the file (through a temporary file put in place when complete).
    bool Save();
    // Imports an artwork file as one entry; entryName gets the name (empty when skipped).
    bool ImportFile(const QString &filePath, QString *entryName, const ImportHooks &hooks);

    // An entry name as stored: cut at a zero unit and after 52 units.
    static QString StoredName(const QString &name);
    // The compressed form: 4-byte big-endian length, then a zlib stream.
    static QByteArray Compress(const QByteArray &bytes);
    // Inflates that form; false when the stream is damaged, its length disagrees with the
    // header, or the header claims more than kMaxDocumentBytes.
    static bool Decompress(const QByteArray &packed, QByteArray &out);

    QString path;
    QString name;
    QDateTime modified;
    bool dirty = false;
    QString LastError() const { return lastError; }

private:
    void SetPath(const QString &file);
    void Insert(int at, ArtLibraryEntry entry, std::unique_ptr<PendingEntry> pending);
    void Erase(int index);
    void RecordModified();

    std::vector<ArtLibraryEntry> entries;
    std::vector<std::unique_ptr<PendingEntry>> pending; // parallel to entries; null: on disk
    QString lastError;
};
