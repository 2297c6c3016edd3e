/*
 * Creates and destroys the live systems of an effect and registers the Plain and TopAlign classes
 * with the manager. A new system knows just its definition and manager. Its destructor returns the
 * particle block to that manager's pool, so the manager must outlive its systems.
 */
#include "particles/ptl_system.h"

#include <new>

#include "particles/ptl_manager.h"
#include "world/dcb.h"

ParticleSystem::ParticleSystem(ParticleManager* m, ParticleDef* d) : def(d), manager(m) {}

ParticleSystem::~ParticleSystem() {
    if (particles) mem_FreeMemHeap(&manager->particlePool, particles);
}

ParticleSystem* particle_CreateSystem(ParticleManager* manager, ParticleDef* def, uint32_t) {
    return new (std::nothrow) ParticleSystem(manager, def);
}

bool particle_IsTopAligned(uint32_t flags, uint32_t, uint32_t) { return (flags & kPtlFlagTopAlign) != 0; }

void particle_RegisterPlainSystems(ParticleManager* manager) {
    particle_ManagerRegisterSystemType(manager, particle_CreatePlainSystem, nullptr, kPtlPlainFlags,
                                       kPtlPlainMoves, 0);
}

void particle_RegisterTopAlignSystems(ParticleManager* manager) {
    particle_ManagerRegisterSystemType(manager, particle_CreateTopAlignSystem, particle_IsTopAligned,
                                       kPtlTopAlignFlags, kPtlPlainMoves, 0);
}

void particle_SystemDestroy(ParticleEffect* effect) {
    // The callback runs first, while the systems and the owner's link are still in place. The list
    // is cleared after the deletes, as it would otherwise hold pointers to dead systems.
    if (effect->deathCallback) effect->deathCallback(effect, effect->deathUser);
    for (ParticleSystem* system : ptl_ListValues<ParticleSystem>(&effect->systems)) delete system;
    ptl_ListClear(&effect->systems);
    // The object's field names the effect that follows it.
    if (effect->owner && static_cast<void*>(effect->owner->particles) == effect)
        effect->owner->particles = nullptr;
}
