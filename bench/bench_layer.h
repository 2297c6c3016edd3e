// The graphics layer on the GL executor for the benchmarks, as the program
// runs it headless: a window on SDL's offscreen driver, the GL host on
// Mesa's software rasteriser, one device, the device log in a folder of
// the run's own; and how far the layer's picture is from a plain-GL one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/gfx8/gl/gl_executor.h"
#include "platform/window/plat_window.h"

struct BenchLayer {
    bool platform = false, layer = false;
    std::string folder;  // the device log's, removed at exit
    PlatWindow* window = nullptr;
    gfx8::gl::GlExecutor* exec = nullptr;

    BenchLayer() = default;
    BenchLayer(const BenchLayer&) = delete;
    BenchLayer& operator=(const BenchLayer&) = delete;
    // The device and the layer shut down, the window and the folder gone.
    ~BenchLayer();
    // A width x height device clearing to clearColor; false with the
    // reason in *error.
    bool Open(const char* name, uint32_t width, uint32_t height, uint32_t clearColor, std::string* error);
    // A frame as the game's loop makes it: the device checked, target and
    // depth cleared, the scene begun; then ended, presented and waited for.
    void BeginFrame();
    void EndFrame();
};

// The pixels whose channels differ by more than the tolerance, the largest
// difference and the first such pixel.
struct BenchDifference {
    uint64_t pixels = 0;
    int largest = 0;
    uint32_t firstX = 0, firstY = 0, layer = 0, plain = 0;
};

BenchDifference bench_ComparePictures(const std::vector<uint32_t>& layer, const std::vector<uint32_t>& plain,
                                      uint32_t width, int tolerance);
// "the layer and plain GL draw the same picture: ...", from the layer's
// presented frame and its size and the plain one.
void bench_PrintPictureVerdict(const std::vector<uint32_t>& layer, uint32_t layerWidth, uint32_t layerHeight,
                               const std::vector<uint32_t>& plain, uint32_t width, uint32_t height,
                               int tolerance);
