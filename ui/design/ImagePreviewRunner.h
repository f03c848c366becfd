#pragma once

#include <QImage>
#include <QObject>

#include <QSize>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

class BitmapShape;
class CutSetting;
class GroupShape;

// The processed image of one bitmap as the job builder makes it, and its display forms.
struct ImagePreviewResult
{
    QImage processed; // null when nothing could be made (no image, too large, out of memory)
    QImage shown;     // processed, inverted when asked
    QImage half;      // shown at half size, when asked
    // A quick image stands for the full one at a coarser pixel: fullSize is the size the
    // full image will have, over the same extent (equal to processed's size for a full one).
    bool quick = false;
    QSize fullSize;
};

// A bitmap and a layer that stand for an edited bitmap while one preview is computed:
// nothing of the document is touched off the GUI thread. Made and freed on the GUI thread.
struct ImagePreviewInput
{
    // The copy takes the bitmap's values on the layer, placed under parent (read only).
    ImagePreviewInput(const BitmapShape &bitmap, const CutSetting &layer, GroupShape *parent);
    ~ImagePreviewInput();
    ImagePreviewInput(const ImagePreviewInput &) = delete;
    ImagePreviewInput &operator=(const ImagePreviewInput &) = delete;

    std::unique_ptr<CutSetting> layer;
    BitmapShape *bitmap = nullptr; // owned; its mask, when it has one, too
    float pitch = 0.1f;
    bool invert = false;
    bool half = false;
    // Above 0: when the full image would be much larger than this many pixels on its longer
    // side, an image about this large (from a reduced source) comes first.
    int quickSide = 0;
    BitmapShape *quickBitmap = nullptr; // owned; made by the runner on the GUI thread
};

// Computes previews one at a time on a worker thread. A request made while one runs waits,
// and a newer one replaces it, so the shown image follows the latest values without a queue.
class ImagePreviewRunner : public QObject
{
    Q_OBJECT

public:
    explicit ImagePreviewRunner(QObject *parent = nullptr);
    ~ImagePreviewRunner() override; // waits for the running computation

    // Takes the input.
    void Request(std::unique_ptr<ImagePreviewInput> input);
    bool Busy() const { return running || pending; }
    // The work itself: the scanner's target image of the bitmap at the pitch.
    static ImagePreviewResult Compute(ImagePreviewInput &input);
    // The quick stand-in (null processed when the full image is small enough itself);
    // needs input.quickBitmap.
    static ImagePreviewResult ComputeQuick(ImagePreviewInput &input);

signals:
    // The full image of the latest request.
    void ready(const ImagePreviewResult &result);
    // Its quick stand-in, before it; never sent once a newer request waits.
    void quickReady(const ImagePreviewResult &result);

private slots:
    // Posted by the worker when it is done; reads its result after joining it.
    void Finished();
    // Posted by the worker when its quick image is made; takes it under the lock.
    void QuickFinished();

private:
    void Start(std::unique_ptr<ImagePreviewInput> input);

    std::thread worker;
    ImagePreviewResult result; // written by the worker, read after the join
    std::mutex quickLock;
    ImagePreviewResult quickResult; // handed over by the worker under quickLock
    std::unique_ptr<ImagePreviewInput> running;
    std::unique_ptr<ImagePreviewInput> pending;
    std::atomic<bool> superseded{false}; // a newer request waits: the worker stops early
};
