// Models on a software rasteriser: a 1024x768 frame of 300 rigid models of
// 3 segments and 2 textured materials, 500 triangles each, drawn through
// model_DrawSegmented with the scene lights and camera on the GL executor
// as the program runs it headless, against the same triangles drawn with
// plain GL and a prebuilt program in the same process; and a frame of 40
// palette-skinned models of the same triangles on four bones, through the
// vertex shaders (mode 1) and skinned on the processor (mode 2), against
// plain GL drawing them rigidly. Printed: frames per second through the
// layer over frames per second with plain GL (rigid and mode 1 target at
// least 0.6, mode 2 printed), the vertices per second model_SkinVertices
// blends, the program cache's hits after the first frame, and the heap
// allocations of 100 frames of each kind (target 0, counted through the
// global operator new).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "bench_layer.h"
#include "gfx/gsys.h"
#include "gfx/model_draw.h"
#include "gfx/model_file.h"
#include "gfx/model_manager.h"
#include "mk3di/model_write.h"
#include "platform/gfx8/gl/gl_reference.h"
#include "ratio_report.h"
#include "render/model_skin.h"
#include "runtime/game/game.h"
#include "runtime/mem.h"

namespace {

std::atomic<uint64_t> s_allocations{0};

constexpr uint32_t kWidth = 1024, kHeight = 768;
constexpr int32_t kModels = 300, kColumns = 20, kSegments = 3, kTriangles = 500;
constexpr int32_t kGroups = kSegments * 2;  // one per material in every segment
constexpr int32_t kVertices = kTriangles * 3;
constexpr uint32_t kClear = 0xFF203040;
constexpr uint32_t kSide = 64;  // the textures' side
constexpr int32_t kSkinnedModels = 40, kBones = 4;

// Triangles per group: 500 over 6.
int32_t groupTriangles(int32_t g) { return kTriangles / kGroups + (g < kTriangles % kGroups ? 1 : 0); }

// Every triangle of its own three vertices, so each group starts where the
// one before ended.
std::string ModelText() {
    std::string s = "kind M\nvertices " + std::to_string(kVertices) +
                    " colour=0xFFFFFFFF\ntexture 1 benchA.tga fallback=64,64\ntexture 2 benchB.tga fallback=64,64\n"
                    "rmodel\nmaterial textures=1\nmaterial textures=2\n";
    int32_t first = 0;
    for (int32_t seg = 0; seg < kSegments; ++seg) {
        s += "segment\n";
        for (int32_t m = 0; m < 2; ++m) {
            const int32_t n = groupTriangles(seg * 2 + m) * 3;
            s += "group material=" + std::to_string(m) + " count=" + std::to_string(n) +
                 " first=" + std::to_string(first) + " span=" + std::to_string(n - 1) + "\n";
            first += n;
        }
    }
    return s;
}

// The same triangles as one skin of two groups, a material each, every
// vertex a quarter on each of the four bones.
std::string SkinnedText() {
    const int32_t half = kVertices / 2;
    return "kind P\nvertices " + std::to_string(kVertices) +
           " colour=0xFFFFFFFF bones=0,1,2,3 weights=0.25,0.25,0.25\n"
           "texture 1 benchA.tga fallback=64,64\ntexture 2 benchB.tga fallback=64,64\n"
           "rmodel skinned\nmaterial textures=1\nmaterial textures=2\nsegment items=0 repeat=4\nskin\n"
           "group material=0 count=" + std::to_string(half) + " span=" + std::to_string(half - 1) +
           " bones=0,1,2,3\ngroup material=1 count=" + std::to_string(half) + " first=" + std::to_string(half) +
           " span=" + std::to_string(half - 1) + " bones=0,1,2,3\n";
}

// Triangle k a small one facing the camera (wound as the device's culling
// keeps it), spread over a unit square; vertices of stride bytes with the
// normal at normalAt.
void PlaceVertices(uint8_t* vertices, int32_t stride = 44, int32_t normalAt = 12) {
    for (int32_t i = 0; i < kVertices; ++i) {
        const int32_t k = i / 3, corner = i % 3;
        const float x = static_cast<float>(k % 25) / 25.0f, y = static_cast<float>(k / 25) / 20.0f;
        const float p[3] = {x + (corner == 2 ? 0.06f : 0.0f), y + (corner == 1 ? 0.07f : 0.0f),
                            0.01f * static_cast<float>(k % 7)};
        const float n[3] = {0.0f, 0.0f, -1.0f};
        std::memcpy(vertices + i * stride, p, sizeof p);
        std::memcpy(vertices + i * stride + normalAt, n, sizeof n);
    }
}

bool WriteModel(const std::string& text, const char* file, std::string* error) {
    std::vector<uint8_t> bytes;
    *error = modelwrite_Build(text, &bytes);
    if (!error->empty()) return false;
    std::FILE* f = std::fopen(file, "wb");
    if (f == nullptr) return false;
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    return true;
}

// Model i's place: a 20 x 15 grid facing the camera.
RenderMatrix Placement(int32_t i) {
    RenderMatrix m;
    math_MatTranslate(&m, static_cast<float>(i % kColumns) * 1.2f - 12.0f,
                      static_cast<float>(i / kColumns) * 1.2f - 9.0f, 14.0f);
    return m;
}

struct Bench {
    BenchLayer gfx;
    bool ready = false, failed = false;
    std::string error;
    const ModelRModel* rm = nullptr;
    const ModelRModel* skin = nullptr;
    RenderMatrix inputs[kModels][kSegments];
    RenderMatrix skinInputs[kSkinnedModels][kBones];
    std::unique_ptr<gfx8::gl::GlReferenceRigid> raw;
    std::vector<gfx8::gl::ReferenceRigidDraw> rawDraws, rawSkinDraws;
    std::vector<float> worlds;
    gfx8::gl::ProgramCacheStats cacheAfterFirst{}, cacheAfterSecond{};

