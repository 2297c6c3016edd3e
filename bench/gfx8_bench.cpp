// The device layer on a software rasteriser: 5,000 small textured quads a
// frame at 1024x768, a texture change every 8 draws and a render-state
// change every 4, each quad through the dynamic vertex buffer as the 2D
// drawing does it, against the same picture drawn with plain GL calls in
// the same process. Printed: frames per second through the layer over
// frames per second with plain GL (target at least 0.7), and the hit rate
// of the fixed-function program cache after the first frame (must be 100%).
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench_device.h"
#include "platform/gfx8/gl/gl_reference.h"
#include "ratio_report.h"

using namespace gfx8;

namespace {

constexpr uint32_t kWidth = 1024, kHeight = 768, kQuads = 5000, kTextures = 4, kSide = 16;
constexpr uint32_t kBufferVertices = 1600;
constexpr uint32_t kClear = 0xFF203040;

struct TLVertex {
    float x, y, z, rhw;
    uint32_t diffuse, specular;
    float u0, v0, u1, v1;
};

// The same quads every frame: 12 x 12 pixels, scattered, half transparent.
std::vector<gl::ReferenceQuad> Quads() {
    std::vector<gl::ReferenceQuad> q(kQuads);
    uint32_t seed = 12345;
    auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
    for (gl::ReferenceQuad& r : q) {
        const float x = static_cast<float>(next() % (kWidth - 12)),
                    y = static_cast<float>(next() % (kHeight - 12));
        r = {x, y, x + 12, y + 12, 0x80000000u | (next() & 0x00FFFFFF)};
    }
    return q;
}

std::vector<std::vector<uint32_t>> Texels() {
    std::vector<std::vector<uint32_t>> t(kTextures, std::vector<uint32_t>(kSide * kSide));
    for (uint32_t i = 0; i < kTextures; ++i)
        for (uint32_t p = 0; p < kSide * kSide; ++p)
            t[i][p] = 0xC0000000u | ((p * 7 + i * 50) & 0xFF) << 16 | ((p * 3) & 0xFF) << 8 | (i * 60);
    return t;
}

// Process lifetime: both contexts, the layer's device and the plain-GL
// renderer, made once for all runs.
struct Bench {
    BenchDevice layer;
    std::unique_ptr<gl::EglSurfaceless> rawContext;
    Device* dev = nullptr;  // the layer's
    VertexBuffer* vb = nullptr;
    Texture* textures[kTextures] = {};
    std::unique_ptr<gl::GlReferenceQuads> raw;
    std::vector<gl::ReferenceQuad> quads = Quads();
    uint32_t head = 0;
    std::string error;
    bool samePicture = false;
    gl::ProgramCacheStats afterFirstFrame{};
    bool measured = false;

    bool Open() {
        if (layer.exec) return true;
        // The rasteriser frees and takes back blocks at the top of the heap
        // every frame; with the allocator's trimming that costs page faults
        // on whichever path the heap's layout happens to put them, and the
        // ratio would measure that instead of the layer.
        mallopt(M_TRIM_THRESHOLD, 256 << 20);
        mallopt(M_MMAP_THRESHOLD, 32 << 20);
        gl::gl_ForceSoftwareRenderer();
        rawContext = gl::EglSurfaceless::Create(&error);
        if (!rawContext) return false;
        raw = gl::GlReferenceQuads::Create(kWidth, kHeight, Texels(), kSide);
        PresentParameters pp{};
        pp.BackBufferWidth = kWidth;
        pp.BackBufferHeight = kHeight;
        pp.BackBufferFormat = FMT_X8R8G8B8;
        pp.SwapEffect = SWAPEFFECT_COPY;
        pp.Windowed = 1;
        if (!bench_OpenDevice(&layer, pp, &error)) return false;
        dev = layer.dev;
        dev->CreateVertexBuffer(kBufferVertices * sizeof(TLVertex), USAGE_WRITEONLY | USAGE_DYNAMIC, 0x2C4,
                                POOL_DEFAULT, &vb);
        const auto texels = Texels();
        for (uint32_t i = 0; i < kTextures; ++i) {
            dev->CreateTexture(kSide, kSide, 1, 0, FMT_A8R8G8B8, POOL_MANAGED, &textures[i]);
            LockedRect lr{};
            textures[i]->LockRect(0, &lr, nullptr, 0);
            for (uint32_t y = 0; y < kSide; ++y)
                std::memcpy(static_cast<uint8_t*>(lr.pBits) + y * lr.Pitch, &texels[i][y * kSide], kSide * 4);
            textures[i]->UnlockRect(0);
        }
        dev->SetRenderState(RS_LIGHTING, 0);
        dev->SetRenderState(RS_ZENABLE, 0);
        dev->SetRenderState(RS_CULLMODE, CULL_NONE);
        dev->SetRenderState(RS_ALPHABLENDENABLE, 1);
        dev->SetTextureStageState(0, TSS_COLOROP, TOP_MODULATE);
        dev->SetTextureStageState(0, TSS_COLORARG1, TA_TEXTURE);
        dev->SetTextureStageState(0, TSS_COLORARG2, TA_DIFFUSE);
        dev->SetTextureStageState(0, TSS_ALPHAOP, TOP_MODULATE);
        dev->SetTextureStageState(0, TSS_ALPHAARG1, TA_TEXTURE);
        dev->SetTextureStageState(0, TSS_ALPHAARG2, TA_DIFFUSE);
        // The first frame builds the program; the pictures must agree.
        LayerFrame();
        afterFirstFrame = layer.exec->CacheStats();
        std::vector<uint32_t> shown, plain;
        uint32_t w = 0, h = 0;
        layer.exec->ReadFront(dev, &shown, &w, &h);
        rawContext->MakeCurrent();
        raw->DrawFrame(quads.data(), kQuads, kClear);
        raw->ReadFront(&plain);
        layer.context->MakeCurrent();
        samePicture = shown == plain;
        return true;
    }

