// Controllers through SDL's joystick subsystem and force feedback through its
// haptic subsystem. Joystick events are switched off: the game reads the
// devices when it wants to, and each poll updates them.
//
// A device is ours only while a window of the program has the keyboard focus
// (unless SDL is told to let joysticks work in the background), the same rule
// SDL applies to joystick input: in the background acquiring fails, and so do
// reads and effects that acquire first.
#include "platform/joystick/plat_joy_sdl.h"

#include <algorithm>
#include <cstring>

// One effect loaded on a device, linked into that device's list so that releasing the device can
// reach it. The caller owns it and frees it through sdl_ReleaseEffect, even after the device has
// gone.
struct PlatJoyEffect {
    PlatJoyDevice* device;  // none once the device was released
    PlatJoyEffect* next;    // the device's other effects
    int id;
    // Chosen once at creation and reused for each update; for a square effect it is the substitute
    // shape.
    uint16_t sdlType;
    // The whole parameter set as last merged: a set may bring only some groups, while SDL takes a
    // complete effect.
    PlatJoyEffectParams current;
};

struct PlatJoyDevice {
    SDL_Joystick* joystick;
    SDL_Haptic* haptic;      // none when the device has no force feedback
    unsigned int supported;  // SDL's haptic feature bits
    // A flag, not a count: one unacquire undoes any number of acquires.
    int acquired;
    PlatJoyEffect* effects;
};

namespace {

// Process lifetime: which subsystems the backend opened.
struct SdlJoyState {
    int opened;
    int hapticOpened;
};
SdlJoyState s_sdl;

// Cuts to 259 bytes, so a text of 300 ends with its terminator at index 259; a null text becomes
// an empty one.
void copy_Name(char* out, const char* text) {
    if (text == nullptr) text = "";
    const size_t n = std::min(std::strlen(text), static_cast<size_t>(PLATJOY_NAME_SIZE - 1));
    std::memcpy(out, text, n);
    out[n] = '\0';
}

// A repeated open succeeds without starting the subsystems again, so a single close ends them.
int sdl_Open() {
    if (s_sdl.opened) return 0;
    if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0) return -1;
    // Failure here is only remembered: controllers still work, and sdl_CreateDevice then opens no
    // haptic side.
    s_sdl.hapticOpened = SDL_InitSubSystem(SDL_INIT_HAPTIC) == 0;
    SDL_JoystickEventState(SDL_IGNORE);
    s_sdl.opened = 1;
    return 0;
}

// Devices are to be released before this, since sdl_ReleaseDevice hands their handles back to SDL.
void sdl_Close() {
    if (!s_sdl.opened) return;
    if (s_sdl.hapticOpened) SDL_QuitSubSystem(SDL_INIT_HAPTIC);
    SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
    s_sdl = SdlJoyState{};
}

// Fills out for a position in SDL's current list; false when the position no longer names a
// device. SDL offers one name, which serves as both texts.
bool sdl_InstanceAt(int index, PlatJoyInstance* out) {
    const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(index);
    if (id < 0) return false;
    const SDL_JoystickGUID product = SDL_JoystickGetDeviceGUID(index);
    out->guidProduct = plat_GuidFromBytes(product.data);
    out->guidInstance = platjoy_InstanceGuid(id, product);
    const char* name = SDL_JoystickNameForIndex(index);
    copy_Name(out->name, name);
    copy_Name(out->product, name);
    return true;
}

void sdl_EnumDevices(PlatJoyEnumFn fn, void* context) {
    if (!s_sdl.opened) return;
    const int count = SDL_NumJoysticks();
    for (int i = 0; i < count; ++i) {
        PlatJoyInstance instance{};
        if (!sdl_InstanceAt(i, &instance)) continue;
        if (fn(&instance, context) == 0) return;
    }
}

// Looks the device up again by identifier, because positions in SDL's list shift as controllers
// come and go. Null when it is no longer listed or won't open.
PlatJoyDevice* sdl_CreateDevice(const PlatGuid* guidInstance) {
    if (!s_sdl.opened || guidInstance == nullptr) return nullptr;
    const int count = SDL_NumJoysticks();
    for (int i = 0; i < count; ++i) {
        PlatJoyInstance instance{};
        if (!sdl_InstanceAt(i, &instance) || !plat_GuidEqual(instance.guidInstance, *guidInstance)) continue;
        SDL_Joystick* joystick = SDL_JoystickOpen(i);
        if (joystick == nullptr) return nullptr;
        PlatJoyDevice* device = new PlatJoyDevice{joystick, nullptr, 0, 0, nullptr};
        // The haptic side is optional: if it is lacking or fails to open, the device is still
        // returned, and sdl_CreateEffect gives null for it.
        if (s_sdl.hapticOpened && SDL_JoystickIsHaptic(joystick) == SDL_TRUE) {
            device->haptic = SDL_HapticOpenFromJoystick(joystick);
            if (device->haptic != nullptr) device->supported = SDL_HapticQuery(device->haptic);
        }
        return device;
    }
    return nullptr;
}

