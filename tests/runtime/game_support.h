// Start-up opened for one test: the platform and the window, a scratch game
// folder, the joystick over the fake backend, a clock that does not sleep,
// plenty of memory, the graphics layer on the null executor behind a
// recorder with a machine of the test's own, every neighbour's placeholder
// as it starts, boxes recorded, and the calls the placeholders saw.
#pragma once

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "combat/combat.h"
#include "fakes/fake_log.h"
#include "fakes/frontend_fake.h"
#include "fakes/sound_fake.h"
#include "frontend/frontend.h"
#include "gfx/glib2/ghw.h"
#include "gfx/glib2/ghw_local.h"
#include "mission/mission.h"
#include "net/net.h"
#include "platform/gfx8/core/profile.h"
#include "platform/gfx8/null/null_executor.h"
#include "platform/gfx8/rec/recorder.h"
#include "fakes/joystick_fake.h"
#include "platform/window/plat_time.h"
#include "runtime/errlog.h"
#include "runtime/ffb.h"
#include "runtime/game/game.h"
#include "runtime/game/gameloop.h"
#include "runtime/game/input_bind.h"
#include "runtime/game/state_runner.h"
#include "runtime/joy.h"
#include "runtime/keys.h"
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
#include "startup_support.h"
#include "terrain/terrain.h"

inline std::vector<std::string> fakeCalls() {
    std::vector<std::string> v;
    for (int i = 0; i < fake_Log.count && i < kFakeLogSize; ++i) v.emplace_back(fake_Log.call[i]);
    return v;
}

// What the graphics layer of start-up meets: a graphics system too old, no
// root object, and what a test looks at when the root object is made and
// when a device opens and closes.
struct StartupGfx {
    bool oldGraphics = false;
    bool noRoot = false;
    void (*onRoot)() = nullptr;
    void (*onOpen)() = nullptr;
    void (*onClose)() = nullptr;
};
inline StartupGfx startup_Gfx;

class ProbeExecutor final : public gfx8::NullExecutor {
public:
    int32_t OpenDevice(gfx8::Device*) override {
        if (startup_Gfx.onOpen != nullptr) startup_Gfx.onOpen();
        return gfx8::OK;
    }
    void CloseDevice(gfx8::Device*) override {
        if (startup_Gfx.onClose != nullptr) startup_Gfx.onClose();
    }
};

// A machine without a processor to name and a clock that runs a millisecond
// a reading, so that the log's head is written at once.
inline bool startup_Cpuid(uint32_t, SysCpuidRegs* out) {
    *out = SysCpuidRegs{};
    return true;
}
inline uint64_t startup_ClockNs() {
    static uint64_t ns = 0;
    return ns += 1000000;
}
inline uint64_t startup_TimeStamp() {
    static uint64_t cycles = 0;
    return cycles += 1000000;
}
inline int32_t startup_HasDirectX81() { return startup_Gfx.oldGraphics ? 0 : 1; }
inline gfx8::Root* startup_CreateRoot(uint32_t version) {
    if (startup_Gfx.onRoot != nullptr) startup_Gfx.onRoot();
    return startup_Gfx.noRoot ? nullptr : gfx8_Create(version);
}
inline constexpr GhwSystem kStartupSystem{startup_Cpuid, startup_TimeStamp,    startup_ClockNs,
                                          sysinfo_Probe, startup_HasDirectX81, startup_CreateRoot};

// The process as it starts, every fake as it starts, and the test's own
// graphics answers.
inline void neighbours_Reset() {
    fake_ResetProcess();
    startup_Gfx = StartupGfx{};
}

class StartupTest : public ::testing::Test {
protected:
    virtual GamePack pack() const { return GamePack::Sample; }
    void SetUp() override {
        neighbours_Reset();
        ASSERT_EQ(plat_Init(), 0);
        folder = std::make_unique<ScratchGameFolder>(pack());
        std::ofstream("meminfo") << "MemTotal: 8388608 kB\nMemAvailable: 4194304 kB\nSwapTotal: 0 kB\n";
        joyfake_Reset();
        mapping = "Kestrel Unit Demo test " + std::to_string(getpid());
        ASSERT_EQ(sys_CreateWindow(nullptr, 1), 1);
        StartupWords();
    }
    void TearDown() override {
        sys_TimerStop();
        // What start-up took goes back with the process reset; the device
        // goes while the recorder still executes it.
        neighbours_Reset();
        gfx8::gfx8_SetProfile(nullptr);
        gfx8::gfx8_SetExecutor(nullptr);
        boxes.reset();
        if (SysMgr.hWnd != nullptr) plat_DestroyWindow(SysMgr.hWnd);
        // A death test's child publishes under this name and never closes it.
        shm_unlink(("/" + mapping).c_str());
        folder.reset();
        plat_Quit();
    }
    // The words start-up runs with here, given again after a process reset
    // in the middle of a test: the fake machine and clock, the fake
    // joystick, the test's block name, the timer as the entry leaves it,
    // the pass's key, small heaps, boxes recorded and the device recorded.
    void StartupWords() {
        sysinfo_SetMeminfoPath("meminfo");
        sys_SetClock(&kNoSleep);
        joy_SetBackend(joyfake_Backend());
        ffb_SetMappingName(mapping.c_str());
        sys_ResetTimer();
        SysMgr.active.store(1);
        sys_Timer.increment = 1;
        game_Shell.defReadKey = kDefReadKey;  // as the command-line pass leaves it
        SysMgr.mainHeapSize = 0x400000;       // small heaps: nothing here needs more
        SysMgr.sysHeapSize = 0x40000;
        SysMgr.tempHeapSize = 0x40000;
        boxes.reset();
        boxes = std::make_unique<BoxRecorder>();
        gfx8::gfx8_SetExecutor(&rec);
        gfx8::gfx8_SetProfile(nullptr);
        Ghw::SetSystem(&kStartupSystem);
    }
    // The process reset in the middle of a test, start-up's words given again.
    void ResetProcess() {
        neighbours_Reset();
        StartupWords();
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
    // The devices start-up makes, and what was sent to them.
    const std::vector<gfx8::rec::Entry>& DeviceCalls() const { return rec.Log(); }
    ProbeExecutor probe;
    gfx8::rec::Recorder rec{&probe};
    std::unique_ptr<ScratchGameFolder> folder;
    std::unique_ptr<BoxRecorder> boxes;
    std::string mapping;
};
