// The game folder's sample models through the model manager on GL, as the
// program runs it headless: loaded, textured and built into buffers whose
// contents read back as the files hold them, and built again after their
// buffers were released the way a device loss releases them.
#include <filesystem>
#include <memory>

#include "ghw_fixture.h"
#include "model_fixture.h"
#include "gfx/model_buffers.h"
#include "gfx/model_manager.h"
#include "platform/gfx8/gl/gl_host.h"
#include "runtime/file.h"
#include "testkit/heaps.h"

namespace {

class ModelGl : public ghwtest::GhwTest {
protected:
    void SetUp() override {
        GhwTest::SetUp();
        gfx8::gl::gl_InstallHost();
        gfx8::gfx8_SetExecutor(nullptr);  // the host chooses
        heaps = std::make_unique<GlobalHeaps>(0x800000, 0x10000, 0x40000);
        ASSERT_TRUE(heaps->ok);
        modeltest::resetModelWords();
    }
    void TearDown() override {
        gpm_UnloadAll();
        modeltest::resetModelWords();
        GhwTest::TearDown();
        heaps.reset();
    }
    std::unique_ptr<GlobalHeaps> heaps;
};

// The binding's vertices, read back, against the file's.
void expectVertices(const ModelRecord* r, const ModelBinding& b) {
    ASSERT_NE(b.vertexBuffer, nullptr);
    uint8_t* p = nullptr;
    ASSERT_EQ(b.vertexBuffer->Lock(0, 0, &p, gfx8::LOCK_READONLY), 0);
    const int32_t n = gpm_VertexCount(&r->header);
    const uint32_t size = gpm_VertexSize(r->kind);
    bool same = true;
    for (int32_t i = 0; i < n; ++i)
        same = same && std::memcmp(p + int64_t{b.baseVertex + i} * b.stride, r->header.blocks.vertices + i * size,
                                   size) == 0;
    b.vertexBuffer->Unlock();
    EXPECT_TRUE(same) << r->name;
}

TEST_F(ModelGl, SampleModelsLoadBuildAndBuildAgainAfterTheirBuffersAreReleased) {
    ASSERT_EQ(Ghw::Init(), kGhwOk);
    ASSERT_EQ(Ghw::CreateDevice(nullptr, window, 0, 64, 48, 1, 1, 32, 0), kGhwOk);
    ASSERT_NE(gfx8::gl::gl_HostExecutor(), nullptr);
    const std::filesystem::path game = KESTREL_SAMPLE_GAME_DIR;
    for (const char* name : {"CRATE.3DI", "SOLDIER.3DI"}) std::filesystem::copy_file(game / name, name);
    gpm_Init(0);
    ModelHandle crate = gpm_LoadModel("crate", nullptr);
    ModelHandle soldier = gpm_LoadModel("soldier", nullptr);
    ASSERT_NE(crate, nullptr);
    ASSERT_NE(soldier, nullptr);
    gpm_ReloadTextures();
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_EQ(gpm_BuildVertexBuffers(), 0);
        for (ModelHandle h : {crate, soldier}) {
            const ModelRecord* r = gpm_RecordOf(h);
            EXPECT_EQ(r->buffersBuilt, 1);
            expectVertices(r, r->bindings[0]);
        }
        // What a device loss does to the buffers, and a restore to the flags.
        gpm_ReleaseBuffers();
        EXPECT_EQ(gpm_Buffers.vertexBufferCount, 0);
        for (ModelHandle h : {crate, soldier}) gpm_RecordOf(h)->buffersBuilt = 0;
    }
    gpm_FreeTextures();
}

}  // namespace
