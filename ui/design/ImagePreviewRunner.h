#pragma once

#include <QImage>
#include <QObject>

#include <memory>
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

signals:
    void ready(const ImagePreviewResult &result);

private slots:
    // Posted by the worker when it is done; reads its result after joining it.
    void Finished();

private:
    void Start(std::unique_ptr<ImagePreviewInput> input);

    std::thread worker;
    ImagePreviewResult result; // written by the worker, read after the join
    std::unique_ptr<ImagePreviewInput> running;
    std::unique_ptr<ImagePreviewInput> pending;
};
