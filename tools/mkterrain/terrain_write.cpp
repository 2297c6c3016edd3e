/*
 * Builds a sample terrain as a map from file name to bytes, entirely in memory. terrain_MakeSet
 * checks the variant, clears the caller's set, and then fills it from generators whose pictures,
 * index maps and records pass through the format writers. Those writers share put16, put32,
 * pcxHeader and pcxLine, which fix the byte order and the line coding. The seed reaches only the
 * depth map's noise quadrant, so the other files written here depend on the variant alone. Most
 * variants alter one file and leave the rest as in the default.
 */
#include "mkterrain/terrain_write.h"

#include <cmath>
#include <cstring>

#include "mkterrain/polydata_write.h"

namespace {

// kHalf has to stay a power of two and half of kSide, because kHalf - 1 serves as the mask that
// turns a map coordinate into a quadrant coordinate.
constexpr int32_t kSide = 1024;
constexpr int32_t kHalf = 512;

// Low byte first; bits above the sixteenth are dropped.
void put16(TerrainBytes* out, uint32_t v) {
    out->push_back(static_cast<uint8_t>(v));
    out->push_back(static_cast<uint8_t>(v >> 8));
}

// The low half goes first, so a pixel 0xAARRGGBB comes out as blue, green, red, alpha, the order a
// 32-bit TGA stores.
void put32(TerrainBytes* out, uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

TerrainBytes text(const std::string& s) { return TerrainBytes(s.begin(), s.end()); }

// The tool's own generator, a 32-bit xorshift from the seed.
struct Noise {
    uint32_t state;
    // The arithmetic wraps at 32 bits, and the odd multiplier keeps different seeds apart. A state
    // of 0 would stay 0 through every shift and xor, so it is replaced by 1.
    explicit Noise(uint32_t seed) : state(seed * 2654435761u + 0x9E3779B9u) {
        if (state == 0) state = 1;
    }
    uint32_t next() {
        // Each step works on the result of the one before, so changing their order or the shifts
        // changes every sample set made from a given seed.
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }
};

// The 128-byte PCX header: run-length coded, 8 bits per sample, with the number of planes telling
// palette pictures (1) from true colour (3). Bytes not set here stay 0, which also puts the
// window's top-left corner at 0, 0.
TerrainBytes pcxHeader(int32_t width, int32_t height, int32_t planes, int32_t lineBytes) {
    TerrainBytes h(128, 0);
    h[0] = 10;
    h[1] = 5;
    h[2] = 1;
    h[3] = 8;
    auto at16 = [&h](int at, uint32_t v) {
        h[at] = static_cast<uint8_t>(v);
        h[at + 1] = static_cast<uint8_t>(v >> 8);
    };
    // PCX stores the last column and row, not the size: a width of 256 is written as 255.
    at16(8, static_cast<uint32_t>(width - 1));
    at16(10, static_cast<uint32_t>(height - 1));
    at16(12, 72);
    at16(14, 72);
    h[65] = static_cast<uint8_t>(planes);
    at16(66, static_cast<uint32_t>(lineBytes));
    at16(68, 1);
    return h;
}

// Run-length codes one plane line: runs of up to 63, a single value with
// its top two bits set as a run of one.
void pcxLine(TerrainBytes* out, const uint8_t* line, int32_t count) {
    // A count has only the six low bits of its byte, hence the limit of 63. 100 bytes of value 5
    // become FF 05 E5 05, a run of 63 and one of 37. A lone 5 goes out bare, but a lone C8 becomes
    // C1 C8, since a reader would otherwise take it for a count.
    for (int32_t x = 0; x < count;) {
        int32_t run = 1;
        while (x + run < count && run < 63 && line[x + run] == line[x]) ++run;
        if (run > 1 || (line[x] & 0xC0) == 0xC0) out->push_back(static_cast<uint8_t>(0xC0 | run));
        out->push_back(line[x]);
        x += run;
    }
}

// The channels are not masked, so each must be within 0 to 255 or it spills into its neighbour.
uint32_t rgb(uint32_t r, uint32_t g, uint32_t b, uint32_t a = 255) { return a << 24 | r << 16 | g << 8 | b; }

// Chooses the quadrant from the full coordinates and computes the byte from the coordinates within
// it. noise must hold kHalf * kHalf bytes, as noiseQuadrant returns.
uint8_t depthOf(int32_t c, int32_t l, const std::vector<uint8_t>& noise) {
    const int32_t qc = c & (kHalf - 1), ql = l & (kHalf - 1);
    const bool right = c >= kHalf, bottom = l >= kHalf;
    if (!right && !bottom) return 10;
    if (!right) return static_cast<uint8_t>(qc < 255 ? qc : 255);
    if (!bottom) {
        const double d = std::sqrt(double(qc - 256) * (qc - 256) + double(ql - 256) * (ql - 256));
        // The distance is cut to a whole number before the subtraction: one step diagonally from
        // the centre is 1.41, giving 199. In the quadrant's corner it is 362, and the negative
        // result is held at 0 before the cast could wrap it.
        const int32_t v = 200 - static_cast<int32_t>(d);
        return static_cast<uint8_t>(v > 0 ? v : 0);
    }
    return noise[static_cast<size_t>(ql) * kHalf + static_cast<size_t>(qc)];
}

// Fills the quadrant row by row with the top byte of each draw, so equal seeds give equal bytes.
std::vector<uint8_t> noiseQuadrant(uint32_t seed) {
    Noise noise(seed);
    std::vector<uint8_t> out(static_cast<size_t>(kHalf) * kHalf);
    for (uint8_t& b : out) b = static_cast<uint8_t>(noise.next() >> 24);
    return out;
}

TerrainBytes depthMap(uint32_t seed, const std::string& variant) {
    TerrainBytes out(static_cast<size_t>(kSide) * kSide, 0);
    if (variant == "column") {
        // Returns before any noise is drawn, so this variant is the same for every seed.
        out[300 * kSide + 505] = 255;
        return out;
    }
    const std::vector<uint8_t> noise = noiseQuadrant(seed);
    for (int32_t l = 0; l < kSide; ++l)
        for (int32_t c = 0; c < kSide; ++c) {
            uint8_t b = depthOf(c, l, noise);
            const int32_t qc = c & (kHalf - 1), ql = l & (kHalf - 1);
            const bool border = ql < 2 || ql > 498 || qc < 2 || qc > 499;
            if (variant == "spikes" && border) b = 255;
            out[static_cast<size_t>(l) * kSide + static_cast<size_t>(c)] = b;
        }
    // Keeps the first 524288 bytes, which are the top 512 lines with both upper quadrants whole.
    if (variant == "short-depth") out.resize(out.size() / 2);
    return out;
}

TerrainPicture colourMap(int32_t side) {
    TerrainPicture p;
    p.width = p.height = side;
    p.pixels.resize(static_cast<size_t>(side) * side);
    const int32_t half = side / 2;
    const uint32_t quadrant[4] = {rgb(200, 0, 0), rgb(0, 200, 0), rgb(0, 0, 200), rgb(200, 200, 0)};
    for (int32_t y = 0; y < side; ++y)
        for (int32_t x = 0; x < side; ++x) {
            // Slots run down first and then across: 0 top-left, 1 bottom-left, 2 top-right, 3
            // bottom-right. On the 1024 map, x 600 and y 100 give slot 2, blue.
            const int32_t slot = (y >= half ? 1 : 0) + (x >= half ? 2 : 0);
            const int32_t qx = x % half, qy = y % half;
            uint32_t v = quadrant[slot];
            // The markers are measured in pixels, so they stay 8 x 8 when the map is 512 wide and
            // its quadrants 256.
            if (qx < 8 && qy < 8) v = rgb(255, 255, 255);
            if (qx >= half - 8 && qy >= half - 8) v = rgb(255, 255, 255, 0);
            p.pixels[static_cast<size_t>(y) * side + x] = v;
        }
    return p;
}

// A checkerboard of squares cell pixels wide, with b in the top-left square because its column and
// row sum to an even number. cell must not be 0.
TerrainPicture pattern(int32_t width, int32_t height, uint32_t a, uint32_t b, int32_t cell) {
    TerrainPicture p;
    p.width = width;
    p.height = height;
    p.pixels.resize(static_cast<size_t>(width) * height);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            p.pixels[static_cast<size_t>(y) * width + x] = ((x / cell + y / cell) & 1) ? a : b;
    return p;
}

std::vector<uint32_t> greyPalette() {
    std::vector<uint32_t> palette(256);
    for (uint32_t i = 0; i < 256; ++i) palette[i] = i << 16 | i << 8 | i;
    return palette;
}

// Numbers the squares across and adds 4 for each row down, then wraps at modulo. With modulo 8 the
// rows start at 0, 4, 0 and so on; with the foliage map's four columns and modulo 6 they read 0 1
// 2 3, then 4 5 0 1, then 2 3 4 5.
TerrainBytes indexMap(int32_t width, int32_t height, int32_t cell, int32_t modulo) {
    std::vector<uint8_t> indices(static_cast<size_t>(width) * height);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            indices[static_cast<size_t>(y) * width + x] = static_cast<uint8_t>((x / cell + 4 * (y / cell)) % modulo);
    return terrain_WritePcx8(width, height, indices, greyPalette());
}

// 40 records spread 32 units apart (none touching) but for the first two,
// which share an edge; the first eight take the orientations 0 to 7.
std::vector<TerrainTileRecord> tileRecords() {
    std::vector<TerrainTileRecord> out;
    for (int32_t i = 0; i < 40; ++i) {
        // Record 0 sits at column 0 and record 1 at 16 rather than 64, which makes the touching
        // pair. The others follow the grid: record 2 is at 96, record 7 at 256, and record 8
        // starts the next line at 32.
        const int32_t column = i == 1 ? 16 : (i % 8) * 32 + (i == 0 ? 0 : 32);
        const int32_t line = (i / 8) * 32;
        // The shift turns whole units into 16.16. Entries cycle through 0 to 7, while records from
        // 8 on keep orientation 0.
        out.push_back(TerrainTileRecord{column << 16, line << 16, static_cast<uint8_t>(i % 8),
                                        static_cast<uint8_t>(i < 8 ? i : 0)});
    }
    return out;
}

// The map file names written here must match the keys under which terrain_MakeSet stores the
// files, so rename both together.
std::string terrainText(const std::string& variant) {
    std::string t =
        "// The sample terrain, written by mkterrain.\n"
        "polytrn_colormap sample_color.tga\n"
        "polytrn_detailmap sample_detail.tga\n"
        "polytrn_depthmap sample_depth.raw\n"
        "polytrn_charmap sample_char.pcx\n"
        "polytrn_foliagemap sample_foliage.pcx\n"
        "polytrn_polydata sample.pd\n"
        "polytrn_tilestrip sample_tiles.tga\n"
        "polytrn_tileinfo sample\n"
        "polytrn_sectorcount 2\n";
    t += variant == "sector5" ? "polytrn_sectors 1 5\n" : "polytrn_sectors 1 3\n";
    t += "polytrn_sectors 2 4\n"
         "polytrn_origin 0 0\n"
         "polytrn_detaildensity 128\n";
    if (variant == "wrap") t += "polytrn_wrapx 1\npolytrn_wrapy 1\n";
    t += "foliage\n"
         "  graphic tree1.gpm\n"
         "  color_lower 4210752\n"
         "  color_upper 8421504\n"
         "  match 1 3\n"
         "  stampdown_file stamp1.tga\n"
         "  stampdown_color 8421504\n"
         "  stampdown_radius 1.5\n"
         "  attrib forceon\n"
         "end\n"
         "foliage\n"
         "  graphic bush1.gpm\n"
         "  match 3 4\n"
         "end\n";
    return t;
}

const char* kEnvText =
    "// The sample environment, written by mkterrain.\n"
    "fog_rgb 100 110 120\n"
    "vertex_rgb 128 128 128\n"
    "foliage\n"
    "  graphic grass1.gpm\n"
    "  match 5\n"
    "end\n";

// Entries 0 to 7 of the tile strip; one name that is no surface, one index
// past the table, a line that is no entry.
const char* kSurfaceText =
    "INDEX_0 TSD_GRASS\nINDEX_1 TSD_DIRT\nINDEX_2 TSD_STONE\nINDEX_3 TSD_SNOW\n"
    "index_4 tsd_mud\nINDEX_5 TSD_SAND\nINDEX_6 TSD_GRAVEL\nINDEX_7 TSD_FLESH\n"
    "INDEX_300 TSD_ICE\nSURFACE_1 TSD_ICE\n";

}  // namespace

TerrainBytes terrain_WriteTga32(const TerrainPicture& picture) {
    TerrainBytes out(18, 0);
    out[2] = 2;
    out[12] = static_cast<uint8_t>(picture.width);
    out[13] = static_cast<uint8_t>(picture.width >> 8);
    out[14] = static_cast<uint8_t>(picture.height);
    out[15] = static_cast<uint8_t>(picture.height >> 8);
    out[16] = 32;
    out[17] = 8;  // eight alpha bits, bottom row first
    // The picture holds its top row first and the file its bottom row first, so the rows are
    // walked backwards.
    for (int32_t y = picture.height - 1; y >= 0; --y)
        for (int32_t x = 0; x < picture.width; ++x)
            put32(&out, picture.pixels[static_cast<size_t>(y) * picture.width + x]);
    return out;
}

TerrainBytes terrain_WritePcx8(int32_t width, int32_t height, const std::vector<uint8_t>& indices,
                               const std::vector<uint32_t>& palette) {
    // PCX lines take an even number of bytes, so a width of 255 gives 256. The extra byte stays 0,
    // as the copy below writes only width bytes into the zeroed line.
    const int32_t lineBytes = (width + 1) & ~1;
    TerrainBytes out = pcxHeader(width, height, 1, lineBytes);
    std::vector<uint8_t> line(static_cast<size_t>(lineBytes), 0);
    for (int32_t y = 0; y < height; ++y) {
        std::memcpy(line.data(), indices.data() + static_cast<size_t>(y) * width, static_cast<size_t>(width));
        pcxLine(&out, line.data(), lineBytes);
    }
    // The byte 12 announces the 768 bytes of palette that end the file; readers look for it 769
    // bytes before the end.
    out.push_back(12);
    for (int32_t i = 0; i < 256; ++i) {
        // A short palette is filled up with black and colours past 256 are ignored, so the trailer
        // keeps its fixed length.
        const uint32_t c = i < static_cast<int32_t>(palette.size()) ? palette[i] : 0;
        out.push_back(static_cast<uint8_t>(c >> 16));
        out.push_back(static_cast<uint8_t>(c >> 8));
        out.push_back(static_cast<uint8_t>(c));
    }
    return out;
}

TerrainBytes terrain_WritePcx24(const TerrainPicture& picture) {
    const int32_t lineBytes = (picture.width + 1) & ~1;
    TerrainBytes out = pcxHeader(picture.width, picture.height, 3, lineBytes);
    std::vector<uint8_t> line(static_cast<size_t>(lineBytes), 0);
    // Each row becomes three lines, red, green and blue, as the shift falls from 16 to 0; alpha is
    // dropped. Every plane line is coded on its own, so no run crosses from one into the next.
    for (int32_t y = 0; y < picture.height; ++y)
        for (int32_t shift = 16; shift >= 0; shift -= 8) {
            for (int32_t x = 0; x < picture.width; ++x)
                line[x] = static_cast<uint8_t>(picture.pixels[static_cast<size_t>(y) * picture.width + x] >> shift);
            pcxLine(&out, line.data(), lineBytes);
        }
    return out;
}

// A 16-byte header, then 12 bytes a record. magic must point to at least four characters.
TerrainBytes terrain_WriteTil(const std::vector<TerrainTileRecord>& records, const char* magic,
                              int64_t claimedCount) {
    TerrainBytes out(magic, magic + 4);
    // Any negative claimedCount means the real count; 0 is itself a claim. The size that follows
    // always comes from the real records: 40 of them give 496 even when the header claims 1000.
    const uint32_t count = static_cast<uint32_t>(claimedCount >= 0 ? claimedCount : int64_t(records.size()));
    put32(&out, count);
    put32(&out, static_cast<uint32_t>(16 + 12 * records.size()));
    put32(&out, 0);
    for (const TerrainTileRecord& r : records) {
        put32(&out, static_cast<uint32_t>(r.x));
        put32(&out, static_cast<uint32_t>(r.y));
        out.push_back(r.entry);
        out.push_back(r.orientation);
        put16(&out, 0);
    }
    return out;
}

// terrain_MakeSet accepts only the names in this list, so a new variant must be added here as well
// as where it takes effect.
const std::vector<std::string>& terrain_Variants() {
    static const std::vector<std::string> variants = {"default",     "wrap",      "spikes",    "column",
                                                      "til-magic",   "til-count", "short-depth", "color-512",
                                                      "char-nonsquare", "sector5", "polydata"};
    return variants;
}

bool terrain_MakeSet(uint32_t seed, const std::string& variant, TerrainSet* out) {
    bool known = false;
    for (const std::string& v : terrain_Variants()) known = known || v == variant;
    // An unknown variant leaves the caller's set untouched; a known one replaces all it held.
    if (!known) return false;
    TerrainSet& set = *out;
    set.clear();
    set["sample.trn"] = text(terrainText(variant));
    set["sample.env"] = text(kEnvText);
    set["sample_depth.raw"] = depthMap(seed, variant);
    set["sample_color.tga"] = terrain_WriteTga32(colourMap(variant == "color-512" ? 512 : kSide));
    set["sample_detail.tga"] = terrain_WriteTga32(pattern(64, 64, rgb(160, 160, 160), rgb(96, 96, 96), 8));
    set["sample_char.pcx"] = variant == "char-nonsquare" ? indexMap(256, 128, 32, 8) : indexMap(256, 256, 32, 8);
    set["sample_foliage.pcx"] = indexMap(128, 128, 32, 6);
    // Squares of 64 divide the strip into four by two, matching the entries 0 to 7 that
    // tileRecords uses.
    set["sample_tiles.tga"] = terrain_WriteTga32(pattern(256, 128, rgb(90, 140, 60), rgb(140, 120, 80), 64));
    set["sample_tiles.tsd"] = text(kSurfaceText);
    terrain_AddPolyData(&set, variant == "polydata");
    const std::vector<TerrainTileRecord> records = tileRecords();
    if (variant == "til-magic")
        set["sample.til"] = terrain_WriteTil(records, "0liX");
    else if (variant == "til-count")
        set["sample.til"] = terrain_WriteTil(records, "0lit", 1000);
    else
        set["sample.til"] = terrain_WriteTil(records);
    set["w4mapicn.pcx"] = terrain_WritePcx24(pattern(64, 64, rgb(40, 90, 40), rgb(60, 60, 60), 16));
    const char* scorches[] = {"trscrch1.tga", "trscrch2.tga", "trscrch3.tga", "qburn01.tga"};
    // Squares of alpha 200 alternate with fully transparent ones.
    for (const char* name : scorches) set[name] = terrain_WriteTga32(pattern(32, 32, rgb(20, 20, 20, 200), rgb(0, 0, 0, 0), 4));
    return true;
}
