#pragma once

#include "core/geometry/Point2.h"
#include "laser/galvo/GalvoCorrectionTables.h"

#include <QDialog>

#include <memory>

class QDoubleSpinBox;
class QLabel;
class QPainter;

// Previews lens correction without a machine: builds the two correction tables from the
// factors, marks the nine points of the calibration grid through them, draws the distorted
// grid and logs the distances a user would measure.
class GalvoCorrectionTest : public QDialog
{
    Q_OBJECT
public:
    explicit GalvoCorrectionTest(QWidget *parent = nullptr);
    ~GalvoCorrectionTest() override;

    // The galvo point (units, 0 the field centre) moved by the tables.
    Point2 ApplyCorrection(const Point2 &point) const;
    void DrawCorrectedLine(QPainter &painter, const Point2 &from, const Point2 &to) const;
    const GalvoCorrectionTables &Tables() const { return *tables; }

    // The distances of the last view in mm: htop, hmid, hbot, vlft, vmid, vrgt, dia\, dia/.
    float distances[8] = {};

    QLabel *lblImage = nullptr;
    QDoubleSpinBox *sbField = nullptr, *sbSize = nullptr;
    QDoubleSpinBox *sbXScale = nullptr, *sbYScale = nullptr;
    QDoubleSpinBox *sbXBulge = nullptr, *sbYBulge = nullptr;
    QDoubleSpinBox *sbXTrap = nullptr, *sbYTrap = nullptr;
    QDoubleSpinBox *sbXSkew = nullptr, *sbYSkew = nullptr;

public slots:
    void UpdateBoth();
    void UpdateView();
    void ComputeDistortionCorrection();
    void on_sbField_valueChanged(double);
    void on_sbSize_valueChanged(double);
    void on_sbXScale_valueChanged(double);
    void on_sbYScale_valueChanged(double);
    void on_sbXBulge_valueChanged(double);
    void on_sbYBulge_valueChanged(double);
    void on_sbXTrap_valueChanged(double);
    void on_sbYTrap_valueChanged(double);
    void on_sbXSkew_valueChanged(double);
    void on_sbYSkew_valueChanged(double);

private:
    void SetupUi();

    float xScale = 1, yScale = 1;
    float xBulge = 1, yBulge = 1, xSkew = 1, ySkew = 1, xTrapezoid = 1, yTrapezoid = 1;
    std::unique_ptr<GalvoCorrectionTables> tables;
};
