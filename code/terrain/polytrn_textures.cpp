// The terrain's textures and materials from its maps: the colour map's
// quadrants (raw on cards with pixel shaders, premultiplied by the light
// level otherwise) and the premultiplied map itself, the detail texture
// and its faded copy, the depth tint, the clip, checker and noise
// textures, the scorch textures, and the renderer's materials, whose flag
// words depend on the device class read at map load.
#include <cstring>

#include "gfx/glib2/gmaterial.h"
#include "gfx/glib2/gtexture.h"
#include "gfx/image.h"
#include "gfx/texload.h"
#include "runtime/defread.h"
#include "runtime/file.h"
#include "runtime/game/game.h"
#include "runtime/math_fixed.h"
#include "terrain/polytrn_local.h"
#include "terrain/polytrn_lod.h"
#include "terrain/polytrn_scorch.h"
#include "terrain/polytrn_surface.h"
#include "terrain/polytrn_tiletex.h"

namespace {

// Builds the terrain's textures and materials in one pass and releases them in another, all held
// in polytrn_Textures. polytrn_CreateTextures reads the depth, detail and colour maps, makes each
// texture through one shared scratch buffer, and then binds the textures into materials, so the
// makers must run in that order. Whether the device has shaders and several streams, as noted in
// polytrn_Maps, decides which colour data the quadrants carry and which stage lists are used. When
// the colour map fails, the later steps are skipped and their pointers stay null.
constexpr int32_t kSide = 1024;
constexpr int32_t kHalf = 512;
constexpr uint32_t kQuadrantFlags = 0x100001;
constexpr uint32_t kFlatGrey = 0x80;
// One thirty-second of the contrast is kept: a channel of 0 becomes 124 and one of 255 becomes
// 132.
constexpr float kDetailFade = 0.03125f;

// Stage fields: alpha op and its arguments 0, 1, 2, colour op and its
// arguments 0, 1, 2, the result to TEMP.
constexpr uint32_t kTexture = gfx8::TA_TEXTURE, kDiffuse = gfx8::TA_DIFFUSE, kCurrent = gfx8::TA_CURRENT;
// As the alpha op this hands the first argument on unchanged. That carries the tile texture's
// alpha through the stages to the one that reads it as a light level.
constexpr uint32_t kSelect = gfx8::TOP_SELECTARG1;
// The texture by the vertex colour.
constexpr GMatStage kModulateStage{gfx8::TOP_MODULATE, 0, kTexture, kDiffuse, gfx8::TOP_MODULATE, 0, kTexture, kDiffuse, 0};
constexpr GMatPermutation kOverheadList{1, 0, 0, 0, {kModulateStage, {}, {}, {}}, 0};
// The tile texture lit twice over, the detail on it twice over (four times
// without the colour map's light level in alpha), and with shaders that
// light level brought in by a third stage.
constexpr GMatStage kTileStage{kSelect, 0, kTexture, kDiffuse, gfx8::TOP_MODULATE2X, 0, kTexture, kDiffuse, 0};
constexpr GMatStage kDetailStage2x{kSelect, 0, kCurrent, kDiffuse, gfx8::TOP_MODULATE2X, 0, kTexture, kCurrent, 0};
constexpr GMatStage kDetailStage4x{kSelect, 0, kCurrent, kDiffuse, gfx8::TOP_MODULATE4X, 0, kTexture, kCurrent, 0};
constexpr GMatStage kLightLevelStage{kSelect, 0, kCurrent, kDiffuse, gfx8::TOP_MODULATE2X, 0, kCurrent,
                                     kCurrent | gfx8::TA_ALPHAREPLICATE, 0};
// Both lists scale by eight in all: 2 x 2 x 2 here, with the alpha as a further factor, and 2 x 4
// in the plain list, where the colour has been multiplied by the alpha beforehand.
constexpr GMatPermutation kDetailListShaders{3, 0, 0, 0, {kTileStage, kDetailStage2x, kLightLevelStage, {}}, 0};
constexpr GMatPermutation kDetailListPlain{2, 0, 0, 0, {kTileStage, kDetailStage4x, {}, {}}, 0};
// The second pass adds onto what the light passes left.
constexpr GMatPermutation polytrn_Added(GMatPermutation list) {
    list.srcBlend = gfx8::BLEND_ONE;
    list.destBlend = gfx8::BLEND_ONE;
    list.blendEnable = 1;
    return list;
}
constexpr GMatPermutation kSecondListShaders = polytrn_Added(kDetailListShaders);
constexpr GMatPermutation kSecondListPlain = polytrn_Added(kDetailListPlain);

GTexture* polytrn_Texture(const char* name, const uint32_t* pixels, int32_t side, uint32_t flags) {
    return GTexture::CreateFromPixels(name, pixels, side, side, 0, flags);
}

// The detail texture read back and faded toward flat grey.
GTexture* polytrn_FadedDetail(GTexture* detail) {
    // Null is an allowed result and leaves the faded copy out. The texture must be square because
    // polytrn_Texture takes one side, and the limit of 4096 keeps the byte count at 64 MiB or
    // less, well inside 32 bits.
    int32_t width = 0, height = 0;
    if (detail == nullptr || GTexture::GetSize(detail, &width, &height) != 0 || width <= 0 || width != height ||
        width > 4096)
        return nullptr;
    const uint32_t bytes = static_cast<uint32_t>(width) * static_cast<uint32_t>(height) * 4;
    uint32_t* pixels = static_cast<uint32_t*>(polytrn_Alloc(bytes, "PolyTrn detail", "detailmap"));
    if (pixels == nullptr) return nullptr;
    GTexture* faded = nullptr;
    if (GTexture::ReadPixels(detail, pixels, 0) == 0) {
        for (int32_t i = 0; i < width * height; ++i) {
            uint32_t out = pixels[i] & 0xFF000000u;
            for (int32_t shift = 0; shift < 24; shift += 8) {
                const float c = static_cast<float>((pixels[i] >> shift) & 0xFF);
                const float v = kFlatGrey + (c - kFlatGrey) * kDetailFade;
                // The result lies between 124 and 132, so it needs no clamping and cannot spill
                // into the next channel; the added half rounds to the nearest value.
                out |= static_cast<uint32_t>(v + 0.5f) << shift;
            }
            pixels[i] = out;
        }
        faded = polytrn_Texture("PolyTrnDetailFaded", pixels, width, 0);
    }
    // Reached whether or not the read succeeded; the texels are only needed until the texture is
    // made.
    polytrn_Free(pixels);
    return faded;
}

// Quadrant q of a 1024 x 1024 image: the lower lines for bit 0, the right
// columns for bit 1.
void polytrn_MakeQuadrants(const uint32_t* image, uint32_t* buffer) {
    static const char* const kNames[4] = {"Colormap0", "Colormap1", "Colormap2", "Colormap3"};
    for (int32_t q = 0; q < 4; ++q) {
        // Quadrant 3 starts at 512 * 1024 + 512 = 524800. The bits mean the same as in a sector
        // slot: bit 0 picks the lines and bit 1 the columns.
        const uint32_t* from = image + ((q & 1) ? kHalf * kSide : 0) + ((q & 2) ? kHalf : 0);
        // Copied line by line, since the image has 1024 texels a line and the buffer 512.
        for (int32_t line = 0; line < kHalf; ++line)
            std::memcpy(buffer + line * kHalf, from + line * kSide, kHalf * sizeof(uint32_t));
        polytrn_Textures.quadrant[q] = polytrn_Texture(kNames[q], buffer, kHalf, kQuadrantFlags);
    }
}

void polytrn_MakeDepthTint(const uint8_t* d, uint32_t* buffer) {
    for (int32_t r = 0; r < 256; ++r)
        for (int32_t c = 0; c < 256; ++c) {
            const uint32_t sum = d[4 * r * kSide + 4 * c] + d[4 * r * kSide + 4 * c + 2] +
                                 d[(4 * r + 2) * kSide + 4 * c] + d[(4 * r + 2) * kSide + 4 * c + 2];
            buffer[r * 256 + c] = (sum / 4) << 24 | 0xFFFFFF;
        }
    polytrn_Textures.depthTint = polytrn_Texture("depthspin", buffer, 256, 0x140000);
}

void polytrn_MakeSmallTextures(uint32_t* buffer) {
    // The low two bits of i are the column: the left two columns get alpha 0 and the right two
    // full alpha, in the same grey.
    for (int32_t i = 0; i < 16; ++i) buffer[i] = (i & 3) < 2 ? 0x00808080u : 0xFF808080u;
    polytrn_Textures.clip = polytrn_Texture("PolyTrnClip", buffer, 4, 0x140003);
    for (int32_t y = 0; y < 128; ++y)
        for (int32_t x = 0; x < 128; ++x) buffer[y * 128 + x] = ((x + y) & 1) ? 0xFFFF40C0u : 0xFFFFC040u;
    polytrn_Textures.temp = polytrn_Texture("PolyTrnTemp", buffer, 128, 0);
    for (int32_t i = 0; i < 256 * 256; ++i) {
        // One offset from -8 to 7 is shared by the three channels, which keeps the noise close to
        // grey. The jitter of 0 to 3 then pushes each channel further the same way, so values stay
        // within 117 and 138 and never leave their byte.
        const int32_t d = static_cast<int32_t>(math_Random2() & 15) - 8;
        uint32_t texel = 0xFF000000u;
        for (int32_t shift = 16; shift >= 0; shift -= 8) {
            const int32_t jitter = static_cast<int32_t>(math_Random2() & 3);
            texel |= static_cast<uint32_t>(128 + d + (d >= 0 ? jitter : -jitter)) << shift;
        }
        buffer[i] = texel;
    }
    polytrn_Textures.noise = polytrn_Texture("PolyTrnNoise", buffer, polytrn_Maps.tileSize, 0);
}

// Binds textures that must exist by now. Materials the device class has no use for stay null:
// detailSecondPass without streams, and detailSingle with neither shaders nor streams.
void polytrn_MakeMaterials() {
    TerrainTextures& t = polytrn_Textures;
    const bool shaders = polytrn_Maps.shaders != 0, streams = polytrn_Maps.streams != 0;
    const uint32_t quadrantFlags = shaders ? 0x20650 : 0x20620;
    for (int32_t q = 0; q < 4; ++q) {
        t.colorDetail[q] = GMaterial::Create2(t.quadrant[q], t.detail, quadrantFlags, 0);
        t.color[q] = GMaterial::Create(t.quadrant[q], quadrantFlags);
        t.overhead[q] = shaders ? GMaterial::CreateWithState(t.quadrant[q], &kOverheadList, 0x20000)
                                : GMaterial::Create(t.quadrant[q], 0x20621);
    }
    t.clipped = GMaterial::Create2(t.quadrant[0], t.clip, 0x1060660, 0);
    t.untextured = GMaterial::Create(nullptr, 256);
    t.noiseMaterial = GMaterial::Create(t.noise, 1064);
    // The third stage needs both shaders and streams; with just one of them the plain two-stage
    // list is used.
    const bool threeStages = shaders && streams;
    t.detailBlend = GMaterial::CreateWithState2(t.temp, t.detail, threeStages ? &kDetailListShaders : &kDetailListPlain,
                                                0x1020000);
    if (shaders)
        t.detailSingle = GMaterial::Create(t.temp, 0x1000626);
    else if (streams)
        t.detailSingle = GMaterial::Create2(t.temp, t.detail, 0x1000628, 0);
    if (streams)
        t.detailSecondPass = GMaterial::CreateWithState2(t.temp, t.detail,
                                                         threeStages ? &kSecondListShaders : &kSecondListPlain, 0x1020002);
    t.tempPlain = GMaterial::Create(t.temp, 0x1000626);
    t.depthTintMaterial[0] = GMaterial::Create(t.depthTint, 0x40230);
    t.depthTintMaterial[1] = GMaterial::Create(t.depthTint, 0x40232);
}

void polytrn_MakeScorches() {
    static const char* const kScorches[kTerrainScorchKinds] = {"trscrch1.tga", "trscrch2.tga", "trscrch3.tga",
                                                               nullptr, "qburn01.tga"};
    for (int32_t k = 0; k < kTerrainScorchKinds; ++k) {
        // Kind 3 keeps its slot so that a stamp's kind can index the arrays directly; its texture
        // and material stay null, as they do for an image that fails to load.
        if (kScorches[k] == nullptr) continue;
        polytrn_Textures.scorch[k] = tex_LoadByName(kScorches[k], 0, 0);
        if (polytrn_Textures.scorch[k] != nullptr)
            polytrn_Textures.scorchMaterial[k] = GMaterial::Create(polytrn_Textures.scorch[k], 0x300628);
    }
    // Starts the mission with an empty stamp table and with every cached tile invalid, so no tile
    // keeps texels drawn from earlier textures.
    polytrn_ClearScorches();
}

// The colour map's quadrants and the premultiplied map; false when the map
// is missing or not 1024 x 1024, after its critical error.
bool polytrn_MakeColourMap(uint32_t* buffer) {
    TerrainMaps& maps = polytrn_Maps;
    const char* name = maps.config.colorMapName;
    if (!file_Exists(name)) {
        game_AddCriticalError(2, kTerrainModule, "colormap");
        return false;
    }
    ImageDesc image;
    img_InitImage(&image);
    // The size must match exactly, because the loops below and the quadrant offsets assume 1024
    // texels a line. The image is freed on this path too.
    if (img_LoadTga(&image, name) != kImgOk || image.pixels == nullptr || image.width != kSide || image.height != kSide) {
        img_FreeImage(&image);
        game_AddCriticalError(1, kTerrainModule, "colortga");
        return false;
    }
    const uint32_t* pixels = static_cast<const uint32_t*>(image.pixels);
    // With shaders the quadrants take the raw texels, whose alpha the third stage applies at draw
    // time. Without them they come from the premultiplied map, so they have to wait until the loop
    // below has filled it.
    if (maps.shaders) polytrn_MakeQuadrants(pixels, buffer);
    // A map left from an earlier call is reused and overwritten in full.
    if (maps.colorMap == nullptr)
        maps.colorMap = static_cast<uint32_t*>(polytrn_Alloc(kTerrainMapSamples * 4, "PolyTrn colormap", "colormap"));
    if (maps.colorMap != nullptr) {
        for (int32_t i = 0; i < kTerrainMapSamples; ++i) {
            // Each colour channel becomes (c * a) >> 8 and the alpha is kept: 200 at alpha 128
            // gives 100. Dividing by 256 means that 255 at alpha 255 gives 254.
            const uint32_t p = pixels[i], a = p >> 24;
            maps.colorMap[i] = (p & 0xFF000000u) | ((((p >> 16) & 0xFF) * a) >> 8) << 16 |
                               ((((p >> 8) & 0xFF) * a) >> 8) << 8 | (((p & 0xFF) * a) >> 8);
        }
        if (!maps.shaders) polytrn_MakeQuadrants(maps.colorMap, buffer);
    }
    img_FreeImage(&image);
    return maps.colorMap != nullptr;
}

}  // namespace

