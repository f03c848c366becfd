#pragma once

#include <memory>

class CutSetting;
class CutSettingEditBase;
class Protocol;
class QWidget;

// The layer settings editor of the device's kind: the galvo twin for galvo devices.
std::unique_ptr<CutSettingEditBase> MakeCutSettingEditor(Protocol *device, QWidget *parent);

// Edits one setting modally (a cut library entry hides the Output switch and the default
// buttons); on OK the setting takes the edited values. True when accepted.
bool EditCutSettingModal(CutSetting &setting, Protocol *device, QWidget *parent, bool libraryEntry);
