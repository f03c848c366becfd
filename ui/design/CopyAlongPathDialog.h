#pragma once

#include "geometry/vector/CopyAlongPath.h"

#include <QDialog>

#include <memory>

class PathShape;
class QCheckBox;
class QDialogButtonBox;
class QDoubleSpinBox;
class QLabel;
class QRadioButton;
class QSpinBox;
class Shape;

// "Copy Along Path": copies of one shape at equal distances along another's outline, by
// count or by spacing, previewed in the project without undo. The caller commits the
// copies of an accepted dialog (builder.Commit).
class CopyAlongPathDialog : public QDialog
{
    Q_OBJECT

public:
    explicit CopyAlongPathDialog(QWidget *parent = nullptr);
    ~CopyAlongPathDialog() override;

    // The copies start at the point of path nearest the centre of object's bounds; near the
    // far end of an open path they run from that end backwards along a reversed copy.
    void SetObjectAndPath(Shape *object, PathShape *path);
    void UpdatePreview();
    void RemovePreview();

    Shape *object = nullptr;
    PathShape *path = nullptr;
    std::unique_ptr<PathShape> ownedPath; // the reversed copy, when one was made
    int startPrim = 0;
    float startParam = 0.0f;
    float startDistance = 0.0f;
    CopyAlongPath builder;

    QCheckBox *cbRotateCopies = nullptr, *cbIncVariableText = nullptr;
    QRadioButton *rbCopies = nullptr, *rbSpacing = nullptr;
    QSpinBox *sbCopies = nullptr;
    QDoubleSpinBox *sbSpacing = nullptr;
    QLabel *lblDimension = nullptr;
    QDialogButtonBox *buttonBox = nullptr;

public slots:
    void on_cbRotateCopies_stateChanged(int) { UpdatePreview(); }
    void on_rbCopies_clicked() { UpdatePreview(); }
    void on_rbSpacing_clicked() { UpdatePreview(); }
    void on_cbIncVariableText_clicked() { UpdatePreview(); }
    void on_sbCopies_valueChanged(int value);
    void on_sbSpacing_valueChanged(double value);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void SetupForm();
};
