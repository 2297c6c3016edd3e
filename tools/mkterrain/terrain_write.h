// The terrain set's writers: keyword text, the raw depth map, bottom-up
// 32-bit TGA, 8-bit and 24-bit PCX, the tile-information file ("0lit") and
// the surface file, and the sample set made of them from a seed.
//
// The sample set ("sample.trn" and the files it names), laid on the world by
// polytrn_sectorcount 2 and the lines "1 3" / "2 4" from origin 0, so world
// x 0..1024 and -y 0..1024 show the 1024 x 1024 maps once. The depth map's
// quadrants, by slot: flat byte 10 top-left, a ramp of byte = quadrant
// column (held at 255) bottom-left, a cone of byte = 200 - distance to the
// quadrant's centre (held at 0) top-right, seeded noise bottom-right. The
// colour map's quadrants red, green, blue and yellow likewise (channels 200,
// alpha 255), an opaque white 8 x 8 marker at each quadrant's top-left
// corner and a transparent white one at its bottom-right corner.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

using TerrainBytes = std::vector<uint8_t>;
// File name (lower case) to its bytes.
using TerrainSet = std::map<std::string, TerrainBytes>;

// 0xAARRGGBB pixels, rows from the top.
struct TerrainPicture {
    int32_t width = 0, height = 0;
    std::vector<uint32_t> pixels;
};

TerrainBytes terrain_WriteTga32(const TerrainPicture& picture);
// One plane of palette indices and the 256 colours (0xRRGGBB) behind it.
TerrainBytes terrain_WritePcx8(int32_t width, int32_t height, const std::vector<uint8_t>& indices,
                               const std::vector<uint32_t>& palette);
TerrainBytes terrain_WritePcx24(const TerrainPicture& picture);

struct TerrainTileRecord {
    int32_t x, y;  // 16.16
    uint8_t entry, orientation;
};
// A count other than the records' (a file that claims more) when given.
TerrainBytes terrain_WriteTil(const std::vector<TerrainTileRecord>& records, const char* magic = "0lit",
                              int64_t claimedCount = -1);

// The sample set's variants: "default"; "wrap" (both wrap keys on);
// "spikes" (byte 255 on every quadrant's unsmoothed border lines and
// columns); "column" (all 0 but one sample of 255 at column 505, line 300,
// where no smoothing reaches);
// "polydata" (the default with every poly-data file of polydata_write.h);
// and the hostile ones: "til-magic", "til-count" (the header claims 1000
// records), "short-depth" (half a depth file), "color-512" (a 512 x 512
// colour map), "char-nonsquare" (a char map 256 x 128), "sector5" (a
// sector value 5).
const std::vector<std::string>& terrain_Variants();
// False for an unknown variant.
bool terrain_MakeSet(uint32_t seed, const std::string& variant, TerrainSet* out);
