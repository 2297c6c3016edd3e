// Scripted SDL input for the tests: events pushed into SDL's queue exactly as
// the video driver would deliver them. Scancodes are SDL's.
#pragma once

#include <cstdint>

namespace inject {

void Key(int scancode, bool down, bool repeat = false);
void Press(int scancode);  // down, then up
void Text(const char* utf8);
void MouseMotion(int x, int y);
void MouseButton(int button, bool down, int x, int y);  // 1 left, 2 middle, 3 right
void Wheel(int notches, float precise);
void WindowEvent(int event);  // an SDL_WINDOWEVENT_* of the current window
void FocusLost();
void FocusGained();
void CloseWindow();
// The rectangle the cursor is confined to in the current window (x, y,
// width, height); false when it is not confined.
bool WindowMouseRect(int out[4]);

// Virtual controllers that SDL lists like plugged-in ones; each holds the
// joystick subsystem open until it is detached. Values reach readers at
// their next update.
constexpr int kMaxSticks = 4;
int AttachStick(const char* name, int axes, int buttons, int hats);  // a stick id, or -1
void StickAxis(int stick, int axis, int16_t value);
void StickButton(int stick, int button, bool down);
void StickHat(int stick, int hat, uint8_t value);  // SDL's hat bits
void DetachStick(int stick);
// Lets controllers be read while no window has the keyboard focus, as in
// offscreen runs.
void AllowBackgroundSticks(bool allow);

}  // namespace inject

// A few scancodes the tests use.
namespace sc {
constexpr int A = 4;
constexpr int J = 13;
constexpr int W = 26;
constexpr int Num1 = 30;
constexpr int Num9 = 38;
constexpr int LeftBracket = 47;
constexpr int RightBracket = 48;
constexpr int ScrollLock = 71;
constexpr int PageDown = 78;
constexpr int Return = 40;
constexpr int Escape = 41;
constexpr int Backspace = 42;
constexpr int Tab = 43;
constexpr int F4 = 61;
constexpr int Right = 79;
constexpr int Insert = 73;
constexpr int KpEnter = 88;
constexpr int Kp7 = 95;
constexpr int NumLock = 83;
constexpr int LCtrl = 224;
constexpr int LShift = 225;
constexpr int LAlt = 226;
constexpr int RCtrl = 228;
constexpr int RShift = 229;
constexpr int RAlt = 230;
}  // namespace sc
