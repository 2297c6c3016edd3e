// Translated shaders on a software rasteriser: 2,000 draws a frame at
// 1024x768 of a 64-vertex mesh through the skinned model shader ModelVS16,
// its 16 bone matrices changed before every draw, against the same picture
// drawn in the same process by a hand-written GLSL program with plain GL
// calls. Printed: frames per second through the layer over frames per
// second with plain GL (target at least 0.8), the programs built (the same
// after the first frame as at the end) and the milliseconds per build.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench_device.h"
#include "platform/gfx8/gl/gl_reference.h"
#include "platform/gfx8/x/gfx8x.h"
#include "ratio_report.h"

using namespace gfx8;

namespace {

// An 8 x 8 grid gives 64 vertices and 7 * 7 * 2 = 98 triangles a draw.
constexpr uint32_t kWidth = 1024, kHeight = 768, kDraws = 2000, kGrid = 8;
constexpr uint32_t kClear = 0xFF203040;

// ModelVS16: the skinned header and transform, hemisphere and sun light,
// the draw alpha, fog and two coordinate sets.
const char* const kModelVs16 =
    "\nvs.1.1"
    "\nmul r9, v2, c9.xxxx\nadd r8.w, v1.x, v1.y\nadd r8.z, r8.w, v1.z\nsub r8.x, c9.y, r8.z\n"
    "mov a0.x, r9.z\nm4x4 r0, v0, c[ a0.x + 32 ]\nm3x3 r11, v3, c[ a0.x + 32 ]\nmov a0.x, r9.y\n"
    "m4x4 r1, v0, c[ a0.x + 32 ]\nmov a0.x, r9.x\nm4x4 r2, v0, c[ a0.x + 32 ]\nmov a0.x, r9.w\n"
    "m4x4 r3, v0, c[ a0.x + 32 ]\nmul r4, r0, v1.xxxx\nmad r5, r1, v1.yyyy, r4\nmad r4, r2, v1.zzzz, r5\n"
    "mad r10, r3, r8.xxxx, r4\nm4x4 oPos, r10, c0"
    "\nmad r2.x, r11.y, c10.y, c10.y\nsub r2.y, c10.z, r2.x\nmul r3, r2.x, c12\nmad r3, r2.y, c11, r3\n"
    "dp3 r4, r11, -c[16]\nmax r4, r4, c10.xxxx\nmad r7, r4, c15, r3"
    "\nmov oD0.xyz, r7\nmov oD0.w, c18.w"
    "\ndp4 r1, r10, c[2]\nadd r1, r1, -c[20].x\nmad oFog.x, -r1.x, c[20].y, c[20].z"
    "\nmov oT0.xy, v7.xy\nmov oT1.xy, v8.xy"
    "\n";

// The elements must follow the layout of gl::ReferenceSkinVertex, because Open copies those
// structs into the vertex buffer unchanged and LayerFrame passes their size as the stride.
const uint32_t kDeclB[] = {0x20000000, 0x40020000, 0x40020001, 0x40040002, 0x40020003,
                           0x40040005, 0x40010007, 0x40010008, 0xFFFFFFFF};

// An 8 x 8 grid of 3-unit cells, each vertex on four bones of 16 with
// weights that change across the grid.
void Mesh(std::vector<gl::ReferenceSkinVertex>* vertices, std::vector<uint16_t>* indices) {
    // Row by row, so the vertex at column i of row j has index j * kGrid + i, which the index loop
    // below relies on.
    for (uint32_t j = 0; j < kGrid; ++j)
        for (uint32_t i = 0; i < kGrid; ++i) {
            gl::ReferenceSkinVertex v{};
            v.position[0] = static_cast<float>(i) * 3.0f, v.position[1] = static_cast<float>(j) * 3.0f;
            const float a = static_cast<float>(i) / (kGrid - 1), b = static_cast<float>(j) / (kGrid - 1);
            // Only three weights are stored; the shader takes the fourth as one minus their sum.
            // Here that is 0.6 + 0.1a - 0.2b, between 0.4 and 0.7, so no weight goes negative.
            v.weights[0] = 0.4f * (1 - a), v.weights[1] = 0.3f * a, v.weights[2] = 0.2f * b;
            // The remainder keeps the first bone at 12 or less and the fourth at 15 or less,
            // inside the 16 matrices of a draw. At i = 3, j = 2 the bones are 5 to 8, packed as
            // 0x08070605 with the first in the low byte.
            const uint32_t bone = (i + j) % 13;
            v.bones = (bone + 3) << 24 | (bone + 2) << 16 | (bone + 1) << 8 | bone;
            // The length cannot be zero, since nz is -1.
            const float nx = a - 0.5f, ny = b - 0.5f, nz = -1.0f, n = std::sqrt(nx * nx + ny * ny + nz * nz);
            v.normal[0] = nx / n, v.normal[1] = ny / n, v.normal[2] = nz / n;
            v.color = 0xFFFFFFFF;
            vertices->push_back(v);
        }
    // Stops one short of the last row and column, as each cell reaches to the next. Cell q = 9
    // becomes the triangles 9, 10, 17 and 17, 10, 18, both wound the same way.
    for (uint32_t j = 0; j + 1 < kGrid; ++j)
        for (uint32_t i = 0; i + 1 < kGrid; ++i) {
            const uint16_t q = static_cast<uint16_t>(j * kGrid + i);
            for (uint16_t k : {q, static_cast<uint16_t>(q + 1), static_cast<uint16_t>(q + kGrid),
                               static_cast<uint16_t>(q + kGrid), static_cast<uint16_t>(q + 1),
                               static_cast<uint16_t>(q + kGrid + 1)})
                indices->push_back(k);
        }
}

// c0..c3 pixels to clip space; the bone scale; the light.
void Constants(float c[96][4]) {
    // The parameter is a pointer, so sizeof c would not give the array's size: 96 registers of
    // four floats are 96 * 16 bytes.
    std::memset(c, 0, 96 * 16);
    // Each register is one row that the position is dotted with. Pixel x = 512 gives 0 and y = 768
    // gives -1, the y row being negative because pixel rows count downwards. Depth is a constant
    // 0.5 and w is 1.
    c[0][0] = 2.0f / kWidth, c[0][3] = -1.0f;
    c[1][1] = -2.0f / kHeight, c[1][3] = 1.0f;
    c[2][3] = 0.5f;
    c[3][3] = 1.0f;
    // The first row's 1023 turns a bone's byte, read as a fraction of 255, into a register offset
    // of four per bone with a little to spare. Bone 15 gives 15 / 255 * 1023 = 60.18, which the
    // address register floors to 60, so its rows are c92 to c95. An exact 1020 could round to just
    // below the whole number and select the wrong row.
    const float rows[][4] = {{1023, 1, 0, 0},        {0, 0.5f, 1, 0.25f},   {0.1f, 0.1f, 0.2f, 1},
                             {0.3f, 0.3f, 0.35f, 1}, {0, 0, 0, 0},          {0, 0, 0, 0},
                             {0.7f, 0.6f, 0.4f, 1},  {0.3f, -0.5f, 0.8f, 0}};
    // Row i goes to register regs[i]. For a normal of (0, 0, -1), c11 and c12 mix equally to (0.2,
    // 0.2, 0.275), and the sun adds 0.8 times c15, giving (0.76, 0.68, 0.595).
    const int regs[] = {9, 10, 11, 12, 13, 14, 15, 16};
    for (int i = 0; i < 8; ++i) std::memcpy(c[regs[i]], rows[i], 16);
    c[18][3] = 1.0f;
    // The fog factor is c20.z - (depth - c20.x) * c20.y; at the constant depth of 0.5 that is
    // 0.9995.
    c[20][0] = 0, c[20][1] = 0.001f, c[20][2] = 1;
}

// The bone matrices of every draw of a frame: translations to the draw's
// place with a turn that differs per bone and per draw.
std::vector<float> Bones() {
    // 256 floats a draw: 16 matrices of 16. They are computed once, so no frame's time includes
    // the trigonometry.
    std::vector<float> b(static_cast<size_t>(kDraws) * 256);
    // The fixed seed gives both renderers and every run the same places.
    uint32_t seed = 2024;
    auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
    for (uint32_t d = 0; d < kDraws; ++d) {
        const float x = static_cast<float>(next() % (kWidth - 24)),
                    y = static_cast<float>(next() % (kHeight - 24));
        for (uint32_t k = 0; k < 16; ++k) {
            // Angles run from 0 to 0.96 radians. The 16 bones of a draw take 16 consecutive steps
            // modulo 97, so no two of them share a turn, and the step of a given bone changes from
            // one draw to the next.
            const float t = static_cast<float>((d * 16 + k) % 97) * 0.01f;
            float* m = &b[(static_cast<size_t>(d) * 16 + k) * 16];
            const float cs = std::cos(t), sn = std::sin(t);
            // Stored by rows with the translation in the last column, because the shader's m4x4
            // dots the position with one register per row.
            const float rows[4][4] = {{cs, -sn, 0, x}, {sn, cs, 0, y}, {0, 0, 1, 0}, {0, 0, 0, 1}};
            std::memcpy(m, rows, sizeof rows);
        }
    }
    return b;
}

// Process lifetime: both contexts, the layer's device and the plain-GL
// renderer, made once for all runs.
struct Bench {
    BenchDevice layer;
    std::unique_ptr<gl::EglSurfaceless> rawContext;
    Device* dev = nullptr;
    VertexBuffer* vb = nullptr;
    IndexBuffer* ib = nullptr;
    uint32_t shader = 0;
    uint32_t vertexCount = 0, triangles = 0;
    std::unique_ptr<gl::GlReferenceSkinned> raw;
    std::vector<float> bones = Bones();
    std::string error;
    // Result of the comparison in Open, kept for PrintPrograms; a difference does not fail the
    // benchmark.
    uint32_t worstChannel = 0, differing = 0, drawn = 0;
    gl::ShaderProgramStats afterFirstFrame{};
    bool measured = false;

