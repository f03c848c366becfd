// libFuzzer target for the shape element reader in both XML versions, built by hand:
//   CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja
//     -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,address,undefined"
//     -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" && ninja -C build-fuzz kx_core
//   Q="Qt5Core Qt5Gui Qt5Network Qt5Xml Qt5DBus"
//   clang++ -std=c++17 -g -O1 -fsanitize=fuzzer,address,undefined -I. -fPIC
//     $(pkg-config --cflags $Q) tests/core/document/fuzz/ShapeXmlFuzzer.cpp
//     build-fuzz/core/libkx_core.a build-fuzz/core/libkx_geomkit.a $(pkg-config --libs $Q)
//     -lopencv_core -lopencv_imgproc -lqrcodegencpp -lexif -lpolyclipping -lz -o shapexml_fuzz
//   ./shapexml_fuzz -max_total_time=120 corpus/   (corpus: tests/core/document/data/*.xml)
// The first input byte picks the version and the pool sharing. Crashing inputs found this
// way are kept in tests/core/document/data/ as "*.v0.xml" or "*.v1.xml".

#include "core/document/LayerTables.h"
#include "core/document/Project.h"
#include "core/shapes/PathShape.h"

#include <QByteArray>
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
    (void)tables;
    if (size < 1)
        return 0;
    Project p;
    p.FormatVersion = data[0] & 1;
    p.SetPoolSharing((data[0] & 2) != 0);
    QXmlStreamReader r(QByteArray::fromRawData(reinterpret_cast<const char *>(data + 1),
                                               int(size - 1)));
    if (r.readNextStartElement()) {
        while (r.readNextStartElement()) {
            if (Shape *s = p.ReadShapeXml(r, nullptr))
                p.AddShape(s, true);
        }
    }
    for (Shape *s : p.LeafShapes(false)) {
        PathShape *path = s->OutlinePath();
        if (!path)
            continue;
        if (!path->HasValidIndices())
            std::abort();
        path->Bounds();
        path->IsClosed();
        path->Length();
    }
    return 0;
}
