#pragma once

#include <QDialog>
#include <QPixmap>
#include <QVector>

#include <memory>

class QDialogButtonBox;
class QGraphicsPixmapItem;
class QGraphicsScene;
class QGraphicsView;
class QLabel;
class QRadioButton;
class QSlider;
class QSpinBox;
class Shape;
class ShapeBitmapRenderer;

// "Convert to Bitmap": picks the resolution and render mode of the selection's bitmap and
// shows the rendered result live. Changes nothing in the project; its only output is the
// resolution and mode left in the caller's renderer.
class ConvertToBitmapDialog : public QDialog
{
    Q_OBJECT

public:
    explicit ConvertToBitmapDialog(QWidget *parent = nullptr);
    ~ConvertToBitmapDialog() override;

    // Call once before showing: keeps both (not owned), sets the limits and renders.
    void Setup(ShapeBitmapRenderer *settings, const QVector<Shape *> &shapes);
    void SetDPI(int dpi);
    void SetMaxDPI(int dpi);
    void UpdateRenderMode();
    void Render();
    void FitPreview();

    // Highest resolution for a selection of w by h millimetres: at most 2^30 pixels (in steps
    // of 10 DPI, 2000 at most) and 32768 pixels a side. A selection without area is limited
    // by its length alone; one without any size gets the minimum.
    static int MaxResolution(float w, float h);
    static constexpr int kMinResolution = 10;

    const QPixmap &RenderedPixmap() const { return pixmap; }
    bool RenderFailed() const { return failed; }

    QGraphicsView *graphicsView = nullptr;
    QRadioButton *rbRender_NoFill = nullptr, *rbRender_FillAll = nullptr, *rbRender_UseCuts = nullptr;
    QSpinBox *sbDPI = nullptr;
    QSlider *sliderDPI = nullptr;
    QLabel *lblDPI = nullptr, *lblDPI_Min = nullptr, *lblDPI_Max = nullptr, *lblRenderNote = nullptr;
    QDialogButtonBox *buttonBox = nullptr;

public slots:
    void on_sliderDPI_valueChanged(int value);
    void on_sbDPI_valueChanged(int value);
    void on_rbRender_FillAll_clicked() { UpdateRenderMode(); }
    void on_rbRender_NoFill_clicked() { UpdateRenderMode(); }
    void on_rbRender_UseCuts_clicked() { UpdateRenderMode(); }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void setupUi();
    void retranslateUi();

    ShapeBitmapRenderer *settings = nullptr;
    QVector<Shape *> shapes;
    QPixmap pixmap;
    std::unique_ptr<QGraphicsScene> scene;
    QGraphicsPixmapItem *item = nullptr;
    bool failed = false;
};
