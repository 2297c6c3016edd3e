// The window-message vocabulary the game speaks: message ids, their word
// parameters and the virtual-key codes, with the values the game's code and
// data were written against. Nothing here depends on the platform below.
#pragma once

#include <cstdint>

// Messages.
constexpr uint32_t WM_NULL = 0x0000;
constexpr uint32_t WM_DESTROY = 0x0002;
constexpr uint32_t WM_SIZE = 0x0005;
constexpr uint32_t WM_ACTIVATE = 0x0006;
constexpr uint32_t WM_SETFOCUS = 0x0007;
constexpr uint32_t WM_KILLFOCUS = 0x0008;
constexpr uint32_t WM_PAINT = 0x000F;
constexpr uint32_t WM_CLOSE = 0x0010;
// In Win32 this is the message that ends the message loop; it belongs to the thread's queue and
// not to a window.
constexpr uint32_t WM_QUIT = 0x0012;
constexpr uint32_t WM_ERASEBKGND = 0x0014;
constexpr uint32_t WM_SHOWWINDOW = 0x0018;
constexpr uint32_t WM_ACTIVATEAPP = 0x001C;
// The NC messages are the mouse buttons outside the client area, on the title bar or border. In
// Win32 their position is in screen coordinates, while the client button messages use client
// coordinates.
constexpr uint32_t WM_NCLBUTTONDOWN = 0x00A1;
constexpr uint32_t WM_NCLBUTTONUP = 0x00A2;
constexpr uint32_t WM_NCRBUTTONDOWN = 0x00A4;
constexpr uint32_t WM_NCRBUTTONUP = 0x00A5;
constexpr uint32_t WM_NCMBUTTONDOWN = 0x00A7;
constexpr uint32_t WM_NCMBUTTONUP = 0x00A8;
constexpr uint32_t WM_KEYDOWN = 0x0100;
constexpr uint32_t WM_KEYUP = 0x0101;
constexpr uint32_t WM_CHAR = 0x0102;
// The SYS forms replace the plain key messages while Alt is held, and in Win32 for F10 as well, so
// code watching for a key in every state has to handle both.
constexpr uint32_t WM_SYSKEYDOWN = 0x0104;
constexpr uint32_t WM_SYSKEYUP = 0x0105;
constexpr uint32_t WM_SYSCHAR = 0x0106;
constexpr uint32_t WM_COMMAND = 0x0111;
constexpr uint32_t WM_SYSCOMMAND = 0x0112;
constexpr uint32_t WM_MOUSEMOVE = 0x0200;
constexpr uint32_t WM_LBUTTONDOWN = 0x0201;
constexpr uint32_t WM_LBUTTONUP = 0x0202;
// In Win32 a double click arrives as down, up, double-click, up: this message stands in for the
// second down.
constexpr uint32_t WM_LBUTTONDBLCLK = 0x0203;
constexpr uint32_t WM_RBUTTONDOWN = 0x0204;
constexpr uint32_t WM_RBUTTONUP = 0x0205;
constexpr uint32_t WM_RBUTTONDBLCLK = 0x0206;
constexpr uint32_t WM_MBUTTONDOWN = 0x0207;
constexpr uint32_t WM_MBUTTONUP = 0x0208;
constexpr uint32_t WM_MBUTTONDBLCLK = 0x0209;
constexpr uint32_t WM_MOUSEWHEEL = 0x020A;
constexpr uint32_t WM_CAPTURECHANGED = 0x0215;
// Win32 leaves ids from here up to 0x7FFF for a program's private messages.
constexpr uint32_t WM_USER = 0x0400;

// WM_ACTIVATE's low word.
constexpr uint32_t WA_INACTIVE = 0;
// Win32 also has the value 2, for activation by a mouse click, so test for activity by comparing
// with WA_INACTIVE.
constexpr uint32_t WA_ACTIVE = 1;

// WM_SIZE's wParam.
constexpr uint32_t SIZE_RESTORED = 0;
constexpr uint32_t SIZE_MINIMIZED = 1;

// WM_SYSCOMMAND's wParam (compared after & 0xFFF0).
constexpr uint32_t SC_MINIMIZE = 0xF020;
// The low four bits are used by the system itself, which is why the mask is needed: 0xF063 &
// 0xFFF0 gives 0xF060, this command.
constexpr uint32_t SC_CLOSE = 0xF060;
constexpr uint32_t SC_KEYMENU = 0xF100;
constexpr uint32_t SC_RESTORE = 0xF120;
constexpr uint32_t SC_SCREENSAVE = 0xF140;

// The button word of the mouse messages.
constexpr uint32_t MK_LBUTTON = 0x0001;
// These are separate bits and may be combined: left button with Shift held is 0x0001 | 0x0004 =
// 0x0005.
constexpr uint32_t MK_RBUTTON = 0x0002;
constexpr uint32_t MK_SHIFT = 0x0004;
constexpr uint32_t MK_CONTROL = 0x0008;
constexpr uint32_t MK_MBUTTON = 0x0010;

// One notch of the wheel.
constexpr int WHEEL_DELTA = 120;

