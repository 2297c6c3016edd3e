// The windowed context: an OpenGL 3.3 core context on the window layer's
// SDL window.
#include <SDL.h>
#include <SDL_syswm.h>

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#endif

#include "platform/gfx8/gl/gl_context.h"
#include "platform/window/plat_window.h"

namespace gfx8::gl {

// Each failure returns null with its reason in *error. After the object holds the context, its
// destructor cleans up, so a failing MakeCurrent below leaks nothing. On success the new context
// is current on the calling thread.
std::unique_ptr<Sdl2Window> Sdl2Window::Create(PlatWindow* window, std::string* error) {
    std::string ignored;
    // A null error is replaced by a local string, so the failure paths can write without testing
    // it.
    if (!error) error = &ignored;
    SDL_Window* sdl = plat_SdlWindow(window);
    if (!sdl) {
        *error = "no window";
        return nullptr;
    }
    if (!(SDL_GetWindowFlags(sdl) & SDL_WINDOW_OPENGL)) {
        *error = "the window was not made for OpenGL";
        return nullptr;
    }
    // SDL reads these attributes when the context is created, so they must be set before
    // SDL_GL_CreateContext.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GLContext context = SDL_GL_CreateContext(sdl);
    if (!context) {
        *error = std::string("SDL_GL_CreateContext (OpenGL 3.3 core) failed: ") + SDL_GetError();
        return nullptr;
    }
    std::unique_ptr<Sdl2Window> c(new Sdl2Window);
    c->window_ = sdl;
    c->context_ = context;
    if (!c->MakeCurrent()) {
        *error = std::string("SDL_GL_MakeCurrent failed: ") + SDL_GetError();
        return nullptr;
    }
    return c;
}

// The context is unbound from the calling thread before it is deleted. The SDL window is left
// alone; it belongs to the window layer.
Sdl2Window::~Sdl2Window() {
    if (!context_) return;
    SDL_GL_MakeCurrent(static_cast<SDL_Window*>(window_), nullptr);
    SDL_GL_DeleteContext(context_);
}

bool Sdl2Window::MakeCurrent() {
    return SDL_GL_MakeCurrent(static_cast<SDL_Window*>(window_), context_) == 0;
}

void Sdl2Window::ReleaseCurrent() { SDL_GL_MakeCurrent(static_cast<SDL_Window*>(window_), nullptr); }

void Sdl2Window::Swap() { SDL_GL_SwapWindow(static_cast<SDL_Window*>(window_)); }

// Returns the interval that took effect. Every nonzero request is treated alike: adaptive sync
// (-1) is tried first, then plain sync (1), so asking for 2 gives -1 or 1. If both are refused, it
// falls through to 0.
int Sdl2Window::SetSwapInterval(int interval) {
    if (interval != 0) {
        if (SDL_GL_SetSwapInterval(-1) == 0) return -1;
        if (SDL_GL_SetSwapInterval(1) == 0) return 1;
    }
    SDL_GL_SetSwapInterval(0);
    return 0;
}

// The size is in pixels, which can differ from SDL_GetWindowSize on high-density displays. On
// false the outputs keep their old values.
bool Sdl2Window::DrawableSize(uint32_t* width, uint32_t* height) {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(static_cast<SDL_Window*>(window_), &w, &h);
    if (w <= 0 || h <= 0) return false;
    *width = static_cast<uint32_t>(w);
    *height = static_cast<uint32_t>(h);
    return true;
}

#if defined(SDL_VIDEO_DRIVER_X11)
namespace {

// A window that is not viewable cannot be read; the error is only counted.
int g_xErrors = 0;
// Xlib's default handler ends the process on an error; this one lets ReadScreen carry on and
// return false.
int countXError(Display*, XErrorEvent*) {
    ++g_xErrors;
    return 0;
}

// The position of the mask's lowest set bit: 0xFF00 gives 8. Testing mask first ends the loop for
// a zero mask, which gives 0.
int maskShift(unsigned long mask) {
    int s = 0;
    while (mask && !(mask & 1)) mask >>= 1, ++s;
    return s;
}

}  // namespace
#endif

bool Sdl2Window::ReadScreen(std::vector<uint32_t>* argb, uint32_t* width, uint32_t* height) {
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_Window* w = static_cast<SDL_Window*>(window_);
    SDL_SysWMinfo info;
    // SDL_GetWindowWMInfo checks the version in the struct, so it must be filled in before the
    // call.
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(w, &info) || info.subsystem != SDL_SYSWM_X11) return false;
    int ww = 0, wh = 0;
    SDL_GetWindowSize(w, &ww, &wh);
    if (ww <= 0 || wh <= 0) return false;
    Display* display = info.info.x11.display;
    // This sync delivers errors of earlier requests to the old handler, before the count starts.
    // The one after XGetImage brings in its errors while countXError is still installed.
    XSync(display, False);
    g_xErrors = 0;
    auto* old = XSetErrorHandler(countXError);
    XImage* img = XGetImage(display, info.info.x11.window, 0, 0, static_cast<unsigned>(ww),
                            static_cast<unsigned>(wh), AllPlanes, ZPixmap);
    XSync(display, False);
    XSetErrorHandler(old);
    if (!img || g_xErrors) {
        if (img) XDestroyImage(img);
        return false;
    }
    const int rs = maskShift(img->red_mask), gs = maskShift(img->green_mask), bs = maskShift(img->blue_mask);
    argb->resize(static_cast<size_t>(ww) * static_cast<size_t>(wh));
    for (int y = 0; y < wh; ++y)
        for (int x = 0; x < ww; ++x) {
            // Each channel is moved down to bit 0, then up to its ARGB place, with alpha forced to
            // 255. With a red mask of 0xFF0000 and the usual green and blue below it, 0x00336699
            // becomes 0xFF336699.
            const unsigned long p = XGetPixel(img, x, y);
            (*argb)[static_cast<size_t>(y) * static_cast<size_t>(ww) + static_cast<size_t>(x)] =
                0xFF000000u | static_cast<uint32_t>((p & img->red_mask) >> rs) << 16 |
                static_cast<uint32_t>((p & img->green_mask) >> gs) << 8 |
                static_cast<uint32_t>((p & img->blue_mask) >> bs);
        }
    XDestroyImage(img);
    *width = static_cast<uint32_t>(ww);
    *height = static_cast<uint32_t>(wh);
    return true;
#else
    (void)argb, (void)width, (void)height;
    return false;
#endif
}

}  // namespace gfx8::gl
