/*
 * Lets the user choose resolution and render mode while the selection is rendered again after each
 * change. Setup has to come first: it stores the caller's renderer and the shapes, derives the DPI
 * limit from their bounds and makes the first rendering. After that the controls write into the
 * renderer and call Render, which keeps the full-size result in pixmap, and FitPreview shows a
 * scaled copy. A failed rendering disables OK until a later one succeeds.
 */
#include "ui/design/ConvertToBitmapDialog.h"

#include "core/shapes/ShapeList.h"
#include "geometry/raster/ShapeBitmapRenderer.h"
#include "ui/design/DesignForms_p.h"

#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <new>

using designforms::Named;

namespace {

void SetPointSize(QWidget *w, int points)
{
    QFont f = w->font();
    f.setPointSize(points);
    w->setFont(f);
}

} // namespace

ConvertToBitmapDialog::ConvertToBitmapDialog(QWidget *parent) : QDialog(parent)
{
    setupUi();
    // The window type is a group of bits, so the whole mask is cleared before Qt::Window is set.
    // Adding the flag alone would leave the Dialog type in place.
    setWindowFlags((windowFlags() & ~(Qt::WindowType_Mask | Qt::WindowContextHelpButtonHint)) | Qt::Window);
}

ConvertToBitmapDialog::~ConvertToBitmapDialog()
{
    // The view goes with the form; the scene and its item are ours, freed once the view lets go.
    graphicsView->setScene(nullptr);
}

void ConvertToBitmapDialog::setupUi()
{
    setObjectName(QStringLiteral("ConvertToBitmapDialog"));
    resize(828, 881);
    auto *top = new QVBoxLayout(this);
    top->setContentsMargins(3, 3, 3, 3);

    auto *viewBox = Named<QGroupBox>(this, "groupBox_2");
    auto *viewLayout = new QVBoxLayout(viewBox);
    viewLayout->setContentsMargins(3, 3, 3, 3);
    graphicsView = Named<QGraphicsView>(viewBox, "graphicsView");
    viewLayout->addWidget(graphicsView);
    lblRenderNote = Named<QLabel>(viewBox, "lblRenderNote");
    lblRenderNote->setStyleSheet(QStringLiteral("color: #b00000;"));
    // Shown only when memory runs out while the preview itself is being built.
    lblRenderNote->hide();
    viewLayout->addWidget(lblRenderNote);
    top->addWidget(viewBox, 1);

    auto *row = new QHBoxLayout;
    row->setContentsMargins(3, 3, 3, 3);
    auto *modeBox = Named<QGroupBox>(this, "verticalGroupBox");
    auto *modeLayout = new QVBoxLayout(modeBox);
    modeLayout->setContentsMargins(3, 3, 3, 3);
    rbRender_NoFill = Named<QRadioButton>(modeBox, "rbRender_NoFill");
    rbRender_FillAll = Named<QRadioButton>(modeBox, "rbRender_FillAll");
    rbRender_UseCuts = Named<QRadioButton>(modeBox, "rbRender_UseCuts");
    for (QRadioButton *b : {rbRender_NoFill, rbRender_FillAll, rbRender_UseCuts})
        modeLayout->addWidget(b);
    rbRender_FillAll->setChecked(true);
    row->addWidget(modeBox, 1);

    auto *dpiBox = Named<QGroupBox>(this, "verticalGroupBox1");
    auto *dpiLayout = new QVBoxLayout(dpiBox);
    dpiLayout->setContentsMargins(3, 3, 3, 3);
    dpiLayout->setAlignment(Qt::AlignCenter);
    auto *valueRow = new QHBoxLayout;
    valueRow->setAlignment(Qt::AlignCenter);
    sbDPI = designforms::SpinBox<QSpinBox>(dpiBox, "sbDPI");
    SetPointSize(sbDPI, 14);
    sbDPI->setButtonSymbols(QAbstractSpinBox::NoButtons);
    sbDPI->setGroupSeparatorShown(false);
    sbDPI->setMaximumWidth(60);
    // The ranges and values given to the spin box and slider here are temporary; Setup replaces
    // them with limits that fit the selection.
    sbDPI->setRange(0, 15000);
    sbDPI->setValue(9999);
    lblDPI = Named<QLabel>(dpiBox, "lblDPI");
    SetPointSize(lblDPI, 14);
    lblDPI->setAlignment(Qt::AlignCenter);
    valueRow->addWidget(sbDPI);
    valueRow->addWidget(lblDPI);
    dpiLayout->addLayout(valueRow);
    auto *sliderRow = new QHBoxLayout;
    lblDPI_Min = Named<QLabel>(dpiBox, "lblDPI_Min");
    SetPointSize(lblDPI_Min, 12);
    sliderDPI = Named<QSlider>(dpiBox, "sliderDPI");
    sliderDPI->setOrientation(Qt::Horizontal);
    sliderDPI->setRange(10, 9000);
    sliderDPI->setValue(254);
    lblDPI_Max = Named<QLabel>(dpiBox, "lblDPI_Max");
    SetPointSize(lblDPI_Max, 12);
    sliderRow->addWidget(lblDPI_Min);
    sliderRow->addWidget(sliderDPI, 1);
    sliderRow->addWidget(lblDPI_Max);
    dpiLayout->addLayout(sliderRow);
    row->addWidget(dpiBox, 2);
    top->addLayout(row);

    buttonBox = Named<QDialogButtonBox>(this, "buttonBox");
    buttonBox->setStandardButtons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    top->addWidget(buttonBox);
    connect(buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);

    retranslateUi();
    // Runs after the initial values are set, so they do not reach the valueChanged slots.
    QMetaObject::connectSlotsByName(this);
}

