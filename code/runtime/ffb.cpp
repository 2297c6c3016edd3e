/*
 * Turns the helicopter's state block into joystick effects and a published copy of the block.
 * ffb_Probe builds a record with its effects for the selected joystick, and ffb_SelectRecord
 * copies that record into currentCopy, where the play functions look for their effects; with
 * nothing selected the copy is all null and they return early. Once a game frame ffb_Update plays
 * the pending jolts, publishes the block, counts its timers down and then sets the rumble. The
 * push and the rumble are sent only when their value differs from the last one sent, which
 * ffb_Globals keeps.
 */
#include "runtime/ffb.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "runtime/core_hooks.h"
#include "runtime/dlist.h"
#include "runtime/errlog.h"
#include "runtime/joy.h"
#include "runtime/le32.h"

FfbStateBlock FfbState;
FfbGlobals ffb_Globals;

namespace {

FfbGlobals& ffb = ffb_Globals;
// A view of the copy, not of the list record: a record changed after ffb_SelectRecord must be
// selected again before the play functions see the change.
const FfbDevice& cur = ffb_Globals.currentCopy;

constexpr int32_t kMaxMagnitude = static_cast<int32_t>(PLATJOY_NOMINAL_MAX);
constexpr uint32_t kPeriod = 50000;  // 50 ms
// The flags name the parts of the parameters that are sent. Each of the three sets includes START,
// so sending new values also starts the effect and no separate start follows.
constexpr uint32_t kSetPush =
    PLATJOY_SET_DURATION | PLATJOY_SET_DIRECTION | PLATJOY_SET_TYPESPECIFIC | PLATJOY_SET_START;
constexpr uint32_t kSetWave =
    PLATJOY_SET_DURATION | PLATJOY_SET_ENVELOPE | PLATJOY_SET_TYPESPECIFIC | PLATJOY_SET_START;
constexpr uint32_t kSetRumble = PLATJOY_SET_DURATION | PLATJOY_SET_TYPESPECIFIC | PLATJOY_SET_START;

// The length of (x, y), truncated, at most full magnitude; 64-bit, since the
// jolts give components of up to 2^31.
int32_t magnitude_Of(int64_t x, int64_t y) {
    // Components of up to 2^31 have squares of up to 2^62, and two of those add up to 2^63, one
    // more than a signed 64-bit number holds; hence the casts before the addition.
    const uint64_t sum = static_cast<uint64_t>(x * x) + static_cast<uint64_t>(y * y);
    const uint64_t full = static_cast<uint64_t>(kMaxMagnitude) * kMaxMagnitude;
    // Comparing squares settles the capped case without a root. (3000, 4000) gives 25000000, below
    // the square of full magnitude, and so 5000.
    if (sum >= full) return kMaxMagnitude;
    return static_cast<int32_t>(std::sqrt(static_cast<double>(sum)));
}

// Fade over the whole duration; an endless effect does not fade.
uint32_t fade_Time(uint32_t duration) { return duration == PLATJOY_INFINITE ? 0 : duration; }

PlatJoyEffectParams params_Base(uint32_t duration) {
    PlatJoyEffectParams p{};
    p.duration = duration;
    p.gain = PLATJOY_NOMINAL_MAX;
    return p;
}

PlatJoyEffectParams params_Wave(uint32_t magnitude, uint32_t duration, const PlatJoyEnvelope* envelope) {
    PlatJoyEffectParams p = params_Base(duration);
    p.periodic = PlatJoyPeriodic{magnitude, 0, 0, kPeriod};
    if (envelope != nullptr) {
        p.hasEnvelope = 1;
        p.envelope = *envelope;
    }
    return p;
}

void device_Acquire() {
    if (cur.input != nullptr && cur.device != nullptr) cur.input->acquire(cur.device);
}

void effect_Set(PlatJoyEffect* effect, const PlatJoyEffectParams& p, uint32_t flags) {
    cur.input->setEffect(effect, &p, flags);
}

PlatJoyEffect* effect_Create(FfbDevice* r, PlatJoyEffectType type, const PlatJoyEffectParams& p) {
    if (r->input == nullptr || r->device == nullptr) return nullptr;
    return r->input->createEffect(r->device, type, &p);
}

DList<FfbDevice> record_List() { return {ffb.head, ffb.tail, ffb.count}; }

// The published copy is zeroed along with FfbState, so outside readers do not keep seeing the last
// frame until the next ffb_Update.
void state_Clear() {
    FfbState = FfbStateBlock{};
    if (ffb.shared.view != nullptr) std::memset(ffb.shared.view, 0, FFB_STATE_SIZE);
}

// The jolt events of an update, in the order they are played: a later one
// replaces an earlier one's push, since all use the same two effects.
struct FfbJolt {
    // A pointer to member lets the loops in ffb_Update test and count down every timer through
    // this table, and lets jolt_Play recognise the hit's row.
    uint8_t FfbStateBlock::*timer;
    BinAngle angle;     // the hit's own angle for the hit
    int32_t strength;   // the hit's own strength for the hit; scaled by 2^16
    uint32_t duration;  // microseconds
    int32_t shake;
};
// Only the hit's row asks for a shake. ffb_PlayHit leaves the shake effect alone for the others,
// so a hit and a shot in the same frame give the shot's push together with the hit's shake.
constexpr FfbJolt kJolts[] = {
    {&FfbStateBlock::hitTimer, 0, 0, 100000, 1},
    {&FfbStateBlock::systemTimer, 0x7FFFFF80, 600, 100000, 0},
    {&FfbStateBlock::gearTimer, 0, 800, 100000, 0},
    {&FfbStateBlock::bayTimer, 0, 800, 100000, 0},
    {&FfbStateBlock::flareTimer, 0, 200, 100000, 0},
    {&FfbStateBlock::fireTimerA, 0x55555500, 2000, 200000, 0},
    {&FfbStateBlock::fireTimerB, 0xAAAAAB00, 2000, 200000, 0},
};

// Every strength from 1 up already gives the full magnitude; the clamp keeps
// the 2^16 scale inside 32 bits, so a strong hit cannot turn into a reversed
// or empty jolt.
constexpr int32_t kMaxStrength = 32767;

void jolt_Play(const FfbJolt& j) {
    BinAngle angle = j.angle;
    int32_t strength = j.strength;
    // The zeros in the hit's row are placeholders: its direction and strength come from the state
    // block.
    if (j.timer == &FfbStateBlock::hitTimer) {
        angle = FfbState.hitAngle;
        strength = std::clamp(FfbState.hitStrength, -kMaxStrength, kMaxStrength);
    }
    int32_t s, c;
    math_SinCosFast(angle, &s, &c);
    // With sines and cosines of at most 2^22 in size, the largest strength gives 32767 * 65536 =
    // 2147418112, which just fits the 32-bit x and y; 32768 would give 2^31 and not fit. The
    // product is formed in 64 bits before the shift.
    const int64_t k = static_cast<int64_t>(strength) * 65536;
    const int32_t x = static_cast<int32_t>((s * k) >> 22);
    const int32_t y = static_cast<int32_t>((c * k) >> 22);
    ffb_PlayHit(x, y, j.duration, j.shake);
}

// Process lifetime, never reset: an exit handler cannot be taken back.
struct {
    int32_t removesName;
} s_exit;

void exit_RemoveName() { plat_ShmRemoveName(&ffb.shared); }

}  // namespace

