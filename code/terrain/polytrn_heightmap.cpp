// The height map from the depth file, the bounds pyramid over it and the
// shadow map marched over it (or read from the mission's ".smp").
#include <algorithm>
#include <cstring>

#include "gfx/image.h"
#include "mission/mission.h"
#include "runtime/errlog.h"
#include "runtime/file.h"
#include "terrain/polytrn_local.h"
#include "terrain/terrain.h"

namespace {

constexpr int32_t kSide = 1024;
constexpr int32_t kHalf = 512;

inline uint16_t polytrn_Saturate(uint32_t v) { return static_cast<uint16_t>(v > 65535 ? 65535 : v); }

// The depth file's bytes, zero where the file is short; none when it is
// missing or no buffer can be had.
uint8_t* polytrn_ReadDepthBytes() {
    const char* name = polytrn_Maps.config.depthMapName;
    if (name[0] == '\0' || !file_Exists(name)) return nullptr;
    uint8_t* bytes = static_cast<uint8_t*>(polytrn_Alloc(kTerrainDepthFileBytes, "PolyTrn depthfile", "depthmap"));
    if (bytes != nullptr) file_RawLoaderEx(name, bytes, kTerrainDepthFileBytes);
    return bytes;
}

// A negative scale counts as 0, said once a load.
int64_t polytrn_Scale() {
    const int32_t scale = polytrn_Maps.config.scale;
    if (scale >= 0) return scale;
    errlog_Write("Polytrn: negative polytrn_scale counts as 0");
    return 0;
}

// Over each cell's columns 2c to 2c + 2 of one line (the last wrapping to
// column 0): the lowest and the highest sample.
struct BoundsSpans {
    uint16_t low[kHalf], high[kHalf];
};
void bounds_LineSpans(const uint16_t* line, BoundsSpans& s) {
    for (int32_t c = 0; c < kHalf; ++c) {
        const uint16_t a = line[2 * c], b = line[2 * c + 1], e = line[(2 * c + 2) & (kSide - 1)];
        s.low[c] = std::min({a, b, e});
        s.high[c] = std::max({a, b, e});
    }
}

}  // namespace

void polytrn_LoadHeightMap() {
    TerrainMaps& maps = polytrn_Maps;
    maps.heights = static_cast<uint16_t*>(polytrn_Alloc(kTerrainMapSamples * 2, "PolyTrn Depth", "depthmap"));
    if (maps.heights == nullptr) return;
    uint8_t* d = polytrn_ReadDepthBytes();
    if (d == nullptr) return;
    // Past 2^20 every sample above 0 saturates, plain or blurred (16 x 255 x
    // 2^20 still fits 32 bits): the same heights in 32-bit arithmetic.
    const int64_t wide = polytrn_Scale();
    const uint32_t scale = static_cast<uint32_t>(wide < (1 << 20) ? wide : (1 << 20));
    for (int32_t i = 0; i < kTerrainMapSamples; ++i) maps.heights[i] = polytrn_Saturate(d[i] * scale);
    // Inside each quadrant, away from its edges, a 1 2 1 blur of the bytes.
    for (int32_t line = 0; line < kSide; ++line) {
        const int32_t ql = line & (kHalf - 1);
        if (ql < 2 || ql > 498) continue;
        const uint8_t *up = d + (line - 1) * kSide, *at = d + line * kSide, *down = d + (line + 1) * kSide;
        // Columns 2 to 499 of each quadrant, without a test a column.
        for (int32_t quadrant = 0; quadrant < kSide; quadrant += kHalf)
            for (int32_t c = quadrant + 2; c <= quadrant + 499; ++c) {
                const uint32_t sum = up[c - 1] + 2 * up[c] + up[c + 1] + 2 * at[c - 1] + 4 * at[c] +
                                     2 * at[c + 1] + down[c - 1] + 2 * down[c] + down[c + 1];
                maps.heights[line * kSide + c] = polytrn_Saturate((sum * scale) >> 4);
            }
    }
    polytrn_Free(d);
}

