// The tile compositor: a record's target gets the
// tile's part of the colour map, the noise overlay, the tile-strip squares,
// the scorch stamps and the baked shadows, drawn as 2D quads. Coordinates
// are 64-bit until they become screen floats, so windows far from the
// origin keep their place.
#include "terrain/polytrn_tiletex.h"

#include "gfx/glib2/gmaterial.h"
#include "gfx/glib2/gtarget.h"
#include "terrain/polytrn_maps.h"
#include "terrain/polytrn_scorch.h"
#include "terrain/polytrn_surface.h"
#include "terrain/polytrn_view.h"

namespace {

// Draws a terrain tile once into a cached render target and reuses it while its record lasts.
// polytrn_ComposeTileTexture looks the tile up; on a miss it takes over the stalest record, bakes
// the shadows, selects the record's target and runs the tile_Draw helpers from the bottom layer
// up. The helpers share the device's draw colour, filter and write mask, so their order matters. A
// hit is not redrawn: a new scorch reaches a cached tile after its record is emptied or evicted.
constexpr uint32_t kFlatKey = 0x80000000u;
constexpr uint32_t kComposeClear = 0xFF00E000u;
constexpr float kClearDepth = 0.99995f;
constexpr float kDrawDepth = 0.5f;
constexpr uint32_t kGrey = 0xFF808080u;
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kColourMapFlags = 0x1700000;
constexpr uint32_t kOverlayFlags = 0x700000;

// The record unused for longest, only above age 1; the earlier of equals.
TerrainTile* tile_Oldest(uint32_t frame) {
    TerrainTile* best = nullptr;
    uint32_t bestAge = 1;
    for (TerrainTile& t : polytrn_TileCache.tiles) {
        // Unsigned subtraction keeps the age right when the frame counter wraps. At frame 10 a
        // record used in frame 9 has age 1 and stays; one used in frame 8 has age 2 and can go.
        const uint32_t age = frame - t.lastUsedFrame;
        if (age > bestAge) {
            best = &t;
            bestAge = age;
        }
    }
    return best;
}

// White, or the grey that means white on a card with only the basic
// texture operations.
uint32_t tile_White(const CapsSummary& caps) { return caps.texOpBasic ? kGrey : kWhite; }

void tile_Quad(float u0, float v0, float u1, float v1, float left, float top, float right, float bottom) {
    const GhwRectF uv{u0, v0, u1, v1};
    const GhwRectF rect{left, top, right, bottom};
    Ghw::DrawQuad(&uv, &rect);
}

void tile_SetMinFilter(gfx8::Device* d, uint32_t filter) {
    if (d != nullptr) d->SetTextureStageState(0, gfx8::TSS_MINFILTER, filter);
}

void tile_SetColourWrite(gfx8::Device* d, uint32_t mask) {
    if (d != nullptr) d->SetRenderState(gfx8::RS_COLORWRITEENABLE, mask);
}

// The colour of the tile-strip squares.
uint32_t tile_StripColour(const CapsSummary& caps) {
    const TerrainQuality& q = polytrn_Quality;
    const uint32_t colour = caps.texOpBasic ? q.halfColor : q.color;
    if (polytrn_Maps.streams && polytrn_Maps.shaders) return colour;
    // Halves each channel; the mask drops the bit shifted in from the channel above, so 0xFF804020
    // gives 0xFF402010.
    return 0xFF000000u | ((colour >> 1) & 0x7F7F7Fu);
}

void tile_DrawColourMap(const TerrainTileId& id, float side) {
    const int32_t span = polytrn_TileSpan(id.level);
    const bool flat = (id.key & kFlatKey) != 0;
    const float c = static_cast<float>((id.key >> 16) & 511), l = static_cast<float>(id.key & 511);
    const float s = static_cast<float>(span);
    const int32_t q = 2 * static_cast<int32_t>((id.key >> 25) & 1) + static_cast<int32_t>((id.key >> 9) & 1);
    GMaterial* m = polytrn_Textures.color[q];
    if (m != nullptr) GMaterial::Apply(m, kColourMapFlags);
    if (flat)
        tile_Quad(0, 0, 0, 0, 0, 0, side, side);
    else
        tile_Quad(c / 512.0f, l / 512.0f, (c + s) / 512.0f, (l + s) / 512.0f, 0, 0, side, side);
}

void tile_DrawNoise(gfx8::Device* d, const CapsSummary& caps, float side) {
    GMaterial* m = polytrn_Textures.noiseMaterial;
    if (m != nullptr) GMaterial::Apply(m, kOverlayFlags);
    // The filter is not put back here: tile_DrawShadows, or the end of the compose, sets linear
    // again.
    tile_SetMinFilter(d, gfx8::TEXF_POINT);
    Ghw::SetDrawColor(tile_White(caps));
    tile_Quad(0, 0, 1, 1, -0.5f, -0.5f, side - 0.5f, side - 0.5f);
}

void tile_DrawStrip(const TerrainTileSquare& sq, int32_t span, const CapsSummary& caps, float side) {
    const TerrainTileAtlas& a = polytrn_TileCache.atlas;
    if (a.material != nullptr) GMaterial::Apply(a.material, kOverlayFlags);
    Ghw::SetDrawDepth(kDrawDepth);
    const uint32_t colour = tile_StripColour(caps);
    // Render x of the tile: the negated world y, from its top down.
    const int64_t r0 = -sq.y1, r1 = r0 + (int64_t{span} << 16);
    // Pixels per 16.16 unit: with side 256 and span 64, a square starting 8 units right of the
    // tile's left edge begins at pixel 32.
    const double scale = static_cast<double>(side) / span / 65536.0;
    // An empty atlas counts as one cell, which keeps the divisions below off zero.
    const int32_t columns = a.columns > 0 ? a.columns : 1, rows = a.rows > 0 ? a.rows : 1;
    for (uint32_t i = 0; i < polytrn_Maps.tileInfoCount; ++i) {
        const TerrainTileInfo info = polytrn_GetTileInfo(i);
        const TerrainSquare s = polytrn_TileInfoSquare(info);
        const int64_t sr0 = -s.y1, sr1 = -s.y0;
        if (s.x0 > sq.x1 || s.x1 < sq.x0 || sr0 > r1 || sr1 < r0) continue;
        // Cells are numbered along each row: with 4 columns and 4 rows, entry 10 is column 2, row
        // 2, so u and v run from 0.5 to 0.75.
        const int32_t column = info.entry % columns, row = info.entry / columns;
        const float uv[4] = {static_cast<float>(column) / columns, static_cast<float>(row) / rows,
                             static_cast<float>(column + 1) / columns, static_cast<float>(row + 1) / rows};
        const float rect[4] = {static_cast<float>((s.x0 - sq.x0) * scale), static_cast<float>((sr0 - r0) * scale),
                               static_cast<float>((s.x1 - sq.x0) * scale), static_cast<float>((sr1 - r0) * scale)};
        polytrn_DrawStampQuad(uv, rect, colour, info.orientation);
    }
}

void tile_DrawScorches(const TerrainTileSquare& sq, int32_t span, const CapsSummary& caps, float side) {
    const TerrainScorches& table = polytrn_Scorches;
    const double scale = static_cast<double>(side) / (static_cast<double>(span) * 65536.0);
    for (int32_t i = 0; i < table.count; ++i) {
        const ScorchStamp& st = table.stamps[i];
        if (st.x0 > sq.x1 || st.y0 > sq.y1 || st.x1 < sq.x0 || st.y1 < sq.y0) continue;
        if (st.kind < 0 || st.kind >= kTerrainScorchKinds) continue;
        GMaterial* m = polytrn_Textures.scorchMaterial[st.kind];
        if (m == nullptr) continue;
        GMaterial::Apply(m, kOverlayFlags);
        Ghw::SetDrawColor(tile_White(caps));
        Ghw::SetDrawDepth(kDrawDepth);
        // World y grows upward and pixels downward, so y is taken from side: the stamp's y0 edge
        // carries v 0 and lands lower in the target than its y1 edge.
        tile_Quad(0, 0, 1, 1, static_cast<float>((st.x0 - sq.x0) * scale),
                  side - static_cast<float>((st.y0 - sq.y0) * scale), static_cast<float>((st.x1 - sq.x0) * scale),
                  side - static_cast<float>((st.y1 - sq.y0) * scale));
    }
}

void tile_DrawShadows(gfx8::Device* d, const CapsSummary& caps, float side) {
    tile_SetMinFilter(d, gfx8::TEXF_LINEAR);
    GMaterial* m = polytrn_Textures.tempPlain;
    if (m != nullptr) GMaterial::Apply(m, kOverlayFlags);
    // Bound after Apply, so that stage 0 samples the shadow target and not a texture the material
    // may have set.
    GTarget::SetOnStage(polytrn_TileCache.shadowTarget, 0);
    Ghw::SetDrawColor(tile_White(caps));
    tile_Quad(0, 0, 1, 1, -0.5f, -0.5f, side - 0.5f, side - 0.5f);
}

}  // namespace

