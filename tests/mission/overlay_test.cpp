// The overlay services on the null executor behind the recorder: the fonts
// each canvas width loads, the framed box's title gap and title as the box
// and font entries draw them, the triggered texts and the score field
// look-ups.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include <cmath>

#include "combat/combat.h"
#include "gfx/font.h"
#include "gfx/texbox.h"
#include "hud/canvas.h"
#include "hud/hud.h"
#include "image_layer.h"
#include "mission/mission.h"
#include "mission/overlay.h"
#include "mkimage/box_images.h"
#include "mkimage/tga_write.h"
#include "mkstrtab/strtab_write.h"
#include "platform/gfx8/core/core.h"
#include "runtime/game/msgline.h"
#include "runtime/game_flags.h"
#include "runtime/mem.h"
#include "runtime/game/gameloop.h"
#include "runtime/text.h"
#include "session/session.h"
#include "world/dcb.h"
#include "world/world_local.h"
#include "testkit/fnt0_file.h"

namespace {

using gfx8::rec::Entry;
using imgtest::Source;

// Base for the overlay tests, which run the drawing code against a recording device. Fonts,
// texture boxes and message lines are global, so they are cleared both before and after each test.
// The base fixture is set up first and torn down last.
class Overlay : public imgtest::ImageLayerTest {
protected:
    void SetUp() override {
        ImageLayerTest::SetUp();
        font_Reset();
        texbox_ClearAll();
        msg_Reset();
    }
    void TearDown() override {
        font_Reset();
        texbox_ClearAll();
        // The mission table belongs to the test that loaded it. It is freed here and the pointer
        // cleared, so a later test starts without one.
        if (text_MissionTable != nullptr) mem_FreeMem(text_MissionTable);
        text_MissionTable = nullptr;
        game_Flags = 0;
        msg_Reset();
        ImageLayerTest::TearDown();
    }
    // Every font file gets the same generated content. A test can therefore tell fonts apart by
    // which names exist and by the scale they load at, not by their glyphs.
    void PlaceFont(const std::string& name) { Place(Source::Loose, name, fnt0_Make()); }
};

// The classes change at 641 and at 1024: widths up to 640, 0 included, use the 640 class, 641 to
// 1023 the 800 class, and everything from 1024 the 1024 class. The two smaller classes share their
// normal font.
TEST(OverlayFonts, EveryWidthHasAClass) {
    struct Case {
        int32_t width;
        const char *bold, *normal;
        int32_t base;
    } cases[] = {
        {320, "Arial12b.fnt", "Arial14n.fnt", 640},  {640, "Arial12b.fnt", "Arial14n.fnt", 640},
        {641, "Arial14b.fnt", "Arial14n.fnt", 800},  {700, "Arial14b.fnt", "Arial14n.fnt", 800},
        {800, "Arial14b.fnt", "Arial14n.fnt", 800},  {801, "Arial14b.fnt", "Arial14n.fnt", 800},
        {1023, "Arial14b.fnt", "Arial14n.fnt", 800}, {1024, "Arial16b.fnt", "Arial16n.fnt", 1024},
        {1280, "Arial16b.fnt", "Arial16n.fnt", 1024}, {0, "Arial12b.fnt", "Arial14n.fnt", 640},
    };
    for (const Case& c : cases) {
        const OverlayFontClass k = font_ClassForWidth(c.width);
        EXPECT_STREQ(k.bold, c.bold) << c.width;
        EXPECT_STREQ(k.normal, c.normal) << c.width;
        EXPECT_EQ(k.base, c.base) << c.width;
    }
}

TEST_F(Overlay, FontsLoadTheirClassesFilesAtTheirScales) {
    // Fonts 0 and 1 scale by width / class base, fonts 2 and 3 by width / 800 whatever the class.
    // At 1280 that is 1280 / 1024 = 1.25 and 1280 / 800 = 1.6, and at 700 both come to 0.875.
    struct Case {
        int32_t width;
        const char *bold, *normal;
        float textScale, displayScale;
    } cases[] = {
        {640, "Arial12b.fnt", "Arial14n.fnt", 1.0f, 0.8f},
        {700, "Arial14b.fnt", "Arial14n.fnt", 0.875f, 0.875f},
        {800, "Arial14b.fnt", "Arial14n.fnt", 1.0f, 1.0f},
        {1280, "Arial16b.fnt", "Arial16n.fnt", 1.25f, 1.6f},
    };
    // These two are placed once and stay for all widths, as the display fonts do not depend on the
    // class.
    PlaceFont("Impac22b.fnt");
    PlaceFont("Impac38b.fnt");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        // Only the class's own text fonts are there to be read.
        for (const char* name : {"Arial12b.fnt", "Arial14b.fnt", "Arial16b.fnt", "Arial14n.fnt", "Arial16n.fnt"})
            std::remove(name);
        PlaceFont(c.bold);
        PlaceFont(c.normal);
        font_LoadForWidth(c.width);
        for (int i = 0; i < 4; ++i) {
            ASSERT_NE(game_Fonts[i].font, nullptr) << i;
            const float scale = i < 2 ? c.textScale : c.displayScale;
            // 16.16: (640 << 16) / 800 is 0.79998.
            EXPECT_NEAR(game_Fonts[i].scaleX, scale, 1e-4) << i;
            EXPECT_NEAR(game_Fonts[i].scaleY, scale, 1e-4) << i;
        }
    }
    // Another class's files are not there: its text fonts stay empty.
    std::remove("Arial16b.fnt");
    std::remove("Arial16n.fnt");
    PlaceFont("Arial12b.fnt");
    // A width of 1600 asks for the Arial16 files, and neither another class's font nor the one
    // loaded for 1280 before may stand in for them. Both text entries must end up null, while a
    // display font still loads.
    font_LoadForWidth(1600);
    EXPECT_EQ(game_Fonts[0].font, nullptr);
    EXPECT_EQ(game_Fonts[1].font, nullptr);
    EXPECT_NE(game_Fonts[2].font, nullptr);
}

