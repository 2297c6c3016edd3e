// Reads untrusted bytes as a DDS, TGA or BMP file and checks what the reader
// promises of an accepted file: every level lies inside the data (DDS) or
// the decoded pixels (TGA, BMP), and converts to A8R8G8B8. Then loads the
// bytes as a texture on the null executor, kept as stored and converted,
// which makes a texture exactly when it succeeds.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz_support.h"
#include "platform/gfx8/core/format.h"
#include "platform/gfx8/core/profile.h"
#include "platform/gfx8/gfx8.h"
#include "platform/gfx8/x/gfx8x.h"
#include "platform/gfx8/x/image_file.h"

using namespace gfx8;

namespace {

// Process lifetime: one device on the built-in null executor for every
// input, and its root.
struct NullDevice {
    Root* root = nullptr;
    Device* device = nullptr;
};
NullDevice nullDev;

Device* nullDevice() {
    if (!nullDev.device) {
        // Released textures are freed, not kept to catch a later use: millions
        // of loads would otherwise hold their records.
        Profile profile = gfx8_DefaultProfile();
        profile.strict = false;
        gfx8_SetProfileRecord(profile);
        static int window;
        Root* root = gfx8_Create(SDK_VERSION);
        nullDev.root = root;
        fuzz_Check(root != nullptr);
        PresentParameters pp{};
        pp.BackBufferWidth = 64;
        pp.BackBufferHeight = 48;
        pp.BackBufferFormat = FMT_X8R8G8B8;
        pp.BackBufferCount = 1;
        pp.SwapEffect = SWAPEFFECT_COPY;
        pp.hDeviceWindow = &window;
        pp.Windowed = 1;
        Device* d = nullptr;
        fuzz_Check(root->CreateDevice(0, DEVTYPE_HAL, &window, CREATE_MIXED_VERTEXPROCESSING, &pp, &d) == OK);
        nullDev.device = d;
    }
    return nullDev.device;
}

void loadAsTexture(const uint8_t* data, size_t size, bool readable) {
    struct Ask {
        Format format;
        uint32_t pool;
    };
    for (const Ask& ask : {Ask{FMT_UNKNOWN, POOL_MANAGED}, Ask{FMT_A8R8G8B8, POOL_SYSTEMMEM}}) {
        Texture* t = nullptr;
        ImageInfo info{};
        const int32_t r = gfx8x_CreateTextureFromFileInMemoryEx(
            nullDevice(), data, static_cast<uint32_t>(size), X_DEFAULT, X_DEFAULT, X_DEFAULT, 0, ask.format,
            ask.pool, X_DEFAULT, X_DEFAULT, 0, &info, nullptr, &t);
        fuzz_Check((r == OK) == (t != nullptr));
        if (!readable) fuzz_Check(r == XERR_INVALIDDATA);
        if (t) t->Release();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0xFFFFFFFFu) return 0;
    ImageFile image;
    const int32_t r = imgfile_Read(data, size, 8192, &image);
    loadAsTexture(data, size, r == OK);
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