    ~Bench() {
        raw.reset();
        if (ready) gpm_UnloadAll();
    }

    bool Fail(const std::string& why) {
        error = why;
        failed = true;
        return false;
    }

    bool Open() {
        if (ready) return true;
        if (failed) return false;
        if (!gfx.Open("gfx_models bench", kWidth, kHeight, kClear, &error)) return Fail(error);
        static bool heaps = mem_InitGlobalHeaps(0x4000000, 0x10000, 0x40000) == 0;
        if (!heaps) return Fail("no heaps");
        gsys_ResetScene(1000);
        // The processor path blends through the game's skinning.
        game_InstallGfxGame();
        gpm_Init(0);
        std::string why;
        if (!WriteModel(ModelText(), "BENCH.3DI", &why) || !WriteModel(SkinnedText(), "BENCHSKIN.3DI", &why))
            return Fail(why.empty() ? "the models are not written" : why);
        ModelHandle h = gpm_LoadModel("bench", nullptr);
        ModelHandle hs = gpm_LoadModel("benchskin", nullptr);
        if (h == nullptr || hs == nullptr) return Fail("the models do not load");
        PlaceVertices(h->blocks.vertices);
        PlaceVertices(hs->blocks.vertices, 60, 28);
        gpm_ReloadTextures();
        if (gpm_BuildVertexBuffers() != 0) return Fail("the buffers are not built");
        rm = h->blocks.rmodels[0];
        skin = hs->blocks.rmodels[0];
        SceneLightRecord lights{};
        lights.sunOn = 1;
        lights.sun[0] = 0.8f, lights.sun[1] = 0.8f, lights.sun[2] = 0.7f;
        lights.sky[0] = 0.3f, lights.sky[1] = 0.35f, lights.sky[2] = 0.45f;
        lights.ground[0] = 0.2f, lights.ground[1] = 0.2f, lights.ground[2] = 0.15f;
        lights.hemisphere = 1.0f;
        gsys_SetSceneLights(&lights);
        for (int32_t i = 0; i < kModels; ++i)
            for (int32_t s = 0; s < kSegments; ++s) inputs[i][s] = Placement(i);
        for (int32_t i = 0; i < kSkinnedModels; ++i)
            for (int32_t s = 0; s < kBones; ++s) skinInputs[i][s] = Placement(i);
        MakeReference(h);
        if (!raw) return Fail(error);
        LayerFrame();
        cacheAfterFirst = gfx.exec->CacheStats();
        LayerFrame();
        cacheAfterSecond = gfx.exec->CacheStats();
        ready = true;
        return true;
    }

    void SetCamera() {
        gsys_SetViewport(0, 0, kWidth, kHeight);
        RenderMatrix view;
        math_MatIdentity(&view);
        gsys_SetCamera(&view, 90.0f);
    }