void polytrn_ReleaseTextures() {
    TerrainTextures& t = polytrn_Textures;
    GMaterial* const materials[] = {t.colorDetail[0],
                                    t.colorDetail[1],
                                    t.colorDetail[2],
                                    t.colorDetail[3],
                                    t.color[0],
                                    t.color[1],
                                    t.color[2],
                                    t.color[3],
                                    t.overhead[0],
                                    t.overhead[1],
                                    t.overhead[2],
                                    t.overhead[3],
                                    t.clipped,
                                    t.untextured,
                                    t.noiseMaterial,
                                    t.detailBlend,
                                    t.detailSingle,
                                    t.detailSecondPass,
                                    t.tempPlain,
                                    t.depthTintMaterial[0],
                                    t.depthTintMaterial[1]};
    // Materials go before the textures they were created from. Null entries are normal, since some
    // materials depend on the device and a failed creation stops early.
    for (GMaterial* m : materials)
        if (m != nullptr) GMaterial::Release(m);
    for (GMaterial* m : t.scorchMaterial)
        if (m != nullptr) GMaterial::Release(m);
    GTexture* const textures[] = {t.detail,      t.detailFaded, t.quadrant[0], t.quadrant[1], t.quadrant[2],
                                  t.quadrant[3], t.depthTint,   t.clip,        t.temp,        t.noise};
    for (GTexture* texture : textures)
        if (texture != nullptr) GTexture::Release(texture);
    for (GTexture* scorch : t.scorch)
        if (scorch != nullptr) GTexture::Release(scorch);
    // Blanking the pointers keeps a second call from releasing them again.
    t = TerrainTextures{};
    polytrn_ReleaseTileStrip();
}

