// Start-up opened for one test: the platform and the window, a scratch game
// folder, the joystick over the fake backend, a clock that does not sleep,
// plenty of memory, every neighbour's placeholder as it starts, boxes
// recorded, and the calls the placeholders saw.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "combat/combat.h"
#include "frontend/frontend.h"
#include "frontend/placeholders.h"
#include "gfx/placeholders.h"
#include "mission/mission.h"
#include "net/net.h"
#include "platform/joystick/plat_joy_fake.h"
#include "platform/window/plat_time.h"
#include "runtime/errlog.h"
#include "runtime/ffb.h"
#include "runtime/game.h"
#include "runtime/gameloop.h"
#include "runtime/input_bind.h"
#include "runtime/joy.h"
#include "runtime/keys.h"
#include "runtime/placeholders.h"
#include "runtime/state_runner.h"
#include "runtime/sys.h"
#include "runtime/sys_clock.h"
#include "runtime/sys_dump.h"
#include "runtime/sys_mouse.h"
#include "runtime/sys_timer.h"
#include "runtime/sysinfo.h"
#include "runtime/text.h"
#include "runtime_support.h"
#include "session/session.h"
#include "sound/audio.h"
#include "sound/placeholders.h"
#include "startup_support.h"
#include "terrain/terrain.h"

inline std::vector<std::string> placeholderCalls() {
    std::vector<std::string> v;
    for (int i = 0; i < placeholder_Log.count && i < kPlaceholderLogSize; ++i)
        v.emplace_back(placeholder_Log.call[i]);
    return v;
}

// Every neighbour flag and placeholder answer the pass and start-up touch.
inline void neighbours_Reset() {
    game_ResetShell();
    gfx_Placeholder = GfxPlaceholderSetup{};
    fe_Placeholder = FrontendPlaceholderSetup{};
    fe_ExitPage[0] = '\0';
    gamecfg_Config = GameConfig{};
    itemdef_Count = 0;
    audio_OutputMode = 0;
    errlog_On = 0;
    sys_StackTraceOn = 1;
    punt_LogOn = 0;
    score_SaveScores = 0;
    net_BadPacketReport = 0;
    net_GatewayHost[0] = '\0';
    net_GatewayPort = kNetGatewayPort;
    terrain_ShadowMapOn = 0;
    loadscreen_BarOn = 0;
    mission_EndStatus = 0;
    demo_FixedStep = 0;
    sound_ResetPlaceholderCalls();
    sysinfo_ResetWatermarks();
    key_ResetBindings();
    placeholder_ResetLog();
}

class StartupTest : public ::testing::Test {
protected:
    virtual GamePack pack() const { return GamePack::Sample; }
    void SetUp() override {
        sys_ResetManager();
        neighbours_Reset();
        ASSERT_EQ(plat_Init(), 0);
        folder = std::make_unique<ScratchGameFolder>(pack());
        std::ofstream("meminfo") << "MemTotal: 8388608 kB\nMemAvailable: 4194304 kB\nSwapTotal: 0 kB\n";
        previousMeminfo = sysinfo_SetMeminfoPath("meminfo");
        previousClock = sys_SetClock(&kNoSleep);
        joyfake_Reset();
        joy_SetBackend(joyfake_Backend());
        mapping = "Kestrel Unit Demo test " + std::to_string(getpid());
        ffb_SetMappingName(mapping.c_str());
        ASSERT_EQ(sys_CreateWindow(nullptr, 1), 1);
        sys_ResetTimer();
        SysMgr.active.store(1);
        sys_Timer.increment = 1;
        sys_ResetMouseHandlers();
        game_Shell.defReadKey = kDefReadKey;  // as the command-line pass leaves it
        SysMgr.mainHeapSize = 0x400000;       // small heaps: nothing here needs more
        SysMgr.sysHeapSize = 0x40000;
        SysMgr.tempHeapSize = 0x40000;
        boxes = std::make_unique<BoxRecorder>();
    }
    void TearDown() override {
        boxes.reset();
        sys_TimerStop();
        if (SysMgr.hWnd != nullptr) plat_DestroyWindow(SysMgr.hWnd);
        sys_FreeMouseHandlers();
        ffb_Close();
        ffb_Release();
        joy_Release();
        joy_SetBackend(nullptr);
        ffb_SetMappingName(nullptr);
        sys_SetClock(previousClock);
        sysinfo_SetMeminfoPath(previousMeminfo);
        text_ReleaseTables();
        folder.reset();
        plat_Quit();
        neighbours_Reset();
        sys_ResetManager();
    }
    static std::vector<std::string> Boxes() { return BoxRecorder::boxes(); }
    static std::string LastLogLine() {
        const std::string log = readWholeFile("_errlog.txt");
        if (log.empty()) return "";
        const size_t end = log.size() - 1;
        const size_t start = log.rfind('\n', end - 1);
        return log.substr(start == std::string::npos ? 0 : start + 1,
                          end - (start == std::string::npos ? 0 : start + 1));
    }
    static constexpr SysClock kNoSleep{plat_TickCount, [](uint32_t) {}};
    std::unique_ptr<ScratchGameFolder> folder;
    std::unique_ptr<BoxRecorder> boxes;
    const char* previousMeminfo = nullptr;
    const SysClock* previousClock = nullptr;
    std::string mapping;
};
