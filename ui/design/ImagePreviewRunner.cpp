#include "ui/design/ImagePreviewRunner.h"

#include "core/document/CutSetting.h"
#include "core/shapes/BitmapShape.h"
#include "geometry/raster/ImageScanner.h"
#include "ui/widgets/BitmapInteractionWidget.h"

#include <QMetaObject>

#include <new>

ImagePreviewInput::ImagePreviewInput(const BitmapShape &src, const CutSetting &l, GroupShape *parent)
    : layer(std::make_unique<CutSetting>(l))
{
    auto *b = new BitmapShape;
    b->CopyBaseFrom(src);
    // The same placement, read through the same parents, gives the same pixels.
    b->parent = parent;
    b->xform = src.xform;
    b->cutSetting = layer.get();
    b->halfWidth = src.halfWidth;
    b->halfHeight = src.halfHeight;
    b->naturalWidth = src.naturalWidth;
    b->naturalHeight = src.naturalHeight;
    if (src.sourceImage)
        b->sourceImage = new QImage(*src.sourceImage); // pixels shared, held privately
    b->gamma = src.gamma;
    b->brightness = src.brightness;
    b->contrast = src.contrast;
    b->enhanceAmount = src.enhanceAmount;
    b->enhanceRadius = src.enhanceRadius;
    b->enhanceDenoise = src.enhanceDenoise;
    if (src.mask)
        b->mask = src.mask->Clone();
    b->adjustDirty = b->blurDirty = b->maskDirty = true;
    b->BuildOutline();
    bitmap = b;
}

ImagePreviewInput::~ImagePreviewInput()
{
    if (bitmap) {
        delete bitmap->mask;
        bitmap->mask = nullptr;
        bitmap->parent = nullptr;
        delete bitmap;
    }
}

ImagePreviewRunner::ImagePreviewRunner(QObject *parent) : QObject(parent)
{
    qRegisterMetaType<ImagePreviewResult>("ImagePreviewResult");
}

ImagePreviewRunner::~ImagePreviewRunner()
{
    if (worker.joinable())
        worker.join();
}

ImagePreviewResult ImagePreviewRunner::Compute(ImagePreviewInput &input)
{
    ImagePreviewResult r;
    try {
        ImageScanner scanner;
        if (scanner.GenerateTargetImage(input.bitmap, input.pitch))
            r.processed = scanner.targets.value(input.bitmap).processed;
        r.shown = BitmapInteractionWidget::DisplayImage(r.processed, input.invert);
        if (input.half)
            r.half = BitmapInteractionWidget::HalfImage(r.shown);
    } catch (const std::bad_alloc &) {
        r = ImagePreviewResult();
    }
    return r;
}

void ImagePreviewRunner::Request(std::unique_ptr<ImagePreviewInput> input)
{
    if (running) {
        pending = std::move(input);
        return;
    }
    Start(std::move(input));
}

void ImagePreviewRunner::Start(std::unique_ptr<ImagePreviewInput> input)
{
    if (worker.joinable())
        worker.join();
    running = std::move(input);
    ImagePreviewInput *job = running.get();
    worker = std::thread([this, job] {
        result = Compute(*job);
        // Carries no data: the result is read after the join. Dropped by Qt when the runner
        // is gone; the destructor joins first anyway.
        QMetaObject::invokeMethod(this, "Finished", Qt::QueuedConnection);
    });
}

void ImagePreviewRunner::Finished()
{
    if (worker.joinable())
        worker.join();
    const ImagePreviewResult done = std::move(result);
    result = ImagePreviewResult();
    running.reset();
    if (pending) {
        // A newer request is waiting: this result is already out of date.
        Start(std::move(pending));
        return;
    }
    emit ready(done);
}
