// The game's text on a software rasteriser: a 1024x768 screen of 38 lines
// of 80 characters a frame, each line one font_DrawLeft of a font of one
// page (glyphs 12 x 20 pixels), drawn through the text layer and the
// graphics layer on the GL executor as the program runs it headless,
// against the same quads drawn with plain GL in the same process, split
// into draws as the layer splits them. Printed: frames per second through
// the layer over frames per second with plain GL (target at least 0.7),
// whether the two pictures agree, and the draw calls a frame (one per 32
// glyphs of a page, so three a line).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench_layer.h"
#include "gfx/font.h"
#include "gfx/glib2/gfont.h"
#include "gfx/glib2/ghw.h"
#include "platform/gfx8/gl/gl_reference.h"
#include "ratio_report.h"

using namespace gfx8;

namespace {

constexpr uint32_t kWidth = 1024, kHeight = 768;
constexpr uint32_t kColumns = 80, kLines = 38;
constexpr uint32_t kGlyphWidth = 12, kGlyphHeight = 20, kCellsAcross = 256 / kGlyphWidth;
constexpr int32_t kLeft = 32, kTop = 4;
constexpr uint32_t kClear = 0xFF102030;
constexpr uint32_t kColour = 0xFFFFFFFF;  // reaches the device halved
constexpr uint32_t kDeviceColour = 0xFF7F7F7F;
constexpr int kTolerance = 2;  // per channel, between the two pictures

// Glyph c's cell on the page, in texels.
uint32_t CellX(uint32_t c) { return (c - 32) % kCellsAcross * kGlyphWidth; }
uint32_t CellY(uint32_t c) { return (c - 32) / kCellsAcross * kGlyphHeight; }

// The page: every glyph's cell white with a speckle of 4-bit alphas (so
// that a 16-bit page texture holds it exactly), transparent elsewhere.
gl::ReferenceTexture Page() {
    gl::ReferenceTexture t{256, 256, std::vector<uint32_t>(256 * 256, 0), false, true};
    for (uint32_t c = 32; c < 256; ++c)
        for (uint32_t y = 0; y < kGlyphHeight; ++y)
            for (uint32_t x = 0; x < kGlyphWidth; ++x) {
                const uint32_t a = (x * 7 + y * 3 + c) % 16 * 0x11;
                t.argb[(CellY(c) + y) * 256 + CellX(c) + x] = a << 24 | 0xFFFFFF;
            }
    return t;
}

// The page as a font file: reference width 800 (scale 1), spacing 1 (the
// advance is the cell's width).
std::vector<uint8_t> FontFile(const gl::ReferenceTexture& page) {
    std::vector<uint8_t> file(4512 + 256 * 256 * 4, 0);
    const uint32_t header[4] = {0x30544E46, 800, 1, 1};  // "FNT0"
    std::memcpy(file.data(), header, sizeof header);
    for (uint32_t c = 32; c < 256; ++c) {
        const FontGlyph g{0, static_cast<float>(CellX(c)) / 256, static_cast<float>(CellY(c)) / 256,
                          static_cast<float>(CellX(c) + kGlyphWidth) / 256,
                          static_cast<float>(CellY(c) + kGlyphHeight) / 256};
        std::memcpy(&file[32 + (c - 32) * sizeof g], &g, sizeof g);
    }
    std::memcpy(&file[4512], page.argb.data(), page.argb.size() * 4);
    return file;
}

// The screen's text: printable characters in a pattern of their own.
std::vector<std::string> Screen() {
    std::vector<std::string> lines(kLines);
    for (uint32_t l = 0; l < kLines; ++l)
        for (uint32_t c = 0; c < kColumns; ++c) lines[l] += static_cast<char>(33 + (l * 7 + c * 13) % 94);
    return lines;
}

// The same quads as plain GL draws them: each glyph two triangles, half a
// pixel up and left, in draws of 32 glyphs, a line's rest in one more.
void ReferenceFrame(const std::vector<std::string>& lines, std::vector<gl::ReferenceVertex>* vertices,
                    std::vector<uint32_t>* sizes) {
    for (uint32_t l = 0; l < kLines; ++l) {
        const float top = static_cast<float>(kTop) + static_cast<float>(l * kGlyphHeight) - 0.5f,
                    bottom = top + kGlyphHeight;
        float x = static_cast<float>(kLeft) - 0.5f;
        for (size_t i = 0; i < lines[l].size(); ++i) {
            const auto c = static_cast<uint8_t>(lines[l][i]);
            const float u0 = static_cast<float>(CellX(c)) / 256, v0 = static_cast<float>(CellY(c)) / 256,
                        u1 = static_cast<float>(CellX(c) + kGlyphWidth) / 256,
                        v1 = static_cast<float>(CellY(c) + kGlyphHeight) / 256;
            const float right = x + kGlyphWidth;
            const gl::ReferenceVertex bl{x, bottom, 0.5f, kDeviceColour, u0, v1},
                tl{x, top, 0.5f, kDeviceColour, u0, v0}, br{right, bottom, 0.5f, kDeviceColour, u1, v1},
                tr{right, top, 0.5f, kDeviceColour, u1, v0};
            for (const gl::ReferenceVertex& v : {bl, tl, br, tr, br, tl}) vertices->push_back(v);
            x = right;
            if (i % kGFontBatchGlyphs == kGFontBatchGlyphs - 1 || i + 1 == lines[l].size())
                sizes->push_back(static_cast<uint32_t>(i % kGFontBatchGlyphs + 1) * 6);
        }
    }
}

// Process lifetime: the layer's window and device with the font, the
// plain-GL yardstick on its own context, and what the first frames showed;
// all given back at exit.
struct Bench {
    BenchLayer gfx;
    bool ready = false, failed = false;
    std::string error;
    FontRecord record{};
    std::vector<std::string> lines;
    std::unique_ptr<gl::GlReferenceText> raw;
    std::vector<gl::ReferenceVertex> rawVertices;
    std::vector<uint32_t> rawSizes;
    // Measured once, on the second frame.
    uint64_t drawsPerFrame = 0;
    std::vector<uint32_t> shown, plain;
    uint32_t shownWidth = 0, shownHeight = 0;

