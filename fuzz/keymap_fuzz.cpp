// Takes its input as a keyhelp string table followed by key-map writes into
// the binding table, as a player file may carry them, and runs everything
// that reads the bindings: the help pages with their texts, the key names,
// the mission's scan lists and two frames of the input step with every key,
// mouse button and joystick button down. Nothing may read outside its
// tables, and the main heap must be as it was afterwards.
//
// Input: u16 table size (little-endian), the table, then records of 16
// bytes: u16 slot, u32 flags, i16 key, i16 mouse buttons, u8 joystick
// button, i16 modifier key, i16 modifier mouse, u8 modifier joystick.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "fakes/fake_log.h"
#include "fuzz_support.h"
#include "runtime/game/gameloop.h"
#include "runtime/game/input_bind.h"
#include "runtime/game/input_cmd.h"
#include "runtime/game/input_sample.h"
#include "runtime/game/key_help.h"
#include "runtime/game/key_names.h"
#include "runtime/joy.h"
#include "runtime/key_state.h"
#include "runtime/sys_mouse.h"
#include "runtime/text.h"

namespace {

constexpr size_t kRecordSize = 16;
constexpr uint32_t kMouseEvents[] = {MOUSE_LEFT_DOWN,   MOUSE_LEFT_UP,       MOUSE_RIGHT_DOWN, MOUSE_RIGHT_UP,
                                     MOUSE_MIDDLE_DOWN, MOUSE_WHEEL_FORWARD, MOUSE_WHEEL_BACK};

uint16_t u16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t u32(const uint8_t* p) { return u16(p) | static_cast<uint32_t>(u16(p + 2)) << 16; }

void keyMap_Write(const uint8_t* r) {
    KeyBinding& b = key_Bindings[u16(r) % kKeyBindingSlots];
    b.flags = u32(r + 2);
    b.key = static_cast<int16_t>(u16(r + 6));
    b.mouseButtons = static_cast<int16_t>(u16(r + 8));
    b.joyButton = r[10];
    b.modifierKey = static_cast<int16_t>(u16(r + 11));
    b.modifierMouse = static_cast<int16_t>(u16(r + 13));
    b.modifierJoy = r[15];
}

void everything_Read() {
    help_Build();
    for (int32_t i = 0; i < help_PageCount; ++i) help_TurnPage(1);
    help_TurnPage(0);
    char text[kKeyBindingTextSize];
    for (const KeyBinding& b : key_Bindings) key_FormatBinding(&b, text);
    input_InitForMission();
    std::memset(key_Keyboard.keyDown, 1, sizeof key_Keyboard.keyDown);
    for (uint32_t& w : JoyState.buttons) w = 0xFFFFFFFFu;
    for (int32_t& a : JoyState.axis) a = 0xFFFF;
    MouseState.buttons = 0xFFFFFFFFu;
    MouseState.dx = MouseState.dy = 7;
    for (uint32_t frame = 1; frame <= 2; ++frame) {
        gameloop_FrameCount = static_cast<int32_t>(frame);
        input_ProcessFrame(frame);
    }
    for (uint32_t slot = 0; slot < static_cast<uint32_t>(kKeyBindingSlots); ++slot) {
        input_IsCommandHeld(slot);
        input_JoyAxisCommand(slot, 3);
        input_JoyButtonCommand(slot, 3);
        input_Queue.count = 0;
    }
    for (uint32_t event : kMouseEvents) input_MouseEventToBindings(event);
}

// Process lifetime: the bindings as start-up sorts them, sorted once (the
// sort is slow for a fuzz input).
std::array<KeyBinding, kKeyBindingSlots> s_sorted;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    key_SortBindings();
    s_sorted = key_Bindings;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2 || size > 0x100000) return 0;
    const size_t tableSize = u16(data);
    if (tableSize > size - 2) return 0;
    // Every input starts where the program starts, with heaps of its own.
    fake_ResetProcess();
    fuzz_InitHeaps();
    const FuzzHeapUse before = fuzz_HeapUse(&mem_MainHeap);
    void* block = mem_GetMemEx(static_cast<uint32_t>(tableSize), 4, 0, "LOADED FILE");
    fuzz_Check(block != nullptr || tableSize == 0);
    if (block) std::memcpy(block, data + 2, tableSize);
    text_KeyHelpTable = block ? text_AdoptTable(block, 0x1000) : nullptr;
    key_Bindings = s_sorted;
    for (size_t at = 2 + tableSize; at + kRecordSize <= size; at += kRecordSize) keyMap_Write(data + at);
    everything_Read();
    // What the input took, given back: then the heap is as it was.
    text_ReleaseTables();
    sys_SetMouseHandlerList(nullptr);
    fuzz_Check(fuzz_HeapUse(&mem_MainHeap) == before);
    return 0;
}
