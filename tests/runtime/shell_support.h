// The shell opened for one test: the process as it starts, the platform,
// the system manager with its window, the keyboard and mouse blocks and
// small global heaps; the process back to its start afterwards.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "fakes/fake_log.h"
#include "runtime/game/game.h"
#include "runtime/key_state.h"
#include "runtime/sys.h"
#include "runtime/sys_mouse.h"
#include "runtime/sys_timer.h"
#include "runtime_support.h"

struct HookedMsg {
    uint32_t message;
    PlatWParam wParam;
};

class ShellTest : public ::testing::Test {
protected:
    // Everything the window procedure is handed, through the message hook.
    static std::vector<HookedMsg>& hooked() {
        static std::vector<HookedMsg> h;
        return h;
    }
    static int32_t RecordHook(PlatWindow*, uint32_t m, PlatWParam wp, PlatLParam) {
        hooked().push_back({m, wp});
        return 0;
    }
    void SetUp() override {
        hooked().clear();
        fake_ResetProcess();
        game_InstallCoreHooks();
        ASSERT_EQ(plat_Init(), 0);
        heaps = std::make_unique<GlobalHeaps>();
        ASSERT_TRUE(heaps->ok);
        ASSERT_EQ(sys_CreateWindow(nullptr, 1), 1);
        sys_ResetTimer();
        SysMgr.active.store(1);
        sys_Timer.increment = 1;
        sys_ResetMouseHandlers();
        key_InitState();
        sys_PumpMessages();
        key_InitState();
        sys_SetMessageHook(RecordHook);
    }
    void TearDown() override {
        sys_SetMessageHook(nullptr);
        if (SysMgr.hWnd != nullptr) plat_DestroyWindow(SysMgr.hWnd);
        sys_TimerStop();
        sys_FreeMouseHandlers();
        heaps.reset();
        fake_ResetProcess();
        plat_Quit();
    }
    bool Hooked(uint32_t message, PlatWParam wParam) const {
        for (const HookedMsg& m : hooked()) {
            if (m.message == message && m.wParam == wParam) return true;
        }
        return false;
    }
    std::unique_ptr<GlobalHeaps> heaps;
};