// Bits of a key message's lParam.
constexpr uint32_t KEY_LPARAM_EXTENDED = 1u << 24;
constexpr uint32_t KEY_LPARAM_ALTDOWN = 1u << 29;
// Set on a key-down message, this bit means auto-repeat; a first press has it clear. A release
// carries it together with KEY_LPARAM_RELEASED.
constexpr uint32_t KEY_LPARAM_WASDOWN = 1u << 30;
// The unsigned literal matters: bit 31 is the sign bit of a 32-bit int.
constexpr uint32_t KEY_LPARAM_RELEASED = 1u << 31;

// Message boxes: buttons and answers.
constexpr uint32_t MB_OK = 0x0000;
constexpr uint32_t MB_OKCANCEL = 0x0001;
// The button set is a number in the low four bits and the icon one in the next four, so one of
// each is combined with |: MB_YESNO | MB_ICONWARNING is 0x0034.
constexpr uint32_t MB_YESNO = 0x0004;
constexpr uint32_t MB_ICONERROR = 0x0010;
// Contains the bit of MB_ICONERROR, so compare the icon after & 0x00F0 instead of testing single
// bits.
constexpr uint32_t MB_ICONWARNING = 0x0030;
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// Virtual-key codes.
constexpr uint8_t VK_LBUTTON = 0x01;
constexpr uint8_t VK_RBUTTON = 0x02;
constexpr uint8_t VK_MBUTTON = 0x04;
constexpr uint8_t VK_BACK = 0x08;
constexpr uint8_t VK_TAB = 0x09;
constexpr uint8_t VK_CLEAR = 0x0C;
constexpr uint8_t VK_RETURN = 0x0D;
// Either Shift key gives this code from plat_KeyFromScancode, which doesn't use the sided codes
// from VK_LSHIFT on.
constexpr uint8_t VK_SHIFT = 0x10;
constexpr uint8_t VK_CONTROL = 0x11;
constexpr uint8_t VK_MENU = 0x12;
constexpr uint8_t VK_PAUSE = 0x13;
constexpr uint8_t VK_CAPITAL = 0x14;
constexpr uint8_t VK_ESCAPE = 0x1B;
constexpr uint8_t VK_SPACE = 0x20;
constexpr uint8_t VK_PRIOR = 0x21;
constexpr uint8_t VK_NEXT = 0x22;
constexpr uint8_t VK_END = 0x23;
constexpr uint8_t VK_HOME = 0x24;
constexpr uint8_t VK_LEFT = 0x25;
constexpr uint8_t VK_UP = 0x26;
constexpr uint8_t VK_RIGHT = 0x27;
constexpr uint8_t VK_DOWN = 0x28;
constexpr uint8_t VK_SNAPSHOT = 0x2C;
constexpr uint8_t VK_INSERT = 0x2D;
// Virtual-key codes aren't characters: 0x2E is Delete here but the full stop in ASCII. Only digits
// and capital letters coincide, which is why they have no constants.
constexpr uint8_t VK_DELETE = 0x2E;
constexpr uint8_t VK_LWIN = 0x5B;
constexpr uint8_t VK_RWIN = 0x5C;
constexpr uint8_t VK_APPS = 0x5D;
// The keypad digits run on from here without a gap, up to 0x69 for 9; plat_KeyFromScancode adds
// the digit to this code.
constexpr uint8_t VK_NUMPAD0 = 0x60;
constexpr uint8_t VK_MULTIPLY = 0x6A;
constexpr uint8_t VK_ADD = 0x6B;
constexpr uint8_t VK_SUBTRACT = 0x6D;
constexpr uint8_t VK_DECIMAL = 0x6E;
constexpr uint8_t VK_DIVIDE = 0x6F;
constexpr uint8_t VK_F1 = 0x70;
constexpr uint8_t VK_F4 = 0x73;
constexpr uint8_t VK_F10 = 0x79;
constexpr uint8_t VK_F24 = 0x87;
constexpr uint8_t VK_NUMLOCK = 0x90;
constexpr uint8_t VK_SCROLL = 0x91;
constexpr uint8_t VK_LSHIFT = 0xA0;
constexpr uint8_t VK_RSHIFT = 0xA1;
constexpr uint8_t VK_LCONTROL = 0xA2;
constexpr uint8_t VK_RCONTROL = 0xA3;
constexpr uint8_t VK_LMENU = 0xA4;
constexpr uint8_t VK_RMENU = 0xA5;
constexpr uint8_t VK_OEM_1 = 0xBA;       // ;
constexpr uint8_t VK_OEM_PLUS = 0xBB;    // =
constexpr uint8_t VK_OEM_COMMA = 0xBC;   // ,
constexpr uint8_t VK_OEM_MINUS = 0xBD;   // -
constexpr uint8_t VK_OEM_PERIOD = 0xBE;  // .
constexpr uint8_t VK_OEM_2 = 0xBF;       // /
constexpr uint8_t VK_OEM_3 = 0xC0;       // `
constexpr uint8_t VK_OEM_4 = 0xDB;       // [
// Produced by two scancodes, the US backslash key and the non-US hash key.
constexpr uint8_t VK_OEM_5 = 0xDC;       // backslash
constexpr uint8_t VK_OEM_6 = 0xDD;       // ]
constexpr uint8_t VK_OEM_7 = 0xDE;       // '
constexpr uint8_t VK_OEM_102 = 0xE2;     // the extra key beside left Shift
