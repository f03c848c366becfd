#pragma once

#include "CoreGui/laser/Protocol_GCode.h"

class Connection_HTTP_Sync;
class ProtocolCubiioWorker;
class QThread;

// Cubiio 2 galvo-free engravers driven over HTTP. Every request runs on the worker's
// thread; the protocol asks through queued signals and waits, bounded, for the answers.
// Jobs are G-code files uploaded as "kerfxpert.txt" and started by name.
class Protocol_Cubiio : public Protocol_GCode
{
    Q_OBJECT
public:
    Protocol_Cubiio();
    ~Protocol_Cubiio() override;

    bool GetTCPPort(quint16 &port) override;
    void SetConnection(Connection *connection) override;
    bool Connect() override;
    QString GetName() override { return QStringLiteral("Cubiio 2"); }
    bool SupportsUserOrigin() override { return false; }
    bool SupportsFinishPosition() override { return false; }
    bool SupportsZAxis() override { return false; }
    bool SupportsRotary() override { return false; }
    bool SupportsRotaryAxis(int) override { return false; }
    bool SupportsStartFromModes() override { return false; }
    bool HasConsole() override { return false; }
    bool SetUserOriginHere() override;
    bool ClearUserOrigin() override;
    bool SetFinishPositionHere() override;
    bool GetRotarySettings(bool &, int &, float &, float &) override { return false; }
    bool SetRotarySettings(bool, int, float, float) override { return false; }
    bool GetRotaryEnabled(bool &) override { return false; }
    bool SetRotaryEnabled(bool) override { return false; }
    bool IsConnected() override;
    bool IsBusy() override;
    bool IsReady() override;
    float GetProgress() override;
    float GetElapsedSeconds() override { return -1.0f; }
    bool IsPaused() override;
    bool Pause() override;
    bool Resume() override;
    bool Stop() override;
    bool GetPosition(float &x, float &y, float &z, float &u) override;
    bool MoveTo(float x, float y, float speed, float power, bool absolute) override;
    bool MoveZ(float, float, float, bool) override { return false; }
    QString GetJobFileType() override { return QStringLiteral("Cubiio file"); }
    QStringList GetJobFileExtensions() override;
    bool Home(float speed) override;
    int SendJob(const QByteArray &bytes, bool fromFile, bool command) override;
    bool SupportsControllerFiles() override { return true; }
    bool ListFiles(ControllerFileList &files, int flags) override;
    int UploadJob(const QByteArray &bytes, int fromFile, int startAfter) override;
    bool RunFileByName(const QString &name) override;
    bool DeleteFileByName(const QString &name) override;
    bool DeleteAllFiles() override;
    QByteArray GetHomeCommand() override { return QByteArrayLiteral("G28\n"); }
    QByteArray GetAbortCommand() override { return QByteArray(); }
    QByteArray GetLaserCommand(bool on, bool) override { return on ? "M3\n" : "M5\n"; }
    QByteArray GetAirAssistCommand(bool) override { return QByteArray(); }

    ProtocolCubiioWorker *Worker() const { return worker; }

signals:
    void positionDataNeeded();
    void homeMachine();
    void moveNeeded(float x, float y, float speed, float power, bool fromOrigin);
    void pauseMachine();
    void resumeMachine();
    void stopMachine();
    void uploadFile(const QByteArray &filename, const QByteArray &fileData);
    void executeFile(const QByteArray &filename);
    void deleteFile(const QByteArray &filename);
    void deleteAllFiles();
    void getFiles(bool getExtraInfo);

private:
    bool Linked() const { return workerThread && worker && http; }
    bool Upload(const QByteArray &name, const QByteArray &bytes);

    Connection_HTTP_Sync *http = nullptr;
    QThread *workerThread = nullptr;
    ProtocolCubiioWorker *worker = nullptr;
};
