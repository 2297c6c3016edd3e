// Reads untrusted bytes as a DDS, TGA or BMP file and checks what the reader
// promises of an accepted file: every level lies inside the data (DDS) or
// the decoded pixels (TGA, BMP), and converts to A8R8G8B8.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz_support.h"
#include "platform/gfx8/core/format.h"
#include "platform/gfx8/x/image_file.h"

using namespace gfx8;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ImageFile image;
    const int32_t r = imgfile_Read(data, size, 8192, &image);
    if (r != OK) {
        fuzz_Check(r == XERR_INVALIDDATA && image.fault != ImageFault::None && image.levels == 0);
        return 0;
    }
    fuzz_Check(image.fault == ImageFault::None && image.levels >= 1 && image.levels <= kImageFileMaxLevels);
    fuzz_Check(image.width >= 1 && image.width <= 8192 && image.height >= 1 && image.height <= 8192);
    const uint8_t* begin =
        image.fileFormat == XIFF_DDS ? data : reinterpret_cast<const uint8_t*>(image.pixels.data());
    const uint64_t bytes = image.fileFormat == XIFF_DDS ? size : image.pixels.size() * 4;
    const Format stored = image.fileFormat == XIFF_DDS ? image.format : FMT_A8R8G8B8;
    std::vector<uint32_t> argb;
    for (uint32_t i = 0; i < image.levels; ++i) {
        const ImageLevel& l = image.level[i];
        fuzz_Check(l.width == fmt_LevelExtent(image.width, i) &&
                   l.height == fmt_LevelExtent(image.height, i));
        fuzz_Check(l.bits >= begin &&
                   uint64_t(l.bits - begin) + fmt_LevelSize(stored, l.width, l.height) <= bytes);
        argb.resize(uint64_t(l.width) * l.height);
        fuzz_Check(fmt_ConvertRect(stored, l.bits, l.pitch, FMT_A8R8G8B8,
                                   reinterpret_cast<uint8_t*>(argb.data()), l.width * 4, l.width, l.height));
    }
    return 0;
}
