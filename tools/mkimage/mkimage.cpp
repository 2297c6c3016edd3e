// mkimage: writes one of our generated images as a 32-bit TGA file.
//
//   mkimage (gray-gradient | aniso | box-frame | box-tile | monogram | wake-ripple | wake-fade) OUT.tga
//
// gray-gradient and aniso are the illumination maps of the model materials
// (illum_maps.h); box-frame, box-tile and monogram the framed box of the
// mission screens (box_images.h); wake-ripple and wake-fade the water
// wake's two textures (wake_images.h).
#include <cstdio>
#include <cstring>
#include <vector>

#include "mkimage/box_images.h"
#include "mkimage/illum_maps.h"
#include "mkimage/tga_write.h"
#include "mkimage/wake_images.h"

namespace {

struct Image {
    const char* name;
    uint32_t width, height;
    std::vector<uint32_t> (*make)();
};

const Image kImages[] = {
    {"gray-gradient", kIllumMapSize, kIllumMapSize, illum_GrayGradient},
    {"aniso", kIllumMapSize, kIllumMapSize, illum_Anisotropic},
    {"box-frame", kBoxSheetSize, kBoxSheetSize, box_FrameSheet},
    {"box-tile", kBoxTileSize, kBoxTileSize, box_TilePattern},
    {"monogram", kMonogramWidth, kMonogramHeight, box_Monogram},
    {"wake-ripple", kWakeImageSize, kWakeImageSize, wake_RippleImage},
    {"wake-fade", kWakeImageSize, kWakeImageSize, wake_FadeImage},
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs(
            "usage: mkimage (gray-gradient | aniso | box-frame | box-tile | monogram | wake-ripple | wake-fade) "
            "OUT.tga\n",
            stderr);
        return 2;
    }
    for (const Image& image : kImages) {
        if (std::strcmp(argv[1], image.name) != 0) continue;
        if (!tga_WriteGameFile(argv[2], image.width, image.height, image.make())) {
            std::fprintf(stderr, "mkimage: cannot write %s\n", argv[2]);
            return 1;
        }
        return 0;
    }
    std::fprintf(stderr, "mkimage: no image called \"%s\"\n", argv[1]);
    return 2;
}
