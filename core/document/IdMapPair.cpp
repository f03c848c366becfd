#include "core/document/IdMapPair.h"

void IdMapPair::Clear()
{
    images.clear();
    keysByImage.clear();
    useCounts.clear();
}
