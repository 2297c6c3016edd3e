// The program's own start-up path over SDL: a virtual controller is listed
// and selected by the game main, the poll reads it while the first state
// runs, and shutdown gives it back.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <string>

#include "fakes/fake_log.h"
#include "runtime/ffb.h"
#include "runtime/game/game.h"
#include "runtime/game/sys_main.h"
#include "runtime/joy.h"
#include "runtime/sys.h"
#include "startup_support.h"
#include "testkit/sdl_inject.h"

namespace {

// Test lifetime: what the posted check saw inside the running program.
struct StartupSeen {
    int stick;
    bool ran;
    std::string selected;
    uint8_t caps[JOYCAP_COUNT];
    JoyStateBlock state;
    int32_t deviceCount;
    bool published;
};
StartupSeen s_seen;

// Runs on the main thread at the first pump of "MainMenu".
void startup_Check(void*) {
    s_seen.ran = true;
    s_seen.deviceCount = joy_Globals.deviceCount;
    if (joy_Globals.selected != nullptr) s_seen.selected = joy_Globals.selected->name;
    std::memcpy(s_seen.caps, JoyInfo.caps, sizeof(s_seen.caps));
    s_seen.published = ffb_Globals.shared.view != nullptr;
    inject::StickAxis(s_seen.stick, 0, -32768);
    inject::StickAxis(s_seen.stick, 1, 32767);
    inject::StickAxis(s_seen.stick, 5, 40000 - 32768);  // rotation Z: the rudder
    inject::StickAxis(s_seen.stick, 6, 0);              // slider 0: the throttle, centred
    inject::StickButton(s_seen.stick, 0, true);
    inject::StickButton(s_seen.stick, 9, true);
    inject::StickHat(s_seen.stick, 0, 0x02 | 0x04);  // right and down
    joy_Poll();
    s_seen.state = JoyState;
    inject::Press(sc::Escape);
}

// Start-up pumps messages on its way; the check waits for the state runner.
void startup_PostCheckAtTheRunner(const char* call) {
    if (std::strcmp(call, "charattr_Load") == 0) plat_PostCall(startup_Check, nullptr);
}

}  // namespace

TEST(JoyStartup, TheGameMainSelectsAControllerThatSdlSeesAndThePollReadsIt) {
    s_seen = StartupSeen{};
    inject::AllowBackgroundSticks(true);
    s_seen.stick = inject::AttachStick("Kestrel Test Flight Stick", 8, 12, 1);
    ASSERT_GE(s_seen.stick, 0);
    const std::string mapping = "Kestrel Unit Demo startup " + std::to_string(getpid());
    ffb_SetMappingName(mapping.c_str());
    joy_SetBackend(nullptr);
    fake_ResetLog();
    fake_Log.observer = startup_PostCheckAtTheRunner;
    char name[] = "kestrel";
    char* argv[] = {name, nullptr};
    {
        ScratchGameFolder game;
        EXPECT_EQ(sys_Main(1, argv, game_Main), 0);
    }

    ASSERT_TRUE(s_seen.ran);
    EXPECT_EQ(s_seen.deviceCount, 1);
    EXPECT_EQ(s_seen.selected, "Kestrel Test Flight Stick");
    // Eight axes: slider 0 and rotation Z exist; one hat; no force feedback.
    const uint8_t caps[JOYCAP_COUNT] = {1, 1, 1, 1, 0, 0, 0, 0};
    EXPECT_EQ(std::memcmp(s_seen.caps, caps, sizeof(caps)), 0);
    EXPECT_TRUE(s_seen.published);
    EXPECT_EQ(s_seen.state.axis[0], 0xFC01);
    EXPECT_EQ(s_seen.state.axis[1], 1023);
    EXPECT_EQ(s_seen.state.axis[2], 0);
    EXPECT_EQ(s_seen.state.axis[3], 173);
    EXPECT_EQ(s_seen.state.buttons[0], 1u | 1u << 9);
    EXPECT_EQ(s_seen.state.buttons[4], 1u << 1 | 1u << 3);  // hat 0 down and right

    // Shutdown released the joystick and closed the block.
    EXPECT_EQ(joy_Globals.initialised, 0);
    EXPECT_EQ(joy_Globals.deviceHead, nullptr);
    EXPECT_EQ(ffb_Globals.shared.view, nullptr);
    inject::DetachStick(s_seen.stick);
    fake_ResetLog();
    ffb_SetMappingName(nullptr);
}
