/*
 * Reads Illustrator PostScript text line by line through one shared cursor, pos, and builds a tree
 * of shapes from it. The header comments come first, because the version found there decides
 * whether the rest is accepted. After that, comment lines steer the reader and other lines go to
 * RunOperatorLine. A compressed section that unpacks replaces the whole drawing: its bytes go to a
 * fresh translator one nesting level deeper. Private data taken from a PDF is joined into one
 * buffer and enters through the same nested import. A failure recorded along the way ends the line
 * loop and discards the partial tree.
 */
#include "translators/pdf/AITranslator.h"

#include "core/platform/AskYesNo.h"
#include "core/shapes/GroupShape.h"
#include "core/shapes/PathShape.h"
#include "translators/pdf/PdfDebug.h"
#include "translators/pdf/PdfLimits.h"

#include <QCoreApplication>

#include <cmath>
#include <cstring>

// Strips NUL bytes as well as blanks, which QByteArray::trimmed() does not do. The two ends
// differ: CR and LF are removed from the tail only, so a leading line break stays.
QByteArray TrimLineEnds(const QByteArray &bytes)
{
    int end = bytes.size();
    while (end > 0) {
        const char c = bytes[end - 1];
        if (c == '\0' || c == '\t' || c == '\r' || c == '\n' || c == ' ')
            --end;
        else
            break;
    }
    int start = 0;
    while (start < end && (bytes[start] == '\0' || bytes[start] == ' ' || bytes[start] == '\t'))
        ++start;
    return bytes.mid(start, end - start);
}

namespace {

// A line of the PostScript reader: trimmed at both ends, then its line-end bytes.
bool NextLine(AITranslator &t, QByteArray &line)
{
    const bool more = t.ReadLine(line);
    line = TrimLineEnds(line.trimmed());
    return more || !line.isEmpty();
}

// Skips lines up to and including the first that begins with the marker.
void SkipPast(AITranslator &t, const char *marker)
{
    QByteArray line;
    while (t.pos < t.length) {
        NextLine(t, line);
        if (line.startsWith(marker))
            return;
    }
}

} // namespace

bool AITranslator::ReadHeaderComments()
{
    originOffset = Point2(ox0, oy0);
    QByteArray line;
    bool haveBox = false;
    float box[4] = {0, 0, 0, 0};
    while (pos < length) {
        const qint64 start = pos;
        NextLine(*this, line);
        if (line == "%%EndComments")
            break;
        if (!line.startsWith('%')) {
            // This line belongs to the body, so the cursor goes back to its start for the main
            // loop to read again. A blank line ends the header too, since it has no percent sign.
            pos = start;
            break;
        }
        if (line.startsWith("%AI5_FileFormat ")) {
            aiVersion = line.mid(16).trimmed().toFloat();
        } else if (line.startsWith("%AI5_ArtSize:")) {
            // The small nonzero value keeps the aiVersion == 0 tests in ImportPostScript from
            // turning away a file that gives an art size but no version. A later version line
            // overwrites it.
            if (aiVersion == 0.0f)
                aiVersion = 0.01f;
        } else if (line.startsWith("%AI24_LargeCanvasScale:")) {
            bool ok = false;
            const float v = line.mid(23).trimmed().toFloat(&ok);
            if (ok && std::isfinite(v) && v > 0.0f)
                canvasScale = v;
        } else if (line.startsWith("%%BoundingBox:") || line.startsWith("%%HiResBoundingBox:")) {
            // Four finite numbers are required: "%%BoundingBox: 0 0 612 792" is taken, while
            // "(atend)" gives a single part and is passed over.
            const QList<QByteArray> parts = line.mid(line.indexOf(':') + 1).trimmed().split(' ');
            if (parts.size() == 4) {
                bool ok = true;
                float v[4];
                for (int i = 0; i < 4 && ok; ++i) {
                    v[i] = parts[i].toFloat(&ok);
                    ok = ok && std::isfinite(v[i]);
                }
                if (ok) {
                    // Copied only after all four values have parsed, so a bad line cannot spoil an
                    // earlier box. The last good line wins, whichever of the two keywords it has.
                    std::memcpy(box, v, sizeof box);
                    haveBox = true;
                }
            }
        }
    }
    if (haveBox)
        SetPageBox(box[0], box[1], box[2], box[3]);
    return true;
}

