// A model test's world: fresh global heaps, a working folder of its own
// into which models described in mk3di's lines are written, and the
// manager's words with the capabilities of the default profile (hardware
// transform and lighting, vertex and pixel shaders, no indexed blending).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "gfx/gfx_game.h"
#include "gfx/model_buffers.h"
#include "gfx/model_file.h"
#include "gfx/model_manager.h"
#include "mk3di/model_write.h"
#include "runtime/file.h"
#include "runtime/game/game.h"
#include "runtime/mem.h"
#include "testkit/heaps.h"
#include "testkit/scratch.h"

namespace modeltest {

using Bytes = std::vector<uint8_t>;

inline Bytes modelBytes(const std::string& description) {
    Bytes b;
    EXPECT_EQ(modelwrite_Build(description, &b), "");
    return b;
}

inline void writeFile(const std::string& name, const Bytes& bytes) {
    std::ofstream(name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The capability copies the manager's masks and profiles give.
struct Caps {
    const char* name;
    int32_t hwTnL, hwVertexShaders, hwPixelShaders, paletteSkinning;
};
inline constexpr Caps kDefaultCaps{"default", 1, 1, 1, 0};
inline constexpr Caps kMask6Caps{"mask6", 1, 0, 0, 0};
inline constexpr Caps kNoTnLCaps{"noTnL", 0, 0, 0, 0};
inline constexpr Caps kIndexedBlendCaps{"indexedBlend", 1, 0, 0, 1};

// The manager's words of every lifetime back to their start (nothing is
// released), and no file open.
inline void resetModelWords() {
    file_ResetHandles();
    gpm_ResetFileWords();
    gpm_ResetOptions();
    gpm_ResetBufferWords();
}

inline uint32_t heapBlocks() {
    uint32_t count, total, gaps;
    mem_GetStats(&count, &total, &gaps);
    return count;
}

inline void setCaps(const Caps& c) {
    gpm_File.hwTnL = c.hwTnL;
    gpm_File.hwVertexShaders = c.hwVertexShaders;
    gpm_File.hwPixelShaders = c.hwPixelShaders;
    gpm_File.paletteSkinning = c.paletteSkinning;
}

class ModelTest : public ::testing::Test {
protected:
    explicit ModelTest(uint32_t mainHeap = 0x400000) : mainHeapSize(mainHeap) {}
    void SetUp() override {
        heaps = std::make_unique<GlobalHeaps>(mainHeapSize, 0x10000, 0x40000);
        ASSERT_TRUE(heaps->ok);
        folder = std::make_unique<ScratchFolder>("models");
        file_ResetHandles();
        gpm_ResetFileWords();
        setCaps(kDefaultCaps);
        // The register names resolve against the game's registers.
        game_InstallGfxGame();
    }
    void TearDown() override {
        gfx_ResetGame();
        for (auto& r : records) gpm_FreeModelData(r.get());
        records.clear();
        gpm_ResetFileWords();
        file_ResetHandles();
        folder.reset();
        heaps.reset();
    }
    // A zeroed record, freed at the end of the test.
    ModelRecord* NewRecord() {
        records.push_back(std::make_unique<ModelRecord>());
        return records.back().get();
    }
    // The description written as name and read into a fresh record: the
    // reader's result, the record in *out.
    int32_t Read(const std::string& description, ModelRecord** out = nullptr, const char* name = "M.3DI") {
        writeFile(name, modelBytes(description));
        return ReadFile(name, out);
    }
    int32_t ReadFile(const char* name, ModelRecord** out = nullptr) {
        ModelRecord* r = NewRecord();
        std::snprintf(r->name, sizeof r->name, "%s", name);
        if (out) *out = r;
        return gpm_ReadModelFile(r, name);
    }
    static uint32_t HeapBlocks() { return heapBlocks(); }

    uint32_t mainHeapSize;
    std::unique_ptr<GlobalHeaps> heaps;
    std::unique_ptr<ScratchFolder> folder;
    std::vector<std::unique_ptr<ModelRecord>> records;
};

}  // namespace modeltest
