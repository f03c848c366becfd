#pragma once

#include <QDialog>
#include <QString>

class QDialogButtonBox;
class QLabel;
class QPushButton;

// "Vantorex Quick Setup": asks which Vantorex model the user owns. Accepted, it holds the
// chosen device type name; it creates, stores and sends nothing itself.
class VantorexChooserDialog : public QDialog
{
    Q_OBJECT
public:
    explicit VantorexChooserDialog(QWidget *parent = nullptr);

    // The device type name of the pressed model button; empty until one is pressed.
    QString chosenType;

    QLabel *label;
    QPushButton *pbVantorex2, *pbVantorexA4, *pbVantorexA3;
    QDialogButtonBox *buttonBox;

private slots:
    void on_pbVantorex2_clicked();
    void on_pbVantorexA4_clicked();
    void on_pbVantorexA3_clicked();
};
