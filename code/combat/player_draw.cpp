// The first-person weapon drawn into the frame: the player's own body, then
// the weapon's model and its hands with the weapon matrix, on the near depth
// range with the weapon's own field of view, flashing at the muzzle while
// the player's last shot marks it.
#include <cstring>

#include "combat/player.h"
#include "combat/round.h"
#include "frontend/frontend.h"
#include "gfx/gsys.h"
#include "gfx/model_draw.h"
#include "gfx/model_file.h"
#include "render/render.h"
#include "world/bone.h"
#include "world/dcb_manage.h"
#include "world/view.h"
#include "world/world.h"

namespace {

constexpr float kWeaponNearPlane = 0.05f;
constexpr float kFrameNearPlane = 0.2f;
// A model without bone animation: this many nodes take the weapon matrix,
// any past them stay hidden.
constexpr int32_t kRigidNodes = 48;
constexpr int32_t kMuzzleFrames = 3;  // 0, 1, 2
// The frame selectors the two muzzle flashes of a gun's textures follow.
constexpr int32_t kMuzzleSelector1 = 1, kMuzzleSelector2 = 2;

// Render scratch: the node matrices of one weapon draw.
RenderMatrix draw_Nodes[kModelMaxSegments];

const ModelRModel* firstRModel(const ModelRecord* model) {
    return model != nullptr ? model->header.blocks.rmodels[0] : nullptr;
}

int32_t segmentsOf(const ModelRModel* rm) {
    if (rm == nullptr || rm->segments == nullptr || rm->segmentCount <= 0) return 0;
    return rm->segmentCount < kModelMaxSegments ? rm->segmentCount : kModelMaxSegments;
}

RenderMatrix multiply(const RenderMatrix& a, const RenderMatrix& b) { return *math_MatMultiply(&a, &b); }

RenderMatrix translation(float x, float y, float z) {
    RenderMatrix t;
    math_MatTranslate(&t, x, y, z);
    return t;
}

// The animation's turn of each bone about its pivot, then the weapon
// matrix; bones no track drives follow the weapon matrix unturned.
void poseBones(const AnimObject* anim, const ModelRModel* rm, const RenderMatrix& weapon) {
    const int32_t count = segmentsOf(rm);
    RenderMatrix turns[kModelMaxSegments];
    bone_ComputeRenderTurns(anim, turns, count);
    for (int32_t i = 0; i < count; ++i) {
        const uint8_t* p = rm->segments[i].bytes + kSegPivot;
        const float x = gpm_ReadFloat(p), y = gpm_ReadFloat(p + 4), z = gpm_ReadFloat(p + 8);
        draw_Nodes[i] = multiply(multiply(multiply(translation(-x, -y, -z), turns[i]), translation(x, y, z)), weapon);
    }
}

void fillNodes(const WeaponType* type, const ModelRModel* rm) {
    const RenderMatrix& weapon = player_Beside.renderMatrix;
    for (RenderMatrix& m : draw_Nodes) m = RenderMatrix{};
    const AnimObject* anim = type->animObject;
    if (anim != nullptr && anim->play.data != nullptr && anim->play.data->tracks != nullptr && rm != nullptr &&
        bone_Pose.rotations != nullptr) {
        poseBones(anim, rm, weapon);
        return;
    }
    for (int32_t i = 0; i < kRigidNodes; ++i) draw_Nodes[i] = weapon;
}

void drawModel(const ModelRecord* model) {
    const ModelRModel* rm = firstRModel(model);
    if (rm == nullptr) return;
    if ((rm->header[kRModelFlags] & kRModelSkinned) != 0)
        model_DrawSkinned(rm, draw_Nodes);
    else
        model_DrawSegmented(rm, draw_Nodes);
}

int32_t nextMuzzleFrame() {
    player_Beside.muzzleCounter = (player_Beside.muzzleCounter + 1) % kMuzzleFrames;
    return player_Beside.muzzleCounter;
}

}  // namespace

void player_DrawViewWeaponScaled(float scale) {
    DCB* object = dcb_Resolve(player_State.object);
    const WeaponSlot* slot = player_ArmedSlot(object);
    if (slot == nullptr || slot->type->gfx1 == nullptr) return;
    const WeaponType* type = slot->type;
    player_UpdateWeaponMatrix();
    if ((type->flags & kWeaponEmplaced) == 0 && (plr_ViewOptions.weaponView & 1) == 0) return;

    gsys_SwapNearPlane(kWeaponNearPlane);
    const ViewRecord& v = view_Current;
    const int32_t width = v.right - v.left + 1, height = v.bottom - v.top + 1;
    gsys_SetViewportNear(static_cast<uint32_t>(v.left > 0 ? v.left : 0), static_cast<uint32_t>(v.top > 0 ? v.top : 0),
                         static_cast<uint32_t>(width > 0 ? width : 0), static_cast<uint32_t>(height > 0 ? height : 0));
    RenderMatrix view;
    std::memcpy(view.m, v.viewMatrix, sizeof view.m);
    gsys_SetCameraEx(&view, type->renderfov, 1.0f, scale);
    obj_SetModelCtrlRegs(object);
    render_DrawObject(object, object->team);

    fillNodes(type, firstRModel(type->gfx1));
    int32_t* selectors = gsys_Scene.frameSelectors;
    selectors[kMuzzleSelector1] = (object->flags & kShooterMuzzle1) != 0 ? nextMuzzleFrame() : 0;
    selectors[kMuzzleSelector2] = (object->flags & kShooterMuzzle2) != 0 ? nextMuzzleFrame() : 0;
    drawModel(type->gfx1);
    drawModel(type->gfxhands);
    selectors[kMuzzleSelector1] = selectors[kMuzzleSelector2] = 0;
    gsys_SwapNearPlane(kFrameNearPlane);
}

void player_DrawViewWeapon() { player_DrawViewWeaponScaled(1.0f); }
