// The current weapon's sight overlays, each layer's quad in the 1024 x 768
// virtual screen (a scaled layer sized by the sight dot setting). On its own,
// so that the draw frame's test can record the call.
#include <bit>

#include "combat/player.h"
#include "gfx/glib2/ghw.h"
#include "gfx/glib2/gmaterial.h"

namespace {

// Each sight layer of the armed weapon becomes one textured quad. Its rectangle is worked out in
// virtual screen units, then stretched to the current viewport and moved by the viewport's corner.
// Layers are drawn in array order, and those without a material are passed over.
constexpr uint32_t kOverlayMaterialFlags = 0x700000;
constexpr uint32_t kOverlayColour = 0xFF808080;
constexpr uint32_t kOverlayDepthBits = 0x3DCCCCCD;  // 0.1
constexpr float kVirtualWidth = 1024.0f;
constexpr float kVirtualHeight = 768.0f;

}  // namespace

// Writes left, top, right and bottom to out, which must hold four values. An unscaled layer
// ignores dotSize.
void player_SightRect(const WeaponSight* sight, int32_t dotSize, int32_t* out) {
    if (sight->scale == 0) {
        out[0] = sight->x0;
        out[1] = sight->y0;
        out[2] = sight->x1;
        out[3] = sight->y1;
        return;
    }
    const int64_t s = dotSize < 0 ? 0 : dotSize > 2 ? 2 : dotSize;
    const int64_t cx = (int64_t{sight->x0} + sight->x1) / 2, cy = (int64_t{sight->y0} + sight->y1) / 2;
    // Half the size is (s + 2) eighths of the full one, so settings 0, 1 and 2 give half, three
    // quarters and full size about the same centre. For x from 448 to 576 the centre is 512, and
    // the edges become 480 and 544, 464 and 560, or 448 and 576.
    const int64_t hw = ((s + 2) * (int64_t{sight->x1} - sight->x0)) >> 3;
    const int64_t hh = ((s + 2) * (int64_t{sight->y1} - sight->y0)) >> 3;
    out[0] = static_cast<int32_t>(cx - hw);
    out[1] = static_cast<int32_t>(cy - hh);
    out[2] = static_cast<int32_t>(cx + hw);
    out[3] = static_cast<int32_t>(cy + hh);
}

void player_DrawWeaponOverlays() {
    const WeaponSlot* slot = player_ArmedSlot(dcb_Resolve(player_State.object));
    if (slot == nullptr) return;
    const WeaponType* type = slot->type;
    GhwRect viewport{};
    Ghw::GetViewportRect(&viewport);
    // Each axis has its own factor: a viewport 1280 wide gives 1.25, so a virtual x of 480 lands
    // 600 pixels from its left edge.
    const float sx = static_cast<float>(viewport.right - viewport.left) / kVirtualWidth;
    const float sy = static_cast<float>(viewport.bottom - viewport.top) / kVirtualHeight;
    const int32_t layers = type->sightsCount < kWeaponSights ? type->sightsCount : kWeaponSights;
    for (int32_t i = 0; i < layers; ++i) {
        const WeaponSight& sight = type->sights[i];
        if (sight.material == nullptr) continue;
        GMaterial::Apply(sight.material, kOverlayMaterialFlags);
        int32_t r[4];
        player_SightRect(&sight, player_State.dotSize, r);
        Ghw::SetDrawColor(kOverlayColour);
        // The constant holds the float's bits, so it has to be reinterpreted; a plain conversion
        // would give a number near a billion.
        Ghw::SetDrawDepth(std::bit_cast<float>(kOverlayDepthBits));
        const GhwRectF uv{0.0f, 0.0f, 1.0f, 1.0f};
        const GhwRectF screen{static_cast<float>(viewport.left) + static_cast<float>(r[0]) * sx,
                              static_cast<float>(viewport.top) + static_cast<float>(r[1]) * sy,
                              static_cast<float>(viewport.left) + static_cast<float>(r[2]) * sx,
                              static_cast<float>(viewport.top) + static_cast<float>(r[3]) * sy};
        Ghw::DrawQuad(&uv, &screen);
    }
}
