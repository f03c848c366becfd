/*
 * Computes bitmap previews on a worker thread from private copies, so that the GUI thread stays
 * free. Request either starts a job or parks it in pending; Start runs the worker, which may hand
 * over a quick coarse image before the full one. Both results come back as queued calls to
 * QuickFinished and Finished, and the latter also starts the parked job. The pointers running and
 * pending belong to the GUI thread; the worker shares only the job, superseded, result and the
 * locked quickResult.
 */
#include "ui/design/ImagePreviewRunner.h"

#include "core/document/CutSetting.h"
#include "core/shapes/BitmapShape.h"
#include "core/shapes/PathShape.h"
#include "geometry/raster/ImageScanner.h"
#include "ui/widgets/BitmapInteractionWidget.h"

#include <QMetaObject>

#include <algorithm>
#include <cmath>
#include <new>

namespace {

// A private copy of src for one preview on layer, placed under parent.
BitmapShape *PreviewCopy(const BitmapShape &src, CutSetting *layer, GroupShape *parent)
{
    auto *b = new BitmapShape;
    b->CopyBaseFrom(src);
    // The same placement, read through the same parents, gives the same pixels.
    b->parent = parent;
    b->xform = src.xform;
    b->cutSetting = layer;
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
    // The copy takes over no derived images, so each stage is marked for recomputing from the
    // values above.
    b->adjustDirty = b->blurDirty = b->maskDirty = true;
    b->BuildOutline();
    return b;
}

void FreePreviewCopy(BitmapShape *b)
{
    if (!b)
        return;
    delete b->mask;
    b->mask = nullptr;
    // Detaches the copy from the document's group, which it only pointed to, before its destructor
    // runs.
    b->parent = nullptr;
    delete b;
}

// The size of the scanner's image of b at pitch (as GenerateTargetImage computes it), or
// an empty size.
QSize OutputSize(BitmapShape &b, float pitch)
{
    PathShape *outline = b.OutlinePath();
    // Written as a negated comparison so that a NaN pitch is rejected along with zero and negative
    // ones.
    if (!outline || outline->verts.isEmpty() || !(pitch > 0.0f))
        return QSize();
    const XForm f = b.FullTransform();
    Rect2 r = Rect2::FromPoint(f.Map(outline->verts[0].pos));
    for (int i = 1; i < outline->verts.size(); ++i)
        Rect2::Include(r, f.Map(outline->verts[i].pos));
    // Partial pixels are dropped: a width of 10.3 at pitch 0.25 is 41.2, giving 41. The bounds
    // below reject NaN and empty sizes and keep the conversion to int in range.
    const float w = std::trunc(r.width / pitch), h = std::trunc(r.height / pitch);
    if (!(w >= 1.0f && h >= 1.0f && w < 1e9f && h < 1e9f))
        return QSize();
    return QSize(int(w), int(h));
}

} // namespace

ImagePreviewInput::ImagePreviewInput(const BitmapShape &src, const CutSetting &l, GroupShape *parent)
    : layer(std::make_unique<CutSetting>(l))
{
    // The copy points at this input's own layer, which therefore has to be built before it and
    // outlive it.
    bitmap = PreviewCopy(src, layer.get(), parent);
}

ImagePreviewInput::~ImagePreviewInput()
{
    // Both copies go here, in the destructor body, while the layer they point to still exists;
    // members are destroyed afterwards.
    FreePreviewCopy(quickBitmap);
    FreePreviewCopy(bitmap);
}

ImagePreviewRunner::ImagePreviewRunner(QObject *parent) : QObject(parent)
{
    qRegisterMetaType<ImagePreviewResult>("ImagePreviewResult");
}

ImagePreviewRunner::~ImagePreviewRunner()
{
    // Destroying a joinable std::thread ends the program, and the worker still uses this object
    // and its job.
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
        r.fullSize = r.processed.size();
    } catch (const std::bad_alloc &) {
        // Discards a partly filled result, so running out of memory looks like having no image.
        r = ImagePreviewResult();
    }
    return r;
}

