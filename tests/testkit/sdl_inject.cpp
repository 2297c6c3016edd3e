/*
 * Feeds scripted input to SDL in two ways. Keyboard, text, mouse and window calls fill a zeroed
 * SDL_Event, address it to the window found by window_Id and push it, so the program meets it when
 * it next reads its queue. Controllers instead go through SDL's virtual joystick calls:
 * AttachStick fills a slot of a shared table, the setters look their device up there, and
 * DetachStick empties the slot again.
 */
#include "testkit/sdl_inject.h"

#include <SDL.h>

#include <cstring>

namespace inject {

// The one window the program has open; ids grow with every window made.
static uint32_t window_Id() {
    // The last id found is tried first, so repeated calls for the same window end at once. A
    // window made later has a higher id and is reached by counting upwards.
    static uint32_t last = 1;
    for (uint32_t id = last; id < last + 100000; ++id) {
        if (SDL_GetWindowFromID(id) != nullptr) return last = id;
    }
    // Nothing was found from the last id upwards, so an older window that is still open is looked
    // for among the lower ids.
    for (uint32_t id = 1; id < last; ++id) {
        if (SDL_GetWindowFromID(id) != nullptr) return last = id;
    }
    // No window has the id 0, so events made without a window carry an id that matches none.
    return 0;
}

void Key(int scancode, bool down, bool repeat) {
    SDL_Event ev{};
    ev.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    ev.key.windowID = window_Id();
    ev.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    ev.key.repeat = repeat ? 1 : 0;
    ev.key.keysym.scancode = static_cast<SDL_Scancode>(scancode);
    // The key symbol follows from the scancode through SDL's current keyboard layout, so both
    // fields agree as in a real key event.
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
    // The event starts zeroed and the copy stops one byte short, so the text stays terminated;
    // longer text is cut to the array.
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
    ev.button.clicks = 1;
    ev.button.x = x;
    ev.button.y = y;
    SDL_PushEvent(&ev);
}

void Wheel(int notches, float precise) {
    SDL_Event ev{};
    ev.type = SDL_MOUSEWHEEL;
    ev.wheel.windowID = window_Id();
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
void CloseWindow() { WindowEvent(SDL_WINDOWEVENT_CLOSE); }

bool WindowMouseRect(int out[4]) {
    SDL_Window* window = SDL_GetWindowFromID(window_Id());
    // Without an open window the lookup gives null, and the result is the same false as for an
    // unconfined cursor.
    const SDL_Rect* rect = window != nullptr ? SDL_GetWindowMouseRect(window) : nullptr;
    if (rect == nullptr) return false;
    out[0] = rect->x, out[1] = rect->y, out[2] = rect->w, out[3] = rect->h;
    return true;
}

namespace {
struct Stick {
    SDL_Joystick* handle;
    SDL_JoystickID id;
};
// The index is the stick id handed to the tests; a null handle marks a free slot.
Stick s_sticks[kMaxSticks];

// Gives null for an id out of range or a slot that is free, which turns the setters and
// DetachStick into no-ops.
SDL_Joystick* stick_Handle(int stick) {
    return stick >= 0 && stick < kMaxSticks ? s_sticks[stick].handle : nullptr;
}
}  // namespace

int AttachStick(const char* name, int axes, int buttons, int hats) {
    int slot = 0;
    while (slot < kMaxSticks && s_sticks[slot].handle != nullptr) ++slot;
    // The table is checked first, so a full one returns without taking a reference on the
    // subsystem that nobody would give back.
    if (slot == kMaxSticks || SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0) return -1;
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_FLIGHT_STICK;
    desc.naxes = static_cast<Uint16>(axes);
    desc.nbuttons = static_cast<Uint16>(buttons);
    desc.nhats = static_cast<Uint16>(hats);
    desc.vendor_id = 0x4B45;
    desc.product_id = 0x5354;
    desc.name = name;
    const int index = SDL_JoystickAttachVirtualEx(&desc);
    SDL_Joystick* handle = index >= 0 ? SDL_JoystickOpen(index) : nullptr;
    // Undo whatever succeeded: the device if it was attached, then the subsystem reference taken
    // above.
    if (handle == nullptr) {
        if (index >= 0) SDL_JoystickDetachVirtual(index);
        SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
        return -1;
    }
    s_sticks[slot] = Stick{handle, SDL_JoystickInstanceID(handle)};
    return slot;
}

void StickAxis(int stick, int axis, int16_t value) {
    if (SDL_Joystick* j = stick_Handle(stick)) SDL_JoystickSetVirtualAxis(j, axis, value);
}

void StickButton(int stick, int button, bool down) {
    if (SDL_Joystick* j = stick_Handle(stick)) SDL_JoystickSetVirtualButton(j, button, down ? 1 : 0);
}

void StickHat(int stick, int hat, uint8_t value) {
    if (SDL_Joystick* j = stick_Handle(stick)) SDL_JoystickSetVirtualHat(j, hat, value);
}

void DetachStick(int stick) {
    SDL_Joystick* j = stick_Handle(stick);
    if (j == nullptr) return;
    // Detaching needs a device index, and indices shift as devices come and go, so the instance id
    // is kept to find the present one.
    const SDL_JoystickID id = s_sticks[stick].id;
    SDL_JoystickClose(j);
    s_sticks[stick] = Stick{};
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
        if (SDL_JoystickGetDeviceInstanceID(i) == id) {
            SDL_JoystickDetachVirtual(i);
            break;
        }
    }
    SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
}

void AllowBackgroundSticks(bool allow) {
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, allow ? "1" : "0");
}

}  // namespace inject
