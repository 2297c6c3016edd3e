// The root object: adapters and the format checks of the active profile.
#include <new>

#include "platform/gfx8/core/core.h"
#include "platform/gfx8/core/format.h"

namespace gfx8 {

// Root::CreateDevice calls this only after the adapter and device type have passed, with an out
// pointer that is not null and already cleared.
int32_t device_Create(const Profile& profile, uint32_t adapter, WindowHandle focus, uint32_t flags,
                      PresentParameters* pp, Device** out);

namespace {

// The display format a back-buffer format shows on.
Format opaqueTwin(Format f) {
    // Formats with alpha map to the twin that has the same layout without it; any other format
    // stands for itself, so comparing the result with the display format covers both cases.
    switch (f) {
        case FMT_A8R8G8B8:
            return FMT_X8R8G8B8;
        case FMT_A1R5G5B5:
            return FMT_X1R5G5B5;
        case FMT_A4R4G4B4:
            return FMT_X4R4G4B4;
        default:
            return f;
    }
}

// Counts the whole texel, alpha and stencil bits included; a format without an entry gives 0.
uint32_t colorBits(Format f) {
    const FormatInfo* i = fmt_Info(f);
    return i ? i->bytes * 8u : 0;
}

// The answer to an adapter index and a device type: HAL exists, the
// reference device does not.
int32_t checkAdapter(const RootCore* c, uint32_t adapter, uint32_t deviceType) {
    // The adapter is tested first, so a bad index gives ERR_INVALIDCALL even for the reference
    // device.
    if (adapter >= c->profile.adapterCount) return ERR_INVALIDCALL;
    if (deviceType == DEVTYPE_HAL) return OK;
    return deviceType == DEVTYPE_REF ? ERR_NOTAVAILABLE : ERR_INVALIDCALL;
}

}  // namespace

bool profile_Has(const FormatList& list, Format f) {
    // The second bound keeps the loop inside the array even if count is larger than it.
    for (uint32_t i = 0; i < list.count && i < kMaxProfileFormats; ++i)
        if (list.formats[i] == f) return true;
    return false;
}

// Any depth other than 16 gives the 32-bit format, which is how 24 comes to count as 32.
Format root_DesktopFormat(const Profile& p) { return p.desktopBpp == 16 ? FMT_R5G6B5 : FMT_X8R8G8B8; }

int32_t root_CheckDeviceType(const Profile& p, Format display, Format backBuffer, bool windowed) {
    // In a window the back buffer must equal the desktop format, so A8R8G8B8 on an X8R8G8B8
    // desktop is refused although it passes in full screen. Either way the back-buffer list has
    // the last word.
    if (windowed) {
        if (display != root_DesktopFormat(p) || backBuffer != display) return ERR_NOTAVAILABLE;
    } else if (!profile_Has(p.displayFormats, display) || opaqueTwin(backBuffer) != display) {
        return ERR_NOTAVAILABLE;
    }
    return profile_Has(p.backBufferFormats, backBuffer) ? OK : ERR_NOTAVAILABLE;
}

int32_t root_CheckDepthStencilMatch(const Profile& p, Format renderTarget, Format depth) {
    if (!profile_Has(p.depthFormats, depth)) return ERR_NOTAVAILABLE;
    if (!profile_Has(p.renderTargetFormats, renderTarget) && !profile_Has(p.backBufferFormats, renderTarget))
        return ERR_NOTAVAILABLE;
    // Compares total sizes: R5G6B5 with D24S8 is 16 against 32 and is refused, even if the profile
    // lists both.
    if (p.depthMatchesColorBits && colorBits(renderTarget) != colorBits(depth)) return ERR_NOTAVAILABLE;
    return OK;
}

int32_t root_CheckMultiSample(const Profile& p, Format surface, uint32_t type) {
    // No multisampling is accepted before the format is looked at, so OK here says nothing about
    // the format.
    if (type == MULTISAMPLE_NONE) return OK;
    if (type < 2 || type > 16) return ERR_INVALIDCALL;
    const bool surfaceFormat = profile_Has(p.backBufferFormats, surface) ||
                               profile_Has(p.renderTargetFormats, surface) ||
                               profile_Has(p.depthFormats, surface);
    // The range test above keeps the shift within 16. For the "multisample" profile the mask is
    // 20: type 4 tests 20 & 16 and passes, type 3 tests 20 & 8 and does not.
    return surfaceFormat && (p.multiSampleMask & 1u << type) ? OK : ERR_NOTAVAILABLE;
}

uint32_t Root::AddRef() { return ++core_->refs; }

uint32_t Root::Release() {
    if (core_->refs == 0) return 0;
    // gfx8_Create hands out a Root that is a member of its RootCore, so deleting the core ends
    // this object too; the result has to be in a local by then.
    const uint32_t left = --core_->refs;
    if (left == 0) delete core_;
    return left;
}

uint32_t Root::GetAdapterCount() { return core_->profile.adapterCount; }

int32_t Root::GetAdapterIdentifier(uint32_t adapter, uint32_t flags, AdapterIdentifier* identifier) {
    const Profile& p = core_->profile;
    // Flags other than ENUM_NO_WHQL_LEVEL are refused, not ignored.
    if (!identifier || adapter >= p.adapterCount || (flags & ~ENUM_NO_WHQL_LEVEL)) return ERR_INVALIDCALL;
    const AdapterProfile& a = p.adapters[adapter];
    const bool whql = !(flags & ENUM_NO_WHQL_LEVEL);
    if (a.identifierFailure == IDENTIFIER_FAILS ||
        (whql && a.identifierFailure == IDENTIFIER_FAILS_WITH_WHQL))
        return ERR_FAIL;
    *identifier = a.identifier;
    // A profile record may come from the caller with its text arrays filled to the end, so the
    // copy is terminated here.
    identifier->Driver[sizeof identifier->Driver - 1] = 0;
    identifier->Description[sizeof identifier->Description - 1] = 0;
    if (!whql) identifier->WHQLLevel = 0;
    return OK;
}

uint32_t Root::GetAdapterModeCount(uint32_t adapter) {
    const Profile& p = core_->profile;
    return adapter < p.adapterCount ? p.modeCount * p.displayFormats.count : 0;
}

int32_t Root::EnumAdapterModes(uint32_t adapter, uint32_t mode, DisplayMode* out) {
    const Profile& p = core_->profile;
    // This also covers a profile without modes: the count is then 0, each index is refused, and
    // the remainder and division below never see a zero divisor.
    if (!out || adapter >= p.adapterCount || mode >= GetAdapterModeCount(adapter)) return ERR_INVALIDCALL;
    // All sizes of one display format come before the next format. In the default profile with 8
    // sizes, mode 10 is size 10 % 8 = 2, 800x600, in format 10 / 8 = 1, R5G6B5.
    const ModeSize& m = p.modes[mode % p.modeCount];
    *out = {m.width, m.height, p.refreshRate, p.displayFormats.formats[mode / p.modeCount]};
    return OK;
}

int32_t Root::GetAdapterDisplayMode(uint32_t adapter, DisplayMode* mode) {
    const Profile& p = core_->profile;
    if (!mode || adapter >= p.adapterCount) return ERR_INVALIDCALL;
    *mode = {p.desktopWidth, p.desktopHeight, p.refreshRate, root_DesktopFormat(p)};
    return OK;
}

int32_t Root::CheckDeviceType(uint32_t adapter, uint32_t deviceType, Format displayFormat,
                              Format backBufferFormat, int32_t windowed) {
    if (const int32_t r = checkAdapter(core_, adapter, deviceType); r != OK) return r;
    return root_CheckDeviceType(core_->profile, displayFormat, backBufferFormat, windowed != 0);
}

int32_t Root::CheckDeviceFormat(uint32_t adapter, uint32_t deviceType, Format adapterFormat, uint32_t usage,
                                uint32_t resourceType, Format checkFormat) {
    if (const int32_t r = checkAdapter(core_, adapter, deviceType); r != OK) return r;
    const Profile& p = core_->profile;
    // An adapter format that is no display format makes the question itself invalid, unlike an
    // unsupported checkFormat, which gives ERR_NOTAVAILABLE.
    if (!profile_Has(p.displayFormats, adapterFormat)) return ERR_INVALIDCALL;
    if ((usage & USAGE_RENDERTARGET) && (usage & USAGE_DEPTHSTENCIL)) return ERR_INVALIDCALL;
    const bool cube = resourceType == RTYPE_CUBETEXTURE;
    if (cube && !(p.caps.TextureCaps & PTEXTURECAPS_CUBEMAP)) return ERR_NOTAVAILABLE;
    bool ok = false;
    switch (resourceType) {
        case RTYPE_SURFACE:
        case RTYPE_TEXTURE:
        case RTYPE_CUBETEXTURE:
            // Depth is for plain surfaces only, and only they may also be targets in a back-buffer
            // format: by default an A1R5G5B5 target passes as a surface but not as a texture. With
            // neither usage, surfaces follow the texture list.
            if (usage & USAGE_DEPTHSTENCIL)
                ok = resourceType == RTYPE_SURFACE && profile_Has(p.depthFormats, checkFormat);
            else if (usage & USAGE_RENDERTARGET)
                ok = profile_Has(p.renderTargetFormats, checkFormat) ||
                     (resourceType == RTYPE_SURFACE && profile_Has(p.backBufferFormats, checkFormat));
            else
                ok = profile_Has(p.textureFormats, checkFormat);
            break;
        case RTYPE_VERTEXBUFFER:
            ok = checkFormat == FMT_VERTEXDATA;
            break;
        case RTYPE_INDEXBUFFER:
            ok = checkFormat == FMT_INDEX16 || checkFormat == FMT_INDEX32;
            break;
        // Volumes are known types that no profile offers, so they get ERR_NOTAVAILABLE, while an
        // unknown type is an invalid call.
        case RTYPE_VOLUME:
        case RTYPE_VOLUMETEXTURE:
            ok = false;
            break;
        default:
            return ERR_INVALIDCALL;
    }
    return ok ? OK : ERR_NOTAVAILABLE;
}

int32_t Root::CheckDeviceMultiSampleType(uint32_t adapter, uint32_t deviceType, Format surfaceFormat,
                                         int32_t windowed, uint32_t multiSampleType) {
    (void)windowed;
    // The answer is the same in a window and in full screen.
    if (const int32_t r = checkAdapter(core_, adapter, deviceType); r != OK) return r;
    return root_CheckMultiSample(core_->profile, surfaceFormat, multiSampleType);
}

int32_t Root::CheckDepthStencilMatch(uint32_t adapter, uint32_t deviceType, Format adapterFormat,
                                     Format renderTargetFormat, Format depthStencilFormat) {
    if (const int32_t r = checkAdapter(core_, adapter, deviceType); r != OK) return r;
    if (!profile_Has(core_->profile.displayFormats, adapterFormat)) return ERR_INVALIDCALL;
    return root_CheckDepthStencilMatch(core_->profile, renderTargetFormat, depthStencilFormat);
}

int32_t Root::GetDeviceCaps(uint32_t adapter, uint32_t deviceType, Caps* caps) {
    if (!caps) return ERR_INVALIDCALL;
    if (const int32_t r = checkAdapter(core_, adapter, deviceType); r != OK) return r;
    *caps = core_->profile.caps;
    // One Caps record serves all adapters, so the two fields that depend on the question are
    // filled in on the copy.
    caps->DeviceType = DEVTYPE_HAL;
    caps->AdapterOrdinal = adapter;
    return OK;
}

int32_t Root::CreateDevice(uint32_t adapter, uint32_t deviceType, WindowHandle focusWindow,
                           uint32_t behaviorFlags, PresentParameters* pp, Device** device) {
    // The pointer is cleared before the other checks, so a failed check leaves null and not an old
    // device.
    if (!device) return ERR_INVALIDCALL;
    *device = nullptr;
    if (const int32_t r = checkAdapter(core_, adapter, deviceType); r != OK) return r;
    return device_Create(core_->profile, adapter, focusWindow, behaviorFlags, pp, device);
}

}  // namespace gfx8

gfx8::Root* gfx8_Create(uint32_t sdkVersion) {
    // Only an exact match is accepted; a newer or older number gives null, as does a failed
    // allocation below.
    if (sdkVersion != gfx8::SDK_VERSION) return nullptr;
    // The active profile is read at this moment, so gfx8_SetProfile must be called before this
    // function to affect the new root. The last Root::Release frees the core.
    gfx8::RootCore* c = new (std::nothrow) gfx8::RootCore(gfx8::gfx8_ActiveProfile());
    return c ? &c->api : nullptr;
}
