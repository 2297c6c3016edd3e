// The effect controllers: the staged fire and smoke of a destroyed object
// with its demolition kill zones, and the looping sounds of a sound source.
#include "combat/combat.h"
#include "particles/particles.h"
#include "render/render.h"
#include "runtime/game/state_runner.h"
#include "session/session.h"
#include "sound/audio.h"
#include "sound/sound_emit.h"
#include "world/world.h"

namespace {

// Drives an object's particle effects and looping sounds from its state, one call at a time.
// ctrl_UpdatePfx keeps its progress in the object's upfxFlags byte, where a set bit means that the
// one-time action is done, while both controllers request their sounds again through keepEmitter.
// The low bits belong to the death effects by index, so kItemDefDeathFx may not exceed 5 without
// running into these three.
constexpr uint8_t kUpfxAnnounced = 0x20;
constexpr uint8_t kUpfxStandingEffect = 0x40;
constexpr uint8_t kUpfxDemolished = 0x80;
constexpr uint32_t kEmitterValueB = 0x10000;
constexpr int32_t kEmitterVolume = -1;

void keepEmitter(DCB* d, const SoundEntry* sound, uint32_t slot, uint32_t value) {
    sound_StartEmitter(d, sound, &d->pos, slot, value, kEmitterValueB, kEmitterVolume, nullptr);
}

}  // namespace

void ctrl_UpdatePfx(DCB* d) {
    const ItemDef* def = d->def;
    if (def == nullptr) return;
    uint8_t& stages = d->upfxFlags();
    if (d->flags & DCB_HUSK) {
        const float progress = render_DestroyProgress(d);
        if (mp_IsMultiplayer && mp_IsHost && !(stages & kUpfxAnnounced)) {
            stages |= kUpfxAnnounced;
            server_BroadcastObjectEvent(d, 0);
        }
        // Effects start only while the destruction is in progress; without a husk model, or from
        // 1.0 on, control passes to the demolition branch.
        if (d->huskModel != nullptr && progress < 1.0f) {
            for (int32_t k = 0; k < kItemDefDeathFx; ++k) {
                const ItemDefDeathFx& e = def->deathFx[k];
                const uint8_t bit = static_cast<uint8_t>(1u << k);
                // The comparison is strict: a fraction of 0.25 fires at 0.3 but not at 0.25. One
                // large jump in progress can fire several effects in the same call.
                if (!e.inUse || (stages & bit) || !(progress > e.fraction)) continue;
                particle_SpawnAtAttachPoints(d, d->huskModel, e.point, e.effect);
                stages |= bit;
            }
        } else if (mp_IsHost && def->kind == ITEMDEF_KIND_BUILDING && !(stages & kUpfxDemolished)) {
            // Marked first, so the two kill zones are added once per building, and only on the
            // host.
            stages |= kUpfxDemolished;
            round_AddImpact(ammo_FindByName("kz_OrganicBlast"), &d->pos, d, 0);
            round_AddImpact(ammo_FindByName("kz_MItemBlast"), &d->pos, d, 0);
        }
    }
    if (d->flags & (DCB_DEAD | DCB_HUSK)) return;
    if (!(stages & kUpfxStandingEffect) && d->model != nullptr && def->upsPfx[0] != '\0') {
        particle_SpawnAtAttachPoints(d, d->model, "pfx0", def->upsPfx);
        stages |= kUpfxStandingEffect;
    }
    // Limited to the last step of a pass, so several steps in one pass make a single request.
    if (state_LastStepOfPass && def->soundLoops[0] != nullptr) keepEmitter(d, def->soundLoops[0], 1, 30);
}

void ctrl_UpdateEnvSound(DCB* d) {
    if (d->def == nullptr) return;
    // The loop index doubles as the emitter slot, which keeps an object's sounds apart; slots 0
    // and 1 pass 372, later ones 124.
    for (int32_t k = 0; k < kItemDefSoundLoops; ++k)
        if (d->def->soundLoops[k] != nullptr)
            keepEmitter(d, d->def->soundLoops[k], static_cast<uint32_t>(k), k < 2 ? 372 : 124);
}