void polytrn_ComposeTileTexture(int32_t depth, uint32_t key, int32_t ox, int32_t oz) {
    const TerrainTileId id = polytrn_TileId(depth, key, ox, oz);
    if (id.key == kTerrainTileInvalid || polytrn_TileSpan(id.level) == 0) return;
    const uint32_t frame = polytrn_View.frame;
    // A hit just refreshes the age, which protects the tile from eviction in this frame and the
    // next.
    if (TerrainTile* hit = polytrn_FindTile(id.level, id.key, id.lineOffset, id.columnOffset)) {
        hit->lastUsedFrame = frame;
        return;
    }
    TerrainTile* t = tile_Oldest(frame);
    // Without its target (none made, or lost) a record cannot be composed.
    if (t == nullptr || t->target == nullptr || t->target->texture == nullptr) return;
    t->level = id.level;
    t->key = id.key;
    t->lineOffset = id.lineOffset;
    t->columnOffset = id.columnOffset;
    t->lastUsedFrame = frame;
    // The bake renders into the shadow target, so it runs before the tile's own target is
    // selected.
    const bool shadows =
        polytrn_Quality.shadowQuality > 0 && polytrn_BakeTileShadows(id.level, id.key, id.lineOffset, id.columnOffset);
    gfx8::Device* d = Ghw::GetDevice();
    CapsSummary caps{};
    Ghw::GetCaps(&caps);
    const float side = static_cast<float>(polytrn_Maps.tileSize);
    const int32_t span = polytrn_TileSpan(id.level);
    const TerrainTileSquare sq = polytrn_TileSquare(id.level, id.key, id.lineOffset, id.columnOffset);
    if (GTarget::SelectEx(t->target, id.key | kComposeClear, kClearDepth) != kGhwOk) {
        // With the key invalid, no lookup for a real tile finds the uncomposed record, and frame 0
        // gives it a high age, so it is soon reused.
        t->key = kTerrainTileInvalid;
        t->lastUsedFrame = 0;
        return;
    }
    // Inside a scene already (the frame's), the draws join it and it stays open.
    const bool began = Ghw::BeginScene() == kGhwOk;
    Ghw::SetDrawColor(kGrey);
    Ghw::SetDrawDepth(kDrawDepth);
    tile_SetColourWrite(d, 0xF);
    tile_DrawColourMap(id, side);
    // Mask 7 leaves out the alpha bit (8), so the overlays change the colours and keep the alpha
    // that the colour map wrote under mask 0xF.
    tile_SetColourWrite(d, 7);
    if (polytrn_NoiseOverlay) tile_DrawNoise(d, caps, side);
    tile_DrawStrip(sq, span, caps, side);
    tile_DrawScorches(sq, span, caps, side);
    if (shadows) tile_DrawShadows(d, caps, side);
    // Put back for later draws, whichever overlays ran.
    tile_SetMinFilter(d, gfx8::TEXF_LINEAR);
    tile_SetColourWrite(d, 0xF);
    if (began) Ghw::EndScene();
    GTarget::Deselect(t->target);
}
