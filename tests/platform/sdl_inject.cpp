/*
 * Builds SDL events by hand and pushes them onto SDL's own queue, so the platform layer reads them
 * as it would real input. Each event starts zeroed and is addressed to the open window found by
 * window_Id.
 */
#include "platform/sdl_inject.h"

#include <SDL.h>

#include <cstring>

namespace inject {

// The one window the program has open; ids grow with every window made.
static uint32_t window_Id() {
    // Remembered between calls so that the search starts at the window found last.
    static uint32_t last = 1;
    for (uint32_t id = last; id < last + 100000; ++id) {
        if (SDL_GetWindowFromID(id) != nullptr) return last = id;
    }
    // Reached when nothing was found from the remembered id upward.
    for (uint32_t id = 1; id < last; ++id) {
        if (SDL_GetWindowFromID(id) != nullptr) return last = id;
    }
    // SDL gives no window the id 0, so the event then names none.
    return 0;
}

void Key(int scancode, bool down, bool repeat) {
    SDL_Event ev{};
    ev.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    ev.key.windowID = window_Id();
    ev.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    ev.key.repeat = repeat ? 1 : 0;
    ev.key.keysym.scancode = static_cast<SDL_Scancode>(scancode);
    // The symbol follows the current keyboard layout; the modifier field stays zero.
    ev.key.keysym.sym = SDL_GetKeyFromScancode(ev.key.keysym.scancode);
    SDL_PushEvent(&ev);
}

void Press(int scancode) {
    Key(scancode, true);
    Key(scancode, false);
}

void Text(const char* utf8) {
    SDL_Event ev{};
    ev.type = SDL_TEXTINPUT;
    ev.text.windowID = window_Id();
    // The zeroed event keeps its last byte as the terminator, so longer text is cut.
    std::strncpy(ev.text.text, utf8, sizeof(ev.text.text) - 1);
    SDL_PushEvent(&ev);
}

void MouseMotion(int x, int y) {
    SDL_Event ev{};
    ev.type = SDL_MOUSEMOTION;
    ev.motion.windowID = window_Id();
    ev.motion.x = x;
    ev.motion.y = y;
    SDL_PushEvent(&ev);
}

void MouseButton(int button, bool down, int x, int y) {
    SDL_Event ev{};
    ev.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    ev.button.windowID = window_Id();
    ev.button.button = static_cast<uint8_t>(button);
    ev.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    // Each press counts as a single click, even when repeated.
    ev.button.clicks = 1;
    ev.button.x = x;
    ev.button.y = y;
    SDL_PushEvent(&ev);
}

void Wheel(int notches, float precise) {
    SDL_Event ev{};
    ev.type = SDL_MOUSEWHEEL;
    ev.wheel.windowID = window_Id();
    // The two values are independent, so a caller can give half a notch with no whole one.
    ev.wheel.y = notches;
    ev.wheel.preciseY = precise;
    ev.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    SDL_PushEvent(&ev);
}

void WindowEvent(int event) {
    SDL_Event ev{};
    ev.type = SDL_WINDOWEVENT;
    ev.window.windowID = window_Id();
    ev.window.event = static_cast<uint8_t>(event);
    SDL_PushEvent(&ev);
}

void FocusLost() { WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST); }
void FocusGained() { WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED); }
// Only asks for the close; the window stays open.
void CloseWindow() { WindowEvent(SDL_WINDOWEVENT_CLOSE); }

}  // namespace inject
