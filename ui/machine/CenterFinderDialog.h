#pragma once

#include "core/geometry/Point2.h"

#include <QDialog>

#include <functional>

class Protocol;
class QCheckBox;
class QDialogButtonBox;
class QLabel;
class QPushButton;
class QStackedWidget;

// Finds the centre of a round workpiece from three points of its edge that the user jogs
// the head to; can move the head there and add a guide circle of the measured size.
class CenterFinderDialog : public QDialog
{
    Q_OBJECT
public:
    explicit CenterFinderDialog(QWidget *parent = nullptr);

    Protocol *pLaserComm = nullptr;
    // Moves the head (the main window's machine control); unset moves nothing.
    std::function<void(const Point2 &)> moveLaserTo;

    struct Target
    {
        Point2 p;
        bool valid = false;
    };
    Target a, b, c;
    bool abSeparated = true, bcSeparated = true;
    float abDistance = 0.0f, bcDistance = 0.0f;
    Point2 mid1, mid2, center;

    QStackedWidget *stackedWidget = nullptr;
    QPushButton *pbSetFirst = nullptr, *pbSetSecond = nullptr, *pbSetThird = nullptr;
    QPushButton *pbJogToCenter = nullptr, *pbReset = nullptr;
    QLabel *lblCenter = nullptr;
    QCheckBox *checkBox = nullptr;
    QDialogButtonBox *buttonBox = nullptr;

public slots:
    void Reset();
    void SetTargetA(Protocol *pLaserComm);
    void SetTargetB(Protocol *pLaserComm);
    void SetTargetC(Protocol *pLaserComm);
    void on_pbSetFirst_clicked();
    void on_pbSetSecond_clicked();
    void on_pbSetThird_clicked();
    void ComputeCenter();
    void on_pbReset_clicked();
    void on_pbJogToCenter_clicked();
    void on_buttonBox_accepted();

private:
    bool ReadTarget(Protocol *protocol, Target &t);
    void ReadSeparated(Protocol *protocol, Target &t, const Target &previous, bool &separated,
                       float &distance);
    void ChoosePage();
    void Tell(const QString &title, const QString &text);
};
