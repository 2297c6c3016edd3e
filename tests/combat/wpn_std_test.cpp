// The weapon states on the real combat and world code, stepped as the game
// steps them: what each state asks for next, bursts, automatic fire, the
// empty-clip sequence, heat and the first shot's sound, lowering and raising,
// and rounds fired without a slot. Sounds, particle effects and the shots
// sent to the session are watched through the fakes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "combat/ammo.h"
#include "combat/combat.h"
#include "combat/player.h"
#include "combat/weapon_types.h"
#include "combat/wpn_state.h"
#include "combat/wpn_std.h"
#include "combat/wpn_view.h"
#include "combat/wpnslots.h"
#include "fakes/fake_log.h"
#include "fakes/particles_fake.h"
#include "render/render.h"
#include "runtime/game/input_bind.h"
#include "runtime/game/input_cmd.h"
#include "runtime/joy.h"
#include "sound/sndtrig.h"
#include "world/action.h"
#include "world/dcb.h"
#include "world/dcb_effects.h"
#include "world/world.h"

namespace {

// A slot's number is its category times kWeaponRanks plus its rank. MakeType gives its types
// category 3 and rank index - kTypeIndex, so type 1 belongs here and type 2 in kNextSlotNumber;
// these values have to change together.
constexpr int32_t kSlotNumber = 3 * kWeaponRanks;  // category 3, rank 0
constexpr int32_t kNextSlotNumber = kSlotNumber + 1;
constexpr int32_t kClass = 2;
constexpr int32_t kTypeIndex = 1;

// Indexed by state number: MakeType copies entry i to action i, and the tests look the actions up
// by the kWeaponState constants. An entry out of order would run one state's handler under
// another's name.
const ActionFn kHandlers[kWeaponActions] = {wpn_std_idle,  wpn_std_emptyidle, wpn_std_fire,
                                            wpn_std_recoil, wpn_std_reload,    wpn_std_empty,
                                            wpn_std_switchto, wpn_std_switchfrom, wpn_std_switchrank};

// The name is cut to fit its array and always terminated, and the fields not set here are zero.
// The range is in whole units. Action records and types keep only a pointer to the entry, so a
// test must hold it in a local that outlives its steps.
SoundEntry Sound(const char* name, uint32_t range) {
    SoundEntry e{};
    std::snprintf(e.name, sizeof e.name, "%s", name);
    e.range = range;
    return e;
}

// Each test starts with one person holding one weapon, 30 rounds in the clip and 60 in the pool,
// as the local player. Tests then bend single fields and either step the slot through wpn_StepSlot
// or call one handler directly, which shows what it asks for before another step acts on it.
class WpnStdTest : public ::testing::Test {
protected:
    void SetUp() override {
        fake_ResetProcess();
        dcb_AllocArrays();
        math_InitSineTable();
        ammo.assign(1, AMMODEFS{});
        // The global table points into the vector's storage, so the vector must not grow during a
        // test. TearDown clears the pointer before the vector goes away.
        ammo_Defs = ammo.data();
        ammo_Count = 1;
        owner = &dcb_People[0];
        owner->defIndex = 1;
        owner->def = &def;
        // In 16.16 fixed point this is (1, 2, 3). The expected log lines below show it as 65536,
        // 131072, 196608.
        owner->pos = FixVec{0x10000, 0x20000, 0x30000};
        owner->team = 1;
        owner->weaponIndex = kTypeIndex;
        // Makes the owner the local player, whose switches and recoil reach wpn_View. Tests of
        // what others see set this to null.
        player_LocalObject = owner;
        type = MakeType(kTypeIndex);
        slot = &player_WeaponSet.slots[kSlotNumber];
        wpnslots_InitSlot(slot, type, dcb_MakeRef(owner));
        // The clip and the pool are filled after wpnslots_InitSlot, so the tests' numbers stand
        // whatever the initialisation wrote.
        slot->roundsInClip = 30;
        player_WeaponSet.pools[kClass] = 60;
        owner->weapon = slot;
        // Comes last, so that calls logged while setting up do not count in Count and Calls.
        fake_ResetLog();
    }
    void TearDown() override {
        ammo_Defs = nullptr;
        ammo_Count = 0;
        env_WaterLevel = 0;
        JoyState = JoyStateBlock{};
        dcb_FreeArrays();
        fake_ResetProcess();
    }
    // A type with a clip of 30 of class 2 and the nine standard states,
    // each 0 steps to start and 1 step to end.
    WeaponType* MakeType(int32_t index) {
        // The type's actions point into the fixture's own table, which has three rows, so the
        // index must be 0 to 2.
        WeaponType* t = &wpn_Types[index];
        std::snprintf(t->name, sizeof t->name, "gun%i", index);
        t->category = 3;
        t->rank = index - kTypeIndex;
        t->clipsize = 30;
        t->clipslot = 0;
        t->ammoclass = kClass;
        t->unitsPerRound = 1;
        t->round_type = 0;
        for (int32_t i = 0; i < kWeaponActions; ++i) {
            ActionRecord& a = actions[index][i];
            // The rows outlive Fresh, so each record is cleared first. Otherwise a delay, sound or
            // particle set by one case of a loop would carry into the next.
            a = ActionRecord{};
            a.handler = kHandlers[i];
            a.anim = -1;
            a.delay = 1;
            t->actions[i] = &a;
        }
        return t;
    }
    ActionRecord& Action(int32_t state) { return actions[kTypeIndex][state]; }
    // Reads the member slot at each step, so a test that points slot at another weapon goes on
    // stepping that one.
    void Step(int32_t n = 1) {
        for (int32_t i = 0; i < n; ++i) wpn_StepSlot(slot);
    }
    // Steps until the slot is in the state, at most limit steps; the steps
    // taken, -1 when it never got there.
    int32_t StepUntil(int32_t state, int32_t limit = 200) {
        for (int32_t i = 1; i <= limit; ++i) {
            Step();
            if (slot->currentState == state) return i;
        }
        return -1;
    }
    // Matches the start of each log line. An open bracket at the end of the prefix pins the whole
    // name: "particle_SpawnEffect(" leaves out particle_SpawnEffectAt.
    static int32_t Count(const char* prefix) {
        int32_t n = 0;
        for (int32_t i = 0; i < fake_Log.count && i < kFakeLogSize; ++i) {
            if (std::strncmp(fake_Log.call[i], prefix, std::strlen(prefix)) == 0) ++n;
        }
        return n;
    }
    // The fixture afresh, for a case of a loop.
    void Fresh() {
        // Frees and allocates the arrays again and sets owner, type and slot anew. Copies of these
        // pointers taken earlier must not be used afterwards, and changes to the action records
        // must follow this call because it resets them.
        TearDown();
        SetUp();
    }
    // Copies the lines into strings, so a result stays valid after the log is reset.
    static std::vector<std::string> Calls() { return {fake_Log.call, fake_Log.call + fake_Log.count}; }

