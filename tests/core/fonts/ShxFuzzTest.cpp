// Random mutations of valid font files: every result loads or is refused, and whatever
// loads draws finite strokes in bounded time. Inputs that once failed live in data/.

#include "ShxFixtures.h"

#include "core/fonts/ShxFont.h"
#include "core/fonts/ShxStrokeSink.h"
#include "core/shapes/PathShape.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <cmath>
#include <memory>
#include <random>

using namespace shxfix;

namespace {

// Each mutated or kept input goes through Exercise, which loads it, draws its glyphs one after
// another into this sink, then measures and builds a path from text made of the same glyph codes.
// The finite flag can only turn from true to false, so one bad coordinate in a single stroke fails
// the whole input. A refused file passes too, as long as it leaves an error text and an empty
// font. The mutation test cycles through four seed files with one random generator, and the second
// test feeds the stored files to the same routine.
class FiniteSink : public ShxStrokeSink
{
public:
    int strokes = 0;
    bool finite = true;
    void Check(const Point2 &p) { finite = finite && std::isfinite(p.x) && std::isfinite(p.y); }
    void Line(const Point2 &a, const Point2 &b) override { ++strokes; Check(a); Check(b); }
    void Arc(const Point2 &a, const Point2 &b, const Point2 &c, float r, float, float,
             bool) override
    {
        ++strokes;
        Check(a);
        Check(b);
        Check(c);
        finite = finite && std::isfinite(r);
    }
    void SagittaArc(const Point2 &a, const Point2 &b, float h) override
    {
        ++strokes;
        Check(a);
        Check(b);
        finite = finite && std::isfinite(h);
    }
};

// Glyphs that use every command, sub-shapes included.
QVector<Glyph> RichGlyphs()
{
    QVector<Glyph> g = BasicGlyphs();
    g.append({'A', Bytes({2, 0x14, 1, 10, 3, 0x02, 11, 0, 128, 0, 5, 0x01, 12, 5, 5, 64, 2, 0x30,
                          0}), "arcs"});
    // Scaling by 2 is undone by the later divide by 2, so the call to 'A' and the bulge list run
    // at scale 1 again. The 14 makes the interpreter pass over the 8 and its two operands.
    g.append({'B', Bytes({5, 4, 2, 9, 1, 1, 2, 2, 0, 0, 3, 2, 6, 7, 'A', 13, 3, 3, 40, 2, -2,
                          -90, 0, 0, 14, 8, 1, 1, 0x44, 0}), "mixed"});
    // Calls nest two deep here, since 'B' itself calls 'A'.
    g.append({'C', Bytes({7, 'B', 7, 'X', 0x8c, 0}), "calls"});
    return g;
}

// The file is taken by value, so the seed stays intact for later rounds.
QByteArray Mutate(QByteArray f, std::mt19937 &rng)
{
    static const char kInteresting[] = {0, 1, 2, 7, 9, 13, 14, char(0x80), char(0xff), 0x7f};
    const int edits = 1 + int(rng() % 4);
    // A truncation at 0 empties the file; stopping then also keeps the modulo by the size from
    // dividing by zero.
    for (int e = 0; e < edits && !f.isEmpty(); ++e) {
        const int at = int(rng() % unsigned(f.size()));
        switch (rng() % 6) {
        case 0: f[at] = char(rng()); break;
        case 1: f[at] = kInteresting[rng() % sizeof(kInteresting)]; break;
        case 2: f[at] = char(f[at] ^ (1 << (rng() % 8))); break;
        case 3: f.truncate(at); break;
        case 4: f.insert(at, char(rng())); break;
        default: f.remove(at, 1 + int(rng() % 4)); break;
        }
    }
    return f;
}

// Loads a file and runs everything it holds; false when a stroke is not finite.
bool Exercise(const QByteArray &file)
{
    ShxFont f;
    QString error;
    // A refusal must report a reason and must not leave a half-loaded font behind.
    if (!f.Load(file, &error))
        return !error.isEmpty() && f.IsEmpty();
    f.SetSize(100);
    FiniteSink sink;
    QString text;
    // The pen carries over from one glyph to the next, so strokes start wherever the previous
    // glyph ended.
    for (int k = 0; k < f.GlyphCount(); ++k) {
        f.DrawGlyph(k, &sink);
        text.append(QChar(ushort(f.Glyph(k).code)));
    }
    const QVector<float> prefix = f.PrefixAdvances(text);
    const float advance = f.TextAdvance(text);
    std::unique_ptr<PathShape> path(f.BuildTextPath(text));
    const Rect2 b = path->Bounds();
    return std::isfinite(b.x) && std::isfinite(b.y) && std::isfinite(b.width)
           && std::isfinite(b.height) && sink.finite && std::isfinite(advance) && prefix.size() == text.size()
           && std::isfinite(f.CapHeight()) && std::isfinite(f.Descent());
}

} // namespace

TEST(ShxFuzz, MutatedFilesLoadOrFailCleanly)
{
    const QByteArray seeds[] = {Shapes(RichGlyphs()), Shapes(RichGlyphs(), "V", true),
                                BigFont(RichGlyphs()), UniFont(RichGlyphs())};
    // The unmodified seeds have to pass first, otherwise a failing mutation would say nothing
    // about the mutation.
    for (const QByteArray &s : seeds)
        ASSERT_TRUE(Exercise(s));

    // A longer run by hand: KX_SHX_FUZZ_ITERATIONS=200000.
    const int iterations = qEnvironmentVariableIntValue("KX_SHX_FUZZ_ITERATIONS") > 0
                               ? qEnvironmentVariableIntValue("KX_SHX_FUZZ_ITERATIONS")
                               : 4000;
    // The fixed seed makes mutation n the same on each run. Reproducing it means running the loop
    // from the start, because the generator state depends on all earlier edits.
    std::mt19937 rng(20261221);
    int loaded = 0;
    for (int n = 0; n < iterations; ++n) {
        const QByteArray &seed = seeds[n % 4];
        const QByteArray file = Mutate(seed, rng);
        ShxFont probe;
        loaded += probe.Load(file) ? 1 : 0;
        ASSERT_TRUE(Exercise(file)) << "mutation " << n << " of seed " << n % 4;
    }
    // The mutations must reach the interpreter, not only the header checks.
    EXPECT_GT(loaded, iterations / 10);
}

TEST(ShxFuzz, KeptInputsStayHarmless)
{
    const QDir dir(QString::fromUtf8(KX_TEST_DATA_DIR));
    const QStringList files = dir.entryList({"*.shx"}, QDir::Files);
    for (const QString &name : files) {
        SCOPED_TRACE(name.toStdString());
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_TRUE(Exercise(file.readAll()));
    }
}
