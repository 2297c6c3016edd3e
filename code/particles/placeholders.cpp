// Until the particle effects exist their entry points only record their
// calls.
#include "runtime/game/placeholders.h"
#include "particles/particles.h"

void particle_KillAllSystems() { placeholder_Record("particle_KillAllSystems"); }
void particle_Update(uint32_t frame) { placeholder_Record("particle_Update(%u)", frame); }
void particle_ReleaseRenderer() { placeholder_Record("particle_ReleaseRenderer"); }
void particle_ReleaseDeviceObjects() { placeholder_Record("particle_ReleaseDeviceObjects"); }
void particle_ToggleDebug() { placeholder_Record("particle_ToggleDebug"); }
