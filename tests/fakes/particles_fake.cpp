// The particle effects' entry points as the program's tests watch them:
// each records its call.
#include <cstring>

#include "fakes/fake_log.h"
#include "fakes/particles_fake.h"
#include "world/dcb.h"
#include "particles/particles.h"
#include "world/world.h"

void particle_KillAllSystems() { fake_Record("particle_KillAllSystems"); }
void particle_Update(uint32_t frame) { fake_Record("particle_Update(%u)", frame); }
void particle_ReleaseRenderer() { fake_Record("particle_ReleaseRenderer"); }
void particle_ReleaseDeviceObjects() { fake_Record("particle_ReleaseDeviceObjects"); }
void particle_CreateDeviceObjects() { fake_Record("particle_CreateDeviceObjects"); }
void particle_ToggleDebug() { fake_Record("particle_ToggleDebug"); }
void particle_UpdateAttachedSystem(DCB*) { fake_Record("particle_UpdateAttachedSystem"); }
int32_t particle_SpawnAtAttachPoints(DCB*, ModelRecord*, const char* point, const char* effect) {
    fake_Record("particle_SpawnAtAttachPoints(%s,%s)", point, effect);
    return 1;
}
// Stock effects answer 1 + the name's length, so a test tells them apart; a
// name starting with "unknown" is no effect (0).
int32_t particle_FindEffect(const char* name) {
    if (std::strncmp(name, "unknown", 7) == 0) return 0;
    return 1 + static_cast<int32_t>(std::strlen(name));
}
// With a source of its motion, the source's velocity too.
void particle_SpawnEffectAt(DCB*, DCB* velocitySource, const FixVec* position, int32_t effect) {
    if (velocitySource == nullptr) {
        fake_Record("particle_SpawnEffectAt(%i,%i,%i,%i)", position->x, position->y, position->z, effect);
        return;
    }
    const FixVec& v = velocitySource->velocity;
    fake_Record("particle_SpawnEffectAt(%i,%i,%i,%i,%i,%i,%i)", position->x, position->y, position->z, effect, v.x, v.y,
                v.z);
}
void particle_DetachFromObject(DCB* object) {
    fake_Record("particle_DetachFromObject(%i)", dcb_GetIndex(object));
    object->particles = nullptr;
}

// Each spawn answers the same system, which the caller only keeps.
ParticleSystem* particle_SpawnEffect(const ParticleEmitterRec* e, int32_t) {
    static char system;
    fake_Record("particle_SpawnEffect(%u,%i,%i,%i,%i,%i)", e->mode, e->effect, e->pos.x, e->pos.y, e->pos.z, e->keep);
    return reinterpret_cast<ParticleSystem*>(&system);
}
// A spawn by name answers a system but for a name starting with "unknown".
ParticleSystem* particle_SpawnEffectByName(DCB*, DCB*, int32_t x, int32_t y, int32_t z, const char* name) {
    static char system;
    fake_Record("particle_SpawnEffectByName(%i,%i,%i,%s)", x, y, z, name);
    return std::strncmp(name, "unknown", 7) == 0 ? nullptr : reinterpret_cast<ParticleSystem*>(&system);
}
void particle_SetSystemPosition(ParticleSystem*, const FixVec* p) {
    fake_Record("particle_SetSystemPosition(%i,%i,%i)", p->x, p->y, p->z);
}
ParticlesFakeEnd particles_FakeEnd{};
void particle_SetDeathCallback(ParticleSystem* system, ParticleEndFn fn, uintptr_t user) {
    fake_Record("particle_SetDeathCallback");
    particles_FakeEnd = ParticlesFakeEnd{system, fn, user};
}