    // The same triangles: the model's vertices, its groups' indices made
    // absolute, a draw per group per model.
    void MakeReference(ModelHandle h) {
        std::vector<gfx8::gl::ReferenceRigidVertex> vertices(kVertices);
        std::memcpy(vertices.data(), h->blocks.vertices, sizeof(vertices[0]) * vertices.size());
        std::vector<uint16_t> indices;
        std::vector<gfx8::gl::ReferenceRigidDraw> groups;
        for (int32_t s = 0; s < rm->segmentCount; ++s) {
            const ModelItem& item = rm->segments[s].items[0];
            for (int32_t g = 0; g < item.counts[0]; ++g) {
                const ModelGroup& group = item.lists[0][g];
                const uint32_t first = gpm_ReadU32(group.bytes + kGroupFirstVertex);
                const uint32_t n = gpm_ReadU16(group.bytes + kGroupIndexCount);
                groups.push_back({static_cast<uint32_t>(group.material - rm->materials), 0,
                                  static_cast<uint32_t>(indices.size()), n});
                for (uint32_t k = 0; k < n; ++k)
                    indices.push_back(static_cast<uint16_t>(first + gpm_ReadU16(group.indices + 2 * k)));
            }
        }
        for (int32_t i = 0; i < kModels; ++i) {
            const RenderMatrix m = Placement(i);
            worlds.insert(worlds.end(), &m.m[0][0], &m.m[0][0] + 16);
            for (gfx8::gl::ReferenceRigidDraw d : groups) {
                d.world = static_cast<uint32_t>(i);
                rawDraws.push_back(d);
            }
        }
        // The skinned models' triangles are the rigid ones where every bone
        // is the placement: two draws, a material each.
        for (int32_t i = 0; i < kSkinnedModels; ++i)
            for (uint32_t m = 0; m < 2; ++m)
                rawSkinDraws.push_back({m, static_cast<uint32_t>(i), m * (kVertices / 2), kVertices / 2});
        std::vector<std::vector<uint32_t>> textures(2, std::vector<uint32_t>(kSide * kSide));
        for (uint32_t t = 0; t < 2; ++t)
            for (uint32_t p = 0; p < kSide * kSide; ++p)
                textures[t][p] = ((p / kSide / 8 + p % kSide / 8) & 1) ? 0xFFFFFFFF : (t ? 0xFF4080C0 : 0xFFC08040);
        SetCamera();
        const float* c = gsys_Scene.constants;
        float sun[3];
        gsys_SunDirection(sun);
        const float light[4][4] = {{c[kSceneSky], c[kSceneSky + 1], c[kSceneSky + 2], 0},
                                   {c[kSceneGround], c[kSceneGround + 1], c[kSceneGround + 2], 0},
                                   {c[kSceneSun], c[kSceneSun + 1], c[kSceneSun + 2], 0},
                                   {-sun[0], -sun[1], -sun[2], 0}};
        RenderMatrix vp;
        for (int r = 0; r < 4; ++r)
            for (int k = 0; k < 4; ++k) {
                float sum = 0;
                for (int j = 0; j < 4; ++j) sum += gsys_Camera.view.m[r][j] * gsys_Camera.projection.m[j][k];
                vp.m[r][k] = sum;
            }
        raw = gfx8::gl::GlReferenceRigid::Create(kWidth, kHeight, vertices, indices, textures, kSide, &vp.m[0][0],
                                                 light, &error);
    }

    // One frame as the world renderer's object pass draws it.
    void LayerFrame() {
        gfx.BeginFrame();
        gsys_BeginFrame();
        SetCamera();
        for (auto& in : inputs) model_DrawSegmented(rm, in);
        gsys_FlushDeferred();
        gfx.EndFrame();
    }

    // The skinned models in mode 1 or 2.
    void SkinnedFrame(int32_t mode) {
        gfx.BeginFrame();
        gsys_BeginFrame();
        SetCamera();
        for (auto& in : skinInputs) model_DrawBlendedP(skin, in, nullptr, mode);
        gfx.EndFrame();
    }

