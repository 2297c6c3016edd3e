/*
 * Keeps a list of game controllers, reads the selected one and turns its readings into button bits
 * and axis values. joy_Init opens a backend, whose enumeration reaches joy_AddDevice through
 * joy_EnumCallback, and selects the first device that passed the probe. From then on joy_Poll
 * reads that device into its own record and translates the record into JoyState, while JoyInfo
 * describes the selection. The list, the selection and the backend share one global block, and
 * devices have to be freed while the backend is still open.
 */
#include "runtime/joy.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "runtime/dlist.h"

JoyGlobals joy_Globals;
JoyInfoBlock JoyInfo;
JoyStateBlock JoyState;

namespace {

JoyGlobals& joy = joy_Globals;

// The bits of the capability probe, in the order of JoyInfo's bytes 1..6.
constexpr uint32_t kHatFlags[JOY_HATS] = {JOY_HAS_HAT0, JOY_HAS_HAT0 << 1, JOY_HAS_HAT0 << 2,
                                          JOY_HAS_HAT0 << 3};

constexpr int32_t kDeadZone = 0x800;
constexpr int64_t kAxisScale = 2182;  // full deflection past the dead zone gives 1023

// Readings before a read, and what a failed read leaves: every axis centred,
// hats centred, buttons up.
void reset_Readings(JoyDevice* d) {
    for (uint32_t& p : d->pov) p = JOY_HAT_CENTRED;
    std::memset(d->buttons, 0, sizeof(d->buttons));
    d->x = d->y = d->rx = d->ry = d->rudder = d->throttle = PLATJOY_AXIS_CENTRE;
}

// Cuts the text to size - 1 characters and always terminates it; size must not be 0, or the
// subtraction wraps.
void copy_Text(char* out, size_t size, const char* text) {
    const size_t n = std::min(std::strlen(text), size - 1);
    std::memcpy(out, text, n);
    out[n] = '\0';
}

DList<JoyDevice> device_List() { return {joy.deviceHead, joy.deviceTail, joy.deviceCount}; }

// Deselects first, so that joy.selected and JoyInfo do not outlive the record. The name and
// product texts sit in the same allocation and go with the one free.
void device_Free(JoyDevice* d) {
    if (d == joy.selected) joy_SelectDevice(nullptr);
    dlist_Unlink(device_List(), d);
    if (d->device != nullptr) {
        if (joy.input != nullptr) {
            joy.input->unacquire(d->device);
            joy.input->releaseDevice(d->device);
        }
        if (joy.lastDevice == d->device) joy.lastDevice = nullptr;
        d->device = nullptr;
    }
    std::free(d);
}

// Needs an open backend. When the query fails or nothing is attached the flags stay 0: the device
// remains listed, but joy_FindFirstPresent passes over it and joy_ReadDevice leaves it neutral.
void device_Probe(JoyDevice* d) {
    PlatJoyCaps caps{};
    if (joy.input->getCaps(d->device, &caps) != 0 || !caps.attached) return;
    d->flags |= JOY_PRESENT;
    if (caps.axisPresent[PLATJOY_SLIDER0]) d->flags |= JOY_HAS_THROTTLE;
    if (caps.axisPresent[PLATJOY_RZ]) d->flags |= JOY_HAS_RUDDER;
    for (uint32_t k = 0; k < JOY_HATS; ++k) {
        if (k < caps.hatCount) d->flags |= kHatFlags[k];
    }
    if (caps.forceFeedback) d->flags |= JOY_FORCE_FEEDBACK;
}

// Bits are packed 32 to a word: bit 37 is bit 5 of word 1. Numbers past the end are ignored.
void state_SetBit(uint32_t bit, bool on) {
    if (bit >= JOY_STATE_BITS) return;
    const uint32_t mask = 1u << (bit & 31);
    if (on)
        JoyState.buttons[bit >> 5] |= mask;
    else
        JoyState.buttons[bit >> 5] &= ~mask;
}

}  // namespace

void joy_SetBackend(const PlatJoyBackend* backend) { joy.backend = backend; }

// Returns 0 even when the backend does not open; joy.input is then null, no device gets listed and
// the selection stays empty.
int32_t joy_Init(void* hInstance, PlatWindow* hWnd) {
    if (joy.initialised) joy_Release();
    joy.hInstance = hInstance;
    joy.hWnd = hWnd;
    joy_SelectDevice(nullptr);
    joy_ClearInput();
    const PlatJoyBackend* backend = joy.backend != nullptr ? joy.backend : plat_JoySdlBackend();
    joy.input = backend->open() == 0 ? backend : nullptr;
    joy_EnumDevices();
    joy_SelectDevice(joy_FindFirstPresent());
    joy.mode = 3;
    joy.initialised = 1;
    return 0;
}

