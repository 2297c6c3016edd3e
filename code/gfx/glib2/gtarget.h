// GTarget, a render target: a one-level texture the device draws into,
// with a depth buffer of its own or none, used afterwards as a texture.
// Targets live in the default pool, so their surfaces go before a device
// reset and come back after it; the objects and their list survive.
#pragma once

#include <cstdint>

#include "gfx/glib2/gobject.h"
#include "platform/gfx8/gfx8.h"

// Results of the target operations (besides 0 and -1: no texture, or none given).
constexpr int32_t kGTargetSetTargetFailed = -28672;    // Select: SetRenderTarget refused
constexpr int32_t kGTargetSetViewportFailed = -28671;  // Select: SetViewport refused
constexpr int32_t kGTargetRestoreFailed = -28670;      // Deselect: putting back what was current failed
constexpr int32_t kGTargetNoTexture = -28669;          // the texture could not be made
constexpr int32_t kGTargetNoDepth = -28668;            // no depth-stencil format could be made

// Select's clear colour that keeps the target's colour contents.
constexpr uint32_t kGTargetKeepColour = 0xABCDABCD;

struct GTarget {
    GObject header;                // kind 5
    gfx8::Texture* texture;        // null when its creation failed
    gfx8::Surface* depth;          // null without one
    gfx8::Viewport savedViewport;  // in force when selected
    gfx8::Surface* savedColour;    // colour surface in force when selected
    gfx8::Surface* savedDepth;     // depth surface in force when selected
    int32_t width, height;
    uint32_t hasDepth;  // 1: a depth buffer of its own
    GTarget* next;

    GTarget(int32_t width, int32_t height, uint32_t hasDepth);
    ~GTarget();
    GTarget(const GTarget&) = delete;
    GTarget& operator=(const GTarget&) = delete;

    // The texture, then the depth buffer: 0, kGTargetNoTexture or
    // kGTargetNoDepth (the texture stays).
    int32_t CreateSurfaces();
    // Points the device at the target, remembering what was current, and
    // clears it (kGTargetKeepColour: the depth only, or nothing without one).
    int32_t Select(uint32_t clearColour, float clearDepth);

    // A new target, returned even when its surfaces could not be made.
    static GTarget* Create(int32_t width, int32_t height);
    static GTarget* CreateEx(int32_t width, int32_t height, uint32_t hasDepth);
    static int32_t Release(GTarget* target);
    static int32_t SelectEx(GTarget* target, uint32_t clearColour, float clearDepth);
    // Puts back what was current at the select; nothing while the screen is
    // saved (Ghw::SaveRenderTarget).
    static int32_t Deselect(GTarget* target);
    // The texture on a stage of the device alone: no statistics, no
    // sampler states. The device's result; -1 for no target.
    static int32_t SetOnStage(GTarget* target, uint32_t stage);

    // Before and after a device reset: their device surfaces go and come back.
    static void ReleaseAllSurfaces();
    static void RecreateAllSurfaces();
};

namespace Ghw {
// Around a series of target selections: remembers the screen's surfaces
// and viewport once, and puts them back with depth testing on.
void SaveRenderTarget();
void RestoreRenderTarget();
}  // namespace Ghw

// The target module back to the program's start: every target destroyed,
// no screen save.
void gtarget_ResetProcess();

// A depth-stencil surface to go with a colour surface of that format and
// size, trying the formats that suit it in order: 0, or kGTargetNoDepth
// with *out null. Cube maps make theirs the same way.
int32_t gtarget_CreateDepth(gfx8::Format colour, uint32_t width, uint32_t height, gfx8::Surface** out);
