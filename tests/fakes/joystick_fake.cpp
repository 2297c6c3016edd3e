/*
 * Runs a joystick backend over fixed in-memory tables, so code that drives a PlatJoyBackend can be
 * tested without hardware. A test fills slots with joyfake_AddDevice and sets readings and failure
 * switches; the backend's functions answer from those slots, and the handles they give out are
 * pointers straight into the tables. Calls that create, release, acquire or change something go to
 * a bounded log, while opening, enumerating, polling and reading leave no entry. After
 * joyfake_Reset, handles obtained earlier refer to emptied slots.
 */
#include "fakes/joystick_fake.h"

#include <cstdio>
#include <cstring>

JoyFakeState joyfake_State;

namespace {

JoyFakeState& fake = joyfake_State;

// Devices and effects are handed out as pointers to their slots.
PlatJoyDevice* as_Device(JoyFakeDevice* d) { return reinterpret_cast<PlatJoyDevice*>(d); }
JoyFakeDevice* from_Device(PlatJoyDevice* d) { return reinterpret_cast<JoyFakeDevice*>(d); }
// Pointer subtraction recovers the index: a handle to devices[3] gives 3, and null gives -1.
int device_Slot(PlatJoyDevice* d) {
    return d == nullptr ? -1 : static_cast<int>(from_Device(d) - fake.devices);
}
JoyFakeEffect* from_Effect(PlatJoyEffect* e) { return reinterpret_cast<JoyFakeEffect*>(e); }

// Once the log holds JOYFAKE_CALLS (256) entries, later calls are only counted: the 257th sets
// callsDropped to 1 and leaves the stored entries alone.
void log_Call(JoyFakeOp op, int device, int effect, PlatJoyEffectType type, const PlatJoyEffectParams* params,
              uint32_t flags, uint32_t value) {
    if (fake.callCount >= JOYFAKE_CALLS) {
        ++fake.callsDropped;
        return;
    }
    JoyFakeCall& c = fake.calls[fake.callCount++];
    c = JoyFakeCall{op, device, effect, type, {}, flags, value};
    // Copied by value, so the entry outlives the caller's struct; calls without parameters keep
    // the zeroed ones.
    if (params != nullptr) c.params = *params;
}

void log_Device(JoyFakeOp op, PlatJoyDevice* d, uint32_t value = 0) {
    log_Call(op, device_Slot(d), -1, PlatJoyEffectType::Constant, nullptr, 0, value);
}

// Device and type come from the effect's slot, so the slot must be filled in when this runs.
void log_Effect(JoyFakeOp op, PlatJoyEffect* e, const PlatJoyEffectParams* params, uint32_t flags,
                uint32_t value) {
    const JoyFakeEffect* fx = from_Effect(e);
    log_Call(op, fx->device, joyfake_EffectSlot(e), fx->type, params, flags, value);
}

int fake_Open() {
    // Only successful opens count, and fake_Close stops at zero.
    if (fake.openResult == 0) ++fake.openCount;
    return fake.openResult;
}

void fake_Close() {
    if (fake.openCount > 0) --fake.openCount;
}

void fake_EnumDevices(PlatJoyEnumFn fn, void* context) {
    for (JoyFakeDevice& d : fake.devices) {
        // The callback ends the enumeration by returning 0. An unlisted device is skipped here but
        // can still be created by its identifier.
        if (d.used && d.listed && fn(&d.instance, context) == 0) return;
    }
}

PlatJoyDevice* fake_CreateDevice(const PlatGuid* guid) {
    for (JoyFakeDevice& d : fake.devices) {
        if (!d.used || guid == nullptr || !plat_GuidEqual(d.instance.guidInstance, *guid)) continue;
        // A refused creation changes neither the live count nor the log.
        if (d.failCreate) return nullptr;
        ++d.live;
        log_Device(JoyFakeOp::CreateDevice, as_Device(&d));
        return as_Device(&d);
    }
    return nullptr;
}

void fake_ReleaseDevice(PlatJoyDevice* device) {
    if (device == nullptr) return;
    --from_Device(device)->live;
    log_Device(JoyFakeOp::ReleaseDevice, device);
}

int fake_GetCaps(PlatJoyDevice* device, PlatJoyCaps* caps) {
    if (device == nullptr || from_Device(device)->failCaps) return -1;
    *caps = from_Device(device)->caps;
    return 0;
}

int fake_Acquire(PlatJoyDevice* device) {
    JoyFakeDevice* d = from_Device(device);
    // Logged before the outcome is known, so failed and repeated attempts show up too.
    log_Device(JoyFakeOp::Acquire, device);
    if (d->failAcquire) return -1;
    // Already acquired answers 1, distinct from 0 for a fresh acquisition and -1 for failure.
    if (d->acquired) return 1;
    d->acquired = 1;
    return 0;
}

void fake_Unacquire(PlatJoyDevice* device) {
    from_Device(device)->acquired = 0;
    const int slot = device_Slot(device);
    // Giving up the device stops its effects but keeps their slots, so the handles stay usable
    // after a new acquire.
    for (JoyFakeEffect& e : fake.effects) {
        if (e.used && e.device == slot) e.playing = 0;
    }
    log_Device(JoyFakeOp::Unacquire, device);
}

int fake_Poll(PlatJoyDevice* device) {
    const JoyFakeDevice* d = from_Device(device);
    // Polling, like reading the state, succeeds only while the device is acquired.
    return d->acquired && !d->failPoll ? 0 : -1;
}

int fake_GetState(PlatJoyDevice* device, PlatJoyReading* out) {
    const JoyFakeDevice* d = from_Device(device);
    if (!d->acquired || d->failState) return -1;
    *out = d->reading;
    return 0;
}

void fake_SetAutocenter(PlatJoyDevice* device, int on) {
    from_Device(device)->autocenter = on;
    log_Device(JoyFakeOp::Autocenter, device, static_cast<uint32_t>(on));
}

PlatJoyEffect* fake_CreateEffect(PlatJoyDevice* device, PlatJoyEffectType type,
                                 const PlatJoyEffectParams* params) {
    if (device == nullptr) return nullptr;
    // The type's value picks the bit: type value 2 tests mask 4.
    if (from_Device(device)->failEffects & (1u << static_cast<uint32_t>(type))) return nullptr;
    for (JoyFakeEffect& e : fake.effects) {
        if (e.used) continue;
        e = JoyFakeEffect{1, device_Slot(device), type, *params, 0};
        PlatJoyEffect* handle = reinterpret_cast<PlatJoyEffect*>(&e);
        // Logged after the slot is filled, because log_Effect reads it back.
        log_Effect(JoyFakeOp::CreateEffect, handle, params, 0, 0);
        return handle;
    }
    return nullptr;
}

void fake_SetEffect(PlatJoyEffect* effect, const PlatJoyEffectParams* params, uint32_t setFlags) {
    JoyFakeEffect* e = from_Effect(effect);
    // The slot accumulates the merged parameters, while the log keeps what this one call passed.
    plat_JoyMergeParams(&e->current, params, setFlags);
    if (setFlags & PLATJOY_SET_START) e->playing = 1;
    log_Effect(JoyFakeOp::SetEffect, effect, params, setFlags, 0);
}

void fake_StartEffect(PlatJoyEffect* effect, uint32_t iterations, uint32_t startFlags) {
    from_Effect(effect)->playing = 1;
    log_Effect(JoyFakeOp::StartEffect, effect, nullptr, startFlags, iterations);
}

void fake_ReleaseEffect(PlatJoyEffect* effect) {
    // Logged first, since clearing the slot would lose the device and type the entry needs.
    log_Effect(JoyFakeOp::ReleaseEffect, effect, nullptr, 0, 0);
    *from_Effect(effect) = JoyFakeEffect{};
}

const PlatJoyBackend s_fakeBackend = {
    "fake",
    fake_Open,
    fake_Close,
    fake_EnumDevices,
    fake_CreateDevice,
    fake_ReleaseDevice,
    fake_GetCaps,
    fake_Acquire,
    fake_Unacquire,
    fake_Poll,
    fake_GetState,
    fake_SetAutocenter,
    fake_CreateEffect,
    fake_SetEffect,
    fake_StartEffect,
    fake_ReleaseEffect,
};

}  // namespace

