#pragma once

#include "core/prefs/JsonFile.h"
#include "core/geometry/Point2.h"
#include "ui/design/ImagePreviewRunner.h"

#include <QDialog>
#include <QList>
#include <QMap>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>

class BitmapInteractionWidget;
class BitmapShape;
class CutSetting;
class PresetExportChooserDialog;
class Protocol;
class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QSlider;
class QSpinBox;
class QToolButton;
class SaveImagePresetDialog;

// The values the image adjustment edits: the layer's image settings and the bitmap's own
// adjustments (contrast, brightness and enhance amount in percent).
struct AdjustImageValues
{
    float interval = 0.1f;
    float dpi = 254.0f;
    float halftoneAngle = 0.0f;
    float cellsPerInch = 50.0f;
    int ditherMode = 0;
    bool negative = false;
    QString linkPath;
    float contrast = 0.0f;
    float brightness = 0.0f;
    float gamma = 1.0f;
    int enhanceRadius = 0;
    float enhanceAmount = 0.0f;
};

// Built-in and user image presets: preset name -> preset object.
struct ImagePresetStore
{
    JsonFile builtIn{QVariantMap()};
    JsonFile user{QVariantMap()};
    QVariantMap builtInPresets;
    QVariantMap userPresets;
};

// "Adjust Image": edits one bitmap's adjustments and its layer's image settings with the
// processed result shown live beside the image. The edits go into a private copy of the
// bitmap and the layer, so the document is never touched while it is open and the preview
// is computed off the GUI thread; on closing the chosen values are left in `values` for the
// caller to apply as one undo step.
class AdjustImageDialog : public QDialog
{
    Q_OBJECT

public:
    explicit AdjustImageDialog(QWidget *parent = nullptr);
    ~AdjustImageDialog() override;

    // Set the protocol first; then once, before exec().
    void SetBitmapShape(BitmapShape *shape);

    static float GammaFromSlider(int position);
    static int SliderFromGamma(float gamma);
    static QString ImagePresetExtension() { return QStringLiteral("kximg"); }

    // The edited copy (for the preset row and the tests).
    BitmapShape *WorkBitmap() const;
    CutSetting *WorkLayer() const;
    // The last processed image shown; a preview is still being computed while busy.
    const ImagePreviewResult &LastPreview() const { return lastPreview; }
    // The last quick stand-in shown before a full image (quick set).
    const ImagePreviewResult &LastQuickPreview() const { return quickPreview; }
    bool PreviewBusy() const { return runner.Busy(); }

    void LoadPresets();
    void FillPresetList();
    bool SaveUserPresets();
    // A preset applied to the edited copy (values of the wrong type are skipped, numbers kept
    // within the dialog's ranges).
    void ApplyPreset(const QVariantMap &preset);
    // The current values as a preset of the given fields.
    QVariantMap PresetFromCurrent(const QList<int> &fields) const;
    // Whether a file's root holds presets the dialog can take: an object of objects whose
    // known members have the right types and finite values. Why not, in why.
    static bool ValidPresetFile(const QVariant &root, QString &why);

    Protocol *protocol = nullptr; // not owned
    AdjustImageValues values;
    ImagePresetStore presets;

    // The modal helpers; tests replace them. Default: exec() and the program's file dialog.
    std::function<bool(SaveImagePresetDialog &)> runSaveDialog;
    std::function<bool(PresetExportChooserDialog &)> runChooser;
    std::function<QString(const QString &caption, bool save)> chooseFile;

