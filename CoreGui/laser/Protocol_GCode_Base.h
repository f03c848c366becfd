#pragma once

#include "CoreGui/laser/Protocol.h"

#include <QByteArray>
#include <QMutex>
#include <QVector>

#include <atomic>

struct SubLayer;

class Protocol_GCode_Thread;

// State and hand-off of every G-code back-end. The streaming thread alone talks to the
// connection; the GUI thread hands it one command or one stream at a time.
class Protocol_GCode_Base : public Protocol
{
    Q_OBJECT
public:
    Protocol_GCode_Base();
    ~Protocol_GCode_Base() override;

    // --- operations of the G-code family ---
    virtual QByteArray GetHomeCommand() { return QByteArray(); }
    virtual QByteArray GetAbortCommand() { return QByteArray(); }
    virtual QByteArray GetLaserCommand(bool on, bool dynamic);
    virtual QByteArray GetLaserOnWord() { return QByteArrayLiteral("M4"); }
    virtual QByteArray GetAirAssistCommand(bool on);
    // Air assist at the start of a layer; machines with a blower speed take it from the layer.
    virtual QByteArray GetLayerAirAssistCommand(const SubLayer &layer);
    virtual QByteArray GetFocusCommand() { return QByteArray(); }
    virtual QByteArray GetPositionQuery() { return QByteArrayLiteral("?\n"); }
    // What the streaming thread sends to wake the controller after the port opened.
    virtual QByteArray GetConnectText();
    virtual QByteArray GetPauseCommand() { return QByteArray(); }
    virtual QByteArray GetResumeCommand() { return QByteArray(); }
    virtual QByteArray GetFinishCommands(int startFrom) { return QByteArray(); }
    virtual bool SupportsGrblJog() { return false; }
    virtual void OnIdleAfterConnect() {}
    virtual Protocol_GCode_Thread *CreateStreamingThread() = 0;
    // Longest line the controller takes (without its line end); 0 when only the buffer
    // limits it.
    virtual int MaxLineLength() { return 0; }

    // Appends x rounded to the decimals, without trailing zeros (and without the zero
    // before the point with compact numbers); returns the value as written.
    float AppendNumber(float x, int decimals, QByteArray &out) const;

    // --- Protocol ---
    void SetJogAxisMapping(bool swapXY, bool negativeWorkspace) override;
    bool GetTCPPort(quint16 &port) override;
    bool IsConnected() override;
    quint64 LinksMade() override { return linksMade; }
    bool IsBusy() override;
    // The port open but no answer yet; answering no more; else the controller's last report.
    MachineState GetMachineState() override;
    float GetProgress() override;
    float GetElapsedSeconds() override;
    float GetRemainingSeconds() override;
    bool IsPaused() override;
    bool Pause() override;
    bool Resume() override;
    bool Stop() override;
    QString GetJobFileType() override { return QStringLiteral("GCode"); }
    QStringList GetJobFileExtensions() override;
    void SetJobTimeEstimate(float seconds) override { jobTimeEstimate = seconds; }
    int SendJob(const QByteArray &bytes, bool fromFile, bool command) override;
    bool SendRawCommand(const QByteArray &bytes, bool wait) override;
    bool IsGCodeProtocol() override { return true; }

    bool SendCommandWithTimeout(const QByteArray &text, bool wait);
    // Sends a console command (through SendRawCommand) and collects its reply lines until
    // "ok" or an error; false when nothing ended the reply within ms.
    bool CaptureReply(const QByteArray &command, QByteArray &reply, int ms = 3000);
    // Sends a text as one command, and while the controller is still taking it (a long
    // transfer) keeps waiting, processing events, as long as it makes progress; true only
    // once the controller confirmed it.
    bool SendConfirmed(const QByteArray &text);
    // Waits ms in 100 ms steps, processing events.
    static void WaitProcessingEvents(int ms);
    // The information query (byte 178): fills the device information below; false when
    // no reply came.
    bool ReadDeviceInfo();
    // Empty until the information query was answered.
    QByteArray HardwareVersion() const { return hardwareVersion; }
    // The analogue readings query (byte 177): fills the analogue values and, with at least
    // four of them, the three temperatures; true.
    bool ReadAdcValues();

