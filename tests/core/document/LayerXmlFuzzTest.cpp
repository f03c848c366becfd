// Random mutations of a file of layer elements: every result reads without crashing and
// leaves the layer tables whole. Inputs that once failed, or that stress the reader, live
// in data/ as "*.xml".

#include "LayerTablesFixture.h"

#include "core/document/CutSetting.h"
#include "core/document/LayerInfo.h"

#include <QDir>
#include <QFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <random>

namespace {

// Reads the layer elements below the root as a project file does; returns the warnings.
QStringList ReadLayerFile(const QByteArray &file)
{
    QStringList warnings;
    QXmlStreamReader r(file);
    if (!r.readNextStartElement())
        return warnings;
    // The loop ends at the root's end tag and equally at a parse error, so a damaged file keeps
    // whatever was read before the damage.
    while (r.readNextStartElement()) {
        // No target is passed, so the index inside the element picks the table entry: the flood
        // test's index 3 lands in vectorCuts[3].
        if (r.name() == QLatin1String("CutSetting") || r.name() == QLatin1String("CutSetting_Img"))
            CutSetting::ReadXml(r, nullptr, &warnings);
        else
            r.skipCurrentElement();
    }
    return warnings;
}

// Applies one to four edits, each to the result of the one before. The array is taken by value, so
// the caller's seed stays intact for the next round.
QByteArray Mutate(QByteArray f, std::mt19937 &rng)
{
    static const char *const kTokens[] = {
        "<", ">", "/>", "\"", "<SubLayer index=\"3\">", "</SubLayer>", "<index Value=\"40\"/>",
        "99999999999999999999", "-1", "nan", "1e39", "&amp;", "&#0;", "<![CDATA[x]]>",
        "<CutSetting type=\"Scan+Cut\">", "</CutSetting>", "<post_speed Value=\"2\"/>",
    };
    const int edits = 1 + int(rng() % 4);
    // Truncating at 0 or removing everything can empty the array; without the check the next
    // modulo would divide by zero.
    for (int e = 0; e < edits && !f.isEmpty(); ++e) {
        const int at = int(rng() % unsigned(f.size()));
        switch (rng() % 7) {
        case 0: f[at] = char(rng()); break;
        case 1: f.truncate(at); break;
        // A length that runs past the end is clipped by QByteArray, so no bound is needed here or
        // for mid() below.
        case 2: f.remove(at, 1 + int(rng() % 40)); break;
        case 3: f.insert(at, kTokens[rng() % (sizeof(kTokens) / sizeof(kTokens[0]))]); break;
        case 4: { // repeat a stretch of the file
            const int len = 1 + int(rng() % 200);
            f.insert(at, f.mid(at, len));
            break;
        }
        case 5: f[at] = char('0' + rng() % 10); break;
        // Flipping a single bit always changes the byte, unlike the random byte and digit cases,
        // which may write the value already there.
        default: f[at] = char(f[at] ^ (1 << (rng() % 8))); break;
        }
    }
    return f;
}

} // namespace

class LayerXmlFuzz : public LayerTablesTest
{
protected:
    // A file holding every entry of both tables, with sub-layers, legacy keys and words.
    QByteArray SeedFile()
    {
        // The moduli spread different combinations over the 30 entries. Entry 2, for example, gets
        // type 2 and two extra sub-layers, three in all with the primary one.
        for (int i = 0; i < 30; ++i) {
            CutSetting *cs = tables.vectorCuts[size_t(i)];
            cs->Primary().type = i % 3;
            cs->Primary().speed = float(i) + 0.5f;
            cs->Primary().leadIn = i % 4 == 0;
            cs->Primary().scanOpt = i % 3;
            cs->LinkPath = i % 5 == 0 ? QStringLiteral("Wood/3mm/Cut") : QString();
            SubLayer extra;
            extra.type = CutType_Offset;
            // The angle brackets make the writer escape the name, so the seed holds entities for
            // the mutations to break.
            extra.subname = QStringLiteral("pass <%1>").arg(i);
            for (int n = 0; n < i % 3; ++n)
                cs->AppendSubLayer(extra);
            tables.imageCuts[size_t(i)]->ditherMode = i % 13;
            tables.imageCuts[size_t(i)]->negative = i % 2 == 0;
        }
        QByteArray out;
        QXmlStreamWriter w(&out);
        w.setAutoFormatting(true);
        w.writeStartDocument();
        w.writeStartElement(QStringLiteral("KerfXpertProject"));
        EXPECT_TRUE(tables.WriteXml(w, false));
        // One more element is written by hand, with the combined type and separate post_ keys, to
        // put that form into the seed beside what WriteXml produces.
        w.writeStartElement(QStringLiteral("CutSetting"));
        w.writeAttribute(QStringLiteral("type"), QStringLiteral("Scan+Cut"));
        for (const char *key : {"index", "post_speed", "post_numPasses", "enableCutThrough"}) {
            w.writeEmptyElement(QLatin1String(key));
            w.writeAttribute(QStringLiteral("Value"), QStringLiteral("3"));
        }
        w.writeEndElement();
        w.writeEndElement();
        w.writeEndDocument();
        return out;
    }

