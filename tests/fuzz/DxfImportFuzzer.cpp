// libFuzzer target for the DXF reader: a whole file's bytes, imported as File > Import
// does. Every shape that arrives has finite numbers.
#include "tests/fuzz/FuzzSupport.h"
#include "core/shapes/GroupShape.h"
#include "translators/Translator.h"
#include "translators/dxf/DXFTranslator.h"

#include <cstdint>
#include <memory>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    kxfuzz::InitImports();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t size)
{
    DXFTranslator t;
    std::unique_ptr<Shape> result(t.Import(reinterpret_cast<const char *>(bytes), qint64(size)));
    kxfuzz::CheckFinite(result.get());
    return 0;
}