// Builds the "stdbox" frame from generated images and opens a scene, so that a drawing function
// can be compared with the box and font calls it is expected to make. Both sides go through the
// same recorder, which spares the tests a list of raw vertices.
class StdBox : public Overlay {
protected:
    void SetUp() override {
        Overlay::SetUp();
        Place(Source::Loose, "border.tga", tga_Encode(kBoxSheetSize, kBoxSheetSize, box_FrameSheet()));
        Place(Source::Loose, "boxtile.tga", tga_Encode(kBoxTileSize, kBoxTileSize, box_TilePattern()));
        Place(Source::Loose, "monogram.tga", tga_Encode(kMonogramWidth, kMonogramHeight, box_Monogram()));
        texbox_Build(texbox_Add("stdbox"), "border.tga", "boxtile.tga", "monogram.tga");
        PlaceFont("font.fnt");
        // Entry 1 is the font the box titles are drawn and measured with. 0x10000 is a scale of
        // 1.0 in 16.16.
        font_Load("font.fnt", &game_Fonts[1], 0x10000);
        ASSERT_EQ(Ghw::BeginScene(), kGhwOk);
    }
    // The draws that reached the device, each with the vertices it drew in
    // place of where they sit in the ring buffer.
    std::vector<Entry> Drawn() const {
        std::vector<Entry> out;
        for (Entry e : Calls()) {
            if (e.method != gfx8::Method::DrawPrimitive) continue;
            {
                // The second argument is the first vertex of the draw, so it is multiplied by the
                // vertex size to find the bytes. They are copied at once, because the buffer is
                // reused by later draws.
                const uint8_t* at = gfx8::CoreAccess::Bits(ghw_Module.vb.buffer) + e.args[1] * sizeof(TLVertex);
                const uint32_t n = e.args[2];
                // The draw gives a count of primitives, not of vertices. Two triangles are 6
                // vertices as a list and 4 as a strip or fan.
                const uint32_t vertices = e.args[0] == gfx8::PT_TRIANGLELIST ? 3 * n
                                          : e.args[0] == gfx8::PT_LINELIST   ? 2 * n
                                                                             : n + 2;
                e.data.assign(at, at + vertices * sizeof(TLVertex));
                // The same picture drawn twice lands at different places in the buffer. With the
                // start set to 0, two entries are equal when their vertices are.
                e.args[1] = 0;
            }
            out.push_back(e);
        }
        return out;
    }
    // The calls of the draw, then those of the entries it should make.
    template <typename Draw, typename Expected>
    void ExpectSameCalls(Draw draw, Expected expected) {
        // Pending state is sent out and the log emptied before each of the two runs, so neither
        // contains calls left over from what came before it.
        Ghw::FlushRenderState();
        rec.ClearLog();
        draw();
        const std::vector<Entry> got = Drawn();
        Ghw::FlushRenderState();
        rec.ClearLog();
        expected();
        const std::vector<Entry> want = Drawn();
        // The loop below reads both lists by one index, so a difference in length has to end the
        // comparison here.
        ASSERT_EQ(got.size(), want.size());
        for (size_t i = 0; i < got.size(); ++i) EXPECT_TRUE(got[i] == want[i]) << i;
    }
    // The titled box tests draw on this canvas. It is 1600 / 1024 = 1.5625 times the virtual size,
    // so virtual and real coordinates differ visibly.
    Canvas canvas{1600, 1200};
};