void ffb_ResetGlobals() {
    ffb_Close();
    ffb_SelectRecord(nullptr);
    while (ffb.head != nullptr) ffb_FreeRecord(ffb.head);
    // Wiping the globals comes last: the closing above needs ffb.shared and the freeing needs the
    // list head, and both would be lost here.
    ffb = FfbGlobals{};
    FfbState = FfbStateBlock{};
}

void ffb_SetMappingName(const char* name) {
    std::snprintf(ffb.mappingName, sizeof(ffb.mappingName), "%s", name != nullptr ? name : "");
}

int32_t ffb_Probe() {
    // Frees the record of an earlier probe, so probing again does not pile up records for the same
    // joystick.
    ffb_Release();
    const JoyDevice* joystick = joy_Globals.selected;
    if (joy_Globals.input == nullptr || joystick == nullptr || !(joystick->flags & JOY_FORCE_FEEDBACK))
        return -1;
    ffb.active = joy_Globals.input;
    if (ffb_CreateRecord(&joystick->guidInstance) == nullptr) {
        ffb_SelectRecord(nullptr);
        return -1;
    }
    for (FfbDevice* r = ffb.head; r != nullptr; r = r->next) {
        if (plat_GuidEqual(r->guid, joystick->guidInstance)) {
            ffb_SelectRecord(r);
            return 0;
        }
    }
    ffb_SelectRecord(nullptr);
    return -1;
}

