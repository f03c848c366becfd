#pragma once

#include "geometry/vector/SlotResizer.h"

#include <QDialog>
#include <QVector>

#include <functional>

class QDialogButtonBox;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class Shape;

// "Resize Slots": finds slots or tabs of the old material thickness in the selection and
// gives them the new one. Modeless beside the slot resizer canvas overlay, which draws the
// matches of `resizer`; "Apply" commits and carries on with the resized shapes.
class SlotResizerDialog : public QDialog
{
    Q_OBJECT

public:
    explicit SlotResizerDialog(QWidget *parent);
    ~SlotResizerDialog() override;

    // Keeps the closed-or-open paths and rectangles that are not locked, names what was
    // left out in lblStatus, and builds the resizer's path tree.
    void SetSelection(const QVector<Shape *> &list);
    // Commits the current resize as one "Resize Slots" step; the shapes after it (copies in
    // place of the resized ones), empty when nothing changed.
    QVector<Shape *> ApplyResize();

    // Millimetres, kept until the program ends.
    static float rememberedTolerance, rememberedNewSize, rememberedOldSize;

    SlotResizer resizer;
    QVector<Shape *> shapes; // not owned

    QGroupBox *groupBox = nullptr;
    QRadioButton *rbSlotDepth = nullptr, *rbSlotWidth = nullptr, *rbTabHeight = nullptr;
    QDoubleSpinBox *sbOldSize = nullptr, *sbNewSize = nullptr, *sbTolerance = nullptr;
    QLabel *lblOldUnits = nullptr, *lblNewUnits = nullptr, *lblTolUnits = nullptr, *lblStatus = nullptr;
    QPushButton *pbApply = nullptr;
    QDialogButtonBox *buttonBox = nullptr;

    // Called after every recomputation (the canvas redraws the matches).
    std::function<void()> matchesChanged;

public slots:
    void on_sbOldSize_valueChanged(double value);
    void on_sbNewSize_valueChanged(double value);
    void on_sbTolerance_valueChanged(double value);
    void on_rbSlotDepth_clicked(bool checked);
    void on_rbSlotWidth_clicked(bool checked);
    void on_rbTabHeight_clicked(bool checked);
    void on_pbApply_clicked();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void SetupForm();
    void Recompute();
    void SetMode(int mode);
    bool firstShow = true;
};
