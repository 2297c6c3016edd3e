// A foliage cell's plants: 36 candidates on a jittered 6 x 6 grid from the
// cell's own stream, kept off tile-information squares and where the
// foliage map allows the kind, each a turned copy of the kind's model on
// the ground with its colour taken from the colour map under it.
#include <cmath>

#include "terrain/polytrn_foliage.h"
#include "terrain/polytrn_height.h"
#include "terrain/polytrn_maps.h"
#include "terrain/polytrn_surface.h"
#include "terrain/terrain_coords.h"

namespace {

constexpr uint32_t kSeed = 0xa55b1eedu;
constexpr float kSpacing = 2.6f;
// Scales 16 random bits to 0 up to 1.8. That is less than kSpacing, so grid neighbours stay at
// least 0.8 apart along their axis.
constexpr float kJitter = 0.00002746582f;
// Scales 16 random bits to just under a full turn in radians.
constexpr float kTurn = 0.00009587372f;
constexpr float kLowerLimit = 0.125f;
constexpr int32_t kProbeRadius = 2 << 16;
constexpr int32_t kHalfUnit = 1 << 15;
constexpr uint32_t kFlatGreyTexel = 0xFF808080u;

uint32_t rotl(uint32_t x, uint32_t n) {
    // A count of 0 is handled apart, since shifting a 32-bit value by 32 is undefined.
    n &= 31;
    return n == 0 ? x : (x << n) | (x >> (32 - n));
}

// The state is also the number returned. The XOR moves a zero state on to 1; the rotations and the
// sum alone would leave it at 0 for good.
uint32_t stream_Step(uint32_t* x) {
    *x = rotl(rotl(*x, 11) + *x, 4) ^ 1u;
    return *x;
}

// Five-bit two's complement: 15 stays 15, 16 becomes -16 and 31 becomes -1.
int32_t signed5(uint32_t v) { return static_cast<int32_t>(v & 31) - ((v & 16) ? 32 : 0); }

// Rounds to the nearest 16.16 value, 1.5 giving 98304. The input must stay below 32,768 in size to
// fit.
int32_t fix(double units) { return static_cast<int32_t>(std::lround(units * 65536.0)); }

uint32_t place_Colour(const FoliageSpec& spec, float modelY, const uint32_t samples[4]) {
    // Chosen by the vertex's height in the model, before it is halved and put on the ground, so
    // one plant can use both modes.
    const uint32_t mode = modelY <= kLowerLimit ? spec.colorLower : spec.colorUpper;
    const uint32_t average = polytrn_FoliageNibbleAverage(samples);
    switch (mode) {
        case 0: return average;
        // Subtracting 0xbfbfc0 equals adding 0xFF404040 modulo 2^32: each channel is halved and
        // raised by 64, with full alpha. 0x808080 becomes 0xFF808080. A channel reaches at most
        // 0xBF, so none carries into the next.
        case 1: return ((average >> 1) & 0x7f7f7fu) - 0xbfbfc0u;
        case 2: {
            uint32_t alpha = 0;
            // Turns the samples' mean alpha into an opaque grey. Alphas 255, 255, 0 and 0 sum to
            // 510 and give 0xFF7F7F7F.
            for (int32_t i = 0; i < 4; ++i) alpha += samples[i] >> 24;
            alpha /= 4;
            return 0xFF000000u | alpha << 16 | alpha << 8 | alpha;
        }
        default: return 0xFFFF2020u;
    }
}

}  // namespace

// Splitting the nibbles lets three channels be summed in one word; the masks remove the fractions
// that slip into neighbouring bits. Both halves round down, so 0x1F, 0x1F, 0x20, 0x20 give 0x17,
// less than the plain mean.
uint32_t polytrn_FoliageNibbleAverage(const uint32_t samples[4]) {
    uint32_t high = 0, low = 0;
    for (int32_t i = 0; i < 4; ++i) {
        high += samples[i] & 0xf0f0f0u;
        low += samples[i] & 0x0f0f0fu;
    }
    return ((high / 4) & 0xf0f0f0u) + ((low / 4) & 0x0f0f0fu);
}

uint8_t polytrn_GetFoliageMapValueWrapped(int32_t x, int32_t y) {
    const TerrainIndexMap& map = polytrn_Maps.foliageMap;
    // A side above 1,024 cells would make the shift below negative.
    if (map.cells == nullptr || map.side <= 0 || map.sideLog2 > 10) return 0;
    // Fits 1,024 map units to the map's side. With 256 cells the shift is 2, and unit 10 falls in
    // cell 2.
    const int32_t shift = 10 - map.sideLog2;
    // Widened before negation, because the lowest 32-bit value has no positive counterpart.
    const int64_t south = -static_cast<int64_t>(y);
    const int32_t line = static_cast<int32_t>((south >> 16) & 1023) >> shift;
    const int32_t column = ((x >> 16) & 1023) >> shift;
    return map.cells[line * map.side + column];
}

uint32_t polytrn_GetTerrainColor(int32_t x, int32_t y) {
    const uint32_t* map = polytrn_Maps.colorMap;
    const int64_t south = -static_cast<int64_t>(y);
    const int32_t line = static_cast<int32_t>((south >> 16) & 1023), column = (x >> 16) & 1023;
    const uint32_t texel = map != nullptr ? map[line * kTerrainMapSide + column] : kFlatGreyTexel;
    const uint32_t tint = polytrn_Quality.color;
    uint32_t out = texel & 0xFF000000u;
    for (int32_t shift = 0; shift < 24; shift += 8) {
        // A tint byte of 128 leaves the channel as it is. With 160, a channel of 200 becomes 250,
        // and 220 becomes 275, capped at 255.
        const uint32_t c = ((texel >> shift) & 0xFF) * ((tint >> shift) & 0xFF) / 128;
        out |= (c > 255 ? 255 : c) << shift;
    }
    return out;
}