    // --- files and calibration data kept on the controller ("/sd/" card, "/" root) ---
    // The file's text; false when the device said "File not found:", when the reply did
    // not end in time, or for a name that is not a plain device path.
    bool ReadCardFile(const QByteArray &name, QByteArray &out);
    bool ReadRootFile(const QByteArray &name, QByteArray &out);
    // Sends the bytes as hexadecimal text; true only when the device confirmed both the
    // command and the data. Failures are also reported as messages.
    bool UploadCardFile(const QByteArray &name, const QByteArray &bytes);
    bool UploadRootFile(const QByteArray &name, const QByteArray &bytes);
    // The focus calibration ("CalibrationZOffset" of "focusdata.txt"); true when an offset
    // is known. An offset outside the plausible range is refused.
    bool ReadFocusData(float &offset);
    bool ReadFocusDataSystem(float &offset);
    bool WriteFocusData(float offset);
    bool WriteFocusDataSystem(float offset);
    bool ReadLensDataFromCard();
    bool ReadLensDataFromSystem();
    bool ReadLensDataFromDevice();
    bool WriteLensDataToCard();
    bool WriteLensDataToSystem();
    bool WriteLensDataToDevice();
    // Asks the user first; true when every step was confirmed and the controller accepted
    // the reset at the end.
    bool UpdateFirmwareVantorex2(const QByteArray &firmware, const QByteArray &onBoot,
                                 const QByteArray &config);
    bool UpdateFirmwareVantorex3(const QByteArray &firmware, const QByteArray &onBoot,
                                 const QByteArray &config);
    // Largest focus calibration offset taken from a device (mm, either sign).
    static constexpr float kMaxCalibrationZOffset = 50.0f;
    // A multi-line command text, sent line by line with one reply each.
    bool SendCommand(const QByteArray &text);

    // The controller asked to be unlocked after an alarm, or to be reset. The thread only
    // reports these; the user confirms and the caller sends them.
    bool UnlockRequested() const { return unlockRequested; }
    bool ResetRequested() const { return resetRequested; }
    // Sends "$X": clears an alarm lock. False when busy or not connected.
    bool UnlockAfterAlarm();

    Protocol_GCode_Thread *StreamingThread() const { return thread; }
    QString ControllerIdentification() const;
    // The profile's "ZProbeOffset"; 0 without a profile or when the key is not a number.
    float ZProbeOffset() const;
    // Milliseconds without any sign of progress after which a command or stream gives up.
    void SetReplyTimeout(int ms) { replyTimeoutMs = ms; }
    int ReplyTimeout() const { return replyTimeoutMs; }

protected:
    friend class Protocol_GCode_Thread;
    friend class Protocol_GCode_Thread_Grbl;
    friend class Protocol_GCode_Thread_Marlin;
    friend class Protocol_GCode_Thread_Smoothie;

