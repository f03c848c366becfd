#pragma once

#include "core/document/CutSetting.h"
#include "core/document/LayerTables.h"
#include "core/shapes/EllipseShape.h"
#include "core/shapes/GroupShape.h"
#include "core/shapes/PathShape.h"
#include "core/shapes/RectShape.h"
#include "tests/translators/ImportTestEnv.h"
#include "translators/Translator.h"

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace kxtest {

// Export fixtures: shapes owned by the scene, put on layers of the test's own tables.
class ExportScene
{
public:
    ExportScene() = default;
    // Newest first: an array goes before the sources it repeats.
    ~ExportScene()
    {
        while (!owned.empty())
            owned.pop_back();
    }
    ExportScene(const ExportScene &) = delete;
    ExportScene &operator=(const ExportScene &) = delete;

    // Layer index's vector setting, given a kind and a colour.
    CutSetting *Layer(int index, int cutType, const QColor &colour)
    {
        CutSetting *cut = env.tables.CutSettingForLayer(index, false);
        cut->Primary().type = cutType;
        cut->layer->color = colour;
        return cut;
    }
    template <class T>
    T *Own(T *shape, CutSetting *cut)
    {
        shape->cutSetting = cut;
        owned.emplace_back(shape);
        return shape;
    }
    std::vector<Shape *> Shapes() const
    {
        std::vector<Shape *> out;
        for (const auto &s : owned)
            out.push_back(s.get());
        return out;
    }

    // A closed polygon through the points, in document coordinates.
    static PathShape *Polygon(const std::vector<Point2> &pts, bool closed = true)
    {
        auto *p = new PathShape;
        for (size_t i = 0; i + 1 < pts.size(); ++i)
            p->AddLine(pts[i], pts[i + 1]);
        if (closed)
            p->AddLine(pts.back(), pts.front());
        p->Rebuild();
        return p;
    }
    static PathShape *Square(float x, float y, float size)
    {
        return Polygon({{x, y}, {x + size, y}, {x + size, y + size}, {x, y + size}});
    }
    static RectShape *Rect(float cx, float cy, float w, float h, float radius = 0.0f)
    {
        auto *r = new RectShape;
        r->halfWidth = w / 2;
        r->halfHeight = h / 2;
        r->cornerRadius = radius;
        r->SetXForm(XForm::FromTranslation({cx, cy}));
        r->MarkOutlineDirty();
        return r;
    }
    static EllipseShape *Ellipse(float cx, float cy, float rx, float ry)
    {
        auto *e = new EllipseShape;
        e->radiusX = rx;
        e->radiusY = ry;
        e->SetXForm(XForm::FromTranslation({cx, cy}));
        e->MarkOutlineDirty();
        return e;
    }

    ImportEnv env;
    std::vector<std::unique_ptr<Shape>> owned;
};

inline QByteArray ExportBytes(Translator &t, const std::vector<Shape *> &shapes, bool *ok = nullptr)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    const bool result = t.Export(shapes, &buffer);
    if (ok)
        *ok = result;
    return bytes;
}

// Export into a device that refuses every write: the export must report failure.
inline bool ExportToRefusingDevice(Translator &t, const std::vector<Shape *> &shapes)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    return t.Export(shapes, &buffer);
}

// The system's Python, where Debian's python3-* readers install.
inline QString Python()
{
    return QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                             : QStringLiteral("python3");
}

// True when python3 can import the module: the independent reader is installed.
inline bool HavePythonModule(const QString &module)
{
    QProcess p;
    p.start(Python(), {QStringLiteral("-c"), QStringLiteral("import ") + module});
    return p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// Runs a reader script of the data folder on a file; its standard output, empty on failure.
inline QString RunReader(const QString &script, const QString &file, QString *errors = nullptr)
{
    QProcess p;
    p.start(Python(), {script, file});
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        if (errors)
            *errors = QString::fromUtf8(p.readAllStandardError());
        return QString();
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}

inline QByteArray ReadFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The committed export of a test scene, rewritten from bytes first when KX_WRITE_FIXTURES is
// set (the fixture scripts of the data folders do that before running the reader).
inline QByteArray CommittedExport(const QString &path, const QByteArray &bytes)
{
    if (qEnvironmentVariableIsSet("KX_WRITE_FIXTURES")) {
        QFile out(path);
        if (out.open(QIODevice::WriteOnly))
            out.write(bytes);
    }
    return ReadFile(path);
}

} // namespace kxtest
