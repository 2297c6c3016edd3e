// A model drawing test's world: the render layer's fixture (null executor
// behind the recorder) with fresh global heaps, models written from mk3di's
// lines into its working folder and read, the control registers at 0, and
// a tick count the test sets, which the draw time stamp is taken from.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "gfx/model_draw.h"
#include "gfx/model_file.h"
#include "gsys_fixture.h"
#include "model_fixture.h"
#include "runtime/file.h"
#include "runtime/sys_clock.h"
#include "testkit/heaps.h"
#include "world/ctrlreg.h"

namespace drawtest {

inline uint32_t g_ticks;
inline uint32_t fakeTicks() { return g_ticks; }
inline void noSleep(uint32_t) {}
inline constexpr SysClock kClock{fakeTicks, noSleep};

// An animated value's 8 bytes: kind, parameter, rate, min, max.
inline void SetValue(uint8_t* at, uint8_t kind, uint8_t parameter = 0, uint16_t rate = 0, int16_t min = 0,
                     int16_t max = 0) {
    at[0] = kind;
    at[1] = parameter;
    std::memcpy(at + 2, &rate, 2);
    std::memcpy(at + 4, &min, 2);
    std::memcpy(at + 6, &max, 2);
}

class ModelDrawTest : public gsystest::GsysTest {
protected:
    void SetUp() override {
        GsysTest::SetUp();
        heaps = std::make_unique<GlobalHeaps>(0x400000, 0x10000, 0x40000);
        ASSERT_TRUE(heaps->ok);
        modeltest::resetModelWords();
        modeltest::setCaps(modeltest::kDefaultCaps);
        std::memset(ctrlreg_Values, 0, sizeof ctrlreg_Values);
        savedClock = sys_SetClock(&kClock);
        At(0);
    }
    void TearDown() override {
        for (auto& r : records) gpm_FreeModelData(r.get());
        records.clear();
        sys_SetClock(savedClock);
        std::memset(ctrlreg_Values, 0, sizeof ctrlreg_Values);
        modeltest::resetModelWords();
        heaps.reset();
        GsysTest::TearDown();
    }
    // The description written and read; its first render model.
    ModelRModel* Load(const std::string& description, ModelRecord** out = nullptr) {
        const std::string name = "M" + std::to_string(records.size()) + ".3DI";
        modeltest::writeFile(name, modeltest::modelBytes(description));
        records.push_back(std::make_unique<ModelRecord>());
        ModelRecord* r = records.back().get();
        std::snprintf(r->name, sizeof r->name, "%s", name.c_str());
        EXPECT_EQ(gpm_ReadModelFile(r, name.c_str()), 0) << gpm_File.diag;
        if (out != nullptr) *out = r;
        return r->header.blocks.rmodels[0];
    }
    // The clock at ms, stamped as a draw entry stamps it.
    static void At(uint32_t ms) {
        g_ticks = ms;
        model_Words.drawTime = sys_GetTickCount();
    }

    std::unique_ptr<GlobalHeaps> heaps;
    std::vector<std::unique_ptr<ModelRecord>> records;
    const SysClock* savedClock = nullptr;
};

}  // namespace drawtest