    // Waits up to 10 x 100 ms for the thread to take a hand-off, then claims the slot, so
    // a second caller can never overwrite a command that is still pending.
    bool ClaimHandOff(bool watchConnection);
    void HandOff(const QByteArray &text, bool isJob, bool transferIsJob);
    // The first line that does not fit the controller, as "line number:length"; -1 none.
    int FindOverlongLine(const QByteArray &text, int &length);
    // Every class of the family calls this first in its own destructor: the thread makes
    // virtual calls on the protocol, so it must end before any part of it is destroyed.
    void StopThread();
    // Every SetConnection of the family starts here: the thread keeps the link it read when
    // it started, so it ends before the protocol takes another (or none).
    void ReplaceConnection(Connection *c);
    bool ReadDeviceFile(const QByteArray &folder, const QByteArray &name, QByteArray &out);
    bool UploadDeviceFile(const QByteArray &folder, const QByteArray &name,
                          const QByteArray &bytes, bool report);
    bool ReadFocusFrom(bool system, float &offset);
    bool WriteFocusTo(bool system, float offset);
    bool ReadLensFrom(bool system);
    bool WriteLensTo(bool system);
    bool UpdateFirmware(const QByteArray &folder, const char *model, const QByteArray &firmware,
                        const QByteArray &onBoot, const QByteArray &config);

public:
    // --- state (read by the writers and the thread) ---
    QByteArray axisLetters = QByteArrayLiteral("XYZAB");
    int variablePowerMode = 1;
    bool layerForcesConstantPower = false;
    float sScale = 1.0f;
    std::atomic<bool> homeOnConnect{true};
    bool returnToFinish = true;
    bool compactNumbers = false;
    bool modalMotionWords = false;
    bool skipWhite = false;
    bool g0ForOverscan = false;
    bool skipWhiteAtRapid = false;
    bool clustering = false;
    bool optimizeZ = false;
    bool grblJogCommand = false;
    bool snapMakerPower = false;
    bool forceSOutput = false;
    float rapidSpeed = 0.0f;
    bool negativeZ = false;
    float userOriginX = 0.0f, userOriginY = 0.0f;
    float finishX = 0.0f, finishY = 0.0f;
    std::atomic<int> transferMode{0};
    int baudRate = 115200;
    bool enableDTR = false;
    int targetBufferSize = 128;
    float startZ = 0.0f;
    bool relativeMode = false;
    bool relativeZ = true;
    float currentSpeed = 0.0f;
    float currentPower = 0.0f;
    std::atomic<float> reportedX{0.0f}, reportedY{0.0f}, reportedZ{0.0f}, reportedA{0.0f};
    float originOffsetX = 0.0f, originOffsetY = 0.0f, originOffsetZ = 0.0f;
    int motionKind = 0;
    int clusterSize = 8;
    bool rotaryOn = false;
    char rotaryLetter = 'Y';
    float rotaryScale = 1.0f;
    float rotaryCircumference = 100.0f;
    // The streaming thread reads the mapping when it reports a position.
    std::atomic<bool> swapXY{false};
    bool negativeWorkspace = false;
    char xLetter = 'X', yLetter = 'Y';
    std::atomic<float> workspaceSign{1.0f};
    int coordDecimals = 3;
    int sDecimals = 1;
    // Device information, filled by the controllers that answer the information query.
    QByteArray deviceName, hardwareVersion, softwareVersion;
    QVector<float> cameraValues;
    QVector<int> adcValues;
    float temperatures[3] = {};
    // The focus calibration kept on the machine is still to be read from it.
    bool focusCalibrationPending = false;
    // Height of the up-and-down Z move that fires a timed test pulse (mm; 0 none).
    float pulseZStep = 0.0f;
    double currentX = 0.0, currentY = 0.0, currentZ = 100.0;
    float lastFeed = 1.0f;
    float lastPower = -1.0f;
    std::atomic<bool> workOffsetKnown{false};
    float lastWco[4] = {}, lastMPos[4] = {}, lastWPos[4] = {};

protected:
    Protocol_GCode_Thread *thread = nullptr;
    // Hand-off: the text and isJob are written before commandPending is set.
    QByteArray commandText;
    std::atomic<bool> commandPending{false};
    // Counted by the thread each time a controller answers on a newly opened link.
    std::atomic<quint64> linksMade{0};
    std::atomic<bool> commandIsJob{false};
    std::atomic<bool> threadIdle{true};
    std::atomic<bool> commandAcknowledged{false};
    std::atomic<bool> transferIsJob{false};
    std::atomic<float> jobTimeEstimate{0.0f};
    std::atomic<bool> unlockRequested{false};
    std::atomic<bool> resetRequested{false};
    std::atomic<int> replyTimeoutMs{30000};
    QString controllerId;
    mutable QMutex idMutex;
};
