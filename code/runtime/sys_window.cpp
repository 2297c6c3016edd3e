/*
 * Creates the main window, pumps its queue and turns its messages into changes of input, focus and
 * activation state. sys_PumpMessages hands queued messages to the platform's dispatch, and
 * sys_WindowProc, once installed as the window class's procedure, routes them to the key, mouse
 * and force feedback code or to the default handling. SysMgr carries the shared state, including
 * the active flag that gates the timer callback.
 */
#include <cstdio>

#include "runtime/core_hooks.h"
#include "runtime/ffb.h"
#include "runtime/key_state.h"
#include "runtime/sys.h"
#include "runtime/sys_mouse.h"
#include "runtime/sys_timer.h"

// The client size the window is made with; the display mode changes it later.
constexpr int kClientWidth = 640;
constexpr int kClientHeight = 480;

int sys_CreateWindow(void* hInstance, int) {
    char title[256] = "";
    // Both texts are needed; if either is missing the title stays empty.
    if (SysMgr.titleText != nullptr && SysMgr.versionText != nullptr) {
        std::snprintf(title, sizeof(title), "%s %s", SysMgr.titleText, SysMgr.versionText);
    }
    int desktopWidth = 0, desktopHeight = 0;
    plat_GetDesktopSize(&desktopWidth, &desktopHeight);
    SysMgr.hInstance = hInstance;
    // The window is centred on the desktop: at 1920 by 1080 it is placed at 960 - 320 = 640 and
    // 540 - 240 = 300.
    const PlatWindowDesc desc{
        title,
        (desktopWidth >> 1) - kClientWidth / 2,
        (desktopHeight >> 1) - kClientHeight / 2,
        kClientWidth,
        kClientHeight,
        0,
        SysMgr.windowClass.proc,
    };
    // With a display the graphics device draws into the window itself;
    // headless, or where no OpenGL window can be had, it draws off screen.
    SysMgr.hWnd = plat_IsHeadless() ? nullptr : plat_CreateWindowGL(desc);
    if (SysMgr.hWnd == nullptr) SysMgr.hWnd = plat_CreateWindow(desc);
    if (SysMgr.hWnd == nullptr) return 0;
    plat_RaiseWindow(SysMgr.hWnd);
    return 1;
}

// Non-client messages carry a hit-test code where client ones carry the button word, so the word
// is rebuilt from the last one: 0x01 held and right (0x02) pressed gives 0x03. Their position is
// in screen coordinates, hence no position update.
static void mouse_NonClientButton(uint32_t bit, bool down, PlatLParam lParam, uint32_t message) {
    uint32_t buttons = MouseState.buttons;
    buttons = down ? (buttons | bit) : (buttons & ~bit);
    sys_DispatchMouse(buttons, lParam, message, 0);
}