int32_t polytrn_BuildBounds() {
    TerrainMaps& maps = polytrn_Maps;
    int32_t entries = 0;
    for (int32_t side = kHalf; side >= 1; side /= 2) entries += side * side;
    maps.bounds = static_cast<TerrainBounds*>(
        polytrn_Alloc(static_cast<uint32_t>(entries) * sizeof(TerrainBounds), "PolyTrn mips", "depthmapm"));
    if (maps.bounds == nullptr) return -1;
    TerrainBounds* level = maps.bounds;
    // Each cell spans 3 x 3 samples, sharing its last line with the cell
    // below: the lines' 3-wide spans are worked out once and met by line.
    BoundsSpans spans[2];
    bounds_LineSpans(maps.heights, spans[0]);
    for (int32_t r = 0; r < kHalf; ++r) {
        BoundsSpans& top = spans[r & 1];
        BoundsSpans& bottom = spans[(r + 1) & 1];
        BoundsSpans middle;
        bounds_LineSpans(maps.heights + (2 * r + 1) * kSide, middle);
        bounds_LineSpans(maps.heights + ((2 * r + 2) & (kSide - 1)) * kSide, bottom);
        TerrainBounds* out = level + r * kHalf;
        for (int32_t c = 0; c < kHalf; ++c) {
            const uint32_t low = std::min({top.low[c], middle.low[c], bottom.low[c]});
            const uint32_t high = std::max({top.high[c], middle.high[c], bottom.high[c]});
            out[c] = TerrainBounds{static_cast<uint16_t>(low >> 7), static_cast<uint16_t>((high + 127) >> 7)};
        }
    }
    maps.boundsLevel[0] = level;
    for (int32_t k = 1, side = kHalf / 2; k < kTerrainBoundsLevels; ++k, side /= 2) {
        const TerrainBounds* below = maps.boundsLevel[k - 1];
        TerrainBounds* out = maps.boundsLevel[k - 1] + 4 * side * side;
        for (int32_t r = 0; r < side; ++r)
            for (int32_t c = 0; c < side; ++c) {
                TerrainBounds b{65535, 0};
                for (int32_t i = 0; i < 4; ++i) {
                    const TerrainBounds& e = below[(2 * r + (i >> 1)) * 2 * side + 2 * c + (i & 1)];
                    b.low = e.low < b.low ? e.low : b.low;
                    b.high = e.high > b.high ? e.high : b.high;
                }
                out[r * side + c] = b;
            }
        maps.boundsLevel[k] = out;
    }
    return 0;
}

