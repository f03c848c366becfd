#pragma once

#include "translators/Translator.h"

#include <QString>

class ImportStream;
class QIODevice;

// Reads HPGL plot files: each pen-down stroke a path, a one-point stroke a 0.1 mm dot, the
// selected pen the layer, all in one group.
class HPGLTranslator : public Translator
{
public:
    QString DisplayName() const override { return QStringLiteral("HPGL"); }
    Shape *Import(const char *data, qint64 length) override;
    // The same read from the device as it goes.
    Shape *ImportFrom(QIODevice &device) override;
    // The commands the last import read and did not apply, counted ("" when none).
    const QString &Warning() const { return warning; }

private:
    Shape *Read(ImportStream &in);

    QString warning;
};
