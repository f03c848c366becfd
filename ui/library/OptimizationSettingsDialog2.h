/*
 * Declares a dialog that edits an ordered list of cut-planning steps together with a set of
 * checkboxes, direction choices and an overlap distance. The steps are kept as plain integers in
 * one vector beside the list widget. LoadValues takes a whole settings value in and StoreValues
 * fills one, so both work on any settings object handed to them and not on one fixed source.
 */
#pragma once

#include <QDialog>

#include <vector>

class QCheckBox;
class QDialogButtonBox;
class QDoubleSpinBox;
class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;
struct OptimizationSettings;

// "Cut Optimization Settings": how the job builder orders the cuts of the current project.
// OK writes the project's settings; "Set as Defaults" writes the preferences at once.
class OptimizationSettingsDialog2 : public QDialog
{
    Q_OBJECT

public:
    // The values are written out because steps travel as plain int, in the vector and through
    // AddOrderItem and AddOrderStep. Renumbering would change what an int already held means.
    enum StepType { Step_Group = 0, Step_Layer = 1, Step_Priority = 2 };

    explicit OptimizationSettingsDialog2(QWidget *parent = nullptr);

    // Fills the controls from the current project's settings.
    void LoadFromProject();
    // Returns a reference to the live vector: it is valid as long as the dialog lives and shows
    // later changes.
    const std::vector<int> &Steps() const { return steps; }

    QListWidget *lwOpts = nullptr;
    QPushButton *pbOrderByGroup = nullptr;
    QPushButton *pbOrderByLayer = nullptr;
    QPushButton *pbOrderByPriority = nullptr;
    QPushButton *pbRemove = nullptr;
    QLabel *label = nullptr;
    QCheckBox *cbInnerToOuter = nullptr;
    QCheckBox *cbByDirection = nullptr;
    QRadioButton *rbTopDown = nullptr;
    QRadioButton *rbBottomUp = nullptr;
    QRadioButton *rbLeftToRight = nullptr;
    QRadioButton *rbRightToLeft = nullptr;
    QCheckBox *cbReduceTravel = nullptr;
    QCheckBox *cbChooseBestStart = nullptr;
    QCheckBox *cbChooseCorners = nullptr;
    QCheckBox *cbChooseBestDirection = nullptr;
    QCheckBox *cbReduceDirectionChanges = nullptr;
    QCheckBox *cbHideBacklash = nullptr;
    QCheckBox *cbRemoveOverlaps = nullptr;
    QLabel *lblOverlapDist = nullptr;
    QDoubleSpinBox *sbOverlapDist = nullptr;
    QPushButton *pbSetAsDefaults = nullptr;
    QPushButton *pbResetToDefaults = nullptr;
    QDialogButtonBox *buttonBox = nullptr;
    QLabel *label_2 = nullptr;

private slots:
    // These names have the on_object_signal form that Qt's connectSlotsByName matches at run time,
    // so a renamed slot or object would still compile.
    void on_OptimizationSettingsDialog2_accepted();
    void on_pbOrderByGroup_clicked();
    void on_pbOrderByLayer_clicked();
    void on_pbOrderByPriority_clicked();
    void on_pbRemove_clicked();
    void on_cbByDirection_stateChanged(int state);
    void on_cbChooseBestStart_stateChanged(int state);
    void on_pbSetAsDefaults_clicked();
    void on_pbResetToDefaults_clicked();
    void on_cbHideBacklash_stateChanged(int state);
    void on_cbRemoveOverlaps_stateChanged(int state);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void SetupUi();
    void RetranslateUi();
    void AddOrderItem(int type);
    void AddOrderStep(int type);
    // Steps from the three positions, then every control, as loading does.
    void LoadValues(const OptimizationSettings &values);
    void StoreValues(OptimizationSettings &values) const;

    std::vector<int> steps;
};
