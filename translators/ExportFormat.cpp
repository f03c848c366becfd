/*
 * Turns numbers into text for exported files and writes shapes through a translator so that a
 * failed export leaves the target untouched.
 */
#include "translators/ExportFormat.h"

#include "translators/Translator.h"

#include <QCoreApplication>
#include <QSaveFile>

QString FormatSvgNumber(double value)
{
    QString text = QString::number(value, 'f', 6);
    while (text.size() > 1 && text.endsWith(QLatin1Char('0')))
        text.chop(1);
    // The point stops the loop above, so 100.000000 becomes "100." and then 100, keeping its own
    // zeros.
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    // A tiny negative such as -0.0000001 rounds to -0.000000 and is cut to "-0" by now.
    if (text == QLatin1String("-0"))
        text = QStringLiteral("0");
    return text;
}

QString FormatStreamReal(double value, int digits)
{
    return QString::number(value, 'g', digits);
}

bool ExportShapesToFile(Translator &translator, const std::vector<Shape *> &shapes,
                        const QString &path, QString *error)
{
    auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    if (shapes.empty())
        return fail(QCoreApplication::translate("Export", "There is nothing to export."));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return fail(QCoreApplication::translate("Export", "Could not write %1: %2")
                        .arg(path, file.errorString()));
    if (!translator.Export(shapes, &file)) {
        // Discards what was written so far, so that path is not replaced by half an export.
        file.cancelWriting();
        return fail(QCoreApplication::translate("Export", "Could not export to %1.").arg(path));
    }
    if (!file.commit())
        return fail(QCoreApplication::translate("Export", "Could not write %1: %2")
                        .arg(path, file.errorString()));
    return true;
}