void joyfake_Reset() { std::memset(&fake, 0, sizeof(fake)); }

JoyFakeDevice* joyfake_AddDevice(const char* name) {
    for (int i = 0; i < JOYFAKE_DEVICES; ++i) {
        JoyFakeDevice& d = fake.devices[i];
        if (d.used) continue;
        std::memset(&d, 0, sizeof(d));
        d.used = 1;
        d.listed = 1;
        // The slot index makes the identifier unique: slot 2 gets 0x4B4A0002 as its first field.
        d.instance.guidInstance =
            PlatGuid{0x4B4A0000u + static_cast<uint32_t>(i), 0x1, 0x2, {1, 2, 3, 4, 5, 6, 7, 8}};
        d.instance.guidProduct = PlatGuid{0x4B4A5000u, 0x1, 0x2, {1, 2, 3, 4, 5, 6, 7, 8}};
        std::snprintf(d.instance.name, sizeof(d.instance.name), "%s", name);
        std::snprintf(d.instance.product, sizeof(d.instance.product), "%s", name);
        d.caps.attached = 1;
        d.caps.axisPresent[PLATJOY_X] = 1;
        d.caps.axisPresent[PLATJOY_Y] = 1;
        d.caps.buttonCount = 16;
        for (int32_t& a : d.reading.axis) a = PLATJOY_AXIS_CENTRE;
        for (uint32_t& p : d.reading.pov) p = PLATJOY_HAT_CENTRED;
        // Tells "never set" apart from a call that switched autocentring off with 0.
        d.autocenter = -1;
        return &d;
    }
    return nullptr;
}

const PlatJoyBackend* joyfake_Backend() { return &s_fakeBackend; }

int joyfake_EffectSlot(const PlatJoyEffect* effect) {
    if (effect == nullptr) return -1;
    return static_cast<int>(reinterpret_cast<const JoyFakeEffect*>(effect) - fake.effects);
}

void joyfake_ClearCalls() {
    fake.callCount = 0;
    fake.callsDropped = 0;
}
