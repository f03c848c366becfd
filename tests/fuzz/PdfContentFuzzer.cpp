// libFuzzer target for the content interpreter: the input is the content stream of a page
// with an image, a form and colour spaces among its resources.
#include "tests/fuzz/FuzzSupport.h"
#include "core/shapes/Shape.h"
#include "translators/pdf/AITranslator.h"

#include <cstdint>
#include <memory>

// Wraps each input in a minimal PDF as the content stream of its single page, imports it with a
// fresh AITranslator and checks that the resulting shapes have finite bounds. The preferences and
// layer tables are made once, before the first input, and serve every run.
extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    kxfuzz::InitImports();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t size)
{
    const QByteArray content(reinterpret_cast<const char *>(bytes), int(size));
    // Each /Length matches its bytes: 2 x 2 pixels of 3 bytes are 12, and the input's own size is
    // written for the content. The profile in object 7 has GRAY at offset 16, where an ICC header
    // names its colour space.
    QByteArray file = "%PDF-1.4\n1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n"
                      "2 0 obj\n<< /Type /Pages /Kids [3 0 R] /Count 1 >>\nendobj\n"
                      "3 0 obj\n<< /Type /Page /Contents 4 0 R /Resources << /XObject << "
                      "/Im1 5 0 R /F1 6 0 R >> /ColorSpace << /C0 [/ICCBased 7 0 R] >> >> >>"
                      "\nendobj\n4 0 obj\n<< /Length "
                      + QByteArray::number(content.size()) + " >>\nstream\n" + content
                      + "\nendstream\nendobj\n"
                        "5 0 obj\n<< /Subtype /Image /Width 2 /Height 2 /BitsPerComponent 8 "
                        "/ColorSpace /DeviceRGB /Length 12 >>\nstream\n0123456789ab\n"
                        "endstream\nendobj\n"
                        "6 0 obj\n<< /Subtype /Form /Length 13 >>\nstream\n0 0 m 9 9 l S\n"
                        "endstream\nendobj\n"
                        "7 0 obj\n<< /Length 24 >>\nstream\n0123456789abcdefGRAY4567\n"
                        "endstream\nendobj\ntrailer\n<< /Root 1 0 R >>\n";
    AITranslator t;
    std::unique_ptr<Shape> result(t.Import(file.constData(), file.size()));
    kxfuzz::CheckFinite(result.get());
    return 0;
}
