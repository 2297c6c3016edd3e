// Force feedback: five effects on the selected joystick when it can play
// them (a jolt and a shake for hits on the player's helicopter, short jolts
// for its cockpit events, a rumble that follows its state), driven once a
// game frame by the 44-byte state block that the helicopter fills. Every
// update also publishes the block as the shared-memory block "Kestrel Unit
// Demo", with or without a device, for other programs to read. The first
// running copy of the program owns that name; a later copy publishes
// nothing, says so once in the error log and on stderr, and leaves the
// first's block alone. Main thread only.
#pragma once

#include <cstdint>

#include "platform/joystick/plat_joy.h"
#include "platform/shm/plat_shm.h"
#include "runtime/math_fixed.h"

// One record per force-feedback device, from the C runtime's allocator.
struct FfbDevice {
    FfbDevice* next;
    FfbDevice* prev;
    PlatGuid guid;            // instance identifier of the joystick it belongs to
    PlatJoyDevice* device;    // not owned: the joystick releases it
    PlatJoyEffect* push;      // constant force, endless, no envelope: the steady push
    PlatJoyEffect* hitPush;   // constant force with an envelope: the jolt of a hit or event
    PlatJoyEffect* hitShake;  // square wave with an envelope: the shake of a hit
    PlatJoyEffect* rumble;    // sine wave, no envelope: the continuous rumble
    PlatJoyEffect* pulse;     // square wave with an envelope: a fading pulse
    int32_t pushReady;        // 1 when push was made
    int32_t hitReady;         // 1 when hitPush and hitShake were made
    int32_t rumbleReady;
    int32_t pulseReady;
    const PlatJoyBackend* input;  // what made the effects
};

// The helicopter's state as force feedback reads it and as it is published:
// 44 bytes, little-endian, at these offsets.
struct FfbStateBlock {
    uint32_t reserved0;   // 0, always 0
    BinAngle roll;        // 4
    BinAngle pitch;       // 8
    BinAngle yaw;         // 12
    int32_t hitStrength;  // 16: the last hit's strength times 64
    BinAngle hitAngle;    // 20: its direction
    uint32_t speed;       // 24
    uint32_t rotorLevel;  // 28: 0..65535
    // 32..41: timers are FFB_EVENT in the frame their event happens and then
    // count game frames down; the motions are 1 (opening, going down), 255
    // (closing, going up) or 0 (at rest).
    uint8_t hitTimer;
    uint8_t systemTimer;
    uint8_t flareTimer;
    uint8_t fireTimerA;  // weapon stations 0, 2, 4, 7, 9, 11, 13
    uint8_t fireTimerB;  // weapon stations 1, 3, 5, 6, 8, 10, 12
    uint8_t rumbleFlag;
    uint8_t bayMotion;
    uint8_t bayTimer;
    uint8_t gearMotion;
    uint8_t gearTimer;
    uint16_t reserved42;  // 42, always 0
};
constexpr uint32_t FFB_STATE_SIZE = 44;
constexpr uint8_t FFB_EVENT = 255;
// Mission lifetime: filled every game frame, cleared as a mission ends (and
// by ffb_Init).
extern FfbStateBlock FfbState;

constexpr const char* FFB_MAPPING_NAME = "Kestrel Unit Demo";
// For tests of the whole program: the name it publishes under instead, so
// that a test's copies never meet a copy someone else is running.
constexpr const char* FFB_MAPPING_NAME_VARIABLE = "KESTREL_TEST_FFB_NAME";
constexpr int32_t FFB_RUMBLE_FRAMES = 15;  // the rumble changes at most this often

// Process lifetime: the device list, the current device's copies, the last
// values sent and the published block.
struct FfbGlobals {
    FfbDevice* head;
    FfbDevice* tail;
    int32_t count;
    FfbDevice* current;
    FfbDevice currentCopy;         // its device, effects and ready flags; all none without one
    const PlatJoyBackend* active;  // the input system while a force-feedback device is in use
    int32_t lastPushX, lastPushY;  // the last direction given to the push
    int32_t lastRumble;            // the last rumble magnitude
    PlatShm shared;
    int32_t lastFrame;        // game frame of the last update
    int32_t lastRumbleFrame;  // game frame of the last rumble change
    char mappingName[64];     // empty: FFB_MAPPING_NAME; tests choose another
    int32_t heldReported;     // 1 once the log said another copy owns the block
};
extern FfbGlobals ffb_Globals;
// Closes the block, frees every record and goes back to the values at
// program start.
void ffb_ResetGlobals();

// The name ffb_Init publishes under next; none goes back to FFB_MAPPING_NAME.
// Tests give each run a name of its own.
void ffb_SetMappingName(const char* name);
// The name ffb_Init publishes under: the one set, else the environment's
// FFB_MAPPING_NAME_VARIABLE, else FFB_MAPPING_NAME.
const char* ffb_MappingName();

// 0 when the selected joystick has force feedback and its effects were set
// up, -1 when there is none.
int32_t ffb_Probe();
void ffb_Release();
// Publishes the block, zeroed, when no other running copy owns it. Its name
// goes at exit too, so a fatal exit does not leave it behind.
void ffb_Init();
void ffb_ClearState();
void ffb_Close();
// frame: the game-frame counter, one a 16 ms step.
void ffb_Update(int32_t frame);
// 0: the device is taken back and the steady effects restart; nonzero: it is
// given up, which stops its effects.
void ffb_Pause(int32_t inactive);

// Magnitudes 0..10000, directions (x, y), durations in microseconds
// (PLATJOY_INFINITE for none).
void ffb_SetConstantForce(int32_t x, int32_t y);
void ffb_StopConstantForce();
void ffb_PlayHit(int32_t x, int32_t y, uint32_t duration, int32_t shake);
void ffb_StopHit();
void ffb_SetRumble(int32_t magnitude);
void ffb_StopRumble();
void ffb_PlayPulse(int32_t magnitude, uint32_t duration);
void ffb_StopPulse();
void ffb_StopAll();

FfbDevice* ffb_CreateRecord(const PlatGuid* guid);
void ffb_FreeRecord(FfbDevice* r);
void ffb_SelectRecord(FfbDevice* r);

// The block as it is published, field by field.
void ffb_WriteState(const FfbStateBlock& state, uint8_t out[FFB_STATE_SIZE]);
