// Particle effects: what the program shell uses of the particle systems.
#pragma once

#include <cstdint>

// Destroys every live particle system (mission end and in-place restart).
void particle_KillAllSystems();
// The per-step update while not paused.
void particle_Update(uint32_t frame);
// The particle manager's render buffers, and the renderer's vertex shader
// and buffers, released at mission end.
void particle_ReleaseRenderer();
void particle_ReleaseDeviceObjects();
// The renderer's vertex shader and buffers made again after a device reset.
void particle_CreateDeviceObjects();
// Flips the particle debug switch.
void particle_ToggleDebug();
