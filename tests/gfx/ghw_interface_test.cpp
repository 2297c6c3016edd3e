// The interface table, the version rule, the texture statistics, the gamma
// ramp, the adapter queries and the order of start-up and shutdown.
#include <cstring>

#include "gfx/glib2/gmaterial.h"
#include "gfx/glib2/gtexture.h"
#include "ghw_fixture.h"
#include "testkit/boxes.h"

using namespace gfx8::rec;
using ghwtest::GhwTest;

namespace {

// Tests that need a live device call Open() first. The others run without one or, where the state
// before start-up matters, call Init and CreateDevice themselves.
class GhwInterface : public GhwTest {};

// Every slot but 13 as a table of its own, for comparing.
void* const* Slots(const GLib2Interface& t) { return reinterpret_cast<void* const*>(&t); }

TEST_F(GhwInterface, AnotherVersionShowsTheBoxAndLeavesTheTableAlone) {
    // One version on each side of 3, the one the next test shows to be accepted, so neither an
    // older nor a newer caller gets a table.
    for (int32_t version : {2, 4}) {
        BoxRecorder boxes;
        GLib2Interface t;
        // A non-zero pattern, so that even a null written into a slot shows up in the byte
        // comparison with the copy.
        std::memset(&t, 0xA5, sizeof t);
        GLib2Interface before = t;
        Ghw::GetInterface(&t, version);
        EXPECT_EQ(std::memcmp(&t, &before, sizeof t), 0) << version;
        EXPECT_EQ(BoxRecorder::boxes(), (std::vector<std::string>{"GLib2|Mismatched GLib version!"}))
            << version;
    }
}

TEST_F(GhwInterface, VersionThreeFillsEverySlotButThirteen) {
    GLib2Interface t;
    std::memset(&t, 0, sizeof t);
    // The address of a local is a value GetInterface cannot produce by itself, so finding it again
    // proves slot 13 was not written. The other slots start null, so non-null there means filled.
    int marker = 0;
    t.slot13 = &marker;
    Ghw::GetInterface(&t, 3);
    EXPECT_EQ(t.slot13, &marker);
    // Slots() views the table as consecutive pointers, 0 to 46. A slot added to or taken from
    // GLib2Interface needs this bound changed too.
    for (int i = 0; i < 47; ++i) {
        if (i != 13) {
            EXPECT_NE(Slots(t)[i], nullptr) << "slot " << i;
        }
    }
    // The slots the menu library takes, and a few by number.
    EXPECT_EQ(t.GetCaps, &Ghw::GetCaps);                        // 4
    EXPECT_EQ(t.GetDefaultMaterial, &Ghw::GetDefaultMaterial);  // 7
    EXPECT_EQ(t.ApplyMaterial, &GMaterial::Apply);              // 23
    EXPECT_EQ(t.SetDrawColor, &Ghw::SetDrawColor);              // 27
    EXPECT_EQ(t.DrawLine, &Ghw::DrawLine);                      // 37
    EXPECT_EQ(t.DrawPrimitive2D, &Ghw::DrawPrimitive2D);        // 40
    EXPECT_EQ(Slots(t)[0], reinterpret_cast<void*>(&Ghw::CreateDevice));
    EXPECT_EQ(Slots(t)[16], reinterpret_cast<void*>(&GTexture::CreateFromPixels));
    EXPECT_EQ(Slots(t)[17], reinterpret_cast<void*>(&GTexture::CreateFromMemory));
    EXPECT_EQ(Slots(t)[46], reinterpret_cast<void*>(&Ghw::SetFogRange));
    EXPECT_EQ(t.ReturnZero(), 0);
}

TEST_F(GhwInterface, TextureStatisticsOfUnknownKindsAreZero) {
    EXPECT_EQ(Ghw::GetTextureMemStat(0), 0u);
    EXPECT_EQ(Ghw::GetTextureMemStat(3), 0u);
    EXPECT_EQ(Ghw::GetTextureMemStat(-1), 0u);
}

// The ramp the device got.
gfx8::GammaRamp SentRamp(const std::vector<Entry>& log) {
    // Later entries overwrite earlier ones, so the last ramp sent wins. With none in the log the
    // ramp stays all zero, which the callers' checks of level 255 reject.
    gfx8::GammaRamp ramp{};
    for (const Entry& e : log)
        if (e.method == gfx8::Method::SetGammaRamp && e.data.size() == sizeof ramp)
            std::memcpy(&ramp, e.data.data(), sizeof ramp);
    return ramp;
}

TEST_F(GhwInterface, GammaOneIsTheStraightRamp) {
    Open();
    Ghw::SetGamma(1.0f);
    const gfx8::GammaRamp ramp = SentRamp(Calls());
    for (uint32_t i = 0; i < 256; ++i) {
        // 65535 / 255 is exactly 257, so the steps are even: level 1 gives 257, level 128 gives
        // 32896 and level 255 gives 65535.
        ASSERT_EQ(ramp.red[i], i * 65535 / 255) << i;
        ASSERT_EQ(ramp.green[i], ramp.red[i]);
        ASSERT_EQ(ramp.blue[i], ramp.red[i]);
    }
    EXPECT_EQ(ramp.red[0], 0);
    EXPECT_EQ(ramp.red[255], 65535);
    EXPECT_TRUE(HasLogged("Setting Gamma to 1.000000\n"));
}

TEST_F(GhwInterface, AGammaOfZeroOrBelowStillRisesFromBlackToWhite) {
    Open();
    for (float gamma : {0.0f, -2.0f, 1000.0f}) {
        // Without this, a gamma that sent no ramp would be judged by the ramp of the pass before
        // and could still succeed.
        rec.ClearLog();
        Ghw::SetGamma(gamma);
        const gfx8::GammaRamp ramp = SentRamp(Calls());
        EXPECT_EQ(ramp.red[0], 0) << gamma;
        EXPECT_GE(ramp.red[255], 65534) << gamma;  // the largest level times its own scale, truncated
        for (int i = 1; i < 256; ++i) ASSERT_GE(ramp.red[i], ramp.red[i - 1]) << gamma << " at " << i;
    }
    // Matched as one string, so the two lines must follow each other with nothing logged between
    // them.
    EXPECT_TRUE(HasLogged("Setting Gamma to 0.000000\nSetting Gamma to -2.000000\n"));
}

TEST_F(GhwInterface, AdapterQueriesStopAtTheCount) {
    EXPECT_EQ(Ghw::GetAdapterName(0), nullptr);  // no root object yet
    gfx8::Guid guid{};
    EXPECT_EQ(Ghw::GetAdapterGuid(0, &guid), kGhwNotReady);
    ASSERT_EQ(Ghw::Init(), kGhwOk);
    // With a count of 1, index 0 is the last valid one and index 1 the first refused, which pins
    // the bound exactly.
    ASSERT_EQ(Ghw::GetAdapterCount(), 1u);
    EXPECT_STREQ(Ghw::GetAdapterName(0), "gfx8 GL");
    EXPECT_EQ(Ghw::GetAdapterName(1), nullptr);
    EXPECT_EQ(Ghw::GetAdapterGuid(0, &guid), kGhwOk);
    EXPECT_EQ(guid.Data1, 0x67667838u);
    EXPECT_EQ(Ghw::GetAdapterGuid(1, &guid), kGhwBadAdapter);
    // A null guid gives the same code as a bad index, whereas null caps below give kGhwFailed.
    EXPECT_EQ(Ghw::GetAdapterGuid(0, nullptr), kGhwBadAdapter);
    CapsSummary caps{};
    EXPECT_EQ(Ghw::GetAdapterCaps(0, nullptr), kGhwFailed);
    EXPECT_EQ(Ghw::GetAdapterCaps(0, &caps), kGhwOk);
    EXPECT_EQ(caps.one0, 1u);
}

TEST_F(GhwInterface, StartUpAndShutdownInTheirOrder) {
    EXPECT_EQ(Ghw::ReleaseD3D(), kGhwNotReady);
    ASSERT_EQ(Ghw::Init(), kGhwOk);
    EXPECT_EQ(Ghw::Init(), kGhwAlreadyInit);
    // This must leave the root object in place, since CreateDevice follows without a second Init.
    Ghw::Shutdown();  // no device yet: nothing to release
    ASSERT_EQ(Ghw::CreateDevice(nullptr, window, 0, 640, 480, 1, 1, 32, 0), kGhwOk);
    Ghw::SetGamma(1.0f);
    EXPECT_NE(Ghw::GetDevice(), nullptr);
    Ghw::Shutdown();
    EXPECT_EQ(Ghw::GetDevice(), nullptr);
    // The root outlives the device: this refusal concerns the device alone, and the next
    // CreateDevice works without Init.
    EXPECT_EQ(Ghw::CheckDevice(), kGhwNotReady);
    // A display-mode change makes the next device on the same root.
    ASSERT_EQ(Ghw::CreateDevice(nullptr, window, 0, 800, 600, 1, 1, 32, 0), kGhwOk);
    Ghw::Shutdown();
    EXPECT_EQ(Ghw::ReleaseD3D(), kGhwOk);
    // Once released, the root answers as it did before Init, and the adapter count drops from 1 to
    // 0.
    EXPECT_EQ(Ghw::ReleaseD3D(), kGhwNotReady);
    EXPECT_EQ(Ghw::GetAdapterCount(), 0u);
    EXPECT_TRUE(HasLogged("Error: GLib has already been initted\n"));
    // A single string across both devices: the first one's teardown must end before the 800x600
    // creation is logged.
    EXPECT_TRUE(HasLogged(
        "All objects have been deallocated\nDestroying device....\nCreateDevice:  device:0   800x600"));
}

}  // namespace