// A record is returned even when the device or some of its effects cannot be had. Their pointers
// then stay null, and the play functions test the ones they need. Null comes back only for no guid
// or no memory.
FfbDevice* ffb_CreateRecord(const PlatGuid* guid) {
    if (guid == nullptr) return nullptr;
    // ffb_FreeRecord gives this back with std::free, so the two must stay a pair. malloc leaves
    // the memory unset, which is why the whole record is assigned before it is linked.
    auto* r = static_cast<FfbDevice*>(std::malloc(sizeof(FfbDevice)));
    if (r == nullptr) return nullptr;
    *r = FfbDevice{};
    dlist_Append(record_List(), r);
    r->guid = *guid;
    // The effects go on the joystick the record belongs to, whichever device
    // the enumeration made last.
    const JoyDevice* joystick = joy_FindDevice(guid);
    r->device = joystick != nullptr ? joystick->device : nullptr;
    r->input = joy_Globals.input;
    if (r->input == nullptr || r->device == nullptr) return r;
    r->input->setAutocenter(r->device, 1);

    const PlatJoyEnvelope none{};
    const PlatJoyEffectParams constant = params_Base(PLATJOY_INFINITE);
    // The duration of 1 only serves to create the effect; ffb_PlayHit sends the real one with each
    // jolt. kSetPush leaves out the envelope, so the zeroed one given here is never sent again.
    const PlatJoyEffectParams jolt = [&] {
        PlatJoyEffectParams p = params_Base(1);
        p.hasEnvelope = 1;
        return p;
    }();
    r->push = effect_Create(r, PlatJoyEffectType::Constant, constant);
    r->pushReady = r->push != nullptr;
    r->hitPush = effect_Create(r, PlatJoyEffectType::Constant, jolt);
    r->hitShake = effect_Create(r, PlatJoyEffectType::Square, params_Wave(kMaxMagnitude, 1, &none));
    r->hitReady = r->hitPush != nullptr && r->hitShake != nullptr;
    r->rumble = effect_Create(r, PlatJoyEffectType::Sine, params_Wave(kMaxMagnitude, 1, nullptr));
    r->rumbleReady = r->rumble != nullptr;
    r->pulse = effect_Create(r, PlatJoyEffectType::Square, params_Wave(kMaxMagnitude, 1, &none));
    r->pulseReady = r->pulse != nullptr;
    return r;
}

// The copy is no member of the list, so its links are cleared and cannot lead into it. Null
// selects nothing and leaves an empty copy.
void ffb_SelectRecord(FfbDevice* r) {
    ffb.current = r;
    ffb.currentCopy = r != nullptr ? *r : FfbDevice{};
    ffb.currentCopy.next = ffb.currentCopy.prev = nullptr;
}

void ffb_FreeRecord(FfbDevice* r) {
    if (r == nullptr) return;
    // Deselecting comes first because currentCopy holds the same effect pointers, which the play
    // functions would go on using after their release.
    if (r == ffb.current) ffb_SelectRecord(nullptr);
    dlist_Unlink(record_List(), r);
    for (PlatJoyEffect* e : {r->push, r->hitPush, r->hitShake, r->rumble, r->pulse}) {
        if (e != nullptr && r->input != nullptr) r->input->releaseEffect(e);
    }
    r->device = nullptr;
    std::free(r);
}

void ffb_Release() {
    if (ffb.current != nullptr) ffb_FreeRecord(ffb.current);
    ffb.active = nullptr;
    ffb_SelectRecord(nullptr);
}

void ffb_SetConstantForce(int32_t x, int32_t y) {
    if (cur.push == nullptr) return;
    // Clamping before the comparison makes out-of-range values count as equal: a push of 12000
    // followed by 15000 on the same axis is sent once, as full magnitude.
    x = std::clamp(x, -kMaxMagnitude, kMaxMagnitude);
    y = std::clamp(y, -kMaxMagnitude, kMaxMagnitude);
    if (x == ffb.lastPushX && y == ffb.lastPushY) return;
    PlatJoyEffectParams p = params_Base(PLATJOY_INFINITE);
    p.direction[0] = x;
    p.direction[1] = y;
    p.magnitude = magnitude_Of(x, y);
    device_Acquire();
    effect_Set(cur.push, p, kSetPush);
    ffb.lastPushX = x;
    ffb.lastPushY = y;
}