    ~Bench() {
        raw.reset();
        font_Free(&record);
    }

    bool Fail(const char* why) {
        error = why;
        failed = true;
        return false;
    }

    bool Open() {
        if (ready) return true;
        if (failed) return false;
        if (!gfx.Open("gfx_text bench", kWidth, kHeight, kClear, &error)) {
            failed = true;
            return false;
        }
        const gl::ReferenceTexture page = Page();
        const std::vector<uint8_t> file = FontFile(page);
        record = FontRecord{GFont::Create(), 1.0f, 1.0f};
        if (!record.font ||
            record.font->InitFromMemory(file.data(), static_cast<uint32_t>(file.size())) != 0 ||
            record.font->pageCount != 1 || !record.font->pageMaterials[0])
            return Fail("the font did not load");
        lines = Screen();
        ReferenceFrame(lines, &rawVertices, &rawSizes);
        raw = gl::GlReferenceText::Create(kWidth, kHeight, page, &error);
        if (!raw) {
            failed = true;
            return false;
        }
        // The first frame makes the programs; the second is what every
        // later one is.
        LayerFrame();
        const uint64_t before = gfx.exec->CacheStats().lookups;
        LayerFrame();
        drawsPerFrame = gfx.exec->CacheStats().lookups - before;
        gfx.exec->ReadFront(Ghw::GetDevice(), &shown, &shownWidth, &shownHeight);
        RawFrame();
        raw->ReadFront(&plain);
        ready = true;
        return true;
    }

    // One frame of text as the overlays draw it.
    void LayerFrame() {
        gfx.BeginFrame();
        for (uint32_t l = 0; l < kLines; ++l)
            font_DrawLeft(&record, kLeft, kTop + static_cast<int32_t>(l * kGlyphHeight), lines[l].c_str(),
                          kColour, 0);
        gfx.EndFrame();
    }

    void RawFrame() {
        raw->DrawFrame(rawVertices.data(), rawSizes.data(), static_cast<uint32_t>(rawSizes.size()), kClear);
    }
};

Bench& bench() {
    static Bench b;
    return b;
}

void BM_LayerTextFrame(benchmark::State& state) {
    Bench& b = bench();
    if (!b.Open()) {
        state.SkipWithError(b.error.c_str());
        return;
    }
    for (auto _ : state) b.LayerFrame();
    state.SetItemsProcessed(state.iterations() * kLines * kColumns);
}
BENCHMARK(BM_LayerTextFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RawGlTextFrame(benchmark::State& state) {
    Bench& b = bench();
    if (!b.Open()) {
        state.SkipWithError(b.error.c_str());
        return;
    }
    for (auto _ : state) b.RawFrame();
    state.SetItemsProcessed(state.iterations() * kLines * kColumns);
}
BENCHMARK(BM_RawGlTextFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

// Frames per second through the layer over those with plain GL.
const BenchRatio kFps("text frames per second through font_DrawLeft / plain GL frames per second",
                      "BM_RawGlTextFrame/real_time", "BM_LayerTextFrame/real_time", 0.7,
                      BENCH_REAL_TIME | BENCH_AT_LEAST);

void PrintReport() {
    Bench& b = bench();
    if (!b.ready) return;
    std::printf(
        "draw calls a frame through the layer: %llu (plain GL: %zu; %u lines of %u glyphs, 32 a draw)\n",
        static_cast<unsigned long long>(b.drawsPerFrame), b.rawSizes.size(), kLines, kColumns);
    bench_PrintPictureVerdict(b.shown, b.shownWidth, b.shownHeight, b.plain, kWidth, kHeight, kTolerance);
    std::printf("renderer: %s\n", b.gfx.exec->Renderer());
}
const int kReport = (bench_AddReport(PrintReport), 0);

}  // namespace
