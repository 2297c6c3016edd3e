// The frame: scenes, present, clears; the device check with the reset that
// brings a lost device back, the explicit reset to a new size with the
// screen's callbacks around it; and the snapshot of the rendered picture.
#include <algorithm>

#include "gfx/glib2/ghw_local.h"
#include "gfx/glib2/gmaterial.h"
#include "gfx/glib2/gsurfaces.h"
#include "gfx/glib2/gtexture.h"

namespace {

// Runs a frame on the device and reads the picture back. The device, present parameters and cached
// render states live in ghw_Object; the scene flag, clear values and 2D buffers live in
// ghw_Module. CheckDevice and ResetDevice share one order: release the dynamic buffers, call
// Reset, and on success recreate the buffers and resend the defaults. BeginScene and Present both
// set the force flag, so the next FlushRenderState sends cached states even where they match what
// was sent before.
constexpr uint32_t kDynamicVertices = 1600;
constexpr uint32_t kDynamicIndices = 8192;

// The top three bits are repeated at the bottom so the full range is reached: 31 gives 248 | 7 =
// 255, 16 gives 128 | 4 = 132, and 0 stays 0.
uint32_t expand5(uint32_t f) { return (f << 3) | (f >> 2); }
uint32_t expand6(uint32_t g) { return (g << 2) | (g >> 4); }

// Zero marks a format that snapshot_Copy cannot read; it then writes no pixel.
uint32_t pixel_Bytes(gfx8::Format f) {
    switch (f) {
        case gfx8::FMT_X1R5G5B5:
        case gfx8::FMT_A1R5G5B5:
        case gfx8::FMT_R5G6B5:
            return 2;
        case gfx8::FMT_X8R8G8B8:
        case gfx8::FMT_A8R8G8B8:
            return 4;
        default:
            return 0;
    }
}

// One pixel of the back buffer's format as 0x00RRGGBB (the 32-bit formats
// as they are).
uint32_t pixel_ToWord(gfx8::Format f, const uint8_t* p) {
    // The lowest byte comes first in memory: bytes 11 22 33 44 (hex) become 0x44332211.
    if (pixel_Bytes(f) == 4) return static_cast<uint32_t>(p[0] | p[1] << 8 | p[2] << 16 | p[3] << 24);
    const uint32_t v = static_cast<uint32_t>(p[0] | p[1] << 8);
    if (f == gfx8::FMT_R5G6B5)
        return expand5((v >> 11) & 31) << 16 | expand6((v >> 5) & 63) << 8 | expand5(v & 31);
    // Both 555 formats end here. Bit 15, alpha or unused, is masked away: 0x7C00 gives 0x00FF0000.
    return expand5((v >> 10) & 31) << 16 | expand5((v >> 5) & 31) << 8 | expand5(v & 31);
}

// Pixels are written packed, row after row with no gap, so the caller finds (x, y) at (y - top) *
// (right - left) + (x - left) of the clipped area. Once the lock succeeds the result is kGhwOk,
// even when the mode or the format lets no pixel be written.
int32_t snapshot_Copy(gfx8::Surface* copy, const gfx8::SurfaceDesc& desc, const GhwRect* rect,
                      uint32_t* buffer, uint32_t pixelCount, int32_t mode) {
    gfx8::Device* dev = ghw_Object.m_pDevice;
    gfx8::LockedRect lr{};
    if (gfx8::Failed(copy->LockRect(&lr, nullptr, gfx8::LOCK_READONLY))) return kGhwFailed;
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    if (rect != nullptr) {
        left = rect->left, top = rect->top, right = rect->right, bottom = rect->bottom;
    } else if (gfx8::Viewport vp{}; gfx8::Succeeded(dev->GetViewport(&vp))) {
        right = static_cast<int32_t>(vp.Width), bottom = static_cast<int32_t>(vp.Height);
    }
    // The area stays inside the copy, whatever the rectangle says.
    left = std::max(left, 0), top = std::max(top, 0);
    // A rectangle that is reversed or lies outside the copy needs no test of its own: right ends
    // up at or below left, or bottom at or below top, and the loops do not run.
    right = std::min(right, static_cast<int32_t>(desc.Width));
    bottom = std::min(bottom, static_cast<int32_t>(desc.Height));
    const gfx8::Format format = ghw_Object.m_PresentParams.BackBufferFormat;
    // Pixels of another size than the back buffer's (a render target of its
    // own format) would be read past their rows.
    const uint32_t bytes = pixel_Bytes(format);
    const bool readable = bytes != 0 && bytes == pixel_Bytes(desc.Format);
    uint32_t written = 0;
    if (mode == 1 && readable) {
        const uint8_t* bits = static_cast<const uint8_t*>(lr.pBits);
        // Both loops test the count, so a short buffer ends in the middle of a row: five pixels of
        // an area three wide are one full row and two pixels of the next.
        for (int32_t y = top; y < bottom && written < pixelCount; ++y) {
            // Rows are stepped by the pitch, which may be larger than the width times the pixel
            // size.
            const uint8_t* row = bits + static_cast<ptrdiff_t>(y) * lr.Pitch;
            for (int32_t x = left; x < right && written < pixelCount; ++x)
                buffer[written++] = pixel_ToWord(format, row + static_cast<size_t>(x) * bytes);
        }
    }
    copy->UnlockRect();
    return kGhwOk;
}

}  // namespace