    // --- the form ---
    BitmapInteractionWidget *bmMapOriginal = nullptr, *bmMapProcessed = nullptr;
    QLabel *label_8 = nullptr, *label_7 = nullptr, *lblInputSize = nullptr, *lblOutputSize = nullptr;
    QCheckBox *cbInvertDisplay = nullptr;
    QPushButton *pbReset = nullptr, *pbUnlink = nullptr;
    QLabel *lblPreset = nullptr, *lblLinkPath = nullptr;
    QComboBox *cmbPreset = nullptr;
    QToolButton *pbSavePreset = nullptr, *pbDeletePreset = nullptr, *pbExport = nullptr, *pbImport = nullptr;
    QGroupBox *groupBox = nullptr, *groupBox_2 = nullptr;
    QComboBox *cbImgMode = nullptr;
    QCheckBox *cbNegative = nullptr;
    QLabel *lblHalftoneCells = nullptr, *lblImgInterval = nullptr, *lblHalftoneAngle = nullptr;
    QDoubleSpinBox *sbHalftoneCells = nullptr, *sbHalftoneAngle = nullptr, *sbImgInterval = nullptr,
                   *sbImgDPI = nullptr, *sbGamma = nullptr;
    QSlider *hsContrast = nullptr, *hsBrightness = nullptr, *hsGamma = nullptr,
            *hsEnhanceRadius = nullptr, *hsEnhanceAmount = nullptr;
    QSpinBox *sbContrast = nullptr, *sbBrightness = nullptr, *sbEnhanceRadius = nullptr,
             *sbEnhanceAmount = nullptr;
    QDialogButtonBox *buttonBox = nullptr;

public slots:
    void DoFirstUpdate();
    void on_cbImgMode_currentIndexChanged(int index);
    void on_sbHalftoneCells_valueChanged(double value);
    void on_sbHalftoneAngle_valueChanged(double value);
    void on_cbNegative_stateChanged(int state);
    void on_sbImgInterval_valueChanged(double value);
    void on_sbImgDPI_valueChanged(double value);
    void on_hsContrast_valueChanged(int value);
    void on_sbContrast_valueChanged(int value);
    void on_sbContrast_editingFinished();
    void on_hsBrightness_valueChanged(int value);
    void on_sbBrightness_valueChanged(int value);
    void on_hsGamma_valueChanged(int value);
    void on_sbGamma_valueChanged(double value);
    void on_hsEnhanceRadius_valueChanged(int value);
    void on_sbEnhanceRadius_valueChanged(int value);
    void on_hsEnhanceAmount_valueChanged(int value);
    void on_sbEnhanceAmount_valueChanged(int value);
    void orig_viewCenterChanged(const Point2 &center);
    void orig_viewScaleChanged(float zoom);
    void orig_viewCenterAndScaleChanged(const Point2 &center, float zoom);
    void proc_viewCenterChanged(const Point2 &center);
    void proc_viewScaleChanged(float zoom);
    void proc_viewCenterAndScaleChanged(const Point2 &center, float zoom);
    void on_AdjustImageDialog_finished(int result);
    void on_pbReset_clicked();
    void on_cbInvertDisplay_stateChanged(int state);
    void on_pbUnlink_clicked();
    void on_pbSavePreset_clicked();
    void on_pbDeletePreset_clicked();
    void on_cmbPreset_activated(int index);
    void on_pbExport_clicked();
    void on_pbImport_clicked();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void timerEvent(QTimerEvent *event) override;

public:
    void LoadFromCutSetting();
    void RestoreOpeningValues();
    void UpdateLinkDisplay(bool enable);
    void UpdatePreview(bool source, bool processed, bool resetView);
    QTransform SourceTransform(int &width, int &height) const;

private:
    void setupUi();
    void Restart(int &timer);
    void ShowPreview(const ImagePreviewResult &result);
    void Follow(BitmapInteractionWidget *view, const Point2 *center, const float *zoom);
    QString ChooseFile(const QString &caption, bool save);

    BitmapShape *shape = nullptr;        // not owned
    std::unique_ptr<ImagePreviewInput> work; // the edited copy of shape and its layer
    ImagePreviewRunner runner{this};
    ImagePreviewResult lastPreview;
    ImagePreviewResult quickPreview;
    bool resetProcessedView = false;
    int contrastTimer = 0, brightnessTimer = 0, gammaTimer = 0, radiusTimer = 0, amountTimer = 0;
    bool firstShow = true;
    bool loading = false;
    bool linked = false;
    QList<QWidget *> layerWidgets;
};
