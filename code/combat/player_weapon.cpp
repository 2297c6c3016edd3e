// The local player's first-person weapon: its matrix from the object's pose,
// the weapon type's position, the view transitions and the sway, and the
// current weapon's sight overlays.
#include <bit>

#include "combat/player.h"
#include "gfx/glib2/ghw.h"
#include "gfx/glib2/gmaterial.h"

namespace {

constexpr uint32_t kOverlayMaterialFlags = 0x700000;
constexpr uint32_t kOverlayColour = 0xFF808080;
constexpr uint32_t kOverlayDepthBits = 0x3DCCCCCD;  // 0.1
constexpr float kVirtualWidth = 1024.0f;
constexpr float kVirtualHeight = 768.0f;
constexpr int32_t kSwayShift = 7;
constexpr int32_t kSwayLimitXY = 1024;
constexpr int32_t kSwayLimitZ = 4096;
constexpr int32_t kPositionShift = 8;

int32_t clampTo(int32_t v, int32_t limit) { return v < -limit ? -limit : v > limit ? limit : v; }

const WeaponSlot* currentSlot(const DCB* object) {
    if (object == nullptr || object->weapon == nullptr || object->weapon->type == nullptr) return nullptr;
    return object->weapon;
}

}  // namespace

void player_UpdateWeaponMatrix() {
    DCB* object = dcb_Resolve(player_State.object);
    const WeaponSlot* slot = currentSlot(object);
    if (slot == nullptr) return;
    const WeaponType* type = slot->type;

    FixMatrix m;
    if ((object->flags & DCB_STATIC) != 0) {
        m = object->matrix;
    } else {
        // The recoil rolls the weapon and the player's pitch offset tips it,
        // for this matrix only.
        FixPose pose{object->pos, object->yaw, object->pitch + 2u * object->kind.person.lookPitch,
                     object->roll + static_cast<BinAngle>(static_cast<int32_t>(object->kick()) / 4)};
        const int32_t scale = object->scale != 0 ? object->scale : object->def != nullptr ? object->def->scale : 0;
        if (scale != 0)
            math_FixMatrixFromAnglesScaled(&m, &pose, scale);
        else
            math_FixMatrixFromAngles(&m, &pose);
    }
    math_FixRotationFromAngles(&m, static_cast<BinAngle>(type->pos[3]), static_cast<BinAngle>(type->pos[4]),
                               static_cast<BinAngle>(type->pos[5]));

    int64_t point[3];
    const bool moves = (object->flags & DCB_AIRBORNE) == 0 && slot->currentState != kWeaponStateReload;
    for (int32_t i = 0; i < 3; ++i) {
        point[i] = int64_t{type->pos[i]} * (1 << kPositionShift) + player_Beside.baseOffset[i];
        if (moves) point[i] += player_Beside.transitionOutput[i];
        point[i] += clampTo(player_Beside.sway[i] >> kSwayShift, i < 2 ? kSwayLimitXY : kSwayLimitZ);
    }
    const FixVec p{static_cast<int32_t>(point[0]), static_cast<int32_t>(point[1]), static_cast<int32_t>(point[2])};
    FixVec placed;
    math_FixTransformPoint(&m, &p, &placed);
    m.m[0][3] = placed.x + object->eyeOffset.x;
    m.m[1][3] = placed.y + object->eyeOffset.y;
    m.m[2][3] = placed.z + object->eyeOffset.z;
    player_Beside.weaponMatrix = m;
    math_FixMatrixToRender(&player_Beside.renderMatrix, &m);
}

const FixMatrix* player_GetWeaponMatrix() { return &player_Beside.weaponMatrix; }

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
    const int64_t hw = ((s + 2) * (int64_t{sight->x1} - sight->x0)) >> 3;
    const int64_t hh = ((s + 2) * (int64_t{sight->y1} - sight->y0)) >> 3;
    out[0] = static_cast<int32_t>(cx - hw);
    out[1] = static_cast<int32_t>(cy - hh);
    out[2] = static_cast<int32_t>(cx + hw);
    out[3] = static_cast<int32_t>(cy + hh);
}

void player_DrawWeaponOverlays() {
    const WeaponSlot* slot = currentSlot(dcb_Resolve(player_State.object));
    if (slot == nullptr) return;
    const WeaponType* type = slot->type;
    GhwRect viewport{};
    Ghw::GetViewportRect(&viewport);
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
        Ghw::SetDrawDepth(std::bit_cast<float>(kOverlayDepthBits));
        const GhwRectF uv{0.0f, 0.0f, 1.0f, 1.0f};
        const GhwRectF screen{static_cast<float>(viewport.left) + static_cast<float>(r[0]) * sx,
                              static_cast<float>(viewport.top) + static_cast<float>(r[1]) * sy,
                              static_cast<float>(viewport.left) + static_cast<float>(r[2]) * sx,
                              static_cast<float>(viewport.top) + static_cast<float>(r[3]) * sy};
        Ghw::DrawQuad(&uv, &screen);
    }
}