void ghw_CreateDynamicBuffers() {
    ghw_Module.vb.Create(kTLVertexFvf, sizeof(TLVertex), kDynamicVertices);
    ghw_Module.ib.Create(kDynamicIndices);
}

// Called ahead of Reset on both reset paths; Direct3D 8 refuses to reset a device while
// default-pool resources are alive.
void ghw_ReleaseDynamicBuffers() {
    ghw_Module.vb.Release();
    ghw_Module.ib.Release();
}

// The two lists differ in two places: only after a reset is the depth buffer switched on, and only
// without one is the anisotropy set. These writes go past the cache, so m_Current does not know of
// them until a flush sends the states again.
void ghw_SendDeviceDefaults(bool afterReset) {
    gfx8::Device* d = ghw_Object.m_pDevice;
    if (d == nullptr) return;
    d->SetRenderState(gfx8::RS_DITHERENABLE, 1);
    d->SetRenderState(gfx8::RS_SPECULARENABLE, 0);
    d->SetRenderState(gfx8::RS_AMBIENT, 0x88888888);
    d->SetRenderState(gfx8::RS_COLORVERTEX, 1);
    d->SetRenderState(gfx8::RS_CLIPPING, 1);
    d->SetRenderState(gfx8::RS_LIGHTING, 0);
    d->SetRenderState(gfx8::RS_ZFUNC, gfx8::CMP_LESSEQUAL);
    d->SetRenderState(gfx8::RS_CULLMODE, gfx8::CULL_NONE);
    d->SetRenderState(gfx8::RS_ALPHAFUNC, gfx8::CMP_GREATER);
    if (afterReset) d->SetRenderState(gfx8::RS_ZENABLE, 1);
    d->SetRenderState(gfx8::RS_SOFTWAREVERTEXPROCESSING, 0);
    for (uint32_t stage = 0; stage < 2; ++stage) {
        d->SetTextureStageState(stage, gfx8::TSS_MINFILTER, gfx8::TEXF_LINEAR);
        d->SetTextureStageState(stage, gfx8::TSS_MAGFILTER, gfx8::TEXF_LINEAR);
        d->SetTextureStageState(stage, gfx8::TSS_MAXMIPLEVEL, 0);
        d->SetTextureStageState(stage, gfx8::TSS_TEXCOORDINDEX, stage);
        d->SetTextureStageState(stage, gfx8::TSS_MIPFILTER, gfx8::TEXF_POINT);
        if (!afterReset) d->SetTextureStageState(stage, gfx8::TSS_MAXANISOTROPY, 2);
        d->SetTextureStageState(stage, gfx8::TSS_MIPMAPLODBIAS, 0);
    }
}