void ConvertToBitmapDialog::retranslateUi()
{
    setWindowTitle(tr("Convert to Bitmap"));
    // This box has no member of its own and is looked up by name. The text must match the one in
    // setupUi, or the result is null and the call crashes.
    findChild<QGroupBox *>(QStringLiteral("verticalGroupBox"))->setTitle(tr("Render Type"));
    rbRender_NoFill->setText(tr("Outlines"));
    rbRender_NoFill->setToolTip(tr("Only render shape outlines"));
    rbRender_FillAll->setText(tr("Fill All"));
    rbRender_FillAll->setToolTip(tr("Fill all shapes completely"));
    rbRender_UseCuts->setText(tr("Use Cut Settings"));
    rbRender_UseCuts->setToolTip(tr("Use current cut settings to render either filled or as outline"));
    lblDPI->setText(tr("DPI"));
    lblDPI_Min->setText(tr("Min"));
    lblDPI_Max->setText(tr("Max"));
}

// Takes the lower of a pixel count limit and a side length limit. For 1000 x 1000 mm the first
// gives 830 and the second 832, so 830 is returned. For 2000 x 100 mm they give 1860 and 416, so
// the long side decides and the result is 416.
int ConvertToBitmapDialog::MaxResolution(float w, float h)
{
    // Written as negated comparisons so that NaN also counts as no size.
    if (!(w > 0.0f) && !(h > 0.0f))
        return kMinResolution;
    const float area = w * h;
    // Stays at 2000 for a selection without area, such as a straight horizontal line, where a
    // pixel count cannot be derived.
    int limitA = 2000;
    if (area > 0.0f) {
        // Pixels per millimetre at which the area reaches 2^30 pixels. For 1000 x 1000 mm that is
        // 32.768, or 832 DPI, which the integer division cuts to 830.
        const float p = std::sqrt(float(1 << 30) / area);
        limitA = std::min(int(p * 25.4f) / 10 * 10, 2000);
    }
    const float perMm = std::min(w > 0.0f ? 32768.0f / w : 32768.0f, h > 0.0f ? 32768.0f / h : 32768.0f);
    const int limitS = int(perMm * 25.4f);
    // Very large selections are raised to the minimum: a side of 100000 mm would allow only 8 DPI
    // and gets 10.
    return std::max(std::min(limitS, limitA), kMinResolution);
}

// The renderer is used without a null check and kept as a plain pointer, so it must exist and
// outlive the dialog's use of it.
void ConvertToBitmapDialog::Setup(ShapeBitmapRenderer *record, const QVector<Shape *> &list)
{
    shapes = list;
    settings = record;
    // Any stored mode other than 0 and 2 is shown as Fill All. setChecked does not emit clicked,
    // so UpdateRenderMode does not run and the stored mode is not touched yet.
    if (settings->renderMode == 2)
        rbRender_UseCuts->setChecked(true);
    else if (settings->renderMode != 0)
        rbRender_FillAll->setChecked(true);
    else
        rbRender_NoFill->setChecked(true);

    scene = std::make_unique<QGraphicsScene>();
    // The scene owns the item once it is added; this pointer is valid only as long as the scene.
    item = new QGraphicsPixmapItem;
    scene->addItem(item);
    graphicsView->setScene(scene.get());

    const Rect2 bounds = ShapesBounds(shapes);
    const int maximum = MaxResolution(bounds.width, bounds.height);
    {
        const QSignalBlocker a(sliderDPI), b(sbDPI);
        sliderDPI->setMinimum(kMinResolution);
        sbDPI->setMinimum(kMinResolution);
        lblDPI_Min->setText(QString::number(kMinResolution));
    }
    SetMaxDPI(maximum);
    // A stored resolution above the limit is lowered, and SetDPI writes the lowered value back to
    // the renderer.
    SetDPI(std::min(settings->resolution, maximum));
    Render();
}

