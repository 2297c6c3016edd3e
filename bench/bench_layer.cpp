/*
 * Brings the graphics layer up headless, drives single frames through it and compares the picture
 * it presents with another one. Open notes each stage it reaches in the members, and the
 * destructor undoes the noted stages in reverse. BeginFrame and EndFrame are called as a pair
 * after Open has succeeded, since EndFrame uses the executor that Open fetched last. The picture
 * functions touch no device and work on pixels the caller has already read back.
 */
#include "bench_layer.h"

#include <malloc.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "gfx/glib2/ghw.h"
#include "platform/gfx8/gl/gl_context.h"
#include "platform/gfx8/gl/gl_host.h"

namespace {

PlatResult bench_WindowProc(PlatWindow* w, uint32_t m, PlatWParam wp, PlatLParam lp) {
    return plat_DefWindowProc(w, m, wp, lp);
}

}  // namespace

BenchLayer::~BenchLayer() {
    if (layer) {
        Ghw::Shutdown();
        Ghw::ReleaseD3D();
    }
    if (window) plat_DestroyWindow(window);
    if (platform) plat_Quit();
    if (!folder.empty()) {
        // rmdir removes only an empty folder, so the log has to go first.
        unlink((folder + "/ghw.txt").c_str());
        rmdir(folder.c_str());
    }
}

bool BenchLayer::Open(const char* name, uint32_t width, uint32_t height, uint32_t clearColor,
                      std::string* error) {
    const auto fail = [error](const char* why) {
        *error = why;
        return false;
    };
    // The rasteriser frees and takes back blocks at the top of the heap
    // every frame; with the allocator's trimming that costs page faults on
    // whichever path the heap's layout happens to put them, and a ratio
    // would measure that instead of the layer.
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
    // Blocks below 32 MiB then come from the heap instead of a mapping of their own, which would
    // be returned to the system on every free and fault its pages in again.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    gfx8::gl::gl_ForceSoftwareRenderer();
    // Has to precede plat_Init, as SDL picks its driver when video starts; the 1 overrides a value
    // already in the environment.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    // A writable array, because mkdtemp replaces the X's in place. The chdir holds for the whole
    // process, so relative paths resolve in this folder from here on.
    char path[] = "/tmp/kestrel-bench-XXXXXX";
    if (!mkdtemp(path) || chdir(path) != 0) return fail("no folder for the device log");
    folder = path;
    if (plat_Init() != 0) return fail("no window layer");
    platform = true;
    window = plat_CreateWindow(
        {name, 0, 0, static_cast<int>(width), static_cast<int>(height), 0, bench_WindowProc});
    if (!window) return fail("no window");
    gfx8::gl::gl_InstallHost();
    if (Ghw::Init() != kGhwOk) return fail("Ghw::Init failed");
    // Set before the device is made, so that the destructor shuts the layer down even if
    // CreateDevice fails.
    layer = true;
    if (Ghw::CreateDevice(nullptr, window, 0, width, height, 1, 1, 32, 0) != kGhwOk)
        return fail("Ghw::CreateDevice failed");
    exec = gfx8::gl::gl_HostExecutor();
    if (!exec || gfx8::gl::gl_HostMode() != gfx8::gl::HostMode::Surfaceless)
        return fail("no GL executor on EGL");
    Ghw::SetClearColor(clearColor);
    return true;
}

void BenchLayer::BeginFrame() {
    Ghw::CheckDevice();
    Ghw::Clear(nullptr, 3);
    Ghw::BeginScene();
}

void BenchLayer::EndFrame() {
    Ghw::EndScene();
    Ghw::Present();
    // Without this wait a timed frame could end while its drawing was still queued.
    exec->Finish();
}

BenchDifference bench_ComparePictures(const std::vector<uint32_t>& layer, const std::vector<uint32_t>& plain,
                                      uint32_t width, int tolerance) {
    BenchDifference d;
    for (size_t i = 0; i < layer.size() && i < plain.size(); ++i) {
        int most = 0;
        // Shifts 0, 8 and 16 cover the three colour channels; the top byte is not compared.
        // 0xFF102030 against 0xFF132030 gives 3.
        for (int shift = 0; shift < 24; shift += 8) {
            const int a = static_cast<int>(layer[i] >> shift & 0xFF),
                      b = static_cast<int>(plain[i] >> shift & 0xFF);
            most = std::max(most, std::abs(a - b));
        }
        // Taken before the tolerance test, so a picture that passes still reports how far off it
        // was.
        d.largest = std::max(d.largest, most);
        if (most <= tolerance) continue;
        // The old count is tested, so only the first differing pixel is recorded. With a width of
        // 1024, index 1030 is x 6, y 1.
        if (d.pixels++ == 0) {
            d.firstX = static_cast<uint32_t>(i % width), d.firstY = static_cast<uint32_t>(i / width);
            d.layer = layer[i], d.plain = plain[i];
        }
    }
    return d;
}

void bench_PrintPictureVerdict(const std::vector<uint32_t>& layer, uint32_t layerWidth, uint32_t layerHeight,
                               const std::vector<uint32_t>& plain, uint32_t width, uint32_t height,
                               int tolerance) {
    // Sizes are checked first because the comparison stops at the shorter array and would find no
    // difference in an empty one.
    if (layerWidth != width || layerHeight != height || layer.size() != plain.size()) {
        std::printf("the layer and plain GL draw the same picture: NO (the layer presented no %ux%u frame)\n",
                    width, height);
        return;
    }
    const BenchDifference d = bench_ComparePictures(layer, plain, width, tolerance);
    if (d.pixels == 0)
        std::printf("the layer and plain GL draw the same picture: yes (largest difference %d, within %d)\n",
                    d.largest, tolerance);
    else
        std::printf(
            "the layer and plain GL draw the same picture: NO (%llu of %u pixels differ by more than %d, the "
            "most by %d; the first at %u,%u: 0x%08X through the layer, 0x%08X with plain GL)\n",
            static_cast<unsigned long long>(d.pixels), width * height, tolerance, d.largest, d.firstX,
            d.firstY, d.layer, d.plain);
}
