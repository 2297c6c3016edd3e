// The local player's hit feedback: the red flash, the camera shake and the
// HUD's hit indicator.
#include "combat/player.h"
#include "hud/hud.h"

namespace {

constexpr int32_t kHitRed = 120;
constexpr int32_t kHitShake = 10;
constexpr int32_t kLevelMax = 255;

void raise(int32_t* level, int32_t by) { *level = *level > kLevelMax - by ? kLevelMax : *level + by; }

}  // namespace

void player_HitFlash(DCB* object, DCB* source) {
    raise(&player_State.flashRed, kHitRed);
    raise(&player_State.shake, kHitShake);
    const bool isPlayer = object != nullptr && object == dcb_Resolve(player_State.object);
    hud_AddHitIndicator(source, source != nullptr ? &source->pos : nullptr, isPlayer ? kLevelMax : 0);
}
