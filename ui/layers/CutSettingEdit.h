/*
 * Adds the controls that only this form has to the shared editor: the base class runs opening,
 * storing and closing, and reaches this class through the overridden virtual functions. The slots
 * react to single controls, and the update functions bring labels and dependent widgets into line
 * with them. The generated form is owned here.
 */
#pragma once

#include "ui/layers/CutSettingEditBase.h"

#include <memory>

class Ui_CutSettingEdit;
class QLabel;

// The layer settings editor for every device that is not a galvo.
class CutSettingEdit : public CutSettingEditBase
{
    Q_OBJECT
public:
    explicit CutSettingEdit(QWidget *parent = nullptr);
    // Defined out of line because the unique_ptr can delete Ui_CutSettingEdit only where that
    // class is complete; here it is just declared.
    ~CutSettingEdit() override;

    // Borrowed pointer, valid only while the dialog lives.
    Ui_CutSettingEdit *Form() const { return ui.get(); }

    void LoadFromSetting() override;
    void UpdateTypePane() override;
    // Asks before accepting an image layer whose DPI few lasers can reach.
    void done(int result) override;

public slots:
    // Qt emits clicked for user action only, while the stateChanged slots below also run when code
    // changes a box.
    void on_cbCutThroughStart_clicked(bool checked);
    void on_cbCutThroughEnd_clicked(bool checked);
    void on_cbOverscan_clicked(bool checked);
    void on_cbOverscan_Image_clicked(bool checked);
    void on_sbOverscan_valueChanged(double);
    void on_sbOverscan_Image_valueChanged(double);
    void on_sbSpeed_valueChanged(double);
    void on_sbMaxPower_L2_editingFinished();
    void on_sbMinPower_L2_editingFinished();
    void on_cbImgMode_currentIndexChanged(int index);
    void on_sbZOffset_valueChanged(double value);
    void on_sbZOffset_Scan_valueChanged(double value);
    void on_sbZOffset_Img_valueChanged(double value);
    void on_sbZPassStep_valueChanged(double value);
    void on_sbZPassStep_Scan_valueChanged(double value);
    void on_cbDotMode_clicked(bool checked);
    void on_cbAirAssist_stateChanged(int state);
    void on_cbAirAssistPowerOverride_stateChanged(int state);
    void on_cbDefaultSpeed_stateChanged(int state);
    void on_cbDefaultPower_stateChanged(int state);
    void on_cbDefaultPower_L2_stateChanged(int state);
    void on_cbLeadIn_clicked();
    void on_cbLeadOut_clicked();

    void UpdateOverscanLabels();
    void EnableLeadControls(bool on);
    void UpdateZOffsetLabel(double value, QLabel *label);

protected:
    // The base hands in a copy of the current sub-layer and writes it back afterwards, so
    // sub-layer values belong in sub; anything put into working.subLayers for it would be
    // overwritten.
    void StoreControls(SubLayer &sub, int type) override;
    void UpdateDitherPreview() override;
    void PerforationChecked() override;
    QWidget *ScanPatternPaletteSource() override;

private:
    bool IsVantorex3() const;
    void UpdateCutThrough(QWidget *pauseLabel, QWidget *pause, bool checked);
    std::unique_ptr<Ui_CutSettingEdit> ui;
};
