// Device lifetime, the back buffer, frames, device loss and Reset, clears
// and render targets.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "platform/gfx8/core/core.h"
#include "platform/gfx8/core/format.h"
#include "platform/gfx8/core/report.h"

namespace gfx8 {

namespace {

// The three bits are masked out together so that device_Create can compare the result with each
// single flag. Passing none of them, or two at once, matches no case and is refused.
constexpr uint32_t kVertexProcessing =
    CREATE_SOFTWARE_VERTEXPROCESSING | CREATE_HARDWARE_VERTEXPROCESSING | CREATE_MIXED_VERTEXPROCESSING;

// The bit pattern of a float, so that Clear can put its depth value into the integer argument list
// of a note; 1.0f becomes 0x3F800000. Copying the bytes keeps within the aliasing rules, which a
// pointer cast would break.
uint32_t floatBits(float f) {
    uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

// Only an exact size match counts, and the refresh rate plays no part. The loop also stops at
// kMaxProfileModes, whatever modeCount says.
bool hasMode(const Profile& p, uint32_t w, uint32_t h) {
    for (uint32_t i = 0; i < p.modeCount && i < kMaxProfileModes; ++i)
        if (p.modes[i].width == w && p.modes[i].height == h) return true;
    return false;
}

// The full-screen display format a back-buffer format shows on, or UNKNOWN.
Format displayFor(const Profile& p, Format backBuffer) {
    // The profile's order decides: the first display format that accepts the back buffer in a
    // full-screen check is taken.
    for (uint32_t i = 0; i < p.displayFormats.count; ++i)
        if (root_CheckDeviceType(p, p.displayFormats.formats[i], backBuffer, false) == OK)
            return p.displayFormats.formats[i];
    return FMT_UNKNOWN;
}

}  // namespace

// Packs a call for the executor. Arguments beyond kMaxCallArgs are dropped silently, so a longer
// list needs that limit raised. The data pointer is handed over as it is, without a copy made
// here.
void DeviceCore::note(Method m, std::initializer_list<uint32_t> args, const void* data, uint32_t bytes) {
    Call c{m, 0, {}, data, bytes};
    for (uint32_t a : args)
        if (c.argc < kMaxCallArgs) c.args[c.argc++] = a;
    exec->Note(c);
}

// Fills in defaults and validates in one pass, writing into pp as it goes, even when it then
// fails. Callers therefore pass a copy and commit it only after OK. It reads profile, caps,
// creation and exec, so all four must be set beforehand.
int32_t DeviceCore::resolvePresentParameters(PresentParameters* pp) const {
    const Profile& p = profile;
    if (pp->BackBufferCount == 0) pp->BackBufferCount = 1;
    if (pp->BackBufferCount > 3) return ERR_INVALIDCALL;
    if (pp->SwapEffect < SWAPEFFECT_DISCARD || pp->SwapEffect > SWAPEFFECT_COPY) return ERR_INVALIDCALL;
    // The focus window stands in for a missing device window; with neither there is nothing to
    // present to, and the call fails.
    if (!pp->hDeviceWindow) pp->hDeviceWindow = creation.hFocusWindow;
    if (!pp->hDeviceWindow) return ERR_INVALIDCALL;
    if (pp->Windowed) {
        // Interval and refresh rate belong to full screen only, so a windowed request must leave
        // both at their defaults.
        if (pp->FullScreen_PresentationInterval != PRESENT_INTERVAL_DEFAULT ||
            pp->FullScreen_RefreshRateInHz != 0)
            return ERR_INVALIDCALL;
        if (pp->BackBufferWidth == 0 || pp->BackBufferHeight == 0) {
            // The desktop size is the starting value passed to WindowSize. Only a dimension given
            // as zero is replaced: a request of 0 by 480 takes the width found here and keeps 480.
            uint32_t w = p.desktopWidth, h = p.desktopHeight;
            exec->WindowSize(pp->hDeviceWindow, &w, &h);
            if (pp->BackBufferWidth == 0) pp->BackBufferWidth = w;
            if (pp->BackBufferHeight == 0) pp->BackBufferHeight = h;
        }
        if (root_CheckDeviceType(p, root_DesktopFormat(p), pp->BackBufferFormat, true) != OK)
            return ERR_INVALIDCALL;
        // Checked after the defaults are filled in, so the limit also covers a size taken from the
        // window. Full-screen sizes are limited by the mode list instead.
        if (pp->BackBufferWidth > 16384 || pp->BackBufferHeight > 16384) return ERR_INVALIDCALL;
    } else {
        if (displayFor(p, pp->BackBufferFormat) == FMT_UNKNOWN) return ERR_INVALIDCALL;
        // Full screen has no default size: the dimensions must name a mode of the profile as they
        // stand.
        if (!hasMode(p, pp->BackBufferWidth, pp->BackBufferHeight)) return ERR_INVALIDCALL;
        const uint32_t interval = pp->FullScreen_PresentationInterval;
        if (interval != PRESENT_INTERVAL_DEFAULT && !(interval & caps.PresentationIntervals))
            return ERR_INVALIDCALL;
    }
    if (pp->MultiSampleType != MULTISAMPLE_NONE) {
        // Multisampling is accepted only with the discard swap effect. The depth format must
        // support the same sample type as the back buffer, because createImplicitSurfaces gives
        // both surfaces that type.
        if (pp->SwapEffect != SWAPEFFECT_DISCARD) return ERR_INVALIDCALL;
        if (root_CheckMultiSample(p, pp->BackBufferFormat, pp->MultiSampleType) != OK) return ERR_INVALIDCALL;
        if (pp->EnableAutoDepthStencil &&
            root_CheckMultiSample(p, pp->AutoDepthStencilFormat, pp->MultiSampleType) != OK)
            return ERR_INVALIDCALL;
    }
    if (pp->EnableAutoDepthStencil &&
        root_CheckDepthStencilMatch(p, pp->BackBufferFormat, pp->AutoDepthStencilFormat) != OK)
        return ERR_INVALIDCALL;
    return OK;
}

// Makes the back buffer and the optional depth surface from pp, which must already hold the
// resolved parameters. It is all or nothing: backBuffer and autoDepth change only once both
// surfaces exist, so on failure they still hold what they held before, and Reset relies on that.
int32_t DeviceCore::createImplicitSurfaces() {
    Surface* bb = newSurface(pp.BackBufferWidth, pp.BackBufferHeight, pp.BackBufferFormat, USAGE_RENDERTARGET,
                             POOL_DEFAULT, pp.MultiSampleType, pp.Flags & PRESENTFLAG_LOCKABLE_BACKBUFFER);
    if (!bb) return ERR_OUTOFVIDEOMEMORY;
    Surface* ds = nullptr;
    if (pp.EnableAutoDepthStencil) {
        ds =
            newSurface(pp.BackBufferWidth, pp.BackBufferHeight, pp.AutoDepthStencilFormat, USAGE_DEPTHSTENCIL,
                       POOL_DEFAULT, pp.MultiSampleType, pp.AutoDepthStencilFormat == FMT_D16_LOCKABLE);
        if (!ds) {
            // The back buffer is not linked or marked implicit yet, so it is destroyed directly
            // rather than through drop.
            CoreAccess::Destroy(bb);
            return ERR_OUTOFVIDEOMEMORY;
        }
    }
    // The device's own reference is the one they were made with.
    for (Surface* s : {bb, ds}) {
        if (!s) continue;
        // Marking the surface and recording one device hold lets liveDefaultResources tell the
        // device's own references from those the application took.
        s->implicit_ = true;
        s->holds_ = 1;
        link(s);
    }
    backBuffer = bb;
    autoDepth = ds;
    return OK;
}

void DeviceCore::releaseImplicitSurfaces() {
    // The fields are cleared before the drops, so the device no longer points at a surface while
    // it is being let go.
    Surface* bb = backBuffer;
    Surface* ds = autoDepth;
    backBuffer = autoDepth = nullptr;
    if (bb) drop(bb);
    if (ds) drop(ds);
}

// Every binding goes through rebind instead of being overwritten, so the references behind the
// bindings stay balanced. It has to run before the implicit surfaces or the core itself go away.
void DeviceCore::unbindAll() {
    for (BaseTexture*& t : state.textures) rebind<BaseTexture>(t, nullptr);
    rebind<VertexBuffer>(state.stream, nullptr);
    rebind<IndexBuffer>(state.indices, nullptr);
    rebind<Surface>(state.renderTarget, nullptr);
    rebind<Surface>(state.depthStencil, nullptr);
}

// Old bindings are let go first, then defaults are written, then the implicit surfaces are bound.
// It needs creation, pp, backBuffer and autoDepth to be current, so it runs after
// createImplicitSurfaces. autoDepth may be null, which leaves no depth surface bound.
void DeviceCore::resetState() {
    unbindAll();
    state_SetDefaults(&state, (creation.BehaviorFlags & CREATE_SOFTWARE_VERTEXPROCESSING) != 0,
                      pp.EnableAutoDepthStencil != 0);
    rebind(state.renderTarget, backBuffer);
    rebind(state.depthStencil, autoDepth);
    state.viewport = {0, 0, pp.BackBufferWidth, pp.BackBufferHeight, 0.0f, 1.0f};
}

// Counts what stands in the way of a Reset. An ordinary DEFAULT-pool resource counts whatever its
// reference counts are. An implicit surface counts only when someone besides the device holds it:
// refs_ 2 with holds_ 1 counts, while 1 and 1 does not.
uint32_t DeviceCore::liveDefaultResources() const {
    uint32_t n = 0;
    for (const Resource* r = resources; r; r = r->next_) {
        if (r->pool_ != POOL_DEFAULT) continue;
        if (!r->implicit_ || r->refs_ > r->holds_) ++n;
    }
    return n;
}

// Builds the core in dependency order: settings, resolved parameters, implicit surfaces, display
// mode, default state, and the executor last. The caller's pp and out are written only when all of
// that has succeeded.
int32_t device_Create(const Profile& profile, uint32_t adapter, WindowHandle focus, uint32_t flags,
                      PresentParameters* pp, Device** out) {
    if (!pp) return ERR_INVALIDCALL;
    const uint32_t vp = flags & kVertexProcessing;
    if (vp != CREATE_SOFTWARE_VERTEXPROCESSING && vp != CREATE_HARDWARE_VERTEXPROCESSING &&
        vp != CREATE_MIXED_VERTEXPROCESSING)
        return ERR_INVALIDCALL;
    // Mixed processing needs hardware transform as much as pure hardware processing does; only the
    // software flag passes without it.
    if (vp != CREATE_SOFTWARE_VERTEXPROCESSING && !(profile.caps.DevCaps & DEVCAPS_HWTRANSFORMANDLIGHT))
        return ERR_NOTAVAILABLE;
    DeviceCore* c = new (std::nothrow) DeviceCore(profile);
    if (!c) return ERR_OUTOFMEMORY;
    c->caps = profile.caps;
    c->caps.DeviceType = DEVTYPE_HAL;
    c->caps.AdapterOrdinal = adapter;
    // The focus window, the caps and the executor are put in place before the parameters are
    // resolved, since that step reads them.
    c->creation = {adapter, DEVTYPE_HAL, focus, flags};
    c->exec = gfx8_GetExecutor();
    c->strict = profile.strict;
    c->presentsToLoss = profile.loseAfterPresents;
    c->lostCalls = profile.lostCalls;
    // Resolving works on a copy, so a failed creation leaves the caller's structure as it was.
    PresentParameters resolved = *pp;
    int32_t r = c->resolvePresentParameters(&resolved);
    if (r == OK) {
        c->pp = resolved;
        r = c->createImplicitSurfaces();
    }
    if (r != OK) {
        // Nothing else has to be undone here, because createImplicitSurfaces destroys what it made
        // before it reports a failure.
        delete c;
        return r;
    }
    // A windowed device shows on the desktop format whatever its back buffer uses. In full screen
    // the format comes from the same search that accepted the parameters, so it is not UNKNOWN
    // here.
    const Format display =
        resolved.Windowed ? root_DesktopFormat(profile) : displayFor(profile, resolved.BackBufferFormat);
    c->mode =
        resolved.Windowed
            ? DisplayMode{profile.desktopWidth, profile.desktopHeight, profile.refreshRate, display}
            : DisplayMode{resolved.BackBufferWidth, resolved.BackBufferHeight, profile.refreshRate, display};
    // Room is set aside at the start, so the light lists need not reallocate until they pass these
    // sizes.
    c->state.lights.reserve(256);
    c->state.enabledLights.reserve(64);
    // The ramp a display starts with shows every level as it is; it lasts
    // until SetGammaRamp, across resets.
    for (uint32_t i = 0; i < 256; ++i)
        c->state.gammaRamp.red[i] = c->state.gammaRamp.green[i] = c->state.gammaRamp.blue[i] =
            static_cast<uint16_t>(i * 257);
    // The executor is opened only after this, so it receives a device whose state and bindings are
    // complete.
    c->resetState();
    r = c->exec->OpenDevice(&c->api);
    if (r != OK) {
        // A refused open is unwound in order: bindings, then implicit surfaces, then whatever is
        // still linked, and the core last, because the earlier steps work through it.
        c->unbindAll();
        c->releaseImplicitSurfaces();
        c->orphanAll();
        delete c;
        return r;
    }
    *pp = resolved;
    c->note(Method::CreateDevice, {adapter, DEVTYPE_HAL, flags, resolved.BackBufferWidth,
                                   resolved.BackBufferHeight, resolved.BackBufferFormat,
                                   static_cast<uint32_t>(resolved.Windowed != 0), resolved.MultiSampleType,
                                   resolved.EnableAutoDepthStencil ? resolved.AutoDepthStencilFormat : 0});
    *out = &c->api;
    return OK;
}

uint32_t Device::AddRef() { return ++core_->refs; }

// The last reference tears the device down. Bindings go before the implicit surfaces, the executor
// is told while the core still exists, and resources still linked are orphaned before the core
// they belong to is deleted.
uint32_t Device::Release() {
    DeviceCore* c = core_;
    // A count already at zero must not be decremented: it would wrap round and the device would
    // seem alive again.
    if (c->refs == 0) return 0;
    if (--c->refs) return c->refs;
    c->state.inScene = false;
    c->unbindAll();
    c->releaseImplicitSurfaces();
    c->exec->CloseDevice(&c->api);
    c->orphanAll();
    delete c;
    return 0;
}

// Moves a lost device towards recovery, one step per call. With lostCallsLeft at 2, two calls
// answer ERR_DEVICELOST and the third turns the state to NotReset. Reset refuses while the state
// is still Lost, so an application has to poll here first.
int32_t Device::TestCooperativeLevel() {
    DeviceCore& c = *core_;
    int32_t r = OK;
    if (c.loss == LossState::Lost) {
        if (c.lostCallsLeft > 0) {
            --c.lostCallsLeft;
            r = ERR_DEVICELOST;
        } else {
            c.loss = LossState::NotReset;
        }
    }
    // Tested after the step above, so the call that ends the lost period already answers
    // ERR_DEVICENOTRESET.
    if (c.loss == LossState::NotReset) r = ERR_DEVICENOTRESET;
    c.note(Method::TestCooperativeLevel, {static_cast<uint32_t>(r)});
    return r;
}

// A fixed figure from the profile; creating textures does not lower it.
uint32_t Device::GetAvailableTextureMem() { return core_->profile.textureMemory; }

int32_t Device::GetDeviceCaps(Caps* caps) {
    if (!caps) return ERR_INVALIDCALL;
    *caps = core_->caps;
    return OK;
}

int32_t Device::GetDisplayMode(DisplayMode* mode) {
    if (!mode) return ERR_INVALIDCALL;
    *mode = core_->mode;
    return OK;
}

int32_t Device::GetCreationParameters(CreationParameters* params) {
    if (!params) return ERR_INVALIDCALL;
    *params = core_->creation;
    return OK;
}

// Checks everything first, then builds the new surfaces beside the old ones and only then swaps
// them. A device that is Lost stays Lost. Any other failure leaves it NotReset, even if it was
// operational before the call, and Present then fails until a Reset succeeds.
int32_t Device::Reset(PresentParameters* pp) {
    DeviceCore& c = *core_;
    if (!pp) return ERR_INVALIDCALL;
    int32_t r = OK;
    PresentParameters resolved = *pp;
    if (c.loss == LossState::Lost) {
        r = ERR_DEVICELOST;
    } else if ((r = c.resolvePresentParameters(&resolved)) != OK) {
        c.loss = LossState::NotReset;
    } else if (const uint32_t live = c.liveDefaultResources()) {
        // Every DEFAULT-pool object must be released first; managed and
        // system-memory ones survive.
        if (c.strict) gfx8_Report("Reset refused: %u DEFAULT-pool objects are still alive", live);
        c.loss = LossState::NotReset;
        r = ERR_INVALIDCALL;
    }
    if (r != OK) {
        c.note(Method::Reset, {static_cast<uint32_t>(r)});
        return r;
    }
    // createImplicitSurfaces reads c.pp and overwrites the surface fields, so the old values are
    // kept here. If it fails, restoring pp is enough, because the fields still point at the old
    // surfaces.
    const PresentParameters old = c.pp;
    Surface* oldBack = c.backBuffer;
    Surface* oldDepth = c.autoDepth;
    c.pp = resolved;
    if ((r = c.createImplicitSurfaces()) != OK) {
        c.pp = old;
        c.loss = LossState::NotReset;
        c.note(Method::Reset, {static_cast<uint32_t>(r)});
        return r;
    }
    // Moves the bindings from the old surfaces to the new ones, and so must come before the old
    // ones are dropped.
    c.resetState();
    DeviceCore::drop(oldBack);
    if (oldDepth) DeviceCore::drop(oldDepth);
    c.state.inScene = false;
    if (!resolved.Windowed)
        c.mode = {resolved.BackBufferWidth, resolved.BackBufferHeight, c.profile.refreshRate,
                  displayFor(c.profile, resolved.BackBufferFormat)};
    // If the executor fails here, the new surfaces and parameters stay in place and the device
    // waits in NotReset for another Reset.
    r = c.exec->ResetDevice(&c.api);
    c.loss = r == OK ? LossState::Operational : LossState::NotReset;
    *pp = resolved;
    c.note(Method::Reset,
           {static_cast<uint32_t>(r), resolved.BackBufferWidth, resolved.BackBufferHeight,
            resolved.BackBufferFormat, static_cast<uint32_t>(resolved.Windowed != 0),
            resolved.MultiSampleType, resolved.EnableAutoDepthStencil ? resolved.AutoDepthStencilFormat : 0});
    return r;
}

// Loss is tested before the arguments, so a lost device answers ERR_DEVICELOST even for a bad
// call. Presenting inside a scene is refused, and so are rectangles unless the swap effect is
// COPY.
int32_t Device::Present(const Rect* source, const Rect* dest, WindowHandle window, const void* dirtyRegion) {
    (void)dirtyRegion;
    DeviceCore& c = *core_;
    int32_t r = OK;
    if (c.loss != LossState::Operational) {
        r = ERR_DEVICELOST;
    } else if (c.state.inScene || ((source || dest) && c.pp.SwapEffect != SWAPEFFECT_COPY)) {
        r = ERR_INVALIDCALL;
    } else {
        r = c.exec->Present(this, window ? window : c.pp.hDeviceWindow);
        ++c.frame;
        // Counts presents down to a simulated loss. A value of 3 lets three presents reach the
        // executor, and the third then marks the device lost while still returning its own result.
        // Zero means no loss, and since the counter then stays at zero, the loss happens once.
        if (c.presentsToLoss && --c.presentsToLoss == 0) {
            c.loss = LossState::Lost;
            c.lostCallsLeft = c.lostCalls;
        }
    }
    c.note(Method::Present, {static_cast<uint32_t>(r)});
    return r;
}

int32_t Device::GetBackBuffer(uint32_t index, uint32_t type, Surface** surface) {
    DeviceCore& c = *core_;
    if (!surface) return ERR_INVALIDCALL;
    *surface = nullptr;
    // Only the first back buffer is drawn into; the others are the swap's.
    if (index != 0 || type != BACKBUFFER_TYPE_MONO || !c.backBuffer) return ERR_INVALIDCALL;
    // The caller receives a reference of its own and must release it; until then
    // liveDefaultResources counts the back buffer and Reset is refused.
    ++CoreAccess::RefsOf(c.backBuffer);
    *surface = c.backBuffer;
    c.note(Method::GetBackBuffer, {CoreAccess::Id(c.backBuffer)});
    return OK;
}

// The ramp is kept in the state for GetGammaRamp, and its full contents travel with the note. A
// null ramp changes nothing and is not noted.
void Device::SetGammaRamp(uint32_t flags, const GammaRamp* ramp) {
    if (!ramp) return;
    core_->state.gammaRamp = *ramp;
    core_->note(Method::SetGammaRamp, {flags}, ramp, sizeof *ramp);
}

void Device::GetGammaRamp(GammaRamp* ramp) {
    if (ramp) *ramp = core_->state.gammaRamp;
}

// Scenes do not nest. The flag set here also makes Present fail until EndScene. Loss is not
// checked, so an application can go on through its frame on a lost device.
int32_t Device::BeginScene() {
    DeviceCore& c = *core_;
    if (c.state.inScene) return ERR_INVALIDCALL;
    c.state.inScene = true;
    c.note(Method::BeginScene, {});
    return OK;
}

int32_t Device::EndScene() {
    DeviceCore& c = *core_;
    if (!c.state.inScene) return ERR_INVALIDCALL;
    c.state.inScene = false;
    c.note(Method::EndScene, {});
    return OK;
}

// Validates first, then clips to the viewport and the surfaces, then passes on what is left. Since
// validation precedes the loss check, bad arguments fail on a lost device too, while a valid clear
// returns OK there without drawing.
int32_t Device::Clear(uint32_t count, const ClearRect* rects, uint32_t flags, uint32_t color, float z,
                      uint32_t stencil) {
    DeviceCore& c = *core_;
    DeviceState& s = c.state;
    if (flags == 0 || (flags & ~(CLEAR_TARGET | CLEAR_ZBUFFER | CLEAR_STENCIL))) return ERR_INVALIDCALL;
    // A count without rectangles and rectangles without a count are both refused; neither being
    // given means the whole area.
    if ((count == 0) != (rects == nullptr)) return ERR_INVALIDCALL;
    if ((flags & CLEAR_TARGET) && !s.renderTarget) return ERR_INVALIDCALL;
    if ((flags & (CLEAR_ZBUFFER | CLEAR_STENCIL)) && !s.depthStencil) return ERR_INVALIDCALL;
    if (flags & CLEAR_STENCIL) {
        const FormatInfo* fi = fmt_Info(CoreAccess::Desc(s.depthStencil).Format);
        if (!fi || fi->stencilBits == 0) return ERR_INVALIDCALL;
    }
    // Written as a negated range test so that a NaN, which fails both comparisons, is refused as
    // well.
    if (!(z >= 0.0f && z <= 1.0f)) return ERR_INVALIDCALL;
    // The area: the viewport, within every surface being cleared.
    int64_t x2 = static_cast<int64_t>(s.viewport.X) + s.viewport.Width;
    // The sums are 64-bit because position plus size can pass 32 bits. Each surface being cleared
    // then lowers the limits: a 640 by 480 viewport over a 512 by 512 target leaves 512 by 480.
    int64_t y2 = static_cast<int64_t>(s.viewport.Y) + s.viewport.Height;
    for (Surface* t : {(flags & CLEAR_TARGET) ? s.renderTarget : nullptr,
                       (flags & (CLEAR_ZBUFFER | CLEAR_STENCIL)) ? s.depthStencil : nullptr}) {
        if (!t) continue;
        x2 = std::min<int64_t>(x2, CoreAccess::Desc(t).Width);
        y2 = std::min<int64_t>(y2, CoreAccess::Desc(t).Height);
    }
    const ClearRect area{static_cast<int32_t>(s.viewport.X), static_cast<int32_t>(s.viewport.Y),
                         static_cast<int32_t>(x2), static_cast<int32_t>(y2)};
    if (c.loss == LossState::Operational) {
        constexpr uint32_t kChunk = 16;
        // Clipped rectangles are gathered in a small stack array and sent in batches, which avoids
        // an allocation. Forty visible rectangles go out as 16, 16 and 8.
        ClearRect clipped[kChunk];
        uint32_t n = 0;
        auto flush = [&] {
            if (n) c.exec->Clear(this, s, n, clipped, flags, color, z, stencil);
            n = 0;
        };
        // Without rectangles the loop runs once and clears the area itself.
        for (uint32_t i = 0; i < (rects ? count : 1); ++i) {
            ClearRect r = area;
            if (rects) {
                r.x1 = std::max(r.x1, rects[i].x1);
                r.y1 = std::max(r.y1, rects[i].y1);
                r.x2 = std::min(r.x2, rects[i].x2);
                r.y2 = std::min(r.y2, rects[i].y2);
            }
            // The right and bottom edges are exclusive, so equal edges mean nothing to clear. This
            // also drops inverted rectangles and those lying wholly outside the area.
            if (r.x1 >= r.x2 || r.y1 >= r.y2) continue;
            clipped[n++] = r;
            if (n == kChunk) flush();
        }
        flush();
    }
    // The note carries the caller's own rectangles, not the clipped ones, and is sent even when
    // the device is lost.
    c.note(Method::Clear, {count, flags, color, floatBits(z), stencil}, rects,
           static_cast<uint32_t>(count * sizeof(ClearRect)));
    return OK;
}

// A null color keeps the current target, whereas a null depth unbinds the depth surface. All
// checks come before the first rebind, so a refused call changes nothing.
int32_t Device::SetRenderTarget(Surface* color, Surface* depth) {
    DeviceCore& c = *core_;
    if (c.check(color) != OK || c.check(depth) != OK) return ERR_INVALIDCALL;
    if (color && !(CoreAccess::Desc(color).Usage & USAGE_RENDERTARGET)) return ERR_INVALIDCALL;
    if (depth && !(CoreAccess::Desc(depth).Usage & USAGE_DEPTHSTENCIL)) return ERR_INVALIDCALL;
    Surface* target = color ? color : c.state.renderTarget;
    if (!target) return ERR_INVALIDCALL;
    const SurfaceDesc& td = CoreAccess::Desc(target);
    if (depth) {
        const SurfaceDesc& dd = CoreAccess::Desc(depth);
        // The depth surface may be larger than the target but not smaller, and the sample types
        // must be equal.
        if (dd.Width < td.Width || dd.Height < td.Height || dd.MultiSampleType != td.MultiSampleType)
            return ERR_INVALIDCALL;
    }
    c.rebind(c.state.renderTarget, target);
    c.rebind(c.state.depthStencil, depth);
    // The viewport goes back to the whole target on every successful call, even if only the depth
    // surface changed, so a custom viewport must be set afterwards.
    c.state.viewport = {0, 0, td.Width, td.Height, 0.0f, 1.0f};
    c.note(Method::SetRenderTarget, {CoreAccess::Id(color), CoreAccess::Id(depth)});
    return OK;
}

// The getters of bound surfaces hand out a reference of their own.
static int32_t handOut(DeviceCore& c, Surface* bound, Surface** surface, Method m) {
    if (!surface) return ERR_INVALIDCALL;
    *surface = bound;
    // By now the caller's pointer has been set to null, so ERR_NOTFOUND leaves no stale surface in
    // it.
    if (!bound) return ERR_NOTFOUND;
    ++CoreAccess::RefsOf(bound);
    c.note(m, {CoreAccess::Id(bound)});
    return OK;
}

int32_t Device::GetRenderTarget(Surface** surface) {
    return handOut(*core_, core_->state.renderTarget, surface, Method::GetRenderTarget);
}

int32_t Device::GetDepthStencilSurface(Surface** surface) {
    return handOut(*core_, core_->state.depthStencil, surface, Method::GetDepthStencilSurface);
}

}  // namespace gfx8
