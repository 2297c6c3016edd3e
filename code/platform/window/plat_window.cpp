/*
 * Runs the game's single SDL window and turns SDL events into window messages held in a fixed
 * array. queue_Fill pulls events out of SDL, event_Translate and its helpers update the key and
 * button state and append messages, and plat_PeekMessage or plat_GetMessage hands them out for
 * plat_DispatchMessage to pass to the window's procedure. Posted messages and calls travel through
 * SDL's own event queue first, so a posting thread does not touch the array, while
 * plat_SendMessage calls the procedure directly. All of it shares the one plat object, and
 * plat_Init has to succeed before a window can be made or anything posted.
 */
#include "platform/window/plat_window.h"

#include <SDL.h>
#include <signal.h>

#include <atomic>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/window/plat_keys.h"

// The handle callers hold points at the one slot inside plat, so it stays a valid address after
// the window closes; live says whether a window is behind it.
struct PlatWindow {
    SDL_Window* sdl;
    uint32_t id;
    PlatWndProc proc;
    bool live;
    // Set while WM_DESTROY is being handled, so a procedure that calls plat_DestroyWindow again
    // from there gets an immediate return.
    bool destroying;
};

namespace {

constexpr int kQueueSize = 1024;
// One SDL event turns into at most this many messages.
constexpr int kMessagesPerEvent = 32;

// Process lifetime: the platform's whole state.
struct PlatState {
    // Nested plat_Init calls are counted; only the first sets things up and only the matching last
    // plat_Quit tears them down.
    int initCount;
    PlatWindow window;  // the one window
    PlatMsg queue[kQueueSize];
    // Entries 0 to queued - 1 are in use, oldest first.
    int queued;
    // Changes when an event is translated, not when its message is dispatched, so it can run ahead
    // of the message being handled.
    uint8_t keyState[256];
    uint32_t mouseButtons;  // MK_LBUTTON | MK_RBUTTON | MK_MBUTTON as held
    bool altAlone;          // Alt went down and no other key since
    int cursorCounter;
    PlatBoxSink boxSink;
    bool headlessFallback;  // no display could be opened: off screen, said at the first window
    // Not reset by plat_Init, so the notice appears once per process even if the platform is
    // started again.
    bool headlessSaid;
    // The handlers found by plat_Init, put back by the last plat_Quit.
    struct sigaction oldInt, oldTerm;
};
PlatState plat;

// Read by posting threads, written once by plat_Init.
std::atomic<uint32_t> s_postEvent{0};  // a posted window message; s_postEvent + 1: a posted call
// Raised by the signal handler and taken back to zero by queue_Fill; several signals between two
// fills make one WM_CLOSE.
std::atomic<int> s_closeSignals{0};

static_assert(sizeof(PlatCallFn) == sizeof(void*), "a posted call travels in an event's pointer field");

// A signal can interrupt the program in the middle of a queue change or an SDL call, so the
// handler only bumps an atomic and leaves the rest to queue_Fill.
void plat_OnSignal(int) { s_closeSignals.fetch_add(1, std::memory_order_relaxed); }

// Events left over from a closed window carry its old id, so they find nothing here even when a
// newer window occupies the slot.
PlatWindow* window_FromId(uint32_t id) {
    if (plat.window.live && plat.window.id == id) return &plat.window;
    return nullptr;
}

PlatWindow* window_Current() { return plat.window.live ? &plat.window : nullptr; }

// The call fields stay null, which is how plat_DispatchMessage tells a window message from a
// posted call. When the array is full the new message is dropped and the older ones stay.
void queue_Push(PlatWindow* window, uint32_t message, PlatWParam wParam, PlatLParam lParam) {
    if (plat.queued >= kQueueSize) {
        std::fprintf(stderr, "Too many window messages (max is %i)\n", kQueueSize);
        return;
    }
    plat.queue[plat.queued++] = PlatMsg{window, message, wParam, lParam, nullptr, nullptr};
}

// Closes the gap and keeps the order: dropping index 2 of 5 moves 5 - 2 - 1 = 2 messages down. The
// index must be below queued; nothing checks it.
void queue_Drop(int index) {
    std::memmove(&plat.queue[index], &plat.queue[index + 1],
                 static_cast<size_t>(plat.queued - index - 1) * sizeof(PlatMsg));
    --plat.queued;
}

// Packs y into the high and x into the low 16 bits, negatives in two's complement: (-1, 2) becomes
// 0x0002FFFF. A reader has to take each half as a signed 16-bit value to get -1 back.
PlatLParam lparam_Point(int x, int y) {
    const uint32_t word = (static_cast<uint32_t>(y & 0xFFFF) << 16) | static_cast<uint32_t>(x & 0xFFFF);
    return static_cast<PlatLParam>(word);
}

uint32_t mouse_KeyWord() {
    uint32_t word = plat.mouseButtons;
    if (plat.keyState[VK_SHIFT] & 0x80) word |= MK_SHIFT;
    if (plat.keyState[VK_CONTROL] & 0x80) word |= MK_CONTROL;
    return word;
}

// Gives the left or right code that is kept beside the general one in keyState; 0 means the key
// has no such twin.
uint8_t key_SidedCode(uint8_t vk, bool extended) {
    switch (vk) {
        case VK_SHIFT:
            return VK_LSHIFT;  // the sides are not told apart by scancode here
        case VK_CONTROL:
            return extended ? VK_RCONTROL : VK_LCONTROL;
        case VK_MENU:
            return extended ? VK_RMENU : VK_LMENU;
        default:
            return 0;
    }
}

bool key_IsLock(uint8_t vk) { return vk == VK_CAPITAL || vk == VK_NUMLOCK || vk == VK_SCROLL; }

// One key press or release, real or synthetic, in the order it happened.
void key_Emit(PlatWindow* window, uint8_t vk, uint8_t scan, bool extended, bool down, bool repeat) {
    // Code 0 stands for a key without a virtual key code; it changes no state and sends nothing.
    if (vk == 0) return;
    const uint8_t sided = key_SidedCode(vk, extended);
    // Has to be read before the held bit is set below. SDL's repeat flag also counts as held, in
    // case the first press was never recorded.
    const bool wasDown = (plat.keyState[vk] & 0x80) != 0 || repeat;
    if (down) {
        plat.keyState[vk] |= 0x80;
        if (sided) plat.keyState[sided] |= 0x80;
        // Only a fresh press flips the toggle; otherwise auto-repeat would switch the lock on and
        // off while the key is held.
        if (key_IsLock(vk) && !wasDown) plat.keyState[vk] ^= 0x01;
        // A fresh Alt press sets this, an Alt repeat keeps it and a press of another key clears
        // it. Releases leave it alone, so plat_DefWindowProc can still read it when Alt comes up.
        plat.altAlone = vk == VK_MENU ? !wasDown || plat.altAlone : false;
    } else {
        plat.keyState[vk] &= static_cast<uint8_t>(~0x80);
        if (sided) plat.keyState[sided] &= static_cast<uint8_t>(~0x80);
    }
    // When Alt itself is released its bit is already cleared above, so the second test makes that
    // release still count as an Alt key and go out as WM_SYSKEYUP.
    const bool alt = (plat.keyState[VK_MENU] & 0x80) != 0 || (vk == VK_MENU && !down);
    const bool ctrl = (plat.keyState[VK_CONTROL] & 0x80) != 0;
    // Ctrl together with Alt gives ordinary key messages, while F10 is a system key even on its
    // own. Alt+F4 thus arrives as WM_SYSKEYDOWN with the Alt bit set in lParam.
    const bool sys = (alt && !ctrl) || vk == VK_F10;
    // The low word is a repeat count, always 1 because each repeat is its own message; the scan
    // code sits in bits 16 to 23.
    uint32_t lParam = 1u | (static_cast<uint32_t>(scan) << 16);
    if (extended) lParam |= KEY_LPARAM_EXTENDED;
    if (alt && !ctrl) lParam |= KEY_LPARAM_ALTDOWN;
    if (down) {
        if (wasDown) lParam |= KEY_LPARAM_WASDOWN;
    } else {
        lParam |= KEY_LPARAM_WASDOWN | KEY_LPARAM_RELEASED;
    }
    if (window == nullptr) return;  // the state changes even with no window to tell
    uint32_t message = down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
    queue_Push(window, message, vk, static_cast<PlatLParam>(lParam));
    if (!down) return;
    // These keys give no text input of their own; their characters are made up.
    uint8_t ch = 0;
    switch (vk) {
        case VK_BACK:
            ch = 8;
            break;
        case VK_TAB:
            ch = 9;
            break;
        case VK_RETURN:
            ch = 13;
            break;
        case VK_ESCAPE:
            ch = 27;
            break;
        default:
            break;
    }
    // Queued right after the key's own message, so one press can take two slots;
    // plat_SendKeyInputs counts on that limit.
    if (ch != 0) queue_Push(window, sys ? WM_SYSCHAR : WM_CHAR, ch, static_cast<PlatLParam>(lParam));
}

void event_Window(const SDL_WindowEvent& ev) {
    PlatWindow* window = window_FromId(ev.windowID);
    if (window == nullptr) return;
    switch (ev.event) {
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            // The application is told before the window on gaining focus and after it on losing
            // focus; the keyboard focus message comes last both times.
            queue_Push(window, WM_ACTIVATEAPP, 1, 0);
            queue_Push(window, WM_ACTIVATE, WA_ACTIVE, 0);
            queue_Push(window, WM_SETFOCUS, 0, 0);
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            queue_Push(window, WM_ACTIVATE, WA_INACTIVE, 0);
            queue_Push(window, WM_ACTIVATEAPP, 0, 0);
            queue_Push(window, WM_KILLFOCUS, 0, 0);
            break;
        case SDL_WINDOWEVENT_MINIMIZED:
            queue_Push(window, WM_SIZE, SIZE_MINIMIZED, 0);
            break;
        case SDL_WINDOWEVENT_RESTORED: {
            int w = 0, h = 0;
            // The restore event carries no size, so the current one is asked for.
            SDL_GetWindowSize(window->sdl, &w, &h);
            queue_Push(window, WM_SIZE, SIZE_RESTORED, lparam_Point(w, h));
            break;
        }
        case SDL_WINDOWEVENT_SHOWN:
            queue_Push(window, WM_SHOWWINDOW, 1, 0);
            break;
        case SDL_WINDOWEVENT_HIDDEN:
            queue_Push(window, WM_SHOWWINDOW, 0, 0);
            break;
        case SDL_WINDOWEVENT_CLOSE:
            queue_Push(window, WM_CLOSE, 0, 0);
            break;
        default:
            break;
    }
}

void event_MouseButton(const SDL_MouseButtonEvent& ev) {
    PlatWindow* window = window_Current();
    if (window == nullptr) return;
    uint32_t bit, downMsg;
    switch (ev.button) {
        case SDL_BUTTON_LEFT:
            bit = MK_LBUTTON, downMsg = WM_LBUTTONDOWN;
            break;
        case SDL_BUTTON_RIGHT:
            bit = MK_RBUTTON, downMsg = WM_RBUTTONDOWN;
            break;
        case SDL_BUTTON_MIDDLE:
            bit = MK_MBUTTON, downMsg = WM_MBUTTONDOWN;
            break;
        // Other buttons change neither the held set nor the queue.
        default:
            return;
    }
    // The held set is updated before mouse_KeyWord reads it, so a press message includes its own
    // button and a release message does not.
    const bool down = ev.state == SDL_PRESSED;
    if (down) {
        plat.mouseButtons |= bit;
    } else {
        plat.mouseButtons &= ~bit;
    }
    // Relies on each button's release message having the number right after its press message.
    queue_Push(window, down ? downMsg : downMsg + 1, mouse_KeyWord(), lparam_Point(ev.x, ev.y));
}

void event_Wheel(const SDL_MouseWheelEvent& ev) {
    PlatWindow* window = window_Current();
    if (window == nullptr) return;
    // The precise value keeps fractions of a notch from smooth wheels and touchpads; when it is
    // zero the whole-notch count is used.
    const float notches = ev.preciseY != 0.0f ? ev.preciseY : static_cast<float>(ev.y);
    long delta = std::lround(notches * WHEEL_DELTA);
    // SDL reports the scroll direction as the system reversed it; negating gives back the wheel's
    // own direction.
    if (ev.direction == SDL_MOUSEWHEEL_FLIPPED) delta = -delta;
    // The delta has to fit a signed 16-bit half of wParam.
    if (delta > 32767) delta = 32767;
    if (delta < -32768) delta = -32768;
    if (delta == 0) return;
    int wx = 0, wy = 0;
    // Wheel messages carry desktop coordinates, unlike the other mouse messages, which are
    // relative to the client area, so the window's position is added.
    SDL_GetWindowPosition(window->sdl, &wx, &wy);
    // Going through uint16_t keeps the sign bits inside the high half: -120 becomes 0xFF88 there
    // and leaves the button bits below untouched.
    const uint32_t wParam = (static_cast<uint32_t>(static_cast<uint16_t>(delta)) << 16) | mouse_KeyWord();
    queue_Push(window, WM_MOUSEWHEEL, wParam, lparam_Point(wx + ev.mouseX, wy + ev.mouseY));
}

void event_Text(const SDL_TextInputEvent& ev) {
    PlatWindow* window = window_Current();
    if (window == nullptr) return;
    // SDL's text array is 32 bytes long, so the codes of one event stay within kMessagesPerEvent.
    uint8_t codes[sizeof(ev.text)];
    const int n = plat_TextTo8Bit(ev.text, codes, static_cast<int>(sizeof(codes)));
    const bool alt = (plat.keyState[VK_MENU] & 0x80) != 0;
    const bool ctrl = (plat.keyState[VK_CONTROL] & 0x80) != 0;
    for (int i = 0; i < n; ++i) queue_Push(window, alt && !ctrl ? WM_SYSCHAR : WM_CHAR, codes[i], 1);
}

void event_Translate(const SDL_Event& ev) {
    // The ids of posted events are only known at run time, so they are compared here rather than
    // in the switch below.
    const uint32_t postEvent = s_postEvent.load(std::memory_order_relaxed);
    if (postEvent != 0 && ev.type == postEvent) {
        // Window id 0 marks a thread message such as WM_QUIT, which is delivered without a window.
        PlatWindow* window = ev.user.windowID == 0 ? nullptr : window_FromId(ev.user.windowID);
        if (ev.user.windowID != 0 && window == nullptr) return;  // its window is gone
        queue_Push(window, static_cast<uint32_t>(ev.user.code), reinterpret_cast<PlatWParam>(ev.user.data1),
                   reinterpret_cast<PlatLParam>(ev.user.data2));
        return;
    }
    if (postEvent != 0 && ev.type == postEvent + 1) {
        if (plat.queued >= kQueueSize) return;
        // The null window and WM_USER only fill the fields, but a filtered plat_PeekMessage sees a
        // posted call as WM_USER.
        plat.queue[plat.queued++] =
            PlatMsg{nullptr, WM_USER, 0, 0, std::bit_cast<PlatCallFn>(ev.user.data1), ev.user.data2};
        return;
    }
    switch (ev.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            // Taken from keyState, so a Num Lock press earlier in the event order already counts
            // for this key.
            const bool numLock = (plat.keyState[VK_NUMLOCK] & 0x01) != 0;
            const PlatKeyCode code = plat_KeyFromScancode(ev.key.keysym.scancode, numLock);
            // Real keys pass scan code 0; only plat_SendKeyInputs supplies one.
            key_Emit(window_Current(), code.vk, 0, code.extended, ev.type == SDL_KEYDOWN, ev.key.repeat != 0);
            break;
        }
        case SDL_TEXTINPUT:
            event_Text(ev.text);
            break;
        case SDL_MOUSEMOTION:
            if (PlatWindow* window = window_Current()) {
                queue_Push(window, WM_MOUSEMOVE, mouse_KeyWord(), lparam_Point(ev.motion.x, ev.motion.y));
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            event_MouseButton(ev.button);
            break;
        case SDL_MOUSEWHEEL:
            event_Wheel(ev.wheel);
            break;
        case SDL_WINDOWEVENT:
            event_Window(ev.window);
            break;
        default:
            break;
    }
}

// Moves what SDL holds into the message queue, in order, while there is room.
void queue_Fill() {
    if (plat.initCount == 0) return;
    // The exchange reads and clears in one step, so a signal landing at this moment is kept for
    // the next fill instead of being lost.
    if (s_closeSignals.exchange(0, std::memory_order_relaxed) != 0) {
        if (PlatWindow* window = window_Current()) queue_Push(window, WM_CLOSE, 0, 0);
    }
    // SDL_PeepEvents does not gather new input by itself, so the pump has to come first.
    SDL_PumpEvents();
    SDL_Event ev;
    // With 1024 slots and 32 held back, pulling stops once more than 992 messages are waiting.
    // What is left stays in SDL's queue, in order, for a later fill.
    while (plat.queued <= kQueueSize - kMessagesPerEvent &&
           SDL_PeepEvents(&ev, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1) {
        event_Translate(ev);
    }
}

bool env_Set(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && value[0] != '\0';
}

// Unset, empty and "0" all mean no; any other value means yes.
bool env_Headless() {
    const char* value = std::getenv("KESTREL_HEADLESS");
    return value != nullptr && value[0] != '\0' && std::strcmp(value, "0") != 0;
}

bool video_Try(const char* driver) {
    // The hint must be set before the video subsystem starts. A failed try leaves it set, and the
    // next try overwrites it.
    if (driver != nullptr) SDL_SetHint(SDL_HINT_VIDEODRIVER, driver);
    return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
}

// The driver the user names is the one used. Otherwise only the displays the
// environment names are tried, so no probe of an absent one prints its own
// complaints, and without any the window is made off screen.
bool video_Open() {
    // There is no fallback here: if the named driver fails, plat_Init fails too.
    if (env_Set("SDL_VIDEODRIVER")) return video_Try(nullptr);
    if (env_Set("DISPLAY") && video_Try("x11")) return true;
    // A Wayland client normally finds its socket in XDG_RUNTIME_DIR, so without that variable the
    // attempt is skipped.
    if (env_Set("WAYLAND_DISPLAY") && env_Set("XDG_RUNTIME_DIR") && video_Try("wayland")) return true;
    if (!video_Try("offscreen")) return false;
    // KESTREL_HEADLESS does not pick the driver; here it only silences the notice, since the user
    // asked to run without a display.
    plat.headlessFallback = !env_Headless();
    return true;
}

}  // namespace

int plat_Init() {
    if (plat.initCount > 0) {
        ++plat.initCount;
        return 0;
    }
    // Must come before SDL_Init, or SDL would install its own SIGINT and SIGTERM handlers.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // Keeps a fullscreen window up when it loses focus.
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    plat.headlessFallback = false;
    if (SDL_Init(SDL_INIT_EVENTS) != 0 || !video_Open()) {
        std::fprintf(stderr, "kestrel: cannot open the display: %s\n", SDL_GetError());
        SDL_Quit();
        return -1;
    }
    // Two ids in a row: the first for posted messages, the next for posted calls.
    const uint32_t first = SDL_RegisterEvents(2);
    if (first == static_cast<uint32_t>(-1)) {
        std::fprintf(stderr, "kestrel: no user events left: %s\n", SDL_GetError());
        SDL_Quit();
        return -1;
    }
    // Every key starts as released; only the lock toggles are taken over from SDL.
    std::memset(plat.keyState, 0, sizeof(plat.keyState));
    const SDL_Keymod mods = SDL_GetModState();
    if (mods & KMOD_CAPS) plat.keyState[VK_CAPITAL] = 0x01;
    if (mods & KMOD_NUM) plat.keyState[VK_NUMLOCK] = 0x01;
    if (mods & KMOD_SCROLL) plat.keyState[VK_SCROLL] = 0x01;
    plat.queued = 0;
    plat.mouseButtons = 0;
    plat.altAlone = false;
    plat.cursorCounter = 0;
    s_closeSignals.store(0, std::memory_order_relaxed);
    // A non-zero id is what lets plat_PostMessage and plat_PostCall accept work; until then they
    // return 0.
    s_postEvent.store(first, std::memory_order_relaxed);
    struct sigaction sa {};
    sa.sa_handler = plat_OnSignal;
    sigemptyset(&sa.sa_mask);
    // Installed last, so the failure paths above have no handlers to put back.
    sigaction(SIGINT, &sa, &plat.oldInt);
    sigaction(SIGTERM, &sa, &plat.oldTerm);
    plat.initCount = 1;
    return 0;
}

void plat_Quit() {
    if (plat.initCount == 0 || --plat.initCount > 0) return;
    sigaction(SIGINT, &plat.oldInt, nullptr);
    sigaction(SIGTERM, &plat.oldTerm, nullptr);
    // A window still open is closed without WM_DESTROY; a program that needs that message must
    // call plat_DestroyWindow first.
    if (plat.window.live) {
        SDL_DestroyWindow(plat.window.sdl);
        plat.window = PlatWindow{};
    }
    s_postEvent.store(0, std::memory_order_relaxed);
    plat.queued = 0;
    SDL_Quit();
}

namespace {

PlatWindow* window_Create(const PlatWindowDesc& desc, uint32_t flags) {
    // Null before plat_Init and also while a window is open, since there is only one slot.
    if (plat.initCount == 0 || plat.window.live) return nullptr;
    flags |= SDL_WINDOW_SHOWN;
    // Covers the desktop at its current resolution instead of switching the display mode.
    if (desc.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    SDL_Window* sdl = SDL_CreateWindow(desc.title != nullptr ? desc.title : "", desc.x, desc.y,
                                       desc.clientWidth, desc.clientHeight, flags);
    if (sdl == nullptr) {
        std::fprintf(stderr, "kestrel: cannot create the window: %s\n", SDL_GetError());
        return nullptr;
    }
    plat.window = PlatWindow{sdl, SDL_GetWindowID(sdl), desc.proc, true, false};
    // Lets SDL send the text events that event_Text turns into character messages.
    SDL_StartTextInput();
    if (plat.headlessFallback && !plat.headlessSaid) {
        plat.headlessSaid = true;
        std::fputs("no display: running headless; Ctrl-C ends it\n", stderr);
    }
    return &plat.window;
}

}  // namespace

PlatWindow* plat_CreateWindow(const PlatWindowDesc& desc) { return window_Create(desc, 0); }

// SDL reads these attributes when it creates the window, so they must be set before window_Create.
PlatWindow* plat_CreateWindowGL(const PlatWindowDesc& desc) {
    // The device draws into framebuffer objects and only blits to the
    // window, so the window's own buffer needs colour, no depth.
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    return window_Create(desc, SDL_WINDOW_OPENGL);
}

SDL_Window* plat_SdlWindow(PlatWindow* window) {
    return window != nullptr && window->live ? window->sdl : nullptr;
}

void plat_DestroyWindow(PlatWindow* window) {
    if (window == nullptr || !window->live || window->destroying) return;
    window->destroying = true;
    // The procedure runs while the window is still live, so it can use the SDL window for its last
    // cleanup.
    if (window->proc != nullptr) window->proc(window, WM_DESTROY, 0, 0);
    SDL_DestroyWindow(window->sdl);
    window->live = false;
    window->destroying = false;
    window->sdl = nullptr;
    // Walks backwards because queue_Drop shifts later entries down, which would make a forward
    // walk skip one. Messages without a window, such as WM_QUIT, stay queued.
    for (int i = plat.queued - 1; i >= 0; --i) {
        if (plat.queue[i].window == window) queue_Drop(i);
    }
}

int plat_IsWindow(const PlatWindow* window) { return window != nullptr && window->live ? 1 : 0; }

void plat_GetDesktopSize(int* width, int* height) {
    SDL_DisplayMode mode{};
    // Before plat_Init, or when SDL cannot tell, the answer is 640 by 480.
    if (plat.initCount == 0 || SDL_GetDesktopDisplayMode(0, &mode) != 0) {
        mode.w = 640;
        mode.h = 480;
    }
    *width = mode.w;
    *height = mode.h;
}

void plat_GetClientSize(const PlatWindow* window, int* width, int* height) {
    *width = 0;
    *height = 0;
    if (plat_IsWindow(window)) SDL_GetWindowSize(window->sdl, width, height);
}

void plat_SetWindowMode(PlatWindow* window, int clientWidth, int clientHeight, int fullscreen) {
    if (!plat_IsWindow(window)) return;
    // Fullscreen is switched first, so on leaving it the new size applies to a window that is
    // already back in windowed mode.
    SDL_SetWindowFullscreen(window->sdl, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    SDL_SetWindowSize(window->sdl, clientWidth, clientHeight);
}

void plat_RaiseWindow(PlatWindow* window) {
    if (plat_IsWindow(window)) SDL_RaiseWindow(window->sdl);
}

// Runs the procedure at once on the calling thread, ahead of everything still queued, and returns
// its result. Without a live window or a procedure the result is 0.
PlatResult plat_SendMessage(PlatWindow* window, uint32_t message, PlatWParam wParam, PlatLParam lParam) {
    if (!plat_IsWindow(window) || window->proc == nullptr) return 0;
    return window->proc(window, message, wParam, lParam);
}

PlatResult plat_DefWindowProc(PlatWindow* window, uint32_t message, PlatWParam wParam, PlatLParam lParam) {
    if (!plat_IsWindow(window)) return 0;
    switch (message) {
        case WM_SYSKEYDOWN:
            if (wParam == VK_F4 && (static_cast<uint32_t>(lParam) & KEY_LPARAM_ALTDOWN) != 0) {
                // Closing goes through the procedure step by step: Alt+F4 sends SC_CLOSE, that
                // sends WM_CLOSE, and only a WM_CLOSE passed back here destroys the window. The
                // procedure can stop it at either step by not passing the message on.
                plat_SendMessage(window, WM_SYSCOMMAND, SC_CLOSE, 0);
            }
            return 0;
        case WM_SYSKEYUP:
            // Alt pressed and released with no other key between asks for the menu; the flag is
            // cleared first so one tap asks once.
            if (wParam == VK_MENU && plat.altAlone) {
                plat.altAlone = false;
                plat_SendMessage(window, WM_SYSCOMMAND, SC_KEYMENU, 0);
            }
            return 0;
        case WM_SYSCOMMAND:
            // The low four bits of a system command are not part of its number, so 0xF063 is
            // handled as 0xF060.
            switch (wParam & 0xFFF0) {
                case SC_CLOSE:
                    plat_SendMessage(window, WM_CLOSE, 0, 0);
                    break;
                case SC_MINIMIZE:
                    SDL_MinimizeWindow(window->sdl);
                    break;
                case SC_RESTORE:
                    SDL_RestoreWindow(window->sdl);
                    break;
                default:
                    break;
            }
            return 0;
        case WM_CLOSE:
            plat_DestroyWindow(window);
            return 0;
        default:
            return 0;
    }
}

int plat_PostMessage(PlatWindow* window, uint32_t message, PlatWParam wParam, PlatLParam lParam) {
    const uint32_t postEvent = s_postEvent.load(std::memory_order_relaxed);
    if (postEvent == 0) return 0;
    SDL_Event ev{};
    ev.type = postEvent;
    // The window travels as its id, not its pointer, so event_Translate can drop the message if
    // that window has closed by then.
    ev.user.windowID = window != nullptr ? window->id : 0;
    ev.user.code = static_cast<Sint32>(message);
    ev.user.data1 = reinterpret_cast<void*>(wParam);
    ev.user.data2 = reinterpret_cast<void*>(lParam);
    // SDL returns 0 when a filter refuses the event and a negative value on failure; only 1 means
    // queued.
    return SDL_PushEvent(&ev) == 1 ? 1 : 0;
}

int plat_PostCall(PlatCallFn fn, void* arg) {
    const uint32_t postEvent = s_postEvent.load(std::memory_order_relaxed);
    // A null function is refused because plat_DispatchMessage recognises a posted call by its
    // non-null pointer.
    if (postEvent == 0 || fn == nullptr) return 0;
    SDL_Event ev{};
    ev.type = postEvent + 1;
    ev.user.data1 = std::bit_cast<void*>(fn);
    ev.user.data2 = arg;
    return SDL_PushEvent(&ev) == 1 ? 1 : 0;
}

void plat_PostQuitMessage(int exitCode) {
    // Going through uint32_t keeps the code to 32 bits: -1 arrives as 0xFFFFFFFF, which a cast
    // back to int turns into -1 again.
    plat_PostMessage(nullptr, WM_QUIT, static_cast<PlatWParam>(static_cast<uint32_t>(exitCode)), 0);
}

int plat_PeekMessage(PlatMsg* out, uint32_t filterMin, uint32_t filterMax, int remove) {
    queue_Fill();
    const bool any = filterMin == 0 && filterMax == 0;
    for (int i = 0; i < plat.queued; ++i) {
        const uint32_t m = plat.queue[i].message;
        // Messages outside the range are passed over and keep their place and order.
        if (!any && (m < filterMin || m > filterMax)) continue;
        *out = plat.queue[i];
        if (remove) queue_Drop(i);
        return 1;
    }
    return 0;
}

int plat_GetMessage(PlatMsg* out) {
    for (;;) {
        if (plat_PeekMessage(out, 0, 0, 1)) return out->message == WM_QUIT ? 0 : 1;
        // With the platform down nothing can arrive, so WM_QUIT is made up to end the caller's
        // loop instead of waiting for ever.
        if (plat.initCount == 0) {
            *out = PlatMsg{nullptr, WM_QUIT, 0, 0, nullptr, nullptr};
            return 0;
        }
        // The null argument leaves the event in SDL's queue for the next peek. The 10 ms limit is
        // there because a signal only raises s_closeSignals, which SDL does not watch.
        SDL_WaitEventTimeout(nullptr, 10);
    }
}

PlatResult plat_DispatchMessage(const PlatMsg& msg) {
    if (msg.call != nullptr) {
        msg.call(msg.callArg);
        return 0;
    }
    return plat_SendMessage(msg.window, msg.message, msg.wParam, msg.lParam);
}

int plat_IsHeadless() {
    if (env_Headless()) return 1;
    // Once video is up the driver in use decides; before that the display variables have to do.
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0) {
        const char* driver = SDL_GetCurrentVideoDriver();
        return driver == nullptr || std::strcmp(driver, "offscreen") == 0 ||
               std::strcmp(driver, "dummy") == 0;
    }
    return std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr;
}

void plat_SetHeadlessBoxSink(PlatBoxSink sink) { plat.boxSink = sink; }

void plat_PrintBox(const char* caption, const char* text) {
    if (caption == nullptr) caption = "";
    if (text == nullptr) text = "";
    const bool lines = std::strpbrk(text, "\r\n") != nullptr;
    if (caption[0] != '\0') std::fprintf(stderr, "%s:%s", caption, lines ? "\n" : " ");
    // One line of stderr for each line of the text, whatever its line ends.
    char last = '\n';
    for (const char* p = text; *p != '\0'; ++p) {
        // The \r of a \r\n pair is skipped and a lone \r becomes a newline, so "a\r\nb\rc" prints
        // as three lines.
        if (*p == '\r' && p[1] == '\n') continue;
        last = *p == '\r' ? '\n' : *p;
        std::fputc(last, stderr);
    }
    // Adds the closing newline unless the text ended with one; an empty text still ends its line.
    if (last != '\n' || text[0] == '\0') std::fputc('\n', stderr);
}

int plat_MessageBox(PlatWindow* window, const char* text, const char* caption, uint32_t type) {
    if (text == nullptr) text = "";
    if (caption == nullptr) caption = "";
    SDL_MessageBoxButtonData buttons[2];
    int count = 0;
    // The low four bits choose the buttons, the next four the icon.
    switch (type & 0x0F) {
        case MB_OKCANCEL:
            buttons[count++] = {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, IDOK, "OK"};
            buttons[count++] = {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, IDCANCEL, "Cancel"};
            break;
        case MB_YESNO:
            buttons[count++] = {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, IDYES, "Yes"};
            buttons[count++] = {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, IDNO, "No"};
            break;
        default:
            // A lone OK button answers to both Return and Escape.
            buttons[count++] = {
                SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, IDOK,
                "OK"};
            break;
    }
    if (!plat_IsHeadless()) {
        SDL_MessageBoxData data{};
        data.flags = (type & 0xF0) == MB_ICONERROR ? SDL_MESSAGEBOX_ERROR : SDL_MESSAGEBOX_INFORMATION;
        data.window = plat_IsWindow(window) ? window->sdl : nullptr;
        data.title = caption;
        data.message = text;
        data.numbuttons = count;
        data.buttons = buttons;
        int pressed = 0;
        // A box that fails to show, or is closed without a button being chosen, falls through to
        // the headless path and gets the first button's answer.
        if (SDL_ShowMessageBox(&data, &pressed) == 0 && pressed > 0) return pressed;
    }
    plat_PrintBox(caption, text);
    if (plat.boxSink != nullptr) plat.boxSink(caption, text);
    return buttons[0].buttonid;
}

int plat_ShowCursor(int show) {
    // Hides and shows add up: after two hides the counter is -2, and it takes two shows to bring
    // the cursor back.
    plat.cursorCounter += show ? 1 : -1;
    if (plat.initCount > 0) SDL_ShowCursor(plat.cursorCounter >= 0 ? SDL_ENABLE : SDL_DISABLE);
    return plat.cursorCounter;
}

void plat_SetCursorClientPos(PlatWindow* window, int x, int y) {
    if (plat_IsWindow(window)) SDL_WarpMouseInWindow(window->sdl, x, y);
}

void plat_ClipCursor(PlatWindow* window, const PlatRect* clientRect) {
    if (!plat_IsWindow(window)) return;
    if (clientRect == nullptr) {
        SDL_SetWindowMouseRect(window->sdl, nullptr);
        return;
    }
    // SDL wants a width and height: left 10 and right 110 give a width of 100.
    const SDL_Rect rect{clientRect->left, clientRect->top, clientRect->right - clientRect->left,
                        clientRect->bottom - clientRect->top};
    SDL_SetWindowMouseRect(window->sdl, &rect);
}

int plat_GetKeyboardState(uint8_t state[256]) {
    std::memcpy(state, plat.keyState, sizeof(plat.keyState));
    return 1;
}

int plat_SendKeyInputs(const PlatKeyInput* inputs, int count) {
    PlatWindow* window = window_Current();
    if (inputs == nullptr) return 0;
    int sent = 0;
    // One press can queue a key message and a character, so the loop goes on only while at least
    // two slots are free.
    for (int i = 0; i < count && plat.queued < kQueueSize - 1; ++i, ++sent) {
        const bool up = (inputs[i].flags & PLAT_KEYINPUT_KEYUP) != 0;
        // Goes straight into the message array, ahead of events still inside SDL, and changes
        // keyState at once. The extended flag is false, so Ctrl and Alt count as the left-hand
        // keys.
        key_Emit(window, inputs[i].vk, static_cast<uint8_t>(inputs[i].scanCode), false, !up, false);
    }
    return sent;
}
