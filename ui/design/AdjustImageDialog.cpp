/*
 * Runs the image adjustment dialog: it edits a working copy of a bitmap and its layer settings,
 * with the source and the processed result side by side. SetBitmapShape fills the working copy and
 * records the opening values, then loads the controls. Each control's slot writes to that copy and
 * calls UpdatePreview, which hands a fresh input to the runner; its results come back through
 * ShowPreview. Spin boxes for the image settings go through a short timer into their sliders, and
 * the slider slots do the writing. When the dialog finishes, the control values are gathered into
 * the values member.
 */
#include "ui/design/AdjustImageDialog.h"

#include "CoreGui/laser/Protocol.h"
#include "core/base/DisplayUnits.h"
#include "core/document/CutLibrary.h"
#include "core/document/CutSetting.h"
#include "core/geometry/XForm.h"
#include "core/prefs/Prefs.h"
#include "core/shapes/BitmapShape.h"
#include "ui/design/DesignForms_p.h"
#include "ui/widgets/BitmapInteractionWidget.h"
#include "core/geometry/DebugFlag.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDebug>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QTimer>
#include <QTimerEvent>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

using designforms::Named;

// Registers the compiled-in icon and preset resources, which Qt needs done by hand when they are
// linked from a static library. Q_INIT_RESOURCE can't be used inside a namespace, so this stays
// outside the anonymous one below.
static void InitAdjustImageResources()
{
    Q_INIT_RESOURCE(MainFormIcons);
    Q_INIT_RESOURCE(ImagePresetResources);
}

