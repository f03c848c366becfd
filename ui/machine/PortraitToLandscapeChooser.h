#pragma once

#include <QDialog>

class QDialogButtonBox;
class QGridLayout;
class QLabel;
class QPushButton;

// Asks how a machine with swapped X/Y output is turned: not at all, a quarter turn
// clockwise or counter-clockwise; the picture buttons follow the device's mirroring.
class PortraitToLandscapeChooser : public QDialog
{
    Q_OBJECT
public:
    explicit PortraitToLandscapeChooser(QWidget *parent = nullptr);

    int turn = 0; // -1 counter-clockwise, 0 none, +1 clockwise
    bool mirrorX = false;
    bool mirrorY = false;

    // The portrait picture mirrored as the device is.
    QImage MirroredPicture() const;

    QGridLayout *gridLayout = nullptr;
    QLabel *label_3 = nullptr;
    QLabel *label_spacer = nullptr;
    QPushButton *pbOrig = nullptr;
    QPushButton *pbCCW = nullptr;
    QLabel *label = nullptr;
    QLabel *label_2 = nullptr;
    QPushButton *pbCW = nullptr;
    QDialogButtonBox *buttonBox = nullptr;

public slots:
    void on_buttonBox_accepted();
    void on_pbOrig_clicked(bool checked);
    void on_pbCW_clicked(bool checked);
    void on_pbCCW_clicked(bool checked);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void Choose(QPushButton *button, bool checked, int newTurn);
};