namespace Ghw {

int32_t BeginScene() {
    GhwModule& m = ghw_Module;
    gfx8::Device* d = ghw_Object.m_pDevice;
    if (d == nullptr) return kGhwNotReady;
    if (m.inScene) return kGhwInScene;
    if (gfx8::Failed(d->BeginScene())) return kGhwFailed;
    // Set only after the device has accepted the scene, so a failed start can be tried again
    // without kGhwInScene.
    m.inScene = 1;
    ghw_Object.m_bForceStates = 1;
    m.vb.discardNext = 1;
    m.ib.discardNext = 1;
    return kGhwOk;
}

int32_t EndScene() {
    gfx8::Device* d = ghw_Object.m_pDevice;
    if (d == nullptr) return kGhwNotReady;
    // A bound resource is held by the device; unbinding lets textures and buffers be released
    // between scenes.
    d->SetTexture(0, nullptr);
    d->SetTexture(1, nullptr);
    d->SetStreamSource(0, nullptr, 0);
    d->SetIndices(nullptr, 0);
    d->SetPixelShader(0);
    const int32_t r = d->EndScene();
    // Cleared even when the device reports a failure, so the next BeginScene is not refused. The
    // result is the device's own code.
    ghw_Module.inScene = 0;
    return r;
}

// The frame is counted and its texture statistics restarted before the device is asked, so a
// failed present counts as a frame too.
int32_t Present() {
    GhwRecord& g = ghw_Object;
    if (g.m_pDevice == nullptr) return kGhwFailed;
    ++g.m_FrameNumber;
    GTexture::ResetFrameStats();
    g.m_bForceStates = 1;
    return g.m_pDevice->Present(nullptr, nullptr, ghw_Module.presentWindow, nullptr) == gfx8::OK ? kGhwOk
                                                                                                 : kGhwFailed;
}

int32_t SetWindow(void* window) {
    if (window != nullptr && !gfx8::gfx8_GetWindowHost().isWindow(window)) return kGhwNotAWindow;
    ghw_Module.presentWindow = window;
    return kGhwOk;
}

void SetClearColor(uint32_t colour) { ghw_Module.clearColor = colour; }

void SetClearDepth(float depth) { ghw_Module.clearDepth = depth; }

void Clear(const GhwRect* rect, uint32_t flags) {
    GhwRecord& g = ghw_Object;
    if (g.m_pDevice == nullptr) return;
    uint32_t clear = 0;
    if (flags & 1) clear |= gfx8::CLEAR_TARGET;
    if (flags & 2) clear |= gfx8::CLEAR_ZBUFFER;
    if (g.m_StencilBits != 0) clear |= gfx8::CLEAR_STENCIL;
    uint32_t colour = ghw_Module.clearColor;
    // Halves all four channels at once; the mask drops the bit that each shifts into its
    // neighbour. 0xFF8040FF becomes 0x7FC0207F, then 0x7F40207F.
    if (!g.m_bModulate2X) colour = (colour >> 1) & 0x7F7F7F7F;
    // The clear runs under stencil mode 1, and the flush sends other pending states with it. Mode
    // 0 is only wanted again afterwards; the next flush sends it.
    g.m_Wanted.stencilMode = 1;
    FlushRenderState();
    gfx8::ClearRect r{};
    if (rect != nullptr) r = gfx8::ClearRect{rect->left, rect->top, rect->right, rect->bottom};
    g.m_pDevice->Clear(rect != nullptr ? 1 : 0, rect != nullptr ? &r : nullptr, clear, colour,
                       ghw_Module.clearDepth, 0);
    g.m_Wanted.stencilMode = 0;
}

// The caller must have released the dynamic buffers. If the device refuses, the surfaces stay
// released and the post-reset callback is not run.
int32_t Reset() {
    GhwRecord& g = ghw_Object;
    if (g.m_pDevice == nullptr) return kGhwFailed;
    WriteLog("Resetting device....\n");
    if (g.m_pfnPreReset != nullptr) g.m_pfnPreReset();
    GTarget::ReleaseAllSurfaces();
    GEnvCube::ReleaseAllSurfaces();
    if (gfx8::Failed(g.m_pDevice->Reset(&g.m_PresentParams))) return kGhwFailed;
    g.m_pDevice->SetRenderState(gfx8::RS_SOFTWAREVERTEXPROCESSING, 0);
    GEnvCube::RecreateAllSurfaces();
    GTarget::RecreateAllSurfaces();
    GMaterial::ResetStages();
    if (g.m_pfnPostReset != nullptr) g.m_pfnPostReset();
    return kGhwOk;
}

// A device that was just reset still gives kGhwFailed for this call; kGhwOk comes from a later
// call that finds it working.
int32_t CheckDevice() {
    if (!ghw_Module.deviceReady || ghw_Object.m_pDevice == nullptr) return kGhwNotReady;
    const int32_t r = ghw_Object.m_pDevice->TestCooperativeLevel();
    if (r == gfx8::OK) return kGhwOk;
    // A lost device cannot be reset yet. Direct3D reports ERR_DEVICENOTRESET once it can.
    if (r == gfx8::ERR_DEVICELOST) return kGhwDeviceLost;
    if (r == gfx8::ERR_DEVICENOTRESET) {
        ghw_ReleaseDynamicBuffers();
        if (Reset() == kGhwOk) {
            ghw_CreateDynamicBuffers();
            ghw_SendDeviceDefaults(true);
        }
    }
    return kGhwFailed;
}

int32_t ResetDevice(void* window, uint32_t width, uint32_t height) {
    gfx8::PresentParameters& pp = ghw_Object.m_PresentParams;
    // The new window and size stay in the record even if the reset fails, so a later reset through
    // CheckDevice uses them.
    pp.hDeviceWindow = window;
    pp.BackBufferWidth = width;
    pp.BackBufferHeight = height;
    ghw_ReleaseDynamicBuffers();
    if (Reset() != kGhwOk) return kGhwFailed;
    ghw_CreateDynamicBuffers();
    ghw_SendDeviceDefaults(true);
    return kGhwOk;
}

void SetDeviceCallbacks(GhwCallback preReset, GhwCallback postReset) {
    ghw_Object.m_pfnPreReset = preReset;
    ghw_Object.m_pfnPostReset = postReset;
}

// The render target is first copied to an image surface of the same size and format, which can be
// locked for reading.
int32_t TakeSnapshot(const GhwRect* rect, uint32_t* buffer, uint32_t pixelCount, int32_t mode) {
    if (buffer == nullptr || pixelCount == 0) return kGhwFailed;
    WriteLog("Taking Snapshot\n");
    gfx8::Device* d = ghw_Object.m_pDevice;
    if (d == nullptr) return kGhwFailed;
    gfx8::Surface* target = nullptr;
    if (gfx8::Failed(d->GetRenderTarget(&target))) return kGhwFailed;
    gfx8::SurfaceDesc desc{};
    gfx8::Surface* copy = nullptr;
    int32_t r = kGhwFailed;
    if (gfx8::Succeeded(target->GetDesc(&desc)) &&
        gfx8::Succeeded(d->CreateImageSurface(desc.Width, desc.Height, desc.Format, &copy))) {
        if (gfx8::Succeeded(d->CopyRects(target, nullptr, 0, copy, nullptr)))
            r = snapshot_Copy(copy, desc, rect, buffer, pixelCount, mode);
        copy->Release();
    }
    // GetRenderTarget added a reference, which has to be given back on success and failure alike.
    target->Release();
    return r;
}

}  // namespace Ghw
