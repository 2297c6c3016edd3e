// Start-up and the end of the layer: the root object and its adapters, the
// interface table, the gamma ramp and the texture statistics.
#include <cmath>
#include <cstdio>

#include "gfx/glib2/ghw_local.h"
#include "gfx/glib2/gimage.h"
#include "gfx/glib2/gmaterial.h"
#include "gfx/glib2/gsurfaces.h"
#include "gfx/glib2/gtexture.h"
#include "platform/gfx8/x/gfx8x.h"
#include "runtime/file.h"
#include "runtime/sys.h"

// Starts and ends the layer around the Direct3D root object. Init checks the runtime, creates the
// root, sets the hooks for file lookup and device notes, and logs the adapters; the adapter
// queries then go through that root until ReleaseD3D drops it. GetInterface fills the caller's
// function table once the versions agree. The two records defined here hold the state shared by
// the layer, and ghw_ResetProcess puts both back to their initial values.
GhwRecord ghw_Object;
GhwModule ghw_Module;

namespace {

// A gamma at or below 0 would make every level white or black: it is taken
// as the smallest that still draws a ramp. Above the largest, 255 raised to
// it no longer fits a float.
constexpr float kMinGamma = 0.01f;
// 255 to the power 16 is about 3.2e38, just under the largest float of about 3.4e38.
constexpr float kMaxGamma = 16.0f;

}  // namespace

// The device goes first, then the root. The records are cleared after both, because Shutdown and
// ReleaseD3D find their objects through them.
void ghw_ResetProcess() {
    if (ghw_Object.m_pDevice != nullptr) Ghw::Shutdown();
    Ghw::ReleaseD3D();
    Ghw::SetSystem(nullptr);
    gfx8::gfx8x_SetFileResolver(nullptr);
    ghw_Object = GhwRecord{};
    // The member initializer makes testedAdapter -1 again; the other plain fields become zero.
    ghw_Module = GhwModule{};
    gimage_ResetProcess();
    gmaterial_ResetProcess();
    gtarget_ResetProcess();
    // Before the textures: the cubes count in their live total.
    genvcube_ResetProcess();
    gtexture_ResetProcess();
    draw2d_ResetProcess();
}

int32_t sys_ReturnZero() { return 0; }