void sdl_ReleaseDevice(PlatJoyDevice* device) {
    if (device == nullptr) return;
    // Effects outlive the device in the caller's hands; a null device tells the later calls to
    // leave SDL alone.
    for (PlatJoyEffect* e = device->effects; e != nullptr; e = e->next) e->device = nullptr;
    // SDL wants a haptic device opened from a joystick closed before that joystick.
    if (device->haptic != nullptr) SDL_HapticClose(device->haptic);
    SDL_JoystickClose(device->joystick);
    delete device;
}

bool sdl_Attached(PlatJoyDevice* device) {
    return device != nullptr && SDL_JoystickGetAttached(device->joystick) == SDL_TRUE;
}

int sdl_GetCaps(PlatJoyDevice* device, PlatJoyCaps* caps) {
    if (device == nullptr || caps == nullptr) return -1;
    *caps = PlatJoyCaps{};
    caps->attached = sdl_Attached(device) ? 1 : 0;
    caps->forceFeedback =
        device->haptic != nullptr && (device->supported & (SDL_HAPTIC_CONSTANT | SDL_HAPTIC_SINE)) != 0;
    // SDL reports failure as a negative count. Without the floor of 0, a hat count of -1 would
    // turn into 4294967295 and be capped to 4 hats.
    const int axes = std::max(SDL_JoystickNumAxes(device->joystick), 0);
    for (int i = 0; i < static_cast<int>(PLATJOY_AXES); ++i) caps->axisPresent[i] = i < axes ? 1 : 0;
    caps->hatCount =
        std::min(static_cast<uint32_t>(std::max(SDL_JoystickNumHats(device->joystick), 0)), PLATJOY_HATS);
    caps->buttonCount = std::min(static_cast<uint32_t>(std::max(SDL_JoystickNumButtons(device->joystick), 0)),
                                 PLATJOY_BUTTONS);
    return 0;
}

bool sdl_InForeground() {
    if (SDL_GetHintBoolean(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, SDL_FALSE)) return true;
    // With no video subsystem there is no window that could hold the focus, so the program counts
    // as in front.
    return SDL_WasInit(SDL_INIT_VIDEO) == 0 || SDL_GetKeyboardFocus() != nullptr;
}

// Attachment and focus are tested before the flag, so a device already acquired also gets -1 while
// the program is in the background. The flag stays set then, and the next call that passes returns
// 1.
int sdl_Acquire(PlatJoyDevice* device) {
    if (!sdl_Attached(device) || !sdl_InForeground()) return -1;
    if (device->acquired) return 1;
    device->acquired = 1;
    return 0;
}

void sdl_Unacquire(PlatJoyDevice* device) {
    if (device == nullptr) return;
    device->acquired = 0;
    // Stops the effects but leaves them loaded, so they can be started again without being
    // recreated.
    if (device->haptic != nullptr) SDL_HapticStopAll(device->haptic);
}

int sdl_Poll(PlatJoyDevice* device) {
    if (device == nullptr || !device->acquired) return -1;
    SDL_JoystickUpdate();
    // Tested after the update, since it is the update that notices an unplugged device.
    return sdl_Attached(device) ? 0 : -1;
}

// Returns the values SDL stored at its last update, so a poll goes first. Each slot is written,
// whatever the device has.
int sdl_GetState(PlatJoyDevice* device, PlatJoyReading* out) {
    if (device == nullptr || out == nullptr || !device->acquired || !sdl_Attached(device)) return -1;
    SDL_Joystick* j = device->joystick;
    const int axes = SDL_JoystickNumAxes(j);
    for (int i = 0; i < static_cast<int>(PLATJOY_AXES); ++i) {
        out->axis[i] = i < axes ? platjoy_AxisToRaw(SDL_JoystickGetAxis(j, i)) : PLATJOY_AXIS_CENTRE;
    }
    const int hats = SDL_JoystickNumHats(j);
    for (int i = 0; i < static_cast<int>(PLATJOY_HATS); ++i) {
        out->pov[i] = i < hats ? platjoy_HatToPov(SDL_JoystickGetHat(j, i)) : PLATJOY_HAT_CENTRED;
    }
    const int buttons = SDL_JoystickNumButtons(j);
    for (int i = 0; i < static_cast<int>(PLATJOY_BUTTONS); ++i) {
        out->buttons[i] = i < buttons && SDL_JoystickGetButton(j, i) ? 0x80 : 0;
    }
    return 0;
}

