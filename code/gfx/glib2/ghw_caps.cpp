// What the layer learns of an adapter and its driver: the capability
// summary, the multisample modes and the driver quirks chosen by vendor,
// device, driver build and device identifier.
#include <cstring>

#include "gfx/glib2/ghw_local.h"

namespace {

// These identifiers are compared in full against the one the driver reports. kG1 to kG4 share
// their first three fields and differ only in the last eight bytes, while kG0 and kG3 share those
// eight bytes and differ before them, so neither half is enough to tell them apart.
constexpr gfx8::Guid kG0{0xD7B70EE0, 0x4340, 0x11CF, {0x7D, 0x63, 0x01, 0x20, 0xA5, 0xC2, 0xC9, 0x35}};
constexpr gfx8::Guid kG1{0xD7B71CFA, 0x4342, 0x11CF, {0x7D, 0x63, 0x01, 0x20, 0xA7, 0xC2, 0xC9, 0x35}};
constexpr gfx8::Guid kG2{0xD7B71CFA, 0x4342, 0x11CF, {0xCF, 0x67, 0x01, 0x20, 0xA6, 0xC2, 0xC9, 0x35}};
constexpr gfx8::Guid kG3{0xD7B71CFA, 0x4342, 0x11CF, {0x7D, 0x63, 0x01, 0x20, 0xA5, 0xC2, 0xC9, 0x35}};
constexpr gfx8::Guid kG4{0xD7B71CFA, 0x4342, 0x11CF, {0xEE, 0x62, 0x01, 0x20, 0xA6, 0xC2, 0xC9, 0x35}};
constexpr gfx8::Guid kG5{0xD7B71E3E, 0x4360, 0x11CF, {0xDD, 0x73, 0x51, 0x25, 0xA6, 0xC2, 0xC9, 0x35}};
constexpr gfx8::Guid kG6{0xD7B71E3E, 0x4240, 0x11CF, {0x1F, 0x77, 0x20, 0x70, 0xBF, 0xC2, 0xCD, 0x35}};

// A row of kEnd closes each table below, because m_pForcedPermutations holds a bare pointer with
// no length. A new row must go before it. The tables have static storage, so the pointer stays
// good after the quirk functions return.
constexpr uint32_t kEnd = 0xFFFFFFFF;
constexpr GhwForcedPermutation kT1[] = {{0, 0, 0x631, 0x30}, {kEnd, kEnd, kEnd, kEnd}};
constexpr GhwForcedPermutation kT2[] = {{0, 0, 0x631, 0x30}, {kEnd, kEnd, kEnd, kEnd}};
// Starts with the row of kT2 and adds two more; quirks_3dfx chooses between the two tables by
// device identifier.
constexpr GhwForcedPermutation kT2b[] = {
    {0, 0, 0x631, 0x30}, {1, 1, 0x600, 0x321000}, {1, 1, 0x650, 0x321000}, {kEnd, kEnd, kEnd, kEnd}};
constexpr GhwForcedPermutation kT3[] = {
    {1, 0, 0x80600, 0x3011}, {1, 0, 0x80650, 0x3011}, {1, 0, 0x600, 0x3011},   {1, 0, 0x650, 0x3011},
    {1, 0, 0x601, 0x3011},   {1, 0, 0x651, 0x3011},   {kEnd, kEnd, kEnd, kEnd}};
constexpr GhwForcedPermutation kT4[] = {{0, 0, 0x251, 8}, {0, 0, 0x231, 8}, {kEnd, kEnd, kEnd, kEnd}};

bool guid_Equal(const gfx8::Guid& a, const gfx8::Guid& b) {
    return a.Data1 == b.Data1 && a.Data2 == b.Data2 && a.Data3 == b.Data3 &&
           std::memcmp(a.Data4, b.Data4, sizeof a.Data4) == 0;
}

uint32_t flag(bool b) { return b ? 1 : 0; }

// Puts back the neutral state before each detection, so that no quirk of an earlier adapter
// survives. A new quirk field must be cleared here too, since the vendor functions only set values
// and never reset them. Zero in m_MaxTextureSize means no limit, and a null table means no forced
// permutations.
void quirks_Clear(GhwRecord& g) {
    g.m_bWhql = g.m_bNoTexOpCaps = g.m_bThreeStageOnly = g.m_bNoCurrentOnStage1 = 0;
    g.m_MaxTextureSize = 0;
    g.m_pForcedPermutations = nullptr;
    g.m_bNv0100 = g.m_bNv0110 = g.m_bOldNvDriver = 0;
    g.m_b16BitTextures = g.m_bDxt3 = 0;
    g.m_bNv0250 = g.m_bNv0300 = g.m_bAti514x = 0;
    g.m_bAlwaysSendBlend = 0;
}

// The tests are independent and may add up: a device of 0x0300 with build 649 sets both
// m_bOldNvDriver and m_bNv0300, while build 650 no longer counts as old.
void quirks_Nvidia(GhwRecord& g, uint32_t device, uint32_t build, const gfx8::Guid& guid) {
    Ghw::WriteLog("VENDOR_NVIDIA\n");
    if (build < 650) g.m_bOldNvDriver = 1;
    if (device == 0x0020 && guid_Equal(guid, kG5)) g.m_MaxTextureSize = 256;
    // The flag depends on the device number alone; the 256 limit also needs the matching
    // identifier.
    if (device == 0x0100 || device == 0x0101 || device == 0x0103) {
        if (guid_Equal(guid, kG6)) g.m_MaxTextureSize = 256;
        g.m_bNv0100 = 1;
    }
    if (device == 0x0110 || device == 0x0111 || device == 0x0113) g.m_bNv0110 = 1;
    if (device >= 0x0250 && device <= 0x025F) g.m_bNv0250 = 1;
    // Open-ended, unlike the range above: every higher device number of this vendor sets it as
    // well.
    if (device >= 0x0300) g.m_bNv0300 = 1;
}

// The size limit, 16-bit textures and the blend flag apply to every device of this vendor, listed
// or not. The branches only add to them.
void quirks_3dfx(GhwRecord& g, uint32_t device, const gfx8::Guid& guid) {
    Ghw::WriteLog("VENDOR_3DFX\n");
    g.m_MaxTextureSize = 256;
    g.m_b16BitTextures = 1;
    g.m_bAlwaysSendBlend = 1;
    if (device == 1 || device == 3) {
        g.m_bNoTexOpCaps = g.m_bThreeStageOnly = 1;
    } else if (device == 2) {
        // DetectDriverQuirks also sends kG0 here as device 2. It equals none of these four, so it
        // gets the shorter kT2.
        const bool later =
            guid_Equal(guid, kG1) || guid_Equal(guid, kG2) || guid_Equal(guid, kG3) || guid_Equal(guid, kG4);
        g.m_pForcedPermutations = later ? kT2b : kT2;
        g.m_bNoTexOpCaps = g.m_bThreeStageOnly = 1;
    } else if (device == 5) {
        Ghw::WriteLog("VOODOO3\n");
        g.m_bNoCurrentOnStage1 = 1;
        g.m_pForcedPermutations = kT1;
        g.m_bNoTexOpCaps = g.m_bThreeStageOnly = 1;
    }
}

// Device numbers outside the three groups leave every quirk at its cleared value.
void quirks_Ati(GhwRecord& g, uint32_t device) {
    Ghw::WriteLog("VENDOR_ATI\n");
    if (device == 0x4742) {
        g.m_pForcedPermutations = kT3;
        g.m_bNoTexOpCaps = 1;
    } else if (device == 0x4C42 || device == 0x4C49 || device == 0x4C4D || device == 0x4C50 ||
               device == 0x4C52) {
        g.m_pForcedPermutations = kT4;
    } else if (device == 0x514C || device == 0x514E || device == 0x514F) {
        g.m_bAti514x = 1;
    }
}

}  // namespace