PlatResult sys_WindowProc(PlatWindow* hWnd, uint32_t message, PlatWParam wParam, PlatLParam lParam) {
    // The hook sees each message first; a nonzero result becomes the answer and skips everything
    // below, the cleanup of WM_DESTROY included.
    if (SysMgr.messageHook != nullptr) {
        const int32_t handled = SysMgr.messageHook(hWnd, message, wParam, lParam);
        if (handled != 0) return handled;
    }
    switch (message) {
        case WM_DESTROY:
            // The timer is stopped and joined first: a fill must never run
            // on buffers that the sound shutdown (the hook) has released.
            sys_TimerStop();
            core_CallHook(core_Hooks.windowDestroyed);
            if (SysMgr.onDestroy != nullptr) SysMgr.onDestroy();
            SysMgr.windowDestroyed = 1;
            sys_FreeMouseHandlers();
            plat_PostQuitMessage(0);
            // Cleared last, so the hooks above still find the window handle.
            SysMgr.hWnd = nullptr;
            return 0;
        case WM_ACTIVATE:
            // The low word holds the activation state; the high word tells whether the window is
            // minimized and must be masked off.
            ffb_Pause((wParam & 0xFFFF) == WA_INACTIVE ? 1 : 0);
            return 0;
        case WM_SETFOCUS:
            // Keys are cleared on gaining and on losing focus, because a key released while
            // another window has the focus sends no key-up here and would seem held.
            key_ClearState();
            SysMgr.active.store(1);
            return 0;
        case WM_KILLFOCUS:
            key_ClearState();
            SysMgr.active.store(0);
            return 0;
        case WM_CLOSE:
            // Turned off before the window is destroyed, so that the deactivation this may cause
            // does not minimize it.
            sys_MinimizeOnDeactivate = 0;
            plat_DestroyWindow(hWnd);
            return 0;
        case WM_ERASEBKGND:
            // Nonzero reports the background as erased, which prevents a fill before the next
            // drawing.
            return 1;
        case WM_ACTIVATEAPP:
            if (wParam != 0) {
                plat_SendMessage(hWnd, WM_SYSCOMMAND, SC_RESTORE, 0);
                sys_AppActive = 1;
                if (core_Hooks.appActivated != nullptr) core_Hooks.appActivated(1);
            } else {
                if (sys_MinimizeOnDeactivate == 1) plat_SendMessage(hWnd, WM_SYSCOMMAND, SC_MINIMIZE, 0);
                sys_AppActive = 0;
                if (core_Hooks.appActivated != nullptr) core_Hooks.appActivated(0);
            }
            return 0;
        case WM_NCLBUTTONDOWN:
        case WM_NCLBUTTONUP:
            mouse_NonClientButton(0x01, message == WM_NCLBUTTONDOWN, lParam, message);
            // The default handling still runs, since dragging and the caption buttons depend on
            // it.
            return plat_DefWindowProc(hWnd, message, wParam, lParam);
        case WM_NCRBUTTONDOWN:
        case WM_NCRBUTTONUP:
            mouse_NonClientButton(0x02, message == WM_NCRBUTTONDOWN, lParam, message);
            return plat_DefWindowProc(hWnd, message, wParam, lParam);
        case WM_NCMBUTTONDOWN:
        case WM_NCMBUTTONUP:
            mouse_NonClientButton(0x10, message == WM_NCMBUTTONDOWN, lParam, message);
            return plat_DefWindowProc(hWnd, message, wParam, lParam);
        case WM_KEYDOWN:
            key_Down(static_cast<uint32_t>(wParam), static_cast<uint32_t>(lParam));
            return 0;
        case WM_KEYUP:
            key_Up(static_cast<uint32_t>(wParam), static_cast<uint32_t>(lParam));
            return 0;
        case WM_CHAR:
            key_Char(static_cast<uint8_t>(wParam));
            return 0;
        case WM_SYSKEYDOWN:
            key_Down(static_cast<uint32_t>(wParam), static_cast<uint32_t>(lParam));
            // Unlike plain keys, system keys are passed on as well, so the default handling still
            // sees Alt combinations.
            return plat_DefWindowProc(hWnd, message, wParam, lParam);
        case WM_SYSKEYUP:
            key_Up(static_cast<uint32_t>(wParam), static_cast<uint32_t>(lParam));
            return plat_DefWindowProc(hWnd, message, wParam, lParam);
        case WM_COMMAND:
            return 0;
        case WM_SYSCOMMAND: {
            // The system uses the low four bits of the command itself, so they are masked before
            // comparing: 0xF103 becomes 0xF100, SC_KEYMENU.
            const uint32_t command = static_cast<uint32_t>(wParam) & 0xFFF0;
            // Swallowed so that the Alt key does not enter the window's menu mode.
            if (command == SC_KEYMENU) return 0;
            if (command == SC_SCREENSAVE && SysMgr.blockScreenSaver) return 0;
            return plat_DefWindowProc(hWnd, message, wParam, lParam);
        }
        case WM_MOUSEMOVE:
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
        case WM_RBUTTONDOWN:
        case WM_RBUTTONUP:
        case WM_MBUTTONDOWN:
        case WM_MBUTTONUP:
            sys_DispatchMouse(static_cast<uint32_t>(wParam), lParam, message, 1);
            return 0;
        case WM_MOUSEWHEEL:
            // The wheel message gives its position in screen coordinates, so the stored client
            // position is left alone.
            sys_DispatchMouse(static_cast<uint32_t>(wParam), lParam, message, 0);
            return 0;
        case WM_CAPTURECHANGED:
            return 0;
        // Work from other threads arrives as typed calls that the pump runs;
        // a WM_USER word is never taken for a function.
        case WM_USER:
            return 0;
        default:
            return plat_DefWindowProc(hWnd, message, wParam, lParam);
    }
}

// Does not wait: it returns 0 once the queue is empty, or 1 at a quit message, leaving anything
// behind that unread.
int sys_PumpMessages() {
    PlatMsg msg;
    while (plat_PeekMessage(&msg, 0, 0, 1)) {
        // An entry with a typed call is never taken for a quit, whatever its message number; it
        // goes on to the dispatch.
        if (msg.message == WM_QUIT && msg.call == nullptr) return 1;
        plat_DispatchMessage(msg);
    }
    return 0;
}
