/*
 * Declares the dialog with its controls, the builder that owns the preview work, and the slots
 * that Qt finds by name. Most slots go straight to UpdatePreview, while End, Step and Copies first
 * adjust one another.
 */
#pragma once

#include "geometry/vector/RadialArrayBuilder.h"

#include <QDialog>
#include <QVector>

class QCheckBox;
class QDialogButtonBox;
class QDoubleSpinBox;
class QSpinBox;
class Shape;

// "Circular Array": copies of the selection around a centre between two angles, previewed
// in the project without undo; the main window's close handler commits them.
class RadialArrayDialog : public QDialog
{
    Q_OBJECT

public:
    RadialArrayDialog(QWidget *parent, const QVector<Shape *> &selection);
    ~RadialArrayDialog() override;

    void accept() override;
    void LoadSelection();
    void UpdatePreview();

    // Holds the sources and preview copies; it stays readable after accept, until the dialog is
    // destroyed.
    RadialArrayBuilder builder;
    QVector<Shape *> selection;
    // While true, the linked value slots and UpdatePreview return at once.
    bool loading = false;

    QDoubleSpinBox *sbStart = nullptr, *sbEnd = nullptr, *sbStep = nullptr, *sbCenterX = nullptr,
                   *sbCenterY = nullptr;
    QSpinBox *sbCopies = nullptr, *sbIncrementBy = nullptr;
    QCheckBox *cbUseLastSelected = nullptr, *cbRotateObjects = nullptr, *cbIncVariableText = nullptr,
              *cbGroupResults = nullptr, *cbSelectResults = nullptr;
    QDialogButtonBox *buttonBox = nullptr;

public slots:
    void on_sbStart_valueChanged(double) { UpdatePreview(); }
    void on_sbEnd_valueChanged(double value);
    void on_sbStep_valueChanged(double value);
    void on_sbCopies_valueChanged(int value);
    void on_sbCenterX_valueChanged(double) { UpdatePreview(); }
    void on_sbCenterY_valueChanged(double) { UpdatePreview(); }
    // clicked comes from user action, so setChecked while loading preferences does not reach this
    // slot. stateChanged below also fires for changes made by code and relies on the loading flag.
    void on_cbUseLastSelected_clicked() { UpdatePreview(); }
    void on_cbRotateObjects_clicked() { UpdatePreview(); }
    void on_cbIncVariableText_stateChanged(int) { UpdatePreview(); }
    void on_sbIncrementBy_valueChanged(int) { UpdatePreview(); }
    void on_buttonBox_rejected();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void SetupForm();
    // Set at the first show so that the selection is loaded once.
    bool shown = false;
};
