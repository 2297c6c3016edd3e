// Reads its input as a particle texture's TGA file, header alone and whole:
// both agree on the size, the whole picture has width x height pixels, and
// a small picture turns into a normal map in place.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz_support.h"
#include "particles/ptl_page.h"
#include "particles/ptl_tga.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0x100000) return 0;
    // Exactly the input's bytes, so that a read past them is found.
    const std::vector<uint8_t> file(data, data + size);
    RgbaImage header;
    const bool read = ptl_DecodeTga(file.data(), file.size(), true, &header);
    if (!read) return 0;
    fuzz_Check(header.state == 1 && header.width <= kPtlTgaMaxSide && header.height <= kPtlTgaMaxSide);
    // A picture of many millions of zero pixels teaches the fuzzer nothing.
    if (static_cast<size_t>(header.width) * header.height > (1u << 22)) return 0;
    RgbaImage image;
    fuzz_Check(ptl_DecodeTga(file.data(), file.size(), false, &image));
    fuzz_Check(image.state == 2 && image.width == header.width && image.height == header.height);
    fuzz_Check(image.pixels.size() == static_cast<size_t>(image.width) * image.height);
    if (!image.pixels.empty() && image.pixels.size() <= (1u << 16))
        ptl_HeightToNormalMap(image.pixels.data(), image.width, image.height, 0.125f);
    return 0;
}
