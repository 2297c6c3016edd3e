// The host: where the game's devices draw. The graphics layer asks it once
// for the window its first device is made on, and it installs the executor
// for that window:
//   - an executor the program installed itself (tests) is left in place;
//   - a window made for OpenGL (plat_CreateWindowGL) gets the GL executor on
//     a context of that window, shown by Present;
//   - any other window, or none, gets the GL executor on EGL surfaceless
//     (drawn into framebuffer objects, nothing shown);
//   - without any GL, the null executor.
// The context on a window stops being used once the window is gone, so a
// window closed under a live device is never touched again.
#pragma once

#include <cstdint>
#include <vector>

struct PlatWindow;

namespace gfx8::gl {

class GlExecutor;

enum class HostMode : uint8_t { None, Chosen, Window, Surfaceless, Null };

// Opens the host for devices on this window (again only when the window
// changed); returns what it chose. Main thread.
HostMode gl_HostOpen(PlatWindow* window);
// Gives the executor and its context back; only when no device is left.
void gl_HostClose();
HostMode gl_HostMode();
// The GL executor the host made, or null.
GlExecutor* gl_HostExecutor();
const char* gl_HostModeName(HostMode mode);
// What the display shows of the host's window, 0xAARRGGBB top row first,
// read from the X server; false without a window or on other video drivers.
bool gl_HostReadScreen(std::vector<uint32_t>* argb, uint32_t* width, uint32_t* height);

// Installs this host for the graphics layer (gfx8_SetWindowHost): its devices open
// with gl_HostOpen and close with gl_HostClose, and the window layer tells
// windows apart and sizes them (not headless).
void gl_InstallHost();

}  // namespace gfx8::gl
