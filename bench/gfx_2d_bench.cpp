// The graphics layer's 2D drawing on a software rasteriser: a menu-like
// 1024x768 frame of 2,000 Ghw::DrawQuad calls, a GMaterial::Apply every 8
// of them (64 materials of the menus' kinds over 16 textures) and 200
// triangle fans through Ghw::DrawPrimitive2D, drawn through the layer on
// the GL executor as the program runs it headless, against the same
// picture drawn with plain GL in the same process. Printed: frames per
// second through the layer over frames per second with plain GL (target
// at least 0.7), whether the two pictures agree, and the GL state calls
// the draws send per material apply.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench_layer.h"
#include "gfx/glib2/ghw.h"
#include "gfx/glib2/gmaterial.h"
#include "gfx/glib2/gtexture.h"
#include "platform/gfx8/gl/gl_reference.h"
#include "ratio_report.h"

using namespace gfx8;

namespace {

constexpr uint32_t kWidth = 1024, kHeight = 768;
constexpr uint32_t kQuads = 2000, kQuadsPerApply = 8, kApplies = kQuads / kQuadsPerApply;
constexpr uint32_t kMaterials = 64, kTextures = 16;
constexpr uint32_t kFans = 200, kFanRim = 12,
                   kFanVertices = kFanRim + 2;  // the centre, the rim closed
static_assert(kApplies - kApplies / 5 == kFans, "a fan in four groups of five");
constexpr uint32_t kClear = 0xFF203040;
constexpr int kTolerance = 2;  // per channel, between the two pictures

// The menus' material kinds, and what each is in plain GL: texture times
// colour doubled with the texture's alpha or the colour's, over; the
// colour alone, added or over.
struct Kind {
    uint32_t flags;
    gl::ReferenceCombine combine;
    gl::ReferenceBlend blend;
};
constexpr Kind kKinds[4] = {{0x651, gl::ReferenceCombine::Modulate2X, gl::ReferenceBlend::Over},
                            {0x621, gl::ReferenceCombine::Modulate2XDiffuse, gl::ReferenceBlend::Over},
                            {0x222, gl::ReferenceCombine::Diffuse, gl::ReferenceBlend::Add},
                            {0x221, gl::ReferenceCombine::Diffuse, gl::ReferenceBlend::Over}};

// Draw colours of the groups: faded, tinted and plain.
constexpr uint32_t kColours[8] = {0xFFFFFFFF, 0xFF808080, 0xC0FFFFFF, 0x80FFC080,
                                  0xFF7F7F7F, 0xE0A0C0FF, 0x60FFFFFF, 0xFFC0C0C0};

// Texture i: 64x64 or 128x32 of one level, opaque with see-through
// speckles, clamped on odd i, point-sampled on every fourth.
gl::ReferenceTexture TextureOf(uint32_t i) {
    gl::ReferenceTexture t;
    t.width = i % 2 ? 128 : 64;
    t.height = i % 2 ? 32 : 64;
    t.point = i % 4 == 3;
    t.clamp = i % 2 == 1;
    t.argb.resize(static_cast<size_t>(t.width) * t.height);
    for (uint32_t y = 0; y < t.height; ++y)
        for (uint32_t x = 0; x < t.width; ++x) {
            const uint32_t a = (x * 3 + y * 5 + i) % 7 == 0 ? 0x40 : 0xFF;
            t.argb[y * t.width + x] =
                a << 24 | ((x * 4 + i * 16) & 0xFF) << 16 | ((y * 4) & 0xFF) << 8 | (((x ^ y) * 8) & 0xFF);
        }
    return t;
}

uint32_t TextureFlags(const gl::ReferenceTexture& t) {
    uint32_t flags = GTF_ONELEVEL;
    if (t.clamp) flags |= GTF_CLAMP;
    if (t.point) flags |= GTF_POINT;
    return flags;
}

// One group of the frame: a material applied, a draw colour, a button
// stretched from the whole texture, seven glyphs cut from it at one texel
// a pixel, and on four groups of five a round fan after the fourth quad.
struct Group {
    uint32_t material;
    uint32_t colour;
    GhwRectF uv[kQuadsPerApply], rect[kQuadsPerApply];
    bool fan;
    TLVertex fanVertices[kFanVertices];
};

std::vector<Group> MenuFrame(const std::vector<gl::ReferenceTexture>& textures) {
    std::vector<Group> frame(kApplies);
    uint32_t seed = 2024;
    auto next = [&] { return (seed = seed * 1664525u + 1013904223u) >> 8; };
    for (uint32_t g = 0; g < kApplies; ++g) {
        Group& gr = frame[g];
        gr.material = g * 37 % kMaterials;  // a different one each time
        gr.colour = kColours[g % 8];
        const gl::ReferenceTexture& t = textures[gr.material % kTextures];
        const float tw = static_cast<float>(t.width), th = static_cast<float>(t.height);
        const float x = static_cast<float>(16 + g % 10 * 100), y = static_cast<float>(16 + g / 10 * 30);
        gr.uv[0] = {0, 0, 1, 1};
        gr.rect[0] = {x - 0.5f, y - 0.5f, x + 95.5f, y + 23.5f};
        for (uint32_t q = 1; q < kQuadsPerApply; ++q) {
            const uint32_t gw = 8 + q % 3 * 4, gh = 12 + q % 2 * 4;
            const float u = static_cast<float>(next() % (t.width - gw)),
                        v = static_cast<float>(next() % (t.height - gh));
            const float gx = x + static_cast<float>(8 + q * 12), gy = y + 4;
            gr.uv[q] = {u / tw, v / th, (u + static_cast<float>(gw)) / tw, (v + static_cast<float>(gh)) / th};
            gr.rect[q] = {gx - 0.5f, gy - 0.5f, gx + static_cast<float>(gw) - 0.5f,
                          gy + static_cast<float>(gh) - 0.5f};
        }
        gr.fan = g % 5 != 4;
        if (!gr.fan) continue;
        const float cx = x + 84, cy = y + 12, r = 10 + static_cast<float>(g % 4) * 2;
        const uint32_t rim = (gr.colour >> 1 & 0x7F000000) | (gr.colour & 0x00FFFFFF);
        gr.fanVertices[0] = {cx, cy, 0, 1, gr.colour, 0xFF000000, 0.5f, 0.5f, 0.5f, 0.5f};
        for (uint32_t k = 0; k <= kFanRim; ++k) {
            const float a = 6.2831853f * static_cast<float>(k % kFanRim) / kFanRim;
            const float c = std::cos(a), s = std::sin(a);
            const float u = 0.5f + 0.5f * c, v = 0.5f + 0.5f * s;
            gr.fanVertices[k + 1] = {cx + r * c, cy + r * s, 0, 1, rim, 0xFF000000, u, v, u, v};
        }
    }
    return frame;
}

// The same frame as plain GL draws it: each quad as the layer's quad
// builds its strip, each fan as given.
void ReferenceFrame(const std::vector<Group>& frame, std::vector<gl::ReferenceVertex>* vertices,
                    std::vector<gl::ReferenceDraw>* draws) {
    auto add = [&](const TLVertex& v) { vertices->push_back({v.x, v.y, v.z, v.diffuse, v.tu0, v.tv0}); };
    for (const Group& g : frame) {
        for (uint32_t q = 0; q < kQuadsPerApply; ++q) {
            const GhwRectF &uv = g.uv[q], &r = g.rect[q];
            draws->push_back({g.material, false, static_cast<uint32_t>(vertices->size()), 4});
            add({r.left, r.top, 0, 1, g.colour, 0, uv.left, uv.top, 0, 0});
            add({r.right, r.top, 0, 1, g.colour, 0, uv.right, uv.top, 0, 0});
            add({r.left, r.bottom, 0, 1, g.colour, 0, uv.left, uv.bottom, 0, 0});
            add({r.right, r.bottom, 0, 1, g.colour, 0, uv.right, uv.bottom, 0, 0});
            if (q != 3 || !g.fan) continue;
            draws->push_back({g.material, true, static_cast<uint32_t>(vertices->size()), kFanVertices});
            for (const TLVertex& v : g.fanVertices) add(v);
        }
    }
}

// Process lifetime: the layer's window and device with its textures and
// materials, the plain-GL yardstick on its own context, and what the first
// frames showed; all given back at exit.
struct Bench {
    BenchLayer gfx;
    bool ready = false, failed = false;
    std::string error;
    std::vector<gl::ReferenceTexture> pictures;
    std::vector<GTexture*> textures;
    std::vector<GMaterial*> materials;
    std::vector<Group> frame;
    std::unique_ptr<gl::GlReference2D> raw;
    std::vector<gl::ReferenceVertex> rawVertices;
    std::vector<gl::ReferenceDraw> rawDraws;
    // Measured once, on the second frame.
    uint32_t texturesMade = 0, permutations = 0;
    std::vector<uint32_t> shown, plain;
    uint32_t shownWidth = 0, shownHeight = 0;
    gl::GlStateCalls perFrame{};

