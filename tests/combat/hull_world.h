// The hull tests' world: a fresh process with the object arrays and the
// sine table.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "runtime/game/process_reset.h"
#include "runtime/math_fixed.h"
#include "testkit/heaps.h"
#include "world/dcb.h"

class HullWorldTest : public ::testing::Test {
protected:
    void SetUp() override {
        process_Reset();
        heaps = std::make_unique<GlobalHeaps>(0x800000);
        dcb_AllocArrays();
        math_InitSineTable();
    }
    void TearDown() override {
        dcb_FreeArrays();
        heaps.reset();
        process_Reset();
    }
    std::unique_ptr<GlobalHeaps> heaps;
};
