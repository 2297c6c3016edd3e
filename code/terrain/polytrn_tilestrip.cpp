// The tile strip's atlas, the stamp quads drawn from it, and the light
// colours the tile drawing and the shadow bake take.
#include <utility>

#include "gfx/glib2/gmaterial.h"
#include "gfx/glib2/gtexture.h"
#include "gfx/image.h"
#include "runtime/file.h"
#include "terrain/polytrn_tiletex.h"
#include "terrain/polytrn_view.h"

namespace {

constexpr uint32_t kAtlasFlags = 0x100003;
// The atlas cell modulated by the quad's colour, drawn opaque.
constexpr uint32_t kAtlasMaterialFlags = 0x600;
constexpr float kChannel = 0.003921569f;  // 1 / 255
constexpr float kSunShare = 0.707f;

void atlas_Release(TerrainTileAtlas* a) {
    // The material was made from the texture, so it is released before the texture is.
    if (a->material != nullptr) GMaterial::Release(a->material);
    if (a->texture != nullptr) GTexture::Release(a->texture);
    *a = TerrainTileAtlas{};
    // An empty atlas still counts one column and one row, as it does after polytrn_ResetTileCache.
    a->columns = a->rows = 1;
}

// One colour channel as 0 to 1; a shift of 16, 8 or 0 picks red, green or blue. 0x80 gives about
// 0.502.
float light_Channel(uint32_t rgb, int32_t shift) { return static_cast<float>((rgb >> shift) & 0xFF) * kChannel; }

}  // namespace

void polytrn_StampQuadVertices(const float uv[4], const float rect[4], uint32_t colour, uint8_t orientation,
                               TLVertex out[4]) {
    float ua = uv[0], va = uv[1], ub = uv[2], vb = uv[3];
    // Bit 0 mirrors left and right, bit 1 mirrors top and bottom, and bit 2 adds a quarter turn
    // after the mirrors. The order matters, since turning first would give another picture.
    if (orientation & 1) std::swap(ua, ub);
    if (orientation & 2) std::swap(va, vb);
    // Corners in strip order: top-left, top-right, bottom-left, bottom-right.
    float u[4] = {ua, ub, ua, ub}, v[4] = {va, va, vb, vb};
    if (orientation & 4) {
        // Each corner takes what the next one clockwise had.
        const float tu = u[0], tv = v[0];
        u[0] = u[1], v[0] = v[1];  // top-left from top-right
        u[1] = u[3], v[1] = v[3];  // top-right from bottom-right
        u[3] = u[2], v[3] = v[2];  // bottom-right from bottom-left
        u[2] = tu, v[2] = tv;      // bottom-left from top-left
    }
    const TerrainTileAtlas& a = polytrn_TileCache.atlas;
    // Moves all four corners by half a texel in the direction in which the coordinate grows from
    // the first corner. Both neighbours are compared because after a quarter turn u changes down
    // the quad instead of across it. For u from 0 to 0.25 the shift is positive, and for the
    // mirrored quad negative.
    const float du = (u[0] > u[1] || u[0] > u[2]) ? -0.5f * a.texelU : 0.5f * a.texelU;
    const float dv = (v[0] > v[2] || v[0] > v[1]) ? -0.5f * a.texelV : 0.5f * a.texelV;
    // The screen corners follow the same strip order as u and v and are never turned; orientation
    // changes the texture coordinates alone.
    const float x[4] = {rect[0], rect[2], rect[0], rect[2]}, y[4] = {rect[1], rect[1], rect[3], rect[3]};
    for (int32_t i = 0; i < 4; ++i)
        out[i] = TLVertex{x[i], y[i], 0.5f, 1.0f, colour, 0xFF000000u, u[i] + du, v[i] + dv, 0.0f, 0.0f};
}

void polytrn_DrawStampQuad(const float uv[4], const float rect[4], uint32_t colour, uint8_t orientation) {
    TLVertex quad[4];
    polytrn_StampQuadVertices(uv, rect, colour, orientation, quad);
    Ghw::DrawPrimitive2D(gfx8::PT_TRIANGLESTRIP, quad, 4);
}

