// The graphics layer opened for one test: the platform with a window on
// SDL's offscreen driver, a host that knows the window layer's windows and
// opens nothing, a scratch folder for the device log, the null executor
// behind a recorder, a profile of the test's choice, a machine of the
// test's own (a processor, a clock that runs a millisecond a reading,
// memory) and the game's values as the program's start-up hands them to
// the layer, all put back afterwards.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "gfx/gfx_device_objects.h"
#include "gfx/gfx_game.h"
#include "gfx/glib2/ghw.h"
#include "gfx/glib2/ghw_local.h"
#include "platform/gfx8/core/profile.h"
#include "platform/gfx8/core/report.h"
#include "platform/gfx8/rec/recorder.h"
#include "platform/window/plat_window.h"
#include "runtime/game/game.h"
#include "testkit/expect_calls.h"
#include "testkit/files.h"
#include "testkit/scratch.h"

namespace ghwtest {

// The machine the layer sees: CPUID leaves by number, the two counters and
// the memory figures.
struct FakeMachine {
    static constexpr uint32_t kLeaves = 8;
    uint32_t leafNumber[kLeaves];
    SysCpuidRegs leaf[kLeaves];
    uint32_t leafCount;
    bool hasCpuid;
    uint32_t cpuCount;
    uint64_t totalPhys, availPhys, totalPageFile, availPageFile;
    uint64_t clockNs, clockStep;  // each reading moves the clock on by clockStep
    uint64_t cycles, cycleStep;
    uint32_t clockReads;
};
inline FakeMachine fake_Machine;

inline void fake_SetLeaf(uint32_t number, SysCpuidRegs regs) {
    FakeMachine& m = fake_Machine;
    for (uint32_t i = 0; i < m.leafCount; ++i) {
        if (m.leafNumber[i] != number) continue;
        m.leaf[i] = regs;
        return;
    }
    if (m.leafCount == FakeMachine::kLeaves) return;
    m.leafNumber[m.leafCount] = number;
    m.leaf[m.leafCount++] = regs;
}

// A vendor string as CPUID leaf 0 gives it, with the largest standard leaf.
inline void fake_SetVendor(const char* vendor, uint32_t largestLeaf) {
    SysCpuidRegs r{largestLeaf, 0, 0, 0};
    std::memcpy(&r.ebx, vendor + 0, 4);
    std::memcpy(&r.edx, vendor + 4, 4);
    std::memcpy(&r.ecx, vendor + 8, 4);
    fake_SetLeaf(0, r);
}

inline void fake_Reset() {
    fake_Machine = FakeMachine{};
    fake_Machine.hasCpuid = true;
    fake_Machine.cpuCount = 2;
    fake_Machine.totalPhys = fake_Machine.totalPageFile = 512ull << 20;
    fake_Machine.availPhys = fake_Machine.availPageFile = 256ull << 20;
    fake_Machine.clockStep = 1000000;  // 100 readings make the tenth of a second
    fake_Machine.cycleStep = 50000000;
    fake_SetVendor("GenuineIntel", 1);
    fake_SetLeaf(1, SysCpuidRegs{0x00000683, 0, 0, 1u << 23 | 1u << 25});
}

inline bool fake_Cpuid(uint32_t leaf, SysCpuidRegs* out) {
    *out = SysCpuidRegs{};
    const FakeMachine& m = fake_Machine;
    if (!m.hasCpuid) return false;
    for (uint32_t i = 0; i < m.leafCount; ++i)
        if (m.leafNumber[i] == leaf) *out = m.leaf[i];
    return true;
}
inline uint64_t fake_TimeStamp() { return fake_Machine.cycles += fake_Machine.cycleStep; }
inline uint64_t fake_ClockNs() {
    ++fake_Machine.clockReads;
    return fake_Machine.clockNs += fake_Machine.clockStep;
}
inline void fake_Memory(SysInfo* out) {
    *out = SysInfo{};
    out->cpuCount = fake_Machine.cpuCount;
    out->totalPhys = fake_Machine.totalPhys;
    out->availPhys = fake_Machine.availPhys;
    out->totalPageFile = fake_Machine.totalPageFile;
    out->availPageFile = fake_Machine.availPageFile;
}
inline int32_t fake_HasDirectX81() { return 1; }
inline constexpr GhwSystem kFakeSystem{fake_Cpuid,  fake_TimeStamp,    fake_ClockNs,
                                       fake_Memory, fake_HasDirectX81, gfx8_Create};

inline PlatResult test_WindowProc(PlatWindow* w, uint32_t m, PlatWParam wp, PlatLParam lp) {
    return plat_DefWindowProc(w, m, wp, lp);
}

inline bool test_IsWindow(gfx8::WindowHandle w) {
    return plat_IsWindow(static_cast<const PlatWindow*>(w)) != 0;
}
inline constexpr gfx8::WindowHost kWindowHost{nullptr, nullptr, test_IsWindow, nullptr};

// A profile of the default kind whose one adapter has this identity.
inline gfx8::Profile profile_Card(uint32_t vendor, uint32_t device, uint32_t build = 1, uint32_t subSys = 0,
                                  gfx8::Guid guid = {
                                      0x67667838u, 1, 1, {0x8A, 0x4C, 0x47, 0x4C, 0, 0, 0, 1}}) {
    gfx8::Profile p = gfx8::gfx8_DefaultProfile();
    gfx8::AdapterIdentifier& id = p.adapters[0].identifier;
    id.VendorId = vendor;
    id.DeviceId = device;
    id.DriverVersion.LowPart = build;
    id.SubSysId = subSys;
    id.DeviceIdentifier = guid;
    return p;
}

class GhwTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(plat_Init(), 0);
        const PlatWindowDesc desc{"ghw test", 0, 0, 640, 480, 0, test_WindowProc};
        window = plat_CreateWindow(desc);
        ASSERT_NE(window, nullptr);
        folder = std::make_unique<ScratchFolder>("gfx");
        gfx8_ClearReports();
        gfx8_SetLogHook([](const char*) {});
        gfx8::gfx8_SetExecutor(&rec);
        gfx8::gfx8_SetWindowHost(&kWindowHost);
        gfx8::gfx8_SetProfile(nullptr);
        fake_Reset();
        Ghw::SetSystem(&kFakeSystem);
        game_InstallGfxGame();
    }
    void TearDown() override {
        gfx_ResetGame();
        gfx_ClearDeviceHooks();
        ghw_ResetProcess();
        gfx8::gfx8_SetProfile(nullptr);
        gfx8::gfx8_SetExecutor(nullptr);
        gfx8::gfx8_SetWindowHost(nullptr);
        gfx8_SetLogHook(nullptr);
        if (plat_IsWindow(window)) plat_DestroyWindow(window);
        plat_Quit();
        folder.reset();
    }

    // Init and a device; the test fails when either cannot be made. The
    // recorder starts empty after it.
    void Open(uint32_t width = 640, uint32_t height = 480, int32_t windowed = 1, int32_t bitsPerPixel = 32,
              int32_t antiAlias = 0) {
        ASSERT_EQ(Ghw::Init(), kGhwOk);
        ASSERT_EQ(Ghw::CreateDevice(nullptr, window, 0, width, height, 1, windowed, bitsPerPixel, antiAlias),
                  kGhwOk);
        rec.ClearLog();
    }
    static std::string LogText() { return readWholeFile("ghw.txt"); }
    static bool Logged(const std::string& text) { return LogText().find(text) != std::string::npos; }
    // The same, showing the whole log when the text is not in it.
    static ::testing::AssertionResult HasLogged(const std::string& text) {
        const std::string log = LogText();
        if (log.find(text) != std::string::npos) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "not in the device log: \"" << text << "\"\n" << log;
    }
    const std::vector<gfx8::rec::Entry>& Calls() const { return rec.Log(); }

    gfx8::rec::Recorder rec;
    PlatWindow* window = nullptr;
    std::unique_ptr<ScratchFolder> folder;
};

}  // namespace ghwtest