TEST_F(StdBox, TheTitleGapAndTitleAsTheEntriesDrawThem) {
    const TextureBox* box = texbox_FindByName("stdbox");
    ASSERT_NE(box, nullptr);
    const FontRecord* font = &game_Fonts[1];
    // Scale 1.0 at 1600: the virtual corners (100, 50), (400, 300) are
    // (156, 78), (625, 469); the title points (115, 52) and (120, 52) are
    // (180, 81) and (187, 81).
    struct Case {
        const char* title;
        bool opaque;
        bool widerThanCut;  // the measured gap loses the cut, 12 or 24
    } cases[] = {
        {"", false, false}, {"A", false, false}, {"OOOOO", false, true},
        {"AA", true, false}, {"OOOOO", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.title) + (c.opaque ? " opaque" : ""));
        // The opaque box cuts twice as much from the gap as the other one.
        const int32_t cut = c.opaque ? 24 : 12;
        // The gap is the width of the title plus 2, and an empty title leaves the frame closed
        // with a gap of 0.
        const int32_t measured = c.title[0] != '\0' ? font_TextWidth(c.title, font) + 2 : 0;
        // Checks the sample itself: with the generated font, each title must really fall on the
        // side of the cut that its row claims. Otherwise the gap below would test the wrong
        // branch.
        EXPECT_EQ(measured > cut, c.widerThanCut);
        const int32_t gap = c.widerThanCut ? measured - cut : measured;
        ExpectSameCalls(
            [&] {
                if (c.opaque)
                    stdbox_DrawOpaque(&canvas, 100, 50, 400, 300, c.title);
                else
                    stdbox_Draw(&canvas, 100, 50, 400, 300, c.title, 300);  // alpha at most 255
            },
            [&] {
                // Scaling by 1.5625 turns 300 into 468.75, drawn at 469, while a half goes down:
                // the title's 120 becomes 187.5 and is drawn at 187.
                texbox_Draw(box, 156, 78, 625, 469, gap, 1.0f, 255);
                if (c.title[0] == '\0') return;
                if (c.opaque) {
                    // The opaque box's title is plain white, starts 20 virtual units from the
                    // corner in place of 15, and has no shadow.
                    font_DrawLeft(font, 187, 81, c.title, 0xFFFFFFFF, 0);
                } else {
                    // The black shadow lies one real pixel right and down. It is drawn first so
                    // that the white text covers it.
                    font_DrawLeft(font, 181, 82, c.title, 0xFF000000, 0);
                    font_DrawLeft(font, 180, 81, c.title, 0xFFFFFFFF, 0);
                }
            });
    }
}

