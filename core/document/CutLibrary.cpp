#include "core/document/CutLibrary.h"

CutLibrary::CutLibrary() = default;

CutLibrary::~CutLibrary()
{
    Clear();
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
