// libFuzzer target for the PDF object reader: the object scan, the parser, object
// streams, stream lengths and the lookups over the table.
#include "tests/fuzz/FuzzSupport.h"
#include "translators/pdf/AITranslator.h"

#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    kxfuzz::InitQt();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t size)
{
    AITranslator t;
    t.data = reinterpret_cast<const char *>(bytes);
    t.length = qint64(size);
    t.ReadAllObjects();
    if (PDFObject_Dictionary *catalog = t.FindDictionaryByName("Type", "Catalog"))
        t.GetDictEntry(catalog, "Pages", PDFObject::Kind_Dictionary);
    for (const auto &entry : t.Objects())
        if (entry.second && entry.second->kind == PDFObject::Kind_Stream)
            static_cast<PDFObject_Stream *>(entry.second.get())->Data();
    return 0;
}
