#pragma once

#include "CoreGui/laser/MachineSetting.h"

#include <QDialog>
#include <QMap>

#include <functional>

class Protocol;
class QComboBox;
class QDoubleSpinBox;
class QGridLayout;
class QLabel;
class QListWidget;
class QPushButton;

// Corrects the step settings of the machine's axes from test moves: the distance asked
// for and the distance measured give the step value that makes them agree. Several axes
// can be queued and written in one go.
class CalibrateAxis : public QDialog
{
    Q_OBJECT

public:
    // values: the editor's values; axes: axis name to the id of its step setting; labels:
    // axis name to that setting's name. Without a protocol the dialog rejects itself.
    CalibrateAxis(const MachineSettingValues &values, const QMap<QString, qint32> &axes,
                  const QMap<QString, QString> &labels, Protocol *protocol, QWidget *parent = nullptr);

    // Runs before anything is written; false stops the write.
    std::function<bool()> beforeWrite;
    // What the last Write did, for the editor's status line; empty before one.
    QString WriteStatus() const { return writeStatus; }
    double NewStepValue(const QString &axis) const { return newSteps.value(axis); }

    QGridLayout *gridLayout_2 = nullptr;
    QGridLayout *gridLayout = nullptr;
    QLabel *label = nullptr;
    QComboBox *cbAxis = nullptr;
    QLabel *lblCurStepsHeader = nullptr;
    QLabel *lblCurSteps = nullptr;
    QLabel *label_4 = nullptr;
    QDoubleSpinBox *dsReqDist = nullptr;
    QLabel *label_5 = nullptr;
    QDoubleSpinBox *dsActDist = nullptr;
    QLabel *lblNewStepsHeader = nullptr;
    QLabel *lblNewSteps = nullptr;
    QLabel *lblQueued = nullptr;
    QListWidget *listChanges = nullptr;
    QPushButton *pbWrite = nullptr;
    QPushButton *pbCancel = nullptr;

public slots:
    void on_cbAxis_currentIndexChanged(int index);
    void on_dsReqDist_valueChanged(double value);
    void on_dsActDist_valueChanged(double value);
    void on_pbWrite_clicked();
    void on_pbCancel_clicked();

private:
    void SetupUi();
    void SelectAxis(const QString &name);
    void Recalculate();
    void Refresh();
    void Remember();

    Protocol *protocol;
    MachineSettingValues values;
    QMap<QString, qint32> axes;
    QMap<QString, QString> labels;
    QMap<QString, double> currentSteps, newSteps, actual;
    QString selected;
    double selectedCurrent = 0.0;
    QString writeStatus;
    bool filling = false;
};
