// The program-wide list of open art libraries, sorted by name.
#include "core/document/ArtLibrary.h"

#include "core/platform/NaturalCompare.h"

#include <QFileInfo>

std::vector<std::shared_ptr<ArtLibrary>> &ArtLibrary::List()
{
    // The list is built on the first call and returned by reference, so callers change the one
    // shared list.
    static std::vector<std::shared_ptr<ArtLibrary>> list;
    return list;
}

int ArtLibrary::Count()
{
    return int(List().size());
}

ArtLibrary *ArtLibrary::At(int index)
{
    // An index out of range gives null, which lets FindByFile pass in FindByPath's -1 unchecked.
    return index >= 0 && index < Count() ? List()[size_t(index)].get() : nullptr;
}

int ArtLibrary::FindByPath(const QString &file)
{
    const auto &list = List();
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i] && list[i]->path == file)
            return int(i);
    return -1;
}

ArtLibrary *ArtLibrary::FindByFile(const QString &file)
{
    if (ArtLibrary *byPath = At(FindByPath(file)))
        return byPath;
    // For "art/tools.v2.kxart" the base is "tools.v2"; a bare name without a dot comes back whole,
    // which is how Unload can take a name.
    const QString base = QFileInfo(file).completeBaseName();
    for (const auto &library : List())
        if (library && library->name == base)
            return library.get();
    return nullptr;
}

int ArtLibrary::IndexInList() const
{
    return FindByPath(path);
}

bool ArtLibrary::Register(std::unique_ptr<ArtLibrary> library)
{
    // The path identifies a library, while names may repeat.
    if (!library || FindByPath(library->path) >= 0)
        return false;
    auto &list = List();
    int low = 0;
    int high = int(list.size()) - 1;
    while (low <= high) {
        const int middle = low + (high - low) / 2;
        const int c = NaturalCompare(list[size_t(middle)]->name, library->name);
        // A library with an equal name goes in just ahead of the one found. With A and C listed, B
        // moves low to 1, then high to 0, and is inserted at 1.
        if (c == 0) {
            low = middle;
            break;
        }
        if (c < 0)
            low = middle + 1;
        else
            high = middle - 1;
    }
    list.insert(list.begin() + low, std::shared_ptr<ArtLibrary>(library.release()));
    return true;
}

bool ArtLibrary::Create(const QString &file, QString *error)
{
    // *error stays untouched here, so a caller can tell an open path from an unreadable file.
    if (FindByPath(file) >= 0)
        return false;
    auto library = std::make_unique<ArtLibrary>();
    if (!library->Load(file)) {
        if (error)
            *error = library->LastError();
        return false;
    }
    return Register(std::move(library));
}

bool ArtLibrary::Unload(const QString &pathOrName)
{
    ArtLibrary *library = FindByFile(pathOrName);
    if (!library)
        return false;
    auto &list = List();
    // Looked up by the library's own path, since the argument may have been a name. Erasing drops
    // only the list's share of ownership.
    const int index = library->IndexInList();
    list.erase(list.begin() + index);
    return true;
}

void ArtLibrary::UnloadAll()
{
    List().clear();
}

bool ArtLibrary::ReloadChanged()
{
    bool any = false;
    for (const auto &library : List()) {
        if (!library)
            continue;
        const QFileInfo info(library->path);
        if (!info.exists() || info.lastModified() <= library->modified)
            continue;
        // A file that no longer reads keeps what was read before.
        ArtLibrary fresh;
        // The trial read uses a separate object because a refused Load leaves its library without
        // entries. The listed object is then reread in place, so pointers to it stay valid.
        if (!fresh.Load(library->path))
            continue;
        library->Load(library->path);
        any = true;
    }
    return any;
}

QStringList ArtLibrary::OpenPaths()
{
    QStringList paths;
    for (const auto &library : List())
        if (library)
            paths << library->path;
    return paths;
}
