#pragma once

#include "tests/laser/galvo/JczBoardEmulator.h"

#include "CoreGui/laser/ProtocolMsgCallback.h"
#include "core/device/DeviceProfile.h"
#include "laser/galvo/Protocol_JCZFiber.h"
#include "laser/galvo/Protocol_JCZFiber_Thread.h"

#include <QJsonObject>
#include <QMutex>
#include <QObject>
#include <QStringList>

#include "core/document/CutSetting.h"
#include "core/shapes/PathShape.h"
#include "jobs/CutPlan.h"

#include <functional>
#include <memory>

// Collects what the protocol reports, from any thread.
class GalvoMessages : public ProtocolMsgCallback
{
public:
    void PostMessage(const QString &text, int kind) override;
    bool Has(const QString &start, int kind = -99) const;
    int Count(const QString &start) const;
    QStringList Texts() const;
    void Clear();

private:
    mutable QMutex mutex;
    QVector<QPair<QString, int>> list;
};

// Counts the job-completed events posted to the main window's target.
class LaserEventCounter : public QObject
{
    Q_OBJECT
public:
    LaserEventCounter();
    ~LaserEventCounter() override;
    bool event(QEvent *e) override;
    int jobFinished = 0;
};

// A galvo device on an emulated board: profile, board, protocol and messages.
// Waits until the protocol's board worker is idle with nothing asked of it.
bool WaitGalvoIdle(Protocol_JCZFiber &protocol, int ms = 5000);

struct GalvoRig
{
    // keys: device keys over the defaults; kind: the board's kind.
    explicit GalvoRig(const QJsonObject &keys = QJsonObject(), int kind = 3, float width = 110,
                      float height = 110);
    ~GalvoRig();
    // Connects and waits until the board is started; false when it is not in time.
    bool Start(int ms = 5000);
    Protocol_JCZFiber_Thread &Worker() const { return *protocol->Worker(); }
    bool WaitIdle(int ms = 5000);

    DeviceProfile profile;
    JczBoardEmulator *board = nullptr; // owned by the rig, deleted after the protocol
    std::unique_ptr<Protocol_JCZFiber> protocol;
    GalvoMessages messages;
};

// Plans made by hand: layers and flat paths with a power fraction on every vertex.
struct PlanBuilder
{
    CutPlan plan;
    CutSetting *Layer(const std::function<void(SubLayer &)> &edit = {});
    // Vertices in order; a closed path shares its first vertex.
    PathShape *Path(CutSetting *layer, const QVector<Point2> &points, bool closed,
                    float fraction = 1.0f);
    PathShape *Square(CutSetting *layer, const Point2 &corner, float size);
};
