// libFuzzer target for the SHX reader and interpreter, built by hand, for example:
//   clang++ -std=c++17 -g -O1 -fsanitize=fuzzer,address,undefined -I. $(pkg-config --cflags
//     Qt5Core Qt5Gui) -fPIC tests/core/fonts/fuzz/ShxLoadFuzzer.cpp core/fonts/ShxFont*.cpp
//     <the path and geometry sources> $(pkg-config --libs Qt5Core Qt5Gui) -o shx_fuzz
//   ./shx_fuzz -max_total_time=60 corpus/
// Crashing inputs found this way are kept in tests/core/fonts/data/ as "*.shx".

#include "core/fonts/ShxFont.h"
#include "core/fonts/ShxStrokeSink.h"

#include <cstdint>
#include <cstdlib>

namespace {

class CheckSink : public ShxStrokeSink
{
public:
    static void Check(const Point2 &p)
    {
        if (!std::isfinite(p.x) || !std::isfinite(p.y))
            std::abort();
    }
    void Line(const Point2 &a, const Point2 &b) override { Check(a); Check(b); }
    void Arc(const Point2 &a, const Point2 &b, const Point2 &c, float, float, float, bool) override
    {
        Check(a);
        Check(b);
        Check(c);
    }
    void SagittaArc(const Point2 &a, const Point2 &b, float) override { Check(a); Check(b); }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray file(reinterpret_cast<const char *>(data), int(size));
    ShxFont f;
    if (!f.Load(file))
        return 0;
    f.SetSize(100);
    CheckSink sink;
    QString text;
    for (int k = 0; k < f.GlyphCount(); ++k) {
        f.DrawGlyph(k, &sink);
        text.append(QChar(ushort(f.Glyph(k).code)));
    }
    f.PrefixAdvances(text);
    return 0;
}
