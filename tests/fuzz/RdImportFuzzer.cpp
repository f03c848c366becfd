// libFuzzer target for the Ruida job file reader: the plain job stream, scrambled as a
// controller holds it and imported as File > Import does. Every shape has finite numbers.
#include "tests/fuzz/FuzzSupport.h"
#include "core/base/DspScramble.h"
#include "core/shapes/GroupShape.h"
#include "translators/Translator.h"
#include "translators/dsp/RDTranslator.h"

#include <cstdint>
#include <memory>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    kxfuzz::InitImports();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t size)
{
    // The input is the plain job stream; the file holds it scrambled, as a controller does.
    QByteArray file = kxfuzz::Bytes(bytes, size);
    RuidaScrambleAll(file, 0x88);
    RDTranslator t;
    std::unique_ptr<Shape> result(t.Import(file.constData(), file.size()));
    kxfuzz::CheckFinite(result.get());
    return 0;
}
