// The device-loss pair: each step tests its own objects for presence, so
// either may run with any of them missing.
#include "gfx/gfx_device_objects.h"

#include "gfx/gsys.h"
#include "gfx/light.h"
#include "gfx/model_material.h"
#include "particles/particles.h"
#include "render/render.h"
#include "render/render_buffers.h"
#include "terrain/polytrn_device.h"
#include "terrain/polytrn_life.h"

void gfx_ReleaseDeviceObjects() {
    light_ReleaseDeviceObjects();
    sky_DomeReleaseBuffers(sky_Dome);
    water_ReleaseDeviceObjects();
    shadow_ReleaseDeviceObjects();
    render_SharedIB.Release();
    render_SharedVB.Release();
    wake_ReleaseBuffers();
    scar_ReleaseDeviceObjects();
    particle_ReleaseDeviceObjects();
    gpm_OnDeviceLost();
    polytrn_OnDeviceLost();
    optics_ReleaseDeviceObjects();
}

void gfx_RestoreDeviceObjects() {
    optics_CreateDeviceObjects();
    polytrn_OnDeviceRestored();
    gpm_OnDeviceRestored();
    particle_CreateDeviceObjects();
    scar_CreateDeviceObjects();
    wake_CreateDeviceObjects();
    render_SharedVB.Create(kSharedVertexFvf, kSharedVertexStride, kSharedVertices);
    render_SharedIB.Create(kSharedIndices);
    shadow_RestoreDeviceObjects();
    water_CreateDeviceObjects();
    sky_DomeCreateBuffers(sky_Dome);
    gsys_ResetMaterial();
    polytrn_Life.envCubeFrames = 0;
    gsys_RebuildEnvCubes();
    light_CreateDeviceObjects();
}