    bool Open() {
        // Both benchmarks call this. Once the device exists the first outcome stands, so a shader
        // failure is reported again from the saved error instead of being set up twice.
        if (layer.exec) return !error.size();
        // As bench/gfx8: the rasteriser's blocks at the heap's top must not
        // be trimmed and faulted in again every frame.
        mallopt(M_TRIM_THRESHOLD, 256 << 20);
        mallopt(M_MMAP_THRESHOLD, 32 << 20);
        gl::gl_ForceSoftwareRenderer();
        std::vector<gl::ReferenceSkinVertex> vertices;
        std::vector<uint16_t> indices;
        Mesh(&vertices, &indices);
        float c[96][4];
        Constants(c);
        rawContext = gl::EglSurfaceless::Create(&error);
        if (!rawContext) return false;
        // The plain renderer gets the same mesh and constants as the layer, so a difference in the
        // pictures comes from the drawing and not from the input.
        raw = gl::GlReferenceSkinned::Create(kWidth, kHeight, vertices, indices, c);
        if (!raw) return error = "the reference program does not build", false;
        PresentParameters pp{};
        pp.BackBufferWidth = kWidth;
        pp.BackBufferHeight = kHeight;
        pp.BackBufferFormat = FMT_X8R8G8B8;
        pp.SwapEffect = SWAPEFFECT_COPY;
        pp.Windowed = 1;
        if (!bench_OpenDevice(&layer, pp, &error)) return false;
        dev = layer.dev;
        XBuffer* code = nullptr;
        if (gfx8x_AssembleShader(kModelVs16, static_cast<uint32_t>(std::strlen(kModelVs16)), 0, nullptr,
                                 &code, nullptr) != OK)
            return error = "ModelVS16 does not assemble", false;
        // The result is kept so that the assembled code can be released before the check, on the
        // refusal path too.
        const int32_t made = dev->CreateVertexShader(
            kDeclB, static_cast<const uint32_t*>(code->GetBufferPointer()), &shader, 0);
        code->Release();
        if (made != OK) return error = "ModelVS16 is refused", false;
        vertexCount = static_cast<uint32_t>(vertices.size());
        triangles = static_cast<uint32_t>(indices.size() / 3);
        const uint32_t vbytes = vertexCount * sizeof(gl::ReferenceSkinVertex);
        uint8_t* p = nullptr;
        dev->CreateVertexBuffer(vbytes, USAGE_WRITEONLY, 0, POOL_MANAGED, &vb);
        vb->Lock(0, vbytes, &p, 0);
        std::memcpy(p, vertices.data(), vbytes);
        vb->Unlock();
        dev->CreateIndexBuffer(static_cast<uint32_t>(indices.size() * 2), USAGE_WRITEONLY, FMT_INDEX16,
                               POOL_MANAGED, &ib);
        ib->Lock(0, static_cast<uint32_t>(indices.size() * 2), &p, 0);
        std::memcpy(p, indices.data(), indices.size() * 2);
        ib->Unlock();
        // Only c0 to c31 are set here; c32 to c95 hold the bones, which LayerFrame replaces before
        // each draw.
        dev->SetVertexShaderConstant(0, c, 32);
        dev->SetRenderState(RS_ZENABLE, 0);
        dev->SetRenderState(RS_CULLMODE, CULL_NONE);
        // Stage 0 passes the vertex colour through for colour and alpha, so no texture is needed
        // although the shader writes coordinates.
        dev->SetTextureStageState(0, TSS_COLOROP, TOP_SELECTARG1);
        dev->SetTextureStageState(0, TSS_COLORARG1, TA_DIFFUSE);
        dev->SetTextureStageState(0, TSS_ALPHAOP, TOP_SELECTARG1);
        dev->SetTextureStageState(0, TSS_ALPHAARG1, TA_DIFFUSE);
        // The first frame builds the program; the pictures must agree.
        LayerFrame();
        afterFirstFrame = layer.exec->ShaderStats();
        std::vector<uint32_t> shown, plain;
        uint32_t w = 0, h = 0;
        layer.exec->ReadFront(dev, &shown, &w, &h);
        rawContext->MakeCurrent();
        raw->DrawFrame(bones.data(), kDraws, kClear);
        raw->ReadFront(&plain);
        // LayerFrame does not select a context itself, so the layer's must be current again before
        // anything else uses the device.
        layer.context->MakeCurrent();
        for (size_t i = 0; i < shown.size() && i < plain.size(); ++i) {
            uint32_t worst = 0;
            // Compares the three colour bytes and skips the top one, which carries no colour in an
            // X8R8G8B8 target.
            for (int s = 0; s < 24; s += 8) {
                const int d =
                    std::abs(static_cast<int>(shown[i] >> s & 0xFF) - static_cast<int>(plain[i] >> s & 0xFF));
                worst = std::max(worst, static_cast<uint32_t>(d));
            }
            worstChannel = std::max(worstChannel, worst);
            // Counting pixels that left the clear colour keeps two empty frames from passing as
            // the same picture.
            drawn += (shown[i] & 0xFFFFFF) != (kClear & 0xFFFFFF);
            // One step per channel is tolerated, as two programs computing the same light may
            // round differently. 0x203040 against 0x203142 has a worst channel of 2 and counts.
            differing += worst > 1;
        }
        // Pictures of unequal size get a nonzero count, so the report cannot call them the same.
        if (shown.size() != plain.size()) differing = static_cast<uint32_t>(shown.size() + plain.size());
        return true;
    }

