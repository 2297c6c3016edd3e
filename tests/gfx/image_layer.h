// The graphics layer open on the null executor (its device made) over a
// game folder of the test's own with fresh global heaps, serving image
// files loose or from a pack: for the loads that go through the layer.
#pragma once

#include <memory>

#include "ghw_fixture.h"
#include "image_files.h"

namespace imgtest {

class ImageLayerTest : public ghwtest::GhwTest {
protected:
    void SetUp() override {
        GhwTest::SetUp();
        heaps = std::make_unique<GlobalHeaps>(0x200000, 0x40000, 0x40000);
        ASSERT_TRUE(heaps->ok);
        file_ResetHandles();
        files = std::make_unique<ImageFolder>();
        Open();
    }
    void TearDown() override {
        files.reset();
        file_ResetHandles();
        GhwTest::TearDown();
        heaps.reset();
    }
    void Place(Source where, const std::vector<ImageFile>& list) { files->Place(where, list); }
    void Place(Source where, const std::string& name, const Bytes& bytes) {
        files->Place(where, name, bytes);
    }

    std::unique_ptr<GlobalHeaps> heaps;
    std::unique_ptr<ImageFolder> files;
};

}  // namespace imgtest
