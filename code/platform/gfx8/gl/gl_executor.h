// The GL executor: carries out what the device core accepted on an OpenGL
// 3.3 core context. Resources are mirrored into GL objects from the core's
// shadows when first used; fixed-function state becomes generated programs
// cached by state key (ff_*.h), translated shaders into programs cached by
// their code (sl_program.h); Present shows the back buffer through the
// gamma ramp, by the cheapest way that gives the same pixels.
//
// Use: make a context provider, then the executor on it, and hand it to
// the core before the root object makes devices:
//   auto ctx = gfx8::gl::EglSurfaceless::Create(&error);
//   gfx8::gl::GlExecutor gl(ctx.get());
//   gfx8::gfx8_SetExecutor(&gl);
// The context must be current on the main thread and outlive the executor;
// the executor must outlive its devices.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/gfx8/core/executor.h"
#include "platform/gfx8/gl/gl_context.h"

namespace gfx8::gl {

class GlBackend;

struct ProgramCacheStats {
    uint64_t lookups;   // draws that looked a program up
    uint64_t hits;      // of those, found without building one
    uint64_t programs;  // programs built
};

// How Present carried the back buffer (gl_present.cpp): filled with the one
// colour a clear left in it, copied as it is (the ramp shows every level
// as itself), or mapped through the gamma ramp.
// Programs of translated shaders (sl_program.h).
struct ShaderProgramStats {
    uint64_t programs;  // built, or tried and failed
    double buildMs;     // spent building them
};

struct PresentStats {
    uint64_t filled, copied, mapped;
};

// The GL state calls the draws sent, by kind, counted since the executor
// was made: what each draw changed of the state it found. The draws,
// buffer uploads and objects made on first use are not state calls; what
// clears, presents, uploads and read-backs send is theirs, not a draw's
// (the draw after them counts what it sets back). The state reset when a
// device starts drawing is not counted either.
struct GlStateCalls {
    uint64_t program = 0;   // glUseProgram
    uint64_t uniforms = 0;  // glUniform*
    uint64_t textures = 0;  // glActiveTexture, glBindTexture
    uint64_t samplers = 0;  // glSamplerParameter*
    uint64_t blend = 0;     // GL_BLEND, glBlendFunc
    uint64_t depth = 0;     // GL_DEPTH_TEST, glDepthFunc, glDepthMask, polygon offset, glDepthRange
    uint64_t stencil = 0;   // GL_STENCIL_TEST, glStencilFunc, glStencilOp, glStencilMask
    uint64_t raster = 0;    // GL_CULL_FACE, glFrontFace, glPolygonMode, glColorMask, glViewport
    uint64_t bindings = 0;  // draw framebuffer, vertex array, element buffer
    uint64_t Total() const {
        return program + uniforms + textures + samplers + blend + depth + stencil + raster + bindings;
    }
    // What was sent since an earlier reading.
    GlStateCalls operator-(const GlStateCalls& e) const {
        return {program - e.program,   uniforms - e.uniforms, textures - e.textures,
                samplers - e.samplers, blend - e.blend,       depth - e.depth,
                stencil - e.stencil,   raster - e.raster,     bindings - e.bindings};
    }
};

class GlExecutor final : public Executor {
public:
    explicit GlExecutor(GlContext* context);
    ~GlExecutor() override;
    GlExecutor(const GlExecutor&) = delete;
    GlExecutor& operator=(const GlExecutor&) = delete;

    const char* Name() const override { return "gl"; }
    int32_t OpenDevice(Device* device) override;
    void CloseDevice(Device* device) override;
    int32_t ResetDevice(Device* device) override;
    bool WindowSize(WindowHandle window, uint32_t* width, uint32_t* height) override;
    int32_t CreateResource(Resource* resource) override;
    void DestroyResource(Resource* resource) override;
    void Upload(const UploadRange& range) override;
    void ReadBack(Surface* surface, const Rect& rect) override;
    void DeleteShader(bool pixel, uint32_t handle) override;
    void Clear(Device* device, const DeviceState& state, uint32_t count, const ClearRect* rects,
               uint32_t flags, uint32_t color, float z, uint32_t stencil) override;
    void Draw(Device* device, const DeviceState& state, const DrawCall& draw) override;
    int32_t Present(Device* device, WindowHandle window) override;

    // The GL renderer's own name, for the debug output (never reported as
    // the adapter's description, which stays the same on every machine).
    const char* Renderer() const;
    ProgramCacheStats CacheStats() const;
    ShaderProgramStats ShaderStats() const;
    PresentStats Presents() const;
    GlStateCalls StateCalls() const;
    // Waits until GL has carried out everything sent.
    void Finish();
    // Headless: the last frame presented by a device, 0xAARRGGBB top row
    // first; false before its first Present or with a window.
    bool ReadFront(Device* device, std::vector<uint32_t>* argb, uint32_t* width, uint32_t* height);
    // With a window: its back (as the next swap shows it) or front buffer,
    // top row first.
    bool ReadWindow(std::vector<uint32_t>* argb, uint32_t* width, uint32_t* height, bool front);

private:
    std::unique_ptr<GlBackend> gl_;
};

}  // namespace gfx8::gl