    // The tables keep their shape whatever was read.
    void ExpectTablesWhole()
    {
        // A failed ASSERT returns from this helper only, not from the test that called it; a
        // caller that wants to stop must check HasFatalFailure().
        ASSERT_EQ(tables.vectorCuts.size(), 33u);
        ASSERT_EQ(tables.imageCuts.size(), 30u);
        for (size_t i = 0; i < 32; ++i) {
            ASSERT_EQ(tables.vectorCuts[i]->layer, tables.layers[i]);
            ASSERT_FALSE(tables.vectorCuts[i]->subLayers.empty());
            // The limit is the primary sub-layer plus 1024 more, the cap that the flood test
            // reaches.
            ASSERT_LE(tables.vectorCuts[i]->subLayers.size(), 1025u);
            if (i < 30) {
                ASSERT_EQ(tables.imageCuts[i]->layer, tables.layers[i]);
                ASSERT_FALSE(tables.imageCuts[i]->subLayers.empty());
            }
        }
        // Slot 32 is checked apart from the loop because the layer table has no entry 32 to
        // compare with.
        ASSERT_EQ(tables.vectorCuts[32]->name, "VirtArray");
    }
};

TEST_F(LayerXmlFuzz, MutatedFilesReadWithoutHarm)
{
    const QByteArray seed = SeedFile();
    EXPECT_TRUE(ReadLayerFile(seed).isEmpty());
    // The entry already held three sub-layers when the seed was read, so a count of three also
    // shows that reading replaces the list instead of adding to it.
    EXPECT_EQ(tables.vectorCuts[2]->subLayers.size(), 3u);
    ExpectTablesWhole();

    // A longer run by hand: KX_LAYER_FUZZ_ITERATIONS=200000.
    const int iterations = qEnvironmentVariableIntValue("KX_LAYER_FUZZ_ITERATIONS") > 0
                               ? qEnvironmentVariableIntValue("KX_LAYER_FUZZ_ITERATIONS")
                               : 3000;
    // The fixed seed repeats the same mutations on every run, so a reported number can be found
    // again. The tables are not rebuilt between rounds, so a failure may depend on earlier
    // mutations as well.
    std::mt19937 rng(20261226);
    for (int n = 0; n < iterations; ++n) {
        ReadLayerFile(Mutate(seed, rng));
        ExpectTablesWhole();
        // Stops at the first broken round; later rounds would read into tables that are already
        // damaged and bury the useful number.
        if (HasFatalFailure()) {
            ADD_FAILURE() << "mutation " << n;
            return;
        }
    }
}

TEST_F(LayerXmlFuzz, KeptInputsStayHarmless)
{
    const QDir dir(QString::fromUtf8(KX_TEST_DATA_DIR));
    const QStringList files = dir.entryList({"*.xml"}, QDir::Files);
    // With an empty list the loop would check nothing and the test would still pass.
    EXPECT_FALSE(files.isEmpty());
    for (const QString &name : files) {
        SCOPED_TRACE(name.toStdString());
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        ReadLayerFile(file.readAll());
        ExpectTablesWhole();
    }
}

TEST_F(LayerXmlFuzz, SubLayerFloodIsCappedWithAWarning)
{
    QByteArray file = "<KerfXpertProject><CutSetting type=\"Cut\"><index Value=\"3\"/>";
    for (int i = 1; i <= 5000; ++i)
        file += "<SubLayer type=\"Scan\" index=\"" + QByteArray::number(i) + "\"/>";
    file += "</CutSetting></KerfXpertProject>";
    const QStringList warnings = ReadLayerFile(file);
    // Of the 5000 children 1024 are kept beside the primary sub-layer, and the dropped ones
    // together give one warning, not one each.
    EXPECT_EQ(tables.vectorCuts[3]->subLayers.size(), 1025u);
    EXPECT_EQ(warnings.size(), 1);
}
