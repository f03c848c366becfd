#pragma once

#include "core/geometry/Rect2.h"

#include <QDialog>
#include <QVector>

#include <memory>

class QComboBox;
class QDialogButtonBox;
class QDoubleSpinBox;
class QLabel;
class Shape;
class UndoNode;

// Pre-distorts the selection for marking a tapered object on a rotary: previewed live in
// the design; the opener pushes the preview step on OK and undoes it on Cancel.
class TaperWarpDialog : public QDialog
{
    Q_OBJECT
public:
    explicit TaperWarpDialog(QWidget *parent = nullptr);
    ~TaperWarpDialog() override;

    // False for an empty selection or one without width or height: nothing to warp.
    bool SetShapes(const QVector<Shape *> &shapes);
    // The "Warp shapes" step now applied to the design; the caller takes it.
    std::unique_ptr<UndoNode> TakePreviewStep();
    // Undoes and deletes the preview: the design is as it was.
    void DropPreview();
    void ApplyWarp();

    // Kept for the run of the program: the dialog reopens with the last values.
    static int keptOrientation;
    static float keptTop, keptBottom, keptLength;

    QComboBox *cbOrientation = nullptr;
    QDoubleSpinBox *sbTopDiam = nullptr, *sbLength = nullptr, *sbBotDiam = nullptr;
    QLabel *lblCorrection = nullptr;
    QDialogButtonBox *buttonBox = nullptr;
    Rect2 sourceBox;
    float boxWidth = 0.0f, boxHeight = 0.0f;

public slots:
    void on_cbOrientation_currentIndexChanged(int index);
    void on_sbTopDiam_valueChanged(double value);
    void on_sbLength_valueChanged(double value);
    void on_sbBotDiam_valueChanged(double value);

protected:
    void showEvent(QShowEvent *event) override;

private:
    QVector<Shape *> sources;
    std::unique_ptr<UndoNode> preview;
    bool updating = true;
};
