#pragma once

// Two small SHX fonts ("romans" and "isocp") and a damaged file in a folder of their own,
// read into the program's font library while the scope lives.
#include "core/fonts/FontLibrary.h"
#include "core/fonts/ReloadShxFonts.h"
#include "tests/core/fonts/ShxFixtures.h"
#include "tests/support/TestSupport.h"

#include <QFile>
#include <QString>
#include <QStringList>

namespace kxtest {

class ScopedShxFonts
{
public:
    ScopedShxFonts() : folder(MakeTempFolder(QStringLiteral("shx")))
    {
        Write(QStringLiteral("romans.shx"), shxfix::Shapes(shxfix::BasicGlyphs(), "Roman Simplex"));
        Write(QStringLiteral("isocp.shx"), shxfix::UniFont(shxfix::BasicGlyphs(), "ISO CP"));
        // Cut short inside its glyph table.
        Write(QStringLiteral("damaged.shx"), shxfix::Shapes(shxfix::BasicGlyphs()).left(40));
        loaded = ReloadShxFonts(folder, &errors);
    }
    ~ScopedShxFonts() { ReloadShxFonts(QString()); }
    ScopedShxFonts(const ScopedShxFonts &) = delete;
    ScopedShxFonts &operator=(const ScopedShxFonts &) = delete;

    QString folder;
    QStringList errors;
    int loaded = 0;

private:
    void Write(const QString &name, const QByteArray &bytes) const
    {
        QFile f(folder + QLatin1Char('/') + name);
        if (f.open(QIODevice::WriteOnly))
            f.write(bytes);
    }
};

} // namespace kxtest
