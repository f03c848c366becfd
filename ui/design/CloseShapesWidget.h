#pragma once

#include "geometry/vector/CloseShapes.h"

#include <QDialog>
#include <QVector>

class QDialogButtonBox;
class QLabel;
class QRadioButton;
class QSlider;
class Shape;

// "Close Paths": closes the open paths of the selection whose gaps lie within a threshold,
// welding the ends or bridging them with a line. Every change takes the previous run back
// and applies again as one undo step; OK keeps it, Cancel (or Escape) takes it back.
class CloseShapesWidget : public QDialog
{
    Q_OBJECT

public:
    // The open paths of selection are the sources.
    CloseShapesWidget(QWidget *parent, const QVector<Shape *> &selection);
    ~CloseShapesWidget() override;

    void Recompute();
    // Slider value to threshold in mm: the square of value x 0.05, fine at the low end.
    static float Threshold(int value);

    void reject() override;

    CloseShapes closer;
    bool applied = false; // the last run's step is on the undo stack
    int found = 0;

    QLabel *lblDistanceThreshold = nullptr, *lblTolerance = nullptr, *lblResults = nullptr;
    QSlider *hsTolerance = nullptr;
    QRadioButton *rbMoveEndsTogether = nullptr, *rbJoinWithLine = nullptr;
    QDialogButtonBox *buttonBox = nullptr;

public slots:
    void on_hsTolerance_valueChanged(int) { Recompute(); }
    void on_rbMoveEndsTogether_clicked() { Recompute(); }
    void on_rbJoinWithLine_clicked() { Recompute(); }
    void on_buttonBox_rejected() { reject(); }

private:
    void SetupForm();
    void TakeBack();
};
