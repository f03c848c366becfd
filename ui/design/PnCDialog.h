#pragma once

#include "core/geometry/Point2.h"
#include "core/geometry/Rect2.h"

#include <QDialog>

#include <functional>

class PrintCutRegistration;
class QLabel;
class QPushButton;
class QStackedWidget;
class QDialogButtonBox;

// What the wizard calls: the window's print-and-cut operations and the laser move.
struct PnCOperations
{
    std::function<PrintCutRegistration &()> registration;
    std::function<void()> setFirst, setSecond, alignScaled, alignUnscaled, reset;
    // The bounds of the window's selection; false when nothing is selected.
    std::function<bool(Rect2 &)> selectionBounds;
    std::function<void(Point2 &)> moveLaserTo;
};

// "Print and Cut Wizard": walks through setting the two targets and choosing the alignment.
// It holds no registration of its own: the page follows the window's registration record.
class PnCDialog : public QDialog
{
    Q_OBJECT

public:
    PnCDialog(QWidget *parent, PnCOperations operations);

    void UpdateStep();

    QStackedWidget *stackedWidget = nullptr;
    QPushButton *pbSetFirst = nullptr, *pbSetSecond = nullptr, *pbJogToSel = nullptr,
                *pbAlignOutput = nullptr, *pbAlignOutputNoSC = nullptr, *pbReset = nullptr;
    QDialogButtonBox *buttonBox = nullptr;

public slots:
    void on_pbSetFirst_clicked();
    void on_pbSetSecond_clicked();
    void on_pbJogToSel_clicked();
    void on_pbAlignOutput_clicked();
    void on_pbAlignOutputNoSC_clicked();
    void on_pbReset_clicked();

private:
    void setupUi();

    PnCOperations ops;
};
