/*
 * Releases the terrain's foliage and level-mesh buffers when the device is lost, rebuilds them
 * after the reset, and registers these routines with the graphics layer's device hooks.
 */
#include "terrain/polytrn_device.h"

#include "gfx/gfx_device_objects.h"
#include "terrain/polytrn_foliage.h"
#include "terrain/polytrn_life.h"
#include "terrain/polytrn_meshcache.h"
#include "terrain/polytrn_tiletex.h"

void polytrn_OnDeviceLost() {
    polytrn_ReleaseFoliage();
    polytrn_ReleaseLevelMeshes();
}

void polytrn_OnDeviceRestored() {
    polytrn_RecreateLevelMeshes();
    polytrn_CreateAllFoliageBuffers();
    polytrn_ResetTileRecords();
}

namespace {

// At zero, polytrn_UpdateEnvCube draws the faces again until its warm-up count is reached.
void polytrn_RestartEnvCube() { polytrn_Life.envCubeFrames = 0; }

}  // namespace

void polytrn_AddDeviceHooks() { gfx_AddDeviceHook("terrain", polytrn_OnDeviceLost, polytrn_OnDeviceRestored); }
void polytrn_AddEnvCubeHooks() { gfx_AddDeviceHook("terrain counter", nullptr, polytrn_RestartEnvCube); }
