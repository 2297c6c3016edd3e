// The mission's device-loss pair on the null executor behind the recorder,
// around a loss the device scripts: the hooks the start-up adds run in
// their order, the strict reset succeeds once the release step has run,
// the shared 36-byte buffers come back, and a texture box (its textures
// kept across the reset) draws as it did. Then the hook list itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "gfx/gfx_device_objects.h"
#include "gfx/gfx_reset.h"
#include "gfx/light.h"
#include "gfx/texbox.h"
#include "image_layer.h"
#include "mkimage/tga_write.h"
#include "platform/gfx8/core/core.h"
#include "render/render.h"
#include "render/render_buffers.h"
#include "terrain/polytrn_life.h"

using namespace gfx8::rec;
using imgtest::Source;

namespace {

// Test lifetime: the hooks as the start-up added them, the recorder the
// device calls go to, and what the hooks' calls were, with the device's
// reset where it fell between them.
struct HookRecording {
    GfxDeviceHook added[kGfxDeviceHooks];
    const Recorder* rec;
    int32_t resetsNoted;
    std::vector<std::string> calls;
};
HookRecording s_recording;

void recording_Note(const char* side, int32_t i) {
    HookRecording& r = s_recording;
    const auto resets = std::count_if(r.rec->Log().begin(), r.rec->Log().end(),
                                      [](const Entry& e) { return e.method == gfx8::Method::Reset; });
    for (; r.resetsNoted < resets; ++r.resetsNoted) r.calls.push_back("device reset");
    r.calls.push_back(std::string(side) + " " + r.added[i].name);
}
template <int32_t I>
void recording_Release() {
    recording_Note("release", I);
    s_recording.added[I].release();
}
template <int32_t I>
void recording_Restore() {
    recording_Note("restore", I);
    s_recording.added[I].restore();
}

// Every hook added replaced by one that notes its call, then calls it.
template <int32_t... I>
void recording_Wrap(const Recorder* rec, std::integer_sequence<int32_t, I...>) {
    static constexpr GfxDeviceHookFn kReleases[] = {recording_Release<I>...};
    static constexpr GfxDeviceHookFn kRestores[] = {recording_Restore<I>...};
    HookRecording& r = s_recording;
    r = HookRecording{};
    r.rec = rec;
    const int32_t n = gfx_DeviceHooks.count;
    std::copy(gfx_DeviceHooks.hooks, gfx_DeviceHooks.hooks + n, r.added);
    gfx_ClearDeviceHooks();
    for (int32_t i = 0; i < n; ++i) {
        const GfxDeviceHook& h = r.added[i];
        gfx_AddDeviceHook(h.name, h.release ? kReleases[i] : nullptr, h.restore ? kRestores[i] : nullptr);
    }
}

class DeviceObjects : public imgtest::ImageLayerTest {
protected:
    void SetUp() override {
        ImageLayerTest::SetUp();
        texbox_ClearAll();
        for (const char* name : {"border.tga", "boxtile.tga", "monogram.tga"}) {
            const uint32_t w = std::strcmp(name, "monogram.tga") == 0 ? 64 : 128;
            Place(Source::Loose, name, tga_Encode(w, 32, std::vector<uint32_t>(w * 32, 0xFF336699u)));
        }
        box = texbox_Add("stdbox");
        texbox_Build(box, "border.tga", "boxtile.tga", "monogram.tga");
        // As the start-up and the mission start leave them: the hooks added,
        // the objects made, the pair registered.
        game_AddDeviceHooks();
        gfx_RestoreDeviceObjects();
        Ghw::SetDeviceCallbacks(gfx_ReleaseDeviceObjects, gfx_RestoreDeviceObjects);
    }
    void TearDown() override {
        Ghw::SetDeviceCallbacks(nullptr, nullptr);
        gfx_ReleaseDeviceObjects();
        light_Shutdown();
        texbox_ClearAll();
        EXPECT_EQ(gfx8_ReportCount(), 0u) << gfx8_LastReport();
        ImageLayerTest::TearDown();
    }
    // The vertices of the box drawn in a scene, as the 2D buffer holds them.
    std::vector<TLVertex> DrawBox() {
        EXPECT_EQ(Ghw::BeginScene(), kGhwOk);
        rec.ClearLog();
        texbox_Draw(box, 10, 10, 300, 200, 40, 1.0f, 200);
        std::vector<TLVertex> drawn;
        for (const Entry& e : Calls()) {
            if (e.method != gfx8::Method::DrawPrimitive) continue;
            const auto* v = reinterpret_cast<const TLVertex*>(gfx8::CoreAccess::Bits(ghw_Module.vb.buffer)) +
                            e.args[1];
            drawn.insert(drawn.end(), v, v + 4);
        }
        EXPECT_EQ(Ghw::EndScene(), kGhwOk);
        return drawn;
    }
    // The device lost after the next present and the checks until it is
    // reset: the result of the check that found it ready.
    int32_t LoseAndReset() {
        gfx8::gfx8_ScriptDeviceLoss(Ghw::GetDevice(), 1, 1);
        EXPECT_EQ(Ghw::Present(), kGhwOk);
        EXPECT_EQ(Ghw::Present(), kGhwFailed);
        EXPECT_EQ(Ghw::CheckDevice(), kGhwDeviceLost);
        rec.ClearLog();
        Ghw::CheckDevice();  // the call that resets
        return Ghw::CheckDevice();
    }

