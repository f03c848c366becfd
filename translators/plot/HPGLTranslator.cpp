#include "translators/plot/HPGLTranslator.h"

#include "core/document/LayerTables.h"
#include "core/geometry/Arcs.h"
#include "core/platform/AskYesNo.h"
#include "core/prefs/Prefs.h"
#include "core/shapes/EllipseShape.h"
#include "core/shapes/GroupShape.h"
#include "core/shapes/ParametricOutline.h"
#include "core/shapes/PathShape.h"
#include "core/platform/AskYesNo.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QStringList>
#include <QList>
#include <QVector>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <climits>
#include <cmath>
#include <iterator>
#include <map>
#include <memory>
#include <vector>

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

    // One command: its two-letter mnemonic in upper case and its numeric parameters.
    void Command(const char mnemonic[2], const std::vector<double> &params);
    Shape *Finish();
    // Commands read and not applied, by mnemonic.
    std::map<QByteArray, int> skipped;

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
    // A pen move to (x, y) in plotter units (relative to the pen in relative mode).
    void MoveTo(double x, double y);
    void FinishPath();
    void Arc(const Point2 &centre, float sweepDegrees);
    void Circle(float radius);
    void Rectangle(const Point2 &corner);

    std::unique_ptr<GroupShape> group;
    std::unique_ptr<PathShape> path;
    CutSetting *cut = nullptr;
    bool penDown = false;
    bool relative = false;
    Point2 last;
    double unitsX = 0.0, unitsY = 0.0; // the last position in plotter units
};

void PlotReader::MoveTo(double x, double y)
{
    if (relative) {
        x += unitsX;
        y += unitsY;
    }
    unitsX = x;
    unitsY = y;
    const Point2 p = ToMm(float(x), float(y));
    if (penDown)
        LineTo(p);
    else if (path)
        FinishPath();
    last = p;
}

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