    // One frame as the game's 2D drawing makes it.
    void LayerFrame() {
        dev->Clear(0, nullptr, CLEAR_TARGET, kClear, 1, 0);
        dev->BeginScene();
        dev->SetVertexShader(0x2C4);
        for (uint32_t i = 0; i < kQuads; ++i) {
            if (i % 8 == 0) dev->SetTexture(0, textures[(i / 8) % kTextures]);
            if (i % 4 == 0) {
                const bool over = (i / 4) % 2 == 0;
                dev->SetRenderState(RS_SRCBLEND, over ? BLEND_SRCALPHA : BLEND_ONE);
                dev->SetRenderState(RS_DESTBLEND, over ? BLEND_INVSRCALPHA : BLEND_ONE);
            }
            const uint32_t flags = head + 4 > kBufferVertices ? LOCK_DISCARD : LOCK_NOOVERWRITE;
            if (flags == LOCK_DISCARD) head = 0;
            uint8_t* p = nullptr;
            vb->Lock(head * sizeof(TLVertex), 4 * sizeof(TLVertex), &p, flags);
            const gl::ReferenceQuad& q = quads[i];
            const TLVertex v[4] = {{q.x0, q.y0, 0, 1, q.color, 0xFF000000, 0, 0, 0, 0},
                                   {q.x1, q.y0, 0, 1, q.color, 0xFF000000, 1, 0, 1, 0},
                                   {q.x0, q.y1, 0, 1, q.color, 0xFF000000, 0, 1, 0, 1},
                                   {q.x1, q.y1, 0, 1, q.color, 0xFF000000, 1, 1, 1, 1}};
            std::memcpy(p, v, sizeof v);
            vb->Unlock();
            dev->SetStreamSource(0, vb, sizeof(TLVertex));
            dev->DrawPrimitive(PT_TRIANGLESTRIP, head, 2);
            head += 4;
        }
        dev->EndScene();
        dev->Present(nullptr, nullptr, nullptr, nullptr);
        layer.exec->Finish();
    }
};

Bench& bench() {
    static Bench b;
    return b;
}

void BM_Gfx8Frame(benchmark::State& state) {
    Bench& b = bench();
    if (!b.Open()) {
        state.SkipWithError(b.error.c_str());
        return;
    }
    b.layer.context->MakeCurrent();
    for (auto _ : state) b.LayerFrame();
    b.measured = true;
    state.SetItemsProcessed(state.iterations() * kQuads);
}
BENCHMARK(BM_Gfx8Frame)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RawGlFrame(benchmark::State& state) {
    Bench& b = bench();
    if (!b.Open()) {
        state.SkipWithError(b.error.c_str());
        return;
    }
    b.rawContext->MakeCurrent();
    for (auto _ : state) b.raw->DrawFrame(b.quads.data(), kQuads, kClear);
    b.layer.context->MakeCurrent();
    state.SetItemsProcessed(state.iterations() * kQuads);
}
BENCHMARK(BM_RawGlFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

// Frames per second through the layer over those with plain GL.
const BenchRatio kFps("gfx8 frames per second / plain GL frames per second", "BM_RawGlFrame/real_time",
                      "BM_Gfx8Frame/real_time", 0.7, BENCH_REAL_TIME | BENCH_AT_LEAST);

void PrintCache() {
    Bench& b = bench();
    if (!b.layer.exec || !b.measured) return;
    const gl::ProgramCacheStats s = b.layer.exec->CacheStats();
    const uint64_t lookups = s.lookups - b.afterFirstFrame.lookups, hits = s.hits - b.afterFirstFrame.hits;
    const double rate = lookups ? 100.0 * static_cast<double>(hits) / static_cast<double>(lookups) : 0.0;
    std::printf(
        "program cache hit rate after the first frame: %.1f%% (%llu lookups, %llu programs in all; target "
        "100%%: %s)\n",
        rate, static_cast<unsigned long long>(lookups), static_cast<unsigned long long>(s.programs),
        rate == 100.0 ? "met" : "MISSED");
    std::printf("the layer and plain GL draw the same picture: %s\n", b.samePicture ? "yes" : "NO");
    std::printf("renderer: %s\n", b.layer.exec->Renderer());
}
const int kReport = (bench_AddReport(PrintCache), 0);

}  // namespace