void polytrn_PlaceFoliage(int32_t kind, int32_t key, FoliageVertex* vertices, uint16_t* indexes,
                          int32_t* indexCount, int32_t* vertexCount, int32_t* zero) {
    *indexCount = *vertexCount = *zero = 0;
    // The counts are already zero here, so every early return yields an empty cell.
    if (key < 0 || kind < 0 || kind >= kTerrainFoliageSets) return;
    const FoliageModel& model = polytrn_Foliage.models[kind];
    const FoliageSpec& spec = polytrn_Foliage.specs[kind];
    if (model.vertices == nullptr || model.indexes == nullptr || model.vertexCount <= 0) return;
    const uint32_t k = static_cast<uint32_t>(key);
    const int32_t line = static_cast<int32_t>(k & 1023), column = static_cast<int32_t>((k >> 16) & 1023);
    const int32_t sectorLine = signed5(k >> 10), sectorColumn = signed5(k >> 26);
    // Buffer positions are relative to the sector, while height and colour lookups below use the
    // full ten-bit line and column.
    const float inLine = static_cast<float>(line & 511), inColumn = static_cast<float>(column & 511);
    // The seed takes only the key, not the kind, so all kinds share the same candidate spots in a
    // cell and differ in which are kept.
    uint32_t stream = rotl(kSeed, k & 31) + (k & 0x7fffffffu);
    int32_t placed = 0;
    for (int32_t i = 0; i < kFoliageCandidates; ++i) {
        // All three numbers are drawn before any candidate is skipped, so a rejection does not
        // move the plants after it.
        const uint32_t r1 = stream_Step(&stream), r2 = stream_Step(&stream), r3 = stream_Step(&stream);
        // Candidate 8 has column 2 and row 1 of the grid: offsets 6.2 and 3.6 before jitter.
        const float columnOffset = static_cast<float>(i % 6) * kSpacing + 1.0f + static_cast<float>(r1 & 0xFFFF) * kJitter;
        const float lineOffset = static_cast<float>(i / 6) * kSpacing + 1.0f + static_cast<float>(r2 & 0xFFFF) * kJitter;
        const float angle = static_cast<float>(r3 & 0xFFFF) * kTurn;
        // The flag lifts only the tile-information test; the foliage map below still applies.
        if ((spec.flags & kFoliageForceOn) == 0) {
            // World y runs against the map's lines.
            const double wx = sectorColumn * 512.0 + inColumn + columnOffset;
            const double wy = -(sectorLine * 512.0 + inLine + lineOffset);
            if (polytrn_IsNearTileInfo(fix(wx), fix(wy), kProbeRadius)) continue;
        }
        const uint8_t allowed = polytrn_GetFoliageMapValueWrapped(fix(column + columnOffset), -fix(line + lineOffset));
        if (((allowed >> kind) & 1) == 0) continue;
        const float s = std::sin(angle), c = std::cos(angle);
        // Uses the count placed, not the candidate's number, so the cell's vertices stay packed
        // without gaps.
        FoliageVertex* out = vertices + placed * model.vertexCount;
        for (int32_t v = 0; v < model.vertexCount; ++v) {
            const FoliageVertex& m = model.vertices[v];
            // Turns the vertex about the plant's root. At angle 0 the model's z runs along the
            // lines and its x along the columns, the same swap of axes the normals get.
            const float along = lineOffset + s * m.x + c * m.z, across = columnOffset + c * m.x - s * m.z;
            FoliageVertex& o = out[v];
            o.x = inLine + along;
            o.z = inColumn + across;
            const int32_t mapColumn = fix(column + across), mapLine = fix(line + along);
            // Each vertex takes the ground height under itself, so a plant follows the slope.
            // Model heights are halved: 2 stands 1 unit above the ground.
            o.y = static_cast<float>(polytrn_GetHeightWrapped(mapColumn, mapLine)) / 65536.0f + m.y * 0.5f;
            o.nx = m.nz;
            o.ny = m.ny;
            o.nz = m.nx;
            // Four points half a unit off diagonally. The line is negated because
            // polytrn_GetTerrainColor expects world y and turns it back.
            const uint32_t samples[4] = {polytrn_GetTerrainColor(mapColumn - kHalfUnit, -(mapLine - kHalfUnit)),
                                         polytrn_GetTerrainColor(mapColumn + kHalfUnit, -(mapLine - kHalfUnit)),
                                         polytrn_GetTerrainColor(mapColumn - kHalfUnit, -(mapLine + kHalfUnit)),
                                         polytrn_GetTerrainColor(mapColumn + kHalfUnit, -(mapLine + kHalfUnit))};
            o.diffuse = place_Colour(spec, m.y, samples);
            o.u0 = m.u0;
            o.v0 = m.v0;
            o.u1 = m.u1;
            o.v1 = m.v1;
        }
        uint16_t* list = indexes + placed * model.indexCount;
        const int32_t base = placed * model.vertexCount;
        // With 100 vertices, index 7 of the second plant becomes 107. The sum fits 16 bits, since
        // a kind gets slots only if 36 copies stay below 65,535 vertices.
        for (int32_t n = 0; n < model.indexCount; ++n) list[n] = static_cast<uint16_t>(model.indexes[n] + base);
        ++placed;
    }
    *indexCount = placed * model.indexCount;
    *vertexCount = placed * model.vertexCount;
}
