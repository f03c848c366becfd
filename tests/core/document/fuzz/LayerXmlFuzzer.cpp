// libFuzzer target for the layer settings XML reader, built by hand:
//   CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja
//     -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,address,undefined"
//     -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" && ninja -C build-fuzz kx_core
//   Q="Qt5Core Qt5Gui Qt5Network Qt5Xml Qt5DBus"
//   clang++ -std=c++17 -g -O1 -fsanitize=fuzzer,address,undefined -I. -fPIC
//     $(pkg-config --cflags $Q) tests/core/document/fuzz/LayerXmlFuzzer.cpp
//     build-fuzz/core/libkx_core.a build-fuzz/core/libkx_geomkit.a $(pkg-config --libs $Q)
//     -lopencv_core -lopencv_imgproc -lqrcodegencpp -lexif -lz -lpolyclipping -o layer_fuzz
//   ./layer_fuzz -max_total_time=120 tests/core/document/data/
// Crashing inputs found this way are kept in tests/core/document/data/ as "*.xml".

#include "core/document/CutSetting.h"
#include "core/document/LayerTables.h"

#include <QStringList>
#include <QXmlStreamReader>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static LayerTables *tables = [] {
        auto *t = new LayerTables;
        t->Build();
        LayerTables::SetCurrent(t);
        return t;
    }();
    QXmlStreamReader r(QByteArray(reinterpret_cast<const char *>(data), int(size)));
    QStringList warnings;
    if (r.readNextStartElement()) {
        while (r.readNextStartElement()) {
            if (r.name() == QLatin1String("CutSetting") || r.name() == QLatin1String("CutSetting_Img"))
                CutSetting::ReadXml(r, nullptr, &warnings);
            else
                r.skipCurrentElement();
        }
    }
    for (const CutSetting *cs : tables->vectorCuts) {
        if (cs->subLayers.empty())
            std::abort();
    }
    return 0;
}
