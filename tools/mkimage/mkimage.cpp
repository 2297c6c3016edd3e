// mkimage: writes one of our generated images as a 32-bit TGA file, or as
// a 24-bit PCX file when OUT ends in ".pcx".
//
//   mkimage (gray-gradient | aniso | box-frame | box-tile | monogram | wake-ripple | wake-fade
//            | loading-screen | reload-screen) OUT.tga|OUT.pcx
//
// gray-gradient and aniso are the illumination maps of the model materials
// (illum_maps.h); box-frame, box-tile and monogram the framed box of the
// mission screens (box_images.h); wake-ripple and wake-fade the water
// wake's two textures (wake_images.h); loading-screen and reload-screen the
// mission's loading and reload pictures (screen_images.h).
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "mkimage/box_images.h"
#include "mkimage/illum_maps.h"
#include "mkimage/screen_images.h"
#include "mkimage/tga_write.h"
#include "mkimage/wake_images.h"
#include "mkterrain/terrain_write.h"
#include "tool_support.h"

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
    {"loading-screen", kScreenImageWidth, kScreenImageHeight, screen_LoadingPicture},
    {"reload-screen", kScreenImageWidth, kScreenImageHeight, screen_ReloadPicture},
};

bool endsWithPcx(const std::string& path) {
    if (path.size() < 4) return false;
    std::string tail = path.substr(path.size() - 4);
    for (char& c : tail) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    return tail == ".pcx";
}

bool writeImage(const char* path, const Image& image) {
    if (!endsWithPcx(path)) return tga_WriteGameFile(path, image.width, image.height, image.make());
    TerrainPicture picture;
    picture.width = static_cast<int32_t>(image.width);
    picture.height = static_cast<int32_t>(image.height);
    picture.pixels = image.make();
    return tool_WriteFile(path, terrain_WritePcx24(picture));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs(
            "usage: mkimage (gray-gradient | aniso | box-frame | box-tile | monogram | wake-ripple | wake-fade "
            "| loading-screen | reload-screen) OUT.tga|OUT.pcx\n",
            stderr);
        return 2;
    }
    for (const Image& image : kImages) {
        if (std::strcmp(argv[1], image.name) != 0) continue;
        if (!writeImage(argv[2], image)) {
            std::fprintf(stderr, "mkimage: cannot write %s\n", argv[2]);
            return 1;
        }
        return 0;
    }
    std::fprintf(stderr, "mkimage: no image called \"%s\"\n", argv[1]);
    return 2;
}
