// Particle effects: what the program shell uses of the particle systems.
#pragma once

#include <cstdint>

#include "runtime/math_fixed.h"

struct DCB;

// Destroys every live particle system (mission end and in-place restart).
void particle_KillAllSystems();
// The per-step update while not paused.
void particle_Update(uint32_t frame);
// The share of particles drawn this frame (0.25, 0.5 or 1.0 by the detail).
void particle_SetDetailScale(float scale);
// The object's attached system moved with it (each step).
void particle_UpdateAttachedSystem(DCB* object);
// The object's own attached system stopped and particles cleared.
void particle_DetachFromObject(DCB* object);
// The named effect spawned, parented to the object and placed by its matrix,
// at every attach point of the model with the name; how many.
struct ModelRecord;
int32_t particle_SpawnAtAttachPoints(DCB* object, ModelRecord* model, const char* point, const char* effect);
// The particle manager's render buffers, and the renderer's vertex shader
// and buffers, released at mission end.
void particle_ReleaseRenderer();
void particle_ReleaseDeviceObjects();
// A stock effect's handle by name (0 none), and an effect spawned at a
// 16.16 position, parented to an object and moving with another (each may
// be none).
struct DCB;
int32_t particle_FindEffect(const char* name);
void particle_SpawnEffectAt(DCB* parent, DCB* velocitySource, const FixVec* position, int32_t effect);
// The effect of that name spawned at a 16.16 position, parented to an
// object and moving with another (each may be none); the new system, none
// when the effect is missing or particles are off.
struct ParticleSystem;
ParticleSystem* particle_SpawnEffectByName(DCB* parent, DCB* velocitySource, int32_t x, int32_t y, int32_t z,
                                           const char* name);
// The system's emitters moved to a 16.16 position; nothing for none.
void particle_SetSystemPosition(ParticleSystem* system, const FixVec* position);
// The function run once with the user word when the system ends, however it
// ends; nothing for no system or no function.
using ParticleEndFn = void (*)(ParticleSystem* system, uintptr_t user);
void particle_SetDeathCallback(ParticleSystem* system, ParticleEndFn fn, uintptr_t user);
// The renderer's vertex shader and buffers made again after a device reset,
// and the device-loss hook of the pair ("particles").
void particle_CreateDeviceObjects();
void particle_AddDeviceHooks();
// The mission load's calls once the definitions are read: the stock
// effects' handles looked up by name (each one missing logged), the texture
// pages built, and at the load's texture step every definition resolved and
// the pages made anew; nothing while no definitions are loaded. The pages
// are released at the mission's end.
void particle_LoadStockEffects();
void particle_BuildTexturePages();
void particle_PrepareMission();
void particle_ReleaseTexturePages();
// Flips the particle debug switch.
void particle_ToggleDebug();