namespace Ghw {

// A failure leaves m_pD3D null, so Init may be called again. After a success, a second call is
// refused until ReleaseD3D.
int32_t Init() {
    GhwRecord& g = ghw_Object;
    if (g.m_pD3D != nullptr) {
        WriteLog("Error: GLib has already been initted\n");
        return kGhwAlreadyInit;
    }
    // No other system to tell apart.
    g.m_OsVersion = 0;
    if (!ghw_System().hasDirectX81()) {
        WriteLog("Error: DirectX 8.1 not detected\n");
        return kGhwOldDirect3D;
    }
    WriteLog("DXVersion: DirectX 8.1 detected\n");
    g.m_pD3D = ghw_System().createRoot(kGhwSdkVersion);
    if (g.m_pD3D == nullptr) {
        WriteLog("Error: Could not create Direct3D8 object\n");
        return kGhwNoRoot;
    }
    // Image files are found as every other loose file of the game is.
    gfx8::gfx8x_SetFileResolver(file_ResolveLooseName);
    // The device layer's notes are kept in the device log and still shown.
    gfx8_SetLogHook([](const char* line) {
        // The line is passed as an argument and not as the format, so a percent sign in it is
        // harmless. The log's copy is cut at 511 characters; stderr gets the whole line.
        ghw_Logf("%s\n", line);
        std::fprintf(stderr, "%s\n", line);
    });
    g.m_AdapterCount = g.m_pD3D->GetAdapterCount();
    for (uint32_t i = 0; i < g.m_AdapterCount; ++i) {
        gfx8::AdapterIdentifier id{};
        // The flag skips the driver certificate check, which can be slow.
        g.m_pD3D->GetAdapterIdentifier(i, gfx8::ENUM_NO_WHQL_LEVEL, &id);
        const uint32_t high = static_cast<uint32_t>(id.DriverVersion.HighPart),
                       low = id.DriverVersion.LowPart;
        char guid[64];
        ghw_FormatGuid(id.DeviceIdentifier, guid, sizeof guid);
        ghw_Logf("Device %ld:  %s\n", static_cast<long>(i), id.Description);
        ghw_Logf("           %s\n", id.Driver);
        // Each half of the version holds two 16-bit numbers: a high part of 0x0006000E prints as
        // 6.14.
        ghw_Logf("           %ld.%ld.%ld.%ld\n", static_cast<long>(high >> 16),
                 static_cast<long>(high & 0xFFFF), static_cast<long>(low >> 16),
                 static_cast<long>(low & 0xFFFF));
        ghw_Logf("           %04X %04X %04X\n", id.VendorId, id.DeviceId, id.SubSysId);
        ghw_Logf("           %s\n", guid);
    }
    WriteLog("<BREAK>");
    return kGhwOk;
}

int32_t ReleaseD3D() {
    GhwRecord& g = ghw_Object;
    if (g.m_pD3D == nullptr) return kGhwNotReady;
    // Releases until the count is zero, so references held elsewhere are dropped too and no old
    // pointer to the root may be used afterwards. The device therefore has to be shut down first,
    // as ghw_ResetProcess does.
    while (g.m_pD3D->Release() != 0) {
    }
    g.m_pD3D = nullptr;
    // With no adapters counted, the queries by index refuse every index.
    g.m_AdapterCount = 0;
    // An identifier read from the old root says nothing of a new one.
    ghw_Module.testedAdapter = -1;
    if (g.m_pDevice == nullptr) gfx8::gfx8_GetWindowHost().close();
    return kGhwOk;
}

uint32_t GetAdapterCount() { return ghw_Object.m_AdapterCount; }

// The name lives in one static buffer that the next successful call overwrites, so a caller that
// keeps it must copy it. Null means no root, an index out of range or a failed read.
const char* GetAdapterName(uint32_t adapter) {
    static char name[512];
    GhwRecord& g = ghw_Object;
    if (g.m_pD3D == nullptr || adapter >= g.m_AdapterCount) return nullptr;
    gfx8::AdapterIdentifier id{};
    if (gfx8::Failed(g.m_pD3D->GetAdapterIdentifier(adapter, gfx8::ENUM_NO_WHQL_LEVEL, &id))) return nullptr;
    std::snprintf(name, sizeof name, "%s", id.Description);
    return name;
}

int32_t GetAdapterGuid(uint32_t adapter, gfx8::Guid* out) {
    GhwRecord& g = ghw_Object;
    if (g.m_pD3D == nullptr) return kGhwNotReady;
    // The root is tested first, so a call before Init gives kGhwNotReady and not kGhwBadAdapter.
    // The output is written only on success.
    if (adapter >= g.m_AdapterCount || out == nullptr) return kGhwBadAdapter;
    gfx8::AdapterIdentifier id{};
    if (gfx8::Failed(g.m_pD3D->GetAdapterIdentifier(adapter, gfx8::ENUM_NO_WHQL_LEVEL, &id)))
        return kGhwFailed;
    *out = id.DeviceIdentifier;
    return kGhwOk;
}

int32_t GetAdapterCaps(uint32_t adapter, CapsSummary* summary) {
    if (summary == nullptr) return kGhwFailed;
    GetCapsFor(summary, adapter);
    return kGhwOk;
}

uint32_t SupportsDxt3() { return ghw_Object.m_bDxt3; }

gfx8::Device* GetDevice() { return ghw_Object.m_pDevice; }

// On a version mismatch the user sees a message and the table is left as it was; no result tells
// the caller.
void GetInterface(GLib2Interface* t, int32_t version) {
    if (version != kGhwInterfaceVersion) {
        sys_MessageBox(nullptr, "Mismatched GLib version!", "GLib2", kSysMbOk);
        return;
    }
    if (t == nullptr) return;
    // The whole table is assigned at once, so the caller's own value in this slot is saved and put
    // back. The list goes by position: its order must match the members of GLib2Interface.
    void* const slot13 = t->slot13;
    *t = GLib2Interface{CreateDevice,
                        sys_ReturnZero,
                        Shutdown,
                        ResetDevice,
                        GetCaps,
                        GetViewportRect,
                        GetTextureMemStat,
                        GetDefaultMaterial,
                        DestroyAllObjects,
                        CheckDevice,
                        BeginScene,
                        EndScene,
                        Present,
                        slot13,
                        SetWindow,
                        GTexture::CreateFromFile,
                        GTexture::CreateFromPixels,
                        GTexture::CreateFromMemory,
                        GTexture::CreateWithFormat,
                        GTexture::UpdatePixels,
                        GTexture::Release,
                        GMaterial::Create,
                        GMaterial::Create2,
                        GMaterial::Apply,
                        GMaterial::Release,
                        SetFogColor,
                        SetClearColor,
                        SetDrawColor,
                        SetTextureFactor,
                        SetClearDepth,
                        SetDrawDepth,
                        SetAlphaRef,
                        Set2DMaterial,
                        Clear,
                        MoveToPoint,
                        MoveTo,
                        DrawLinePoints,
                        DrawLine,
                        LineToPoint,
                        LineTo,
                        DrawPrimitive2D,
                        DrawIndexedPrimitive2D,
                        DrawQuad,
                        TakeSnapshot,
                        SetStageOp,
                        SetStateFlags,
                        SetFogRange};
}

// Each level is raised to gamma and scaled so that 255 reaches 65535. With gamma 1 the scale is
// 257 and level 128 gives 32896; with gamma 2 it gives 16512.
void SetGamma(float gamma) {
    ghw_Logf("Setting Gamma to %f\n", static_cast<double>(gamma));
    // Written as a negated test so that NaN, which fails every comparison, also becomes the
    // smallest gamma.
    if (!(gamma >= kMinGamma)) gamma = kMinGamma;
    if (gamma > kMaxGamma) gamma = kMaxGamma;
    float v[256];
    float largest = 0.0f;
    for (int i = 0; i < 256; ++i) {
        v[i] = std::pow(static_cast<float>(i), gamma);
        if (v[i] > largest) largest = v[i];
    }
    // The divisor cannot be zero: level 1 raised to any power is 1, so the largest is at least
    // that.
    const float scale = 65535.0f / largest;
    gfx8::GammaRamp ramp{};
    for (int i = 0; i < 256; ++i) {
        const float e = v[i] * scale;
        // Rounding may carry the top entry past 65535, and converting a float too large for
        // uint16_t is undefined.
        const uint16_t entry = e >= 65535.0f ? 65535 : static_cast<uint16_t>(e);
        ramp.red[i] = ramp.green[i] = ramp.blue[i] = entry;
    }
    // Without a device the ramp is dropped; it is not kept for a device created later.
    if (ghw_Object.m_pDevice != nullptr) ghw_Object.m_pDevice->SetGammaRamp(gfx8::SGR_NO_CALIBRATION, &ramp);
}

uint32_t GetTextureMemStat(int32_t which) {
    switch (which) {
        case 1:
            return GTexture::LiveBytes();
        case 2:
            return GTexture::FrameBytes();
        default:
            return 0;
    }
}

}  // namespace Ghw
