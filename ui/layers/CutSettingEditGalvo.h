/*
 * Declares the galvo editor as a specialisation of CutSettingEditBase: the overrides fill and read
 * the galvo form, and small yes-or-no overrides select variations of the shared behaviour.
 */
#pragma once

#include "ui/layers/CutSettingEditBase.h"

#include <memory>

// A forward declaration is enough for the unique_ptr member as long as constructor and destructor
// are defined where the form is complete.
class Ui_CutSettingEditGalvo;

// The layer settings editor for galvo devices: global passes, wobble, dot width, clean-up
// passes and a page of galvo timing values.
class CutSettingEditGalvo : public CutSettingEditBase
{
    Q_OBJECT
public:
    explicit CutSettingEditGalvo(QWidget *parent = nullptr);
    ~CutSettingEditGalvo() override;

    Ui_CutSettingEditGalvo *Form() const { return ui.get(); }

    void LoadFromSetting() override;
    void UpdateTypePane() override;
    void UpdateTimingFields(bool fromCheckBox);

public slots:
    void on_pbEditTiming_clicked();
    void on_cbOverrideTiming_stateChanged(int state);
    void on_cbEnableCleanUpPass_clicked();
    void on_cbImgMode_currentIndexChanged(int index);
    void UpdateKerfLabel(float value);

protected:
    void StoreControls(SubLayer &sub, int type) override;
    void UpdateDitherPreview() override;
    bool NamesImageTabs() const override { return true; }
    // The tabs of an image layer must keep their order, because the clean-up pass is found by its
    // position, index 1.
    bool ImageStripMovable() const override { return !working.IsImage(); }
    bool MirrorsScanPattern() const override { return false; }
    bool KeepsFillTips() const override { return false; }

private:
    std::unique_ptr<Ui_CutSettingEditGalvo> ui;
    // Set only while the override box is being toggled; it makes StoreControls write the timings
    // even with the override off.
    bool timingSwitch = false;
};
