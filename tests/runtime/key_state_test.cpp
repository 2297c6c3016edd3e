/*
 * Drives the keyboard code with scripted SDL input, or directly through key_Down, key_Up and
 * key_Char, and checks the two things it keeps: a ring of event words and a table of the keys held
 * down. A press adds a word and marks the key, a typed character fills in the latest press, and a
 * release only clears the mark. Injected input takes effect when sys_PumpMessages runs, so the
 * tests pump before they look. The ring and the table are global, which is why the tests without a
 * fixture begin with key_InitState.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell_support.h"
#include "testkit/sdl_inject.h"

namespace {

// A word of 0 means that the ring is empty and ends the loop. Reading takes the events out, so a
// second call returns nothing new.
std::vector<uint32_t> ring_ReadAll() {
    std::vector<uint32_t> out;
    for (uint32_t e = key_GetNext(); e != 0; e = key_GetNext()) out.push_back(e);
    return out;
}

// The script is a plain function pointer, so the lambdas in the table can't capture anything.
struct KeyWordCase {
    const char* what;
    void (*script)();
    std::vector<uint32_t> words;
};

}  // namespace

using KeyState = ShellTest;

// Scripted SDL input through the window procedure gives the ring's words:
// vk | ch << 8 | flags << 16.
TEST_F(KeyState, ScriptedKeysGiveKeyEventWords) {
    // In 0x02004141 the low byte 0x41 is the key, the next 0x41 is the character 'A', and 0x0200
    // says that shift was held. The other flags are 0x0800 for ctrl, 0x0100 for an extended key
    // and 0x0080 for a repeat, so right ctrl gives 0x0900.
    const KeyWordCase cases[] = {
        {"shift", [] { inject::Key(sc::LShift, true); }, {0x02000010}},
        {"ctrl+A", [] { inject::Key(sc::LCtrl, true), inject::Key(sc::A, true); }, {0x08000011, 0x08000041}},
        {"repeated A",
         [] { inject::Key(sc::A, true), inject::Key(sc::A, true, true); },
         {0x00000041, 0x00800041}},
        {"arrow", [] { inject::Key(sc::Right, true); }, {0x01000027}},
        {"right ctrl", [] { inject::Key(sc::RCtrl, true); }, {0x09000011}},
        {"insert", [] { inject::Key(sc::Insert, true); }, {0x0100002D}},
        {"A then text a", [] { inject::Key(sc::A, true), inject::Text("a"); }, {0x00006141}},
        {"shift+A then text A",
         [] { inject::Key(sc::LShift, true), inject::Key(sc::A, true), inject::Text("A"); },
         {0x02000010, 0x02004141}},
        {"enter", [] { inject::Press(sc::Return); }, {0x00000D0D}},
        {"keypad enter", [] { inject::Press(sc::KpEnter); }, {0x01000D0D}},
        {"escape", [] { inject::Press(sc::Escape); }, {0x00001B1B}},
        {"backspace", [] { inject::Press(sc::Backspace); }, {0x00000808}},
        {"tab", [] { inject::Press(sc::Tab); }, {0x00000909}},
        {"release only", [] { inject::Key(sc::A, false); }, {}},
    };
    for (const KeyWordCase& c : cases) {
        c.script();
        EXPECT_EQ(sys_PumpMessages(), 0) << c.what;
        EXPECT_EQ(ring_ReadAll(), c.words) << c.what;
        // Keys left down would put their flags on the next case's words. The releases need a pump
        // of their own to be handled before the ring is cleared.
        for (int s : {sc::LShift, sc::LCtrl, sc::RCtrl, sc::A, sc::Right, sc::Insert}) inject::Key(s, false);
        sys_PumpMessages();
        key_ClearRing();
    }
}

TEST_F(KeyState, KeysDownFollowPressAndRelease) {
    inject::Key(sc::A, true);
    inject::Key(sc::LShift, true);
    sys_PumpMessages();
    EXPECT_EQ(key_Keyboard.keyDown['A'], 1);
    EXPECT_EQ(key_Keyboard.keyDown[VK_SHIFT], 1);
    inject::Key(sc::A, false);
    sys_PumpMessages();
    EXPECT_EQ(key_Keyboard.keyDown['A'], 0);
    EXPECT_EQ(key_Keyboard.keyDown[VK_SHIFT], 1);
    // A focus change lets go of every key but keeps the typed events.
    inject::FocusLost();
    sys_PumpMessages();
    EXPECT_EQ(key_Keyboard.keyDown[VK_SHIFT], 0);
    // The two events are the presses of A and shift; neither the release nor the focus change
    // added one.
    EXPECT_EQ(ring_ReadAll().size(), 2u);
}

TEST(KeyRing, AFullRingKeepsItsUnreadEvents) {
    key_InitState();
    // The 130 presses are more than the ring holds, and it keeps the oldest. The codes run from
    // 0x20 to 0xA1, which avoids shift and ctrl, so the words carry no flags and equal the codes.
    for (uint32_t i = 0; i < 130; ++i) key_Down(0x20 + i, 0);
    key_Char('z');  // belongs to a dropped press: touches nothing
    std::vector<uint32_t> events = ring_ReadAll();
    ASSERT_EQ(events.size(), KEY_RING_SIZE - 1);
    for (uint32_t i = 0; i < events.size(); ++i) EXPECT_EQ(events[i], 0x20 + i) << i;
    // The ring works on after the read.
    key_Down('B', 0);
    key_Char('b');
    EXPECT_EQ(key_GetNext(), 0x6242u);
    EXPECT_EQ(key_GetNext(), 0u);
}

TEST(KeyRing, ClearRingAndClearStateEachClearTheirOwnPart) {
    key_InitState();
    key_Char('x');  // before any press: nothing to fill
    key_Down('Q', 0);
    key_Down('W', 0);
    // Clearing the ring drops both presses but leaves Q held; clearing the state below does the
    // opposite and leaves the press of E to be read.
    key_ClearRing();
    EXPECT_EQ(key_GetNext(), 0u);
    EXPECT_EQ(key_Keyboard.keyDown['Q'], 1);
    key_Down('E', 0);
    key_ClearState();
    EXPECT_EQ(key_Keyboard.keyDown['E'], 0);
    EXPECT_EQ(key_GetNext(), uint32_t{'E'});
}

TEST(KeyRing, FlagsComeFromTheKeysHeldAndTheMessageBits) {
    key_InitState();
    key_Down(VK_CONTROL, KEY_LPARAM_EXTENDED);
    key_Down(VK_SHIFT, 0);
    key_Down('A', KEY_LPARAM_WASDOWN);
    key_Up(VK_CONTROL, 0);
    key_Down('B', 0);
    // A modifier counts on its own press: ctrl gives 0x0800 plus 0x0100 for extended. Shift
    // pressed while ctrl is held gives 0x0A00, and B after ctrl is released keeps only shift's
    // 0x0200.
    EXPECT_EQ(ring_ReadAll(), (std::vector<uint32_t>{0x09000011, 0x0A000010, 0x0A800041, 0x02000042}));
    key_Down(0x141, 0);  // the code is taken as its low byte
    EXPECT_EQ(key_Keyboard.keyDown[0x41], 1);
    // A was never released, yet the word has no repeat flag: that flag follows the message bit,
    // not the table of held keys.
    EXPECT_EQ(key_GetNext(), 0x02000041u);
}

TEST_F(KeyState, SettingALockKeySendsPressAndReleaseOnlyWhenItDiffers) {
    // Starts from a known state, and the read after it throws away events that this change may
    // have caused.
    key_SetLockState(VK_NUMLOCK, 0);
    ring_ReadAll();
    ASSERT_EQ(key_GetNumLock(), 0);
    EXPECT_EQ(key_SetNumLock(1), 0);
    EXPECT_EQ(key_GetNumLock(), 1);
    // The press and release were handled before the call returned.
    EXPECT_EQ(ring_ReadAll(), (std::vector<uint32_t>{VK_NUMLOCK}));
    EXPECT_EQ(key_Keyboard.keyDown[VK_NUMLOCK], 0);
    EXPECT_TRUE(Hooked(WM_KEYDOWN, VK_NUMLOCK));
    EXPECT_TRUE(Hooked(WM_KEYUP, VK_NUMLOCK));
    // Emptied so that the check below sees only messages from the second call.
    hooked().clear();
    EXPECT_EQ(key_SetNumLock(1), 0);  // already on: nothing is sent
    EXPECT_TRUE(hooked().empty());
    EXPECT_EQ(key_GetNext(), 0u);

    key_SetLockState(VK_CAPITAL, 1);
    key_SetLockState(VK_SCROLL, 1);
    EXPECT_EQ(key_GetCapsLock(), 1);
    EXPECT_EQ(key_GetScrollLock(), 1);
    key_SetCapsLockOff();
    key_SetScrollLockOff();
    EXPECT_EQ(key_GetCapsLock(), 0);
    EXPECT_EQ(key_GetScrollLock(), 0);
}

TEST_F(KeyState, ALockKeyPressedByTheUserTogglesTheKeptState) {
    const int before = key_GetNumLock();
    inject::Press(sc::NumLock);
    sys_PumpMessages();
    // The lock may start on or off, so the test compares with the flipped value rather than a
    // fixed one.
    EXPECT_EQ(key_GetNumLock(), before ^ 1);
}
