/*
 * Turns a bitmap into traced paths and previews them as the settings change. Changes to the
 * tracing controls and finished boundary drags go through ScheduleTrace, which folds them into one
 * DoTrace from the event loop; DoTrace copies the controls into the tracer, runs it and rebuilds
 * previewList for the preview widget. The constructor already queues a trace, so source has to be
 * set before that loop runs. The preview only borrows the list and its shapes: the paths stay with
 * the tracer until OK moves them to results.
 */
#include "ui/design/TraceImageDialog.h"

#include "core/document/LayerTables.h"
#include "core/platform/DesktopServices.h"
#include "core/prefs/ConstantTables.h"
#include "core/prefs/Prefs.h"
#include "core/shapes/BitmapShape.h"
#include "core/shapes/PathShape.h"
#include "ui/design/DesignForms_p.h"
#include "ui/design/TracePreviewWidget.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSizeGrip>
#include <QSlider>
#include <QSpinBox>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <exception>

using designforms::Named;
using designforms::SpinBox;

const char TraceImageDialog::kHelpPage[] = "https://kerfxpert.org/docs/TraceImage.html";

// The form is built while guard is still true, so no threshold or cutoff change during setup can
// start a trace. The preview gets a still empty list here.
TraceImageDialog::TraceImageDialog(QWidget *parent) : QDialog(parent)
{
    setupUi();
    const Prefs *prefs = Prefs::Singleton();
    cbDeleteImageAfterTrace->setChecked(prefs && prefs->DeleteAfterTrace);
    pwPreview->dragEnabled = true;
    pwPreview->hasRect = false;
    pwPreview->penColour = QColor(255, 0, 255, 255);
    pwPreview->SetShapes(&previewList, true);
    connect(pwPreview, &PreviewWidget::dragRectChanged, this, &TraceImageDialog::pw_dragRectChanged);
    guard = false;
    ScheduleTrace();
}

TraceImageDialog::~TraceImageDialog()
{
    // The preview outlives the list and the shapes it points at.
    pwPreview->SetShapes(nullptr, false);
}

void TraceImageDialog::setupUi()
{
    // connectSlotsByName also looks at the dialog itself, so on_TraceImageDialog_accepted is
    // connected only because the object carries this name.
    setObjectName(QStringLiteral("TraceImageDialog"));
    resize(1012, 632);
    setSizeGripEnabled(true);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    auto *top = new QVBoxLayout(this);
    top->setSpacing(1);
    top->setContentsMargins(4, 4, 4, 4);
    pwPreview = Named<PreviewWidget>(this, "pwPreview");
    top->addWidget(pwPreview, 1);
    lblTraceNote = Named<QLabel>(this, "lblTraceNote");
    lblTraceNote->setStyleSheet(QStringLiteral("color: #b00000;"));
    lblTraceNote->setWordWrap(true);
    lblTraceNote->hide();
    top->addWidget(lblTraceNote);
    top->addWidget(designforms::Line(this));

    auto label = [this](const char *name) {
        auto *l = Named<QLabel>(this, name);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return l;
    };
    auto check = [this](const char *name) {
        auto *c = Named<QCheckBox>(this, name);
        c->setStyleSheet(SwitchStyleSheet());
        return c;
    };
    // Sets the range 0 to 255 on both value controls, so a start value has to follow this call: at
    // Qt's default maximum of 99, 128 would be cut to 99.
    auto levelRow = [&](QLabel *l, QSpinBox *box, QSlider *slider, QCheckBox *c) {
        auto *row = new QHBoxLayout;
        row->addStretch(2);
        auto *pair = new QHBoxLayout;
        pair->addWidget(l);
        pair->addWidget(box);
        row->addLayout(pair, 1);
        row->addWidget(slider, 3);
        row->addWidget(c, 2);
        row->addStretch(1);
        top->addLayout(row);
        box->setRange(0, 255);
        slider->setRange(0, 255);
        slider->setOrientation(Qt::Horizontal);
    };
    lblCutoff = label("lblCutoff");
    sbCutoff = SpinBox<QSpinBox>(this, "sbCutoff");
    hsCutoff = Named<QSlider>(this, "hsCutoff");
    cbTraceTransparency = check("cbTraceTransparency");
    levelRow(lblCutoff, sbCutoff, hsCutoff, cbTraceTransparency);
    lblThreshold = label("lblThreshold");
    sbThreshold = SpinBox<QSpinBox>(this, "sbThreshold");
    hsThreshold = Named<QSlider>(this, "hsThreshold");
    cbSketchTrace = check("cbSketchTrace");
    levelRow(lblThreshold, sbThreshold, hsThreshold, cbSketchTrace);
    sbThreshold->setValue(128);
    hsThreshold->setValue(128);

    auto *row = new QHBoxLayout;
    lblIgnoreSize = label("lblIgnoreSize");
    sbTurdSize = SpinBox<QSpinBox>(this, "sbTurdSize");
    sbTurdSize->setRange(0, 100000);
    sbTurdSize->setValue(2);
    lblCorners = label("lblCorners");
    sbCornerSmooth = SpinBox<QDoubleSpinBox>(this, "sbCornerSmooth");
    // The decimals come before the range because QDoubleSpinBox rounds its limits to the current
    // precision: with the default two decimals, 1.334 would become 1.33.
    sbCornerSmooth->setDecimals(3);
    sbCornerSmooth->setRange(0, 1.334);
    sbCornerSmooth->setSingleStep(0.025);
    sbCornerSmooth->setValue(1.0);
    lblCurveOpt = label("lblCurveOpt");
    sbCurveOpt = SpinBox<QDoubleSpinBox>(this, "sbCurveOpt");
    sbCurveOpt->setDecimals(1);
    sbCurveOpt->setRange(0, 99);
    sbCurveOpt->setSingleStep(0.2);
    sbCurveOpt->setValue(0.2);
    pbFade = Named<QPushButton>(this, "pbFade");
    pbFade->setCheckable(true);
    pbShowPoints = Named<QPushButton>(this, "pbShowPoints");
    pbShowPoints->setCheckable(true);
    pbClearBoundary = Named<QPushButton>(this, "pbClearBoundary");
    cbDeleteImageAfterTrace = check("cbDeleteImageAfterTrace");
    buttonBox = Named<QDialogButtonBox>(this, "buttonBox");
    buttonBox->setStandardButtons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    for (QWidget *w : std::initializer_list<QWidget *>{lblIgnoreSize, sbTurdSize, lblCorners, sbCornerSmooth, lblCurveOpt,
                                                      sbCurveOpt, pbFade, pbShowPoints, pbClearBoundary,
                                                      cbDeleteImageAfterTrace, buttonBox})
        row->addWidget(w);
    top->addLayout(row);
    connect(buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);

    QWidget *order[] = {sbTurdSize, sbCornerSmooth, sbCurveOpt, pbFade, sbCutoff, hsCutoff, sbThreshold,
                        hsThreshold, cbTraceTransparency, cbSketchTrace, pbShowPoints, pbClearBoundary,
                        cbDeleteImageAfterTrace};
    for (size_t i = 1; i < sizeof order / sizeof *order; ++i)
        setTabOrder(order[i - 1], order[i]);
    retranslateUi();
    // Has to follow the creation of the named widgets, since it looks up existing children by
    // name. Coming after the setValue calls, it also keeps the start values from reaching the
    // slots.
    QMetaObject::connectSlotsByName(this);
}

