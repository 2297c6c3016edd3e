// Render targets: their surfaces, selecting and deselecting them around a
// use, the screen save around a series of uses, and the device reset.
#include "gfx/glib2/gtarget.h"

#include <new>

#include "gfx/glib2/ghw_local.h"
#include "platform/gfx8/x/gfx8x.h"

namespace {

// Process lifetime: the target list and the screen save (gtarget_ResetProcess).
struct TargetModule {
    // Newest target first, linked through GTarget::next. The constructor pushes here and the
    // destructor unlinks, so the list holds each living target once.
    GTarget* head;
    uint32_t saved;  // a screen save is in force
    gfx8::Viewport viewport;
    gfx8::Surface* colour;
    gfx8::Surface* depth;
};
TargetModule s_target{};

void surface_Drop(gfx8::Surface** s) {
    if (*s != nullptr) (*s)->Release();
    *s = nullptr;
}

// The current colour and depth surfaces and viewport, with a reference on each surface.
void device_TakeCurrent(gfx8::Device* d, gfx8::Viewport* viewport, gfx8::Surface** colour,
                        gfx8::Surface** depth) {
    // The getters below overwrite both pointers with new references, so what an earlier call left
    // there is released first, or it would leak.
    surface_Drop(colour);
    surface_Drop(depth);
    d->GetViewport(viewport);
    if (gfx8::Failed(d->GetRenderTarget(colour))) *colour = nullptr;
    if (gfx8::Failed(d->GetDepthStencilSurface(depth))) *depth = nullptr;
}

// The colour format of a target: A8R8G8B8 wherever the card renders into
// such textures, else the display's own (a card that refuses A8R8G8B8
// targets would refuse the X8R8G8B8 display's alpha form too).
gfx8::Format target_Format() {
    const GhwRecord& g = ghw_Object;
    if (g.m_pD3D != nullptr && !gfx8::Failed(g.m_pD3D->CheckDeviceFormat(
                                   g.m_CurrentAdapter, gfx8::DEVTYPE_HAL, g.m_DisplayFormat,
                                   gfx8::USAGE_RENDERTARGET, gfx8::RTYPE_TEXTURE, gfx8::FMT_A8R8G8B8)))
        return gfx8::FMT_A8R8G8B8;
    return g.m_DisplayFormat;
}

// Width, height and hasDepth stay untouched, as CreateSurfaces rebuilds from them after a device
// reset.
void target_ReleaseSurfaces(GTarget* t) {
    if (t->texture != nullptr) t->texture->Release();
    t->texture = nullptr;
    surface_Drop(&t->depth);
}

}  // namespace

int32_t gtarget_CreateDepth(gfx8::Format colour, uint32_t width, uint32_t height, gfx8::Surface** out) {
    static constexpr gfx8::Format kFor32[] = {gfx8::FMT_D24S8, gfx8::FMT_D24X8, gfx8::FMT_D32, gfx8::FMT_D16};
    // Padded with FMT_UNKNOWN to the length of kFor32: the conditional in the loop below needs two
    // arrays of one type, and the loop stops at the first pad.
    static constexpr gfx8::Format kForOther[] = {gfx8::FMT_D16, gfx8::FMT_D15S1, gfx8::FMT_UNKNOWN,
                                                 gfx8::FMT_UNKNOWN};
    *out = nullptr;
    gfx8::Device* d = ghw_Object.m_pDevice;
    if (d == nullptr) return kGTargetNoDepth;
    // For A8R8G8B8 on a card that refuses D24S8 but takes D24X8, the second pass succeeds and D32
    // and D16 are not tried.
    for (gfx8::Format f : colour == gfx8::FMT_A8R8G8B8 ? kFor32 : kForOther) {
        if (f == gfx8::FMT_UNKNOWN) break;
        if (!gfx8::Failed(d->CreateDepthStencilSurface(width, height, f, gfx8::MULTISAMPLE_NONE, out)))
            return kGhwOk;
        *out = nullptr;
    }
    return kGTargetNoDepth;
}

// Deleting the head makes its destructor move the head on to the next target, which is what ends
// the loop. The saved surfaces are released before the module is zeroed, or their references would
// be lost.
void gtarget_ResetProcess() {
    while (s_target.head != nullptr) delete s_target.head;
    surface_Drop(&s_target.colour);
    surface_Drop(&s_target.depth);
    s_target = TargetModule{};
}

