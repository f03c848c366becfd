#pragma once

class QJsonObject;

// The layer data that the preferences file carries beside the record: the layer tables'
// settings ("CutList", "ToolCutList") and the copied layer settings ("DefaultCutSetting",
// "DefaultImgSetting").
namespace PrefsLayers {

void Write(QJsonObject &obj);
// Reads the keys that are present; every table entry then has no priority.
void Read(const QJsonObject &obj);

} // namespace PrefsLayers