void joy_Release() {
    if (!joy.initialised) return;
    // Must come before close(), because freeing a device calls the backend through joy.input.
    joy_FreeDevices();
    if (joy.input != nullptr) joy.input->close();
    joy.input = nullptr;
    joy.initialised = 0;
}

void joy_Reset() {
    joy_Release();
    joy_FreeDevices();  // also those listed without joy_Init
    // The assignment overwrites the list head, so the list has to be empty by now or its records
    // would leak. It also drops the backend chosen with joy_SetBackend.
    joy = JoyGlobals{};
    JoyInfo = JoyInfoBlock{};
    JoyState = JoyStateBlock{};
}

void joy_SetMode(uint32_t value) { joy.mode = value; }

void joy_EnumDevices() {
    joy_FreeDevices();
    if (joy.input != nullptr) joy.input->enumDevices(joy_EnumCallback, nullptr);
}

void joy_FreeDevices() {
    while (joy.deviceHead != nullptr) device_Free(joy.deviceHead);
}

int32_t joy_EnumCallback(const PlatJoyInstance* instance, void*) {
    joy_AddDevice(JOY_KIND_INPUT, instance->name, instance->product, &instance->guidInstance,
                  &instance->guidProduct, -1);
    return 1;
}

// Creates the backend device, then one block holding the record followed by both texts. Null means
// wrong kind, no backend, a missing GUID, or a failed creation or allocation; nothing is listed
// then.
JoyDevice* joy_AddDevice(uint32_t kind, const char* name, const char* product, const PlatGuid* guidInstance,
                         const PlatGuid* guidProduct, int32_t winmmId) {
    if (kind != JOY_KIND_INPUT || joy.input == nullptr || guidInstance == nullptr || guidProduct == nullptr) {
        return nullptr;
    }
    if (name == nullptr) name = "";
    if (product == nullptr) product = "";
    joy.lastDevice = joy.input->createDevice(guidInstance);
    if (joy.lastDevice == nullptr) return nullptr;
    const size_t nameSize = std::strlen(name) + 1;
    const size_t productSize = std::strlen(product) + 1;
    auto* d = static_cast<JoyDevice*>(std::malloc(sizeof(JoyDevice) + nameSize + productSize));
    if (d == nullptr) {
        // No record owns the new handle yet, so it is released here.
        joy.input->releaseDevice(joy.lastDevice);
        joy.lastDevice = nullptr;
        return nullptr;
    }
    std::memset(d, 0, sizeof(JoyDevice));
    char* texts = reinterpret_cast<char*>(d + 1);
    d->kind = kind;
    d->name = texts;
    d->product = texts + nameSize;
    std::memcpy(d->name, name, nameSize);
    std::memcpy(d->product, product, productSize);
    d->guidInstance = *guidInstance;
    d->guidProduct = *guidProduct;
    d->winmmId = winmmId;
    reset_Readings(d);
    d->device = joy.lastDevice;
    dlist_Append(device_List(), d);
    device_Probe(d);
    return d;
}

// Starts from neutral readings, so each early return leaves the sticks centred and the buttons up
// instead of the previous state.
void joy_ReadDevice(JoyDevice* d) {
    reset_Readings(d);
    if (!(d->flags & JOY_PRESENT) || d->device == nullptr || joy.input == nullptr) return;
    const PlatJoyBackend* in = joy.input;
    if (in->acquire(d->device) < 0 || in->poll(d->device) != 0) return;
    PlatJoyReading r;
    if (in->getState(d->device, &r) != 0) return;
    for (uint32_t i = 0; i < PLATJOY_BUTTONS; ++i) {
        if (r.buttons[i] & 0x80) d->buttons[i >> 5] |= 1u << (i & 31);
    }
    for (uint32_t k = 0; k < JOY_HATS; ++k) {
        // Hats the probe did not find stay centred, whatever the backend reports for them.
        if (d->flags & kHatFlags[k]) d->pov[k] = r.pov[k];
    }
    d->x = r.axis[PLATJOY_X];
    d->y = r.axis[PLATJOY_Y];
    d->throttle = r.axis[PLATJOY_SLIDER0];
    d->rx = r.axis[PLATJOY_RX];
    d->ry = r.axis[PLATJOY_RY];
    d->rudder = r.axis[PLATJOY_RZ];
    d->z = r.axis[PLATJOY_Z];
    d->slider1 = r.axis[PLATJOY_SLIDER1];
}

