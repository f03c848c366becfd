#include "translators/plot/HPGLTranslator.h"

#include "core/document/LayerTables.h"
#include "core/geometry/Arcs.h"
#include "core/platform/AskYesNo.h"
#include "core/prefs/Prefs.h"
#include "core/shapes/EllipseShape.h"
#include "core/shapes/GroupShape.h"
#include "core/shapes/ParametricOutline.h"
#include "core/shapes/PathShape.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QList>
#include <QVector>

#include <cctype>
#include <climits>
#include <cmath>
#include <memory>

namespace {

Point2 ToMm(float x, float y)
{
    return Point2(x / 1016.0f * 25.4f, y / 1016.0f * 25.4f);
}

// One import's state: the group being filled and the stroke being drawn.
class PlotReader
{
public:
    PlotReader() : group(new GroupShape), cut(CurrentCutSetting(false)) {}

    void Command(const QByteArray &command);
    Shape *Finish();

private:
    void Start(const Point2 &p)
    {
        path.reset(new PathShape);
        path->cutSetting = cut;
        path->verts.Writable().append(PowerFactorVert(p));
    }
    void LineTo(const Point2 &p)
    {
        if (!path)
            Start(last);
        const int from = path->verts.size() - 1;
        path->verts.Writable().append(PowerFactorVert(p));
        AppendOutlinePrim(*path, PRIM_LINE, from, from + 1);
    }
    void MoveStart(const Point2 &p) { path->verts.At(0).pos = p; }
    void FinishPath();
    void Arc(const QVector<float> &params);

    std::unique_ptr<GroupShape> group;
    std::unique_ptr<PathShape> path;
    CutSetting *cut = nullptr;
    bool penDown = false;
    Point2 last;
};

void PlotReader::FinishPath()
{
    std::unique_ptr<PathShape> done(path.release());
    if (!done || done->verts.size() < 2)
        return;
    if (done->verts.size() == 2) {
        const Vert &a = done->verts[0], &b = done->verts[1];
        if (a.pos == b.pos && a.out == b.out && a.in == b.in) {
            auto *dot = new EllipseShape;
            dot->radiusX = dot->radiusY = 0.1f;
            dot->cutSetting = done->cutSetting;
            XForm xf;
            XForm::SetTranslation(xf, a.pos);
            dot->SetXForm(xf);
            dot->MarkOutlineDirty();
            group->AddChild(dot, true);
            return;
        }
    }
    done->JoinGaps(0.001f, false);
    done->MarkOutlineDirty();
    group->AddChild(done.release(), true);
}

void PlotReader::Arc(const QVector<float> &params)
{
    const Point2 centre = ToMm(params[0], params[1]);
    const float sweep = params[2];
    const float dx = last.x - centre.x, dy = last.y - centre.y;
    const float radius = std::sqrt(dx * dx + dy * dy);
    const float a0 = std::atan2(dy, dx);
    const float a1 = a0 + sweep * 0.017453292f;
    const Point2 end(centre.x + radius * std::cos(a1), centre.y + radius * std::sin(a1));
    QVector<Point2> pts;
    const int n = ArcToCubics(centre, radius, a0, a1, pts);
    if (n == 0) {
        LineTo(end);
        penDown = true;
    } else {
        if (!path)
            Start(last);
        pts[0] = last;
        pts[4 * n - 1] = end;
        for (int i = 0; i < n; ++i) {
            const int from = path->verts.size() - 1;
            path->verts.At(from).out = pts[4 * i + 1];
            Vert v = PowerFactorVert(pts[4 * i + 3]);
            v.in = pts[4 * i + 2];
            path->verts.Writable().append(v);
            AppendOutlinePrim(*path, PRIM_CUBIC, from, from + 1);
        }
    }
    last = end;
}

void PlotReader::Command(const QByteArray &raw)
{
    const QByteArray command = raw.trimmed();
    if (command.isEmpty())
        return;
    int letters = 0;
    while (letters < command.size() && std::isalpha(static_cast<unsigned char>(command[letters])))
        ++letters;
    const QByteArray mnemonic = command.left(letters).toUpper();
    const QByteArray rest = command.mid(letters).trimmed();

    if (mnemonic.startsWith("SP")) {
        bool ok = false;
        const int n = command.mid(2).trimmed().toInt(&ok);
        const int pen = ok ? n : 0;
        if (pen >= 0 && pen <= 23)
            if (CutSetting *c = CutSettingForLayer(pen, false))
                cut = c;
        return;
    }
    QVector<float> params;
    if (!rest.isEmpty()) {
        const QList<QByteArray> parts = rest.contains(',') ? rest.split(',') : rest.split(' ');
        for (const QByteArray &p : parts)
            params << p.trimmed().toFloat(); // unreadable numbers count as 0
    }
    const bool pu = mnemonic.startsWith("PU"), pd = mnemonic.startsWith("PD"),
               pa = mnemonic.startsWith("PA");
    if (pu || pd || pa) {
        if (command == "PU") {
            if (penDown && path)
                FinishPath();
            penDown = false;
        } else if (command == "PD") {
            penDown = true;
        }
        for (int i = 0; i + 1 < params.size(); i += 2) {
            const Point2 p = ToMm(params[i], params[i + 1]);
            if (pu) {
                if (!penDown && path) {
                    MoveStart(p);
                } else {
                    if (penDown && path)
                        FinishPath();
                    Start(p);
                    penDown = false;
                }
            } else if (pd || penDown) {
                LineTo(p);
                penDown = true;
            } else if (!path) {
                Start(p);
            } else {
                MoveStart(p);
            }
            last = p;
        }
        return;
    }
    if (mnemonic.startsWith("AA") && params.size() >= 3)
        Arc(params);
}

Shape *PlotReader::Finish()
{
    FinishPath();
    if (const int leftOut = LeaveOutNonFinite(*group))
        AskYesNo(QCoreApplication::translate("HPGLTranslator", "HPGL import"),
                 NonFiniteNote(leftOut), false, false);
    const Prefs *prefs = Prefs::Singleton();
    XForm xf;
    if (prefs && prefs->MirrorX)
        xf.m11 = -1;
    if (prefs && prefs->MirrorY)
        xf.m22 = -1;
    group->SetXForm(xf);
    if (group->CountDeep() == 0)
        return nullptr;
    return group.release();
}

} // namespace

Shape *HPGLTranslator::Import(const char *data, qint64 length)
{
    if (!data || length <= 0)
        return nullptr;
    QByteArray text(data, int(qMin<qint64>(length, INT_MAX)));
    text.replace('\n', ';').replace('\r', ';');
    PlotReader reader;
    for (const QByteArray &command : text.split(';'))
        reader.Command(command);
    return reader.Finish();
}