    ~Bench() { raw.reset(); }

    bool Open() {
        if (ready) return true;
        if (failed) return false;
        if (!gfx.Open("gfx_2d bench", kWidth, kHeight, kClear, &error)) {
            failed = true;
            return false;
        }
        for (uint32_t i = 0; i < kTextures; ++i) {
            pictures.push_back(TextureOf(i));
            const gl::ReferenceTexture& p = pictures.back();
            char name[32];
            std::snprintf(name, sizeof name, "menu%02u", i);
            GTexture* t = GTexture::CreateFromPixels(name, p.argb.data(), static_cast<int32_t>(p.width),
                                                     static_cast<int32_t>(p.height), 0, TextureFlags(p));
            textures.push_back(t);
            if (GTexture::IsLive(t) && t->texture) ++texturesMade;
        }
        std::vector<gl::ReferenceMaterial> kinds;
        for (uint32_t m = 0; m < kMaterials; ++m) {
            const Kind& k = kKinds[m / kTextures];
            materials.push_back(GMaterial::Create(textures[m % kTextures], k.flags));
            if (materials.back() && materials.back()->permutation) ++permutations;
            kinds.push_back({m % kTextures, k.combine, k.blend});
        }
        frame = MenuFrame(pictures);
        ReferenceFrame(frame, &rawVertices, &rawDraws);
        raw = gl::GlReference2D::Create(kWidth, kHeight, pictures, kinds, &error);
        if (!raw) {
            failed = true;
            return false;
        }
        // The first frame makes the programs; the second is what every
        // later one is.
        LayerFrame();
        const gl::GlStateCalls before = gfx.exec->StateCalls();
        LayerFrame();
        perFrame = gfx.exec->StateCalls() - before;
        gfx.exec->ReadFront(Ghw::GetDevice(), &shown, &shownWidth, &shownHeight);
        RawFrame();
        raw->ReadFront(&plain);
        ready = true;
        return true;
    }