namespace Ghw {

// Asks the root object about each sample count from 2 to 16 and sets the bit of that number. With
// 2 and 4 samples available the mask is 4 + 16, then bit 1 is added, giving 22; with none it stays
// 0.
uint32_t CheckAAModes(uint32_t adapter, gfx8::Format format, int32_t windowed) {
    gfx8::Root* root = ghw_Object.m_pD3D;
    if (root == nullptr) {
        WriteLog("m_pD3D not yet created in CheckAAModes\n");
        return 0;
    }
    uint32_t mask = 0;
    for (uint32_t n = 2; n <= 16; ++n) {
        const int32_t r = root->CheckDeviceMultiSampleType(adapter, gfx8::DEVTYPE_HAL, format, windowed, n);
        if (r == gfx8::OK) {
            // Not available is the ordinary negative answer and passes silently. Other errors are
            // logged, and the loop still tries the remaining counts.
            mask |= 1u << n;
        } else if (r != gfx8::ERR_NOTAVAILABLE) {
            WriteLog("Error checking AA modes.\n");
        }
    }
    if (mask != 0) mask |= 1u << 1;
    return mask;
}

// Needs m_CurrentAdapter and m_DisplayFormat set beforehand, as both queries use them. Without a
// device the texture memory is recorded as 0 and detection goes on. Without a root, or when the
// identifier query fails, it returns kGhwFailed with the vendor quirks left cleared.
int32_t DetectDriverQuirks() {
    GhwRecord& g = ghw_Object;
    g.m_TextureMemory = g.m_pDevice != nullptr ? g.m_pDevice->GetAvailableTextureMem() : 0;
    // The factor is 1 / 1048576, turning bytes into megabytes: 67108864 prints as 64.0.
    ghw_Logf("Approx Tex Mem: %5.1fMb\n", static_cast<double>(g.m_TextureMemory) * 9.536743e-07);
    quirks_Clear(g);
    if (g.m_pD3D == nullptr) return kGhwFailed;
    g.m_bDxt3 = flag(g.m_pD3D->CheckDeviceFormat(g.m_CurrentAdapter, gfx8::DEVTYPE_HAL, g.m_DisplayFormat, 0,
                                                 gfx8::RTYPE_TEXTURE, gfx8::FMT_DXT3) == gfx8::OK);
    gfx8::AdapterIdentifier id{};
    if (gfx8::Failed(g.m_pD3D->GetAdapterIdentifier(g.m_CurrentAdapter, 0, &id))) return kGhwFailed;
    g.m_bWhql = flag(id.WHQLLevel != 0);
    // Stored before the vendor and device may be replaced below, so the record keeps what the
    // driver reported.
    g.m_DeviceGuid = id.DeviceIdentifier;
    uint32_t vendor = id.VendorId, device = id.DeviceId;
    // Only the low 16 bits are the build number: a LowPart of 0x000A0289 gives 0x0289, or 649.
    const uint32_t build = id.DriverVersion.LowPart & 0xFFFF;
    // This identifier overrides the reported vendor and device, so it has to be tested before the
    // switch. Both assignments belong to the condition, being joined by a comma.
    if (guid_Equal(id.DeviceIdentifier, kG0)) vendor = 0x121A, device = 2;
    switch (vendor) {
        case 0x10DE:
            quirks_Nvidia(g, device, build, id.DeviceIdentifier);
            break;
        case 0x121A:
            quirks_3dfx(g, device, id.DeviceIdentifier);
            break;
        case 0x1142:
        case 0x10D9:
            g.m_bNoTexOpCaps = 1;
            break;
        case 0x104C:
        case 0x1163:
            WriteLog("VENDOR_DIAMOND\n");
            break;
        case 0x8086:
            WriteLog("VENDOR_INTEL\n");
            // Device 0x7800 is included except for one subsystem; the other two match whatever
            // their subsystem.
            if (device == 0x7121 || device == 0x7125 || (device == 0x7800 && id.SubSysId != 0x01001092))
                g.m_bNoCurrentOnStage1 = 1;
            break;
        case 0x102B:
            WriteLog("VENDOR_MATROX\n");
            break;
        case 0x1002:
            quirks_Ati(g, device);
            break;
        case 0x003D:
            WriteLog("VENDOR_REAL3D\n");
            break;
        case 0x110B:
            WriteLog("VENDOR_LEADTEK\n");
            break;
        case 0x105D:
            WriteLog("VENDOR_NUMBER9\n");
            break;
        default:  // 0x12D2, 0x3D3D and every other vendor: nothing
            break;
    }
    return kGhwOk;
}

// The summary is zeroed before the adapter is checked, so every failure except a null pointer
// leaves it all zeros. Quirk values come from the record as DetectDriverQuirks last left it.
int32_t GetCapsFor(CapsSummary* s, uint32_t adapter) {
    if (s == nullptr) return kGhwFailed;
    *s = CapsSummary{};
    GhwRecord& g = ghw_Object;
    if (adapter >= g.m_AdapterCount || g.m_pD3D == nullptr) return kGhwBadAdapter;
    gfx8::Caps c{};
    if (gfx8::Failed(g.m_pD3D->GetDeviceCaps(adapter, gfx8::DEVTYPE_HAL, &c))) return kGhwFailed;
    // A reported size of 0 counts as 256, then the quirk limit applies if there is one: 2048
    // becomes 256 under a limit of 256 and stays 2048 when the limit is 0.
    auto side = [&](uint32_t reported) {
        uint32_t v = reported != 0 ? reported : 256;
        if (g.m_MaxTextureSize != 0 && v > g.m_MaxTextureSize) v = g.m_MaxTextureSize;
        return v;
    };
    s->one0 = s->one1 = s->one11 = 1;
    s->maxTextureWidth = side(c.MaxTextureWidth);
    s->maxTextureHeight = side(c.MaxTextureHeight);
    s->maxAspectRatio = c.MaxTextureAspectRatio != 0 ? c.MaxTextureAspectRatio : 8;
    s->maxStages = c.MaxSimultaneousTextures != 0 ? c.MaxSimultaneousTextures : 1;
    // Either of the two operation bits is enough, unless the quirk overrules what the driver
    // claims.
    s->texOpBasic = g.m_bNoTexOpCaps ? 0
                                     : flag(c.TextureOpCaps & (gfx8::TEXOPCAPS(gfx8::TOP_DISABLE) |
                                                               gfx8::TEXOPCAPS(gfx8::TOP_SELECTARG2)));
    s->nonLocalVidMem = c.DevCaps & gfx8::DEVCAPS_TEXTURENONLOCALVIDMEM;
    s->textureMemory = g.m_TextureMemory;
    s->cubeMaps = flag(c.TextureCaps & gfx8::PTEXTURECAPS_CUBEMAP);
    s->volumeMaps = flag(c.TextureCaps & gfx8::PTEXTURECAPS_VOLUMEMAP);
    s->win2000 = flag(g.m_OsVersion == 4);
    s->drawPrimTLVertex = flag(c.DevCaps & gfx8::DEVCAPS_DRAWPRIMTLVERTEX);
    s->dx6Level = flag(c.DevCaps & gfx8::DEVCAPS_DRAWPRIMITIVES2);
    s->dx7Level = flag(c.DevCaps & gfx8::DEVCAPS_DRAWPRIMITIVES2EX);
    s->dx8Level = flag(c.MaxStreams != 0);
    // Only the adapter that the device runs on can use the stored WHQL result and the present
    // parameters. For another adapter the identifier is queried afresh, and aaModes stays 0.
    const bool current = g.m_pDevice != nullptr && adapter == g.m_CurrentAdapter;
    if (current) {
        s->whql = g.m_bWhql;
    } else {
        gfx8::AdapterIdentifier id{};
        if (gfx8::Succeeded(g.m_pD3D->GetAdapterIdentifier(adapter, 0, &id)))
            s->whql = flag(id.WHQLLevel != 0);
    }
    s->hwTnL = flag(c.DevCaps & gfx8::DEVCAPS_HWTRANSFORMANDLIGHT);
    // The upper half of a shader version word is a type marker that is set even for version 0.0,
    // so only the lower half shows support. This must be filled before hwVertexShaders, which
    // reads it and reports 0 without pixel shaders.
    s->hwPixelShaders = flag((c.PixelShaderVersion & 0xFFFF) != 0);
    s->hwVertexShaders =
        flag((c.VertexShaderVersion & 0xFFFF) != 0 && s->hwPixelShaders == 1 && c.MaxVertexShaderConst != 0);
    s->paletteSkinning = flag(c.MaxVertexBlendMatrixIndex > 0 && c.MaxVertexBlendMatrices >= 24);
    s->notNv0100 = flag(g.m_bNv0100 == 0);
    if (current)
        s->aaModes =
            CheckAAModes(g.m_CurrentAdapter, g.m_PresentParams.BackBufferFormat, g.m_PresentParams.Windowed);
    s->fullscreenGamma = flag(c.Caps2 & gfx8::CAPS2_FULLSCREENGAMMA);
    s->notNv0110 = flag(g.m_bNv0110 == 0);
    s->oldNvDriver = g.m_bOldNvDriver;
    s->nv0250 = g.m_bNv0250;
    s->nv0300 = g.m_bNv0300;
    s->ati514x = g.m_bAti514x;
    s->fogTable = flag(c.RasterCaps & gfx8::PRASTERCAPS_FOGTABLE);
    s->wFog = flag(c.RasterCaps & gfx8::PRASTERCAPS_WFOG);
    return kGhwOk;
}

int32_t GetCaps(CapsSummary* summary) { return GetCapsFor(summary, ghw_Object.m_CurrentAdapter); }

}  // namespace Ghw