ImagePreviewResult ImagePreviewRunner::ComputeQuick(ImagePreviewInput &input)
{
    ImagePreviewResult r;
    BitmapShape *b = input.quickBitmap;
    if (!b || input.quickSide <= 0 || !b->sourceImage)
        return r;
    try {
        const QSize full = OutputSize(*input.bitmap, input.pitch);
        const int side = std::max(full.width(), full.height());
        if (side < input.quickSide * 3 / 2)
            return r;
        // A full side of 2000 with quickSide 400 gives 5, so a pitch of 0.1 becomes 0.5 and the
        // longer side comes out near 400.
        const float factor = float(side) / float(input.quickSide);
        // The source need not be finer than the quick image: reduced first, it costs little
        // to adjust and place.
        const QImage &source = *b->sourceImage;
        const int sourceSide = std::max(source.width(), source.height());
        if (sourceSide > input.quickSide * 2) {
            // For quickSide 400, a 4000 by 3000 source gets s = 0.2 and shrinks to 800 by 600. The
            // lower limit of 1 keeps a very thin image from rounding to nothing.
            const double s = double(input.quickSide * 2) / double(sourceSide);
            QImage reduced = source.scaled(std::max(1, int(std::lround(source.width() * s))),
                                           std::max(1, int(std::lround(source.height() * s))),
                                           Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            // Smooth scaling gives 32 bits; a grey photo is adjusted as grey.
            if (source.format() == QImage::Format_Grayscale8 || source.format() == QImage::Format_Grayscale16)
                reduced = reduced.convertToFormat(source.format());
            if (reduced.isNull())
                return r;
            // The reference source dangles from here on. Only the quick copy loses its pixels;
            // Compute still reads the full ones through input.bitmap.
            delete b->sourceImage;
            b->sourceImage = new QImage(reduced);
            b->adjustDirty = b->blurDirty = b->maskDirty = true;
        }
        ImageScanner scanner;
        if (!scanner.GenerateTargetImage(b, input.pitch * factor))
            return r;
        r.processed = scanner.targets.value(b).processed;
        r.shown = BitmapInteractionWidget::DisplayImage(r.processed, input.invert);
        if (input.half)
            r.half = BitmapInteractionWidget::HalfImage(r.shown);
        r.quick = true;
        r.fullSize = full;
    } catch (const std::bad_alloc &) {
        r = ImagePreviewResult();
    }
    return r;
}

void ImagePreviewRunner::Request(std::unique_ptr<ImagePreviewInput> input)
{
    if (input && input->quickSide > 0 && !input->quickBitmap)
        input->quickBitmap = PreviewCopy(*input->bitmap, input->layer.get(), input->bitmap->parent);
    if (running) {
        // Replacing pending frees the request that was waiting. The running job isn't interrupted;
        // the worker looks at superseded only between its steps.
        pending = std::move(input);
        superseded = true;
        return;
    }
    Start(std::move(input));
}

void ImagePreviewRunner::Start(std::unique_ptr<ImagePreviewInput> input)
{
    // Assigning to a thread that is still joinable would end the program.
    if (worker.joinable())
        worker.join();
    running = std::move(input);
    superseded = false;
    ImagePreviewInput *job = running.get();
    worker = std::thread([this, job] {
        if (job->quickBitmap) {
            ImagePreviewResult quick = ComputeQuick(*job);
            if (!quick.processed.isNull() && !superseded) {
                {
                    const std::lock_guard<std::mutex> hold(quickLock);
                    quickResult = std::move(quick);
                }
                // Dropped by Qt when the runner is gone.
                QMetaObject::invokeMethod(this, "QuickFinished", Qt::QueuedConnection);
            }
        }
        // A skipped computation leaves result empty, but Finished is posted all the same, because
        // that call is what starts the waiting request.
        if (!superseded)
            result = Compute(*job);
        // Carries no data: the result is read after the join. Dropped by Qt when the runner
        // is gone; the destructor joins first anyway.
        QMetaObject::invokeMethod(this, "Finished", Qt::QueuedConnection);
    });
}

void ImagePreviewRunner::QuickFinished()
{
    ImagePreviewResult quick;
    {
        const std::lock_guard<std::mutex> hold(quickLock);
        quick = std::move(quickResult);
        quickResult = ImagePreviewResult();
    }
    // Emitted after the lock is released. This call was posted before the same job's Finished, so
    // a newer request can only be in pending, not yet running.
    if (!pending && !quick.processed.isNull())
        emit quickReady(quick);
}

void ImagePreviewRunner::Finished()
{
    if (worker.joinable())
        worker.join();
    // Moved to a local and cleared, with running reset, before the signal: a slot of ready may
    // call Request, which then starts a new worker at once without touching done.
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