void ffb_StopConstantForce() { ffb_SetConstantForce(0, 0); }

// Nothing is compared with the last call here, since every event has to start its jolt afresh. At
// full magnitude, a duration of 100000 gives 50 ms of push and a shake that starts at 5000 and
// fades over 100 ms. PLATJOY_INFINITE is not halved, as half of it would be an ordinary finite
// time.
void ffb_PlayHit(int32_t x, int32_t y, uint32_t duration, int32_t shake) {
    if (cur.hitPush == nullptr || cur.hitShake == nullptr) return;
    const int32_t m = magnitude_Of(x, y);
    const uint32_t half = static_cast<uint32_t>(m) >> 1;
    // Full strength for half the time...
    PlatJoyEffectParams push = params_Base(duration == PLATJOY_INFINITE ? PLATJOY_INFINITE : duration >> 1);
    push.direction[0] = x;
    push.direction[1] = y;
    push.magnitude = m;
    device_Acquire();
    effect_Set(cur.hitPush, push, kSetPush);
    if (shake == 0) return;
    // ...and a shake at half strength fading to nothing over the whole time.
    const PlatJoyEnvelope envelope{half, 0, 0, fade_Time(duration)};
    effect_Set(cur.hitShake, params_Wave(half, duration, &envelope), kSetWave);
}

// shake is 1 so that the shake is overwritten with zero as well; with 0, ffb_PlayHit would return
// after the push and leave it running.
void ffb_StopHit() { ffb_PlayHit(0, 0, 0, 1); }

void ffb_SetRumble(int32_t magnitude) {
    if (cur.rumble == nullptr) return;
    magnitude = std::clamp(magnitude, 0, kMaxMagnitude);
    if (magnitude == ffb.lastRumble) return;
    device_Acquire();
    effect_Set(cur.rumble, params_Wave(static_cast<uint32_t>(magnitude), PLATJOY_INFINITE, nullptr),
               kSetRumble);
    ffb.lastRumble = magnitude;
}

void ffb_StopRumble() { ffb_SetRumble(0); }

void ffb_PlayPulse(int32_t magnitude, uint32_t duration) {
    if (cur.pulse == nullptr) return;
    const uint32_t m = static_cast<uint32_t>(std::clamp(magnitude, 0, kMaxMagnitude));
    const PlatJoyEnvelope envelope{m, 0, 0, fade_Time(duration)};
    effect_Set(cur.pulse, params_Wave(m, duration, &envelope), kSetWave);
}

void ffb_StopPulse() { ffb_PlayPulse(0, PLATJOY_INFINITE); }

void ffb_StopAll() {
    ffb_StopConstantForce();
    ffb_StopHit();
    ffb_StopRumble();
    ffb_StopPulse();
}

void ffb_Pause(int32_t inactive) {
    if (ffb.active == nullptr || cur.input == nullptr || cur.device == nullptr) return;
    if (inactive != 0) {
        cur.input->unacquire(cur.device);
        return;
    }
    cur.input->acquire(cur.device);
    // Only the steady effects come back; a jolt or pulse cut off by the pause belongs to a past
    // event and is not replayed.
    for (PlatJoyEffect* e : {cur.push, cur.rumble}) {
        if (e != nullptr) cur.input->startEffect(e, 1, PLATJOY_START_NODOWNLOAD);
    }
}

// An empty variable counts as unset. The result points into ffb_Globals, the environment or a
// constant, so the caller must not free it or hold it across a change of name.
const char* ffb_MappingName() {
    if (ffb.mappingName[0] != '\0') return ffb.mappingName;
    const char* chosen = std::getenv(FFB_MAPPING_NAME_VARIABLE);
    return chosen != nullptr && chosen[0] != '\0' ? chosen : FFB_MAPPING_NAME;
}

