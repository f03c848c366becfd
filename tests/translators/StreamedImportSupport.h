#pragma once

#include "core/shapes/GroupShape.h"
#include "core/shapes/PathShape.h"
#include "core/shapes/Shape.h"
#include "tests/translators/ImportTestEnv.h"
#include "translators/Translator.h"

#include <QByteArray>
#include <QFile>
#include <QIODevice>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <cstring>
#include <memory>

namespace kxtest {

// A file's bytes handed out a few at a time (1 to 7 a read), as a slow device would, and
// failing once failAt bytes have been read (never when negative).
class TrickleDevice : public QIODevice
{
public:
    explicit TrickleDevice(const QByteArray &bytes, qint64 failAt = -1) : data(bytes), failAt(failAt)
    {
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    qint64 size() const override { return data.size(); }

protected:
    qint64 readData(char *to, qint64 max) override
    {
        if (failAt >= 0 && pos() >= failAt) {
            setErrorString(QStringLiteral("the disk went away"));
            return -1;
        }
        step = step % 7 + 1;
        const qint64 n = std::min<qint64>({max, step, data.size() - pos()});
        if (n <= 0)
            return 0;
        std::memcpy(to, data.constData() + pos(), size_t(n));
        return n;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray data;
    qint64 failAt;
    qint64 step = 0;
};

// A file of size bytes in the folder that starts with start; the rest is a hole of zeros
// that costs no disk.
inline QString SparseFile(const QTemporaryDir &dir, const char *name, const QByteArray &start, qint64 size)
{
    const QString path = dir.filePath(QString::fromLatin1(name));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(start) != start.size() || !file.resize(size))
        return QString();
    return path;
}

// What an import made, to compare two: the messages shown, then each leaf's type, layer
// and flattened outline, a line each ("nothing" when there is no result).
inline QString Outlines(const Shape *result)
{
    QStringList out = ImportEnv::Messages();
    if (!result)
        return (out << QStringLiteral("nothing")).join(QLatin1Char('\n'));
    std::vector<Shape *> leaves;
    if (result->Type() == Shape::Type_Group)
        leaves = static_cast<const GroupShape *>(result)->CollectLeaves();
    else
        leaves.push_back(const_cast<Shape *>(result));
    for (Shape *leaf : leaves) {
        QString text = QStringLiteral("%1 %2:").arg(leaf->Type()).arg(quintptr(leaf->cutSetting));
        std::unique_ptr<PathShape> flat(leaf->ToFlatPath(0.01f, result->xform));
        for (const Vert &v : flat->verts.Data())
            text += QStringLiteral(" %1,%2").arg(v.pos.x, 0, 'g', 9).arg(v.pos.y, 0, 'g', 9);
        out << text;
    }
    return out.join(QLatin1Char('\n'));
}

// One import of the device by a new translator of type T: its outlines.
template <class T>
QString ImportedFrom(QIODevice &device)
{
    ImportEnv::Messages().clear();
    T translator;
    const std::unique_ptr<Shape> result(translator.ImportFrom(device));
    return Outlines(result.get());
}

template <class T>
QString ImportedBytes(const QByteArray &bytes)
{
    ImportEnv::Messages().clear();
    T translator;
    const std::unique_ptr<Shape> result(translator.Import(bytes.constData(), bytes.size()));
    return Outlines(result.get());
}

} // namespace kxtest
