#include "ui/layers/CutSettingEditors.h"

#include "CoreGui/laser/Protocol.h"
#include "ui/layers/CutSettingEdit.h"
#include "ui/layers/CutSettingEditGalvo.h"

std::unique_ptr<CutSettingEditBase> MakeCutSettingEditor(Protocol *device, QWidget *parent)
{
    if (device && device->IsGalvo())
        return std::make_unique<CutSettingEditGalvo>(parent);
    return std::make_unique<CutSettingEdit>(parent);
}

bool EditCutSettingModal(CutSetting &setting, Protocol *device, QWidget *parent, bool libraryEntry)
{
    std::unique_ptr<CutSettingEditBase> editor = MakeCutSettingEditor(device, parent);
    editor->libraryEntryMode = libraryEntry;
    editor->SetCutSetting(&setting, device);
    const bool accepted = editor->exec() == QDialog::Accepted;
    setting.ResetTabRulesSnapshot();
    if (accepted)
        setting.Assign(editor->WorkingCopy());
    return accepted;
}
