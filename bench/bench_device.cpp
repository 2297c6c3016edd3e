/*
 * Builds the device from the bottom up: software renderer, context, executor, root, then the
 * device itself. It stops with false when the context or the device cannot be made.
 */
#include "bench_device.h"

using namespace gfx8;

bool bench_OpenDevice(BenchDevice* b, PresentParameters pp, std::string* error) {
    gl::gl_ForceSoftwareRenderer();
    b->context = gl::EglSurfaceless::Create(error);
    if (!b->context) return false;
    b->exec = std::make_unique<gl::GlExecutor>(b->context.get());
    gfx8_SetExecutor(b->exec.get());
    b->root = gfx8_Create(SDK_VERSION);
    // Static, so the address handed over as the window stays valid.
    static int window;
    pp.hDeviceWindow = &window;
    if (!b->root ||
        b->root->CreateDevice(0, DEVTYPE_HAL, &window, CREATE_MIXED_VERTEXPROCESSING, &pp, &b->dev) != OK) {
        *error = "no device";
        return false;
    }
    return true;
}
