// The effects of a blast or an impact at a point: the stock effect, the
// kill zone, the dirt impact of the source's ammunition and the flying
// debris; and the sound of a part breaking off.
#include "combat/combat.h"
#include "combat/round.h"
#include "particles/particles.h"
#include "session/session.h"
#include "sound/audio.h"
#include "sound/sndtrig_game.h"
#include "terrain/polytrn_surface.h"
#include "world/dcb_effects.h"
#include "world/world.h"

namespace {

constexpr int32_t kMaxDebris = 8;

int32_t capped(int32_t n) { return n < 0 ? 0 : n > kMaxDebris ? kMaxDebris : n; }

void dirtImpact(DCB* source, const FixPose* point) {
    const int32_t ammo = dcb_IsLive(source) ? source->ammoIndex : 0;
    ammo_PlayImpactEffect(ammo, kSurfaceDirt, &point->pos, dcb_IsLive(source) ? source : nullptr);
}

// One round flying off the point: its yaw about the point's, a pitch of a
// random share of pitchRange, and (random | 0x100) x speed.
void throwRound(const FixPose* point, DCB* owner, uint32_t pitchRange, int32_t speed) {
    FixPose pose{point->pos, 0, 0, 0};
    pose.yaw = point->yaw + (math_Random3() << 16);
    pose.pitch = static_cast<BinAngle>(math_Random3() * pitchRange);
    round_SpawnDebrisRound(&pose, owner, static_cast<int32_t>((math_Random3() | 0x100) * static_cast<uint32_t>(speed)));
}

}  // namespace

void dcb_BlastEffects(DCB* source, const FixPose* point, int32_t debris) {
    if (point == nullptr) return;
    debris = capped(debris);
    particle_SpawnEffectAt(nullptr, nullptr, &point->pos, particle_FindEffect("Effect_AirExp"));
    round_AddImpact(ammo_FindByName("kz_M406HE"), &point->pos, dcb_IsLive(source) ? source : nullptr, 0);
    dirtImpact(source, point);
    if (mp_IsMultiplayer) return;
    const int32_t n = debris / 2;
    DCB* owner = dcb_IsLive(source) ? source : nullptr;
    for (int32_t i = 0; i < n; ++i) throwRound(point, owner, 32768, 20);
    for (int32_t i = 0; i < n; ++i) throwRound(point, owner, 65536, 20);
}

void dcb_ImpactEffects(DCB* source, const FixPose* point, int32_t sparks) {
    if (point == nullptr) return;
    particle_SpawnEffectAt(nullptr, nullptr, &point->pos, particle_FindEffect("Effect_DirtExp"));
    dirtImpact(source, point);
    const int32_t n = capped(sparks);
    DCB* owner = dcb_IsLive(source) ? source : nullptr;
    for (int32_t i = 0; i < n; ++i) throwRound(point, owner, 16384, 30);
}

void dcb_PartBreakSound(DCB* object, int32_t part, int32_t, DCB* source) {
    if (!dcb_IsLive(object) || part == 0 || object->def == nullptr) return;
    // Parts outside 1..31 have no bit: never broken.
    if (part > 0 && part < 32 && (object->brokenParts & (1u << part))) return;
    sound_PlayAtObject(sound_PartBreakEntry, &object->pos, dcb_IsLive(source) ? source : nullptr);
}
