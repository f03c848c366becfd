/*
 * Answers the protocol interface with constants: connecting succeeds, while moves, homing,
 * position queries and job output report failure.
 */
#pragma once

#include "CoreGui/laser/Protocol.h"

// "No Machine": lets the user design without a machine. Talks to nothing.
class Protocol_Dummy : public Protocol
{
    Q_OBJECT
public:
    // The argument is ignored, so a connection passed here is neither stored nor opened.
    void SetConnection(Connection *) override {}
    bool AllowsComms() override { return false; }
    // Succeeds without a connection, although AllowsComms says no.
    bool Connect() override { return true; }
    QString GetName() override;
    bool GetPosition(float &, float &, float &, float &) override { return false; }
    bool MoveX(float, float, float, bool) override { return false; }
    bool MoveY(float, float, float, bool) override { return false; }
    bool MoveZ(float, float, float, bool) override { return false; }
    bool MoveU(float, float, float, bool) override { return false; }
    bool Home(float) override { return false; }
    bool GenerateCuts(CutPlan *, const JobOptions &, QByteArray &, bool) override { return false; }
    bool CanSaveJobFile() override { return false; }
    QString GetJobFileType() override { return QString(); }
    QStringList GetJobFileExtensions() override { return QStringList(); }
    // The G-code protocols treat 0 from SendJob as success, so 2 tells a caller that nothing was
    // sent.
    int SendJob(const QByteArray &, bool, bool) override { return 2; }
};
