// The layer's own hooks in the device-loss pair: the lights, the
// environment cubes, the material reset and the models. Apart from what
// they call, so that adding them pulls in nothing else.
#include "gfx/gfx_device_objects.h"
#include "gfx/gsys.h"
#include "gfx/light.h"
#include "gfx/model_material.h"

void light_AddDeviceHooks() { gfx_AddDeviceHook("lights", light_ReleaseDeviceObjects, light_CreateDeviceObjects); }
void gsys_AddEnvCubeHooks() { gfx_AddDeviceHook("env cubes", nullptr, gsys_RebuildEnvCubes); }
void gsys_AddMaterialHooks() { gfx_AddDeviceHook("material reset", nullptr, gsys_ResetMaterial); }
void gpm_AddDeviceHooks() { gfx_AddDeviceHook("models", gpm_OnDeviceLost, gpm_OnDeviceRestored); }