    // One frame as a menu screen draws it.
    void LayerFrame() {
        gfx.BeginFrame();
        for (const Group& g : frame) {
            GMaterial::Apply(materials[g.material], 0);
            Ghw::SetDrawColor(g.colour);
            for (uint32_t q = 0; q < kQuadsPerApply; ++q) {
                Ghw::DrawQuad(&g.uv[q], &g.rect[q]);
                if (q == 3 && g.fan) Ghw::DrawPrimitive2D(PT_TRIANGLEFAN, g.fanVertices, kFanVertices);
            }
        }
        gfx.EndFrame();
    }

    void RawFrame() {
        raw->DrawFrame(rawVertices.data(), rawDraws.data(), static_cast<uint32_t>(rawDraws.size()), kClear,
                       0.0f);
    }
};

Bench& bench() {
    static Bench b;
    return b;
}

void BM_LayerFrame(benchmark::State& state) {
    Bench& b = bench();
    if (!b.Open()) {
        state.SkipWithError(b.error.c_str());
        return;
    }
    for (auto _ : state) b.LayerFrame();
    state.SetItemsProcessed(state.iterations() * kQuads);
}
BENCHMARK(BM_LayerFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RawGlFrame(benchmark::State& state) {
    Bench& b = bench();
    if (!b.Open()) {
        state.SkipWithError(b.error.c_str());
        return;
    }
    for (auto _ : state) b.RawFrame();
    state.SetItemsProcessed(state.iterations() * kQuads);
}
BENCHMARK(BM_RawGlFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

// Frames per second through the layer over those with plain GL.
const BenchRatio kFps("2D frames per second through the layer / plain GL frames per second",
                      "BM_RawGlFrame/real_time", "BM_LayerFrame/real_time", 0.7,
                      BENCH_REAL_TIME | BENCH_AT_LEAST);

void PrintReport() {
    Bench& b = bench();
    if (!b.ready) return;
    std::printf(
        "textures made through the layer: %u of %u; materials with a "
        "stage setup: %u of %u\n",
        b.texturesMade, kTextures, b.permutations, kMaterials);
    bench_PrintPictureVerdict(b.shown, b.shownWidth, b.shownHeight, b.plain, kWidth, kHeight, kTolerance);
    const gl::GlStateCalls& c = b.perFrame;
    const double applies = kApplies;
    std::printf(
        "GL state calls of the draws per material apply: %.2f (program "
        "%.2f, uniforms %.2f, textures %.2f, "
        "samplers %.2f, blend %.2f, depth %.2f, stencil %.2f, raster "
        "%.2f, bindings %.2f; %u applies a "
        "frame)\n",
        static_cast<double>(c.Total()) / applies, static_cast<double>(c.program) / applies,
        static_cast<double>(c.uniforms) / applies, static_cast<double>(c.textures) / applies,
        static_cast<double>(c.samplers) / applies, static_cast<double>(c.blend) / applies,
        static_cast<double>(c.depth) / applies, static_cast<double>(c.stencil) / applies,
        static_cast<double>(c.raster) / applies, static_cast<double>(c.bindings) / applies, kApplies);
    std::printf("renderer: %s\n", b.gfx.exec->Renderer());
}
const int kReport = (bench_AddReport(PrintReport), 0);

}  // namespace