void polytrn_ReleaseTileStrip() { atlas_Release(&polytrn_TileCache.atlas); }

void polytrn_LoadTileStrip(const char* imageName) {
    TerrainTileAtlas& a = polytrn_TileCache.atlas;
    // The old strip goes first, so a missing name or a failed load leaves an empty atlas and not
    // the former one.
    atlas_Release(&a);
    if (imageName == nullptr || imageName[0] == '\0' || !file_Exists(imageName)) return;
    ImageDesc image;
    img_InitImage(&image);
    if (img_LoadTga(&image, imageName) == kImgOk && image.pixels != nullptr && image.width > 0 && image.height > 0) {
        a.texture = GTexture::CreateFromPixels(imageName, static_cast<const uint32_t*>(image.pixels), image.width,
                                               image.height, 0, kAtlasFlags);
        // Without a texture there is no material either, but the sizes below are still filled in.
        if (a.texture != nullptr) a.material = GMaterial::Create(a.texture, kAtlasMaterialFlags);
        a.width = image.width;
        a.height = image.height;
        // An image under one cell still makes one column and one row.
        a.columns = a.width / kTerrainAtlasCell > 0 ? a.width / kTerrainAtlasCell : 1;
        // The division drops a part cell at the edge of the image.
        a.rows = a.height / kTerrainAtlasCell > 0 ? a.height / kTerrainAtlasCell : 1;
        // The step from one cell to the next as a share of the image: four columns give 0.25.
        a.cellU = 1.0f / static_cast<float>(a.columns);
        a.cellV = 1.0f / static_cast<float>(a.rows);
        a.texelU = 1.0f / static_cast<float>(a.width);
        a.texelV = 1.0f / static_cast<float>(a.height);
    }
    // Runs after a failed load too, which is why the image is initialised before the load is
    // tried.
    img_FreeImage(&image);
}

// The tint is full light, a share of the sun plus the ambient. The shadow colour is the part of it
// left without the sun, so multiplying lit ground by it leaves the ambient. With sun 0xFF and
// ambient 0x40 in a channel the tint is about 0.958 and the shade 255 * 0.251 / 0.958, cut to 66.
void polytrn_SetLightColours(uint32_t sun, uint32_t ambient) {
    float tint[3];
    double shade[3];
    for (int32_t i = 0; i < 3; ++i) {
        // Red, green and blue in turn: shifts of 16, 8 and 0.
        const int32_t shift = 16 - 8 * i;
        const float a = light_Channel(ambient, shift);
        tint[i] = kSunShare * light_Channel(sun, shift) + a;
        // A channel black in both sun and ambient casts no shadow.
        shade[i] = tint[i] > 0.0f ? 255.0 * a / tint[i] : 255.0;
        // A channel above 255 would spill into its neighbour when the three are packed below.
        if (shade[i] > 255.0) shade[i] = 255.0;
    }
    TerrainTileColours& c = polytrn_TileColours;
    // Each depth gets the same colours; the tile drawing looks them up by the tile's depth.
    for (int32_t d = 0; d < 7; ++d) {
        c.tint[d] = gfx8::ColorValue{tint[0], tint[1], tint[2], 1.0f};
        c.white[d] = gfx8::ColorValue{1.0f, 1.0f, 1.0f, 1.0f};
    }
    polytrn_TileCache.shadowColour = 0xFF000000u | static_cast<uint32_t>(shade[0]) << 16 |
                                     static_cast<uint32_t>(shade[1]) << 8 | static_cast<uint32_t>(shade[2]);
}

// Neutral colours, with no tint on the tiles and a white shadow colour, which hold until
// polytrn_SetLightColours is called.
void polytrn_ResetLightTables() {
    TerrainTileColours& c = polytrn_TileColours;
    for (int32_t d = 0; d < 7; ++d) {
        c.tint[d] = gfx8::ColorValue{1.0f, 1.0f, 1.0f, 1.0f};
        c.white[d] = gfx8::ColorValue{1.0f, 1.0f, 1.0f, 1.0f};
    }
    polytrn_TileCache.shadowColour = 0xFFFFFFFFu;
}