void sdl_SetAutocenter(PlatJoyDevice* device, int on) {
    if (device == nullptr || device->haptic == nullptr || !(device->supported & SDL_HAPTIC_AUTOCENTER))
        return;
    // SDL takes a strength from 0 to 100.
    SDL_HapticSetAutocenter(device->haptic, on ? 100 : 0);
}

// Loads the effect without starting it. The SDL side is made first, so a refusal leaves nothing to
// free.
PlatJoyEffect* sdl_CreateEffect(PlatJoyDevice* device, PlatJoyEffectType type,
                                const PlatJoyEffectParams* params) {
    if (device == nullptr || device->haptic == nullptr || params == nullptr) return nullptr;
    const uint16_t sdlType = platjoy_SdlType(type, device->supported);
    if (sdlType == 0) return nullptr;
    SDL_HapticEffect effect;
    platjoy_ToSdlEffect(sdlType, *params, &effect);
    const int id = SDL_HapticNewEffect(device->haptic, &effect);
    if (id < 0) return nullptr;
    PlatJoyEffect* e = new PlatJoyEffect{device, device->effects, id, sdlType, *params};
    device->effects = e;
    return e;
}

void sdl_SetEffect(PlatJoyEffect* e, const PlatJoyEffectParams* params, uint32_t setFlags) {
    if (e == nullptr || params == nullptr) return;
    // Merged before the device is checked, so current stays up to date even for an effect cut
    // loose.
    plat_JoyMergeParams(&e->current, params, setFlags);
    if (e->device == nullptr) return;
    SDL_HapticEffect effect;
    platjoy_ToSdlEffect(e->sdlType, e->current, &effect);
    SDL_HapticUpdateEffect(e->device->haptic, e->id, &effect);
    if (setFlags & PLATJOY_SET_START) SDL_HapticRunEffect(e->device->haptic, e->id, 1);
}

// The start flags go unused: creation and each set have already sent the parameters, so a start
// has none to send.
void sdl_StartEffect(PlatJoyEffect* e, uint32_t iterations, uint32_t) {
    if (e == nullptr || e->device == nullptr) return;
    SDL_HapticRunEffect(e->device->haptic, e->id,
                        iterations == PLATJOY_INFINITE ? SDL_HAPTIC_INFINITY : iterations);
}

void sdl_ReleaseEffect(PlatJoyEffect* e) {
    if (e == nullptr) return;
    if (PlatJoyDevice* device = e->device) {
        SDL_HapticDestroyEffect(device->haptic, e->id);
        // Walks the links rather than the effects, so the head needs no special case. The walk
        // relies on e being in the list, where sdl_CreateEffect put it.
        PlatJoyEffect** link = &device->effects;
        while (*link != e) link = &(*link)->next;
        *link = e->next;
    }
    delete e;
}

// Filled by position, so the order must follow PlatJoyBackend. Acquire and poll share a signature,
// as do release and unacquire: swapping them would still compile.
const PlatJoyBackend s_sdlBackend = {
    "sdl",
    sdl_Open,
    sdl_Close,
    sdl_EnumDevices,
    sdl_CreateDevice,
    sdl_ReleaseDevice,
    sdl_GetCaps,
    sdl_Acquire,
    sdl_Unacquire,
    sdl_Poll,
    sdl_GetState,
    sdl_SetAutocenter,
    sdl_CreateEffect,
    sdl_SetEffect,
    sdl_StartEffect,
    sdl_ReleaseEffect,
};

// Levels in 0..10000 (signed for forces) to SDL's 0..32767.
int16_t level_Signed(int64_t value) {
    // Clamped in 64 bits, so a large unsigned magnitude is capped, not read as negative. 5000
    // gives 16383, -10000 gives -32767.
    value = std::clamp<int64_t>(value, -static_cast<int64_t>(PLATJOY_NOMINAL_MAX), PLATJOY_NOMINAL_MAX);
    return static_cast<int16_t>(value * 32767 / PLATJOY_NOMINAL_MAX);
}
uint16_t level_Unsigned(uint32_t value) {
    // Capping first keeps the product within 32 bits: at most 10000 * 32767 = 327670000.
    return static_cast<uint16_t>(std::min(value, PLATJOY_NOMINAL_MAX) * 32767u / PLATJOY_NOMINAL_MAX);
}
uint32_t ms_Long(uint32_t us) {
    // Without this test the endless value would be divided into 4294968 ms, a finite time.
    if (us == PLATJOY_INFINITE) return SDL_HAPTIC_INFINITY;
    // Rounding up keeps a short effect from vanishing: 1 us gives 1 ms, 1500 give 2, 0 stays 0.
    // The 64-bit sum can't wrap.
    return static_cast<uint32_t>((static_cast<uint64_t>(us) + 999) / 1000);
}
uint16_t ms_Short(uint32_t us) {
    // Capped for SDL's 16-bit fields: 70000000 us would be 70000 ms and becomes 65535.
    return static_cast<uint16_t>(std::min<uint64_t>((static_cast<uint64_t>(us) + 999) / 1000, 0xFFFF));
}

}  // namespace

