// Game controllers and their force feedback, in the terms the game's input
// code was written for: an input system that lists the attached controllers
// with an instance and a product identifier, devices read as eight axes
// (0..65535, centre 32768), four hats (hundredths of a degree clockwise from
// up, 0xFFFF centred) and 128 buttons (0x80 while down), and effects whose
// parameters use magnitudes 0..10000, Cartesian directions over the X and Y
// axes and durations in microseconds.
//
// Every operation goes through a backend table, so that the game talks to the
// SDL backend in the program and to the fake one in tests. Main thread only.
#pragma once

#include <cstdint>

// A 128-bit identifier in its usual four fields.
struct PlatGuid {
    uint32_t data1;
    uint16_t data2;
    uint16_t data3;
    uint8_t data4[8];
};

bool plat_GuidEqual(const PlatGuid& a, const PlatGuid& b);
// From 16 bytes as they lie in memory: the first three fields little-endian.
PlatGuid plat_GuidFromBytes(const uint8_t bytes[16]);

// Texts of a device are cut to 259 characters.
constexpr int PLATJOY_NAME_SIZE = 260;

// What enumeration reports of one attached controller.
struct PlatJoyInstance {
    PlatGuid guidInstance;  // unique for each device attached during the run
    PlatGuid guidProduct;   // the same for every device of one kind
    char name[PLATJOY_NAME_SIZE];
    char product[PLATJOY_NAME_SIZE];
};
// Returns nonzero to go on with the next device.
using PlatJoyEnumFn = int (*)(const PlatJoyInstance* instance, void* context);

// The axis slots of a reading, in this order.
enum PlatJoyAxis : uint32_t {
    PLATJOY_X,
    PLATJOY_Y,
    PLATJOY_Z,
    PLATJOY_RX,
    PLATJOY_RY,
    PLATJOY_RZ,
    PLATJOY_SLIDER0,
    PLATJOY_SLIDER1,
    PLATJOY_AXES
};
constexpr uint32_t PLATJOY_HATS = 4;
constexpr uint32_t PLATJOY_BUTTONS = 128;
constexpr uint32_t PLATJOY_HAT_CENTRED = 0xFFFF;
constexpr int32_t PLATJOY_AXIS_CENTRE = 0x8000;

struct PlatJoyCaps {
    uint32_t attached;       // 1 while the device is plugged in and answering
    uint32_t forceFeedback;  // 1 when effects can be played on it
    uint8_t axisPresent[PLATJOY_AXES];
    uint32_t hatCount;     // at most PLATJOY_HATS
    uint32_t buttonCount;  // at most PLATJOY_BUTTONS
};

// One reading. Axes the device lacks read centred, hats it lacks centred,
// buttons it lacks up.
struct PlatJoyReading {
    int32_t axis[PLATJOY_AXES];
    uint32_t pov[PLATJOY_HATS];
    uint8_t buttons[PLATJOY_BUTTONS];
};

enum class PlatJoyEffectType : uint32_t { Constant, Square, Sine };

constexpr uint32_t PLATJOY_INFINITE = 0xFFFFFFFF;  // a duration without end
constexpr uint32_t PLATJOY_NOMINAL_MAX = 10000;    // full magnitude, full gain

struct PlatJoyEnvelope {
    uint32_t attackLevel, attackTime;  // level at the start, microseconds to full magnitude
    uint32_t fadeLevel, fadeTime;      // level at the end, microseconds from it
};

struct PlatJoyPeriodic {
    uint32_t magnitude;
    int32_t offset;
    uint32_t phase;   // hundredths of a degree
    uint32_t period;  // microseconds
};

struct PlatJoyEffectParams {
    uint32_t duration;     // microseconds, or PLATJOY_INFINITE
    uint32_t gain;         // 0..10000
    int32_t direction[2];  // Cartesian x, y; only the ratio counts
    uint32_t hasEnvelope;
    PlatJoyEnvelope envelope;
    int32_t magnitude;  // constant force: -10000..10000
    PlatJoyPeriodic periodic;
};

// Which parameters a set changes; the others keep their values.
constexpr uint32_t PLATJOY_SET_DURATION = 0x00000001;
constexpr uint32_t PLATJOY_SET_DIRECTION = 0x00000040;
constexpr uint32_t PLATJOY_SET_ENVELOPE = 0x00000080;
constexpr uint32_t PLATJOY_SET_TYPESPECIFIC = 0x00000100;
constexpr uint32_t PLATJOY_SET_START = 0x20000000;  // and start the effect once
// A start that sends no parameters first.
constexpr uint32_t PLATJOY_START_NODOWNLOAD = 0x80000000;

struct PlatJoyDevice;
struct PlatJoyEffect;

struct PlatJoyBackend {
    const char* name;
    // Opens the input system; 0 on success. Balanced by close.
    int (*open)();
    void (*close)();
    void (*enumDevices)(PlatJoyEnumFn fn, void* context);  // attached game controllers only
    PlatJoyDevice* (*createDevice)(const PlatGuid* guidInstance);
    // Effects still alive on the device are cut loose: releasing them later
    // only frees them.
    void (*releaseDevice)(PlatJoyDevice* device);
    int (*getCaps)(PlatJoyDevice* device, PlatJoyCaps* caps);  // 0 on success
    // 0 acquired, 1 already acquired, -1 refused (the device is gone).
    int (*acquire)(PlatJoyDevice* device);
    // Gives the device up; its effects stop.
    void (*unacquire)(PlatJoyDevice* device);
    int (*poll)(PlatJoyDevice* device);                           // 0 on success
    int (*getState)(PlatJoyDevice* device, PlatJoyReading* out);  // 0 on success
    void (*setAutocenter)(PlatJoyDevice* device, int on);
    // None when the device cannot play that kind of effect.
    PlatJoyEffect* (*createEffect)(PlatJoyDevice* device, PlatJoyEffectType type,
                                   const PlatJoyEffectParams* params);
    void (*setEffect)(PlatJoyEffect* effect, const PlatJoyEffectParams* params, uint32_t setFlags);
    void (*startEffect)(PlatJoyEffect* effect, uint32_t iterations, uint32_t startFlags);
    void (*releaseEffect)(PlatJoyEffect* effect);
};

// The program's backend: SDL's joystick and haptic subsystems.
const PlatJoyBackend* plat_JoySdlBackend();

// Copies changed parameters from params into current, as a set does.
void plat_JoyMergeParams(PlatJoyEffectParams* current, const PlatJoyEffectParams* params, uint32_t setFlags);
