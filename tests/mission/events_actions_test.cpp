// The mission actions on the default mission's objects (ids 1..8; the
// soldier 8 of team 2 in group 2, the player's soldier 7 of team 1, marker
// number 7 "LZ" at (140, 240, 0), zone 1 over both soldiers), and the win
// and lose conditions with their header fields.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "events_fixture.h"
#include "mkbms/bms_write.h"
#include "runtime/game/msgline.h"
#include "session/session.h"
#include "world/bms.h"
#include "world/person_ext.h"

namespace {

// One whole unit in 16.16 fixed point. Map positions are compared as metres times kUnit, and a
// percentage becomes a fraction of it: 50 percent is 50 * 65536 / 100 = 32768.
constexpr int32_t kUnit = 65536;
using Calls = std::vector<std::string>;

// Each test starts with a mission whose header ties condition 3 to its texts and points, and whose
// single event holds three zone actions. Tests either send one action through Do or step that
// event.
class Actions : public EventsTest {
protected:
    // The numbers in the description and the table must agree. "winmessage 3 4" gives win
    // condition 3 the text STRWINMSG004, and "losemessage 3 6" gives lose condition 3 the text
    // STRLOSEMSG006. In "objectives 4 4" the 4 is bit 2, which is bit n - 1 for condition 3. The
    // third action has no sub, so it is the zone command that must do nothing.
    void SetUp() override {
        EventsTest::SetUp();
        // A failed ASSERT in the base SetUp returns only from that function, so without this check
        // the mission would be loaded on a world that was never set up.
        if (HasFatalFailure()) return;
        Table("[Triggered Text]\nID004 = Hold the bridge.\n[WinConditions]\nSTRWINMSG004 = Win four\n"
              "[LoseConditions]\nSTRLOSEMSG006 = Lose six\n");
        ASSERT_EQ(Load(events_Mission("winmessage 3 4\nwinpoints 3 7\nlosemessage 3 6\nobjectives 4 4\n"
                                      "event\naction 12 sub=9 p1=1 p2=50\naction 13 sub=9 p1=1 p2=60\n"
                                      "action 12 p1=1 p2=70\n")),
                  1);
        // Drops anything recorded while loading, so that a test compares only the calls its own
        // actions make.
        events_ResetFake();
    }
    // Builds the action record by position and runs it directly, with no event around it: the code
    // is word 1, sub word 2 and the parameters words 3 to 5. A change in the order of the record's
    // words must be followed here.
    static void Do(int32_t code, int32_t sub, int32_t p1, int32_t p2 = 0, int32_t p3 = 0) {
        const MissionAction a{{0, code, sub, p1, p2, p3, 0, 0}};
        mission_DoAction(&a);
    }
};

// Each case pairs a command with a check on the world. For the speeds, 36 km/h is 10 m/s, so 10 *
// 65536 = 655360. For 100 km/h the exact value would be about 1820444, and the expected 1820441
// pins the integer result the code really gives. INT32_MAX must stay at the limit and not wrap.
TEST_F(Actions, TheWorldsCommands) {
    const struct {
        const char* what;
        std::function<void()> act;
        std::function<bool()> done;
    } cases[] = {
        {"2 destroys group 2", [] { Do(2, 0, 2); }, [] { return Object(8)->hitPoints == 0; }},
        {"3 alerts group 2", [] { Do(3, 5, 2); }, [] { return mission_World.groups[2].state == 2; }},
        {"11 group speed 36 km/h", [] { Do(11, 0, 3, 36); }, [] { return mission_World.groups[3].speed == 655360; }},
        {"11 group speed 100 km/h", [] { Do(11, 0, 3, 100); },
         [] { return mission_World.groups[3].speed == 1820441; }},
        {"11 group speed saturated", [] { Do(11, 0, 3, INT32_MAX); },
         [] { return mission_World.groups[3].speed == INT32_MAX; }},
        {"16 group team", [] { Do(16, 0, 2, 4); }, [] { return Object(8)->team == 4; }},
        {"17 group into group", [] { Do(17, 0, 2, 5); },
         [] { return Object(8)->group == 5 && mission_World.groups[5].liveCount == 1; }},
        {"18 group to marker 7", [] { Do(18, 0, 2, 7); },
         [] { return Object(8)->pos.x == 140 * kUnit && Object(8)->pos.y == 240 * kUnit; }},
        {"19 object along waypoints", [] { Do(19, 0, 8, 1, 0); },
         [] { return Object(8)->person->patrolActive == 1 && Object(8)->person->goalMode == 1; }},
        {"20 kills the object", [] { Do(20, 0, 1); }, [] { return Object(1)->hitPoints == 0; }},
        {"21 object cautious", [] { Do(21, 22, 8); },
         [] { return Object(8)->person->runner == 1 && Object(8)->person->aiWords[0] == 3720; }},
        {"23 object speed", [] { Do(23, 0, 1, 36); }, [] { return Object(1)->speed == 655360; }},
        {"24 object team", [] { Do(24, 0, 2, 3); }, [] { return Object(2)->team == 3; }},
        {"25 object into group", [] { Do(25, 0, 1, 9); },
         [] { return Object(1)->group == 9 && mission_World.groups[9].liveCount == 1; }},
        {"26 object to marker 7", [] { Do(26, 0, 1, 7); }, [] { return Object(1)->pos.x == 140 * kUnit; }},
    };
    for (const auto& c : cases) {
        // A fresh default mission for every case, since commands kill, move and regroup the same
        // few objects. It also replaces the mission SetUp loaded.
        ASSERT_EQ(Load(kBmsDefaultDescription), 1);
        mission_CountGroupMembers();
        // The check must fail before the command runs; otherwise a case whose result already held
        // would pass without proving anything.
        EXPECT_FALSE(c.done()) << c.what;
        c.act();
        EXPECT_TRUE(c.done()) << c.what;
    }
}

// The zone commands: the people of the team inside the zone's rectangle;
// one without a command does nothing.
TEST_F(Actions, ZoneCommandsReachTheirTeamInTheRectangle) {
    // Kept to show further down that the event really changed both values, and that they did not
    // merely start out at 50 and 60 percent.
    const int32_t soldierBefore = Object(8)->person->chanceA, playerBefore = Object(7)->person->chanceA;
    // One step runs all three actions of the event. Action 12 reaches soldier 8 and action 13 the
    // player's soldier 7. Had the last action, the one without a sub, taken effect, soldier 8
    // would end at 70 percent and not 50.
    mission_StepEvent(&Event(0));
    EXPECT_EQ(Object(8)->person->chanceA, 50 * kUnit / 100);
    EXPECT_EQ(Object(7)->person->chanceA, 60 * kUnit / 100);
    EXPECT_NE(soldierBefore, 50 * kUnit / 100);
    EXPECT_NE(playerBefore, 60 * kUnit / 100);
    // Out of the rectangle the soldier keeps what it has.
    ASSERT_EQ(Load(events_Mission("zone 5 0 100 0 100 -10 10\nevent\naction 12 sub=9 p1=5 p2=10\n")), 1);
    // Read again after the reload, because loading sets the objects up anew and the values taken
    // earlier belong to the previous mission.
    const int32_t kept = Object(8)->person->chanceA;
    mission_StepEvent(&Event(0));
    EXPECT_EQ(Object(8)->person->chanceA, kept);
}

// Bit numbers turn into masks: bit 3 alone is 8, clearing it from 9 leaves 1, directive 4 is 16,
// and clearing it from 17 leaves 1. Directive 31 is the top bit, 0x80000000, while 32 lies past
// the word and must change nothing. The mission has one event, so index 1 in the second case of
// action 34 is already past the end.
TEST_F(Actions, TheMissionsOwnActions) {
    const struct {
        const char* what;
        std::function<void()> act;
        // Compared as a whole, in order. An empty list therefore states that no recording
        // neighbour may be called.
        Calls calls;
        // Left null where the recorded calls are the whole result.
        std::function<bool()> done;
    } cases[] = {
        {"5 sets a bit", [] { Do(5, 0, 3, 1); }, {}, [] { return mission_SwitchBits == 8u; }},
        {"5 clears it", [] { mission_SwitchBits = 9; Do(5, 0, 3, 0); }, {}, [] { return mission_SwitchBits == 1u; }},
        {"5 bit 32 nothing", [] { Do(5, 0, 32, 1); }, {}, [] { return mission_SwitchBits == 0u; }},
        {"6 triggered text", [] { Do(6, 0, 4); }, {},
         [] { return std::string(msg_Channels[MSG_MESSAGE_LOG][0].text) == "Hold the bridge."; }},
        {"8 ends won", [] { Do(8, 0, 0); }, {"mission_EndMission(1)"}, nullptr},
        {"9 ends lost", [] { Do(9, 0, 0); }, {"mission_EndMission(2)"}, nullptr},
        {"10 ends neutral", [] { Do(10, 0, 0); }, {"mission_EndMission(0)"}, nullptr},
        {"27 marker effects", [] { Do(27, 0, 7); }, {"particle_SpawnEffectByName(140,240,0,LZ)"}, nullptr},
        {"27 no such marker", [] { Do(27, 0, 8); }, {}, nullptr},
        {"28/37 panel flag", [] { Do(28, 37, 4, 1); }, {"hud_SetPanelFlag(4,1)"}, nullptr},
        {"28/38 signals cleared", [] { mission_PendingSignals = 0xF0; Do(28, 38, 0); }, {},
         [] { return mission_PendingSignals == 0u; }},
        {"28/39 locks", [] { Do(28, 39, 0); }, {}, [] { return mission_SquadLock == 1u; }},
        {"28/39 unlocks", [] { mission_SquadLock = 1; Do(28, 39, 2); }, {}, [] { return mission_SquadLock == 0u; }},
        {"34 re-arms an event", [] { Event(0).fired = 1; Do(34, 0, 0); }, {}, [] { return Event(0).fired == 0; }},
        {"34 past the events", [] { Event(0).fired = 1; Do(34, 0, 1); }, {}, [] { return Event(0).fired == 1; }},
        {"35 win directive", [] { Do(35, 0, 4, 1); }, {"overlay_DirectiveMessage(4,1,1)"},
         [] { return mission_Outcome.winDirectives == 16u; }},
        {"35 cleared", [] { mission_Outcome.winDirectives = 17; Do(35, 0, 4, 0); }, {"overlay_DirectiveMessage(4,1,0)"},
         [] { return mission_Outcome.winDirectives == 1u; }},
        {"36 lose directive", [] { Do(36, 0, 31, 2); }, {"overlay_DirectiveMessage(31,0,2)"},
         [] { return mission_Outcome.loseDirectives == 0x80000000u; }},
        {"36 bit 32 nothing", [] { Do(36, 0, 32, 1); }, {}, [] { return mission_Outcome.loseDirectives == 0u; }},
        {"37 mounts a weapon", [] { Do(37, 0, 8); }, {"wac_SsnUse(8)"}, nullptr},
        {"38 light on", [] { Do(38, 0, 3, 5); }, {"hud_SetLightElement(3,1)"}, nullptr},
        {"38 light off", [] { Do(38, 0, 0, 0); }, {"hud_SetLightElement(0,0)"}, nullptr},
        {"38 element 4 nothing", [] { Do(38, 0, 4, 1); }, {}, nullptr},
        {"39/1 escort", [] { Do(39, 1, 7, 3); }, {"mission_SpawnEscort(7,3)"}, nullptr},
        {"39/2 insertion", [] { Do(39, 2, 7, 3); }, {"mission_SpawnInsertion(7,3)"}, nullptr},
        {"39/3 nothing", [] { Do(39, 3, 7, 3); }, {}, nullptr},
        {"40 HUD mode", [] { Do(40, 0, 6); }, {"hud_SetMode(6)"}, nullptr},
        {"29 nothing", [] { Do(29, 0, 1, 1); }, {}, nullptr},
        {"41 nothing", [] { Do(41, 0, 1, 1); }, {}, nullptr},
        {"0 nothing", [] { Do(0, 0, 1, 1); }, {}, nullptr},
    };
    // The mission is not reloaded between cases. Only the calls, the switch bits and the
    // directives are cleared, so a case that depends on other state, such as the squad lock or an
    // event's fired flag, has to set it in its own act.
    for (const auto& c : cases) {
        events_ResetFake();
        mission_SwitchBits = 0;
        mission_Outcome.winDirectives = mission_Outcome.loseDirectives = 0;
        c.act();
        EXPECT_EQ(events_Fake.calls, c.calls) << c.what;
        // Calling an empty std::function would throw, so cases without a check are skipped.
        if (c.done) {
            EXPECT_TRUE(c.done()) << c.what;
        }
    }
}

// Win condition n: its bit once with its points and directive, its text as
// an objective when the header's bit n - 1 asks; lose condition n: its bit
// and directive every time. Points, texts and objectives only for 1..8;
// masks only below bit 32.
TEST_F(Actions, WinAndLoseConditions) {
    // Sent twice to show that a win counts once: the mask is 1 << 3 = 8 and each call appears a
    // single time. The header's 7 points arrive as 700.
    Do(14, 0, 3);
    Do(14, 0, 3);
    EXPECT_EQ(mission_Outcome.winMask, 8u);
    EXPECT_EQ(events_Fake.calls, (Calls{"score_AddMissionPoints(3,700)", "overlay_ShowDirective(Win four,1)",
                                        "overlay_SetObjectiveText(Win four,1)"}));
    events_ResetFake();
    // The same pair for a lose condition: the mask stays at 8, but the directive and the objective
    // are repeated.
    Do(15, 0, 3);
    Do(15, 0, 3);
    EXPECT_EQ(mission_Outcome.loseMask, 8u);
    EXPECT_EQ(events_Fake.calls, (Calls{"overlay_ShowDirective(Lose six,0)", "overlay_SetObjectiveText(Lose six,1)",
                                        "overlay_ShowDirective(Lose six,0)", "overlay_SetObjectiveText(Lose six,1)"}));
    // Once the mission is over no directive shows; the objective still does.
    events_ResetFake();
    // Set back to 0 below, so that the empty call list expected for 0, 9 and 40 comes from their
    // range and not from the mission being over.
    mp_MissionOver = 1;
    Do(15, 0, 3);
    EXPECT_EQ(events_Fake.calls, (Calls{"overlay_SetObjectiveText(Lose six,1)"}));
    mp_MissionOver = 0;
    // 0 and 9 set their bits alone (condition 0 would read the weather and
    // the score scale); 40 does nothing.
    events_ResetFake();
    // Bit 3 is still set from the steps above and would spoil the exact masks expected next.
    mission_Outcome.winMask = mission_Outcome.loseMask = 0;
    for (int32_t n : {0, 9, 40}) {
        Do(14, 0, n);
        Do(15, 0, n);
    }
    EXPECT_EQ(mission_Outcome.winMask, 1u | 1u << 9);
    EXPECT_EQ(mission_Outcome.loseMask, 1u | 1u << 9);
    EXPECT_TRUE(events_Fake.calls.empty());
    // The directive words start at 1 because 0 is expected back: the getter has to write them for
    // the check to pass.
    uint32_t win = 0, lose = 0, winDirectives = 1, loseDirectives = 1;
    mission_GetWinLoseMasks(&win, &lose);
    mission_GetObjectiveMasks(&winDirectives, &loseDirectives);
    EXPECT_EQ(win, 1u | 1u << 9);
    EXPECT_EQ(lose, 1u | 1u << 9);
    EXPECT_EQ(winDirectives, 0u);
    EXPECT_EQ(loseDirectives, 0u);
}

}  // namespace
