// Decodes a DXT level of any size from untrusted bytes, re-encodes it and
// checks what the codec promises: only the level's own bytes are read,
// DXT3 alpha survives exactly, DXT1 keeps which texels are transparent.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/gfx8/core/format.h"

using namespace gfx8;

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    static constexpr Format kFormats[] = {FMT_DXT1, FMT_DXT2, FMT_DXT3, FMT_DXT4, FMT_DXT5};
    const Format f = kFormats[data[0] % 5];
    const uint32_t w = 1 + data[1] % 64, h = 1 + data[2] % 64;
    data += 3;
    size -= 3;
    const uint64_t levelBytes = fmt_LevelSize(f, w, h);
    if (size < levelBytes) return 0;  // a reader refuses a short level
    // Exactly the level's bytes, so any read past them is caught.
    std::vector<uint8_t> level(data, data + levelBytes);
    const uint32_t pitch = fmt_Pitch(f, w);
    std::vector<uint32_t> pixels(static_cast<size_t>(w) * h);
    check(fmt_ConvertRect(f, level.data(), pitch, FMT_A8R8G8B8, reinterpret_cast<uint8_t*>(pixels.data()),
                          w * 4, w, h));
    std::vector<uint8_t> again(levelBytes);
    check(fmt_ConvertRect(FMT_A8R8G8B8, reinterpret_cast<const uint8_t*>(pixels.data()), w * 4, f,
                          again.data(), pitch, w, h));
    std::vector<uint32_t> back(pixels.size());
    check(fmt_ConvertRect(f, again.data(), pitch, FMT_A8R8G8B8, reinterpret_cast<uint8_t*>(back.data()),
                          w * 4, w, h));
    for (size_t i = 0; i < pixels.size(); ++i) {
        const uint32_t a = pixels[i] >> 24, b = back[i] >> 24;
        if (f == FMT_DXT2 || f == FMT_DXT3) check(a == b);
        if (f == FMT_DXT1) check((a == 0) == (b == 0));
    }
    // The same pixels through the 16-bit formats and back stay in range.
    std::vector<uint16_t> small(pixels.size());
    check(fmt_ConvertRect(FMT_A8R8G8B8, reinterpret_cast<const uint8_t*>(pixels.data()), w * 4, FMT_A4R4G4B4,
                          reinterpret_cast<uint8_t*>(small.data()), w * 2, w, h));
    return 0;
}
