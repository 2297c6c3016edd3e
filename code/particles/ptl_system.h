// The live side of the particle effects: the system class registry's
// records, the particle system base and the live effect, and the effect
// operations the manager uses (System in their names is the whole effect).
#pragma once

#include <cstdint>

#include "particles/ptl_list.h"

struct DCB;
struct ParticleManager;
class ParticleDef;
class EffectDef;
struct ParticleSystem;
struct ParticleEffect;

struct Float3 {
    float x, y, z;
};

// What a system starts from: a new effect's {spawn position, direction,
// selfEmitting, 1.0, 0}; a child's {its parent's position and direction, 0,
// the parent's capacity, 1}.
struct SystemInitParams {
    Float3 position;
    Float3 direction;
    uint32_t selfEmitting;
    float countMultiplier;
    uint32_t isChild;
};

// One system class: it serves a definition whose flag and move bits are all
// within its masks and that its predicate (when there is one) accepts.
struct SystemFactory {
    ParticleSystem* (*create)(ParticleManager* manager, ParticleDef* def, uint32_t user);
    bool (*predicate)(uint32_t flags, uint32_t move, uint32_t user);
    uint32_t flagMask;
    uint32_t moveMask;
    uint32_t user;
};

// The three classes' masks: the base class, Plain (every flag but TOPALIGN,
// HAZE and FOCALWINDFORCEAGING; ORBIT too) and TopAlign (TOPALIGN as well).
constexpr uint32_t kPtlBaseFlags = 0x7B700F7;
constexpr uint32_t kPtlBaseMoves = 3;
constexpr uint32_t kPtlPlainFlags = 0x7FFEDF7;
constexpr uint32_t kPtlTopAlignFlags = 0x7FFEDFF;
constexpr uint32_t kPtlPlainMoves = 7;
constexpr uint32_t kPtlFlagTopAlign = 0x8;

// One emitter of an effect, emitting one particle definition; its particles
// come from the manager's particle pool.
struct ParticleSystem {
    ParticleSystem(ParticleManager* manager, ParticleDef* def);
    // The particle block back to the pool; a child is deleted as a member of
    // the same effect, not here.
    virtual ~ParticleSystem();
    ParticleSystem(const ParticleSystem&) = delete;
    ParticleSystem& operator=(const ParticleSystem&) = delete;

    virtual void Init(const SystemInitParams* params, ParticleEffect* effect);

    ParticleDef* def;
    ParticleManager* manager;
    ParticleSystem* child = nullptr;
    ParticleEffect* effect = nullptr;
    bool initialised = false;
    bool selfEmitting = true;
    bool isChild = false;
    void* particles = nullptr;
    void* childEmitters = nullptr;
    int32_t capacity = 0;
    int32_t liveCount = 0;
    float timeCarry = 0.0f;
};

using PtlDeathCallback = void (*)(ParticleEffect* effect, uintptr_t user);

struct ParticleEffect {
    DCB* owner = nullptr;  // the object it follows, or none
    uint32_t ownerVisibility[4] = {};
    const EffectDef* def = nullptr;
    ParticleManager* manager = nullptr;
    PtlList systems;  // ParticleSystem, owned
    uint32_t visible = 0;
    PtlDeathCallback deathCallback = nullptr;
    uintptr_t deathUser = 0;
};

// The base class's create: a new system, or none when memory runs out.
ParticleSystem* particle_CreateSystem(ParticleManager* manager, ParticleDef* def, uint32_t user);
ParticleSystem* particle_CreatePlainSystem(ParticleManager* manager, ParticleDef* def, uint32_t user);
ParticleSystem* particle_CreateTopAlignSystem(ParticleManager* manager, ParticleDef* def, uint32_t user);
// TopAlign's predicate: TOPALIGN set.
bool particle_IsTopAligned(uint32_t flags, uint32_t move, uint32_t user);
void particle_RegisterPlainSystems(ParticleManager* manager);
void particle_RegisterTopAlignSystems(ParticleManager* manager);

// Runs the death callback, deletes every system and clears the owner's
// attached effect when it is this one; the caller frees the record.
void particle_SystemDestroy(ParticleEffect* effect);
void particle_SystemSetDirection(ParticleEffect* effect, const Float3* direction);
