#pragma once

// Internal helper of the undo commands; not part of the undo API.

#include <QtGlobal>

#include <utility>
#include <vector>

class CutSetting;

namespace undo_p {

// The priority of every entry of both layer tables. A layer left without shapes loses its
// priority and a priority move shifts the others, so commands that do either put these back
// on undo. Entries no longer in the tables are passed over.
class LayerPriorities
{
public:
    void Capture();
    void Restore() const;

private:
    std::vector<std::pair<CutSetting *, qint32>> entries;
};

} // namespace undo_p
