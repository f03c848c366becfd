#pragma once

#include "geometry/vector/SmoothOptimize.h"

#include <QDialog>
#include <QVector>

class QCheckBox;
class QDialogButtonBox;
class QLabel;
class QSlider;
class Shape;

// "Optimize Shapes": smooths the selected paths and refits them with lines and arcs. Every
// change of the controls takes the previous run back and applies again as one undo group, so
// the project always shows the result; OK keeps it, rejecting takes it back.
class OptimizeShapesDialog : public QDialog
{
    Q_OBJECT

public:
    // The paths of selection are the sources; other kinds are left alone.
    OptimizeShapesDialog(QWidget *parent, const QVector<Shape *> &selection);
    ~OptimizeShapesDialog() override;

    void Recompute();

    // Vertices, line primitives and cubic primitives of a set of paths.
    struct Counts
    {
        int points = 0, lines = 0, curves = 0;
        void Add(Shape *shape);
    };

    SmoothOptimize optimizer;
    bool applied = false; // the last run's group is on the undo stack
    Counts sourceStats, resultStats;

    QCheckBox *cbSmoothShapes = nullptr, *cbLineFit = nullptr, *cbArcFit = nullptr;
    QLabel *lblSmoothDistance = nullptr, *lblLineTolerance = nullptr, *lblArcTolerance = nullptr,
           *lblResults = nullptr, *lblResults_stats = nullptr;
    QSlider *hsSmoothDist = nullptr, *hsLineFit = nullptr, *hsArcFit = nullptr;
    QDialogButtonBox *buttonBox = nullptr;

public slots:
    void on_cbSmoothShapes_clicked() { Recompute(); }
    void on_hsSmoothDist_valueChanged(int) { Recompute(); }
    void on_cbLineFit_clicked() { Recompute(); }
    void on_hsLineFit_valueChanged(int) { Recompute(); }
    void on_cbArcFit_clicked() { Recompute(); }
    void on_hsArcFit_valueChanged(int) { Recompute(); }

private:
    void SetupForm();
};

// A distance as the tool dialogs show it: "%1.3f mm", or in inches "%1.5f in".
QString ToolDistanceText(float mm);
