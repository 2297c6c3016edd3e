// The windowed context: an OpenGL 3.3 core context on the window layer's
// SDL window.
#include <SDL.h>

#include "platform/gfx8/gl/gl_context.h"
#include "platform/window/plat_window.h"

namespace gfx8::gl {

std::unique_ptr<Sdl2Window> Sdl2Window::Create(PlatWindow* window, std::string* error) {
    std::string ignored;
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

Sdl2Window::~Sdl2Window() {
    if (!context_) return;
    SDL_GL_MakeCurrent(static_cast<SDL_Window*>(window_), nullptr);
    SDL_GL_DeleteContext(context_);
}

bool Sdl2Window::MakeCurrent() {
    return SDL_GL_MakeCurrent(static_cast<SDL_Window*>(window_), context_) == 0;
}

void Sdl2Window::Swap() { SDL_GL_SwapWindow(static_cast<SDL_Window*>(window_)); }

void Sdl2Window::SetSwapInterval(int interval) { SDL_GL_SetSwapInterval(interval); }

bool Sdl2Window::DrawableSize(uint32_t* width, uint32_t* height) {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(static_cast<SDL_Window*>(window_), &w, &h);
    if (w <= 0 || h <= 0) return false;
    *width = static_cast<uint32_t>(w);
    *height = static_cast<uint32_t>(h);
    return true;
}

}  // namespace gfx8::gl