void ffb_Init() {
    ffb_StopAll();
    ffb_Close();
    const char* name = ffb_MappingName();
    if (plat_ShmCreate(&ffb.shared, name, FFB_STATE_SIZE) == PLATSHM_HELD && !ffb.heldReported) {
        ffb.heldReported = 1;
        char line[PLATSHM_NAME_SIZE + 128];
        std::snprintf(line, sizeof line,
                      "Force feedback: the block \"%s\" is held by another running copy; this copy publishes "
                      "nothing",
                      name);
        std::fprintf(stderr, "%s\n", line);
        errlog_Write(line);
    }
    // ffb_Init can run many times, and each atexit call would add one more handler, so only the
    // first block created registers it.
    if (ffb.shared.view != nullptr && !s_exit.removesName) {
        s_exit.removesName = 1;
        std::atexit(exit_RemoveName);
    }
    // Runs after the block is created, so that the new view is zeroed too.
    state_Clear();
    ffb.lastFrame = 0;
    ffb.lastRumbleFrame = 0;
}

void ffb_ClearState() {
    state_Clear();
    ffb_StopAll();
}

void ffb_Close() { plat_ShmClose(&ffb.shared); }

void ffb_Update(int32_t frame) {
    // When the counter has gone back, this call only takes over the new frame: after 900, frame 3
    // gives an elapsed of 0 and returns, and frame 4 counts one frame again.
    if (frame < ffb.lastFrame) ffb.lastFrame = frame;
    const int64_t elapsed = static_cast<int64_t>(frame) - ffb.lastFrame;
    // A second call in the same frame stops here, so an event is not played twice.
    if (elapsed == 0) return;
    ffb.lastFrame = frame;

    if (core_AskHook(core_Hooks.ffbEnabled) != 0) {
        // Playing and publishing must both come before the countdown. It takes a timer from 255 to
        // 254 or less, so the event would be missed here and readers of the block would not see
        // it.
        for (const FfbJolt& j : kJolts) {
            if (FfbState.*j.timer == FFB_EVENT) jolt_Play(j);
        }
    }
    if (ffb.shared.view != nullptr) ffb_WriteState(FfbState, ffb.shared.view);
    // Runs with force feedback switched off too, so old events are not played when it is switched
    // on again. A timer stops at 0 instead of wrapping: 3 with 5 frames elapsed becomes 0.
    for (const FfbJolt& j : kJolts) {
        uint8_t& t = FfbState.*j.timer;
        t = t > elapsed ? static_cast<uint8_t>(t - elapsed) : 0;
    }

    // The parts add up: with both motions, the flag and a rotor level of 65535, which gives 1999,
    // the sum is 9999, just under the maximum.
    int64_t rumble = 0;
    if (FfbState.rumbleFlag) rumble += 5000;
    if (FfbState.bayMotion) rumble += 1000;
    if (FfbState.gearMotion) rumble += 2000;
    if (FfbState.rotorLevel) rumble += (static_cast<int64_t>(FfbState.rotorLevel) * 2000) >> 16;

    if (core_AskHook(core_Hooks.ffbEnabled) == 0) return;
    if (frame < ffb.lastRumbleFrame) ffb.lastRumbleFrame = frame;
    // A change between two sendings waits: after one at frame 100 the next is at 115 or later,
    // with the state as it is then.
    if (static_cast<int64_t>(frame) - ffb.lastRumbleFrame < FFB_RUMBLE_FRAMES) return;
    ffb.lastRumbleFrame = frame;
    if (rumble != 0)
        ffb_SetRumble(static_cast<int32_t>(std::min<int64_t>(rumble, kMaxMagnitude)));
    else
        ffb_StopRumble();
}

// Writing each field at a fixed offset keeps the published layout independent of the compiler's
// padding and the machine's byte order. The reserved bytes are written as zero whatever the state
// holds.
void ffb_WriteState(const FfbStateBlock& s, uint8_t out[FFB_STATE_SIZE]) {
    le32_Write(out + 0, 0);
    le32_Write(out + 4, s.roll);
    le32_Write(out + 8, s.pitch);
    le32_Write(out + 12, s.yaw);
    le32_Write(out + 16, static_cast<uint32_t>(s.hitStrength));
    le32_Write(out + 20, s.hitAngle);
    le32_Write(out + 24, s.speed);
    le32_Write(out + 28, s.rotorLevel);
    out[32] = s.hitTimer;
    out[33] = s.systemTimer;
    out[34] = s.flareTimer;
    out[35] = s.fireTimerA;
    out[36] = s.fireTimerB;
    out[37] = s.rumbleFlag;
    out[38] = s.bayMotion;
    out[39] = s.bayTimer;
    out[40] = s.gearMotion;
    out[41] = s.gearTimer;
    out[42] = 0;
    out[43] = 0;
}
