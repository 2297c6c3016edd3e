// The one game window over SDL2: its procedure, the message queue that turns
// SDL events into the game's window messages, message boxes, the cursor and
// the keyboard state kept inside the program. Main thread only, except where
// a function says "any thread".
#pragma once

#include <cstdint>

#include "platform/window/plat_msg.h"

struct PlatWindow;
struct SDL_Window;

using PlatWParam = uintptr_t;
using PlatLParam = intptr_t;
using PlatResult = intptr_t;
using PlatWndProc = PlatResult (*)(PlatWindow* window, uint32_t message, PlatWParam wParam,
                                   PlatLParam lParam);

// Work handed to the main thread: the function runs there, with its argument,
// during the next pump. Only functions of this type, posted from inside the
// process through plat_PostCall, are ever run from the queue.
using PlatCallFn = void (*)(void* arg);

struct PlatMsg {
    PlatWindow* window;  // none for thread messages (WM_QUIT, posted calls)
    uint32_t message;
    PlatWParam wParam;
    PlatLParam lParam;
    PlatCallFn call;  // set only for a posted call
    void* callArg;
};

struct PlatWindowDesc {
    const char* title;
    int x, y;  // top-left corner of the client area on the desktop
    int clientWidth, clientHeight;
    int fullscreen;
    PlatWndProc proc;
};

struct PlatRect {
    int left, top, right, bottom;  // right and bottom exclusive
};

// A synthetic key press or release, as the system's input injection takes it.
struct PlatKeyInput {
    uint8_t vk;
    uint16_t scanCode;
    uint32_t flags;  // PLAT_KEYINPUT_KEYUP
    uint32_t time;
};
constexpr uint32_t PLAT_KEYINPUT_KEYUP = 0x0002;

// Video and events; installs the SIGINT and SIGTERM handlers that post
// WM_CLOSE to the window. 0 on success, -1 (with the reason on stderr).
int plat_Init();
void plat_Quit();

PlatWindow* plat_CreateWindow(const PlatWindowDesc& desc);
// The same window, made able to take an OpenGL context (the graphics
// device's window provider draws into it).
PlatWindow* plat_CreateWindowGL(const PlatWindowDesc& desc);
// The SDL window behind a window, for the graphics device's context.
SDL_Window* plat_SdlWindow(PlatWindow* window);
// Sends WM_DESTROY to the window's procedure, then closes the window.
void plat_DestroyWindow(PlatWindow* window);
int plat_IsWindow(const PlatWindow* window);
void plat_GetDesktopSize(int* width, int* height);
void plat_GetClientSize(const PlatWindow* window, int* width, int* height);
void plat_SetWindowMode(PlatWindow* window, int clientWidth, int clientHeight, int fullscreen);
void plat_RaiseWindow(PlatWindow* window);

PlatResult plat_SendMessage(PlatWindow* window, uint32_t message, PlatWParam wParam, PlatLParam lParam);
// What the system does with a message the procedure passes on: Alt+F4 and
// SC_CLOSE close the window, SC_MINIMIZE and SC_RESTORE minimise and restore
// it, WM_CLOSE destroys it; everything else is ignored with 0.
PlatResult plat_DefWindowProc(PlatWindow* window, uint32_t message, PlatWParam wParam, PlatLParam lParam);

// Any thread. 1 when queued, 0 when the queue cannot take it.
int plat_PostMessage(PlatWindow* window, uint32_t message, PlatWParam wParam, PlatLParam lParam);
int plat_PostCall(PlatCallFn fn, void* arg);
void plat_PostQuitMessage(int exitCode);

// Takes the first queued message whose id lies in [filterMin, filterMax]
// (0, 0: any) and, with remove set, removes it. 1 when a message was found.
int plat_PeekMessage(PlatMsg* out, uint32_t filterMin, uint32_t filterMax, int remove);
// Waits for the next message; 0 when it is WM_QUIT, else 1.
int plat_GetMessage(PlatMsg* out);
// A posted call runs; any other message goes to its window's procedure.
PlatResult plat_DispatchMessage(const PlatMsg& msg);

// Message boxes: a real box when there is a display; headless (no display, or
// KESTREL_HEADLESS=1) the text goes to stderr and to the sink, and the box
// answers at once with its first button.
int plat_MessageBox(PlatWindow* window, const char* text, const char* caption, uint32_t type);
int plat_IsHeadless();
using PlatBoxSink = void (*)(const char* caption, const char* text);
void plat_SetHeadlessBoxSink(PlatBoxSink sink);
// A box as stderr shows it: "caption: text", or the caption on a line of its
// own when the text has several lines; a box without a caption is its text.
void plat_PrintBox(const char* caption, const char* text);

// The cursor's display counter: shown while it is 0 or more. Returns the new
// counter.
int plat_ShowCursor(int show);
void plat_SetCursorClientPos(PlatWindow* window, int x, int y);
// Keeps the cursor inside a client rectangle; none releases it.
void plat_ClipCursor(PlatWindow* window, const PlatRect* clientRect);

// The 256-byte keyboard state: bit 7 while a key is held, bit 0 the toggle
// of the lock keys. The lock toggles are read from SDL once, at plat_Init,
// and from then on kept here; the system's lights are never set. 1 on success.
int plat_GetKeyboardState(uint8_t state[256]);
// Queues synthetic key presses and releases as if typed; returns how many
// were queued.
int plat_SendKeyInputs(const PlatKeyInput* inputs, int count);