    void RawFrame() {
        raw->DrawFrame(rawDraws.data(), static_cast<uint32_t>(rawDraws.size()), worlds.data(), kClear);
    }
    void RawSkinnedFrame() {
        raw->DrawFrame(rawSkinDraws.data(), static_cast<uint32_t>(rawSkinDraws.size()), worlds.data(), kClear);
    }
};

Bench& bench() {
    static Bench b;
    return b;
}

// A frame kind repeated: items are models.
template <class Frame>
void RunFrames(benchmark::State& state, int32_t models, Frame frame) {
    Bench& b = bench();
    if (!b.Open()) {
        state.SkipWithError(b.error.c_str());
        return;
    }
    for (auto _ : state) frame(b);
    state.SetItemsProcessed(state.iterations() * models);
}

void BM_ModelFrame(benchmark::State& state) { RunFrames(state, kModels, [](Bench& b) { b.LayerFrame(); }); }
BENCHMARK(BM_ModelFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RawGlFrame(benchmark::State& state) { RunFrames(state, kModels, [](Bench& b) { b.RawFrame(); }); }
BENCHMARK(BM_RawGlFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

template <int32_t Mode>
void BM_SkinnedFrame(benchmark::State& state) {
    RunFrames(state, kSkinnedModels, [](Bench& b) { b.SkinnedFrame(Mode); });
}
BENCHMARK(BM_SkinnedFrame<1>)->Name("BM_SkinnedFrameMode1")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SkinnedFrame<2>)->Name("BM_SkinnedFrameMode2")->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RawGlSkinnedFrame(benchmark::State& state) {
    RunFrames(state, kSkinnedModels, [](Bench& b) { b.RawSkinnedFrame(); });
}
BENCHMARK(BM_RawGlSkinnedFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

// The processor's blend of one model's vertices through a palette of four
// bones: items are vertices.
void BM_SkinVertices(benchmark::State& state) {
    std::vector<SkinVertexIn> in(kVertices);
    std::vector<SkinVertexOut> out(kVertices);
    for (int32_t i = 0; i < kVertices; ++i)
        in[size_t(i)] = SkinVertexIn{float(i % 25), float(i / 25), 1.0f, 0.25f, 0.25f, 0.25f, 0, 1, 2, 3,
                                     0.0f, 0.0f, -1.0f, 0xFFFFFFFF, 0.0f, 0.0f, 0.0f, 0.0f};
    gfx8::Matrix bones[kBones];
    for (int32_t j = 0; j < kBones; ++j)
        bones[j] = gfx8::Matrix{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {float(j), 0.5f, 14.0f, 1}}};
    for (auto _ : state) {
        model_SkinVertices(in.data(), out.data(), kVertices, bones);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * kVertices);
}
BENCHMARK(BM_SkinVertices);

// Frames per second: the layer's over plain GL's, the inverse of the times.
const BenchRatio kRatio("Frames per second of 300 rigid models through the layer / plain GL",
                        "BM_RawGlFrame/real_time", "BM_ModelFrame/real_time", 0.6, BENCH_REAL_TIME | BENCH_AT_LEAST);
const BenchRatio kSkinnedRatio1("Frames per second of 40 skinned models in mode 1 (vertex shaders) / plain GL",
                                "BM_RawGlSkinnedFrame/real_time", "BM_SkinnedFrameMode1/real_time", 0.6,
                                BENCH_REAL_TIME | BENCH_AT_LEAST);
const BenchRatio kSkinnedRatio2("Frames per second of 40 skinned models in mode 2 (the processor) / plain GL",
                                "BM_RawGlSkinnedFrame/real_time", "BM_SkinnedFrameMode2/real_time", 0.0,
                                BENCH_REAL_TIME);

void PrintReport() {
    Bench& b = bench();
    if (!b.Open()) return;
    const uint64_t lookups = b.cacheAfterSecond.lookups - b.cacheAfterFirst.lookups;
    const uint64_t hits = b.cacheAfterSecond.hits - b.cacheAfterFirst.hits;
    std::printf("program cache on the second frame: %llu of %llu draws hit: %s\n",
                static_cast<unsigned long long>(hits), static_cast<unsigned long long>(lookups),
                hits == lookups ? "met" : "MISSED");
    const uint64_t before = s_allocations.load();
    for (int i = 0; i < 100; ++i) b.LayerFrame();
    const uint64_t made = s_allocations.load() - before;
    std::printf("heap allocations in 100 frames: %llu (target 0): %s\n", static_cast<unsigned long long>(made),
                made == 0 ? "met" : "MISSED");
    // Both draw the same triangles: they cover the same pixels.
    std::vector<uint32_t> shown, plain;
    uint32_t w = 0, h = 0;
    b.gfx.exec->ReadFront(Ghw::GetDevice(), &shown, &w, &h);
    b.RawFrame();
    b.raw->ReadFront(&plain);
    auto covered = [](const std::vector<uint32_t>& p) {
        size_t n = 0;
        for (uint32_t c : p) n += (c & 0xFFFFFF) != (kClear & 0xFFFFFF);
        return n;
    };
    std::printf("pixels covered: %zu through the layer, %zu with plain GL\n", covered(shown), covered(plain));
    for (int32_t mode = 1; mode <= 2; ++mode) {
        const uint64_t start = s_allocations.load();
        for (int i = 0; i < 100; ++i) b.SkinnedFrame(mode);
        const uint64_t skinned = s_allocations.load() - start;
        std::printf("heap allocations in 100 skinned frames in mode %d: %llu (target 0): %s\n", mode,
                    static_cast<unsigned long long>(skinned), skinned == 0 ? "met" : "MISSED");
    }
    for (int32_t mode = 1; mode <= 2; ++mode) {
        b.SkinnedFrame(mode);
        b.gfx.exec->ReadFront(Ghw::GetDevice(), &shown, &w, &h);
        std::printf("pixels covered by the skinned frame in mode %d: %zu\n", mode, covered(shown));
    }
    b.RawSkinnedFrame();
    b.raw->ReadFront(&plain);
    std::printf("pixels covered by the skinned models with plain GL: %zu\n", covered(plain));
}
const int kReport = (bench_AddReport(PrintReport), 0);

}  // namespace

void* operator new(std::size_t size) {
    s_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size != 0 ? size : 1)) return p;
    throw std::bad_alloc();
}
// The counting operator new takes its blocks from malloc.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