void PlotReader::Arc(const Point2 &centre, float sweepDegrees)
{
    const float dx = last.x - centre.x, dy = last.y - centre.y;
    const float radius = std::sqrt(dx * dx + dy * dy);
    const float a0 = std::atan2(dy, dx);
    const float a1 = a0 + sweepDegrees * 0.017453292f;
    const Point2 end(centre.x + radius * std::cos(a1), centre.y + radius * std::sin(a1));
    // Plotter units of the end, so that relative moves go on from it.
    unitsX = double(end.x) / 25.4 * 1016.0;
    unitsY = double(end.y) / 25.4 * 1016.0;
    // With the pen up an arc only moves the pen.
    if (!penDown) {
        if (path)
            FinishPath();
        last = end;
        return;
    }
    QVector<Point2> pts;
    const int n = ArcToCubics(centre, radius, a0, a1, pts);
    if (n == 0) {
        LineTo(end);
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

void PlotReader::Circle(float radius)
{
    // A circle about the pen, drawn whatever the pen state; the pen stays where it was.
    QVector<Point2> pts;
    const float r = std::fabs(radius);
    if (!(r > 0) || ArcToCubics(last, r, 0.0f, 6.2831855f, pts) == 0)
        return;
    if (path)
        FinishPath();
    std::unique_ptr<PathShape> circle(new PathShape);
    circle->cutSetting = cut;
    QVector<Vert> &vs = circle->verts.Writable();
    for (int i = 0; i < pts.size() / 4; ++i) {
        Vert v = PowerFactorVert(pts[4 * i]);
        v.out = pts[4 * i + 1];
        if (i > 0)
            v.in = pts[4 * i - 2];
        vs.append(v);
    }
    vs[0].in = pts[pts.size() - 2];
    for (int i = 0; i < vs.size(); ++i)
        AppendOutlinePrim(*circle, PRIM_CUBIC, i, (i + 1) % vs.size());
    circle->MarkOutlineDirty();
    group->AddChild(circle.release(), true);
}

void PlotReader::Rectangle(const Point2 &corner)
{
    // An outline from the pen to the opposite corner, whatever the pen state.
    if (path)
        FinishPath();
    if (corner.x == last.x || corner.y == last.y)
        return;
    std::unique_ptr<PathShape> box(new PathShape);
    box->cutSetting = cut;
    const Point2 points[4] = {last, {corner.x, last.y}, corner, {last.x, corner.y}};
    for (const Point2 &p : points)
        box->verts.Writable().append(PowerFactorVert(p));
    for (int i = 0; i < 4; ++i)
        AppendOutlinePrim(*box, PRIM_LINE, i, (i + 1) % 4);
    box->MarkOutlineDirty();
    group->AddChild(box.release(), true);
}

void PlotReader::Command(const char mnemonic[2], const std::vector<double> &params)
{
    const auto is = [&](const char *m) { return mnemonic[0] == m[0] && mnemonic[1] == m[1]; };
    if (is("SP")) {
        const double n = params.empty() ? 0.0 : params[0];
        if (n >= 0 && n <= 23)
            if (CutSetting *c = CutSettingForLayer(int(n), false))
                cut = c;
        return;
    }
    if (is("PU") || is("PD") || is("PA") || is("PR")) {
        if (is("PU")) {
            if (penDown && path)
                FinishPath();
            penDown = false;
        } else if (is("PD")) {
            penDown = true;
        } else {
            relative = is("PR");
        }
        for (size_t i = 0; i + 1 < params.size(); i += 2)
            MoveTo(params[i], params[i + 1]);
        return;
    }
    if ((is("AA") || is("AR")) && params.size() >= 3) {
        double cx = params[0], cy = params[1];
        if (is("AR")) {
            cx += unitsX;
            cy += unitsY;
        }
        Arc(ToMm(float(cx), float(cy)), float(params[2]));
        return;
    }
    if (is("CI") && !params.empty()) {
        Circle(ToMm(float(params[0]), 0.0f).x);
        return;
    }
    if ((is("EA") || is("ER") || is("RA") || is("RR")) && params.size() >= 2) {
        double x = params[0], y = params[1];
        if (is("ER") || is("RR")) {
            x += unitsX;
            y += unitsY;
        }
        Rectangle(ToMm(float(x), float(y)));
        return;
    }
    if (is("IN") || is("DF")) {
        if (path)
            FinishPath();
        penDown = false;
        relative = false;
        return;
    }
    // Commands that would change what is drawn and that this reader does not apply: labels,
    // encoded polylines, wedges, and with parameters scaling, rotation and line types.
    static const char *const always[] = {"LB", "PE", "EW", "WG"};
    static const char *const withParams[] = {"SC", "RO", "LT"};
    bool counted = std::any_of(std::begin(always), std::end(always), is);
    if (!counted && !params.empty())
        counted = std::any_of(std::begin(withParams), std::end(withParams), is);
    if (counted)
        ++skipped[QByteArray(mnemonic, 2)];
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

namespace {

bool IsLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

QString Tr(const char *text)
{
    return QCoreApplication::translate("HPGLTranslator", text);
}

} // namespace

Shape *HPGLTranslator::Import(const char *data, qint64 length)
{
    warning.clear();
    if (!data || length <= 0)
        return nullptr;
    // Mnemonics are two letters, in either case; parameters are numbers separated by commas,
    // blanks or their signs, and end at the next letter, at a ";" or at the end. A label's
    // text runs to its terminator (ETX unless DT chose another).
    PlotReader reader;
    char terminator = '\x03';
    std::vector<double> params;
    qint64 i = 0;
    while (i < length) {
        const char c = data[i];
        if (c == '\x1b') {
            // Device control: ESC . letter, parameters up to ":" or the next letter pair.
            i += 2;
            if (i < length && IsLetter(data[i]))
                ++i;
            while (i < length && !IsLetter(data[i]) && data[i] != ':' && data[i] != '\x1b')
                ++i;
            if (i < length && data[i] == ':')
                ++i;
            continue;
        }
        if (!IsLetter(c) || i + 1 >= length || !IsLetter(data[i + 1])) {
            ++i;
            continue;
        }
        const char mnemonic[2] = {char(std::toupper(static_cast<unsigned char>(c))),
                                  char(std::toupper(static_cast<unsigned char>(data[i + 1])))};
        i += 2;
        params.clear();
        // Text and encoded data may hold letters: they run to their own terminator.
        const bool label = (mnemonic[0] == 'L' && mnemonic[1] == 'B')
                           || (mnemonic[0] == 'B' && mnemonic[1] == 'L');
        if (label || (mnemonic[0] == 'P' && mnemonic[1] == 'E')) {
            const char end = label ? terminator : ';';
            while (i < length && data[i] != end)
                ++i;
            ++i;
            reader.Command(mnemonic, params);
            continue;
        }
        if (mnemonic[0] == 'D' && mnemonic[1] == 'T') {
            if (i < length && data[i] != ';')
                terminator = data[i++];
            else
                terminator = '\x03';
            continue;
        }
        while (i < length && !IsLetter(data[i]) && data[i] != ';' && data[i] != '\x1b') {
            const char d = data[i];
            if (d == '+' || d == '-' || d == '.' || (d >= '0' && d <= '9')) {
                double value = 0.0;
                const char *begin = data + i + (d == '+' ? 1 : 0), *end = data + length;
                const auto r = std::from_chars(begin, end, value, std::chars_format::fixed);
                // A number out of range is passed over whole.
                if (r.ptr != begin) {
                    if (r.ec == std::errc() && std::isfinite(value))
                        params.push_back(value);
                    i = r.ptr - data;
                    continue;
                }
            }
            ++i;
        }
        reader.Command(mnemonic, params);
    }
    Shape *result = reader.Finish();
    if (!reader.skipped.empty()) {
        QStringList kinds;
        for (const auto &entry : reader.skipped)
            kinds << QStringLiteral("%1 %2").arg(entry.second).arg(QString::fromLatin1(entry.first));
        warning = Tr("Commands not imported: %1.").arg(kinds.join(QStringLiteral(", ")));
        AskYesNo(Tr("HPGL import"), warning, false, false);
    }
    return result;
}