TEST_F(StdBox, TheDrawExTitleSitsByTheFirstCornerGiven) {
    const TextureBox* box = texbox_FindByName("stdbox");
    // The second corner above and left of the first.
    ExpectSameCalls([&] { stdbox_DrawEx(&canvas, 0, 0, -512, -384, "A", 128); },
                    [&] {
                        // The corners reach the box sorted, upper left first, although they were
                        // given the other way round. -512 * 1.5625 is -800, yet the expected edge
                        // is -799, so negative values land one closer to zero here. The alpha of
                        // 128 applies to the frame, while the title below keeps full alpha.
                        texbox_Draw(box, -799, -599, 0, 0, font_TextWidth("A", &game_Fonts[1]) + 2, 1.0f, 128);
                        // (15, 2) on 1600 x 1200: 23, 3
                        font_DrawLeft(&game_Fonts[1], 24, 4, "A", 0xFF000000, 0);
                        font_DrawLeft(&game_Fonts[1], 23, 3, "A", 0xFFFFFFFF, 0);
                    });
}

TEST_F(Overlay, TriggeredTextsAreGameMessagesByTheirThreeDigitKey) {
    // Without a table the function has to report 0 and not look anything up.
    EXPECT_EQ(text_ShowTriggeredText(7), 0);  // no mission table
    std::ofstream("m.bin", std::ios::binary) << std::string(
        [] {
            const std::vector<uint8_t> b =
                strtab_Write({{"Triggered Text", {{"ID007", "Bridge taken"}, {"ID123", "Out of time"}}}});
            return std::string(b.begin(), b.end());
        }());
    text_MissionTable = text_LoadTable("m.bin", 0x3000);
    ASSERT_NE(text_MissionTable, nullptr);
    // The number is padded to three digits to make the key: 7 finds ID007, while 70 would be
    // ID070, which is not in the table. The result is 1 when a line was shown and 0 when there is
    // no text.
    struct Case {
        int32_t n;
        int32_t result;
        const char* line;
    } cases[] = {{7, 1, "Bridge taken"}, {123, 1, "Out of time"}, {8, 0, nullptr}, {70, 0, nullptr}};
    for (const Case& c : cases) {
        // The log is emptied for each row, so the first line can only come from the call under
        // test.
        msg_Reset();
        EXPECT_EQ(text_ShowTriggeredText(c.n), c.result) << c.n;
        if (c.line == nullptr) {
            EXPECT_STREQ(msg_Channels[MSG_MESSAGE_LOG][0].text, "") << c.n;
            continue;
        }
        EXPECT_STREQ(msg_Channels[MSG_MESSAGE_LOG][0].text, c.line) << c.n;
        EXPECT_EQ(msg_Channels[MSG_MESSAGE_LOG][0].colour, 0xFFFFFFFFu) << c.n;
    }
    game_Flags = kGameFlagDebugText;
    msg_Reset();
    // Number 8 has no text and gave 0 above. With the debug flag the look-up yields "&" instead,
    // so the call counts as shown.
    EXPECT_EQ(text_ShowTriggeredText(8), 1);
    EXPECT_STREQ(msg_Channels[MSG_MESSAGE_LOG][0].text, "&");
}

