// The world renderer's hooks in the device-loss pair.
#include "gfx/gfx_device_objects.h"
#include "render/render.h"
#include "render/render_buffers.h"

namespace {

// Hooks are registered as functions without arguments, so this pair looks up sky_Dome when it
// runs, not at registration. The pointer starts as null and is passed on unchecked.
void sky_ReleaseDomeBuffers() { sky_DomeReleaseBuffers(sky_Dome); }
void sky_CreateDomeBuffers() { sky_DomeCreateBuffers(sky_Dome); }

void render_ReleaseSharedBuffers() {
    render_SharedIB.Release();
    render_SharedVB.Release();
}

void render_CreateSharedBuffers() {
    render_SharedVB.Create(kSharedVertexFvf, kSharedVertexStride, kSharedVertices);
    render_SharedIB.Create(kSharedIndices);
}

}  // namespace

// Each entry gives the release function first and the one that makes the objects again second.
void render_AddDeviceHooks() {
    gfx_AddDeviceHook("sky", sky_ReleaseDomeBuffers, sky_CreateDomeBuffers);
    gfx_AddDeviceHook("water", water_ReleaseDeviceObjects, water_CreateDeviceObjects);
    gfx_AddDeviceHook("shadow", shadow_ReleaseDeviceObjects, shadow_RestoreDeviceObjects);
    gfx_AddDeviceHook("shared buffers", render_ReleaseSharedBuffers, render_CreateSharedBuffers);
    // wake_CreateDeviceObjects makes the disc's buffers alone, so after a reset the shared vertex
    // buffer comes back through the "shared buffers" entry.
    gfx_AddDeviceHook("wake", wake_ReleaseBuffers, wake_CreateDeviceObjects);
    gfx_AddDeviceHook("scar", scar_ReleaseDeviceObjects, scar_CreateDeviceObjects);
}

void optics_AddDeviceHooks() { gfx_AddDeviceHook("optics", optics_ReleaseDeviceObjects, optics_CreateDeviceObjects); }