namespace {

// The mission's shadow file when it is 1024 x 1024: blue x 128 a sample.
bool polytrn_ReadShadowFile(const char* name) {
    if (terrain_ShadowMapOn || !file_Exists(name)) return false;
    ImageDesc image;
    img_InitImage(&image);
    const bool fits = img_LoadPcx(&image, name) == kImgOk && image.width == kSide && image.height == kSide &&
                      image.pixels != nullptr;
    if (fits) {
        const uint32_t* pixels = static_cast<const uint32_t*>(image.pixels);
        for (int32_t i = 0; i < kTerrainMapSamples; ++i)
            polytrn_Maps.shadow[i] = static_cast<uint16_t>((pixels[i] & 0xFF) * 128);
    }
    img_FreeImage(&image);
    return fits;
}

// Rays toward each sample from 179.2 columns west, 0.7 columns and 256
// sample steps down a step: past the first sample that stands as high as
// the ray, the ray's height shades every sample it passes.
//
// k steps before its sample X a ray stands at 256 k over column
// X + kRayOffset[k] (the 16.16 march's own rounding, the same for every X),
// so a line is marched k by k over all its rays at once: first how far back
// each ray is blocked, then the highest blocked ray over each sample. Only
// steps below the line's highest sample can block.
constexpr int32_t kRaySteps = 256;
constexpr int32_t kRayReach = 180;  // columns a ray starts west of its sample, rounded up

struct RayOffsets {
    int32_t at[kRaySteps];
};
constexpr RayOffsets polytrn_RayOffsets() {
    RayOffsets o{};
    for (int32_t k = 0; k < kRaySteps; ++k) o.at[k] = static_cast<int32_t>((int64_t{-45875} * k) >> 16);
    return o;
}
constexpr RayOffsets kRayOffset = polytrn_RayOffsets();
static_assert(kRayOffset.at[kRaySteps - 1] >= -kRayReach);

// A line's working rows, in whole steps (a sample stands as high as a ray k
// steps back when its height >> 8 is at least k); the wrapped ones with
// kRayReach columns before (heights) or after (blocks) the line's own.
struct ShadowLine {
    uint8_t levels[kRayReach + kSide];
    uint8_t blocked[kSide + kRayReach];  // per ray: the farthest step back that is blocked
    uint8_t shade[kSide];                // per sample: the highest step of a blocked ray over it
};

void polytrn_MarchShadowLine(ShadowLine& w, const uint16_t* heights, uint16_t* shadow) {
    uint8_t* level = w.levels + kRayReach;
    for (int32_t c = 0; c < kSide; ++c) level[c] = static_cast<uint8_t>(heights[c] >> 8);
    std::memcpy(w.levels, level + kSide - kRayReach, kRayReach);
    uint8_t highest = 0;
    for (int32_t c = 0; c < kSide; ++c) highest = level[c] > highest ? level[c] : highest;
    const int32_t top = highest < kRaySteps - 1 ? highest : kRaySteps - 1;
    // Step 0 stands at height 0 over the ray's own sample: every ray is blocked there at the latest.
    std::memset(w.blocked, 0, sizeof w.blocked);
    for (int32_t k = 1; k <= top; ++k) {
        const uint8_t* h = level + kRayOffset.at[k];
        const uint8_t step = static_cast<uint8_t>(k);
        for (int32_t x = 0; x < kSide; ++x) w.blocked[x] = h[x] >= step ? step : w.blocked[x];
    }
    std::memcpy(w.blocked + kSide, w.blocked, kRayReach);
    std::memset(w.shade, 0, sizeof w.shade);
    for (int32_t k = 1; k <= top; ++k) {
        const uint8_t* b = w.blocked - kRayOffset.at[k];
        const uint8_t step = static_cast<uint8_t>(k);
        for (int32_t c = 0; c < kSide; ++c) w.shade[c] = b[c] >= step ? step : w.shade[c];
    }
    for (int32_t c = 0; c < kSide; ++c) {
        const uint16_t ray = static_cast<uint16_t>(w.shade[c] * 256);
        shadow[c] = shadow[c] < ray ? ray : shadow[c];
    }
}

void polytrn_MarchShadows() {
    ShadowLine work;
    for (int32_t line = 0; line < kSide; ++line) {
        loading_Tick();
        polytrn_MarchShadowLine(work, polytrn_Maps.heights + line * kSide, polytrn_Maps.shadow + line * kSide);
    }
}

void polytrn_WriteShadowFile(const char* name) {
    ImageDesc image;
    img_InitImage(&image);
    img_CreateBlank(&image, kSide, kSide);
    if (image.pixels == nullptr) return;
    uint32_t* pixels = static_cast<uint32_t*>(image.pixels);
    for (int32_t i = 0; i < kTerrainMapSamples; ++i) pixels[i] = (polytrn_Maps.shadow[i] >> 7) * 0x01010101u;
    img_SavePcx(&image, name);
    img_FreeImage(&image);
}

}  // namespace

void polytrn_BuildShadowMap() {
    TerrainMaps& maps = polytrn_Maps;
    if (maps.heights == nullptr) return;
    maps.shadow = static_cast<uint16_t*>(polytrn_Alloc(kTerrainMapSamples * 2, "PolyTrn Shd", "shadowmap"));
    if (maps.shadow == nullptr) return;
    char name[kTerrainNameSize];
    polytrn_MissionFileName(name, "smp");
    if (polytrn_ReadShadowFile(name)) return;
    polytrn_MarchShadows();
    if (terrain_ShadowMapOn) polytrn_WriteShadowFile(name);
}
