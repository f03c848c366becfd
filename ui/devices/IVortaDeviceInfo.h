#pragma once

#include <QDialog>

class Protocol;
class QDialogButtonBox;
class QGroupBox;
class QLabel;
class QPushButton;

// What an iVorta controller reports about itself: name, versions and three temperatures.
// Queried once shortly after the dialog opens and again on each Refresh.
class IVortaDeviceInfo : public QDialog
{
    Q_OBJECT
public:
    explicit IVortaDeviceInfo(QWidget *parent = nullptr);

    Protocol *protocol = nullptr;

    void Refresh();
    // A text of the controller made fit for a label: control characters dropped, at most
    // 64 characters.
    static QString Shown(const QByteArray &text);

    QGroupBox *groupBox, *groupBox_2;
    QLabel *lblName, *lblSoftwareVersion, *lblHardwareVersion;
    QLabel *lblRoomTemp, *lblOutletTemp, *lblTankTemp;
    QPushButton *pbRefresh;
    // Says when the controller did not answer; hidden otherwise.
    QLabel *lblStatus;
    QDialogButtonBox *buttonBox;

private slots:
    void first_shown();
    void on_pbRefresh_clicked();
};
