// A backend of controllers made in code, for tests: devices with readings the
// test sets, switches that make each step fail, and a log of every call that
// reaches a device or an effect.
#pragma once

#include "platform/joystick/plat_joy.h"

constexpr int JOYFAKE_DEVICES = 8;
constexpr int JOYFAKE_EFFECTS = 32;
constexpr int JOYFAKE_CALLS = 256;

struct JoyFakeDevice {
    int used;
    int listed;  // enumeration reports it
    PlatJoyInstance instance;
    PlatJoyCaps caps;
    PlatJoyReading reading;
    int failCreate, failCaps, failAcquire, failPoll, failState;
    uint32_t failEffects;  // bit (1 << type): that kind of effect cannot be made
    // What the device went through.
    int live;  // created and not yet released
    int acquired;
    int autocenter;  // the last value set, -1 before any
};

enum class JoyFakeOp {
    CreateDevice,
    ReleaseDevice,
    Acquire,
    Unacquire,
    Autocenter,
    CreateEffect,
    SetEffect,
    StartEffect,
    ReleaseEffect
};

struct JoyFakeCall {
    JoyFakeOp op;
    int device;  // slot in the device table
    int effect;  // slot in the effect table, -1 for device calls
    PlatJoyEffectType type;
    PlatJoyEffectParams params;  // as the call passed them
    uint32_t flags;              // set flags, or start flags
    uint32_t value;              // iterations of a start, the autocentre switch
};

struct JoyFakeEffect {
    int used;
    int device;
    PlatJoyEffectType type;
    PlatJoyEffectParams current;  // after every set so far
    int playing;
};

// Test lifetime: the whole fake, cleared by joyfake_Reset.
struct JoyFakeState {
    int openResult;  // what open returns
    int openCount;   // opens not yet closed
    JoyFakeDevice devices[JOYFAKE_DEVICES];
    JoyFakeEffect effects[JOYFAKE_EFFECTS];
    JoyFakeCall calls[JOYFAKE_CALLS];
    int callCount;
    int callsDropped;  // calls past the end of the log
};
extern JoyFakeState joyfake_State;

void joyfake_Reset();
// A listed, attached device with X and Y axes, 16 buttons, no hats and no
// force feedback, everything centred; its instance identifier is unique and
// its product identifier the same for all. None when the table is full.
JoyFakeDevice* joyfake_AddDevice(const char* name);
const PlatJoyBackend* joyfake_Backend();
// The effect slot behind an effect the backend made, -1 for none.
int joyfake_EffectSlot(const PlatJoyEffect* effect);
void joyfake_ClearCalls();
