// Particle effects: what the program shell uses of the particle systems.
#pragma once

#include <cstdint>

struct DCB;

// Destroys every live particle system (mission end and in-place restart).
void particle_KillAllSystems();
// The per-step update while not paused.
void particle_Update(uint32_t frame);
// The object's attached system moved with it (each step).
void particle_UpdateAttachedSystem(DCB* object);
// The named effect spawned, parented to the object and placed by its matrix,
// at every attach point of the model with the name; how many.
struct ModelRecord;
int32_t particle_SpawnAtAttachPoints(DCB* object, ModelRecord* model, const char* point, const char* effect);
// The particle manager's render buffers, and the renderer's vertex shader
// and buffers, released at mission end.
void particle_ReleaseRenderer();
void particle_ReleaseDeviceObjects();
// Flips the particle debug switch.
void particle_ToggleDebug();
