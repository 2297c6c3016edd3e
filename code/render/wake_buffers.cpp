// The wake disc's static buffers, the shared draw buffer and the wake
// material, made at mission start.
#include <cmath>
#include <cstring>

#include "gfx/glib2/ghw.h"
#include "gfx/glib2/gmaterial.h"
#include "gfx/texload.h"
#include "render/render.h"
#include "render/render_buffers.h"

namespace {

constexpr float kWakeSegmentAngle = 0.34906587f;  // 20 degrees
constexpr uint32_t kWakeDiffuse = 0xFF606060u;
constexpr uint32_t kWakeVertexBytes = kWakeDiscVertices * sizeof(WakeVertex);
constexpr uint32_t kWakeIndexBytes = kWakeDiscIndices * sizeof(uint16_t);
constexpr uint32_t kWakeTextureFlags = 0x100000;
// Blended, alpha and colour both texture times iterated.
constexpr uint32_t kWakeMaterialFlags = 0x651;
constexpr uint32_t kWakeMaterialCombine = 2;

// On false the buffers still exist but one or both lack their contents, so the caller has to
// release them.
bool wake_FillDisc(gfx8::VertexBuffer* vb, gfx8::IndexBuffer* ib) {
    WakeVertex vertices[kWakeDiscVertices];
    uint16_t indices[kWakeDiscIndices];
    wake_BuildDisc(vertices, indices);
    uint8_t* data = nullptr;
    if (gfx8::Failed(vb->Lock(0, kWakeVertexBytes, &data, 0)) || data == nullptr) return false;
    std::memcpy(data, vertices, kWakeVertexBytes);
    vb->Unlock();
    data = nullptr;
    if (gfx8::Failed(ib->Lock(0, kWakeIndexBytes, &data, 0)) || data == nullptr) return false;
    std::memcpy(data, indices, kWakeIndexBytes);
    ib->Unlock();
    return true;
}

}  // namespace

void wake_BuildDisc(WakeVertex vertices[kWakeDiscVertices], uint16_t indices[kWakeDiscIndices]) {
    for (int32_t r = 0; r < kWakeRings; ++r)
        for (int32_t j = 0; j < kWakeRingVertices; ++j) {
            // Vertex 18 lands at 18 * 20 = 360 degrees, on top of vertex 0, but has its own
            // texture coordinates: the first u is 4 there against 0, the second 1 against 0.
            // Sharing vertex 0 instead would squeeze the whole texture backwards into the last
            // segment.
            const float a = static_cast<float>(j) * kWakeSegmentAngle;
            // The 0.1 keeps the innermost ring off the centre: ring 0 gets 0.1 * 2.5 = 0.25 and
            // ring 8 gets 8.1 * 2.5 = 20.25.
            const float radius = (static_cast<float>(r) + 0.1f) * 2.5f;
            const float fj = static_cast<float>(j), fr = static_cast<float>(r);
            vertices[r * kWakeRingVertices + j] = WakeVertex{std::sin(a) * radius, 0.0f,          std::cos(a) * radius,
                                                             kWakeDiffuse,         0,             fj * 0.22222222f,
                                                             fr * 0.25f,           fj * 0.055555556f, fr * 0.125f};
        }
    uint16_t* out = indices;
    for (int32_t r = 0; r + 1 < kWakeRings; ++r) {
        const int32_t b = r * kWakeRingVertices;
        for (int32_t j = 0; j + 1 < kWakeRingVertices; ++j) {
            const int32_t n = b + j, up = n + kWakeRingVertices;
            // Two triangles fill the gap between a ring and the next one out: for r = 0, j = 0
            // they are 0, 19, 20 and 0, 20, 1. In total 8 * 18 * 6 = 864 indices are written,
            // exactly kWakeDiscIndices, and the largest, 170, fits 16 bits.
            for (int32_t k : {n, up, up + 1, n, up + 1, n + 1}) *out++ = static_cast<uint16_t>(k);
        }
    }
}

void wake_CreateDeviceObjects() {
    WakeObjects& o = wake_Objects;
    gfx8::Device* d = Ghw::GetDevice();
    // One surviving buffer is enough to stop, because creating over its pointer would leak it.
    // Both pointers must therefore be null before a restore can make the disc again.
    if (d == nullptr || o.discVertices != nullptr || o.discIndices != nullptr) return;
    // The && skips the vertex buffer when the index buffer fails, so the cleanup below has to test
    // each pointer by itself.
    const bool made = gfx8::Succeeded(d->CreateIndexBuffer(kWakeIndexBytes, gfx8::USAGE_WRITEONLY, gfx8::FMT_INDEX16,
                                                           gfx8::POOL_DEFAULT, &o.discIndices)) &&
                      gfx8::Succeeded(d->CreateVertexBuffer(kWakeVertexBytes, gfx8::USAGE_WRITEONLY, kWakeDiscFvf,
                                                            gfx8::POOL_DEFAULT, &o.discVertices));
    // A disc half made or unfilled is no disc: no wake is drawn.
    if (!made || !wake_FillDisc(o.discVertices, o.discIndices)) {
        if (o.discVertices != nullptr) o.discVertices->Release();
        if (o.discIndices != nullptr) o.discIndices->Release();
        o.discVertices = nullptr;
        o.discIndices = nullptr;
    }
}

void wake_Init() {
    wake_CreateDeviceObjects();
    // The device hook for the shared buffers creates this same buffer, so it is made here just
    // when absent.
    if (render_SharedVB.buffer == nullptr)
        render_SharedVB.Create(kSharedVertexFvf, kSharedVertexStride, kSharedVertices);
}

void wake_LoadTextures() {
    // Releasing first keeps a repeated load from dropping the earlier textures and material
    // without freeing them.
    wake_ReleaseTextures();
    WakeObjects& o = wake_Objects;
    o.ripple = tex_LoadColorAlpha("wake5.tga", "", 0, kWakeTextureFlags);
    o.fade = tex_LoadColorAlpha("wakegrad.tga", "", 0, kWakeTextureFlags);
    if (o.ripple != nullptr && o.fade != nullptr)
        o.material = GMaterial::Create2(o.ripple, o.fade, kWakeMaterialFlags, kWakeMaterialCombine);
}
