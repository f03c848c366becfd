// libFuzzer target for the art library file (".kxart"): a file's bytes, opened as the art
// library dock opens it; every entry's thumbnail and document read. A library that opens
// and is saved again (one entry renamed) opens again: a save never loses the library.
#include "tests/fuzz/FuzzSupport.h"
#include "core/document/ArtLibrary.h"

#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    kxfuzz::InitImports();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t size)
{
    const QString path = kxfuzz::Scratch(QStringLiteral("fuzz.kxart"));
    if (!kxfuzz::WriteFile(path, kxfuzz::Bytes(bytes, size)))
        return 0;
    ArtLibrary lib;
    if (!lib.Load(path))
        return 0;
    for (int i = 0; i < lib.EntryCount(); ++i) {
        QByteArray out;
        lib.ReadEntryThumbnail(i, out);
        lib.ReadEntryData(i, out);
    }
    if (lib.EntryCount() == 0 || !lib.RenameEntry(0, QStringLiteral("renamed by the fuzzer")))
        return 0;
    if (!lib.Save())
        return 0;
    ArtLibrary again;
    KXFUZZ_CHECK(again.Load(path));
    KXFUZZ_CHECK(again.EntryCount() == lib.EntryCount());
    return 0;
}