// Takes the offset from the centre, removes the dead zone and scales with rounding. An offset of
// 1000 lies inside the zone and gives 0; 32767 gives 30719 * 2182, which rounds to 1023.
int32_t joy_ScaleAxis(int32_t raw) {
    int64_t a = static_cast<int64_t>(raw) - PLATJOY_AXIS_CENTRE;
    if (a < 0) a = std::min<int64_t>(a + kDeadZone, 0);
    if (a > 0) a = std::max<int64_t>(a - kDeadZone, 0);
    // An arithmetic shift: values below zero round toward minus infinity.
    return static_cast<int32_t>((a * kAxisScale + 0x8000) >> 16);
}

void joy_Poll() {
    JoyDevice* d = joy.selected;
    if (d == nullptr) {
        joy_ClearInput();
        return;
    }
    joy_ReadDevice(d);
    if (!(d->flags & JOY_PRESENT)) {
        joy_ClearInput();
        return;
    }
    for (uint32_t i = 0; i < PLATJOY_BUTTONS; ++i) state_SetBit(i, (d->buttons[i >> 5] >> (i & 31)) & 1);
    for (uint32_t k = 0; k < JOY_HATS; ++k) {
        if (d->flags & kHatFlags[k]) joy_PovToBits(d->pov[k], JOY_HAT_BITS + 4 * k);
    }
    const int32_t scaled[6] = {d->x, d->y, d->throttle, d->rudder, d->rx, d->ry};
    // Keeps the low 16 bits: a scaled -1023 becomes 64513.
    for (int i = 0; i < 6; ++i) JoyState.axis[i] = joy_ScaleAxis(scaled[i]) & 0xFFFF;
    // These last two axes skip the dead zone and scaling; their low 16 bits are taken as signed,
    // so 40000 becomes -25536.
    JoyState.axis[6] = static_cast<int16_t>(static_cast<uint32_t>(d->z) & 0xFFFF);
    JoyState.axis[7] = static_cast<int16_t>(static_cast<uint32_t>(d->slider1) & 0xFFFF);
    // A latch bit lasts only while its button is held; polling clears latches but does not set
    // them.
    for (uint32_t w = 0; w < JOY_STATE_WORDS; ++w) JoyState.latch[w] &= JoyState.buttons[w];
}

JoyDevice* joy_FindFirstPresent() {
    for (JoyDevice* d = joy.deviceHead; d != nullptr; d = d->next) {
        if (d->flags & JOY_PRESENT) return d;
    }
    return nullptr;
}

JoyDevice* joy_FindDevice(const PlatGuid* guidInstance) {
    if (guidInstance == nullptr) return nullptr;
    for (JoyDevice* d = joy.deviceHead; d != nullptr; d = d->next) {
        if (plat_GuidEqual(d->guidInstance, *guidInstance)) return d;
    }
    return nullptr;
}

void joy_SelectDevice(JoyDevice* d) {
    JoyInfo = JoyInfoBlock{};
    joy.selected = d;
    if (d == nullptr) return;
    // Flag bit i becomes caps[i], so the flag values and the order of the caps must change
    // together.
    for (uint32_t i = 0; i < JOYCAP_COUNT; ++i) JoyInfo.caps[i] = (d->flags >> i) & 1;
    copy_Text(JoyInfo.name, sizeof(JoyInfo.name), d->name);
    copy_Text(JoyInfo.product, sizeof(JoyInfo.product), d->product);
    JoyInfo.guidInstance = d->guidInstance;
    JoyInfo.guidProduct = d->guidProduct;
}

void joy_ClearInput() { JoyState = JoyStateBlock{}; }

void joy_SetBit(uint32_t bit) { state_SetBit(bit, true); }
void joy_ClearBit(uint32_t bit) { state_SetBit(bit, false); }

// Takes the first sector whose bound is not below the value: 9000 is past 6800 but within 11200,
// so Right. 35000 is past every bound and keeps Up, closing the circle.
void joy_PovToBits(uint32_t value, uint32_t firstBit) {
    enum : uint8_t { Up = 1, Down = 2, Left = 4, Right = 8 };
    // The upper bound of each sector of the circle and what it sets.
    static constexpr struct {
        uint32_t upTo;
        uint8_t set;
    } kSectors[] = {
        {2200, Up},    {6800, Up | Right},   {11200, Right}, {15000, Down | Right},
        {20200, Down}, {24800, Down | Left}, {29200, Left},  {33800, Up | Left},
    };
    if (firstBit >= JOY_STATE_BITS) return;
    uint8_t set = 0;
    if ((value & 0xFFFF) != JOY_HAT_CENTRED) {
        set = Up;  // above the last sector
        for (const auto& s : kSectors) {
            if (value <= s.upTo) {
                set = s.set;
                break;
            }
        }
    }
    // All four bits are written each time, so a direction let go since the last poll is cleared.
    state_SetBit(firstBit + 0, set & Up);
    state_SetBit(firstBit + 1, set & Down);
    state_SetBit(firstBit + 2, set & Left);
    state_SetBit(firstBit + 3, set & Right);
}
