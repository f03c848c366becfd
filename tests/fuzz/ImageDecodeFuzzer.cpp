// libFuzzer target for the image decoding every bitmap goes through (imports, pasted and
// dropped images, project images): any bytes, BMP, PNG, JPEG, GIF and the monochrome BMP
// fallback included. A decoded image is within the size limits; nothing decodes beyond them.
#include "tests/fuzz/FuzzSupport.h"
#include "core/shapes/BitmapImaging.h"

#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    kxfuzz::InitQt();
    kxfuzz::Quiet();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *bytes, size_t size)
{
    QImage image;
    QSize announced;
    const ImageDecodeResult result = DecodeImageBytes(kxfuzz::Bytes(bytes, size), image, true, &announced);
    if (result == ImageDecodeResult::Ok)
        KXFUZZ_CHECK(!image.isNull() && ImageSizeAllowed(image.size()));
    else
        KXFUZZ_CHECK(image.isNull());
    return 0;
}
