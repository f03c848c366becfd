#include "core/document/IdMapPair.h"

void IdMapPair::Clear()
{
    images.clear();
    keysByImage.clear();
    useCounts.clear();
}

void IdMapPair::Prepare()
{
    writtenKeys.clear();
    saveNumbers.clear();
    sourcePaths.clear();
    int i = 0;
    for (const auto &entry : images)
        saveNumbers.insert(entry.first, QString::number(i++));
}
