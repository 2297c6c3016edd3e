/*
 * Keeps one process-wide table of window callbacks in which every entry can be called, since a
 * default stands in wherever the installed host has none.
 */
#include "platform/gfx8/gfx8.h"

namespace gfx8 {

namespace {

void default_Open(WindowHandle) {}
void default_Close() {}
bool default_IsWindow(WindowHandle window) { return window != nullptr; }
void default_FitWindow(WindowHandle, uint32_t, uint32_t, bool) {}

constexpr WindowHost kDefaultHost{default_Open, default_Close, default_IsWindow, default_FitWindow};

// Process lifetime: the host the program installed.
WindowHost g_host = kDefaultHost;

}  // namespace

void gfx8_SetWindowHost(const WindowHost* host) {
    // Starting again from the defaults keeps entries of an earlier host from lingering where the
    // new one is null.
    g_host = kDefaultHost;
    if (host == nullptr) return;
    if (host->open) g_host.open = host->open;
    if (host->close) g_host.close = host->close;
    if (host->isWindow) g_host.isWindow = host->isWindow;
    if (host->fitWindow) g_host.fitWindow = host->fitWindow;
}

const WindowHost& gfx8_GetWindowHost() { return g_host; }

}  // namespace gfx8
