#pragma once

#include "core/device/DeviceProfile.h"
#include "core/document/CutSetting.h"

#include <QDialog>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QStringList>

#include <functional>
#include <vector>

class CutSettingEditFormCommon;
class Protocol;
class QAbstractSpinBox;
class QDoubleSpinBox;
class QWidget;

// What the two layer settings editors share: the edited copies of the layers and their
// working copy, the opening operations, the layer list at the left edge, the tab preview,
// the sub-layer strip, the device defaults and the behaviours of the controls both forms
// have. Each editor builds its own form and fills and stores its own controls.
//
// The editor never changes a layer: it edits copies, which the opener reads after exec().
// It writes only the tab preview of the layers it was given and their clear-tabs request.
class CutSettingEditBase : public QDialog
{
    Q_OBJECT
public:
    ~CutSettingEditBase() override;

    // One setting; after an accepted exec() the caller takes WorkingCopy().
    void SetCutSetting(CutSetting *setting, Protocol *device);
    // Every layer of the list; after an accepted exec() the caller reads EditedCopies(),
    // parallel to its list.
    void SetCutSettingList(const std::vector<CutSetting *> &layers, int index, Protocol *device);
    void SetLayerList(const std::vector<CutSetting *> &layers, int index, Protocol *device)
    {
        SetCutSettingList(layers, index, device);
    }

    const CutSetting &WorkingCopy() const { return working; }
    const std::vector<CutSetting> &EditedCopies() const { return edited; }
    int CurrentLayerIndex() const { return currentLayer; }
    int CurrentSubLayerIndex() const { return currentSub; }

    virtual void LoadFromSetting() = 0;
    void LoadWorkingCopy(const CutSetting &copy);
    void UpdateTabPreview();
    void FillLayerList();

    // The controls whose shown value was adjusted on load (held in range or repaired) and
    // that the user has not changed since; they are marked, and the store keeps the
    // stored value for them.
    std::vector<QWidget *> AdjustedControls() const;

    bool libraryEntryMode = false;

public slots:
    // Stores the controls into the working copy and its edited copy.
    void on_buttonBox_accepted();
    bool ClearTabs();

    void on_lwPalette_currentRowChanged(int row);
    void on_pbUnlink_clicked();
    void on_pbMakeDefault_clicked();
    void on_pbMakeDefaultForAll_clicked();
    void on_pbResetToDefault_clicked();

    void on_tabCuts_currentChanged(int index);
    void on_tabMoved(int from, int to);
    void on_btnAddSubLayer_clicked();
    void on_btnCloneSubLayer_clicked();
    void on_btnRemoveSubLayer_clicked();
    void on_txtSubLayerName_textChanged(const QString &text);
    void on_cbSubOutput_toggled(bool checked);

    void on_cbCutMode_currentIndexChanged(int index);
    void on_sbMaxPower_editingFinished();
    void on_sbMinPower_editingFinished();
    void on_sbImgDPI_valueChanged(int dpi);
    void on_sbImgInterval_valueChanged(double value);
    void on_sbLinesPerInch_valueChanged(double lpi);
    void on_sbInterval_valueChanged(double value);
    void on_cbImgBiDir_clicked();
    void on_sbImgAngle_valueChanged(int);
    void on_sbAngle_valueChanged(int);
    void on_cbBiDirectional_clicked();
    void on_cbCrossHatch_clicked();
    void on_cbPassThrough_clicked(bool checked);
    void on_cbPerforationMode_clicked(bool checked);
    void on_cbFloodFill_stateChanged(int state);
    void on_sbRampLength_valueChanged(double value);
    void on_sbHalftoneCells_valueChanged(double);
    void on_sbHalftoneAngle_valueChanged(double);
    void on_sbKerf_valueChanged(double value);

    void on_rbTabsAuto_clicked(bool checked);
    void on_rbTabsManual_clicked(bool checked);
    void on_rbTabUseSpacing_clicked();
    void on_rbTabUseCount_clicked();
    void on_cbSkipInner_clicked(bool);
    void on_sbTabSize_valueChanged(double value);
    void on_sbTabSpacing_valueChanged(double value);
    void on_sbTabCount_valueChanged(int n);
    void on_sbTabCountMax_valueChanged(int n);
    void on_cbTabsLimitMax_clicked(bool checked);
    void on_grp_Tabs_clicked(bool checked);
    void on_pbClearAllTabs_clicked() { ClearTabs(); }

    void UpdateScanPattern(bool image, bool offset);

public:
    void done(int result) override;

protected:
    explicit CutSettingEditBase(QWidget *parent);
    // Called by the derived constructor once its form is built.
    void InitCommon(CutSettingEditFormCommon *form, const QStringList &lockableNames,
                    const QStringList &iconPaths);

    // Writes the controls into the current sub-layer and the working copy's layer fields.
    virtual void StoreControls(SubLayer &sub, int type) = 0;
    virtual void UpdateTypePane() = 0;
    virtual void UpdateTabsUI();
    virtual void UpdateDitherPreview() {}
    // The galvo editor has an image tab icon; the standard one names image tabs by nothing.
    virtual bool NamesImageTabs() const { return false; }
    virtual bool ImageStripMovable() const { return true; }
    // Whether perforation unchecks dot mode (the standard editor's cbDotMode).
    virtual void PerforationChecked() {}
    virtual bool MirrorsScanPattern() const { return true; }
    virtual QWidget *ScanPatternPaletteSource();
    virtual bool KeepsFillTips() const { return true; }
    virtual QString KerfOffText() const;

