#pragma once

#include "core/geometry/Rect2.h"
#include "core/undo/UndoArray.h"

#include <QDialog>
#include <QVector>

class ArrayShape;
class Project;
class QCheckBox;
class QDialogButtonBox;
class QDoubleSpinBox;
class QLabel;
class QRadioButton;
class QSpinBox;
class Shape;

// "Create Grid Array": copies of the selection in columns and rows, as real copies or as a
// virtual array, previewed live in the project without undo. It also edits an existing
// virtual array. The main window's close handler commits or discards the result.
class GridArrayDialog : public QDialog
{
    Q_OBJECT

public:
    GridArrayDialog(QWidget *parent, bool virtualFlag, ArrayShape *editArray,
                    const QVector<Shape *> &selection);
    ~GridArrayDialog() override;
    // Removes the previewed copies; run on reject, on a new preview and by the caller (no signal of that name).
    void on_GridArrayDialog_cancelled();

    void accept() override;
    void LoadSettings(bool initial);
    void UpdatePreview();
    void FitCountsToTotals();
    void SetColumnSpacingMode(bool byCentres);
    void SetRowSpacingMode(bool byCentres);

    // The close handler's helpers: forget the working array (out of the project first with
    // remove), and remove the preview with a new array that was not taken.
    ArrayShape *ReleaseWorkingArray(bool removeFromProject);
    void DiscardPreview();
    void DiscardWorkingArray();

    // The project the preview goes into. Once it is gone (the window closing with the
    // dialog open) its shapes went with it: the dialog only forgets them.
    Project *project = nullptr;
    bool ProjectGone() const;

    ArrayShape *editedArray = nullptr;
    ArrayShape *array = nullptr;
    ArraySettings flatSettings;
    ArraySettings *current = nullptr;
    ArraySettings savedSettings;
    bool editing = false;
    bool virtualMode = false;
    bool loading = false;
    bool writeTotals = true;
    Rect2 sourceBounds;
    int rowsByCentres = 0, colsByCentres = 0;
    QVector<Shape *> selection;

    // The form.
    QSpinBox *sbCols = nullptr, *sbRows = nullptr, *sbRandomSeed = nullptr, *sbVariableInc = nullptr;
    QDoubleSpinBox *sbTotalWidth = nullptr, *sbTotalHeight = nullptr, *sbColSpacing = nullptr,
                   *sbRowSpacing = nullptr, *sbColShift = nullptr, *sbRowShift = nullptr;
    QRadioButton *rbColSpaceCenters = nullptr, *rbColSpaceEdges = nullptr,
                 *rbRowSpaceCenters = nullptr, *rbRowSpaceEdges = nullptr;
    QCheckBox *cbColReverse = nullptr, *cbColShiftHalf = nullptr, *cbColMirrorAltsX = nullptr,
              *cbColMirrorAltsY = nullptr, *cbRowReverse = nullptr, *cbRowShiftHalf = nullptr,
              *cbRowMirrorAltsX = nullptr, *cbRowMirrorAltsY = nullptr,
              *cbRandomOrientation = nullptr, *cbIncVariableText = nullptr,
              *cbVirtualArray = nullptr, *cbGroupResults = nullptr, *cbSelectResults = nullptr;
    QLabel *lblTotalSize = nullptr;
    QDialogButtonBox *buttonBox = nullptr;

public slots:
    void on_GridArrayDialog_accepted() {}
    void on_sbCols_valueChanged(int) { UpdatePreview(); }
    void on_sbRows_valueChanged(int) { UpdatePreview(); }
    void on_sbColSpacing_valueChanged(double) { UpdatePreview(); }
    void on_sbRowSpacing_valueChanged(double) { UpdatePreview(); }
    void on_sbColShift_valueChanged(double) { UpdatePreview(); }
    void on_sbRowShift_valueChanged(double) { UpdatePreview(); }
    void on_cbColReverse_clicked() { UpdatePreview(); }
    void on_cbRowReverse_clicked() { UpdatePreview(); }
    void on_cbColMirrorAltsX_clicked() { UpdatePreview(); }
    void on_cbColMirrorAltsY_clicked() { UpdatePreview(); }
    void on_cbRowMirrorAltsX_clicked() { UpdatePreview(); }
    void on_cbRowMirrorAltsY_clicked() { UpdatePreview(); }
    void on_sbVariableInc_valueChanged(int) { UpdatePreview(); }
    void on_sbRandomSeed_valueChanged(int) { UpdatePreview(); }
    void on_sbTotalWidth_valueChanged(double) { FitCountsToTotals(); }
    void on_sbTotalHeight_valueChanged(double) { FitCountsToTotals(); }
    void on_rbColSpaceCenters_clicked(bool checked) { SetColumnSpacingMode(checked); }
    void on_rbColSpaceEdges_clicked(bool checked) { SetColumnSpacingMode(!checked); }
    void on_rbRowSpaceCenters_clicked(bool checked) { SetRowSpacingMode(checked); }
    void on_rbRowSpaceEdges_clicked(bool checked) { SetRowSpacingMode(!checked); }
    void on_cbColShiftHalf_stateChanged(int state);
    void on_cbRowShiftHalf_stateChanged(int state);
    void on_cbRandomOrientation_stateChanged(int state);
    void on_cbIncVariableText_clicked(bool checked);
    void on_cbVirtualArray_clicked();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void SetupForm();
    const std::vector<Shape *> &CurrentSources() const;
};

// The column (or row) count that fills total with sources of size d at spacing s.
int GridCountForTotal(float total, float s, float d, bool byCentres);
