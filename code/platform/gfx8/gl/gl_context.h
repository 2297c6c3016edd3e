// Context providers: where the GL executor's context and its window (if
// any) come from.
//   EglSurfaceless: a 3.3 core context on Mesa's surfaceless EGL platform,
//     with no surface at all; tests, CI and the dedicated host draw into
//     framebuffer objects only.
//   Sdl2Window: a 3.3 core context on the window of the window layer
//     (created with plat_CreateWindowGL), swapped by Present; under Xvfb or
//     SDL's offscreen driver for screenshot runs.
// Both render through the same executor, so both give the same pixels.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct PlatWindow;

namespace gfx8::gl {

class GlContext {
public:
    virtual ~GlContext() = default;
    virtual const char* Name() const = 0;
    virtual bool MakeCurrent() = 0;
    // Leaves the thread without a current context; a context of another
    // window system can only be made current after that.
    virtual void ReleaseCurrent() = 0;
    // A window to present into (framebuffer 0) and swap; false: Present
    // copies into a front texture instead.
    virtual bool HasWindow() const = 0;
    virtual void Swap() {}
    // Asks for 0 (no wait for the display) or 1 (swaps with the display's
    // refresh); returns what is in effect: -1 (adaptive: a late frame swaps
    // at once), 1 or 0 (no vertical sync, or refused).
    virtual int SetSwapInterval(int interval) {
        (void)interval;
        return 0;
    }
    virtual bool DrawableSize(uint32_t* width, uint32_t* height) {
        (void)width, (void)height;
        return false;
    }
};

class EglSurfaceless final : public GlContext {
public:
    // Null with the reason in *error when there is no such display or no
    // 3.3 core context.
    static std::unique_ptr<EglSurfaceless> Create(std::string* error);
    ~EglSurfaceless() override;
    const char* Name() const override { return "EGL surfaceless"; }
    bool MakeCurrent() override;
    void ReleaseCurrent() override;
    bool HasWindow() const override { return false; }

private:
    EglSurfaceless() = default;
    void* display_ = nullptr;
    void* context_ = nullptr;
};

class Sdl2Window final : public GlContext {
public:
    // window: made by plat_CreateWindowGL. Null with the reason in *error.
    static std::unique_ptr<Sdl2Window> Create(PlatWindow* window, std::string* error);
    ~Sdl2Window() override;
    const char* Name() const override { return "SDL2 window"; }
    bool MakeCurrent() override;
    void ReleaseCurrent() override;
    bool HasWindow() const override { return true; }
    void Swap() override;
    int SetSwapInterval(int interval) override;
    bool DrawableSize(uint32_t* width, uint32_t* height) override;
    // What the display shows of the window, 0xAARRGGBB top row first, read
    // from the X server; false on other video drivers or when it cannot be
    // read.
    bool ReadScreen(std::vector<uint32_t>* argb, uint32_t* width, uint32_t* height);

private:
    Sdl2Window() = default;
    void* window_ = nullptr;  // SDL_Window
    void* context_ = nullptr;
};

// Makes the software rasteriser the one that serves the next contexts, so
// that every machine draws the same pixels (tests and benchmarks call it
// before the first context; variables already set are kept).
void gl_ForceSoftwareRenderer();
// Keeps Mesa's EGL, GLX and software driver libraries loaded until the
// process ends. Mesa unloads its driver with the last display, after which
// a leak check at exit sees addresses of no module; with the driver kept,
// what it holds is reachable from it. For sanitizer builds and their tests.
void gl_KeepDriverLoaded();

}  // namespace gfx8::gl
