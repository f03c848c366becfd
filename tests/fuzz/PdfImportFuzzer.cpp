// libFuzzer target for the whole PDF and Illustrator import of a file's bytes.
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
    AITranslator t;
    std::unique_ptr<Shape> result(t.Import(reinterpret_cast<const char *>(bytes), qint64(size)));
    kxfuzz::CheckFinite(result.get());
    return 0;
}
