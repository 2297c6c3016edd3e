// A face test's files on GL: a face picture whose texels tell their own
// position, its normal map, and a mesh square whose vertices one gesture
// moves, written into the working folder as "smith".
#pragma once

#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "gfx/face.h"

namespace facegl {

constexpr uint32_t kSide = kFaceTargetSize;

// Texel (x, y) of the picture: red x, green y, blue 0x40; of its normal
// map: red 0x80, green y, blue x.
inline uint32_t Texel(uint32_t x, uint32_t y) { return 0xFF000040u | x << 16 | y << 8; }
inline uint32_t NormalTexel(uint32_t x, uint32_t y) { return 0xFF800000u | y << 8 | x; }

inline void WriteFile(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::ofstream(name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
}

// A 32-bit TGA, stored bottom row first as the reader takes every TGA.
inline std::vector<uint8_t> Picture(uint32_t (*texel)(uint32_t, uint32_t)) {
    std::vector<uint8_t> b(18, 0);
    b[2] = 2;
    b[12] = b[14] = 0;
    b[13] = b[15] = kSide >> 8;
    b[16] = 32;
    b[17] = 0x08;
    for (uint32_t y = kSide; y-- > 0;)
        for (uint32_t x = 0; x < kSide; ++x)
            for (uint32_t shift = 0; shift < 32; shift += 8) b.push_back(static_cast<uint8_t>(texel(x, y) >> shift));
    return b;
}

// The square from 0.25 to 0.75 is moved 0.125 (32 texels) right by HAPPY;
// the eyes have no size.
constexpr const char* kGrm =
    "basetexture faces\\picture.tga\r\neyesize 0 0\r\nvertices 4\r\n"
    "vertex 0 0.25 0.25 mouth\r\nvertex 1 0.75 0.25 mouth\r\nvertex 2 0.25 0.75 mouth\r\n"
    "vertex 3 0.75 0.75 mouth\r\ntriangles 2\r\ntri 0 0 1 2\r\ntri 1 2 1 3\r\n"
    "gestures 2\r\ngesture 0 NORMAL\r\ngesture 1 HAPPY\r\nparameters 1\r\nparm 0 0.125 0 mouth\r\n";

// The picture, its normal map and the mesh written where the face code
// looks for "faces/smith.txt".
inline void WriteSmith() {
    WriteFile("picture.tga", Picture(Texel));
    WriteFile("picture.mdt", Picture(NormalTexel));
    WriteFile("smith.grm", std::vector<uint8_t>(kGrm, kGrm + std::strlen(kGrm)));
}

}  // namespace facegl
