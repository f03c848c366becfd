#pragma once

#include "core/document/CutSetting.h"
#include "core/document/FieldTable.h"

// The field tables of the layer settings: one row per field of a sub-layer and of a layer,
// in the order the XML form writes them. The JSON and XML forms, the difference lists and
// the single-field edits all walk these rows.
namespace CutFields {

FieldList<SubLayer> SubLayerFields();
FieldList<CutSetting> LayerFields();

// Rows in difference-list order (rank 0 first).
const std::vector<const FieldDef<SubLayer> *> &SubLayerDiffOrder();
const std::vector<const FieldDef<CutSetting> *> &LayerDiffOrder();

// The row that a single-field edit of the id changes; null for ids that no single field
// carries (list-only ids, unknown ids). Sub-layer ids give a sub-layer row.
const FieldDef<SubLayer> *SubLayerFieldById(int id);
const FieldDef<CutSetting> *LayerFieldById(int id);

// The value of a single-field id of a setting (of its sub-layer subIndex for sub-layer
// fields); invalid for list-only ids and a sub-layer that does not exist. Setting it
// returns false, changing nothing, in the same cases.
QVariant FieldValueById(const CutSetting &setting, int id, int subIndex);
bool SetFieldValueById(CutSetting &setting, int id, int subIndex, const QVariant &value);

// The values of a new sub-layer and of a new layer setting.
const SubLayer &DefaultSubLayer();
const CutSetting &DefaultCutSetting();

// Kind of a name in files ("Cut" ... "Tool", "Scan+Cut" 3); -1 for other text.
int CutTypeFromFileName(const QString &name);

} // namespace CutFields
