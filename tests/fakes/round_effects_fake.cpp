// The particle effects as the rounds' tests watch them.
#include "fakes/round_effects_fake.h"

#include "combat/ammo.h"
#include "particles/particles.h"

// Keeps what the rounds ask of the particle effects in one shared record, round_EffectsFake, which
// tests read afterwards. round_ResetEffectsFake clears all of it, trailAnswer included, so a test
// sets its answer after the reset. The rows written by round_UseMaterialEffects live in
// ammo_DefaultRows, which that reset does not touch.
RoundEffectsFake round_EffectsFake;

void round_ResetEffectsFake() { round_EffectsFake = RoundEffectsFake{}; }

void round_UseMaterialEffects() {
    // Material 3, for example, gets the row {3, 103, nullptr, 0}.
    for (int32_t m = 0; m < kAmmoMaterials; ++m)
        ammo_DefaultRows[m] = EffectRow{static_cast<uint32_t>(m), static_cast<uint16_t>(kRoundFakeEffectBase + m),
                                        nullptr, 0};
}

void particle_SpawnEffectAt(DCB*, DCB*, const FixVec* position, int32_t effect) {
    RoundEffectsFake& f = round_EffectsFake;
    // Spawns past the first 64 are counted but not stored, so spawnCount can exceed kKept and a
    // reader of spawns must stop at kKept.
    if (f.spawnCount < RoundEffectsFake::kKept) f.spawns[f.spawnCount] = {effect, *position};
    ++f.spawnCount;
}
ParticleSystem* particle_SpawnEffect(const ParticleEmitterRec* e, int32_t flags) {
    RoundEffectsFake& f = round_EffectsFake;
    ++f.trailSpawns;
    // Copied by value, so the test can still look at it after the caller's record has changed; e
    // must not be null.
    f.lastTrail = *e;
    f.trailFlags = flags;
    return f.trailAnswer;
}
void particle_UpdateAttachedSystem(DCB*) { ++round_EffectsFake.attachedUpdates; }

// As their placeholders.
void particle_KillAllSystems() {}
void particle_Update(uint32_t) {}
void particle_ReleaseRenderer() {}
void particle_ReleaseDeviceObjects() {}
void particle_CreateDeviceObjects() {}
void particle_ToggleDebug() {}
int32_t particle_FindEffect(const char*) { return 0; }
int32_t particle_SpawnAtAttachPoints(DCB*, ModelRecord*, const char*, const char*) { return 0; }