void AITranslator::SkipToEndProlog()
{
    SkipPast(*this, "%%EndProlog");
}

void AITranslator::SkipToEndSetup()
{
    SkipPast(*this, "%%EndSetup");
}

// Imports bytes with a translator of its own and copies any failure text back to this one.
// aiVersionOut is filled even if the inner import fails, but stays untouched when the depth limit
// stops it first.
Shape *AITranslator::ImportNested(const QByteArray &bytes, float *aiVersionOut)
{
    if (nestingLevel + 1 > kPdfMaxNestedImports) {
        Fail(QCoreApplication::translate("PDF_Import",
                                         "The file's compressed sections nest more than %1 "
                                         "deep.")
                 .arg(kPdfMaxNestedImports));
        return nullptr;
    }
    AITranslator inner;
    inner.nestingLevel = nestingLevel + 1;
    // The unpacked size is charged to the budget, so sections nested in each other draw on one
    // shrinking total. With a budget of 100 and 30 bytes here, the inner level may unpack at most
    // 70.
    inner.decodeBudget = decodeBudget - bytes.size();
    Shape *result = inner.Import(bytes.constData(), bytes.size());
    if (aiVersionOut)
        *aiVersionOut = inner.AIVersion();
    if (!inner.Failure().isEmpty())
        Fail(inner.Failure());
    return result;
}

Shape *AITranslator::ImportPostScript()
{
    ReadHeaderComments();
    if (isEpsCandidate && aiVersion == 0.0f) {
        // A nested import returns null without a message and without setting a failure, so only
        // the outermost file speaks to the user.
        if (nestingLevel == 0)
            AskYesNo(QCoreApplication::translate("File_Import", "Unsupported file type"),
                     QCoreApplication::translate(
                         "File_Import",
                         "This file is an Embedded PostScript file, and is not supported by %1")
                         .arg(QStringLiteral("KerfXpert")),
                     false, false);
        return nullptr;
    }
    if (illustratorPostScriptOnly && aiVersion == 0.0f) {
        if (nestingLevel == 0)
            AskYesNo(QCoreApplication::translate("File_Import", "Unsupported file type"),
                     QCoreApplication::translate(
                         "File_Import",
                         "This PostScript file was not written by Illustrator, and is not supported by %1")
                         .arg(QStringLiteral("KerfXpert")),
                     false, false);
        return nullptr;
    }
    root = std::make_unique<GroupShape>();
    current = root.get();
    PathShape *path = nullptr;
    Point2 point(0, 0);
    int vertex = -1;
    bool prologSkipped = false, setupSkipped = false;
    // Drops what was built so far, so the nested result replaces the outer tree and is not added
    // to it. current is cleared along with root because it points into that tree.
    auto replaceWithNested = [&](const QByteArray &bytes) {
        ClearPending();
        root.reset();
        current = nullptr;
        ClearShapeColors();
        return ImportNested(bytes);
    };
    QByteArray line;
    while (pos < length && failure.isEmpty()) {
        const qint64 lineStart = pos;
        NextLine(*this, line);
        // Without removing this prefix, raster lines would be taken for comments further down and
        // never reach RunOperatorLine.
        if (rasterMode && line.startsWith("%_"))
            line.remove(0, 2);
        if (textSkip) {
            textSkip = 0;
            while (pos < length) {
                NextLine(*this, line);
                if (line.endsWith("TO"))
                    break;
            }
            continue;
        }
        if (!prologSkipped && line == "%%BeginProlog") {
            prologSkipped = true;
            SkipToEndProlog();
            continue;
        }
        if (!setupSkipped && line == "%%BeginSetup") {
            setupSkipped = true;
            SkipToEndSetup();
            continue;
        }
        if (line.startsWith('%')) {
            if (line == "%%EOF") {
                pos = length;
            } else if (line.startsWith("%_%AI5_BeginRaster") || line.startsWith("%AI5_BeginRaster")) {
                // The end marker is derived from the begin line: "%_%AI5_BeginRaster" leads to a
                // search for "%_%AI5_EndRaster". Raster mode starts only if that marker lies
                // ahead, as the prefix removal could otherwise stay on for the rest of the file.
                rasterEndMarker = line;
                rasterEndMarker.replace("Begin", "End");
                const QByteArray all =
                    QByteArray::fromRawData(data, int(qMin<qint64>(length, INT_MAX)));
                if (all.indexOf(rasterEndMarker, int(pos)) >= 0)
                    rasterMode = 1;
            } else if (line.startsWith("%AI5_BeginPlace")) {
                SkipPast(*this, "%AI5_EndPlace");
            } else if (line.startsWith("%AI12_CompressedData")) {
                // The keyword is 20 bytes long and the packed data follows it directly, so the
                // offset counts from the raw line start, not from the trimmed text.
                const qint64 from = lineStart + 20;
                QByteArray inflated;
                bool capped = false;
                if (from < length
                    && InflateBytes(data + from, length - from, inflated,
                                    qMin(kPdfMaxDecodedBytes, decodeBudget), &capped))
                    return replaceWithNested(inflated);
                if (capped)
                    FailTooLarge();
                // Data that fails to unpack is fatal only when it hit the size cap. Otherwise
                // reading goes on right after the keyword.
                pos = qMin(from, length);
            } else if (line.startsWith("%AI14_BeginSymbol")) {
                NextLine(*this, line);
                SkipPast(*this, "%AI14_EndSymbol");
            } else if (line.startsWith("%AI24_ZStandard_Data")) {
                const qint64 from = lineStart + 20;
                QByteArray out;
                bool capped = false;
                if (from < length
                    && ZStdDecompress(QByteArray::fromRawData(data + from, int(length - from)),
                                      out, qMin(kPdfMaxDecodedBytes, decodeBudget), &capped))
                    return replaceWithNested(out);
                if (capped)
                    FailTooLarge();
                pos = qMin(from, length);
            }
            if (line.startsWith("%%EndData"))
                rasterMode = 0;
            continue;
        }
        // path, point and vertex are declared outside the loop so that their values carry over
        // from one operator line to the next. A false result ends the reading but, unless a
        // failure was recorded, the tree built so far still goes to FinishRoot.
        if (!RunOperatorLine(line, path, point, vertex, nullptr))
            break;
    }
    if (!failure.isEmpty()) {
        ClearPending();
        root.reset();
        current = nullptr;
        return nullptr;
    }
    return FinishRoot(false);
}

