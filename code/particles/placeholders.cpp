// Until the particle effects exist their entry points do nothing.
#include "particles/particles.h"

void particle_KillAllSystems() {}
void particle_Update(uint32_t) {}
void particle_ReleaseRenderer() {}
void particle_ReleaseDeviceObjects() {}
void particle_CreateDeviceObjects() {}
void particle_ToggleDebug() {}
int32_t particle_FindEffect(const char*) { return 0; }
void particle_SpawnEffectAt(DCB*, DCB*, const FixVec*, int32_t) {}
