// A fresh process on heaps the size of a whole terrain with the graphics
// layer opened for the test, both put back after.
#pragma once

#include <memory>

#include "ghw_fixture.h"
#include "terrain_fixture.h"

namespace terraintest {

class TerrainDeviceTest : public ghwtest::GhwTest {
protected:
    void SetUp() override {
        process_Reset();
        GhwTest::SetUp();
        heaps = terrainHeaps();
        ASSERT_TRUE(heaps->ok);
    }
    void TearDown() override {
        GhwTest::TearDown();
        process_Reset();
        heaps.reset();
    }
    std::unique_ptr<GlobalHeaps> heaps;
};

}  // namespace terraintest
