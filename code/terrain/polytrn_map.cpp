// The map icon and the overhead map: the terrain from above as rotated
// textured sector squares, and world points placed on it.
#include <cmath>
#include <cstdint>

#include "gfx/glib2/ghw.h"
#include "gfx/glib2/gimage.h"
#include "gfx/glib2/gmaterial.h"
#include "gfx/image.h"
#include "runtime/file.h"
#include "terrain/polytrn_local.h"
#include "terrain/polytrn_map.h"
#include "terrain/terrain_coords.h"

namespace {

// Works in 16.16 world coordinates, widened to 64 bits so that sums near the world's edge cannot
// overflow. The draw finds the sectors that could show at any rotation, turns each square about
// the rectangle's middle, clips its two triangles and draws what is left. Only then does it store
// centre, scale, sine and cosine in polytrn_OverheadMap, which the two conversions at the end
// read, so they answer for the last map drawn. The icon is separate and shares no state with the
// map.
constexpr int64_t kSector = int64_t{1} << kTerrainSectorShift;
constexpr float kMapDepth = 0.99f;
// Room for the square's four corners plus up to seven vertices from each of its two triangles:
// cutting a triangle by four edges gives at most 3 + 4 corners.
constexpr uint32_t kClipCapacity = 4 + 2 * 7;
constexpr float kUnit = 65536.0f;

// The image class's values for the icon: cell rows, material and texture flags.
constexpr int32_t kIconCellHeight = 12;
constexpr uint32_t kIconMaterialFlags = 561, kIconTextureFlags = 0x200000;

// Integer division truncates towards zero, so negative values are rounded on their magnitude: -1
// becomes -kSector, not 0.
int64_t floorToSector(int64_t v) { return v >= 0 ? v / kSector * kSector : -((-v + kSector - 1) / kSector) * kSector; }
int64_t ceilToSector(int64_t v) { return -floorToSector(-v); }
// The upper limit is one past INT32_MAX because the loops treat it as exclusive; both limits are
// powers of two, so they stay on sector boundaries.
int64_t clampToWorld(int64_t v) { return v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? int64_t{INT32_MAX} + 1 : v; }

TLVertex mapVertex(float x, float y, uint32_t colour, float u, float v) {
    return TLVertex{x, y, kMapDepth, 1.0f, colour, 0xff000000u, u, v, 0.0f, 0.0f};
}

}  // namespace

void polytrn_LoadMapIcon() {
    if (GImage::IsLive(polytrn_MapIcon)) GImage::Release(polytrn_MapIcon);
    polytrn_MapIcon = nullptr;
    if (!file_Exists("w4mapicn.pcx")) return;
    ImageDesc image;
    img_InitImage(&image);
    if (img_LoadPcx(&image, "w4mapicn.pcx") == kImgOk && image.pixels != nullptr && image.width > 0 &&
        image.height > 0) {
        auto* pixels = static_cast<uint32_t*>(image.pixels);
        // The low byte moves up to alpha and the colour becomes white: 0x00123480 turns into
        // 0x80ffffff.
        for (int32_t i = 0; i < int32_t{image.width} * image.height; ++i) pixels[i] = pixels[i] << 24 | 0xffffffu;
        polytrn_MapIcon = GImage::Create();
        if (polytrn_MapIcon != nullptr &&
            GImage::LoadEx(polytrn_MapIcon, pixels, image.width, image.height, kIconCellHeight, kIconMaterialFlags,
                           kIconTextureFlags) != 0) {
            GImage::Release(polytrn_MapIcon);
            polytrn_MapIcon = nullptr;
        }
    }
    img_FreeImage(&image);
}

