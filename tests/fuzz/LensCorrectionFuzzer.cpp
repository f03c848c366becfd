// libFuzzer target for the galvo lens correction file (".cor", both versions): a file's
// bytes, checked and read as the galvo device settings do. A valid file has a field of some
// size; its tables read or are refused.
#include "tests/fuzz/FuzzSupport.h"
#include "laser/galvo/GalvoCorrectionFile.h"

#include <QVector>

#include <cmath>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    kxfuzz::Quiet();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t size)
{
    const QString path = kxfuzz::Scratch(QStringLiteral("fuzz.cor"));
    if (!kxfuzz::WriteFile(path, kxfuzz::Bytes(bytes, size)))
        return 0;
    GalvoCorrectionFile file;
    file.SetPath(path);
    if (!file.IsValid())
        return 0;
    KXFUZZ_CHECK(std::isfinite(file.fieldSize) && file.fieldSize > 0.0);
    QVector<quint16> t1, t2;
    if (file.HasTable() && file.GetTables(t1, t2))
        KXFUZZ_CHECK(t1.size() == GalvoCorrectionFile::Nodes && t2.size() == GalvoCorrectionFile::Nodes);
    return 0;
}
