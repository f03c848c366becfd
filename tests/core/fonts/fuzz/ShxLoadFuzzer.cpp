// libFuzzer target for the SHX reader, interpreter and text paths, built by hand:
//   CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja
//     -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,address,undefined"
//     -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" && ninja -C build-fuzz kx_core
//   Q="Qt5Core Qt5Gui Qt5Network Qt5Xml Qt5DBus"
//   clang++ -std=c++17 -g -O1 -fsanitize=fuzzer,address,undefined -I. -fPIC
//     $(pkg-config --cflags $Q) tests/core/fonts/fuzz/ShxLoadFuzzer.cpp
//     build-fuzz/core/libkx_core.a $(pkg-config --libs $Q) -lopencv_core -lopencv_imgproc
//     -lqrcodegencpp -lexif -lz -o shx_fuzz
//   ./shx_fuzz -max_total_time=120 corpus/   (corpus: a few fixture files of each kind)
// Crashing inputs found this way are kept in tests/core/fonts/data/ as "*.shx".

#include "core/fonts/ShxFont.h"
#include "core/fonts/ShxStrokeSink.h"
#include "core/shapes/PathShape.h"

#include <cmath>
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
    PathShape *path = f.BuildTextPath(text);
    const Rect2 b = path->Bounds();
    CheckSink::Check({b.x, b.y});
    CheckSink::Check({b.width, b.height});
    delete path;
    return 0;
}