TEST(ScoreFields, LookUpsStopAtTheEntryWithoutAName) {
    // The list ends at the entry with a null name, whatever its value, so value 7 is not found. Of
    // the two entries with value 5 the first one wins, and value 0 is an ordinary value that can
    // be looked up.
    const ScoreField table[] = {{0, "CAPTUREDFLAG"}, {5, "KILLS"}, {9, "DEATHS"}, {5, "TWICE"}, {7, nullptr}};
    const ScoreField empty[] = {{3, nullptr}};
    EXPECT_EQ(score_FindFieldByValue(table, 0), &table[0]);
    EXPECT_EQ(score_FindFieldByValue(table, 5), &table[1]);
    EXPECT_EQ(score_FindFieldByValue(table, 9), &table[2]);
    EXPECT_EQ(score_FindFieldByValue(table, 7), nullptr);  // the end entry's value
    EXPECT_EQ(score_FindFieldByName(table, "TWICE"), &table[3]);
    EXPECT_EQ(score_FindFieldByName(table, "kills"), nullptr);  // exact
    EXPECT_EQ(score_FindFieldByName(table, nullptr), nullptr);
    EXPECT_EQ(score_FindFieldByValue(empty, 3), nullptr);
    EXPECT_EQ(score_FindFieldByName(empty, "X"), nullptr);
    // A null table is accepted too and has no entries.
    EXPECT_EQ(score_FindFieldByValue(nullptr, 0), nullptr);
    EXPECT_EQ(score_FindFieldByName(nullptr, "X"), nullptr);
}

}  // namespace

