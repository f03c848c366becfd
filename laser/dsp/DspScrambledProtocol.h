#pragma once

#include "CoreGui/laser/Protocol.h"
#include "core/base/DspScramble.h"
#include "laser/dsp/DspFiles.h"
#include "laser/dsp/DspJobCommon.h"
#include "laser/dsp/DspProgress.h"
#include "laser/dsp/DspSettings.h"

#include <initializer_list>

// The constants by which the TopWisdom and Trocen wires, files and jobs differ where their
// steps are the same.
struct DspFamilyBytes
{
    // The keys tried in turn, the first when nothing is known.
    const quint8 *keys;
    // Register requests <tag> 00 <address>; the reply's records <tag> 01 <address> <value>.
    quint8 registerTag;
    // Requests and commands carry the packet word 00 01 after their two prefix bytes.
    bool packetWord;
    // Reply bytes before the data on a network link (the acknowledgment); a command awaits
    // this many, a register read as many more as its records take.
    int replyHead;
    // A position read fails when its last register does not come.
    bool lastRegisterNeeded;
    // Serial baud rate (0: the link's own); the USB ids allowed; the USB endpoints out and
    // in (0: the link's own); an FTDI link is set up too.
    int serialBaud;
    const char *usbAllowedIds;
    quint8 usbOut, usbIn;
    bool ftdiLink;
    // The USB ids the device finder looks for (vendor x 65536 + product).
    quint32 usbIds[2];
    // File commands <fileCode> <operation> <numbers>; the number of file position 0.
    quint8 fileCode;
    int firstFileNumber;
    // The job transfer: bytes a packet, whether packets carry a sequence word on UDP, a
    // progress value every so many packets, the command that starts the job sent.
    int chunkBytes;
    bool chunkSequence;
    int progressEvery;
    quint8 startJob[4];
    int startJobLength;
    // The prompt for the controller's file name.
    DspFiles::NamePrompt namePrompt;
    DspFiles::Family files;
    // Job moves in the wide number form.
    bool wideMoves;
    // The step settings include the V axis.
    bool axisV;
};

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
    bool AppendUsbIds(QVector<quint32> &ids) override;

    // --- controller files: the family transfers a job and reads its list ---
    int SendJob(const QByteArray &bytes, bool fromFile, bool command) override;
    int UploadJob(const QByteArray &bytes, int fromFile, int startAfter) override;
    bool ListFiles(ControllerFileList &files, int flags) override;
    // bytes: unscrambled in place when they come from a job file; named: uploaded under a
    // name the user gives. 0 when sent, 1 when the user cancelled, 2 when the link failed.
    virtual int TransferJob(QByteArray &bytes, bool fromFile, bool named) = 0;
    virtual bool ReadFileList(ControllerFileList &list) = 0;
    bool RunFileByIndex(int index) override;
    bool DeleteFileByIndex(int index) override;

    // --- motion: one-axis moves and the box frame go through the family's own moves ---
    bool MoveX(float x, float speed, float power, bool absolute) override;
    bool MoveY(float y, float speed, float power, bool absolute) override;
    bool Frame(const Rect2 &bounds, const JobOptions &options, float speed, float power,
               bool keepLaserOn, bool wait) override;
    bool GetUserOrigin(float &x, float &y) override;

    // --- controller settings, through the family's layout and register exchange ---
    void GetMachineSettingsTable(MachineSettingTable &table) override;
    bool ReadMachineSettings(MachineSettingValues &values) override;
    bool WriteMachineSettings(const MachineSettingValues &values) override;
    virtual bool ReadSettingRegisters(RegisterValueList &registers) = 0;
    virtual bool WriteSettingRegisters(const RegisterValueList &registers) = 0;
    QMap<char, qint32> GetAxisStepSettings(const MachineSettingValues &values) override;

    // --- wire ---
    // A packet scrambled in place: the two head bytes zeroed, then every byte XOR the key.
    void ScrambleBuffer(QByteArray &packet);
    virtual bool SendPacket(const QByteArray &packet, QByteArray &reply, int expected) = 0;
    // A two-byte code as a command.
    bool SendCode(quint16 code);

    quint8 KeyByte() const { return keyByte; }
    int ReplyDataOffset() const { return replyDataOffset; }
    float BedWidth() const { return bedWidth; }
    float BedHeight() const { return bedHeight; }

protected:
    explicit DspScrambledProtocol(const DspFamilyBytes &bytes)
        : family(bytes), keyByte(bytes.keys[0]), ackKeyWord(quint16(bytes.keys[0] * 0x101)),
          replyDataOffset(bytes.replyHead)
    {
    }
    const DspFamilyBytes &family;
    // The translation context of the family's upload message.
    DspFiles::Family FileFamily() const { return family.files; }
    // How long a port opened for one exchange settles first.
    static constexpr int kSettleMs = 150;
    virtual DspSettingsLayout SettingsLayout() const = 0;
    // A move of one axis; the other stays where the head is.
    virtual bool MoveAxis(bool xAxis, float value, float speed, float power, bool absolute);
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
    // The link kept and set up for the family (serial, FTDI, USB); false when there is none
    // or it is of another kind.
    bool SetUpLink(Connection *link);
    void SetKey(quint8 key)
    {
        keyByte = key;
        ackKeyWord = quint16(key * 0x101);
    }
    // The prefix (and packet word), the bytes, then each number in two bytes.
    QByteArray Command(std::initializer_list<quint8> bytes, std::initializer_list<int> numbers = {}) const;
    // Scrambled and sent, awaiting the acknowledgment.
    bool SendCommand(QByteArray packet) { return SendScrambledPacket(std::move(packet), family.replyHead); }
    // One request for the registers; values by address. false when the controller does not
    // answer.
    bool ReadRegisters(std::initializer_list<quint16> addresses, QVector<qint32> &values,
                       QVector<bool> &found);
    // Registers in micrometres read into their outputs in millimetres; one that did not come
    // leaves its output. false when the controller does not answer or (lastRegisterNeeded)
    // the last did not come, and then no output changes.
    bool ReadMillimetres(std::initializer_list<quint16> addresses, std::initializer_list<float *> outputs);
    // One batched read of the registers in list, the records of the reply by address; false
    // when the controller does not answer.
    bool ReadRegisterBatch(const QVector<quint16> &list, RegisterValueList &registers);
    // Scrambled and sent; the reply is awaited only for its length.
    bool SendScrambledPacket(QByteArray packet, int expected);
    // The prompt for the name a job is stored under; false when the user cancelled.
    bool AskJobName(QByteArray &name);
    // The job's packets with the report's progress, then (unless stored by name) the start
    // command; 0 when sent, 2 when the link failed.
    int SendJobPackets(const QByteArray &bytes, bool named);
    // A move of the job stream, counted in moveCount.
    void WriteMove(bool cut, const Point2 &point, QByteArray &out);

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
    qint32 moveCount = 0;
};