namespace {

// The range is set before the value because QSlider clamps to its current range: -70 set on a
// fresh slider, which runs from 0 to 99, would become 0.
QSlider *Slider(QWidget *parent, const char *name, int low, int high, int page, int value = 0)
{
    auto *s = Named<QSlider>(parent, name);
    s->setOrientation(Qt::Horizontal);
    s->setRange(low, high);
    s->setPageStep(page);
    s->setValue(value);
    return s;
}

QDoubleSpinBox *DoubleBox(QWidget *parent, const char *name, double low, double high, double step,
                          int decimals, double value)
{
    // Decimals come first, as the box rounds its range and value to them, and the range comes
    // before the value: 254 would be cut to 99.99 by the default range.
    auto *b = Named<QDoubleSpinBox>(parent, name);
    b->setDecimals(decimals);
    b->setRange(low, high);
    b->setSingleStep(step);
    b->setValue(value);
    return b;
}

QLabel *RightLabel(QWidget *parent, const char *name)
{
    auto *l = Named<QLabel>(parent, name);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

QToolButton *PresetButton(QWidget *parent, const char *name, const char *icon, const QString &tip)
{
    auto *b = Named<QToolButton>(parent, name);
    b->setIcon(QIcon(QLatin1String(icon)));
    b->setToolTip(tip);
    // A tool button shows only its icon by default; the dots appear just when there is no icon to
    // draw.
    b->setText(QStringLiteral("..."));
    return b;
}

} // namespace

AdjustImageDialog::AdjustImageDialog(QWidget *parent) : QDialog(parent)
{
    // Must run before setupUi, which builds icons from the resource paths.
    InitAdjustImageResources();
    setupUi();
    setWindowFlag(Qt::Window, true);
    // Reduced and full results share one slot; ShowPreview tells them apart by the flag in the
    // result.
    connect(&runner, &ImagePreviewRunner::ready, this, &AdjustImageDialog::ShowPreview);
    connect(&runner, &ImagePreviewRunner::quickReady, this, &AdjustImageDialog::ShowPreview);
    // Needs the preset box that setupUi creates.
    FillPresetList();
}

AdjustImageDialog::~AdjustImageDialog()
{
    for (int *timer : {&contrastTimer, &brightnessTimer, &gammaTimer, &radiusTimer, &amountTimer})
        if (*timer)
            killTimer(*timer);
}

// Builds the widgets in code. Object names matter here: connectSlotsByName at the end matches them
// against slots named on_<object>_<signal>, so renaming a widget without its slot silently cuts
// the connection. No slot runs while the initial values are set, because the connections don't
// exist yet.
void AdjustImageDialog::setupUi()
{
    // The dialog's own name takes part in the matching as well: on_AdjustImageDialog_finished is
    // connected to the finished signal through it.
    setObjectName(QStringLiteral("AdjustImageDialog"));
    resize(968, 674);
    setSizeGripEnabled(true);
    setWindowTitle(tr("Adjust Image"));
    auto *top = new QVBoxLayout(this);

    auto *views = new QHBoxLayout;
    bmMapOriginal = new BitmapInteractionWidget(this);
    bmMapOriginal->setObjectName(QStringLiteral("bmMapOriginal"));
    bmMapProcessed = new BitmapInteractionWidget(this);
    bmMapProcessed->setObjectName(QStringLiteral("bmMapProcessed"));
    auto *line = Named<QFrame>(this, "line");
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    views->addWidget(bmMapOriginal);
    views->addWidget(line);
    views->addWidget(bmMapProcessed);
    top->addLayout(views, 1);

    auto *info = new QHBoxLayout;
    label_8 = Named<QLabel>(this, "label_8");
    label_7 = Named<QLabel>(this, "label_7");
    lblInputSize = Named<QLabel>(this, "lblInputSize");
    lblOutputSize = Named<QLabel>(this, "lblOutputSize");
    for (QLabel *l : {lblInputSize, lblOutputSize}) {
        l->setText(QStringLiteral("0 x 0"));
        l->setAlignment(Qt::AlignCenter);
    }
    cbInvertDisplay = Named<QCheckBox>(this, "cbInvertDisplay");
    cbInvertDisplay->setText(tr("Invert Display"));
    info->addWidget(label_8, 1);
    info->addWidget(lblInputSize, 2);
    info->addWidget(label_7, 2);
    info->addWidget(lblOutputSize, 2);
    info->addWidget(cbInvertDisplay, 1);
    top->addLayout(info);

    auto *presetRow = new QHBoxLayout;
    pbReset = Named<QPushButton>(this, "pbReset");
    pbReset->setText(tr("Reset All"));
    // Push buttons in a QDialog are auto-default and can be triggered by Enter; turning that off
    // keeps Enter in a field from resetting everything.
    pbReset->setAutoDefault(false);
    lblPreset = Named<QLabel>(this, "lblPreset");
    lblPreset->setText(tr("Presets"));
    cmbPreset = Named<QComboBox>(this, "cmbPreset");
    cmbPreset->setMinimumWidth(250);
    pbSavePreset = PresetButton(this, "pbSavePreset", ":/res/icons/save-128.png", tr("Save current values as preset"));
    pbDeletePreset = PresetButton(this, "pbDeletePreset", ":/res/icons/delete-128.png", tr("Delete currently selected preset"));
    pbExport = PresetButton(this, "pbExport", ":/res/icons/export-icon.png", tr("Export preset(s)"));
    pbImport = PresetButton(this, "pbImport", ":/res/icons/import-icon.png", tr("Import preset(s)"));
    presetRow->addWidget(pbReset);
    presetRow->addStretch(1);
    presetRow->addWidget(lblPreset);
    presetRow->addWidget(cmbPreset);
    for (QToolButton *b : {pbSavePreset, pbDeletePreset, pbExport, pbImport})
        presetRow->addWidget(b);
    top->addLayout(presetRow);

    auto *linkRow = new QHBoxLayout;
    pbUnlink = Named<QPushButton>(this, "pbUnlink");
    pbUnlink->setText(tr("Unlink"));
    pbUnlink->setFixedWidth(80);
    pbUnlink->setIcon(QIcon(QStringLiteral(":/res/icons/ban-128.svg")));
    pbUnlink->setAutoDefault(false);
    lblLinkPath = Named<QLabel>(this, "lblLinkPath");
    lblLinkPath->setIndent(3);
    linkRow->addWidget(pbUnlink);
    linkRow->addWidget(lblLinkPath, 1);
    top->addLayout(linkRow);

    auto *groups = new QHBoxLayout;
    groupBox = Named<QGroupBox>(this, "groupBox");
    groupBox->setTitle(tr("Layer Settings"));
    auto *lg = new QGridLayout(groupBox);
    auto *label_3 = RightLabel(groupBox, "label_3");
    label_3->setText(tr("Image Mode:"));
    cbImgMode = Named<QComboBox>(groupBox, "cbImgMode");
    // The order is part of the data: the list index is stored directly as the layer's ditherMode,
    // so entries can't be moved or inserted without changing what saved modes mean. The strings
    // are marked for translation here and translated by the tr call in the loop.
    for (const char *mode : {QT_TR_NOOP("Threshold"), QT_TR_NOOP("Ordered"), QT_TR_NOOP("Atkinson"),
                             QT_TR_NOOP("Dither"), QT_TR_NOOP("Stucki"), QT_TR_NOOP("Jarvis"),
                             QT_TR_NOOP("Newsprint"), QT_TR_NOOP("Halftone"), QT_TR_NOOP("Sketch"),
                             QT_TR_NOOP("Grayscale")})
        cbImgMode->addItem(tr(mode));
    cbImgMode->setCurrentIndex(0);
    cbImgMode->setToolTip(tr("Threshold is a dumb black & white mode, dithered is better for shaded images"));
    cbNegative = Named<QCheckBox>(groupBox, "cbNegative");
    cbNegative->setText(tr("Negative Image"));
    cbNegative->setLayoutDirection(Qt::RightToLeft);
    cbNegative->setToolTip(tr("Invert or negate the image. Useful for engraving acrylic, mirrors, or dark surfaces"));
    lblHalftoneCells = RightLabel(groupBox, "lblHalftoneCells");
    lblHalftoneCells->setText(tr("Cells per inch"));
    sbHalftoneCells = DoubleBox(groupBox, "sbHalftoneCells", 10, 200, 5, 1, 50);
    lblImgInterval = RightLabel(groupBox, "lblImgInterval");
    lblImgInterval->setText(tr("Line Interval (mm)"));
    sbImgInterval = DoubleBox(groupBox, "sbImgInterval", 0.02, 10, 0.01, 3, 0.1);
    lblHalftoneAngle = RightLabel(groupBox, "lblHalftoneAngle");
    lblHalftoneAngle->setText(tr("Halftone angle"));
    sbHalftoneAngle = DoubleBox(groupBox, "sbHalftoneAngle", -90, 90, 5, 1, 0);
    auto *label_21 = RightLabel(groupBox, "label_21");
    label_21->setText(tr("DPI"));
    sbImgDPI = DoubleBox(groupBox, "sbImgDPI", 5, 2540, 1, 1, 254);
    const QString cellsTip = tr("Number of halftone shading dots to compute per inch");
    sbHalftoneCells->setToolTip(cellsTip);
    lblHalftoneCells->setToolTip(cellsTip);
    const QString angleTip = tr("Angle of halftone shading pattern");
    sbHalftoneAngle->setToolTip(angleTip);
    lblHalftoneAngle->setToolTip(angleTip);
    const QString intervalTip = tr("Spacing between sucessive lines emitted by the laser");
    sbImgInterval->setToolTip(intervalTip);
    lblImgInterval->setToolTip(intervalTip);
    sbImgDPI->setToolTip(tr("How many horizontal dots to cut per inch"));
    lg->addWidget(label_3, 1, 0);
    lg->addWidget(cbImgMode, 1, 1);
    lg->addWidget(cbNegative, 1, 2, 1, 2);
    lg->addWidget(lblHalftoneCells, 2, 0);
    lg->addWidget(sbHalftoneCells, 2, 1);
    lg->addWidget(lblImgInterval, 2, 2);
    lg->addWidget(sbImgInterval, 2, 3);
    lg->addWidget(lblHalftoneAngle, 3, 0);
    lg->addWidget(sbHalftoneAngle, 3, 1);
    lg->addWidget(label_21, 3, 2);
    lg->addWidget(sbImgDPI, 3, 3);

    groupBox_2 = Named<QGroupBox>(this, "groupBox_2");
    groupBox_2->setTitle(tr("Image Settings"));
    auto *ig = new QGridLayout(groupBox_2);
    // Six columns form two sets of label, slider and box, with the sliders given most of the
    // width.
    int column = 0;
    for (int stretch : {2, 6, 1, 2, 6, 1})
        ig->setColumnStretch(column++, stretch);
    auto *label = RightLabel(groupBox_2, "label");
    label->setText(tr("Contrast:"));
    // The slider covers less than its box: 90 can be typed, but the slider stops at 70 and the box
    // is then set back to 70. Brightness works the same way.
    hsContrast = Slider(groupBox_2, "hsContrast", -70, 70, 5);
    sbContrast = Named<QSpinBox>(groupBox_2, "sbContrast");
    sbContrast->setRange(-100, 100);
    auto *label_5 = RightLabel(groupBox_2, "label_5");
    label_5->setText(tr("Enhance Radius:"));
    hsEnhanceRadius = Slider(groupBox_2, "hsEnhanceRadius", 0, 50, 10);
    sbEnhanceRadius = Named<QSpinBox>(groupBox_2, "sbEnhanceRadius");
    sbEnhanceRadius->setRange(0, 50);
    auto *label_2 = RightLabel(groupBox_2, "label_2");
    label_2->setText(tr("Brightness:"));
    hsBrightness = Slider(groupBox_2, "hsBrightness", -70, 70, 5);
    sbBrightness = Named<QSpinBox>(groupBox_2, "sbBrightness");
    sbBrightness->setRange(-100, 100);
    auto *label_6 = RightLabel(groupBox_2, "label_6");
    label_6->setText(tr("Enhance Amount:"));
    // One slider step stands for 10 in the box, so 0 to 150 here matches 0 to 1500 there.
    hsEnhanceAmount = Slider(groupBox_2, "hsEnhanceAmount", 0, 150, 10);
    sbEnhanceAmount = Named<QSpinBox>(groupBox_2, "sbEnhanceAmount");
    sbEnhanceAmount->setRange(0, 1500);
    sbEnhanceAmount->setSingleStep(10);
    auto *label_4 = RightLabel(groupBox_2, "label_4");
    label_4->setText(tr("Gamma:"));
    // Position 40 is gamma 1.0, the neutral value, and the right end at 80 is gamma 3.0. The box
    // accepts up to 4, which settles back to 3 once its timer fires.
    hsGamma = Slider(groupBox_2, "hsGamma", 0, 80, 5, 40);
    sbGamma = DoubleBox(groupBox_2, "sbGamma", 0, 4, 0.05, 3, 1);
    const QString gammaTip = tr("Gamma curve value, for mid-tone brightness.  1.0 is normal.");
    for (QWidget *w : std::initializer_list<QWidget *>{hsGamma, sbGamma, label_4})
        w->setToolTip(gammaTip);
    for (QAbstractSpinBox *b : std::initializer_list<QAbstractSpinBox *>{sbContrast, sbBrightness, sbGamma, sbEnhanceRadius, sbEnhanceAmount})
        b->setAlignment(Qt::AlignCenter);
    ig->addWidget(label, 0, 0);
    ig->addWidget(hsContrast, 0, 1);
    ig->addWidget(sbContrast, 0, 2);
    ig->addWidget(label_5, 0, 3);
    ig->addWidget(hsEnhanceRadius, 0, 4);
    ig->addWidget(sbEnhanceRadius, 0, 5);
    ig->addWidget(label_2, 1, 0);
    ig->addWidget(hsBrightness, 1, 1);
    ig->addWidget(sbBrightness, 1, 2);
    ig->addWidget(label_6, 1, 3);
    ig->addWidget(hsEnhanceAmount, 1, 4);
    ig->addWidget(sbEnhanceAmount, 1, 5);
    ig->addWidget(label_4, 2, 0);
    ig->addWidget(hsGamma, 2, 1);
    ig->addWidget(sbGamma, 2, 2);
    groups->addWidget(groupBox);
    groups->addWidget(groupBox_2);
    top->addLayout(groups);

    buttonBox = Named<QDialogButtonBox>(this, "buttonBox");
    buttonBox->setStandardButtons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    top->addWidget(buttonBox);

    // Tabbing goes down one column of a group before the next, unlike the row order in which the
    // grids are filled. Each setTabOrder call places its second widget after the first, so the
    // pairs must be chained from the start of the array.
    QWidget *order[] = {cbImgMode, sbHalftoneCells, sbHalftoneAngle, cbNegative, sbImgInterval, sbImgDPI,
                        hsContrast, sbContrast, hsBrightness, sbBrightness, hsGamma, sbGamma,
                        hsEnhanceRadius, sbEnhanceRadius, hsEnhanceAmount, sbEnhanceAmount};
    for (size_t i = 1; i < sizeof(order) / sizeof(order[0]); ++i)
        setTabOrder(order[i - 1], order[i]);
    // These widgets are greyed out as a block by UpdateLinkDisplay while the layer is linked to a
    // library entry.
    layerWidgets = {groupBox};
    lblLinkPath->hide();
    pbUnlink->hide();
    // Has to come last, since it connects only children that already exist.
    QMetaObject::connectSlotsByName(this);
}

// Maps slider positions to gamma in two straight pieces, finer below the middle: 0 to 40 covers 0
// to 1 in steps of 0.025, and 40 to 80 covers 1 to 3 in steps of 0.05. Position 20 gives 0.5 and
// position 60 gives 2.0.
float AdjustImageDialog::GammaFromSlider(int p)
{
    if (p < 40)
        return float(p) / 40.0f;
    if (p == 40)
        return 1.0f;
    return 1.0f + float(p - 40) / 20.0f;
}

// Inverse of GammaFromSlider. Gamma 2.0 gives 80, whose part above 40 is halved, so the position
// is 60. The result is cut down to a whole step and isn't limited: gamma 4.0 gives 100, which the
// slider itself clamps to 80.
int AdjustImageDialog::SliderFromGamma(float g)
{
    float e = 40.0f * g;
    if (e > 40.0f)
        e = 40.0f + (e - 40.0f) / 2.0f;
    return int(e);
}

// Null until SetBitmapShape has been given a shape, so callers test the result.
BitmapShape *AdjustImageDialog::WorkBitmap() const
{
    return work ? work->bitmap : nullptr;
}

CutSetting *AdjustImageDialog::WorkLayer() const
{
    return work ? work->layer.get() : nullptr;
}

// Starts an editing session on a shape. The order matters: opening values are recorded first, the
// ranges and mode list are then widened for a galvo, and only after that are the controls loaded.
// A null shape is just stored, and the working copy is left as it was.
void AdjustImageDialog::SetBitmapShape(BitmapShape *s)
{
    shape = s;
    if (!s)
        return;
    // A shape without a layer setting starts from a default one, so the code below can rely on a
    // layer being there.
    CutSetting fallback;
    work = std::make_unique<ImagePreviewInput>(*s, s->cutSetting ? *s->cutSetting : fallback, nullptr);
    CutSetting *layer = work->layer.get();
    // Recorded before LoadFromCutSetting, which limits the interval and writes it back into the
    // layer together with a new dpi.
    values.interval = layer->Primary().interval;
    values.dpi = layer->dpi;
    values.halftoneAngle = layer->halftoneAngle;
    values.cellsPerInch = layer->cellsPerInch;
    values.negative = layer->negative;
    values.ditherMode = layer->ditherMode;
    values.linkPath = layer->LinkPath;

    UpdateLinkDisplay(!layer->ResolveLibraryLink());
    qCDebug(lcKerfXpert) << "the setting is linked?" << linked;
    qCDebug(lcKerfXpert) << "the link path is" << layer->LinkPath;

    // A galvo allows finer lines and two more modes. The count checks keep either entry from being
    // added twice, and hold the new entries at indexes 10 and 11. This has to precede loading, or
    // a small interval would be clamped to the old range and a galvo mode would find no entry.
    if (protocol && protocol->IsGalvo()) {
        if (cbImgMode->count() == 10)
            cbImgMode->addItem(tr("3D Sliced", "image sliced into planes"));
        if (cbImgMode->count() == 11)
            cbImgMode->addItem(tr("Dot Mode", "per-pixel dot firing"));
        sbImgInterval->setRange(0.003, 5);
        // 25.4 / 0.003 is about 8467, so the top dpi matches the smallest interval.
        sbImgDPI->setRange(5, 8467);
        sbHalftoneCells->setRange(10, 500);
    }

    BitmapShape *b = work->bitmap;
    // The property numbers here pair with the Set calls elsewhere in the dialog: 3 is gamma, 4
    // contrast, 5 brightness, 6 enhance radius and 7 enhance amount. A change to one has to be
    // made in both directions.
    b->GetFloatProperty(4, values.contrast);
    b->GetFloatProperty(5, values.brightness);
    b->GetFloatProperty(3, values.gamma);
    b->GetIntProperty(6, values.enhanceRadius);
    b->GetFloatProperty(7, values.enhanceAmount);

    LoadFromCutSetting();

    bmMapProcessed->multiResolution = true;
    const Prefs *prefs = Prefs::Singleton();
    // A mirrored axis in the preferences flips both views alike, so they stay comparable.
    const float sx = prefs && prefs->MirrorX ? -1.0f : 1.0f;
    const float sy = prefs && prefs->MirrorY ? -1.0f : 1.0f;
    for (BitmapInteractionWidget *view : {bmMapOriginal, bmMapProcessed}) {
        view->axisSign[0] = sx;
        view->axisSign[1] = sy;
    }
    // The two views are cross-connected, so panning or zooming either one moves the other.
    connect(bmMapOriginal, &BitmapInteractionWidget::viewCenterChanged, this, &AdjustImageDialog::orig_viewCenterChanged);
    connect(bmMapOriginal, &BitmapInteractionWidget::viewScaleChanged, this, &AdjustImageDialog::orig_viewScaleChanged);
    connect(bmMapOriginal, &BitmapInteractionWidget::viewCenterAndScaleChanged, this, &AdjustImageDialog::orig_viewCenterAndScaleChanged);
    connect(bmMapProcessed, &BitmapInteractionWidget::viewCenterChanged, this, &AdjustImageDialog::proc_viewCenterChanged);
    connect(bmMapProcessed, &BitmapInteractionWidget::viewScaleChanged, this, &AdjustImageDialog::proc_viewScaleChanged);
    connect(bmMapProcessed, &BitmapInteractionWidget::viewCenterAndScaleChanged, this, &AdjustImageDialog::proc_viewCenterAndScaleChanged);
}

// Copies the working bitmap and layer into the controls. While a library link resolves, the layer
// group is skipped and only the image settings are filled; the finishing code relies on that and
// doesn't read the layer controls of a linked layer.
void AdjustImageDialog::LoadFromCutSetting()
{
    if (!work)
        return;
    // Two guards keep loading one-way: blocked signals and the loading flag that the slots test.
    // Without them each setValue would write a rounded or clamped number back into the data and
    // request a preview. The blockers release when the function returns.
    const QSignalBlocker blockDialog(this);
    std::vector<std::unique_ptr<QSignalBlocker>> blockers;
    for (QObject *w : std::initializer_list<QObject *>{cbImgMode, cbNegative, sbHalftoneCells, sbHalftoneAngle, sbImgInterval,
                                                       sbImgDPI, hsContrast, sbContrast, hsBrightness, sbBrightness, hsGamma,
                                                       sbGamma, hsEnhanceRadius, sbEnhanceRadius, hsEnhanceAmount, sbEnhanceAmount})
        blockers.push_back(std::make_unique<QSignalBlocker>(w));
    loading = true;
    CutSetting *layer = work->layer.get();
    BitmapShape *b = work->bitmap;
    if (!layer->ResolveLibraryLink()) {
        // A mode beyond the end of the list selects no entry, and ditherMode itself is left alone.
        cbImgMode->setCurrentIndex(layer->ditherMode < cbImgMode->count() ? layer->ditherMode : -1);
        cbNegative->setChecked(layer->negative);
        const float lowest = protocol && protocol->IsGalvo() ? 0.003f : 0.02f;
        // Written so that zero, negative and NaN intervals all end up at the lower limit, which
        // keeps the division below valid. With the usual limit, 0 becomes 0.02 mm and 1270 dpi; an
        // interval of 0.1 mm gives 254 dpi.
        float interval = layer->Primary().interval > lowest ? layer->Primary().interval : lowest;
        interval = std::min(interval, 10.0f);
        sbImgInterval->setValue(double(interval));
        sbImgDPI->setValue(25.4 / double(interval));
        // The limited interval also goes into the layer, so the preview is computed from the
        // number the limits allow, and dpi is derived again to agree with it.
        layer->Primary().interval = interval;
        layer->dpi = 25.4f / interval;
        sbHalftoneAngle->setValue(double(layer->halftoneAngle));
        sbHalftoneCells->setValue(double(layer->cellsPerInch));
        const bool halftone = layer->ditherMode == Dither_Halftone;
        sbHalftoneAngle->setEnabled(halftone);
        sbHalftoneCells->setEnabled(halftone);
    }
    // The bitmap fields are fractions of the units on screen: 0.25 is shown as 25. Rounding
    // matters because a float product may land just below the whole number.
    const int brightness = int(std::lround(b->brightness * 100.0f));
    hsBrightness->setValue(brightness);
    sbBrightness->setValue(brightness);
    const int contrast = int(std::lround(b->contrast * 100.0f));
    hsContrast->setValue(contrast);
    sbContrast->setValue(contrast);
    hsGamma->setValue(SliderFromGamma(b->gamma));
    sbGamma->setValue(double(b->gamma));
    const int radius = std::max(0, int(b->enhanceRadius));
    hsEnhanceRadius->setValue(radius);
    sbEnhanceRadius->setValue(radius);
    // A field value of 2.5 puts the slider at 25 and the box at 250.
    hsEnhanceAmount->setValue(int(b->enhanceAmount * 100.0f / 10.0f));
    sbEnhanceAmount->setValue(int(b->enhanceAmount * 100.0f));
    loading = false;
}

// Puts the recorded opening values back into the working copy. The sliders and boxes aren't set
// here, so Reset All calls LoadFromCutSetting afterwards to show the result.
void AdjustImageDialog::RestoreOpeningValues()
{
    if (work) {
        CutSetting *layer = work->layer.get();
        layer->ditherMode = values.ditherMode;
        layer->negative = values.negative;
        layer->Primary().interval = values.interval;
        layer->dpi = values.dpi;
        layer->cellsPerInch = values.cellsPerInch;
        layer->halftoneAngle = values.halftoneAngle;
        layer->LinkPath = values.linkPath;
        BitmapShape *b = work->bitmap;
        b->SetFloatProperty(3, values.gamma);
        b->SetFloatProperty(4, values.contrast);
        b->SetFloatProperty(5, values.brightness);
        b->SetFloatProperty(7, values.enhanceAmount);
        b->SetIntProperty(6, values.enhanceRadius);
    }
    cmbPreset->setCurrentIndex(0);
}

// Enables or greys the layer group as told, then works out separately whether a library entry is
// linked. The path text and the Unlink button appear together or not at all. The linked flag is
// only ever set here; clearing it is left to the Unlink slot.
void AdjustImageDialog::UpdateLinkDisplay(bool enable)
{
    for (QWidget *w : layerWidgets)
        w->setEnabled(enable);
    QString text;
    CutSetting *layer = WorkLayer();
    if (layer && layer->ResolveLibraryLink() && layer->linkedEntry) {
        linked = true;
        const CutLibraryEntry &e = *layer->linkedEntry;
        QString thickness;
        // A thickness of -1 marks an entry without one, which shows its own title or, if that is
        // empty, a general text. Other values are converted to the display unit.
        if (e.thickness != -1.0f)
            thickness = QString::number(double(e.thickness) * double(DistanceUnitScale), 'f', 4) + DistanceUnitLabel;
        else
            thickness = e.noThicknessTitle.isEmpty() ? tr("no thickness") : e.noThicknessTitle;
        // Passing all three strings in one arg call substitutes them at once, so a %2 inside a
        // material name isn't taken for a placeholder.
        text = QStringLiteral("%1 > %2 > %3").arg(e.material, thickness, e.desc);
    }
    if (!text.isEmpty()) {
        lblLinkPath->setText(tr("Linked to: ") + text);
        lblLinkPath->show();
    } else {
        lblLinkPath->clear();
        lblLinkPath->hide();
    }
    pbUnlink->setVisible(!text.isEmpty());
}

void AdjustImageDialog::on_pbUnlink_clicked()
{
    // The path is cleared first because UpdateLinkDisplay and LoadFromCutSetting both resolve the
    // link again.
    if (CutSetting *layer = WorkLayer())
        layer->LinkPath.clear();
    UpdateLinkDisplay(true);
    linked = false;
    // The group was never filled while linked: show the layer's own values, which OK applies.
    LoadFromCutSetting();
}

// Gives the transform for showing the source as it is placed in the design, and its extent in
// width and height. Both are zero, with an identity transform, when there is no usable image or
// shape.
QTransform AdjustImageDialog::SourceTransform(int &width, int &height) const
{
    width = height = 0;
    const BitmapShape *b = WorkBitmap();
    if (!b || !b->sourceImage || b->sourceImage->isNull() || !shape)
        return QTransform();
    const QImage &image = *b->sourceImage;
    const QTransform m = XForm::ToQTransform<QTransform>(shape->FullTransform());
    const double w = image.width(), h = image.height();
    const QRectF box = m.mapRect(QRectF(0, 0, w, h));
    width = int(std::lround(box.width()));
    height = int(std::lround(box.height()));
    // Applied left to right: place the image, move its bounding box to the origin, then flip y. A
    // box of 200 x 100 at (50, 30) ends up spanning x from 0 to 200 and y from -100 to 0, the same
    // arrangement ShowPreview uses for the result.
    return m * QTransform::fromTranslate(-box.x(), -box.y()) * QTransform::fromScale(1, -1);
}

// Refreshes the source view, the processed view or both. The source is drawn at once, while the
// processed image is only requested here and arrives later in ShowPreview. Setting changes pass
// resetView as false so that the user's pan and zoom survive.
void AdjustImageDialog::UpdatePreview(bool source, bool processed, bool resetView)
{
    BitmapShape *b = WorkBitmap();
    if (!b)
        return;
    if (source) {
        const QImage image = b->sourceImage ? *b->sourceImage : QImage();
        if (!image.isNull())
            lblInputSize->setText(QStringLiteral("%1 x %2").arg(image.width()).arg(image.height()));
        else
            lblInputSize->clear();
        if (resetView) {
            int w = 0, h = 0;
            bmMapOriginal->SetImageTransform(SourceTransform(w, h));
            bmMapOriginal->SetImageSize(float(w), float(h), true);
            bmMapOriginal->SetImage(image);
        } else {
            bmMapOriginal->SetPixmapImage(image);
        }
        bmMapOriginal->update();
    }
    if (processed) {
        // Each request gets its own input and gives up ownership to the runner, so the working
        // copy can go on being edited.
        auto input = std::make_unique<ImagePreviewInput>(*b, *work->layer, shape ? shape->parent : nullptr);
        // The edited copy stands in for the shape: its placement is the shape's own.
        input->bitmap->xform = shape ? shape->xform : b->xform;
        input->pitch = work->layer->Primary().interval;
        input->invert = bmMapProcessed->invertDisplay;
        input->half = bmMapProcessed->multiResolution;
        // A large result is first shown at about the view's own resolution.
        const qreal ratio = bmMapProcessed->devicePixelRatioF();
        // Takes the longer side in device pixels, never under 256: a view of 480 x 400 at a ratio
        // of 1.5 gives 720.
        input->quickSide = std::max(256, int(std::max(bmMapProcessed->width(), bmMapProcessed->height()) * ratio));
        // A pending reset is kept until a full result has been placed. Otherwise a setting changed
        // before the first image arrives would cancel the initial fit.
        resetProcessedView = resetProcessedView || resetView;
        runner.Request(std::move(input));
    }
}

void AdjustImageDialog::ShowPreview(const ImagePreviewResult &result)
{
    // A quick image covers the extent the full one will have, so the view keeps its place
    // when the full one replaces it.
    const bool quick = result.quick && result.fullSize.width() > 0 && result.fullSize.height() > 0
                       && !result.processed.isNull();
    if (quick)
        quickPreview = result;
    else
        lastPreview = result;
    const QImage &image = result.processed;
    // The size shown, and the space taken up in the view, are those of the full image even while a
    // smaller one stands in.
    const QSize extent = quick ? result.fullSize : image.size();
    if (image.width() > 0 && image.height() > 0)
        lblOutputSize->setText(QStringLiteral("%1 x %2").arg(extent.width()).arg(extent.height()));
    else
        lblOutputSize->setText(tr("Out of memory. Try decreasing the line interval or image size."));
    // Stretches a quick image to the full extent: one of 500 x 300 for a result of 2000 x 1200 is
    // scaled by 4 both ways. The negative y factor puts the image in the range from -h to 0.
    bmMapProcessed->SetImageTransform(
        quick ? QTransform::fromScale(double(extent.width()) / image.width(),
                                      -double(extent.height()) / image.height())
              : QTransform::fromScale(1, -1));
    bmMapProcessed->SetPreparedImages(result.shown, result.half);
    if (resetProcessedView) {
        if (!bmMapProcessed->fixedExtent) {
            // Fits the whole image: the rectangle holds left, bottom, width and height, the centre
            // is its middle, and a zoom of 0.92 leaves a small margin.
            const float w = float(extent.width()), h = float(extent.height());
            bmMapProcessed->imageRect[0] = 0;
            bmMapProcessed->imageRect[1] = -h;
            bmMapProcessed->imageRect[2] = w;
            bmMapProcessed->imageRect[3] = h;
            bmMapProcessed->fitSize[0] = w;
            bmMapProcessed->fitSize[1] = h;
            bmMapProcessed->zoom = 0.92f;
            bmMapProcessed->viewCenter = Point2(w / 2, -h / 2);
            bmMapProcessed->UpdateTransform();
        }
    } else {
        // Keeps the current view but takes the new extent, as a changed interval can alter the
        // pixel size of the result; the zoom is taken from the source view so both stay in step.
        bmMapProcessed->SetImageSize(float(extent.width()), float(extent.height()), false);
        bmMapProcessed->zoom = bmMapOriginal->zoom;
        bmMapProcessed->UpdateTransform();
    }
    // The full image is placed as its quick stand-in was.
    if (!quick)
        resetProcessedView = false;
    bmMapProcessed->update();
}

void AdjustImageDialog::DoFirstUpdate()
{
    UpdatePreview(true, true, true);
}

// --- value slots ---

void AdjustImageDialog::on_cbImgMode_currentIndexChanged(int index)
{
    if (loading || !work)
        return;
    work->layer->ditherMode = index;
    // Angle and cell count apply to the halftone mode only, so they follow the selection.
    sbHalftoneAngle->setEnabled(index == Dither_Halftone);
    sbHalftoneCells->setEnabled(index == Dither_Halftone);
    UpdatePreview(false, true, false);
}

void AdjustImageDialog::on_sbHalftoneCells_valueChanged(double value)
{
    if (loading || !work)
        return;
    work->layer->cellsPerInch = float(value);
    UpdatePreview(false, true, false);
}

void AdjustImageDialog::on_sbHalftoneAngle_valueChanged(double value)
{
    if (loading || !work)
        return;
    work->layer->halftoneAngle = float(value);
    UpdatePreview(false, true, false);
}

void AdjustImageDialog::on_cbNegative_stateChanged(int state)
{
    if (loading || !work)
        return;
    work->layer->negative = state != Qt::Unchecked;
    UpdatePreview(false, true, false);
}

void AdjustImageDialog::on_sbImgInterval_valueChanged(double value)
{
    // Written as a negated test so that NaN is turned away along with zero and negative numbers,
    // before the division.
    if (loading || !work || !(value > 0))
        return;
    work->layer->Primary().interval = float(value);
    // Interval and dpi are two forms of one quantity, with 25.4 mm to the inch: 0.1 mm is 254 dpi.
    work->layer->dpi = 25.4f / float(value);
    // Without the blocker the dpi slot would answer with its rounded number. An interval of 0.09
    // gives 282.222 dpi, the box shows 282.2, and that would come back as a slightly different
    // interval.
    const QSignalBlocker block(sbImgDPI);
    sbImgDPI->setValue(double(work->layer->dpi));
    UpdatePreview(false, true, false);
}

void AdjustImageDialog::on_sbImgDPI_valueChanged(double value)
{
    if (loading || !work || !(value > 0))
        return;
    work->layer->dpi = float(value);
    work->layer->Primary().interval = 25.4f / float(value);
    // The layer keeps the exact quotient while the box shows three decimals: 300 dpi stores about
    // 0.08467 and shows 0.085.
    const QSignalBlocker block(sbImgInterval);
    sbImgInterval->setValue(double(work->layer->Primary().interval));
    UpdatePreview(false, true, false);
}

void AdjustImageDialog::on_hsContrast_valueChanged(int value)
{
    if (loading || !work)
        return;
    work->bitmap->SetFloatProperty(4, float(value));
    // The slider is the master. Its box is updated silently, as a signal from it would start the
    // timer and send the same value round again.
    const QSignalBlocker block(sbContrast);
    sbContrast->setValue(value);
    UpdatePreview(false, true, false);
}

void AdjustImageDialog::on_hsBrightness_valueChanged(int value)
{
    if (loading || !work)
        return;
    work->bitmap->SetFloatProperty(5, float(value));
    const QSignalBlocker block(sbBrightness);
    sbBrightness->setValue(value);
    UpdatePreview(false, true, false);
}

void AdjustImageDialog::on_hsGamma_valueChanged(int value)
{
    if (loading || !work)
        return;
    const float gamma = GammaFromSlider(value);
    work->bitmap->SetFloatProperty(3, gamma);
    const QSignalBlocker block(sbGamma);
    sbGamma->setValue(double(gamma));
    UpdatePreview(false, true, false);
}

void AdjustImageDialog::on_hsEnhanceRadius_valueChanged(int value)
{
    if (loading || !work)
        return;
    work->bitmap->SetIntProperty(6, value);
    const QSignalBlocker block(sbEnhanceRadius);
    sbEnhanceRadius->setValue(value);
    UpdatePreview(false, true, false);
}

void AdjustImageDialog::on_hsEnhanceAmount_valueChanged(int value)
{
    if (loading || !work)
        return;
    // The property takes the box's unit, so slider position 12 is stored as 120.
    work->bitmap->SetFloatProperty(7, float(value * 10));
    const QSignalBlocker block(sbEnhanceAmount);
    sbEnhanceAmount->setValue(value * 10);
    UpdatePreview(false, true, false);
}

// Delays a box's value until it has been still for 200 ms, so that typing 150 doesn't request
// previews for 1 and 15. Each box has its own timer id, where 0 means none is running, and every
// change replaces the pending timer.
void AdjustImageDialog::Restart(int &timer)
{
    if (loading)
        return;
    if (timer)
        killTimer(timer);
    timer = startTimer(200, Qt::CoarseTimer);
}

void AdjustImageDialog::on_sbContrast_valueChanged(int) { Restart(contrastTimer); }
void AdjustImageDialog::on_sbBrightness_valueChanged(int) { Restart(brightnessTimer); }
void AdjustImageDialog::on_sbGamma_valueChanged(double) { Restart(gammaTimer); }
void AdjustImageDialog::on_sbEnhanceRadius_valueChanged(int) { Restart(radiusTimer); }
void AdjustImageDialog::on_sbEnhanceAmount_valueChanged(int) { Restart(amountTimer); }

void AdjustImageDialog::on_sbContrast_editingFinished()
{
    // Leaving the field or pressing Enter applies the value without waiting; the pending timer
    // then finds the slider already in place.
    hsContrast->setValue(sbContrast->value());
}

// Moves a box's settled value into its slider, whose slot then stores it and requests the preview.
void AdjustImageDialog::timerEvent(QTimerEvent *event)
{
    const int id = event->timerId();
    // Object timers repeat, so the matching one is killed and its id cleared to make it fire once.
    auto take = [this, id](int &timer) {
        if (timer != id)
            return false;
        killTimer(timer);
        timer = 0;
        return true;
    };
    // A value the slider can't hold is shown as the one it takes.
    auto settle = [](QSlider *slider, int position, const std::function<void()> &show) {
        // If the slider moves, its slot corrects the box. If it stays put, no signal is sent and
        // the box has to be corrected here: with the slider already at 70, a typed 90 is set back
        // to 70.
        const int before = slider->value();
        slider->setValue(position);
        if (slider->value() == before)
            show();
    };
    if (take(contrastTimer))
        settle(hsContrast, sbContrast->value(), [this] { const QSignalBlocker b(sbContrast); sbContrast->setValue(hsContrast->value()); });
    else if (take(brightnessTimer))
        settle(hsBrightness, sbBrightness->value(), [this] { const QSignalBlocker b(sbBrightness); sbBrightness->setValue(hsBrightness->value()); });
    else if (take(gammaTimer))
        settle(hsGamma, SliderFromGamma(float(sbGamma->value())), [this] { const QSignalBlocker b(sbGamma); sbGamma->setValue(double(GammaFromSlider(hsGamma->value()))); });
    else if (take(radiusTimer))
        settle(hsEnhanceRadius, sbEnhanceRadius->value(), [this] { const QSignalBlocker b(sbEnhanceRadius); sbEnhanceRadius->setValue(hsEnhanceRadius->value()); });
    else if (take(amountTimer))
        settle(hsEnhanceAmount, (sbEnhanceAmount->value() + 5) / 10, [this] { const QSignalBlocker b(sbEnhanceAmount); sbEnhanceAmount->setValue(hsEnhanceAmount->value() * 10); });
    else
        QDialog::timerEvent(event);
}

void AdjustImageDialog::on_cbInvertDisplay_stateChanged(int state)
{
    // This changes the display only, not the layer. The flag is passed along with the preview
    // request, so a new image has to be asked for.
    bmMapProcessed->invertDisplay = state != Qt::Unchecked;
    UpdatePreview(false, true, false);
}

// --- view synchronisation ---

void AdjustImageDialog::Follow(BitmapInteractionWidget *view, const Point2 *center, const float *zoom)
{
    // The centre arrives as a fraction of the sender's image, which lets views of different pixel
    // sizes follow each other. For a rectangle starting at (0, -1200) and measuring 2000 x 1200,
    // the fraction (0.25, 0.5) becomes (500, -600).
    if (center)
        view->viewCenter = Point2(view->imageRect[0] + view->imageRect[2] * center->x,
                                  view->imageRect[1] + view->imageRect[3] * center->y);
    if (zoom)
        view->zoom = *zoom;
    view->UpdateTransform();
    view->update();
}

void AdjustImageDialog::orig_viewCenterChanged(const Point2 &c) { Follow(bmMapProcessed, &c, nullptr); }
void AdjustImageDialog::orig_viewScaleChanged(float z) { Follow(bmMapProcessed, nullptr, &z); }
void AdjustImageDialog::orig_viewCenterAndScaleChanged(const Point2 &c, float z) { Follow(bmMapProcessed, &c, &z); }
void AdjustImageDialog::proc_viewCenterChanged(const Point2 &c) { Follow(bmMapOriginal, &c, nullptr); }
void AdjustImageDialog::proc_viewScaleChanged(float z) { Follow(bmMapOriginal, nullptr, &z); }
void AdjustImageDialog::proc_viewCenterAndScaleChanged(const Point2 &c, float z) { Follow(bmMapOriginal, &c, &z); }

// --- reset, closing, showing ---

void AdjustImageDialog::on_pbReset_clicked()
{
    RestoreOpeningValues();
    LoadFromCutSetting();
    UpdatePreview(false, true, false);
}

// Collects the outcome into values. The result code is ignored, so this runs after Cancel as well
// as OK, and values alone doesn't tell which it was.
void AdjustImageDialog::on_AdjustImageDialog_finished(int)
{
    const AdjustImageValues opening = values;
    // Returns the working copy to its opening state; the sliders and boxes read below aren't
    // written by that call.
    RestoreOpeningValues();
    if (linked) {
        // The layer controls of a linked layer were never filled: its values stay.
        values = opening;
    } else {
        // A mode the list does not hold (a galvo mode elsewhere) shows no entry and stays.
        if (cbImgMode->currentIndex() >= 0)
            values.ditherMode = cbImgMode->currentIndex();
        values.negative = cbNegative->isChecked();
        values.interval = float(sbImgInterval->value());
        values.dpi = float(sbImgDPI->value());
        values.cellsPerInch = float(sbHalftoneCells->value());
        values.halftoneAngle = float(sbHalftoneAngle->value());
        values.linkPath.clear();
    }
    // Image settings are read for linked layers too, since a link covers only the layer group.
    // They come from the sliders, which hold what the preview was given: position 60 is gamma 2.0.
    values.gamma = GammaFromSlider(hsGamma->value());
    values.contrast = float(hsContrast->value());
    values.brightness = float(hsBrightness->value());
    values.enhanceRadius = hsEnhanceRadius->value();
    values.enhanceAmount = float(hsEnhanceAmount->value() * 10);
    if (Prefs *prefs = Prefs::Singleton()) {
        prefs->AdjustImgPosX = float(pos().x());
        prefs->AdjustImgPosY = float(pos().y());
        prefs->AdjustImgSizeX = float(width());
        prefs->AdjustImgSizeY = float(height());
    }
}

void AdjustImageDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The setup below belongs to the first showing only; showing the dialog again keeps its place
    // and view.
    if (!firstShow)
        return;
    bmMapOriginal->ClampScale(1);
    bmMapProcessed->ClampScale(1);
    const Prefs *prefs = Prefs::Singleton();
    // Holding Shift while opening ignores the saved geometry, and a saved width of zero or less
    // means there is none to restore.
    if (!(QGuiApplication::queryKeyboardModifiers() & Qt::ShiftModifier) && prefs && prefs->AdjustImgSizeX > 0) {
        qCDebug(lcKerfXpert) << "restoring adjust image window";
        const QPoint at(int(prefs->AdjustImgPosX), int(prefs->AdjustImgPosY));
        // A position on a screen that is no longer attached is skipped, so the window can't open
        // out of sight.
        if (QGuiApplication::screenAt(at)) {
            move(at);
            resize(int(prefs->AdjustImgSizeX), int(prefs->AdjustImgSizeY));
        }
    }
    // The short delay lets the event loop finish showing and laying out the window, because the
    // first preview is sized from the view's dimensions. Passing the dialog as context drops the
    // call if it is destroyed first.
    QTimer::singleShot(10, this, &AdjustImageDialog::DoFirstUpdate);
    firstShow = false;
}

void AdjustImageDialog::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    bmMapOriginal->ClampScale(1);
}