namespace {

TEST(RespawnMap, ZoomsFromThePlayerToTheSpawnAreaOverSixtyFrames) {
    // Player at (0, 0); the area from (1000, 2000) to (3000, 6000), 16.16.
    const int32_t u = 0x10000;
    // t is (frames - 60) / 60, held between 0 and 1. The centre goes from the player to (2000,
    // 4000) by 1 - k, and the half sizes grow to 1000 and 2000. At frame 90, t is 0.5: k is about
    // 0.707, which puts the centre's x near 586, and the half width is 1000 * 0.375 = 375.
    struct Case {
        int32_t frames;
        double k, grow;  // cos(t pi/2), (t t + t) / 2
    } cases[] = {
        {0, 1.0, 0.0}, {60, 1.0, 0.0}, {90, std::cos(0.5 * 1.570795), 0.375}, {120, std::cos(1.570795), 1.0},
        {500, std::cos(1.570795), 1.0},
    };
    for (const Case& c : cases) {
        int32_t cx = 0, cy = 0, hx = 0, hy = 0;
        overlay_RespawnMapArea(c.frames, 0, 0, 1000 * u, 2000 * u, 3000 * u, 6000 * u, &cx, &cy, &hx, &hy);
        EXPECT_NEAR(cx / 65536.0, 2000.0 * (1.0 - c.k), 0.01) << c.frames;
        EXPECT_NEAR(cy / 65536.0, 4000.0 * (1.0 - c.k), 0.01) << c.frames;
        EXPECT_NEAR(hx / 65536.0, 1000.0 * c.grow, 0.01) << c.frames;
        EXPECT_NEAR(hy / 65536.0, 2000.0 * c.grow, 0.01) << c.frames;
    }
    // Coordinates whose sums pass 32 bits.
    int32_t cx = 0, cy = 0, hx = 0, hy = 0;
    // In 16.16 the sum of 30000 and 32000 is about 4.06 billion, more than a signed 32-bit value
    // holds, and so is the height of 60000. The centre at 31000 and the half height of 30000 still
    // have to come out right.
    overlay_RespawnMapArea(120, 0, 0, 30000 * u, -30000 * u, 32000 * u, 30000 * u, &cx, &cy, &hx, &hy);
    EXPECT_NEAR(cx / 65536.0, 31000.0 * (1.0 - std::cos(1.570795)), 0.01);
    EXPECT_NEAR(cy / 65536.0, 0.0, 0.01);
    EXPECT_NEAR(hy / 65536.0, 30000.0, 0.01);
}

// Sets up a dead local player on team 1, the text table and the large font for the respawn screen.
// The tests compare the screen with the boxes and texts it should consist of, piece by piece and
// in drawing order.
class Respawn : public StdBox {
protected:
    void SetUp() override {
        StdBox::SetUp();
        PlaceFont("big.fnt");
        font_Load("big.fnt", &game_Fonts[3], 0x10000);
        // This is the virtual size itself, so the coordinates in the expected calls are also real
        // pixels.
        canvas_Main = Canvas{1024, 768};
        player.pos = FixVec{5 << 16, 6 << 16, 0};
        player.team = 1;
        // Death and current frame are equal, so a test starts with no frames passed since the
        // death. It moves gameloop_FrameCount on when it needs more.
        player.deathFrame = 100;
        player_LocalObject = &player;
        gameloop_FrameCount = 100;
        const std::vector<uint8_t> b = strtab_Write({{"Overlays",
                                                      {{"STROVER_PENALTYTIMER", "Penalty"},
                                                       {"STROVER_MEDICTIMER", "Medic"},
                                                       {"STROVER_RESPAWN", "Fire to respawn"},
                                                       {"STROVER_RESPAWNBLUE", "Blue"},
                                                       {"STROVER_RESPAWNRED", "Red"}}}});
        std::ofstream("g.bin", std::ios::binary).write(reinterpret_cast<const char*>(b.data()),
                                                       static_cast<std::streamsize>(b.size()));
        text_GameTable = text_LoadTable("g.bin", 0x1000);
        ASSERT_NE(text_GameTable, nullptr);
    }
    void TearDown() override {
        if (text_GameTable != nullptr) mem_FreeMem(text_GameTable);
        text_GameTable = nullptr;
        // The player is a member of this fixture, so the global pointer must be cleared before the
        // fixture ends. The other globals go back to their empty state for the same reason: later
        // tests read them too.
        player_LocalObject = nullptr;
        gameloop_FrameCount = 0;
        mp_MissionOver = 0;
        client_RespawnTimers = ClientRespawnTimers{};
        player_ReviveWord = 0;
        dcb_SpawnPoints = SpawnPointList{};
        canvas_Main = Canvas{};
        StdBox::TearDown();
    }
    // Draws a line centred on x with one of the game fonts, as the screen is expected to: font 1
    // for captions, font 3 for numbers and prompts.
    static void Text(int32_t x, int32_t y, const char* text, int32_t font, uint32_t colour = 0xFFFFFFFF) {
        font_DrawVirtualCenter(&game_Fonts[font], x, y, text, colour, 0);
    }
    DCB player{};
};

TEST_F(Respawn, NothingOnceTheGameIsOver) {
    mp_MissionOver = 1;
    // With all three timers running the screen would have something to draw, so an empty log is
    // due to mp_MissionOver.
    client_RespawnTimers = ClientRespawnTimers{5, 5, 5};
    rec.ClearLog();
    overlay_DrawRespawnScreen();
    EXPECT_TRUE(Drawn().empty());
}

TEST_F(Respawn, TheRunningTimersAndWithoutSpawnPointsTheGreenPrompt) {
    struct Case {
        ClientRespawnTimers timers;
        int32_t revive;
    } cases[] = {{{0, 0, 0}, 0}, {{12, 0, 3}, 0}, {{0, 7, 3}, 1}};
    for (const Case& c : cases) {
        client_RespawnTimers = c.timers;
        player_ReviveWord = c.revive;
        ExpectSameCalls([] { overlay_DrawRespawnScreen(); },
                        [&] {
                            // The side panel is drawn even when no timer runs. Each timer has a
                            // fixed place, at 160, 260 or 360, so one that is missing leaves its
                            // space empty and the others do not move up.
                            stdbox_Draw(&canvas_Main, 820, 96, 1020, 720, nullptr, 255);
                            if (c.timers.penalty != 0) {
                                Text(920, 160, "Penalty", 1);
                                Text(920, 180, std::to_string(c.timers.penalty).c_str(), 3);
                            }
                            if (c.timers.pspRespawn != 0) {
                                // This caption is a fixed string in the code, unlike the other
                                // two, which come from the text table loaded in SetUp.
                                Text(920, 260, "PSP Respawn in:", 1);
                                Text(920, 280, std::to_string(c.timers.pspRespawn).c_str(), 3);
                            }
                            // A revive word that is set hides the medic timer: the last row has 3
                            // left on it but expects no "Medic" line.
                            if (c.timers.medic != 0 && c.revive == 0) {
                                Text(920, 360, "Medic", 1);
                                Text(920, 380, std::to_string(c.timers.medic).c_str(), 3);
                            }
                            // No spawn points are set in this test, so the green prompt in its own
                            // box takes the place of the map.
                            stdbox_Draw(&canvas_Main, 252, 640, 772, 710, nullptr, 255);
                            Text(512, 660, "Fire to respawn", 3, 0xFF00FF00);
                        });
    }
}

TEST_F(Respawn, TheMapComesSixtyFramesAfterTheDeath) {
    // One spawn point is enough to switch from the green prompt to the map.
    dcb_SpawnPoints.count = 1;
    client_RespawnTimers.pspRespawn = 4;
    // 59 is the last frame without the map and 60 the first with it.
    for (const int32_t since : {0, 59, 60, 130}) {
        gameloop_FrameCount = player.deathFrame + since;
        for (const int8_t team : {1, 2, 3}) {
            player.team = team;
            ExpectSameCalls([] { overlay_DrawRespawnScreen(); },
                            [&] {
                                stdbox_Draw(&canvas_Main, 820, 96, 1020, 720, nullptr, 255);
                                Text(920, 260, "PSP Respawn in:", 1);
                                Text(920, 280, "4", 3);
                                // Until then the side panel with its timer is all that is drawn,
                                // with no prompt at all.
                                if (since < 60) return;
                                stdbox_Draw(&canvas_Main, 212, 96, 812, 740, nullptr, 255);
                                // With the map the prompt is white and sits lower in the larger
                                // box. The team line under it appears for teams 1 and 2, and team
                                // 3 gets none.
                                Text(512, 632, "Fire to respawn", 3);
                                if (team == 1) Text(512, 672, "Blue", 3);
                                if (team == 2) Text(512, 672, "Red", 3);
                            });
        }
    }
}

TEST_F(Overlay, TheCommandMapOpensOnItsTabAndCloses) {
    DCB player{};
    player_LocalObject = &player;
    // Flag 0x1000000 opens the map on tab 4, but not when bit 0 is set as well: 0x1000001 opens on
    // tab 0 like a player without flags.
    struct Case {
        uint32_t flags;
        int32_t tab;
    } cases[] = {{0, 0}, {0x1000000, 4}, {0x1000001, 0}};
    for (const Case& c : cases) {
        player.flags = c.flags;
        // -1 is no tab the test expects, so it shows whether the toggle wrote one. Opening must
        // replace it and closing must leave it.
        cmap_Tab = -1;
        cmap_Toggle();
        EXPECT_EQ(cmap_Open, 1) << c.flags;
        EXPECT_EQ(cmap_Tab, c.tab) << c.flags;
        cmap_Tab = -1;
        cmap_Toggle();
        EXPECT_EQ(cmap_Open, 0) << c.flags;
        EXPECT_EQ(cmap_Tab, -1) << c.flags;  // closing keeps the tab
    }
    // The player is a local variable of this test and the fixture does not reset the pointer, so
    // it has to be cleared here in any case.
    player_LocalObject = nullptr;
    cmap_Toggle();  // no player object: the map tab
    EXPECT_EQ(cmap_Tab, 0);
    // The last toggle left the map open, and the fixture's TearDown does not close it.
    cmap_Open = 0;
}

}  // namespace
