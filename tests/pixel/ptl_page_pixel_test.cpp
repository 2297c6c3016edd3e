// The particle pages' materials on the rasteriser: a white page drawn in
// each colour blend mode with a half-grey, half-transparent diffuse over a
// dark grey frame, and a flat bump page lit along its normal and across it.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "gfx/glib2/gmaterial.h"
#include "gfx/glib2/gtexture.h"
#include "ghw_fixture.h"
#include "particles/ptl_load.h"
#include "particles/ptl_manager.h"
#include "platform/gfx8/gl/gl_host.h"
#include "runtime/file.h"
#include "testkit/gfx8test.h"
#include "testkit/heaps.h"

namespace {

constexpr uint32_t kW = 32, kH = 16;

class PtlPagePixels : public ghwtest::GhwTest {
protected:
    void SetUp() override {
        GhwTest::SetUp();
        gfx8::gl::gl_InstallHost();
        gfx8::gfx8_SetExecutor(nullptr);  // the host chooses
        heaps = std::make_unique<GlobalHeaps>(0x200000, 0x40000, 0x40000);
        ASSERT_TRUE(heaps->ok);
        file_ResetHandles();
        std::filesystem::create_directory("tga");
        // 16 x 16 white, 32 bits, stored bottom row first.
        std::vector<uint8_t> bytes(18, 0);
        bytes[2] = 2, bytes[12] = 16, bytes[14] = 16, bytes[16] = 32;
        bytes.resize(18 + 16 * 16 * 4, 0xFF);
        std::ofstream("tga/white.tga", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        particle_ManagerSetTextureFolder(&manager, "tga/");
        ASSERT_EQ(Ghw::Init(), kGhwOk);
        ASSERT_EQ(Ghw::CreateDevice(nullptr, window, 0, kW, kH, 1, 1, 32, 0), kGhwOk);
    }
    void TearDown() override {
        particle_ManagerDestroy(&manager);
        Ghw::Shutdown();
        Ghw::ReleaseD3D();
        file_ResetHandles();
        GhwTest::TearDown();
        heaps.reset();
    }
    // The white texture's page of the mode, drawn over the whole frame of
    // the background with the diffuse colour; the frame as opaque colours.
    gfx8test::Image Draw(uint32_t mode, uint32_t diffuse, uint32_t background) {
        gfx8test::Image img;
        img.width = kW;
        img.height = kH;
        img.argb.assign(static_cast<size_t>(kW) * kH, 0);
        particle_ManagerReleasePages(&manager);
        ParticleTexture* t = particle_ManagerAcquireTexture(&manager, "white.tga", mode);
        EXPECT_TRUE(particle_ManagerBuildPages(&manager));
        EXPECT_NE(t->page, nullptr);
        if (!t->page || !t->page->material) return img;
        Ghw::SetClearColor(background);
        Ghw::Clear(nullptr, 3);
        EXPECT_EQ(Ghw::BeginScene(), kGhwOk);
        EXPECT_EQ(GMaterial::Apply(t->page->material, 0x300000), kGhwOk);
        Ghw::SetDrawColor(diffuse);
        // Inside the texture's rectangle, clear of its edges.
        const GhwRectF uv{t->uStart + t->inset, t->vStart + t->inset, t->uEnd - t->inset, t->vEnd - t->inset};
        const GhwRectF rect{0, 0, static_cast<float>(kW), static_cast<float>(kH)};
        EXPECT_EQ(Ghw::DrawQuad(&uv, &rect), kGhwOk);
        Ghw::EndScene();
        EXPECT_EQ(Ghw::TakeSnapshot(nullptr, img.argb.data(), static_cast<uint32_t>(img.argb.size()), 1),
                  kGhwOk);
        for (uint32_t& p : img.argb) p |= 0xFF000000u;
        return img;
    }

    std::unique_ptr<GlobalHeaps> heaps;
    ParticleManager manager;
};

constexpr uint32_t greyOf(uint32_t level) { return 0xFF000000u | level * 0x010101u; }

TEST_F(PtlPagePixels, EachColourModeBlendsAHalfGreyDiffuseOverTheFrame) {
    struct Case {
        uint32_t mode, grey;
    };
    // blend: half of each; additive: the sum; premult: the source plus half
    // the frame; mod: their product; mod2x: twice it.
    for (const Case& c : {Case{0, 0x60}, Case{1, 0xC0}, Case{2, 0xA0}, Case{4, 0x20}, Case{5, 0x40}}) {
        const gfx8test::Image img = Draw(c.mode, 0x80808080u, 0xFF404040u);
        EXPECT_PIXEL(img, kW / 2, kH / 2, greyOf(c.grey), 2) << "mode " << c.mode;
        EXPECT_PIXEL(img, 2, 2, greyOf(c.grey), 2) << "mode " << c.mode;
    }
}

// The flat page's normals face out along +z: a light along them gives
// white, one across them black.
TEST_F(PtlPagePixels, AFlatBumpPageIsLitAlongItsNormalOnly) {
    for (uint32_t mode : {3u, 6u}) {
        EXPECT_PIXEL(Draw(mode, 0xFF8080FFu, 0xFF000000u), kW / 2, kH / 2, greyOf(0xFF), 2)
            << "mode " << mode;
        EXPECT_PIXEL(Draw(mode, 0xFFFF8080u, 0xFF000000u), kW / 2, kH / 2, greyOf(0), 2) << "mode " << mode;
    }
}

}  // namespace