    ItemDef def{};
    std::vector<AMMODEFS> ammo;
    ActionRecord actions[3][kWeaponActions]{};
    DCB* owner = nullptr;
    WeaponType* type = nullptr;
    WeaponSlot* slot = nullptr;
};

// One handler run of a state whose countdown has run out, entered in this
// step (phase 1): what it asks for next.
struct Transition {
    // Becomes part of the test's name, so it must be unique and hold only letters and digits.
    const char* name;
    int32_t state;
    int32_t clip, pool;  // clip -1: the type has no clip
    // The burstCounter the handler finds: the shots of the burst still to come.
    int32_t burst;
    bool underWater;
    int32_t want;
};

class WpnTransitionTest : public WpnStdTest, public ::testing::WithParamInterface<Transition> {};

TEST_P(WpnTransitionTest, TheStateAsksForItsSuccessor) {
    const Transition& t = GetParam();
    // The -1 goes into both the type's clipsize and the slot's roundsInClip; the rounds then come
    // straight from the pool.
    if (t.clip == -1) type->clipsize = -1;
    slot->roundsInClip = t.clip;
    player_WeaponSet.pools[kClass] = t.pool;
    slot->burstCounter = t.burst;
    // One unit beyond the owner's height plus the margin, the smallest level that is past the
    // limit.
    if (t.underWater) env_WaterLevel = owner->pos.z + kWeaponWaterMargin + 1;
    slot->currentState = t.state;
    slot->requestedState = kWeaponStateIdle;
    // Recoil is neither the default request nor a switch state, so the two switch rows that want
    // it show that those states hand back to previousState.
    slot->previousState = kWeaponStateRecoil;
    slot->phase = kWeaponPhaseEntered;
    slot->countdown = 0;
    ActionRecord& a = Action(t.state);
    // Called directly rather than through wpn_StepSlot, so the request can be read before a step
    // turns it into the current state.
    a.handler(&a, slot, owner, 0);
    EXPECT_EQ(slot->requestedState, t.want);
    EXPECT_EQ(slot->phase, kWeaponPhaseDone);
}

// The recoil rows split at one full clip of 30: with 30 in the pool recoil asks for the reload
// itself, with 29 it asks for empty idle. Empty idle then reloads from what is left, as its row
// with 10 shows, so a short pool is still used, one state later. Firing with an empty clip but
// rounds in the pool goes on to recoil, which makes that choice. Water comes before the clip: 30
// rounds do not help. Without a clip, a pool of -1 fires like a pool of 1, and 0 does not.
INSTANTIATE_TEST_SUITE_P(
    States, WpnTransitionTest,
    ::testing::Values(Transition{"IdleClipAndPoolEmpty", kWeaponStateIdle, 0, 0, 0, false, kWeaponStateEmptyIdle},
                      Transition{"IdleClipEmpty", kWeaponStateIdle, 0, 10, 0, false, kWeaponStateReload},
                      Transition{"IdleLoaded", kWeaponStateIdle, 5, 0, 0, false, kWeaponStateIdle},
                      Transition{"EmptyIdleClipEmpty", kWeaponStateEmptyIdle, 0, 10, 0, false, kWeaponStateReload},
                      Transition{"EmptyIdleNothingLeft", kWeaponStateEmptyIdle, 0, 0, 0, false,
                                 kWeaponStateEmptyIdle},
                      Transition{"FireShot", kWeaponStateFire, 30, 0, 0, false, kWeaponStateRecoil},
                      Transition{"FireUnderWater", kWeaponStateFire, 30, 10, 0, true, kWeaponStateEmpty},
                      Transition{"FireClipAndPoolEmpty", kWeaponStateFire, 0, 0, 0, false, kWeaponStateEmptyIdle},
                      Transition{"FireClipEmpty", kWeaponStateFire, 0, 10, 0, false, kWeaponStateRecoil},
                      Transition{"FireNoClipNothingLeft", kWeaponStateFire, -1, 0, 0, false,
                                 kWeaponStateEmptyIdle},
                      Transition{"FireNoClipUnlimited", kWeaponStateFire, -1, -1, 0, false, kWeaponStateRecoil},
                      Transition{"FireNoClipRoundsLeft", kWeaponStateFire, -1, 1, 0, false, kWeaponStateRecoil},
                      Transition{"RecoilFullClipLeft", kWeaponStateRecoil, 0, 30, 0, false, kWeaponStateReload},
                      Transition{"RecoilLessThanAClip", kWeaponStateRecoil, 0, 29, 0, false,
                                 kWeaponStateEmptyIdle},
                      Transition{"RecoilBurstGoesOn", kWeaponStateRecoil, 5, 0, 1, false, kWeaponStateFire},
                      Transition{"RecoilDone", kWeaponStateRecoil, 5, 0, 0, false, kWeaponStateIdle},
                      Transition{"ReloadDone", kWeaponStateReload, 0, 30, 0, false, kWeaponStateIdle},
                      Transition{"EmptyDone", kWeaponStateEmpty, 0, 0, 0, false, kWeaponStateEmptyIdle},
                      Transition{"SwitchToRaised", kWeaponStateSwitchTo, 5, 0, 0, false, kWeaponStateRecoil},
                      Transition{"SwitchFromStarted", kWeaponStateSwitchFrom, 5, 0, 0, false, kWeaponStateRecoil},
                      Transition{"SwitchRankDone", kWeaponStateSwitchRank, 5, 0, 0, false, kWeaponStateIdle}),
    [](const ::testing::TestParamInfo<Transition>& info) { return std::string(info.param.name); });

TEST_F(WpnStdTest, AShotSendsTheRoundAndTheNoiseTheAiHears) {
    const SoundEntry shot = Sound("shot", 100);
    Action(kWeaponStateFire).startSound = &shot;
    slot->fireParameter = 7;
    owner->yaw = 0x1000;
    ASSERT_EQ(wpn_PullTrigger(slot), 1);
    // Set again after the pull, so that the 7 expected at the end of the message does not depend
    // on what wpn_PullTrigger does with the field.
    slot->fireParameter = 7;
    // One step is enough: with no start delay the shot falls in the step that enters the fire
    // state.
    Step();
    EXPECT_EQ(slot->roundsInClip, 29);
    const std::vector<std::string> want = {"client_SendFiredRound(65536,131072,196608,4096,0,0,2,1,7)",
                                           "sound_PlayAtObject(shot,65536,131072,196608)"};
    EXPECT_EQ(Calls(), want);
    const AreaEvent& e = dcb_TimedAreaEvents[0];
    // The sound's range of 100 whole units becomes a 16.16 radius, 6553600. The area event takes
    // its reach from the start sound, which is why a shot without one leaves no event.
    EXPECT_EQ(e.radius, 100 << 16);
    EXPECT_EQ(e.team, 1);
    EXPECT_EQ(e.kind, kWeaponAreaEventKind);
    EXPECT_EQ(e.countdown, kWeaponAreaEventShot);
    EXPECT_EQ(dcb_Resolve(e.source), owner);
    // A silent shot is heard by nobody.
    Action(kWeaponStateFire).startSound = nullptr;
    // Clears the first shot's event, so that a kind of 0 below means that the second shot added
    // none.
    dcb_ResetAreaEvents();
    // Puts the slot back at the start of the fire state by hand and runs the handler once, without
    // a new pull or the states in between.
    slot->currentState = kWeaponStateFire;
    slot->phase = kWeaponPhaseEntered;
    slot->countdown = 0;
    wpn_std_fire(&Action(kWeaponStateFire), slot, owner, 0);
    EXPECT_EQ(dcb_TimedAreaEvents[0].kind, 0);
}

TEST_F(WpnStdTest, ABurstFiresThreeRounds) {
    type->flags |= kWeaponBurst;
    Action(kWeaponStateRecoil).delay = 2;
    ASSERT_EQ(wpn_PullTrigger(slot), 1);
    std::vector<int32_t> counters;
    // Leaves room for a fourth entry, so a burst that ran too long would show. With three shots
    // all 40 steps are taken, which also gives the last recoil time to end in idle.
    for (int32_t i = 0; i < 40 && counters.size() < 4; ++i) {
        const int32_t clip = slot->roundsInClip;
        Step();
        // A changed clip marks the step of a shot. The counter read then is what remains after it:
        // 2, then 1, then 0, at which recoil stops going back to fire.
        if (slot->roundsInClip != clip) counters.push_back(slot->burstCounter);
    }
    EXPECT_EQ(counters, (std::vector<int32_t>{2, 1, 0}));
    EXPECT_EQ(Count("client_SendFiredRound"), 3);
    EXPECT_EQ(slot->currentState, kWeaponStateIdle);
}

TEST_F(WpnStdTest, AutomaticFireAsksForTheNextShotWhileTheKeyIsHeld) {
    type->flags |= kWeaponAuto;
    Action(kWeaponStateRecoil).delay = 4;
    // The binding counts joystick buttons from 1 while the state array counts from 0, so button 1
    // is buttons[0].
    key_Bindings[kWeaponFireCommand].joyButton = 1;
    JoyState.buttons[0] = 1;
    ASSERT_EQ(wpn_PullTrigger(slot), 1);
    ASSERT_EQ(StepUntil(kWeaponStateRecoil), 3);  // fire, its end step, then recoil
    // Recoil's countdown 4 runs out over four steps; the last two ask.
    std::vector<int32_t> queued;
    for (int32_t i = 0; i < 4; ++i) {
        Step();
        // Nothing empties the queue here, so the count adds up: one request in the third step and
        // another in the fourth give 1 and 2.
        queued.push_back(input_InjectQueue.count);
    }
    EXPECT_EQ(queued, (std::vector<int32_t>{0, 0, 1, 2}));
    EXPECT_EQ(input_InjectQueue.slot[0].command, kWeaponFireCommand);
    // Let go: no more.
    input_ClearQueues();
    JoyState = JoyStateBlock{};
    // Sets up the last step of a recoil, one in which the held key asked for a shot above. Only
    // the released button differs.
    slot->currentState = kWeaponStateRecoil;
    slot->phase = kWeaponPhaseDone;
    slot->countdown = 1;
    Step();
    EXPECT_EQ(input_InjectQueue.count, 0);
}

TEST_F(WpnStdTest, AnEmptyClipGoesRecoilEmptyIdleReload) {
    slot->roundsInClip = 0;
    // Fewer than a clip of 30, so recoil asks for empty idle instead of the reload. With 30 in the
    // pool that state would be missing from the list.
    player_WeaponSet.pools[kClass] = 10;
    ASSERT_EQ(wpn_PullTrigger(slot), 1);
    std::vector<int32_t> states;
    for (int32_t i = 0; i < 20 && states.size() < 4; ++i) {
        Step();
        // Records a state only when it changes, so the steps spent inside one do not matter. The
        // loop ends in the step that enters the reload, by which time the message to the host is
        // already logged.
        if (states.empty() || states.back() != slot->currentState) states.push_back(slot->currentState);
    }
    EXPECT_EQ(states, (std::vector<int32_t>{kWeaponStateFire, kWeaponStateRecoil, kWeaponStateEmptyIdle,
                                            kWeaponStateReload}));
    EXPECT_EQ(Count("client_SendFiredRound"), 0);
    // The reload tells the host once, by slot number.
    EXPECT_EQ(Count("client_SendWeaponSelect(0,54)"), 1);
    // A second step inside the reload must not send the message again.
    Step();
    EXPECT_EQ(slot->currentState, kWeaponStateReload);
    EXPECT_EQ(Count("client_SendWeaponSelect"), 1);
}

TEST_F(WpnStdTest, HeatRisesToTwentyAndOnlyTheFirstShotPlaysTheHeadSound) {
    const SoundEntry head = Sound("head", 0);
    type->soundHead = &head;
    Action(kWeaponStateRecoil).delayStart = 0;
    Action(kWeaponStateRecoil).delay = 4;
    std::vector<int32_t> heat;
    for (int32_t shot = 0; shot < 3; ++shot) {
        ASSERT_EQ(wpn_PullTrigger(slot), 1) << shot;
        ASSERT_NE(StepUntil(kWeaponStateRecoil), -1);
        heat.push_back(slot->heat);
        // The next pull is made from idle, so each round of the loop is a separate shot.
        ASSERT_NE(StepUntil(kWeaponStateIdle), -1);
    }
    // Each shot adds 8 up to a limit of 20: 8, 16, then 24 cut to 20. The head sound belongs to
    // the shot fired while the weapon was still cold.
    EXPECT_EQ(heat, (std::vector<int32_t>{8, 16, 20}));
    EXPECT_EQ(Count("sound_PlayAtObject(head"), 1);
}

TEST_F(WpnStdTest, TheShotFallsDelayStartStepsAfterTheFireStateBegins) {
    for (int32_t n : {0, 1, 4}) {
        Fresh();
        // Must follow Fresh, which resets the record. Fresh also empties the log, so the count of
        // fired rounds starts at 0 for each delay.
        Action(kWeaponStateFire).delayStart = n;
        ASSERT_EQ(wpn_PullTrigger(slot), 1);
        int32_t steps = 0;
        while (Count("client_SendFiredRound") == 0 && steps < 20) {
            Step();
            ++steps;
        }
        EXPECT_EQ(steps, n + 1) << n;  // the step that enters fire, then n more
    }
}

TEST_F(WpnStdTest, LoweringAndRaisingTakeThirtyTwoSteps) {
    WeaponType* next = MakeType(kTypeIndex + 1);
    WeaponSlot* nextSlot = &player_WeaponSet.slots[kNextSlotNumber];
    wpnslots_InitSlot(nextSlot, next, dcb_MakeRef(owner));
    nextSlot->phase = kWeaponPhaseDone;
    // A switch needs both the slot to go to and the pending flag. Taking the new weapon clears the
    // flag, and the loop below uses that as its end.
    player_Beside.pendingSlot = kNextSlotNumber;
    player_Beside.switchPending = 1;
    ASSERT_EQ(wpn_RequestSwitchFrom(slot), 1);
    Step();  // switchfrom entered: its first completion
    ASSERT_EQ(slot->currentState, kWeaponStateSwitchFrom);
    EXPECT_EQ(wpn_View.raiseOffset, 0);
    int32_t steps = 0;
    while (player_Beside.switchPending != 0 && steps < 100) {
        Step();
        ++steps;
        // The last step is left out because the finished switch no longer leaves a multiple of the
        // step. At 30 a step the offset goes from -30 to -930 over 31 steps; the 32nd completes
        // the lowering and puts the slot at kWeaponGone.
        if (player_Beside.switchPending != 0) {
            EXPECT_EQ(wpn_View.raiseOffset, -kWeaponRaiseStep * steps);
        }
    }
    EXPECT_EQ(steps, 32);
    EXPECT_EQ(slot->raiseOffset, kWeaponGone);
    EXPECT_EQ(owner->weaponIndex, kTypeIndex + 1);
    EXPECT_EQ(nextSlot->requestedState, kWeaponStateSwitchTo);
    // The new weapon comes up.
    slot = nextSlot;
    // Moves the owner's weapon pointer along with the fixture's slot, so that the steps and the
    // person agree on which weapon is in hand.
    owner->weapon = nextSlot;
    Step();
    ASSERT_EQ(slot->currentState, kWeaponStateSwitchTo);
    EXPECT_EQ(wpn_View.raiseOffset, kWeaponLowered);
    steps = 0;
    // The state holds itself (its countdown set again) until it is up.
    while (slot->countdown != 0 && steps < 100) {
        Step();
        ++steps;
    }
    EXPECT_EQ(steps, 32);
    EXPECT_EQ(slot->raiseOffset, 0);
    EXPECT_EQ(wpn_View.raiseOffset, 0);
}

TEST_F(WpnStdTest, WithoutAnEndDelayTheSwitchStateIsLeftAtTheNextStep) {
    for (int32_t state : {kWeaponStateSwitchTo, kWeaponStateSwitchFrom}) {
        Fresh();
        Action(state).delay = 0;
        // With no delay the state does not hold itself for the 32 steps; the second step already
        // goes back to previousState, so that must be a known state.
        slot->previousState = kWeaponStateIdle;
        slot->requestedState = state;
        Step();
        ASSERT_EQ(slot->currentState, state);
        Step();
        EXPECT_EQ(slot->currentState, kWeaponStateIdle) << state;
    }
}

// A slot the network drives is never held by a switch under way: its
// offset moves on without a fresh start, and a new state follows at once.
TEST_F(WpnStdTest, ANetworkDrivenSlotSwitchesAtOnce) {
    for (int32_t state : {kWeaponStateSwitchTo, kWeaponStateSwitchFrom}) {
        Fresh();
        Action(state).delay = 5;
        slot->currentState = state;
        // The request equals the current state, so the step runs the state again instead of
        // entering it.
        slot->requestedState = state;
        slot->previousState = kWeaponStateIdle;
        slot->phase = kWeaponPhaseNetwork;
        slot->raiseOffset = -400;
        Step();
        // One step of 30 from -400: raising gives -370, lowering -430. A fresh start would have
        // thrown the -400 away first.
        EXPECT_EQ(slot->raiseOffset, state == kWeaponStateSwitchTo ? -370 : -430) << state;
        EXPECT_EQ(slot->countdown, 5);
        EXPECT_EQ(slot->phase, kWeaponPhaseNetwork);
        // The offset is still far from its end, yet with the countdown at 0 the request for fire
        // is taken in the next step.
        slot->countdown = 0;
        slot->requestedState = kWeaponStateFire;
        Step();
        EXPECT_EQ(slot->currentState, kWeaponStateFire) << state;
        EXPECT_EQ(slot->phase, kWeaponPhaseNetwork);
    }
}

// An emplaced weapon is never lowered or raised in view: the local player's
// switch from one drops it at once, and while one is pending the weapon
// coming up stays out of view.
TEST_F(WpnStdTest, AnEmplacedWeaponSkipsTheLoweringAndHoldsTheRaisingDown) {
    // Every row starts at -300 and runs the handler once, so -330 is one ordinary step down and
    // -270 one step up. Lowering is skipped only when the person is local, a switch is pending and
    // the current weapon is emplaced; each of the next three rows breaks one of these. While an
    // emplaced weapon is pending, the local player's raising starts over from kWeaponGone, so it
    // ends one step above that.
    const struct {
        const char* name;
        int32_t state;
        bool local, pending, currentEmplaced, pendingEmplaced;
        int32_t wantOffset;
        bool switched;
    } cases[] = {
        {"from emplaced", kWeaponStateSwitchFrom, true, true, true, false, kWeaponGone, true},
        {"from emplaced, nothing pending", kWeaponStateSwitchFrom, true, false, true, false, -330, false},
        {"from emplaced, another soldier", kWeaponStateSwitchFrom, false, true, true, false, -330, false},
        {"from plain to emplaced", kWeaponStateSwitchFrom, true, true, false, true, -330, false},
        {"to, emplaced pending", kWeaponStateSwitchTo, true, true, false, true, kWeaponGone + kWeaponRaiseStep, false},
        {"to, emplaced pending, another soldier", kWeaponStateSwitchTo, false, true, false, true, -270, false},
        {"to, plain pending", kWeaponStateSwitchTo, true, true, true, false, -270, false},
        {"to, nothing pending", kWeaponStateSwitchTo, true, false, false, true, -270, false},
    };
    for (const auto& c : cases) {
        Fresh();
        WeaponType* next = MakeType(kTypeIndex + 1);
        WeaponSlot* nextSlot = &player_WeaponSet.slots[kNextSlotNumber];
        wpnslots_InitSlot(nextSlot, next, dcb_MakeRef(owner));
        // Assigned rather than added, so no flag of the row before remains.
        type->flags = c.currentEmplaced ? kWeaponEmplaced : 0;
        next->flags = c.pendingEmplaced ? kWeaponEmplaced : 0;
        player_Beside.pendingSlot = kNextSlotNumber;
        player_Beside.switchPending = c.pending ? 1 : 0;
        player_LocalObject = c.local ? owner : nullptr;
        slot->currentState = c.state;
        slot->phase = kWeaponPhaseDone;  // past its first completion
        slot->raiseOffset = -300;
        ActionRecord& a = Action(c.state);
        a.handler(&a, slot, owner, 0);
        EXPECT_EQ(slot->raiseOffset, c.wantOffset) << c.name;
        // The flag is also 0 in rows where nothing was pending; the second half keeps those from
        // counting as a switch.
        EXPECT_EQ(player_Beside.switchPending == 0 && c.pending, c.switched) << c.name;
        EXPECT_EQ(owner->weaponIndex, c.switched ? kTypeIndex + 1 : kTypeIndex) << c.name;
        if (c.switched) {
            EXPECT_EQ(nextSlot->requestedState, kWeaponStateSwitchTo) << c.name;
        }
    }
}

// The kept effect follows the weapon: each step, before the state runs, to
// the point of the action that started it.
TEST_F(WpnStdTest, TheAttachedSystemFollowsTheWeaponEveryStep) {
    // Only the address matters: the slot keeps the pointer and passes it on.
    char a = 0;
    slot->attachedSystem = reinterpret_cast<ParticleSystem*>(&a);
    slot->attachedState = kWeaponStateFire;
    slot->phase = kWeaponPhaseDone;
    Step();
    ASSERT_FALSE(Calls().empty());
    // The first entry of the log, because the move must come before anything the state itself
    // does.
    EXPECT_EQ(Calls()[0], "particle_SetSystemPosition(65536,131072,196608)");
    owner->pos = FixVec{0x50000, -0x60000, 0x70000};
    slot->countdown = 3;  // counting down moves it too
    fake_ResetLog();
    Step();
    ASSERT_FALSE(Calls().empty());
    EXPECT_EQ(Calls()[0], "particle_SetSystemPosition(327680,-393216,458752)");
    // Nothing to move, or no action or owner to move it to: left alone.
    const struct {
        const char* name;
        bool system;
        // kWeaponActions is one past the last state, the first index that must not be looked up in
        // the type's action table.
        int32_t state;
        bool action, owned;
    } still[] = {{"no system", false, kWeaponStateFire, true, true},
                 {"its state has no action", true, kWeaponStateFire, false, true},
                 {"a state outside the table", true, kWeaponActions, true, true},
                 {"no owner", true, kWeaponStateFire, true, false}};
    for (const auto& c : still) {
        Fresh();
        slot->attachedSystem = c.system ? reinterpret_cast<ParticleSystem*>(&a) : nullptr;
        slot->attachedState = c.state;
        if (!c.action) type->actions[kWeaponStateFire] = nullptr;
        // An empty reference leads to no person, so there is no position to move the system to.
        if (!c.owned) slot->owner = DcbRef{};
        slot->phase = kWeaponPhaseDone;
        Step();
        EXPECT_EQ(Count("particle_SetSystemPosition"), 0) << c.name;
    }
}

TEST_F(WpnStdTest, SwitchRankTakesThePendingSlotAtOnce) {
    WeaponType* next = MakeType(kTypeIndex + 1);
    wpnslots_InitSlot(&player_WeaponSet.slots[kNextSlotNumber], next, dcb_MakeRef(owner));
    player_Beside.pendingSlot = kNextSlotNumber;
    player_Beside.switchPending = 1;
    // Both offsets start away from 0, so the zeros below show that the step reset the slot and the
    // view.
    slot->raiseOffset = -300;
    wpn_View.raiseOffset = -300;
    wpn_RequestSwitchRank(slot);
    Step();
    EXPECT_EQ(slot->currentState, kWeaponStateSwitchRank);
    EXPECT_EQ(player_Beside.switchPending, 0);
    EXPECT_EQ(owner->weaponIndex, kTypeIndex + 1);
    EXPECT_EQ(slot->raiseOffset, 0);
    EXPECT_EQ(wpn_View.raiseOffset, 0);
    EXPECT_EQ(slot->requestedState, kWeaponStateIdle);
    EXPECT_EQ(slot->phase, kWeaponPhaseDone);
}

TEST_F(WpnStdTest, AStateIsShownFromOutsideUnlessTheLocalPlayerSeesItInFirstPerson) {
    ItemDef vehicleDef{};
    vehicleDef.attributes = ITEMDEF_AIDATA;
    DCB vehicle{};
    vehicle.def = &vehicleDef;
    const struct {
        const char* name;
        bool local, rides;
        uint32_t camera;
        int32_t zoom;
        int32_t want;
    } cases[] = {
        {"another soldier's", false, false, 0, 0, 1},
        {"first person", true, false, 0, 0, 0},
        {"in a vehicle with attributes", true, true, 0, 0, 1},
        {"camera mode 1", true, false, 1, 0, 1},
        {"camera mode 3", true, false, 3, 0, 1},
        {"camera mode 1 through the optics", true, false, 1, 1, 0},
        {"camera mode 2", true, false, 2, 0, 0},
    };
    // No fresh fixture is needed, as each row sets all four inputs. Modes 1 and 3 show the weapon
    // from outside, but zoomView turns mode 1 back into first person.
    for (const auto& c : cases) {
        player_LocalObject = c.local ? owner : nullptr;
        owner->vehicle = c.rides ? &vehicle : nullptr;
        camera_Mode = c.camera;
        player_State.zoomView = c.zoom;
        EXPECT_EQ(wpn_IsShownFromOutside(owner), c.want) << c.name;
    }
    // The vehicle is a local of this test, so the owner must not keep a pointer to it after the
    // test ends.
    owner->vehicle = nullptr;
    camera_Mode = 0;
}

TEST_F(WpnStdTest, AShotSeenFromOutsideKeepsOneEffectOnTheSlot) {
    player_LocalObject = nullptr;
    ActionRecord& fire = Action(kWeaponStateFire);
    fire.particle = 6;
    slot->currentState = kWeaponStateFire;
    slot->phase = kWeaponPhaseEntered;
    // The last argument asks for the effect to be kept on the slot. The phase then moves from
    // entered to shown.
    wpn_PresentExternal(&fire, slot, owner, 1);
    EXPECT_EQ(Count("particle_SpawnEffect("), 1);
    EXPECT_NE(slot->attachedSystem, nullptr);
    EXPECT_EQ(slot->attachedState, kWeaponStateFire);
    EXPECT_EQ(slot->phase, kWeaponPhaseShown);
    // While the kept effect lives the next shot starts none.
    slot->phase = kWeaponPhaseEntered;
    wpn_PresentExternal(&fire, slot, owner, 1);
    EXPECT_EQ(Count("particle_SpawnEffect("), 1);
    // A shot replayed from the network shows it every time.
    slot->phase = kWeaponPhaseNetwork;
    wpn_PresentExternal(&fire, slot, owner, 1);
    EXPECT_EQ(Count("particle_SpawnEffect("), 2);
    // Out of time with recoil asked for: the effect again, not kept.
    slot->attachedSystem = nullptr;
    slot->phase = kWeaponPhaseDone;
    slot->requestedState = kWeaponStateRecoil;
    wpn_PresentExternal(&fire, slot, owner, 1);
    EXPECT_EQ(Count("particle_SpawnEffect("), 3);
    EXPECT_EQ(slot->attachedSystem, nullptr);
}

// The kept system tells the slot when it ends; the slot then has none, and
// a later shot keeps a new one.
TEST_F(WpnStdTest, TheKeptSystemsEndFreesTheSlot) {
    player_LocalObject = nullptr;
    ActionRecord& fire = Action(kWeaponStateFire);
    fire.particle = 6;
    slot->currentState = kWeaponStateFire;
    // Forgets a callback left by an earlier test, so the one checked below must have been set
    // here.
    particles_FakeEnd = ParticlesFakeEnd{};
    // Not kept: no end to hear of.
    slot->phase = kWeaponPhaseEntered;
    wpn_PresentExternal(&fire, slot, owner, 0);
    EXPECT_EQ(Count("particle_SetDeathCallback"), 0);
    slot->phase = kWeaponPhaseEntered;
    wpn_PresentExternal(&fire, slot, owner, 1);
    ASSERT_NE(slot->attachedSystem, nullptr);
    ASSERT_EQ(Count("particle_SetDeathCallback"), 1);
    ASSERT_NE(particles_FakeEnd.fn, nullptr);
    EXPECT_EQ(particles_FakeEnd.system, slot->attachedSystem);
    // Plays the particle system's part: calls the registered function with the system and the user
    // value it was registered with, which is how the callback finds its slot.
    particles_FakeEnd.fn(particles_FakeEnd.system, particles_FakeEnd.user);
    EXPECT_EQ(slot->attachedSystem, nullptr);
    EXPECT_EQ(slot->attachedState, 0);
    slot->phase = kWeaponPhaseEntered;
    wpn_PresentExternal(&fire, slot, owner, 1);
    // Both effects come from the calls that ask to keep one; the first call, with 0, started none
    // in this phase.
    EXPECT_EQ(Count("particle_SpawnEffect("), 2);
    EXPECT_NE(slot->attachedSystem, nullptr);
}

TEST_F(WpnStdTest, TheRecoilKickComesFromTheGeneralGenerator) {
    ammo[0].recoil = 1;
    // Draws once and seeds again with the same value, so the recoil's own draw gives the same
    // number. A recoil that drew from another generator, or drew more than once before the kick,
    // would miss the expected angle.
    math_SeedRandomGeneral(1);
    const uint32_t draw = math_RandomGeneral();
    math_SeedRandomGeneral(1);
    slot->currentState = kWeaponStateRecoil;
    slot->phase = kWeaponPhaseEntered;
    wpn_std_recoil(&Action(kWeaponStateRecoil), slot, owner, 0);
    int32_t sine = 0, cosine = 0;
    // The shift leaves the low 15 bits of the draw at the top of the 32-bit angle, so the kick can
    // point anywhere round the circle. Sine and cosine of that one angle give the two sideways
    // parts.
    math_SinCos(static_cast<BinAngle>(draw << 17), &sine, &cosine);
    EXPECT_EQ(wpn_View.kickPitch, kWeaponKickPitch);
    EXPECT_EQ(wpn_View.kickSide[0], (int64_t{0x200} * sine) >> 22);
    EXPECT_EQ(wpn_View.kickSide[1], (int64_t{0x200} * cosine) >> 22);
    // Someone else's recoil kicks nothing.
    wpn_View = WeaponView{};
    player_LocalObject = nullptr;
    slot->phase = kWeaponPhaseEntered;
    wpn_std_recoil(&Action(kWeaponStateRecoil), slot, owner, 0);
    EXPECT_EQ(wpn_View.kickPitch, 0u);
}

TEST_F(WpnStdTest, FireAmmoSendsTheRoundAndLaunchesAlongTheAim) {
    const SoundEntry launch = Sound("launch", 0);
    ammo[0].ai_launch = &launch;
    ammo[0].ai_launcheffect = 9;
    // 45 degrees round, 22.5 up: cos 45 cos 22.5 = 0.6533, sin 22.5 = 0.3827.
    LaunchPose pose{{0x50000, 0, 0}, 0x20000000, 0x10000000, 0};
    wpn_FireAmmo(&pose, owner, 0);
    // The angles are parts of a 32-bit circle: 0x20000000 is an eighth, 0x10000000 a sixteenth.
    // The direction is in 16.16 with the fraction dropped: 0.65328 times 65536 gives 42813,
    // 0.38268 times 65536 gives 25079. At 45 degrees the two level parts are equal.
    const std::vector<std::string> want = {"client_SendFiredRound(327680,0,0,536870912,268435456,0,1,0,0)",
                                           "sound_PlayAtDelayed(launch,327680,0,0)",
                                           "particle_SpawnEffectAt(327680,0,0,9,42813,42813,25079)"};
    EXPECT_EQ(Calls(), want);
    // An ammunition outside the table: the session refuses it, nothing else.
    fake_ResetLog();
    // The table holds one entry, so 1 is the first index outside it. The message still goes out
    // with that index, but no sound or effect follows.
    wpn_FireAmmo(&pose, owner, 1);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"client_SendFiredRound(327680,0,0,536870912,268435456,0,1,1,0)"}));
    // Without a pose the call must simply return; no log is compared after it.
    wpn_FireAmmo(nullptr, owner, 0);
}

TEST_F(WpnStdTest, TheAttachedSystemIsReleasedOnlyWhenItIsTheSlots) {
    // Two separate objects give two different addresses, which is all that the comparison with the
    // slot's system needs.
    char a = 0, b = 0;
    ParticleSystem* mine = reinterpret_cast<ParticleSystem*>(&a);
    ParticleSystem* other = reinterpret_cast<ParticleSystem*>(&b);
    slot->attachedSystem = mine;
    slot->attachedState = kWeaponStateFire;
    wpn_ReleaseAttachedSystem(other, slot);
    EXPECT_EQ(slot->attachedSystem, mine);
    EXPECT_EQ(slot->attachedState, kWeaponStateFire);
    wpn_ReleaseAttachedSystem(mine, slot);
    EXPECT_EQ(slot->attachedSystem, nullptr);
    EXPECT_EQ(slot->attachedState, 0);
    // A null slot must be accepted; the check is only that the call returns.
    wpn_ReleaseAttachedSystem(mine, nullptr);
}

}  // namespace