// Follows a reference to its stream if needed. bytes is left unchanged whenever the result is
// false.
bool AITranslator::AppendStreamData(PDFObject *object, QByteArray &bytes)
{
    if (object && object->kind == PDFObject::Kind_Reference) {
        PDFObject *resolved = Resolve(object);
        if (!resolved) {
            PdfDebug("Referenced stream object not found: "
                     + QByteArray::number(static_cast<PDFObject_Reference *>(object)->number));
            return false;
        }
        object = resolved;
    }
    if (!object || object->kind != PDFObject::Kind_Stream)
        return false;
    const QByteArray &streamData = StreamData(static_cast<PDFObject_Stream *>(object));
    if (streamData.startsWith("AI12_CompressedData")) {
        PdfDebug("AI12_CompressedData found");
        return false;
    }
    if (bytes.size() + qint64(streamData.size()) > kPdfMaxDecodedBytes)
        return false;
    bytes += streamData;
    return true;
}

Shape *AITranslator::ImportPrivateData(PDFObject_Dictionary *priv)
{
    QByteArray buffer;
    if (priv->Has("AIMetaData") && !AppendStreamData(priv->Value("AIMetaData"), buffer))
        return nullptr;
    // Keys are numbered from 1 and reading stops at the first gap: with 1, 2 and 4 present, the
    // last is not read. Pieces are joined before parsing, so a line split between two of them
    // becomes whole again. A piece that cannot be appended also ends the loop, and what was
    // gathered is still imported.
    for (int i = 1;; ++i) {
        const QByteArray key = "AIPrivateData" + QByteArray::number(i);
        if (!priv->Has(key) || !AppendStreamData(priv->Value(key), buffer))
            break;
    }
    float version = 0.0f;
    Shape *result = ImportNested(buffer, &version);
    if (!result)
        PdfDebug("Embedded AI version: " + QByteArray::number(double(version)));
    return result;
}
