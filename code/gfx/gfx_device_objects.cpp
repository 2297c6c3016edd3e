// The device-loss pair: the subsystems' hooks walked in the order they
// were added, and backward.
#include "gfx/gfx_device_objects.h"

#include <cstring>

#include "gfx/glib2/ghw_local.h"

GfxDeviceHooks gfx_DeviceHooks;

void gfx_AddDeviceHook(const char* name, GfxDeviceHookFn release, GfxDeviceHookFn restore) {
    if (name == nullptr) return;
    GfxDeviceHooks& h = gfx_DeviceHooks;
    for (int32_t i = 0; i < h.count; ++i) {
        // Names are compared by their text, so two literals with the same spelling count as one
        // hook.
        if (std::strcmp(h.hooks[i].name, name) != 0) continue;
        h.hooks[i] = GfxDeviceHook{name, release, restore};
        return;
    }
    // Reached only by a name not found above, so a full table still takes a replacement for a hook
    // it holds.
    if (h.count >= kGfxDeviceHooks) {
        ghw_Logf("Too many device hooks (max is %i): %.40s is not added\n", static_cast<int>(kGfxDeviceHooks),
                 name);
        return;
    }
    h.hooks[h.count++] = GfxDeviceHook{name, release, restore};
}

void gfx_ClearDeviceHooks() { gfx_DeviceHooks = GfxDeviceHooks{}; }

void gfx_ReleaseDeviceObjects() {
    const GfxDeviceHooks& h = gfx_DeviceHooks;
    for (int32_t i = 0; i < h.count; ++i)
        if (h.hooks[i].release != nullptr) h.hooks[i].release();
}

void gfx_RestoreDeviceObjects() {
    const GfxDeviceHooks& h = gfx_DeviceHooks;
    // The test reads i before the decrement and the body after it: three hooks run as 2, 1, 0, and
    // an empty table runs none.
    for (int32_t i = h.count; i-- > 0;)
        if (h.hooks[i].restore != nullptr) h.hooks[i].restore();
}
