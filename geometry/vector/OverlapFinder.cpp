#include "geometry/vector/OverlapFinder.h"

#include "core/shapes/PathShape.h"

#include <algorithm>
#include <cmath>

namespace {

struct Record
{
    Rect2 box;
    Shape *shape;
    int index;
};

} // namespace

void OverlapFinder::FindDuplicates(float tolerance, QVector<Shape *> *twins)
{
    duplicates.clear();
    if (twins)
        twins->clear();
    if (!(tolerance > 0.0f))
        return;
    std::vector<Record> records;
    records.reserve(size_t(shapes.size()));
    for (int i = 0; i < shapes.size(); ++i) {
        if (shapes[i])
            records.push_back({shapes[i]->Bounds(), shapes[i], i});
    }
    // Input position breaks ties so the result never depends on the sort's stability.
    std::sort(records.begin(), records.end(), [](const Record &a, const Record &b) {
        if (a.box.x != b.box.x)
            return a.box.x > b.box.x;
        if (a.box.y != b.box.y)
            return a.box.y > b.box.y;
        if (a.box.width != b.box.width)
            return a.box.width > b.box.width;
        if (a.box.height != b.box.height)
            return a.box.height > b.box.height;
        return a.index < b.index;
    });
    const float reach = 2.0f * tolerance;
    for (size_t j = 0; j + 1 < records.size(); ++j) {
        PathShape *outlineJ = records[j].shape->OutlinePath();
        size_t i = j + 1;
        while (i < records.size()) {
            const Record &r = records[i];
            if (!(std::fabs(records[j].box.x - r.box.x) < reach))
                break;
            const float dw = records[j].box.width - r.box.width;
            const float dh = records[j].box.height - r.box.height;
            PathShape *outlineI = r.shape->OutlinePath();
            if (std::fabs(records[j].box.y - r.box.y) < reach &&
                std::sqrt(dw * dw + dh * dh) < reach && outlineJ && outlineI &&
                outlineJ->MatchesPath(outlineI, tolerance)) {
                duplicates.append(r.shape);
                if (twins)
                    twins->append(records[j].shape);
                records.erase(records.begin() + std::ptrdiff_t(i));
                continue;
            }
            ++i;
        }
    }
}