GTarget::GTarget(int32_t w, int32_t h, uint32_t withDepth)
    : header(kGTarget),
      texture(nullptr),
      depth(nullptr),
      savedViewport{},
      savedColour(nullptr),
      savedDepth(nullptr),
      width(w),
      height(h),
      hasDepth(withDepth != 0 ? 1 : 0),
      next(s_target.head) {
    s_target.head = this;
}

GTarget::~GTarget() {
    target_ReleaseSurfaces(this);
    // A target freed while selected gives back what it was holding.
    surface_Drop(&savedColour);
    surface_Drop(&savedDepth);
    // Walks the links rather than the targets, so that unlinking the head and unlinking a later
    // target are the same assignment.
    for (GTarget** p = &s_target.head; *p != nullptr; p = &(*p)->next) {
        if (*p == this) {
            *p = next;
            break;
        }
    }
}

int32_t GTarget::CreateSurfaces() {
    target_ReleaseSurfaces(this);
    gfx8::Device* d = ghw_Object.m_pDevice;
    // The sizes are tested while still signed; cast to unsigned, a negative one would become a
    // huge width or height.
    if (d == nullptr || width <= 0 || height <= 0) return kGTargetNoTexture;
    const gfx8::Format format = target_Format();
    if (gfx8::Failed(gfx8::gfx8x_CreateTexture(d, static_cast<uint32_t>(width), static_cast<uint32_t>(height),
                                               1, gfx8::USAGE_RENDERTARGET, format, gfx8::POOL_DEFAULT,
                                               &texture))) {
        texture = nullptr;
        return kGTargetNoTexture;
    }
    if (hasDepth == 0) return kGhwOk;
    // The depth buffer follows the colour format really chosen. If none can be made the texture
    // stays, and Select copes with the null depth.
    return gtarget_CreateDepth(format, static_cast<uint32_t>(width), static_cast<uint32_t>(height), &depth);
}

int32_t GTarget::Select(uint32_t clearColour, float clearDepth) {
    gfx8::Device* d = ghw_Object.m_pDevice;
    if (texture == nullptr || d == nullptr) {
        Ghw::WriteLog("GTarget::Select()   m_pTex is NULL\n");
        return kGhwFailed;
    }
    // During a screen save the surfaces to return to are already held by the module, so only the
    // viewport is read here, as the base of the new one.
    if (s_target.saved == 0) {
        device_TakeCurrent(d, &savedViewport, &savedColour, &savedDepth);
    } else {
        d->GetViewport(&savedViewport);
    }
    // Starting from the current viewport carries its depth range over. A 640x480 viewport and a
    // 256x256 target give 0, 0, 256, 256 with the old range.
    gfx8::Viewport vp = savedViewport;
    vp.X = 0;
    vp.Y = 0;
    vp.Width = static_cast<uint32_t>(width);
    vp.Height = static_cast<uint32_t>(height);
    gfx8::Surface* level = nullptr;
    int32_t r = texture->GetSurfaceLevel(0, &level);
    if (!gfx8::Failed(r)) {
        r = d->SetRenderTarget(level, depth);
        // Drops only the reference GetSurfaceLevel gave, whether or not the call above succeeded;
        // the device keeps its own on a surface it has accepted.
        level->Release();
    }
    if (gfx8::Failed(r)) {
        ghw_Logf("GTarget::Select()   Error calling SetRenderTarget()   (%08x)\n", static_cast<uint32_t>(r));
        return kGTargetSetTargetFailed;
    }
    // Must follow SetRenderTarget, which resets the viewport to suit the new surface, and precede
    // the clears, which are confined to the viewport.
    r = d->SetViewport(&vp);
    if (gfx8::Failed(r)) {
        ghw_Logf("GTarget::Select()   Error calling SetViewport()   (%08x)\n", static_cast<uint32_t>(r));
        return kGTargetSetViewportFailed;
    }
    const bool keep = clearColour == kGTargetKeepColour;
    if (hasDepth == 0) {
        // With no depth buffer there is nothing to test against. Deselect turns testing on again,
        // or RestoreRenderTarget at the end of a screen save.
        d->SetRenderState(gfx8::RS_ZENABLE, 0);
        if (!keep) d->Clear(0, nullptr, gfx8::CLEAR_TARGET, clearColour, clearDepth, 0);
    } else if (depth != nullptr) {
        d->Clear(0, nullptr, keep ? gfx8::CLEAR_ZBUFFER : gfx8::CLEAR_TARGET | gfx8::CLEAR_ZBUFFER,
                 clearColour, clearDepth, 0);
    } else if (!keep) {
        // Its depth buffer could not be made: there is none to clear.
        d->Clear(0, nullptr, gfx8::CLEAR_TARGET, clearColour, clearDepth, 0);
    }
    return kGhwOk;
}

