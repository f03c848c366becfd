#pragma once

#include "laser/galvo/GalvoCorrectionSolver.h"
#include "ui/machine/MachineTestJob.h"

#include <QPointF>
#include <QVector>
#include <QWizard>

#include <memory>

class CutSetting;
class DeviceProfile;
class GroupShape;
class Project;
class Protocol;
class QCheckBox;
class QDoubleSpinBox;
class QLabel;
class QPainter;
class QPushButton;
class QSpinBox;
class Shape;

// Calibrates a galvo lens: marks a box with centre lines at a fraction of the field (the
// protocol in neutral output, 100 units to the field), takes the orientation the user sees
// and twelve measured distances, and solves them into scale, bulge and trapezoid per galvo,
// which Finish writes into the device keys.
class GalvoCorrectionWizard : public QWizard
{
    Q_OBJECT
public:
    // Works on the current protocol and its device profile.
    explicit GalvoCorrectionWizard(QWidget *parent = nullptr);
    ~GalvoCorrectionWizard() override;

    // How the test job reaches the machine; set by the opener.
    TestJobHost host;

    bool LoadTestPattern();
    bool PrepareTestJob();
    void ClearTestJob();
    // 0 to 7: bit 0 mirror X, bit 1 mirror Y, bit 2 swap.
    int OrientationCode() const;
    void InitOrientationIcons();
    void SolveMeasurements();
    void ShowResults();
    // Galvo 1 and galvo 2 scales and the field after the maximise choice.
    void ScaledResults(float &galvo1Scale, float &galvo2Scale, float &field) const;
    static void DrawMeasureArrow(QPainter &painter, const QPointF &from, const QPointF &to,
                                 int number);
    // The guide picture of the horizontal (or vertical) page as the orientation shows it.
    QPixmap MeasureGuide(bool horizontal) const;
    // The proposed box for a field: 85% rounded up to 10 mm.
    static int ProposedBox(float field);

    const QVector<Shape *> &PatternShapes() const { return patternShapes; }
    const CutSetting *TestCutSetting() const { return testCutSetting.get(); }
    const GalvoCorrectionSolver &Solver() const { return solver; }
    float FieldSize() const { return fieldSize; }
    float BoxSize() const { return boxSize; }

    static constexpr int MirrorXMask = 1, MirrorYMask = 2, SwapMask = 4;

    // form
    QWizardPage *Pg1_Size = nullptr, *Pg2_Settings = nullptr, *Pg3_Orientation = nullptr,
                *Pg4_Horizontal = nullptr, *Pg5_Vertical = nullptr, *Pg6_Complete = nullptr;
    QSpinBox *sbFieldSize = nullptr, *sbBoxSize = nullptr;
    QLabel *lblBoxPercent = nullptr;
    QSpinBox *sbSpeed = nullptr, *sbQPulse = nullptr;
    QDoubleSpinBox *sbPower = nullptr, *sbFreq = nullptr;
    QPushButton *pbStart = nullptr, *pbFrame = nullptr, *pbStop = nullptr;
    QPushButton *pbOrient[8] = {};
    QDoubleSpinBox *sbH[6] = {}, *sbV[6] = {};
    QLabel *lblMeasure_H = nullptr, *lblMeasure_V = nullptr;
    QLabel *lblG1Axis = nullptr, *lblG2Axis = nullptr, *lblG1Scale = nullptr, *lblG2Scale = nullptr;
    QLabel *lblG1Bulge = nullptr, *lblG2Bulge = nullptr, *lblG1Trapezoid = nullptr,
           *lblG2Trapezoid = nullptr, *lblG1Skew = nullptr, *lblG2Skew = nullptr;
    QCheckBox *cbMaximizeArea = nullptr;
    QLabel *lblMaxField = nullptr, *lblRecommended = nullptr;

public slots:
    void on_sbFieldSize_valueChanged(int value);
    void on_sbBoxSize_valueChanged(int value);
    void on_pbFrame_clicked();
    void on_pbStart_clicked();
    void on_pbStop_clicked();
    void on_GalvoCorrectionWizard_currentIdChanged(int id);
    void on_GalvoCorrectionWizard_finished(int result);
    void on_cbMaximizeArea_stateChanged(int state);

private:
    void SetupUi();
    void ShowScales();
    // A test job this wizard started that still runs is stopped: the mark is of no use once
    // the wizard is gone, and the protocol leaves neutral output.
    void StopOwnJob();

    Protocol *protocol = nullptr;
    DeviceProfile *device = nullptr;
    float fieldSize = 300.0f;
    float boxSize = 260.0f;
    std::unique_ptr<Project> patternProject;
    QVector<Shape *> patternShapes;
    std::unique_ptr<CutSetting> testCutSetting;
    GalvoCorrectionSolver solver;
    bool jobStarted = false;
};

// Gives the setting to every shape below the group that is not a group itself.
void AssignCutSettingDeep(GroupShape *group, CutSetting *setting);
