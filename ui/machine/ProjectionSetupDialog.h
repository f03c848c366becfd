#pragma once

#include "core/geometry/Rect2.h"

#include <QDialog>
#include <QVector>

#include <functional>

class Protocol;
class QButtonGroup;
class QCheckBox;
class QDialogButtonBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QRadioButton;
class Shape;
class UndoNode;

// Cylinder correction on a galvo machine: on or off, the axis the object curves along,
// convex or concave, the object diameter and the mirror distance; can show the area a
// design can be corrected in.
class ProjectionSetupDialog : public QDialog
{
    Q_OBJECT
public:
    explicit ProjectionSetupDialog(Protocol *protocol, QWidget *parent = nullptr);

    // The window's side of "Show Valid Boundary".
    struct Host
    {
        // The shapes a job would output; false after telling the user why there are none.
        std::function<bool(QVector<Shape *> &shapes)> gatherOutputShapes;
        // 1 when the valid area was computed (asking nothing).
        std::function<int(const QVector<Shape *> &shapes, Rect2 &area)> checkCylinderCorrection;
        // Adds the area as the undoable step "Show Valid Correction Area", selected.
        std::function<void(const Rect2 &area)> showValidCorrectionArea;
    } host;

    bool enabled = false;
    int axis = 0;
    float diameter = 50.0f, mirrorDistance = 100.0f;
    bool convex = true;

    void SetAxis(int code);
    void SetConvex(bool on);

    QCheckBox *cbEnable = nullptr;
    QRadioButton *rbUseX = nullptr, *rbUseY = nullptr, *rbConvex = nullptr, *rbConcave = nullptr;
    QPushButton *pbUseX = nullptr, *pbUseY = nullptr, *pbConvex = nullptr, *pbConcave = nullptr;
    QDoubleSpinBox *sbDiameter = nullptr, *sbFocus = nullptr;
    QLabel *lblDiameter = nullptr, *lblFocus = nullptr;
    QPushButton *pbShowValid = nullptr;
    QDialogButtonBox *buttonBox = nullptr;

public slots:
    void on_pbUseX_clicked() { SetAxis(0); }
    void on_rbUseX_clicked() { SetAxis(0); }
    void on_pbUseY_clicked() { SetAxis(1); }
    void on_rbUseY_clicked() { SetAxis(1); }
    void on_cbEnable_stateChanged(int state);
    void on_pbConvex_clicked() { SetConvex(true); }
    void on_rbConvex_clicked() { SetConvex(true); }
    void on_pbConcave_clicked() { SetConvex(false); }
    void on_rbConcave_clicked() { SetConvex(false); }
    void accept() override;
    void reject() override;
    void collect_values();
    void push_values();
    void on_pbShowValid_clicked();

protected:
    void showEvent(QShowEvent *event) override;

private:
    Protocol *protocol;
    bool keptEnabled = false, keptConvex = true;
    int keptAxis = 0;
    float keptDiameter = 50.0f, keptMirrorDistance = 100.0f;
    // The newest valid-area step this dialog added, while it is still the newest undo step.
    UndoNode *validAreaStep = nullptr;
    QString validAreaName;
};
