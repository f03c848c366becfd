#pragma once

#include "core/geometry/Point2.h"

#include <QDialog>
#include <QElapsedTimer>

#include <functional>

class CutPlan;
class QAction;
class QCheckBox;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QSlider;
class QVBoxLayout;
class SimulationWidget;

// The job preview: the planned moves drawn over time with the simulator's estimate, and the
// choice to start, send or save the job from the point the cursor has reached.
class PreviewDialog : public QDialog
{
    Q_OBJECT
public:
    explicit PreviewDialog(QWidget *parent = nullptr);
    ~PreviewDialog() override;

    // Shows the plan at once; the slider, playback and statistics follow when the widget's
    // estimate is in (the statistics line says it is being worked out until then).
    void SetJob(CutPlan *plan, const Point2 &startPoint);
    void UpdateStats();

    // Set by the caller before exec: whether the device stores job files ("send").
    bool sendAllowed = false;
    // Results, read after exec.
    bool fromHere = false;
    int action = 0; // 1 start, 2 send, 3 save
    int planJob = 0;
    int planPass = 0;
    int planPrim = 0;

    // Asks for the image file name; the program's file dialog unless replaced.
    std::function<QString(QWidget *parent, const QString &folder)> askImageFileName;

    // form
    QVBoxLayout *verticalLayout = nullptr;
    SimulationWidget *widget = nullptr;
    QSlider *hsProgress = nullptr;
    QLabel *lblCutStats = nullptr;
    QHBoxLayout *horizontalLayout_2 = nullptr;
    QLabel *label_2 = nullptr;
    QSlider *hsPlaySpeed = nullptr;
    QLabel *lblPlaySpeed = nullptr;
    QCheckBox *cbShowTraversals = nullptr;
    QCheckBox *cbShadeByPower = nullptr;
    QCheckBox *cbInvert = nullptr;
    QLabel *lblTime = nullptr;
    QHBoxLayout *horizontalLayout = nullptr;
    QLabel *label = nullptr;
    QPushButton *pbRunFromHere = nullptr;
    QPushButton *pbSaveImage = nullptr;
    QPushButton *pbPlay = nullptr;
    QPushButton *pbOk = nullptr;
    QAction *actionStartFromHere = nullptr;
    QAction *actionSendFromHere = nullptr;
    QAction *actionSaveFromHere = nullptr;

    int StepCount() const { return stepCount; }
    float SpeedFactor() const { return speedFactor; }
    bool Playing() const { return playing; }
    // One playback tick of deltaMs real time (the timer passes the measured time).
    void PlaybackTick(qint64 deltaMs);
    // The entries "Start here" offers, in order.
    QList<QAction *> RunFromHereActions() const;

public slots:
    void on_pbOk_clicked();
    void on_hsProgress_valueChanged(int value);
    void on_cbShowTraversals_clicked(bool checked);
    void on_cbShadeByPower_clicked(bool checked);
    void on_cbInvert_clicked(bool checked);
    void on_hsPlaySpeed_valueChanged(int value);
    void on_pbPlay_clicked(bool checked);
    void on_pbSaveImage_clicked();
    void on_pbRunFromHere_clicked();
    void on_actionStartFromHere_triggered();
    void on_actionSendFromHere_triggered();
    void on_actionSaveFromHere_triggered();
    void on_PreviewDialog_finished(int result);

protected:
    void timerEvent(QTimerEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void SetupUi();
    void RetranslateUi();
    // The slider, the time and the statistics for the widget's step count.
    void ShowTimeline();
    void ChooseFromHere(int chosenAction);

    int stepCount = 0;
    float speedFactor = 1.0f;
    bool playing = false;
    QElapsedTimer playbackClock;
    qint64 lastElapsed = 0;
    bool firstShow = true;
    int playbackTimer = 0;
};
