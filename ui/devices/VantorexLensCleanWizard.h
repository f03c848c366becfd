#pragma once

#include "ui/devices/VantorexPages.h"

#include <QByteArray>
#include <QWizard>

class Protocol;
class QLabel;

// A step of the first-generation lens cleaning that moves the head: its step number (the
// page's id) chooses the G-code sent when the page is left forward or back.
class VantorexClean_SendGCode : public VantorexGatePage
{
    Q_OBJECT
public:
    using VantorexGatePage::VantorexGatePage;
    int step = 0;
    // The sequences of a step; empty when the step sends nothing that way.
    static QByteArray ForwardSequence(int step);
    static QByteArray BackwardSequence(int step);
    bool validatePage() override;
    void cleanupPage() override;
    // Says why a move did not go; hidden otherwise.
    QLabel *lblSendStatus = nullptr;

private:
    bool Send(const QByteArray &text);
};

// Lens cleaning of the first-generation Vantorex 2 head: needs the machine connected and
// raises and lowers the head at the steps that take the lens housing out and back.
class VantorexLensCleanWizard : public QWizard
{
    Q_OBJECT
public:
    explicit VantorexLensCleanWizard(QWidget *parent = nullptr);
    Protocol *protocol = nullptr;
    // One tick of the connection watch (the timer runs it every 250 ms).
    void WatchConnection();
    VantorexClean_SendGCode *StepPage(int id) const;

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    bool detected = true;
    bool shown = false;
};

// Lens cleaning of the second-generation head (screw-off lens cap): instructions only.
class VantorexLensCleanWizard2 : public QWizard
{
    Q_OBJECT
public:
    explicit VantorexLensCleanWizard2(QWidget *parent = nullptr);
};
