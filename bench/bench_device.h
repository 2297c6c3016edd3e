// The device layer on the GL executor for the benchmarks: its own EGL
// surfaceless context on the software rasteriser, the executor installed
// for the device core, and one device.
#pragma once

#include <memory>
#include <string>

#include "platform/gfx8/core/core.h"
#include "platform/gfx8/gl/gl_context.h"
#include "platform/gfx8/gl/gl_executor.h"

struct BenchDevice {
    std::unique_ptr<gfx8::gl::EglSurfaceless> context;
    std::unique_ptr<gfx8::gl::GlExecutor> exec;
    gfx8::Root* root = nullptr;
    gfx8::Device* dev = nullptr;
};

// Makes the device with these parameters (its window a placeholder of the
// process's); false with the reason in *error.
bool bench_OpenDevice(BenchDevice* b, gfx8::PresentParameters pp, std::string* error);
