// The datagram counters on the main canvas: the text and where it lands,
// read back at the draws of the graphics layer's null executor.
#include <cstring>
#include <vector>

#include "canvas_segments.h"
#include "fnt0_file.h"
#include "gfx/font.h"
#include "gfx/glib2/gfont.h"
#include "hud/hud.h"
#include "net/net.h"
#include "net/net_msg.h"
#include "session/session.h"

namespace {

// Draws the counters on an 800 by 600 canvas with a generated font in slot 0 and fixed counts,
// 1234 sent and 56 received. The main canvas is saved first and put back in TearDown, with the
// switches and counts cleared.
class TrafficCounters : public canvastest::SegmentTest {
protected:
    void SetUp() override {
        SegmentTest::SetUp();
        saved = canvas_Main;
        canvas_Main = Canvas{800, 600};
        canvas_ResetClip(&canvas_Main);
        font_Reset();
        file = fnt0_Make();
        FontRecord& small = game_Fonts[0];
        small = FontRecord{GFont::Create(), 1.0f, 1.0f};
        ASSERT_EQ(small.font->InitFromMemory(file.data(), uint32_t(file.size())), 0);
        // The drawing test builds its reference from slot 0, so the HUD's small font has to be
        // that same record.
        ASSERT_EQ(hud_SmallFont(), &small);
        transportDatagramsSent = 1234;
        transportDatagramsReceived = 56;
    }
    void TearDown() override {
        font_Free(&game_Fonts[0]);
        font_Reset();
        canvas_Main = saved;
        mp_IsMultiplayer = 0;
        net_BadPacketReport = 0;
        transportDatagramsSent = transportDatagramsReceived = 0;
        SegmentTest::TearDown();
    }
    Canvas saved{};
    std::vector<uint8_t> file;
};

// Left-aligned at virtual (128, 384): pixel (100, 300) on an 800 by 600
// canvas, in the overlay's text colour, without a drop shadow.
TEST_F(TrafficCounters, TheCountsAreDrawnLeftAlignedAtTheirVirtualPoint) {
    mp_IsMultiplayer = 1;
    net_BadPacketReport = 1;
    overlay_TextColour = 0xFF40C0FFu;
    net_DrawTrafficCounters();
    const std::vector<TLVertex> got = exec.others;
    // The reference text goes to the same list, so the first draw is copied out and the list
    // emptied.
    exec.others.clear();
    // Both axes scale by 0.78125: 128 gives 100 and 384 gives 300.
    font_DrawLeft(&game_Fonts[0], 100, 300, "S: 1234    C:56", 0xFF40C0FFu, 1);
    // Two empty lists would compare as equal, so something must have been drawn.
    ASSERT_FALSE(got.empty());
    ASSERT_EQ(got.size(), exec.others.size());
    EXPECT_EQ(std::memcmp(got.data(), exec.others.data(), got.size() * sizeof(TLVertex)), 0);
    overlay_TextColour = 0xFFFFFFFFu;
}

TEST_F(TrafficCounters, NothingIsDrawnOutsideAMultiplayerGameOrWithoutTheSwitch) {
    // The three pairs with a switch off; the test above covers both on.
    for (const auto& [multiplayer, report] : {std::pair{0, 1}, std::pair{1, 0}, std::pair{0, 0}}) {
        mp_IsMultiplayer = multiplayer;
        net_BadPacketReport = report;
        net_DrawTrafficCounters();
        EXPECT_TRUE(exec.others.empty()) << multiplayer << " " << report;
    }
}

}  // namespace
