// The running mission's device-loss pair, registered with the device layer
// (Ghw::SetDeviceCallbacks) by the mission start: every default-pool object
// of the scene released before a reset of a lost device, and made again
// after a successful one. Textures, materials and fonts outlive a reset and
// are not touched.
//
// The objects are each subsystem's: each adds its hooks at start-up, and
// the order they were added in is the order of both walks. The release
// walks the hooks first to last and the restore last to first, so what was
// released last is made first. Each hook tests its own objects for
// presence, so either walk may run with any of them missing.
#pragma once

#include <cstdint>

using GfxDeviceHookFn = void (*)();

struct GfxDeviceHook {
    const char* name;         // a literal: kept, never copied
    GfxDeviceHookFn release;  // null: nothing to release
    GfxDeviceHookFn restore;  // null: nothing to make again
};

constexpr int32_t kGfxDeviceHooks = 32;
// Process lifetime: the hooks in the order added; gfx_ClearDeviceHooks
// (and the layer's process reset) empties it.
struct GfxDeviceHooks {
    GfxDeviceHook hooks[kGfxDeviceHooks];
    int32_t count;
};
extern GfxDeviceHooks gfx_DeviceHooks;

// A hook added after the others; one of a name already added is replaced
// in its place instead, so that a start-up run again adds nothing twice.
// Past the table's 32 it is refused ("Too many device hooks" in the log),
// as is a hook without a name.
void gfx_AddDeviceHook(const char* name, GfxDeviceHookFn release, GfxDeviceHookFn restore);
void gfx_ClearDeviceHooks();

void gfx_ReleaseDeviceObjects();
void gfx_RestoreDeviceObjects();
