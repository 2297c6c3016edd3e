// The particle renderer's hook in the device-loss pair.
#include "gfx/gfx_device_objects.h"
#include "particles/particles.h"

void particle_AddDeviceHooks() {
    gfx_AddDeviceHook("particles", particle_ReleaseDeviceObjects, particle_CreateDeviceObjects);
}