void ConvertToBitmapDialog::SetDPI(int dpi)
{
    // Slider and spin box mirror each other. Unblocked, setting one would call its slot, which
    // calls SetDPI and Render again.
    const QSignalBlocker a(sliderDPI), b(sbDPI);
    if (settings)
        settings->resolution = dpi;
    sliderDPI->setValue(dpi);
    sbDPI->setValue(dpi);
}

void ConvertToBitmapDialog::SetMaxDPI(int dpi)
{
    // Lowering a maximum can clamp the current value and emit valueChanged. In Setup that would
    // overwrite the renderer's stored resolution before it is read.
    const QSignalBlocker a(sliderDPI), b(sbDPI);
    sliderDPI->setMaximum(dpi);
    sbDPI->setMaximum(dpi);
    lblDPI_Max->setText(QString::number(dpi));
}

void ConvertToBitmapDialog::UpdateRenderMode()
{
    if (!settings)
        return;
    if (rbRender_FillAll->isChecked())
        settings->renderMode = ShapeBitmapRenderer::FillAll;
    else if (rbRender_NoFill->isChecked())
        settings->renderMode = ShapeBitmapRenderer::NoFill;
    else if (rbRender_UseCuts->isChecked())
        settings->renderMode = ShapeBitmapRenderer::UseCuts;
    Render();
}

// A slider reports each step of a drag by default, so each step makes a full rendering.
void ConvertToBitmapDialog::on_sliderDPI_valueChanged(int value)
{
    SetDPI(value);
    Render();
}

void ConvertToBitmapDialog::on_sbDPI_valueChanged(int value)
{
    SetDPI(value);
    Render();
}

// Works in two guarded stages, first the rendering and then the pixmaps and preview, because
// either can run out of memory. Each outcome sets failed and the OK button together.
void ConvertToBitmapDialog::Render()
{
    if (!settings)
        return;
    // A render that runs out of memory fails like one too large to make: the preview says so.
    QImage image;
    try {
        image = settings->Render(shapes);
    } catch (const std::bad_alloc &) {
        image = QImage();
    }
    lblRenderNote->hide();
    try {
        QPushButton *ok = buttonBox->button(QDialogButtonBox::Ok);
        failed = image.isNull();
        if (failed) {
            // The slider's top becomes the value that failed.
            SetMaxDPI(settings->resolution);
            ok->setEnabled(false);
            // The message is painted into an image of its own and then takes the same way through
            // FitPreview as a real result.
            QImage message(1024, 1024, QImage::Format_RGB32);
            message.fill(Qt::white);
            QPainter p(&message);
            p.setPen(Qt::black);
            QFont font(QStringLiteral("Arial"));
            font.setPointSize(48);
            p.setFont(font);
            const QFontMetrics metrics(font);
            const float h = float(metrics.height());
            const QString first = tr("Unable to render at this size.");
            const QString second = tr("Please decrease DPI.");
            // Each line is centred by its width, with the baselines 1.2 font heights above and
            // below the middle. A height of 60 puts them at 440 and 584.
            p.drawText((1024 - metrics.horizontalAdvance(first)) / 2, int(512.0f - 1.2f * h), first);
            p.drawText((1024 - metrics.horizontalAdvance(second)) / 2, int(512.0f + 1.2f * h), second);
            p.end();
            pixmap = QPixmap::fromImage(message);
        } else {
            // Kept unscaled, since RenderedPixmap hands this one out.
            pixmap = QPixmap::fromImage(image);
            ok->setEnabled(true);
        }
        FitPreview();
    } catch (const std::bad_alloc &) {
        failed = true;
        buttonBox->button(QDialogButtonBox::Ok)->setEnabled(false);
        // Both pixmaps are dropped to release memory, and a plain label carries the message
        // because a painted one would need another large image.
        pixmap = QPixmap();
        if (item)
            item->setPixmap(QPixmap());
        lblRenderNote->setText(tr("There is not enough memory to show this preview. Please decrease DPI."));
        lblRenderNote->show();
    }
}

void ConvertToBitmapDialog::FitPreview()
{
    // Resize and show events can arrive before Setup has made the item, and pixmap is empty after
    // a memory failure.
    if (!item || pixmap.isNull())
        return;
    const int w = int(0.98 * graphicsView->width()), h = int(0.98 * graphicsView->height());
    if (w <= 0 || h <= 0)
        return;
    // Scales from the full-size pixmap each time, so repeated resizing does not blur the preview
    // further.
    item->setPixmap(pixmap.scaled(w, h, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    // A scene's automatic rectangle grows but does not shrink, so it is set to the new item size;
    // otherwise a smaller picture would sit off centre.
    scene->setSceneRect(item->boundingRect());
}

void ConvertToBitmapDialog::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    FitPreview();
}

void ConvertToBitmapDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Setup renders before the window is shown, when the view may not have its final size yet, so
    // the picture is fitted again here.
    FitPreview();
}
