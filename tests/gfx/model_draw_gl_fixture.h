// Rigid models drawn on GL headless, on the software rasteriser: the
// device at 64 x 64 with the model manager opened on it, models written
// from mk3di's lines and laid out as a square facing the camera, and a
// frame read back as a screenshot is.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "gfx/gsys.h"
#include "gfx/mission_gfx.h"
#include "gfx/model_manager.h"
#include "gsys_fixture.h"
#include "model_fixture.h"
#include "platform/gfx8/gl/gl_host.h"
#include "testkit/gfx8test.h"
#include "testkit/heaps.h"

namespace modelgltest {

inline constexpr uint32_t kSide = 64;

// Two triangles over the four corners, in both windings.
inline const uint16_t kSquare[12] = {0, 1, 2, 2, 1, 3, 0, 2, 1, 2, 3, 1};

class ModelDrawGl : public gsystest::GsysTest {
protected:
    void SetUp() override {
        GsysTest::SetUp();
        gfx8::gl::gl_InstallHost();
        gfx8::gfx8_SetExecutor(nullptr);  // the host chooses
        heaps = std::make_unique<GlobalHeaps>(0x800000, 0x10000, 0x40000);
        ASSERT_TRUE(heaps->ok);
        modeltest::resetModelWords();
        model_ResetDraws();
        ASSERT_EQ(Ghw::Init(), kGhwOk);
        ASSERT_EQ(Ghw::CreateDevice(nullptr, window, 0, width, height, 1, 1, 32, 0), kGhwOk);
        gsys_ResetScene(1000);
        gpm_Init(0);
    }
    void TearDown() override {
        gpm_UnloadAll();
        modeltest::resetModelWords();
        Ghw::Shutdown();
        Ghw::ReleaseD3D();
        GsysTest::TearDown();
        heaps.reset();
    }
    // The model written and loaded; its vertices become a square of side
    // 2 x half in the plane z = 0 facing the camera (-z), corners in the
    // order (-,-), (+,-), (-,+), (+,+); its first group (of 12 indices) its
    // two triangles in both windings.
    ModelHandle LoadSquare(const std::string& description, float half, const char* name = "sq",
                           const uint16_t (&indices)[12] = kSquare) {
        modeltest::writeFile(std::string(name) + ".3DI", modeltest::modelBytes(description));
        ModelHandle h = gpm_LoadModel(name, nullptr);
        EXPECT_NE(h, nullptr);
        if (h == nullptr) return nullptr;
        for (int i = 0; i < 4; ++i) {
            const float p[6] = {i % 2 ? half : -half, i / 2 ? half : -half, 0.0f, 0.0f, 0.0f, -1.0f};
            std::memcpy(h->blocks.vertices + i * 44, p, sizeof p);
        }
        std::memcpy(h->blocks.rmodels[0]->groups[0].indices, indices, sizeof indices);
        gpm_ReloadTextures();
        EXPECT_EQ(gpm_BuildVertexBuffers(), 0);
        return h;
    }
    // The camera at the origin looking along +z (90 degrees across), lights
    // off but the ambient, and a frame begun.
    void BeginFrame(uint32_t clear) {
        gsys_SetViewport(0, 0, width, height);
        RenderMatrix view;
        math_MatIdentity(&view);
        gsys_SetCamera(&view, 90.0f);
        Ghw::SetClearColor(clear);
        Ghw::Clear(nullptr, 3);
        ASSERT_EQ(Ghw::BeginScene(), kGhwOk);
        gsys_BeginFrame();
    }
    gfx8test::Image EndAndShoot() {
        Ghw::EndScene();
        gfx8test::Image img;
        img.width = width;
        img.height = height;
        img.argb.assign(width * height, 0);
        EXPECT_EQ(Ghw::TakeSnapshot(nullptr, img.argb.data(), width * height, 1), kGhwOk);
        for (uint32_t& p : img.argb) p |= 0xFF000000u;
        return img;
    }
    std::unique_ptr<GlobalHeaps> heaps;
    uint32_t width = kSide, height = kSide;  // the device's
};

inline int Brightness(uint32_t argb) {
    return static_cast<int>((argb >> 16 & 0xFF) + (argb >> 8 & 0xFF) + (argb & 0xFF));
}

}  // namespace modelgltest
