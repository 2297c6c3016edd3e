// The mission events on the events mission and on missions described in
// the tests: the load and its zones, winning through the host's server
// frames, start events, delays, the quarters, the lenient dead tests, the
// pending signals, the actions and the outcome.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "combat/combat.h"
#include "events_fixture.h"
#include "hud/hud.h"
#include "mission/overlay.h"
#include "mkbms/bms_write.h"
#include "runtime/game/msgline.h"
#include "session/session.h"
#include "world/bms.h"
#include "world/person_ext.h"

namespace {

constexpr int32_t kUnit = 65536;

using Events = EventsTest;
using Calls = std::vector<std::string>;

TEST_F(Events, TheEventsMissionLoadsItsTablesAndResolvesItsZones) {
    mission_SquadLock = 1;
    ASSERT_EQ(Load(kBmsEventsDescription), 1);
    const MissionEventTables& t = mission_EventTables;
    ASSERT_EQ(t.eventCount, 3u);
    ASSERT_EQ(t.triggerCount, 5u);
    ASSERT_EQ(t.actionCount, 6u);
    EXPECT_EQ(Event(0).firstTrigger, 1u);
    EXPECT_EQ(Event(0).triggerCount, 3);
    EXPECT_EQ(Event(0).firstAction, 1u);
    EXPECT_EQ(Event(0).actionCount, 3);
    EXPECT_EQ(Event(1).actionDelay, 1000);
    EXPECT_EQ(Event(2).flags, kEventStart);
    // The spare trigger and action are kept as they are.
    EXPECT_EQ(Trigger(0).kind, 4u);
    EXPECT_EQ(Action(0).words[kActionCode], 29);
    // Zone 55, the first loaded, with a height range; zone 56 has an empty
    // x range.
    EXPECT_EQ(Trigger(2).p2, 0u);
    EXPECT_EQ(Trigger(2).flags, kTriggerOr | kTriggerUseZ);
    EXPECT_EQ(Trigger(3).kind, 0u);
    EXPECT_EQ(Trigger(3).code, 0u);
    // The zone command keeps its zone's bounds at 12, 20, 24 and 28; one on
    // a missing zone is disabled.
    const int32_t* w = Action(2).words;
    EXPECT_EQ(w[kActionCode], 12);
    EXPECT_EQ(w[3], 300 * kUnit);
    EXPECT_EQ(w[4], 0);
    EXPECT_EQ(w[5], 300 * kUnit);
    EXPECT_EQ(w[6], 400 * kUnit);
    EXPECT_EQ(w[7], 400 * kUnit);
    EXPECT_EQ(Action(3).words[kActionCode], 0);
    EXPECT_EQ(mission_SquadLock, 0u);
    EXPECT_EQ(mission_Outcome.quarter, 0u);
}

// Killing group 3 or moving object 7 into zone 55: the first quarter call,
// at the 16th server frame, steps event 0, which wins condition 1 with its
// points and the directive of its message number.
TEST_F(Events, GroupThreeDeadOrObjectSevenInZone55WinsConditionOne) {
    const struct {
        const char* what;
        void (*act)();
    } cases[] = {
        {"killed", [] { mission_KillObject(8); }},
        {"moved", [] { Object(7)->pos = FixVec{350 * kUnit, 350 * kUnit, 0}; }},
    };
    for (const auto& c : cases) {
        Table("[WinConditions]\nSTRWINMSG002 = Take the hill\n");
        ASSERT_EQ(Load(kBmsEventsDescription), 1);
        events_ResetFake();
        ServerFrames(64);
        EXPECT_EQ(mission_Outcome.winMask, 0u) << c.what;
        c.act();
        ServerFrames(15);
        EXPECT_EQ(mission_Outcome.winMask, 0u) << c.what;
        ServerFrames(49);
        EXPECT_EQ(mission_Outcome.winMask, 0x2u) << c.what;
        EXPECT_EQ(events_Fake.calls,
                  (Calls{"score_AddMissionPoints(1,500)", "overlay_ShowDirective(Take the hill,1)"}))
            << c.what;
        // The event does not re-arm: no second win.
        ServerFrames(256);
        EXPECT_EQ(events_Fake.calls.size(), 2u) << c.what;
    }
}

TEST_F(Events, StartEventsRunOnlyAtTheLoad) {
    Table("[Triggered Text]\nID007 = The convoy is late.\n");
    ASSERT_EQ(Load(kBmsEventsDescription), 1);
    ServerFrames(256);
    EXPECT_STREQ(msg_Channels[MSG_MESSAGE_LOG][0].text, "");
    mission_RunStartEvents();
    EXPECT_STREQ(msg_Channels[MSG_MESSAGE_LOG][0].text, "The convoy is late.");
    EXPECT_EQ(Event(2).fired, 1);
    EXPECT_EQ(mission_EventTables.events[2].actionCountdown, 0);

    // A start event is stepped once, at the load, and the quarters pass it
    // by: its delay never comes due. End events run at the end.
    ASSERT_EQ(Load(events_Mission("event start delay=10\naction 5 p1=1 p2=1\nevent end\naction 5 p1=2 p2=1\n")), 1);
    mission_SwitchBits = 0;
    mission_RunStartEvents();
    EXPECT_EQ(Event(0).fired, 1);
    ServerFrames(256);
    EXPECT_EQ(mission_SwitchBits, 0u);
    mission_RunEndEvents();
    EXPECT_EQ(mission_SwitchBits, 4u);
}

// Event 1 fires on signal bit 26 at once and runs its action 16 evaluations
// (1,024 server frames) later, when its trigger still holds; the signal is
// consumed then. When it no longer holds the event starts over.
TEST_F(Events, ADelayOfOneThousandActsSixteenEvaluationsLater) {
    ASSERT_EQ(Load(kBmsEventsDescription), 1);
    mission_PendingSignals = 1u << 26;
    mission_StepEvent(&Event(1));
    EXPECT_EQ(Event(1).fired, 1);
    EXPECT_EQ(Event(1).actionCountdown, 1000);
    for (int i = 0; i < 15; ++i) mission_StepEvent(&Event(1));
    EXPECT_EQ(mission_SwitchBits, 0u);
    EXPECT_EQ(mission_PendingSignals, 1u << 26);
    mission_StepEvent(&Event(1));
    EXPECT_EQ(mission_SwitchBits, 1u << 4);
    EXPECT_EQ(mission_PendingSignals, 0u);
    EXPECT_EQ(Event(1).actionCountdown, 0);

    ASSERT_EQ(Load(kBmsEventsDescription), 1);
    mission_SwitchBits = 0;
    mission_PendingSignals = 1u << 26;
    for (int i = 0; i < 10; ++i) mission_StepEvent(&Event(1));
    mission_PendingSignals = 0;
    for (int i = 0; i < 7; ++i) mission_StepEvent(&Event(1));
    EXPECT_EQ(mission_SwitchBits, 0u);
    EXPECT_EQ(Event(1).fired, 0);
    mission_PendingSignals = 1u << 26;
    mission_StepEvent(&Event(1));
    EXPECT_EQ(Event(1).fired, 1);
}

// Countdowns are signed 16-bit: a delay over 32767 elapses at the next step.
TEST_F(Events, ADelayOver32767ElapsesAtTheNextStep) {
    ASSERT_EQ(Load(events_Mission("event delay=40000\naction 5 p1=2 p2=1\nevent rearm rearmdelay=33000\n"
                                  "action 5 p1=3 p2=1\n")),
              1);
    mission_StepEvent(&Event(0));
    EXPECT_EQ(mission_SwitchBits, 0u);
    mission_StepEvent(&Event(0));
    EXPECT_EQ(mission_SwitchBits, 1u << 2);
    mission_StepEvent(&Event(1));
    EXPECT_EQ(Event(1).fired, 1);
    mission_StepEvent(&Event(1));
    EXPECT_EQ(Event(1).fired, 0);
}

TEST_F(Events, ARearmingEventWithoutDelayFiresAtEveryStep) {
    ASSERT_EQ(Load(events_Mission("event rearm\naction 6 p1=1\n")), 1);
    Table("[Triggered Text]\nID001 = Again\n");
    for (int i = 0; i < 3; ++i) mission_StepEvent(&Event(0));
    for (int i = 0; i < 3; ++i) EXPECT_STREQ(msg_Channels[MSG_MESSAGE_LOG][i].text, "Again") << i;
}

// A call steps the events from q x chunk up to q x chunk + chunk (chunk =
// (n + 7) >> 2), so every event is stepped at one of four calls.
TEST_F(Events, TheQuarters) {
    const struct {
        int n;
        std::vector<uint32_t> calls[4];
    } cases[] = {
        {1, {{0}, {}, {}, {}}},
        {5, {{0, 1, 2}, {3, 4}, {}, {}}},
        {8, {{0, 1, 2}, {3, 4, 5}, {6, 7}, {}}},
        {13, {{0, 1, 2, 3, 4}, {5, 6, 7, 8, 9}, {10, 11, 12}, {}}},
    };
    for (const auto& c : cases) {
        std::string lines;
        for (int i = 0; i < c.n; ++i) lines += "event\naction 5 p1=" + std::to_string(i) + " p2=1\n";
        ASSERT_EQ(Load(events_Mission(lines)), 1);
        mission_SwitchBits = 0;
        uint32_t before = 0;
        for (int q = 0; q < 4; ++q) {
            mission_RunEventsQuarter();
            uint32_t expected = 0;
            for (uint32_t e : c.calls[q]) expected |= 1u << e;
            EXPECT_EQ(mission_SwitchBits & ~before, expected) << c.n << " call " << q;
            before = mission_SwitchBits;
        }
        EXPECT_EQ(mission_Outcome.quarter, 0u);
    }
}

// With the lenient flag, a list of five or more dead tests holds when at
// least 72 % of them (100 x true >= 72 x all) and every other trigger hold.
TEST_F(Events, LenientDeadTests) {
    const struct {
        int dead, of;
        int lenient;
        bool otherFalse;
        int holds;
    } cases[] = {
        {5, 6, 1, false, 1}, {18, 25, 1, false, 1}, {4, 6, 1, false, 0}, {17, 25, 1, false, 0},
        {5, 6, 1, true, 0},  {5, 6, 0, false, 0},   {4, 4, 1, false, 1}, {3, 4, 1, false, 0},
    };
    for (const auto& c : cases) {
        // Ids past the mission's are dead; 1, 2, 3, 7 and 8 live.
        std::string lines = c.lenient ? "lenient 1\nevent\n" : "event\n";
        for (int i = 0; i < c.dead; ++i) lines += "trigger 2 4 p1=" + std::to_string(200 + i) + "\n";
        const int alive[] = {1, 2, 3, 7, 8};
        for (int i = c.dead; i < c.of; ++i) lines += "trigger 2 4 p1=" + std::to_string(alive[i % 5]) + "\n";
        if (c.otherFalse) lines += "trigger 4 0 p1=9\n";
        ASSERT_EQ(Load(events_Mission(lines)), 1);
        EXPECT_EQ(mission_EvalConditions(&Event(0)), c.holds) << c.dead << " of " << c.of;
    }
}

TEST_F(Events, TriggersCombineInOrderByTheFlagsOfTheOneBefore) {
    const struct {
        const char* lines;
        int holds;
    } cases[] = {
        // Object 200 is missing, so dead (1); bit 1 is clear (0).
        {"trigger 2 4 p1=200\ntrigger 4 0 p1=1\n", 0},                       // 1 AND 0
        {"trigger 2 4 p1=200 or\ntrigger 4 0 p1=1\n", 1},                    // 1 OR 0
        {"trigger 2 4 p1=200 xor\ntrigger 2 4 p1=200\n", 0},                 // 1 XOR 1
        {"trigger 4 0 p1=1 not\ntrigger 2 4 p1=200\n", 1},                   // (NOT 0) AND 1
        {"trigger 2 4 p1=200 or\ntrigger 2 4 p1=200\ntrigger 4 0 p1=1\n", 0},  // (1 OR 1) AND 0
        {"", 1},                                                              // no triggers
    };
    for (const auto& c : cases) {
        ASSERT_EQ(Load(events_Mission(std::string("event\n") + c.lines)), 1);
        EXPECT_EQ(mission_EvalConditions(&Event(0)), c.holds) << c.lines;
    }
}

// A signal is consumed only by an event that fires; two triggers on one bit
// flip it twice and leave it pending; action 28 variant 38 clears them all.
TEST_F(Events, PendingSignals) {
    ASSERT_EQ(Load(events_Mission("event\ntrigger 7 19\ntrigger 4 0 p1=9\naction 5 p1=3 p2=1\n"
                                  "event\ntrigger 7 19\naction 5 p1=1 p2=1\n"
                                  "event\ntrigger 7 19\naction 5 p1=2 p2=1\n"
                                  "event\ntrigger 7 20\ntrigger 7 20\naction 5 p1=5 p2=1\n"
                                  "event\naction 28 sub=38\n")),
              1);
    mission_PendingSignals = 1u << 26 | 1u << 27 | 1u << 13;
    for (uint32_t i = 0; i < 4; ++i) mission_StepEvent(&Event(i));
    EXPECT_EQ(mission_SwitchBits, 1u << 1 | 1u << 5);
    EXPECT_EQ(mission_PendingSignals, 1u << 27 | 1u << 13);
    mission_StepEvent(&Event(4));
    EXPECT_EQ(mission_PendingSignals, 0u);
}

// Kind 7's signal codes and what each reads.
TEST_F(Events, KindSevenSignalsAndStates) {
    ASSERT_EQ(Load(kBmsDefaultDescription), 1);
    const struct {
        uint32_t code, p1, bit;
    } signals[] = {{19, 0, 26}, {20, 0, 27}, {21, 0, 28}, {22, 0, 10}, {23, 0, 11}, {24, 0, 12}, {25, 0, 13},
                   {28, 0, 29}, {29, 0, 14}, {30, 0, 15}, {32, 31, 31}, {32, 0, 0},  {33, 1, 16}, {33, 16, 31}};
    for (const auto& s : signals) {
        MissionTrigger t{0, 7, s.code, s.p1, 0, 0, {}};
        mission_PendingSignals = ~(1u << s.bit);
        EXPECT_EQ(mission_EvalCondition(&t), 0) << s.code;
        mission_PendingSignals = 1u << s.bit;
        mission_Outcome.workingSignals = mission_PendingSignals;
        EXPECT_EQ(mission_EvalCondition(&t), 1) << s.code;
        EXPECT_EQ(mission_Outcome.workingSignals, 0u) << s.code;
    }
    // Bits of 32 and more: code 32's p1 32, code 33's p1 17.
    mission_PendingSignals = ~0u;
    for (const MissionTrigger& t : {MissionTrigger{0, 7, 32, 32, 0, 0, {}}, MissionTrigger{0, 7, 33, 17, 0, 0, {}},
                                    MissionTrigger{0, 7, 33, 0xFFFFFFF5u, 0, 0, {}}})
        EXPECT_EQ(mission_EvalCondition(&t), 0) << t.code << " " << t.p1;
    // The HUD state byte, the FARP screen, the local player's behaviour bit.
    const MissionTrigger hudClear{0, 7, 26, 0, 0, 0, {}}, hudSet{0, 7, 27, 0, 0, 0, {}}, farp{0, 7, 31, 0, 0, 0, {}},
        behaviour{0, 7, 18, 0, 0, 0, {}};
    EXPECT_EQ(mission_EvalCondition(&hudClear), 1);
    hud_StateByte = 1;
    EXPECT_EQ(mission_EvalCondition(&hudClear), 0);
    EXPECT_EQ(mission_EvalCondition(&hudSet), 1);
    EXPECT_EQ(mission_EvalCondition(&farp), 0);
    events_Fake.farpOpen = 1;
    EXPECT_EQ(mission_EvalCondition(&farp), 1);
    EXPECT_EQ(mission_EvalCondition(&behaviour), 0);
    player_LocalObject = Object(8);
    ASSERT_NE(player_LocalObject->person, nullptr);
    player_LocalObject->person->aiFlags |= 0x200;
    EXPECT_EQ(mission_EvalCondition(&behaviour), 1);
    player_LocalObject = nullptr;
}

// Kinds 3 to 6, and kinds and codes that name nothing.
TEST_F(Events, KindsThreeToSixAndUnknownOnes) {
    ASSERT_EQ(Load(events_Mission("event delay=100\nevent\n")), 1);
    const MissionTrigger fired0{0, 3, 0, 0, 0, 0, {}}, fired1{0, 3, 0, 1, 0, 0, {}}, past{0, 3, 0, 2, 0, 0, {}};
    mission_StepEvent(&Event(0));
    mission_StepEvent(&Event(1));
    EXPECT_EQ(mission_EvalCondition(&fired0), 0);  // its action countdown runs
    EXPECT_EQ(mission_EvalCondition(&fired1), 1);
    EXPECT_EQ(mission_EvalCondition(&past), 0);
    const MissionTrigger bit5{0, 4, 0, 5, 0, 0, {}}, bit32{0, 4, 0, 32, 0, 0, {}};
    mission_SwitchBits = 1u << 5;
    EXPECT_EQ(mission_EvalCondition(&bit5), 1);
    mission_SwitchBits = ~0u;
    EXPECT_EQ(mission_EvalCondition(&bit32), 0);
    const MissionTrigger single{0, 6, 1, 0, 0, 0, {}}, otherCode{0, 6, 2, 0, 0, 0, {}};
    EXPECT_EQ(mission_EvalCondition(&single), 1);
    EXPECT_EQ(mission_EvalCondition(&otherCode), 0);
    mp_GameOptions = 0x20;
    EXPECT_EQ(mission_EvalCondition(&single), 0);
    mp_GameOptions = 0;
    mp_IsMultiplayer = 1;
    EXPECT_EQ(mission_EvalCondition(&single), 0);
    mp_IsMultiplayer = 0;
    for (const MissionTrigger& t : {MissionTrigger{0, 0, 4, 0, 0, 0, {}}, MissionTrigger{0, 8, 4, 0, 0, 0, {}},
                                    MissionTrigger{0, 1, 8, 2, 0, 0, {}}, MissionTrigger{0, 2, 18, 1, 0, 0, {}},
                                    MissionTrigger{0, 7, 36, 0, 0, 0, {}}})
        EXPECT_EQ(mission_EvalCondition(&t), 0) << t.kind << "/" << t.code;
}

TEST_F(Events, TheLoadToggleAlternatesFromOneAtTheStart) {
    const MissionTrigger toggle{0, 5, 0, 0, 0, 0, {}};
    EXPECT_EQ(mission_EvalCondition(&toggle), 1);
    ASSERT_EQ(Load(kBmsDefaultDescription), 1);
    EXPECT_EQ(mission_EvalCondition(&toggle), 0);
    ASSERT_EQ(Load(kBmsDefaultDescription), 1);
    EXPECT_EQ(mission_EvalCondition(&toggle), 1);
}

// Kinds 1 and 2 on the world's groups, objects and zones.
TEST_F(Events, GroupAndObjectConditions) {
    ASSERT_EQ(Load(events_Mission("zone 9 150 170 250 270 -10 10\nevent\ntrigger 1 10 p1=2 p2=9\n"
                                  "trigger 2 10 p1=8 p2=9\ntrigger 2 10 p1=7 p2=9\n")),
              1);
    const MissionTrigger* inZone = &Trigger(0);
    EXPECT_EQ(mission_EvalCondition(inZone), 1);
    EXPECT_EQ(mission_EvalCondition(&Trigger(1)), 1);
    EXPECT_EQ(mission_EvalCondition(&Trigger(2)), 0);
    const struct {
        uint32_t kind, code, p1, p2;
        int before, afterKill;
    } cases[] = {
        {1, 4, 2, 0, 0, 1},  {1, 5, 2, 0, 1, 0},  {1, 6, 2, 1, 0, 1},  {1, 9, 2, 0, 1, 0},  {1, 12, 2, 1, 1, 0},
        {2, 4, 8, 0, 0, 1},  {2, 5, 8, 0, 1, 0},  {2, 12, 8, 100, 1, 0}, {2, 9, 8, 0, 1, 0}, {2, 6, 8, 100, 0, 1},
        {2, 4, 0, 0, 1, 1},  {2, 12, 0, 0, 0, 0}, {1, 5, 64, 0, 0, 0},
    };
    for (const auto& c : cases) {
        const MissionTrigger t{0, c.kind, c.code, c.p1, c.p2, 0, {}};
        EXPECT_EQ(mission_EvalCondition(&t), c.before) << c.kind << "/" << c.code << "/" << c.p1;
    }
    Object(8)->hitPoints = 0;
    Object(8)->flags |= DCB_DEAD;
    mission_RecountGroupLive();
    for (const auto& c : cases) {
        const MissionTrigger t{0, c.kind, c.code, c.p1, c.p2, 0, {}};
        EXPECT_EQ(mission_EvalCondition(&t), c.afterKill) << c.kind << "/" << c.code << "/" << c.p1;
    }
    // The alert states by group and by object.
    mission_AlertGroup(2);
    const MissionTrigger alerted{0, 1, 3, 2, 0, 0, {}}, cautious{0, 1, 14, 2, 0, 0, {}};
    EXPECT_EQ(mission_EvalCondition(&alerted), 1);
    EXPECT_EQ(mission_EvalCondition(&cautious), 0);
    Object(8)->person->runner = 1;
    const MissionTrigger objectCautious{0, 2, 14, 8, 0, 0, {}}, objectAlerted{0, 2, 3, 8, 0, 0, {}};
    EXPECT_EQ(mission_EvalCondition(&objectCautious), 1);
    EXPECT_EQ(mission_EvalCondition(&objectAlerted), 0);
}

}  // namespace