void polytrn_CreateTextures() {
    TerrainMaps& maps = polytrn_Maps;
    // Overwrites the pointers without releasing anything, so polytrn_ReleaseTextures must have run
    // if an earlier set is still held.
    polytrn_Textures = TerrainTextures{};
    uint8_t* depth = static_cast<uint8_t*>(polytrn_Alloc(kTerrainDepthFileBytes, "PolyTrn depthfile", "depthmap"));
    if (depth != nullptr && maps.config.depthMapName[0] != '\0')
        file_RawLoaderEx(maps.config.depthMapName, depth, kTerrainDepthFileBytes);
    polytrn_Textures.detail = tex_LoadByName(maps.config.detailMapName, 1, 0);
    polytrn_Textures.detailFaded = polytrn_FadedDetail(polytrn_Textures.detail);
    // Sized for the largest user, a 512 x 512 quadrant. Each maker writes over the texels of the
    // one before, so a texture must have taken its pixels by the time its creation returns.
    uint32_t* buffer = static_cast<uint32_t*>(polytrn_Alloc(kHalf * kHalf * 4, "PolyTrn texels", "colormap"));
    if (buffer != nullptr && depth != nullptr && polytrn_MakeColourMap(buffer)) {
        polytrn_MakeDepthTint(depth, buffer);
        polytrn_MakeSmallTextures(buffer);
        polytrn_MakeMaterials();
        polytrn_ResetLightTables();
        polytrn_ResetLevelOfDetailScales();
        polytrn_MakeScorches();
        polytrn_LoadTileStrip(maps.config.tileStripImageName);
        // Cleared first, so that entries the surface file does not name, or all of them when there
        // is no file, read as code 0.
        polytrn_ClearSurfaceTable();
        const char* surfaces = maps.config.tileStripSurfaceName;
        if (surfaces[0] != '\0' && file_Exists(surfaces)) def_ReadKeywordFile(surfaces, polytrn_ParseSurfaceLine, 0);
    }
    polytrn_Free(buffer);
    polytrn_Free(depth);
}