    TextureBox* box = nullptr;
};

TEST_F(DeviceObjects, TheReleaseStepLetsTheStrictResetSucceedAndTheRestoreStepMakesTheSharedBuffersAgain) {
    ASSERT_NE(render_SharedVB.buffer, nullptr);
    ASSERT_NE(render_SharedIB.buffer, nullptr);
    const std::vector<TLVertex> before = DrawBox();
    ASSERT_EQ(before.size(), 12u * 4);
    GTexture* frame = box->frameTexture;
    polytrn_Life.envCubeFrames = 5;

    EXPECT_EQ(LoseAndReset(), kGhwOk);
    EXPECT_CALLS_IN_ORDER(Calls(), {Op(gfx8::Method::Reset, {0}),
                                    Op(gfx8::Method::CreateVertexBuffer,
                                       {kAny, kSharedVertices * kSharedVertexStride, kAny, kSharedVertexFvf,
                                        gfx8::POOL_DEFAULT}),
                                    Op(gfx8::Method::CreateIndexBuffer, {kAny, kSharedIndices * 2})});
    EXPECT_EQ(render_SharedVB.stride, kSharedVertexStride);
    EXPECT_EQ(render_SharedVB.capacity, kSharedVertices);
    EXPECT_EQ(render_SharedIB.capacity, kSharedIndices);
    EXPECT_EQ(polytrn_Life.envCubeFrames, 0);
    EXPECT_EQ(box->frameTexture, frame);
    EXPECT_TRUE(GTexture::IsLive(frame));
    const std::vector<TLVertex> after = DrawBox();
    ASSERT_EQ(after.size(), before.size());
    EXPECT_EQ(std::memcmp(after.data(), before.data(), before.size() * sizeof(TLVertex)), 0);
}

// Everything default-pool goes before the reset, the shared buffers in the
// middle, the optics last; the restore makes them again the other way
// round, and the material, the terrain's cube counter, the environment
// cubes and the lights come after.
TEST_F(DeviceObjects, ALossReleasesAndTheResetRestoresInTheOrderTheStartUpAddedTheHooks) {
    recording_Wrap(&rec, std::make_integer_sequence<int32_t, kGfxDeviceHooks>{});
    ASSERT_EQ(LoseAndReset(), kGhwOk);
    const std::vector<std::string> want = {
        "release lights",         "release sky",          "release water",     "release shadow",
        "release shared buffers", "release wake",         "release scar",      "release particles",
        "release models",         "release terrain",      "release optics",    "device reset",
        "restore optics",         "restore terrain",      "restore models",    "restore particles",
        "restore scar",           "restore wake",         "restore shared buffers",
        "restore shadow",         "restore water",        "restore sky",       "restore material reset",
        "restore terrain counter", "restore env cubes",   "restore lights",
    };
    EXPECT_EQ(s_recording.calls, want);
}

TEST_F(DeviceObjects, WithoutTheReleaseStepTheSharedBuffersKeepTheResetFromSucceeding) {
    Ghw::SetDeviceCallbacks(nullptr, nullptr);
    EXPECT_NE(LoseAndReset(), kGhwOk);
    EXPECT_NE(std::string(gfx8_LastReport()).find("DEFAULT-pool objects are still alive"), std::string::npos);
    gfx8_ClearReports();
}

TEST_F(DeviceObjects, EachStepTestsItsOwnObjectsSoEitherMayRunTwice) {
    gfx_RestoreDeviceObjects();
    EXPECT_EQ(gfx8_ReportCount(), 0u) << gfx8_LastReport();
    gfx_ReleaseDeviceObjects();
    gfx_ReleaseDeviceObjects();
    EXPECT_EQ(render_SharedVB.buffer, nullptr);
    EXPECT_EQ(render_SharedIB.buffer, nullptr);
    EXPECT_EQ(LoseAndReset(), kGhwOk);
    EXPECT_NE(render_SharedVB.buffer, nullptr);
}

// The process reset in its order: the layer (the device shut, every
// texture and material destroyed) empties the box table; the renderer's
// reset then lets go of the shared buffers the shut device orphaned. Alone,
// with the device open, the renderer's reset releases them on the device.
TEST_F(DeviceObjects, TheProcessResetEmptiesTheBoxTableAndLetsGoOfTheSharedBuffers) {
    ASSERT_EQ(texbox_Table.count, 1);
    rec.ClearLog();
    render_Reset();
    EXPECT_CALLS_IN_ORDER(Calls(), {Op(gfx8::Method::Release, {kAny, 0}), Op(gfx8::Method::Release, {kAny, 0})});
    EXPECT_EQ(render_SharedVB.buffer, nullptr);
    EXPECT_EQ(render_SharedIB.buffer, nullptr);
    EXPECT_EQ(render_SharedVB.capacity, 0u);
    EXPECT_EQ(render_SharedIB.capacity, 0u);

    gfx_RestoreDeviceObjects();
    ASSERT_NE(render_SharedVB.buffer, nullptr);
    gfx_Reset();
    EXPECT_EQ(texbox_Table.count, 0);
    EXPECT_EQ(texbox_FindByName("stdbox"), nullptr);
    EXPECT_EQ(texbox_Table.boxes[0].frameMaterial, nullptr);
    EXPECT_EQ(texbox_Table.boxes[0].name[0], '\0');
    render_Reset();
    EXPECT_EQ(render_SharedVB.buffer, nullptr);
    EXPECT_EQ(render_SharedIB.buffer, nullptr);
    EXPECT_EQ(gfx8_ReportCount(), 0u) << gfx8_LastReport();
}

// The hook list on its own: hooks of the test's that note their calls.
std::vector<std::string> g_noted;
void noteReleaseA() { g_noted.push_back("release a"); }
void noteRestoreA() { g_noted.push_back("restore a"); }
void noteReleaseB() { g_noted.push_back("release b"); }
void noteRestoreB() { g_noted.push_back("restore b"); }
void noteRestoreC() { g_noted.push_back("restore c"); }
void noteOther() { g_noted.push_back("other"); }

class DeviceHooks : public ghwtest::GhwTest {
protected:
    void SetUp() override {
        GhwTest::SetUp();
        gfx_ClearDeviceHooks();
        g_noted.clear();
    }
    static std::vector<std::string> Walk() {
        g_noted.clear();
        gfx_ReleaseDeviceObjects();
        gfx_RestoreDeviceObjects();
        return g_noted;
    }
};

TEST_F(DeviceHooks, ReleasesRunFirstToLastRestoresLastToFirstAndAMissingSideIsSkipped) {
    EXPECT_TRUE(Walk().empty());
    gfx_AddDeviceHook("a", noteReleaseA, noteRestoreA);
    gfx_AddDeviceHook("c", nullptr, noteRestoreC);
    gfx_AddDeviceHook("b", noteReleaseB, noteRestoreB);
    EXPECT_EQ(Walk(), (std::vector<std::string>{"release a", "release b", "restore b", "restore c", "restore a"}));
}

TEST_F(DeviceHooks, AHookAddedAgainTakesItsOwnPlace) {
    gfx_AddDeviceHook("a", noteReleaseA, noteRestoreA);
    gfx_AddDeviceHook("b", noteReleaseB, noteRestoreB);
    gfx_AddDeviceHook("a", noteOther, nullptr);
    EXPECT_EQ(gfx_DeviceHooks.count, 2);
    EXPECT_EQ(Walk(), (std::vector<std::string>{"other", "release b", "restore b"}));
    // The start-up run twice adds each of its hooks once.
    gfx_ClearDeviceHooks();
    game_AddDeviceHooks();
    const int32_t once = gfx_DeviceHooks.count;
    game_AddDeviceHooks();
    EXPECT_EQ(gfx_DeviceHooks.count, once);
    EXPECT_EQ(once, 14);
}

TEST_F(DeviceHooks, PastTheTableAndWithoutANameNothingIsAdded) {
    gfx_AddDeviceHook(nullptr, noteReleaseA, noteRestoreA);
    EXPECT_EQ(gfx_DeviceHooks.count, 0);
    static char names[kGfxDeviceHooks + 1][8];
    for (int32_t i = 0; i <= kGfxDeviceHooks; ++i) {
        std::snprintf(names[i], sizeof names[i], "h%d", i);
        gfx_AddDeviceHook(names[i], i == kGfxDeviceHooks ? noteOther : noteReleaseA, nullptr);
    }
    EXPECT_EQ(gfx_DeviceHooks.count, kGfxDeviceHooks);
    const std::vector<std::string> walked = Walk();
    EXPECT_EQ(walked.size(), static_cast<size_t>(kGfxDeviceHooks));
    EXPECT_EQ(std::count(walked.begin(), walked.end(), "other"), 0);
    EXPECT_TRUE(HasLogged("Too many device hooks (max is 32): h32 is not added"));
}

}  // namespace
