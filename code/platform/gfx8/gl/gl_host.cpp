/*
 * Chooses and owns the context and executor that the game's devices draw through, held in one
 * process-wide record. Once installed, the graphics layer's callbacks lead to gl_HostOpen, which
 * tries a context on the window, then a surfaceless one, and puts an executor on whichever it got.
 * A window's context is wrapped so that its calls stop once the window is gone. The executor keeps
 * using the context it was made on, so it is always destroyed first.
 */
#include "platform/gfx8/gl/gl_host.h"

#include <SDL.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/gfx8/core/executor.h"
#include "platform/gfx8/core/report.h"
#include "platform/gfx8/gl/gl_context.h"
#include "platform/gfx8/gl/gl_executor.h"
#include "platform/window/plat_window.h"

namespace gfx8::gl {

namespace {

// Leak-checked builds keep the driver loaded, so the check at exit sees
// what it holds.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kLeakChecked = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kLeakChecked = true;
#else
constexpr bool kLeakChecked = false;
#endif
#else
constexpr bool kLeakChecked = false;
#endif

// The context of a game window, used only while that window lives: a
// window the player closed is never made current, swapped or measured
// again (its device still goes through the executor until it is released).
class WindowContext final : public GlContext {
public:
    // Remembers the SDL window as it is now; Alive later compares against it.
    WindowContext(std::unique_ptr<Sdl2Window> inner, PlatWindow* window)
        : inner_(std::move(inner)), window_(window), sdl_(plat_SdlWindow(window)) {}
    const char* Name() const override { return inner_->Name(); }
    bool MakeCurrent() override { return Alive() && inner_->MakeCurrent(); }
    void ReleaseCurrent() override {
        if (Alive()) inner_->ReleaseCurrent();
    }
    bool HasWindow() const override { return true; }
    void Swap() override {
        if (Alive()) inner_->Swap();
    }
    // Returns 0 once the window is gone, without asking the inner context.
    int SetSwapInterval(int interval) override { return Alive() ? inner_->SetSwapInterval(interval) : 0; }
    bool DrawableSize(uint32_t* width, uint32_t* height) override {
        return Alive() && inner_->DrawableSize(width, height);
    }
    // A PlatWindow that has lost its SDL window, or has a different one by now, counts as gone.
    bool Alive() const { return sdl_ != nullptr && plat_SdlWindow(window_) == sdl_; }
    bool ReadScreen(std::vector<uint32_t>* argb, uint32_t* width, uint32_t* height) {
        return Alive() && inner_->ReadScreen(argb, width, height);
    }

private:
    std::unique_ptr<Sdl2Window> inner_;
    PlatWindow* window_;
    SDL_Window* sdl_;
};

// Process lifetime: what the host installed.
struct Host {
    HostMode mode = HostMode::None;
    PlatWindow* window = nullptr;
    std::unique_ptr<GlContext> context;
    // Declared after context, so that at exit too it is destroyed before the context it uses.
    std::unique_ptr<GlExecutor> executor;
};
Host g_host;

bool window_IsGl(PlatWindow* window) {
    SDL_Window* sdl = plat_SdlWindow(window);
    return sdl != nullptr && (SDL_GetWindowFlags(sdl) & SDL_WINDOW_OPENGL) != 0;
}

// Sets *mode on every path; a null result goes with HostMode::Null. A GL window whose context
// fails falls through to the surfaceless one, so drawing goes on but the window shows nothing.
std::unique_ptr<GlContext> context_ForWindow(PlatWindow* window, HostMode* mode) {
    std::string why;
    if (window_IsGl(window)) {
        if (std::unique_ptr<Sdl2Window> c = Sdl2Window::Create(window, &why)) {
            *mode = HostMode::Window;
            return std::make_unique<WindowContext>(std::move(c), window);
        }
        gfx8_Note("no GL context on the window: %s", why.c_str());
    }
    if (std::unique_ptr<EglSurfaceless> c = EglSurfaceless::Create(&why)) {
        *mode = HostMode::Surfaceless;
        return c;
    }
    gfx8_Note("no headless GL context: %s", why.c_str());
    *mode = HostMode::Null;
    return nullptr;
}

// The chosen mode is dropped here; callers learn it from gl_HostMode.
void host_Open(WindowHandle window) { gl_HostOpen(static_cast<PlatWindow*>(window)); }

bool host_IsWindow(WindowHandle window) { return plat_IsWindow(static_cast<const PlatWindow*>(window)) != 0; }

void host_FitWindow(WindowHandle window, uint32_t width, uint32_t height, bool fullscreen) {
    if (plat_IsHeadless()) return;
    plat_SetWindowMode(static_cast<PlatWindow*>(window), static_cast<int>(width), static_cast<int>(height),
                       fullscreen ? 1 : 0);
}

}  // namespace

// Repeated calls for the same live window return the earlier choice, including Null, so a failed
// attempt is not retried until the window changes or the host is closed.
HostMode gl_HostOpen(PlatWindow* window) {
    Host& h = g_host;
    // The cast holds because only Window mode stores a WindowContext; the mode must be tested
    // first.
    const bool windowGone =
        h.mode == HostMode::Window && !static_cast<const WindowContext*>(h.context.get())->Alive();
    if (h.mode != HostMode::None && h.window == window && !windowGone) return h.mode;
    // An executor other than the host's own was installed by the program. The record is left as it
    // was, so gl_HostMode does not report Chosen.
    if (gfx8_ExecutorChosen() && (h.executor == nullptr || gfx8_GetExecutor() != h.executor.get()))
        return HostMode::Chosen;
    // Takes down the previous executor and context before new ones are made, and leaves the mode
    // at None meanwhile.
    gl_HostClose();
    HostMode mode = HostMode::Null;
    if (kLeakChecked) gl_KeepDriverLoaded();
    h.context = context_ForWindow(window, &mode);
    if (kLeakChecked) gl_KeepDriverLoaded();  // the window system's part is loaded only now
    // Without a context nothing is installed, and gl_HostClose has already withdrawn the host's
    // earlier executor.
    if (h.context) {
        h.executor = std::make_unique<GlExecutor>(h.context.get());
        gfx8_SetExecutor(h.executor.get());
    }
    h.mode = mode;
    h.window = window;
    gfx8_Note("devices draw through %s", gl_HostModeName(mode));
    return mode;
}

// The mode test also guards the cast. On false from it, the outputs are left untouched.
bool gl_HostReadScreen(std::vector<uint32_t>* argb, uint32_t* width, uint32_t* height) {
    const Host& h = g_host;
    if (h.mode != HostMode::Window) return false;
    return static_cast<WindowContext*>(h.context.get())->ReadScreen(argb, width, height);
}

// Withdraws the executor only if it is still the one installed, so one the program set later
// stays. It goes before the context, which its destructor may still need. A second call finds
// nothing left to release.
void gl_HostClose() {
    Host& h = g_host;
    if (h.executor && gfx8_GetExecutor() == h.executor.get()) gfx8_SetExecutor(nullptr);
    h.executor.reset();
    h.context.reset();
    h.mode = HostMode::None;
    h.window = nullptr;
}

void gl_InstallHost() {
    // Static because the graphics layer is given its address, which must outlast this call.
    static constexpr WindowHost kHost{host_Open, gl_HostClose, host_IsWindow, host_FitWindow};
    gfx8_SetWindowHost(&kHost);
}

HostMode gl_HostMode() { return g_host.mode; }

GlExecutor* gl_HostExecutor() { return g_host.executor.get(); }

const char* gl_HostModeName(HostMode mode) {
    switch (mode) {
        case HostMode::None:
            return "nothing yet";
        case HostMode::Chosen:
            return "the executor the program chose";
        case HostMode::Window:
            return "GL on the window";
        case HostMode::Surfaceless:
            return "GL on EGL surfaceless";
        case HostMode::Null:
            return "the null executor";
    }
    // Reached only by a value outside the enumeration.
    return "?";
}

}  // namespace gfx8::gl
