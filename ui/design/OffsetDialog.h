#pragma once

#include "core/shapes/OffsetBuilder.h"

#include <QDialog>
#include <QVector>

#include <memory>

class QCheckBox;
class QDialogButtonBox;
class QNumEntry;
class QRadioButton;
class Shape;

// "Offset": distance, direction, corners and options of an offset of the selection, shown
// as preview shapes in the project without undo. On OK the main window stores the settings
// and makes the final offset from them.
class OffsetDialog : public QDialog
{
    Q_OBJECT

public:
    OffsetDialog(QWidget *parent, const QVector<Shape *> &selection);
    ~OffsetDialog() override;

    void RemovePreview();
    // Removes the preview, then writes the controls into the offset preferences.
    void StoreSettings();
    // The distance of the field in millimetres.
    float DistanceMm() const;

    std::unique_ptr<OffsetBuilder> builder;
    QVector<Shape *> selection;
    Shape *previewOut = nullptr;
    Shape *previewIn = nullptr;
    bool both = false;
    bool busy = false;
    bool inches = false;

    QNumEntry *sbDistance = nullptr;
    QRadioButton *rbOutward = nullptr, *rbInward = nullptr, *rbBoth = nullptr;
    QRadioButton *rbRoundCorner = nullptr, *rbSquareCorner = nullptr, *rbMiteredCorner = nullptr;
    QCheckBox *cbOuterOnly = nullptr, *cbSelectResult = nullptr, *cbDeleteOriginal = nullptr,
              *cbOptimize = nullptr;
    QDialogButtonBox *buttonBox = nullptr;

public slots:
    void Preview();
    void on_sbDistance_textChanged(const QString &) { Preview(); }
    void on_sbDistance_editingFinished();
    void on_rbOutward_clicked() { Preview(); }
    void on_rbInward_clicked() { Preview(); }
    void on_rbBoth_clicked() { Preview(); }
    void on_rbRoundCorner_clicked() { Preview(); }
    void on_rbSquareCorner_clicked() { Preview(); }
    void on_rbMiteredCorner_clicked() { Preview(); }
    void on_cbOuterOnly_clicked() { Preview(); }

private:
    void SetupForm();
    void LoadSettings();
    Shape *RunBuilder(float distance);
    bool sourcesSet = false;
};
