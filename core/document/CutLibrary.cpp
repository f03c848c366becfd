#include "core/document/CutLibrary.h"

namespace {

CutLibrary *g_current = nullptr;

} // namespace

CutLibrary::CutLibrary() = default;

CutLibrary::~CutLibrary()
{
    Clear();
    if (g_current == this)
        g_current = nullptr;
}

CutLibrary &CutLibrary::Current()
{
    if (g_current)
        return *g_current;
    static CutLibrary fallback;
    return fallback;
}

void CutLibrary::SetCurrent(CutLibrary *library)
{
    g_current = library;
}

const CutLibraryEntry *CutLibrary::FindEntry(const QString &linkPath) const
{
    const auto it = linkIndex.constFind(linkPath);
    return it == linkIndex.constEnd() ? nullptr : it.value();
}

void CutLibrary::Clear()
{
    for (auto &e : entries)
        delete e.second;
    entries.clear();
    materials.clear();
    linkIndex.clear();
    nextId = 1;
    modified = false;
}

CutLibraryEntry *CutLibrary::EntryById(int id) const
{
    auto it = entries.find(id);
    return it == entries.end() ? nullptr : it->second;
}
