/*
 * Remembers the cut-order priority of each setting in both layer tables and writes it back later;
 * Restore writes nothing until Capture has run.
 */
#include "core/undo/UndoLayerPriorities_p.h"

#include "core/document/CutSetting.h"
#include "core/document/LayerTables.h"

#include <algorithm>

namespace undo_p {

void LayerPriorities::Capture()
{
    entries.clear();
    const LayerTables &tables = LayerTables::Current();
    for (bool image : {false, true})
        for (CutSetting *cs : tables.Table(image))
            if (cs)
                entries.emplace_back(cs, cs->priority);
}

void LayerPriorities::Restore() const
{
    const LayerTables &tables = LayerTables::Current();
    for (const auto &[cs, priority] : entries) {
        for (bool image : {false, true}) {
            const std::vector<CutSetting *> &table = tables.Table(image);
            // The pointer is looked up in the current tables before it is dereferenced, because a
            // setting may have left them after the capture.
            if (std::find(table.begin(), table.end(), cs) != table.end()) {
                cs->priority = priority;
                break;
            }
        }
    }
}

} // namespace undo_p