void polytrn_DrawOverheadMap(FixVec centre, const float rect[4], float scale, uint32_t rotation, int32_t modeFlag,
                             uint32_t colour) {
    // Written as a negated test so that NaN is caught too; the state of the previous map stays as
    // it was.
    if (!(scale > 0.0f) || !std::isfinite(scale)) return;  // no map to place anything on
    const float cx = (rect[0] + rect[2]) * 0.5f, cy = (rect[1] + rect[3]) * 0.5f;
    const double diagonal = std::hypot(double{rect[2]} - rect[0], double{rect[3]} - rect[1]);
    // Half the diagonal already reaches the corners at any rotation; 0.8 leaves a margin. A 300 by
    // 400 rectangle at scale 2 gives 500 * 0.8 * 2 = 800 world units. The cap keeps the conversion
    // to int64_t in range and still exceeds the whole world's width.
    const double radius = std::fmin(diagonal * 0.8 * scale * kUnit, 0x1p33);
    const int64_t x0 = clampToWorld(floorToSector(centre.x - static_cast<int64_t>(radius)));
    const int64_t x1 = clampToWorld(ceilToSector(centre.x + static_cast<int64_t>(radius)));
    const int64_t y0 = clampToWorld(floorToSector(centre.y - static_cast<int64_t>(radius)));
    const int64_t y1 = clampToWorld(ceilToSector(centre.y + static_cast<int64_t>(radius)));
    // Unsigned wrap-around makes the subtraction valid for every rotation: 0x40000000 gives angle
    // 0, and 0 gives 0xC000 of 65536 steps, three quarters of a turn.
    const float angle = static_cast<float>((rotation - 0x40000000u) >> 16) * 6.28318530718f / 65536.0f;
    const float s = std::sin(angle), c = std::cos(angle);
    const GhwRectF clip{rect[0], rect[1], rect[2], rect[3]};
    Ghw::SetClipRect(&clip);
    const float toScreen = 1.0f / scale / kUnit;
    const uint16_t triangles[2][3] = {{0, 1, 2}, {0, 2, 3}};
    for (int64_t sy = y0; sy < y1; sy += kSector) {
        // The sector line of the square's inside (lines run south).
        const int64_t line = (-(sy + kSector / 2)) >> kTerrainSectorShift;
        // The subtraction is done in integers before the cast, since a float cannot hold every
        // 32-bit coordinate exactly. Screen y grows downwards, so the southern edge comes out as
        // the larger y.
        const float first = cy - static_cast<float>(sy - centre.y) * toScreen;
        const float second = cy - static_cast<float>(sy + kSector - centre.y) * toScreen;
        for (int64_t sx = x0; sx < x1; sx += kSector) {
            const int32_t slot = polytrn_Slot(sx >> kTerrainSectorShift, line);
            // Without a slot all four corners get the texture pair 0, 0, so the square shows a
            // single point of overhead texture 0.
            const float t = slot < 0 ? 0.0f : 1.0f;
            const float left = static_cast<float>(sx - centre.x) * toScreen + cx;
            const float right = static_cast<float>(sx + kSector - centre.x) * toScreen + cx;
            TLVertex v[kClipCapacity] = {mapVertex(left, first, colour, 0, t), mapVertex(right, first, colour, t, t),
                                         mapVertex(right, second, colour, t, 0), mapVertex(left, second, colour, 0, 0)};
            for (int32_t k = 0; k < 4; ++k) {
                const float dx = v[k].x - cx, dy = v[k].y - cy;
                v[k].x = dx * c - dy * s + cx;
                v[k].y = dx * s + dy * c + cy;
            }
            GMaterial* material = polytrn_Textures.overhead[slot < 0 ? 0 : slot];
            // Starts again at the four corners for each square; clipping receives it by address
            // and both triangles share the one vertex array.
            uint32_t count = 4;
            for (const uint16_t* triangle : triangles) {
                uint16_t fan[7];
                const uint32_t n = Ghw::ClipTriangle(v, kClipCapacity, &count, triangle, fan, 0);
                if (n == 0 || GMaterial::Apply(material, modeFlag ? 0x500000u : 0x600000u) != kGhwOk) continue;
                Ghw::DrawIndexedPrimitive2D(gfx8::PT_TRIANGLEFAN, v, count, fan, n);
            }
        }
    }
    TerrainOverheadMap& map = polytrn_OverheadMap;
    map.origin = centre;
    // Kept as whole pixels, so converted points are placed from the rounded centre: 50.5 is stored
    // as 51.
    map.screenX = static_cast<int32_t>(std::lround(cx));
    map.screenY = static_cast<int32_t>(std::lround(cy));
    map.scale = scale;
    map.sine = s;
    map.cosine = c;
}

// Repeats the draw's transform: offset from the origin, scale, flip y, then rotate. At scale 2 and
// angle 0, a point 100 units east and 40 north lands 50 right of and 20 above the centre. The
// stored scale is a divisor and must not be 0.
void polytrn_WorldToMapPos(float out[3], FixVec point) {
    const TerrainOverheadMap& map = polytrn_OverheadMap;
    const float toMap = 1.0f / map.scale / kUnit;
    const float dx = static_cast<float>(int64_t{point.x} - map.origin.x) * toMap;
    const float dy = -static_cast<float>(int64_t{point.y} - map.origin.y) * toMap;
    out[0] = map.cosine * dx - map.sine * dy + static_cast<float>(map.screenX);
    out[1] = map.cosine * dy + map.sine * dx + static_cast<float>(map.screenY);
    out[2] = static_cast<float>(point.z) * toMap;
}

// For example, ten world units (655360) at scale 2 give 5.
float polytrn_ToMapUnits(int32_t length) { return static_cast<float>(length) / polytrn_OverheadMap.scale / kUnit; }
