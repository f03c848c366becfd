// libFuzzer target for the PostScript-based Illustrator reader: the header comments,
// sections, compressed data, raster images and operator lines after a fixed first line.
#include "tests/fuzz/FuzzSupport.h"
#include "core/shapes/Shape.h"
#include "translators/pdf/AITranslator.h"

#include <cstdint>
#include <memory>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    kxfuzz::InitImports();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t size)
{
    const QByteArray file = "%!PS-Adobe-3.0\n%AI5_FileFormat 4.0\n"
                            + QByteArray(reinterpret_cast<const char *>(bytes), int(size));
    AITranslator t;
    std::unique_ptr<Shape> result(t.Import(file.constData(), file.size()));
    kxfuzz::CheckFinite(result.get());
    return 0;
}
