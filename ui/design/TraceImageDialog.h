#pragma once

#include "core/geometry/Rect2.h"
#include "geometry/raster/BitmapTracer.h"

#include <QDialog>
#include <QVector>

#include <memory>

class BitmapShape;
class PathShape;
class PreviewWidget;
class QCheckBox;
class QDialogButtonBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QSlider;
class QSpinBox;
class Shape;

// "Trace Image": traces a bitmap into paths with the form's parameters, again after every
// change, and shows them over the image, where a dragged rectangle limits the traced area.
// OK hands the paths (image pixel coordinates) to the caller; Cancel leaves them with the
// tracer, which deletes them.
class TraceImageDialog : public QDialog
{
    Q_OBJECT

public:
    explicit TraceImageDialog(QWidget *parent = nullptr);
    ~TraceImageDialog() override;

    // Set before the dialog's event loop runs (not owned).
    BitmapShape *source = nullptr;

    // After OK: the traced paths, owned by the caller, and the delete choice.
    QVector<Shape *> results;
    bool deleteImage = false;

    BitmapTracer &Tracer() { return tracer; }
    bool HasBoundary() const { return hasBoundary; }
    const Rect2 &Boundary() const { return boundary; }
    const QVector<Shape *> &PreviewList() const { return previewList; }

    PreviewWidget *pwPreview = nullptr;
    QLabel *lblCutoff = nullptr, *lblThreshold = nullptr, *lblIgnoreSize = nullptr,
           *lblCorners = nullptr, *lblCurveOpt = nullptr, *lblTraceNote = nullptr;
    QSpinBox *sbCutoff = nullptr, *sbThreshold = nullptr, *sbTurdSize = nullptr;
    QSlider *hsCutoff = nullptr, *hsThreshold = nullptr;
    QCheckBox *cbTraceTransparency = nullptr, *cbSketchTrace = nullptr,
              *cbDeleteImageAfterTrace = nullptr;
    QDoubleSpinBox *sbCornerSmooth = nullptr, *sbCurveOpt = nullptr;
    QPushButton *pbFade = nullptr, *pbShowPoints = nullptr, *pbClearBoundary = nullptr;
    QDialogButtonBox *buttonBox = nullptr;

    static const char kHelpPage[];

public slots:
    void DoTrace();
    void on_sbThreshold_valueChanged(int value) { ThresholdChanged(value); }
    void on_hsThreshold_valueChanged(int value) { ThresholdChanged(value); }
    void on_sbCutoff_valueChanged(int value) { CutoffChanged(value); }
    void on_hsCutoff_valueChanged(int value) { CutoffChanged(value); }
    void on_sbTurdSize_valueChanged(int) { ScheduleTrace(); }
    void on_sbCornerSmooth_valueChanged(double) { ScheduleTrace(); }
    void on_sbCurveOpt_valueChanged(double) { ScheduleTrace(); }
    void on_cbSketchTrace_stateChanged(int state);
    void on_cbTraceTransparency_stateChanged(int) { ScheduleTrace(); }
    void on_pbFade_clicked(bool checked);
    void on_pbShowPoints_clicked(bool checked);
    void on_pbClearBoundary_clicked();
    void pw_dragRectChanged();
    void on_TraceImageDialog_accepted();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void setupUi();
    void retranslateUi();
    void ThresholdChanged(int value);
    void CutoffChanged(int value);
    void ScheduleTrace();

    BitmapTracer tracer;
    std::unique_ptr<BitmapShape> previewCopy;
    QVector<Shape *> previewList;
    bool hasBoundary = false;
    Rect2 boundary;
    bool firstTrace = true;
    bool guard = true;
    bool tracePending = false;
};