void TraceImageDialog::retranslateUi()
{
    setWindowTitle(tr("Trace Image"));
    lblCutoff->setText(tr("Cutoff"));
    lblCutoff->setToolTip(tr("Lowest brightness to include in the traced output"));
    cbTraceTransparency->setText(tr("Trace Transparency"));
    cbTraceTransparency->setToolTip(
        tr("If this image has a transparency channel, trace that instead of the brightness"));
    lblThreshold->setText(tr("Threshold"));
    lblThreshold->setToolTip(tr("Highest brightness to include in the traced output"));
    cbSketchTrace->setText(tr("Sketch Trace"));
    cbSketchTrace->setToolTip(tr("A smarter method for sketches, line drawings, or handwriting, "
                                 "especially those with uneven lighting"));
    lblIgnoreSize->setText(tr("Ignore less than"));
    lblCorners->setText(tr("Smoothness"));
    lblCurveOpt->setText(tr("Optimize"));
    pbFade->setText(tr("Fade Image"));
    pbShowPoints->setText(tr("Show Points"));
    pbClearBoundary->setText(tr("Clear Boundary"));
    cbDeleteImageAfterTrace->setText(tr("Delete image after trace"));
    cbDeleteImageAfterTrace->setToolTip(tr("Delete source image from project after trace completes"));
}

// Defers the trace with a zero timer, so a burst of signals costs one run. The timer is bound to
// this dialog and lapses if the dialog is destroyed first.
void TraceImageDialog::ScheduleTrace()
{
    // A trace reads the controls when it runs, so one pending trace serves every change.
    if (tracePending)
        return;
    tracePending = true;
    QTimer::singleShot(0, this, [this] {
        tracePending = false;
        DoTrace();
    });
}

// Keeps spin box and slider equal and the cutoff at or below the threshold. A setValue that
// changes a control lands back here or in CutoffChanged, where guard turns it away. With cutoff
// 100, a threshold of 80 pulls the cutoff down to 80.
void TraceImageDialog::ThresholdChanged(int value)
{
    if (guard)
        return;
    guard = true;
    sbThreshold->setValue(value);
    hsThreshold->setValue(value);
    if (value < sbCutoff->value())
        sbCutoff->setValue(value), hsCutoff->setValue(value);
    guard = false;
    ScheduleTrace();
}

