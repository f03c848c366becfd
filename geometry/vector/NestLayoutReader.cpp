/*
 * Recovers the placement of each exported path from a nested SVG by multiplying transforms down
 * the element tree. ReadNestedLayout guards the input first, with a size limit and a streaming
 * depth check, and only then builds the document. CollectNestPlacements walks the tree into a
 * local map, which is matched against the exported ids before it reaches the caller. Elements that
 * cannot be used are noted in the report and do not stop the reading.
 */
#include "geometry/vector/NestLayoutReader.h"

#include "geometry/vector/SvgValues.h"

#include <QDomDocument>
#include <QXmlStreamReader>

#include <algorithm>

namespace {

// Deeper groups than any nesting tool writes; bounds the recursion on hostile files.
constexpr int kMaxDepth = 200;
// 256 MiB; the operand is widened to 64 bits before the shift.
constexpr qint64 kMaxBytes = qint64(256) << 20;

// The document is parsed without namespace processing, so prefixes stay in the tag name:
// "svg:path" gives "path".
QString LocalName(const QDomElement &e)
{
    const QString name = e.tagName();
    const int colon = name.lastIndexOf(QLatin1Char(':'));
    return colon >= 0 ? name.mid(colon + 1) : name;
}

void Skip(NestReadReport *report, const QString &line)
{
    if (report)
        report->skipped.append(line);
}

// e's own transform followed by t; false (reported) when it cannot be read.
bool OwnTransform(const QDomElement &e, const XForm &t, XForm &out, NestReadReport *report)
{
    XForm own = XForm::Identity;
    QString why;
    if (!ParseSvgTransform(e.attribute(QStringLiteral("transform")), own, &why)) {
        Skip(report, QStringLiteral("Line %1: %2").arg(e.lineNumber()).arg(why));
        return false;
    }
    // The element's own transform applies first and the inherited one after it; swapping the
    // factors would misplace nested elements.
    const XForm total = XForm::Multiply(own, t);
    // Each list is finite; nested ones can still multiply past the float range.
    if (!FiniteXForm(total)) {
        Skip(report, QStringLiteral("Line %1: the nested transforms multiply past the number "
                                    "range").arg(e.lineNumber()));
        return false;
    }
    out = total;
    return true;
}

// a is already the full transform of e, so e's own attribute must not be applied again here.
void Collect(const QDomElement &e, const XForm &a, NestPlacements &placements,
             NestReadReport *report, int depth)
{
    for (QDomElement c = e.firstChildElement(); !c.isNull(); c = c.nextSiblingElement()) {
        const QString name = LocalName(c);
        if (name == QLatin1String("g")) {
            // Groups nested up to 200 deep below the starting element are entered. One level
            // further the group is reported and its siblings are still read.
            if (depth >= kMaxDepth) {
                Skip(report, QStringLiteral("Line %1: groups nested too deeply").arg(c.lineNumber()));
                continue;
            }
            XForm t;
            if (OwnTransform(c, a, t, report))
                Collect(c, t, placements, report, depth + 1);
        } else if (name == QLatin1String("path") && c.hasAttribute(QStringLiteral("id"))) {
            XForm p;
            if (!OwnTransform(c, a, p, report))
                continue;
            bool ok = false;
            qint32 id = c.attribute(QStringLiteral("id")).toInt(&ok, 10);
            // "12" gives 12, while "12a" or "shape7" fails and is filed under id 0.
            // ReadNestedLayout then drops 0 unless it was exported or the exported set is empty.
            if (!ok)
                id = 0;
            if (placements.contains(id))
                Skip(report, QStringLiteral("Id %1 appears again on line %2; the last one is kept")
                                 .arg(id)
                                 .arg(c.lineNumber()));
            placements.insert(id, p);
        }
    }
}

} // namespace

void CollectNestPlacements(const QDomElement &e, const XForm &inherited,
                           NestPlacements &placements, NestReadReport *report)
{
    XForm a;
    if (OwnTransform(e, inherited, a, report))
        Collect(e, a, placements, report, 0);
}

bool ReadNestedLayout(const QByteArray &svg, const QSet<qint32> &exported,
                      NestPlacements &placements, NestReadReport &report, QString *error)
{
    auto fail = [&](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    if (svg.size() > kMaxBytes)
        return fail(QStringLiteral("The nested file is too large to read."));
    // The document reader recurses per element: refuse hostile depths before building it.
    {
        // The stream reader does not recurse, so it can count depth on input that would exhaust
        // the stack of the document reader.
        QXmlStreamReader scan(svg);
        int depth = 0;
        while (!scan.atEnd()) {
            const auto token = scan.readNext();
            // The limit of 202 leaves room for the root, 200 groups and a path in the innermost
            // one. The counter rises only on start tokens, because && skips the increment
            // otherwise.
            if (token == QXmlStreamReader::StartElement && ++depth > kMaxDepth + 2)
                return fail(QStringLiteral("The nested file's elements are nested too deeply."));
            if (token == QXmlStreamReader::EndElement)
                --depth;
        }
        // The loop also ends on a parse error, so it has to be told apart from a normal end here.
        if (scan.hasError())
            return fail(QStringLiteral("The nested file is not readable XML: %1 (line %2)")
                            .arg(scan.errorString())
                            .arg(scan.lineNumber()));
    }
    QDomDocument doc;
    QString msg;
    int line = 0;
    if (!doc.setContent(svg, false, &msg, &line))
        return fail(QStringLiteral("The nested file is not readable XML: %1 (line %2)").arg(msg).arg(line));

    // Collecting into a local map keeps placements untouched on failure and limits the repeated-id
    // check to this document.
    NestPlacements found;
    CollectNestPlacements(doc.documentElement(), XForm::Identity, found, &report);
    // With 1, 2 and 3 exported and 1, 3 and 9 in the file, 9 is dropped, 2 is reported as missing,
    // and 1 and 3 are returned. An empty exported set lets every id through.
    for (auto it = found.begin(); it != found.end();) {
        if (!exported.isEmpty() && !exported.contains(it.key())) {
            report.skipped.append(QStringLiteral("Id %1 names no exported shape").arg(it.key()));
            it = found.erase(it);
        } else {
            ++it;
        }
    }
    // A QSet has no fixed order; sorting keeps the report lines the same from run to run.
    QList<qint32> missing = exported.values();
    std::sort(missing.begin(), missing.end());
    for (qint32 id : missing)
        if (!found.contains(id))
            report.skipped.append(QStringLiteral("Shape %1 has no placement and stays where it is").arg(id));
    // Placements the caller already holds for other ids stay; the same id is replaced.
    for (auto it = found.cbegin(); it != found.cend(); ++it)
        placements.insert(it.key(), it.value());
    return true;
}
