// The local player's first-person weapon: its matrix from the object's pose,
// the weapon type's position, the view transitions and the sway.
#include <bit>

#include "combat/player.h"
#include "gfx/glib2/ghw.h"
#include "gfx/glib2/gmaterial.h"

namespace {

// The weapon is placed by building the object's rotation, adding the type's own angles, and
// carrying a local offset through the result. That offset is the sum of the type's position, the
// base offset, the view transition and the limited sway. The fixed-point matrix and its render
// form are stored together; without an armed weapon both keep their last values.
constexpr int32_t kSwayShift = 7;
constexpr int32_t kSwayLimitXY = 1024;
constexpr int32_t kSwayLimitZ = 4096;
constexpr int32_t kPositionShift = 8;

int32_t clampTo(int32_t v, int32_t limit) { return v < -limit ? -limit : v > limit ? limit : v; }

}  // namespace

void player_UpdateWeaponMatrix() {
    DCB* object = dcb_Resolve(player_State.object);
    const WeaponSlot* slot = player_ArmedSlot(object);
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
        // The object's own scale comes before its definition's, and 0 means unscaled.
        const int32_t scale = object->scale != 0 ? object->scale : object->def != nullptr ? object->def->scale : 0;
        if (scale != 0)
            math_FixMatrixFromAnglesScaled(&m, &pose, scale);
        else
            math_FixMatrixFromAngles(&m, &pose);
    }
    math_FixRotationFromAngles(&m, static_cast<BinAngle>(type->pos[3]), static_cast<BinAngle>(type->pos[4]),
                               static_cast<BinAngle>(type->pos[5]));

    int64_t point[3];
    // In the air or during a reload the transition's offset is left out, but the sway still
    // counts.
    const bool moves = (object->flags & DCB_AIRBORNE) == 0 && slot->currentState != kWeaponStateReload;
    for (int32_t i = 0; i < 3; ++i) {
        point[i] = int64_t{type->pos[i]} * (1 << kPositionShift) + player_Beside.baseOffset[i];
        if (moves) point[i] += player_Beside.transitionOutput[i];
        // A sway of 200000 shifts down to 1562, which is cut to 1024 on x and y but passes on z.
        point[i] += clampTo(player_Beside.sway[i] >> kSwayShift, i < 2 ? kSwayLimitXY : kSwayLimitZ);
    }
    const FixVec p{static_cast<int32_t>(point[0]), static_cast<int32_t>(point[1]), static_cast<int32_t>(point[2])};
    FixVec placed;
    // Must run before the translation column is overwritten below, since it reads the same matrix.
    math_FixTransformPoint(&m, &p, &placed);
    m.m[0][3] = placed.x + object->eyeOffset.x;
    m.m[1][3] = placed.y + object->eyeOffset.y;
    m.m[2][3] = placed.z + object->eyeOffset.z;
    player_Beside.weaponMatrix = m;
    math_FixMatrixToRender(&player_Beside.renderMatrix, &m);
}

// Points at the shared matrix, so its contents change with the next update.
const FixMatrix* player_GetWeaponMatrix() { return &player_Beside.weaponMatrix; }