const PlatJoyBackend* plat_JoySdlBackend() { return &s_sdlBackend; }

uint32_t platjoy_HatToPov(uint8_t hat) {
    // Matches whole values, not single bits: right and up together are one case, 4500.
    switch (hat) {
        case SDL_HAT_UP:
            return 0;
        case SDL_HAT_RIGHTUP:
            return 4500;
        case SDL_HAT_RIGHT:
            return 9000;
        case SDL_HAT_RIGHTDOWN:
            return 13500;
        case SDL_HAT_DOWN:
            return 18000;
        case SDL_HAT_LEFTDOWN:
            return 22500;
        case SDL_HAT_LEFT:
            return 27000;
        case SDL_HAT_LEFTUP:
            return 31500;
        default:
            return PLATJOY_HAT_CENTRED;
    }
}

// Widened before the shift, so 32767 reaches 65535 without overflow; -32768 gives 0 and rest gives
// 32768.
int32_t platjoy_AxisToRaw(int16_t value) { return static_cast<int32_t>(value) + 32768; }

PlatGuid platjoy_InstanceGuid(SDL_JoystickID instanceId, SDL_JoystickGUID product) {
    PlatGuid g = plat_GuidFromBytes(product.data);
    // Tells two controllers of one model apart, as their product identifiers can be equal.
    g.data1 = static_cast<uint32_t>(instanceId);
    return g;
}

uint16_t platjoy_SquareShape(unsigned int supported) {
    if (supported & SDL_HAPTIC_SINE) return SDL_HAPTIC_SINE;
    if (supported & SDL_HAPTIC_TRIANGLE) return SDL_HAPTIC_TRIANGLE;
    return 0;
}

uint16_t platjoy_SdlType(PlatJoyEffectType type, unsigned int supported) {
    switch (type) {
        case PlatJoyEffectType::Constant:
            return (supported & SDL_HAPTIC_CONSTANT) ? SDL_HAPTIC_CONSTANT : 0;
        case PlatJoyEffectType::Sine:
            return (supported & SDL_HAPTIC_SINE) ? SDL_HAPTIC_SINE : 0;
        case PlatJoyEffectType::Square:
            return platjoy_SquareShape(supported);
    }
    // Reached only by a value outside the enumeration; sdl_CreateEffect turns the 0 into null.
    return 0;
}

void platjoy_ToSdlEffect(uint16_t sdlType, const PlatJoyEffectParams& p, SDL_HapticEffect* out) {
    // Clears what isn't set below, such as the start delay and trigger button, so neither applies.
    std::memset(out, 0, sizeof(*out));
    SDL_HapticDirection direction{};
    direction.type = SDL_HAPTIC_CARTESIAN;
    direction.dir[0] = p.direction[0];
    direction.dir[1] = p.direction[1];
    // Without an envelope its times are 0, which gives no attack and no fade.
    const PlatJoyEnvelope envelope = p.hasEnvelope ? p.envelope : PlatJoyEnvelope{};
    if (sdlType == SDL_HAPTIC_CONSTANT) {
        SDL_HapticConstant& c = out->constant;
        c.type = sdlType;
        c.direction = direction;
        c.length = ms_Long(p.duration);
        c.level = level_Signed(p.magnitude);
        c.attack_length = ms_Short(envelope.attackTime);
        c.attack_level = level_Unsigned(envelope.attackLevel);
        c.fade_length = ms_Short(envelope.fadeTime);
        c.fade_level = level_Unsigned(envelope.fadeLevel);
        return;
    }
    // Every type but constant takes this form, sine and triangle alike.
    SDL_HapticPeriodic& w = out->periodic;
    w.type = sdlType;
    w.direction = direction;
    w.length = ms_Long(p.duration);
    w.period = ms_Short(p.periodic.period);
    w.magnitude = level_Signed(p.periodic.magnitude);
    w.offset = level_Signed(p.periodic.offset);
    // Wrapped to one turn, which also fits 16 bits: 45000 becomes 9000.
    w.phase = static_cast<uint16_t>(p.periodic.phase % 36000);
    w.attack_length = ms_Short(envelope.attackTime);
    w.attack_level = level_Unsigned(envelope.attackLevel);
    w.fade_length = ms_Short(envelope.fadeTime);
    w.fade_level = level_Unsigned(envelope.fadeLevel);
}
