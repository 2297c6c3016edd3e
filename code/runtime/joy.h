// The joystick: the list of attached game controllers, the selected one, and
// its reading once a frame as one uniform state of eight axes, 128 buttons
// and the four directions of each of four hats. Force feedback plays its
// effects on the same devices. Main thread only.
#pragma once

#include <cstdint>

#include "platform/joystick/plat_joy.h"
#include "platform/window/plat_window.h"

// kind: controllers come from the input system only (the older multimedia
// joystick calls are not needed where SDL serves).
constexpr uint32_t JOY_KIND_INPUT = 1;
constexpr uint32_t JOY_KIND_MULTIMEDIA = 2;

// flags
constexpr uint32_t JOY_PRESENT = 0x01;  // attached and answering
constexpr uint32_t JOY_HAS_THROTTLE = 0x02;
constexpr uint32_t JOY_HAS_RUDDER = 0x04;
constexpr uint32_t JOY_HAS_HAT0 = 0x08;  // hat k: JOY_HAS_HAT0 << k
constexpr uint32_t JOY_FORCE_FEEDBACK = 0x80;

constexpr uint32_t JOY_HATS = 4;
constexpr uint32_t JOY_HAT_CENTRED = 0xFFFF;

// One enumerated controller, from the C runtime's allocator with its two
// texts behind it. Axes are raw, 0..65535 with the centre at 32768.
struct JoyDevice {
    JoyDevice* next;
    JoyDevice* prev;
    uint32_t kind;
    char* name;     // instance name: the first text behind the record
    char* product;  // product name: the second text behind the record
    PlatGuid guidInstance;
    PlatGuid guidProduct;
    int32_t winmmId;  // always -1: no multimedia joysticks
    uint32_t flags;
    int32_t x, y;
    int32_t throttle;  // slider 0
    int32_t rx, ry;
    int32_t rudder;  // rotation Z
    int32_t z;
    int32_t slider1;
    uint32_t pov[JOY_HATS];  // hundredths of a degree clockwise from up; JOY_HAT_CENTRED
    uint32_t buttons[4];     // bit i: button i down
    PlatJoyDevice* device;
    int32_t rudderOffset;  // always 0: no multimedia joysticks
};

// Capability bytes of JoyInfo, each 1 or 0: flag bit i is byte i.
enum JoyCap : uint32_t {
    JOYCAP_PRESENT,
    JOYCAP_THROTTLE,
    JOYCAP_RUDDER,
    JOYCAP_HAT0,
    JOYCAP_HAT1,
    JOYCAP_HAT2,
    JOYCAP_HAT3,
    JOYCAP_FORCE_FEEDBACK,
    JOYCAP_COUNT
};

// The selected device in brief, for the front end's controller options.
// Texts longer than 63 characters are cut.
struct JoyInfoBlock {
    uint8_t caps[JOYCAP_COUNT];
    char name[64];
    char product[64];
    PlatGuid guidInstance;
    PlatGuid guidProduct;
};

constexpr uint32_t JOY_STATE_WORDS = 5;
constexpr uint32_t JOY_STATE_BITS = JOY_STATE_WORDS * 32;
constexpr uint32_t JOY_HAT_BITS = 128;  // hat k: + 4k up, + 1 down, + 2 left, + 3 right

// The polled state. Axes 0 x, 1 y, 2 throttle, 3 rudder, 4 rx, 5 ry are
// scaled to -1023..1023 with a dead zone and stored as their low 16 bits
// (-1 is 0xFFFF); 6 z and 7 slider1 are the raw value's low 16 bits,
// sign-extended. Consumers set a latch bit when they have acted on a press;
// every poll clears each latch bit whose button is up.
struct JoyStateBlock {
    int32_t axis[8];
    uint32_t buttons[JOY_STATE_WORDS];
    uint32_t latch[JOY_STATE_WORDS];
};

// Process lifetime: the device list and what the module was given.
struct JoyGlobals {
    JoyDevice* deviceHead;
    JoyDevice* deviceTail;
    int32_t deviceCount;
    JoyDevice* selected;
    const PlatJoyBackend* input;    // the open input system, or none
    PlatJoyDevice* lastDevice;      // the device most recently created by joy_AddDevice
    const PlatJoyBackend* backend;  // what joy_Init opens; SDL unless a test chose another
    void* hInstance;
    PlatWindow* hWnd;
    int32_t initialised;
    uint32_t mode;  // set by joy_Init and joy_SetMode; nothing reads it
};
extern JoyGlobals joy_Globals;
// Process lifetime: the selected device in brief, filled when one is
// selected; the polled state, rewritten by every poll but its latch bits.
extern JoyInfoBlock JoyInfo;
extern JoyStateBlock JoyState;
// Releases the devices and the input system, then every word back to its
// value at program start: the backend joy_Init opens is SDL's again.
void joy_Reset();

// The input system joy_Init opens next; none goes back to SDL. Tests use it.
void joy_SetBackend(const PlatJoyBackend* backend);

// Opens the input system, lists the controllers and selects the first one
// present; 0. A second call releases everything first.
int32_t joy_Init(void* hInstance, PlatWindow* hWnd);
void joy_Release();
void joy_Poll();
void joy_SetMode(uint32_t value);

void joy_EnumDevices();
void joy_FreeDevices();
// kind JOY_KIND_INPUT only; none when the device cannot be made or stored.
JoyDevice* joy_AddDevice(uint32_t kind, const char* name, const char* product, const PlatGuid* guidInstance,
                         const PlatGuid* guidProduct, int32_t winmmId);
int32_t joy_EnumCallback(const PlatJoyInstance* instance, void* context);
void joy_ReadDevice(JoyDevice* d);
JoyDevice* joy_FindFirstPresent();
// The listed device with that instance identifier, or none.
JoyDevice* joy_FindDevice(const PlatGuid* guidInstance);
void joy_SelectDevice(JoyDevice* d);
void joy_ClearInput();
// Bits past JOY_STATE_BITS are ignored.
void joy_SetBit(uint32_t bit);
void joy_ClearBit(uint32_t bit);
void joy_PovToBits(uint32_t value, uint32_t firstBit);
// A raw axis value, 0..65535 centred at 32768, as -1023..1023 with a dead
// zone of 2048 each side of the centre.
int32_t joy_ScaleAxis(int32_t raw);