    // A laser's power pair after one box is edited: the edited value goes to the sub-layer
    // and the other box follows where the minimum would pass the maximum.
    void PowerEdited(QDoubleSpinBox *edited, QDoubleSpinBox *other, bool isMax, float SubLayer::*field,
                     float SubLayer::*otherField);
    void RebuildSubLayerTabs(int select);
    void SetLinkedControlsEnabled(bool on);
    void TabGenChanged(bool enabled, bool manual, bool forceManual = false);
    void TabsTypeChanged();
    void TabsUpdateLimits();
    void TabsUpdateLimitsFor(float tabSizeMm);
    void NotifyLayerShapes();
    void Repaint();
    void SetTabText(int index);
    QIcon TabIcon(int type) const;
    DeviceProfile *Profile() const;
    // The device's default list of the working copy's kind, with the pending changes of
    // this opening (they reach the device on OK).
    DeviceProfile::CutList &PendingDefaults(bool image);
    CutSetting *SourceRecord() const;
    SubLayer &CurrentSub();

    // The fields the form's table rows bind: stored for a sub-layer of kind t into sub or
    // the working copy's layer fields, and loaded from sub and the working copy.
    void StoreBoundFields(SubLayer &sub, int t);
    void LoadBoundFields(const SubLayer &sub);
    static double UnitScale(int unit);
    // The widgets of the form's rows that follow a rule (FieldRule); hides those hidden in
    // simple mode; enables those of a scan fill, or disables them on an offset fill.
    std::vector<QWidget *> RowsFollowing(unsigned rule) const;
    void HideSimpleModeRows();
    void EnableScanFillRows(bool scan);
    // Enables or disables the rows of an enable group (FieldGroup); a check box that
    // enables a group does so whenever it is toggled.
    void EnableGroup(int group, bool on);
    // The widgets of the form's rows with a need (FieldNeed), and showing or hiding them.
    std::vector<QWidget *> RowsNeeding(int need) const;
    void ShowRowsNeeding(int need, bool shown);
    // The image mode, DPI, image angle and halftone of the working copy and sub-layer s.
    void LoadImageFields(const SubLayer &s);

    // Store helpers for both forms: the ramp and fill order of the pane of kind t, and
    // the tab rules with perforation.
    void StoreRampAndScanOrder(SubLayer &sub, int t);
    void StoreTabsAndPerforation(SubLayer &sub);
    // Load helpers for both forms. BeginLoad: the link row, the sub-layer strip and the
    // current sub-layer (returned), whose kind hides the strip for images and tools.
    const SubLayer &BeginLoad(bool &linked);
    void LoadIntervalAndRamp(const SubLayer &sub);
    // Fills the mode box (one disabled "Image" item for an image sub-layer) and shows the
    // minimum power where it applies; returns whether it is shown.
    bool LoadModeBox(const SubLayer &sub);
    void LoadLayerColour();
    void LoadScanOrder(const SubLayer &sub);
    void LoadLinkRow(bool &linked);
    void LoadTabControls();
    void LoadSubLayerOutput();
    // Shows kHz of a stored frequency within the box's range; marks a held value.
    void LoadFrequencyBox(QAbstractSpinBox *box, int hertz, bool galvoField = false);
    // Marks a control whose value the load adjusted; restore puts the stored value back.
    // Invisible marks keep values the box cannot hold (the -1 of an unused count) silently.
    void MarkAdjusted(QAbstractSpinBox *box, const QString &stored,
                      std::function<void(CutSetting &, SubLayer &)> restore,
                      bool visible = true);
    void ClearAdjustedMarks();
    void ApplyAdjustedRestores(SubLayer &sub);
    void UpdateResolutionFromDpi(int dpi);

    // The dithering preview of an image mode on the preview picture (384 x 138); galvo: the
    // 3D Sliced mode shows black. Null when the mode gives no picture.
    QPixmap DitherPreview(int mode, bool galvo);
    // The description of an image mode under the preview.
    QString DitherDescription(int mode, bool galvo) const;
    static int RoundHertz(double kHz);
    static double IntervalScale();
    static bool AskQuestion(QWidget *parent, const QString &title, const QString &text);

    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

    CutSettingEditFormCommon *f = nullptr;
    CutSetting working;
    std::vector<CutSetting> edited;
    std::vector<CutSetting *> sources;
    int currentLayer = 0;
    int currentSub = 0;
    Protocol *device = nullptr;
    bool singleSetting = false;
    bool loading = false;
    bool subSwitching = false;
    bool tabMoved = false;
    std::vector<QWidget *> lockable;
    std::vector<QIcon> tabIcons; // cut, fill, offset fill[, image]
    QString fillTips[3];
    QImage previewSource;

private:
    void ConnectEnableGroups();

    struct Adjusted
    {
        QAbstractSpinBox *box;
        QString oldToolTip;
        std::function<void(CutSetting &, SubLayer &)> restore;
        bool visible;
    };
    std::vector<Adjusted> adjusted;
    bool pendingSet[2] = {false, false};
    DeviceProfile::CutList pending[2];
};