    void LayerFrame() {
        dev->Clear(0, nullptr, CLEAR_TARGET, kClear, 1, 0);
        dev->BeginScene();
        dev->SetVertexShader(shader);
        dev->SetStreamSource(0, vb, sizeof(gl::ReferenceSkinVertex));
        dev->SetIndices(ib, 0);
        for (uint32_t i = 0; i < kDraws; ++i) {
            // 64 registers from c32 are the 16 matrices of this draw, 256 floats into the array
            // for each draw before it.
            dev->SetVertexShaderConstant(32, &bones[static_cast<size_t>(i) * 256], 64);
            dev->DrawIndexedPrimitive(PT_TRIANGLELIST, 0, vertexCount, 0, triangles);
        }
        dev->EndScene();
        dev->Present(nullptr, nullptr, nullptr, nullptr);
        layer.exec->Finish();
    }
};

Bench& bench() {
    // Built at the first call, which computes the bones; the contexts and the device wait for
    // Open.
    static Bench b;
    return b;
}

void BM_Gfx8ShaderFrame(benchmark::State& state) {
    Bench& b = bench();
    if (!b.Open()) {
        state.SkipWithError(b.error.c_str());
        return;
    }
    // Open has already drawn a frame, so the program build stays outside the timed loop.
    b.layer.context->MakeCurrent();
    for (auto _ : state) b.LayerFrame();
    b.measured = true;
    state.SetItemsProcessed(state.iterations() * kDraws);
}
BENCHMARK(BM_Gfx8ShaderFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RawGlShaderFrame(benchmark::State& state) {
    Bench& b = bench();
    if (!b.Open()) {
        state.SkipWithError(b.error.c_str());
        return;
    }
    b.rawContext->MakeCurrent();
    for (auto _ : state) b.raw->DrawFrame(b.bones.data(), kDraws, kClear);
    // Hands the thread back to the layer, whose statistics and renderer are used after this
    // benchmark.
    b.layer.context->MakeCurrent();
    state.SetItemsProcessed(state.iterations() * kDraws);
}
// UseRealTime adds "/real_time" to the benchmark's name, which kFps spells out. Wall time also
// covers work the rasteriser does on other threads.
BENCHMARK(BM_RawGlShaderFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

// Frame rates are the inverse of times, so the plain benchmark comes first: 8 ms plain against 10
// ms through the layer would be 0.8, just enough.
const BenchRatio kFps("gfx8 shader frames per second / plain GL frames per second",
                      "BM_RawGlShaderFrame/real_time", "BM_Gfx8ShaderFrame/real_time", 0.8,
                      BENCH_REAL_TIME | BENCH_AT_LEAST);

void PrintPrograms() {
    Bench& b = bench();
    // Prints nothing when the layer's benchmark was filtered out or could not open.
    if (!b.layer.exec || !b.measured) return;
    const gl::ShaderProgramStats s = b.layer.exec->ShaderStats();
    // An average over all builds since the device was opened, with zero when there were none.
    const double perBuild = s.programs ? s.buildMs / static_cast<double>(s.programs) : 0.0;
    std::printf(
        "translated programs built: %llu after the first frame, %llu at the end (constant: %s); %.2f ms per "
        "build\n",
        static_cast<unsigned long long>(b.afterFirstFrame.programs),
        static_cast<unsigned long long>(s.programs), s.programs == b.afterFirstFrame.programs ? "yes" : "NO",
        perBuild);
    std::printf(
        "the layer and plain GL draw the same picture: %s (%u of %u drawn pixels differ by more than 1, by "
        "%u at "
        "most)\n",
        b.differing == 0 && b.drawn > 0 ? "yes" : "NO", b.differing, b.drawn, b.worstChannel);
}
// The comma expression registers the report while static objects are initialised, before main
// runs; the value 0 is only there to have something to initialise.
const int kReport = (bench_AddReport(PrintPrograms), 0);

}  // namespace