// The counterpart of ThresholdChanged: here the threshold gives way. With threshold 128, a cutoff
// of 150 raises it to 150, while a cutoff of 90 leaves it alone.
void TraceImageDialog::CutoffChanged(int value)
{
    if (guard)
        return;
    guard = true;
    sbCutoff->setValue(value);
    hsCutoff->setValue(value);
    if (sbThreshold->value() < value)
        sbThreshold->setValue(value), hsThreshold->setValue(value);
    guard = false;
    ScheduleTrace();
}

void TraceImageDialog::on_cbSketchTrace_stateChanged(int)
{
    const bool enable = !cbSketchTrace->isChecked();
    lblCutoff->setEnabled(enable);
    sbCutoff->setEnabled(enable);
    hsCutoff->setEnabled(enable);
    ScheduleTrace();
}

void TraceImageDialog::on_pbFade_clicked(bool checked)
{
    // 96 of 255 draws the image at about 38 percent. The image is painted into the preview's
    // buffer, so the drawing has to start over for the change to show; no new trace is needed.
    pwPreview->bitmapOpacity = checked ? 96 : 255;
    pwPreview->RestartDrawing();
}

void TraceImageDialog::on_pbShowPoints_clicked(bool checked)
{
    pwPreview->showPoints = checked;
    pwPreview->RestartDrawing();
}

void TraceImageDialog::on_pbClearBoundary_clicked()
{
    hasBoundary = false;
    pwPreview->hasRect = false;
    pwPreview->update();
    ScheduleTrace();
}

// Runs when the left button is released. A click without a move leaves hasRect false, which drops
// the boundary and traces again without one.
void TraceImageDialog::pw_dragRectChanged()
{
    hasBoundary = pwPreview->hasRect;
    if (hasBoundary)
        boundary = pwPreview->rect;
    ScheduleTrace();
}

void TraceImageDialog::DoTrace()
{
    if (!source)
        return;
    // The image and cut setting are handed over once; later runs change only the parameters. A
    // bitmap without a source image gives the tracer an empty QImage.
    if (firstTrace) {
        tracer.SetImage(source->sourceImage ? *source->sourceImage : QImage());
        tracer.cutSetting = CurrentCutSetting(false);
    }
    tracer.sketch = cbSketchTrace->isChecked();
    tracer.traceTransparency = cbTraceTransparency->isChecked();
    tracer.threshold = sbThreshold->value();
    tracer.cutoff = sbCutoff->value();
    tracer.turdSize = sbTurdSize->value();
    tracer.optimise = float(sbCurveOpt->value());
    tracer.smoothness = float(sbCornerSmooth->value());
    tracer.useBoundary = hasBoundary;
    if (hasBoundary)
        tracer.boundary = boundary;
    QString failure;
    // A false return and a std::exception end up in the same text, and the exception stops here
    // instead of unwinding into Qt's event loop.
    try {
        if (!tracer.Trace())
            failure = tracer.LastError();
    } catch (const std::exception &e) {
        failure = QString::fromLocal8Bit(e.what());
    }
    // A failed trace says why beside the preview, which then shows the image alone.
    lblTraceNote->setText(failure.isEmpty() ? QString() : tr("The image could not be traced: %1.").arg(failure));
    lblTraceNote->setVisible(!failure.isEmpty());
    // The preview works on its own clone, made once. Without a mask and with an identity transform
    // it lies in image pixels, the coordinates of the traced paths, wherever the source sits.
    if (!previewCopy) {
        previewCopy.reset(static_cast<BitmapShape *>(source->Clone()));
        if (previewCopy->mask)
            previewCopy->ClearMask();
        previewCopy->SetXForm(XForm::Identity);
    }
    // Rebuilt after each run, because it holds bare pointers to the tracer's current paths. The
    // image goes first so that the paths are painted over it.
    previewList.clear();
    previewList.push_back(previewCopy.get());
    for (PathShape *p : tracer.Results())
        previewList.push_back(p);
    // The view is fitted only the first time, so zoom and pan survive later traces.
    pwPreview->SetShapes(&previewList, firstTrace);
    firstTrace = false;
}

void TraceImageDialog::on_TraceImageDialog_accepted()
{
    // The preview lets go of the paths before TakeResults moves them out, because their new owner
    // may delete them while the widget still exists.
    previewList.clear();
    pwPreview->SetShapes(&previewList, false);
    for (PathShape *p : tracer.TakeResults())
        if (p)
            results.push_back(p);
    deleteImage = cbDeleteImageAfterTrace->isChecked();
    if (Prefs *prefs = Prefs::Singleton())
        prefs->DeleteAfterTrace = deleteImage;
}

void TraceImageDialog::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F1) {
        OpenOnDesktop(QUrl(QString::fromLatin1(kHelpPage)));
        return;
    }
    QDialog::keyPressEvent(event);
}
