#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

// The prompt at start when there is still no usable device: go back (0), continue with a
// placeholder machine (1) or quit (2). Escape or the close button leave it (3): the user
// stays in the program without a device.
class InitialDeviceDialog : public QDialog
{
    Q_OBJECT
public:
    explicit InitialDeviceDialog(QWidget *parent = nullptr);

    QLabel *lblMsg = nullptr;
    QPushButton *pbGoBack = nullptr;
    QPushButton *pbNoDevice = nullptr;
    QPushButton *pbQuit = nullptr;

public slots:
    void on_pbGoBack_clicked() { done(0); }
    void on_pbNoDevice_clicked() { done(1); }
    void on_pbQuit_clicked() { done(2); }
    void reject() override { done(Dismissed); }

public:
    enum { Dismissed = 3 };
};
