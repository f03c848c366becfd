/*
 * Builds a galvo protocol on an emulated board, gathers what it reports and makes small cut plans
 * by hand. The rig hands profile, message sink and board to the protocol; Start() then connects
 * and polls the worker until it is idle. Messages are kept under a mutex because they may come
 * from the board thread while the test reads them. Job-finished events arrive through the Qt event
 * loop, so they are counted only while events are processed, as WaitUntil() does.
 */
#include "tests/laser/galvo/GalvoRig.h"

#include "core/base/LaserEvent.h"

#include <QMutexLocker>

void GalvoMessages::PostMessage(const QString &text, int kind)
{
    QMutexLocker lock(&mutex);
    list.append({text, kind});
}

// Matches the beginning of a text, so a test can leave out a variable tail. The kind -99 accepts
// every kind.
bool GalvoMessages::Has(const QString &start, int kind) const
{
    QMutexLocker lock(&mutex);
    for (const auto &m : list)
        if (m.first.startsWith(start) && (kind == -99 || m.second == kind))
            return true;
    return false;
}

int GalvoMessages::Count(const QString &start) const
{
    QMutexLocker lock(&mutex);
    int n = 0;
    for (const auto &m : list)
        n += m.first.startsWith(start);
    return n;
}

QStringList GalvoMessages::Texts() const
{
    QMutexLocker lock(&mutex);
    QStringList out;
    for (const auto &m : list)
        out << m.first;
    return out;
}

void GalvoMessages::Clear()
{
    QMutexLocker lock(&mutex);
    list.clear();
}

LaserEventCounter::LaserEventCounter() { SetLaserEventTarget(this); }

// Clears the target and does not restore an earlier one, so counters must not overlap in lifetime.
LaserEventCounter::~LaserEventCounter() { SetLaserEventTarget(nullptr); }

bool LaserEventCounter::event(QEvent *e)
{
    if (int(e->type()) == LE_JobFinished) {
        ++jobFinished;
        return true;
    }
    return QObject::event(e);
}

GalvoRig::GalvoRig(const QJsonObject &keys, int kind, float width, float height)
{
    profile.Name = QStringLiteral("JCZFiber");
    profile.Width = width;
    profile.Height = height;
    // The keys go in last and replace values of the same name. The protocol does not read them
    // here: a test that does not connect calls LoadDeviceSettings() itself.
    for (auto it = keys.begin(); it != keys.end(); ++it)
        profile.Settings.insert(it.key(), it.value());
    board = new JczBoardEmulator;
    board->SetBoardKind(kind);
    protocol = std::make_unique<Protocol_JCZFiber>();
    protocol->SetDeviceProfile(&profile);
    protocol->SetMessageCallback(&messages);
    protocol->SetConnection(board);
}

GalvoRig::~GalvoRig()
{
    // The protocol goes first because it still points to the board and its thread may be using it.
    // Left to the member destructors, it would outlive the delete below.
    protocol.reset();
    delete board;
}

bool GalvoRig::Start(int ms)
{
    if (!protocol->Connect())
        return false;
    return WaitIdle(ms);
}

bool WaitGalvoIdle(Protocol_JCZFiber &protocol, int ms)
{
    return WaitUntil(
        [&protocol] {
            auto *w = protocol.Worker();
            // The worker is null until a connect has created it. The state alone is not enough,
            // since a request may be set while the state still reads idle.
            return w && w->state == Protocol_JCZFiber_Thread::State_Idle
                   && w->request == Protocol_JCZFiber_Thread::Req_None && w->actionDone;
        },
        ms);
}

bool GalvoRig::WaitIdle(int ms)
{
    return WaitGalvoIdle(*protocol, ms);
}

CutSetting *PlanBuilder::Layer(const std::function<void(SubLayer &)> &edit)
{
    auto cs = std::make_unique<CutSetting>();
    if (edit)
        edit(cs->Primary());
    return plan.AddCutSetting(std::move(cs));
}

// Joins n points with n - 1 lines. Closing adds a line from the last vertex back to vertex 0, but
// only from three points up, as with two it would retrace the single line.
PathShape *PlanBuilder::Path(CutSetting *layer, const QVector<Point2> &points, bool closed,
                             float fraction)
{
    auto *path = new PathShape;
    for (const Point2 &p : points) {
        Vert v;
        v.pos = p;
        v.out = Point2(fraction, 0);
        path->verts.append(v);
    }
    const int n = points.size();
    for (int i = 0; i + 1 < n; ++i)
        path->prims.append(Prim{PRIM_LINE, i, i + 1});
    if (closed && n > 2)
        path->prims.append(Prim{PRIM_LINE, n - 1, 0});
    path->cutSetting = layer;
    plan.output.push_back(path);
    return path;
}

PathShape *PlanBuilder::Square(CutSetting *layer, const Point2 &c, float size)
{
    return Path(layer, {c, {c.x + size, c.y}, {c.x + size, c.y + size}, {c.x, c.y + size}}, true);
}
