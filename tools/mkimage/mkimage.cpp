// mkimage: writes one of our generated images as a 32-bit TGA file.
//
//   mkimage (gray-gradient | aniso) OUT.tga
//
// gray-gradient and aniso are the illumination maps of the model materials
// (illum_maps.h).
#include <cstdio>
#include <cstring>
#include <vector>

#include "mkimage/illum_maps.h"
#include "mkimage/tga_write.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: mkimage (gray-gradient | aniso) OUT.tga\n", stderr);
        return 2;
    }
    std::vector<uint32_t> pixels;
    if (std::strcmp(argv[1], "gray-gradient") == 0) {
        pixels = illum_GrayGradient();
    } else if (std::strcmp(argv[1], "aniso") == 0) {
        pixels = illum_Anisotropic();
    } else {
        std::fprintf(stderr, "mkimage: no image called \"%s\"\n", argv[1]);
        return 2;
    }
    if (!tga_WriteFile(argv[2], kIllumMapSize, kIllumMapSize, pixels)) {
        std::fprintf(stderr, "mkimage: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
