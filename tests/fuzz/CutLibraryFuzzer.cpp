// libFuzzer target for the cut library file: a file's bytes, opened as the cut library dock
// opens it. A library that opens, saved and opened again, has the same link paths, so the
// layers linked to its entries stay linked.
#include "tests/fuzz/FuzzSupport.h"
#include "core/document/CutLibrary.h"

#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    kxfuzz::InitImports();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t size)
{
    const QString path = kxfuzz::Scratch(QStringLiteral("fuzz.clb"));
    if (!kxfuzz::WriteFile(path, kxfuzz::Bytes(bytes, size)))
        return 0;
    CutLibrary lib;
    if (!lib.Load(path))
        return 0;
    const QStringList paths = lib.LinkPaths();
    lib.SetPath(kxfuzz::Scratch(QStringLiteral("saved.clb")));
    if (!lib.SaveToOwnPath())
        return 0;
    CutLibrary again;
    KXFUZZ_CHECK(again.Load(lib.Path()));
    KXFUZZ_CHECK(again.LinkPaths() == paths);
    return 0;
}
