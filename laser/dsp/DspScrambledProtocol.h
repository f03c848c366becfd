#pragma once

#include "CoreGui/laser/Protocol.h"
#include "core/base/DspScramble.h"
#include "laser/dsp/DspFiles.h"
#include "laser/dsp/DspJobCommon.h"
#include "laser/dsp/DspProgress.h"
#include "laser/dsp/DspSettings.h"

// What the TopWisdom and Trocen controllers share: XOR-scrambled packets keyed by one
// byte, settings as batched register records, files by position, and the job encoder's
// state. Each family adds its own bytes: packet heads, register lists and job codes.
class DspScrambledProtocol : public Protocol
{
public:
    bool HasMachineSettings() override { return true; }
    bool SupportsUserOrigin() override { return true; }
    bool SupportsGoToOrigin() override { return true; }
    bool ControllerChecksBounds() override { return true; }
    bool SupportsAutoFocus() override { return false; }
    bool SupportsOutlineFrame() override { return true; }
    bool UsesMinPower() override { return true; }
    // The controller scales power between the layer's minimum and maximum on vectors too.
    bool SupportsPowerScale() override { return true; }
    bool SupportsRotaryAxis(int) override { return false; }
    int GetRotaryAxisMode(int axis) override { return axis == 1 ? 2 : 0; }
    bool SupportsRotary() override { return false; }
    bool IsConnected() override;
    int GetConnectionState() override { return identified ? 1 : 0; }
    bool LastExchangeUnanswered() override { return unanswered; }
    bool IsReady() override { return connection != nullptr; }
    float GetProgress() override { return transferProgress; }
    bool SupportsContinuousFrame() override { return true; }
    bool SupportsContinuousJogXY() override { return true; }
    bool SupportsContinuousJogZ() override { return true; }
    bool SupportsControllerFiles() override { return true; }
    bool FilesByIndex() override { return true; }
    bool SupportsAxisCalibration() override { return true; }
    bool AxisScaleIsStepLength() override { return true; }
    bool MoveZ(float, float, float, bool) override { return true; }
    bool FocusZ(float) override { return true; }

    // --- controller files: the family transfers a job and reads its list ---
    int SendJob(const QByteArray &bytes, bool fromFile, bool command) override;
    int UploadJob(const QByteArray &bytes, int fromFile, int startAfter) override;
    bool ListFiles(ControllerFileList &files, int flags) override;
    // bytes: unscrambled in place when they come from a job file; named: uploaded under a
    // name the user gives. 0 when sent, 1 when the user cancelled, 2 when the link failed.
    virtual int TransferJob(QByteArray &bytes, bool fromFile, bool named) = 0;
    virtual bool ReadFileList(ControllerFileList &list) = 0;

    // --- motion: one-axis moves and the box frame go through the family's own moves ---
    bool MoveX(float x, float speed, float power, bool absolute) override;
    bool MoveY(float y, float speed, float power, bool absolute) override;
    bool Frame(const Rect2 &bounds, const JobOptions &options, float speed, float power,
               bool keepLaserOn, bool wait) override;

    // --- controller settings, through the family's layout and register exchange ---
    void GetMachineSettingsTable(MachineSettingTable &table) override;
    bool ReadMachineSettings(MachineSettingValues &values) override;
    bool WriteMachineSettings(const MachineSettingValues &values) override;
    virtual bool ReadSettingRegisters(RegisterValueList &registers) = 0;
    virtual bool WriteSettingRegisters(const RegisterValueList &registers) = 0;

    // --- wire ---
    // A packet scrambled in place: the two head bytes zeroed, then every byte XOR the key.
    void ScrambleBuffer(QByteArray &packet);
    virtual bool SendPacket(const QByteArray &packet, QByteArray &reply, int expected) = 0;

    quint8 KeyByte() const { return keyByte; }
    int ReplyDataOffset() const { return replyDataOffset; }
    float BedWidth() const { return bedWidth; }
    float BedHeight() const { return bedHeight; }

protected:
    DspScrambledProtocol(quint8 firstKey, int dataOffset)
        : keyByte(firstKey), ackKeyWord(quint16(firstKey * 0x101)), replyDataOffset(dataOffset)
    {
    }
    // How long a port opened for one exchange settles first.
    static constexpr int kSettleMs = 150;
    virtual DspSettingsLayout SettingsLayout() const = 0;
    // A move of one axis; the other stays where the head is.
    virtual bool MoveAxis(bool xAxis, float value, float speed, float power, bool absolute) = 0;
    // The points of a frame along outline: the head's position is read and kept as the
    // frame's return point, the outline shifted to where the job starts from (mode 0 the
    // head, 1 the user origin). false when the head cannot be read, or the user origin
    // cannot while userOriginNeeded.
    bool FramePoints(const QVector<Point2> &outline, const JobOptions &options, bool userOriginNeeded,
                     QVector<Point2> &points);
    // The mode a frame starts from (see FramePoints), asked once the head is read.
    virtual int FrameStartMode(const JobOptions &options);
    // How long the link may take to open.
    virtual int LinkTimeout() const = 0;
    // The translation context of the family's upload message.
    virtual DspFiles::Family FileFamily() const = 0;
    // One batched read: the packet's head, a <tag> 00 <address> request per register, the
    // records of the reply by address; false when the controller does not answer.
    bool ReadRegisterBatch(QByteArray packet, quint8 tag, const QVector<quint16> &list,
                           int expected, RegisterValueList &registers);
    // Scrambled and sent; the reply is awaited only for its length.
    bool SendScrambledPacket(QByteArray packet, int expected);

    float bedWidth = 0.0f, bedHeight = 0.0f;
    DspProgress progress;
    bool identified = false;
    // The last network packet got no reply at all.
    bool unanswered = false;
    bool longOperation = false;
    quint8 keyByte;
    quint16 ackKeyWord;
    int candidateIndex = 0;
    int replyDataOffset;
    float transferProgress = -1.0f;
    // Job-encoding state.
    DspJob::JobFrame frame;
    qint32 currentX = -100000, currentY = -100000;
    qint32 lastRasterPower = -1;
    qint32 frameStartX = 0, frameStartY = 0;
};