GTarget* GTarget::Create(int32_t w, int32_t h) { return CreateEx(w, h, 1); }

GTarget* GTarget::CreateEx(int32_t w, int32_t h, uint32_t withDepth) {
    GTarget* t = new (std::nothrow) GTarget(w, h, withDepth);
    // The result is dropped on purpose of the list: the target stays on it without a texture,
    // Select refuses it, and RecreateAllSurfaces tries again.
    if (t != nullptr) t->CreateSurfaces();
    return t;
}

int32_t GTarget::Release(GTarget* t) {
    if (t == nullptr) return kGhwFailed;
    delete t;
    return kGhwOk;
}

int32_t GTarget::SelectEx(GTarget* t, uint32_t clearColour, float clearDepth) {
    if (t == nullptr) return kGhwFailed;
    return t->Select(clearColour, clearDepth);
}

int32_t GTarget::Deselect(GTarget* t) {
    if (t == nullptr || t->texture == nullptr) return kGhwFailed;
    // The next Select may follow directly, so the device stays on this target until
    // RestoreRenderTarget puts the screen back.
    if (s_target.saved != 0) return kGhwOk;
    gfx8::Device* d = ghw_Object.m_pDevice;
    if (d == nullptr || gfx8::Failed(d->SetRenderTarget(t->savedColour, t->savedDepth)))
        return kGTargetRestoreFailed;
    // Released only once the device has taken them back. After a failure they stay held until a
    // later Select, Deselect or the destructor drops them.
    surface_Drop(&t->savedColour);
    surface_Drop(&t->savedDepth);
    if (gfx8::Failed(d->SetViewport(&t->savedViewport))) return kGTargetRestoreFailed;
    if (t->hasDepth == 0) d->SetRenderState(gfx8::RS_ZENABLE, 1);
    return kGhwOk;
}

int32_t GTarget::SetOnStage(GTarget* t, uint32_t stage) {
    gfx8::Device* d = ghw_Object.m_pDevice;
    if (t == nullptr || d == nullptr) return kGhwFailed;
    return d->SetTexture(stage, t->texture);
}

void GTarget::ReleaseAllSurfaces() {
    for (GTarget* t = s_target.head; t != nullptr; t = t->next) target_ReleaseSurfaces(t);
}

void GTarget::RecreateAllSurfaces() {
    // Results are ignored, so one target that fails does not keep the rest from being rebuilt.
    for (GTarget* t = s_target.head; t != nullptr; t = t->next) t->CreateSurfaces();
}

namespace Ghw {

void SaveRenderTarget() {
    gfx8::Device* d = ghw_Object.m_pDevice;
    if (d == nullptr) return;
    // A second save before a restore replaces the first with whatever is current by then.
    device_TakeCurrent(d, &s_target.viewport, &s_target.colour, &s_target.depth);
    s_target.saved = 1;
}

void RestoreRenderTarget() {
    gfx8::Device* d = ghw_Object.m_pDevice;
    if (d == nullptr) return;
    if (s_target.saved != 0) {
        if (gfx8::Failed(d->SetRenderTarget(s_target.colour, s_target.depth))) return;
        surface_Drop(&s_target.colour);
        surface_Drop(&s_target.depth);
        if (gfx8::Failed(d->SetViewport(&s_target.viewport))) return;
    }
    // Done even when no save was in force. Within a save, Deselect returns before its own step
    // that turns depth testing back on, so this makes up for it.
    d->SetRenderState(gfx8::RS_ZENABLE, 1);
    s_target.saved = 0;
}

}  // namespace Ghw
