// The weapon slot's step: switching once the countdown has run out, the
// network phase, trigger pulls by type, the switch requests, the throw
// strength and the heat that neither wraps nor falls.
#include <gtest/gtest.h>

#include <vector>

#include "combat/round.h"
#include "combat/weapon_types.h"
#include "combat/wpn_state.h"
#include "combat/wpnslots.h"
#include "world/action.h"
#include "world/dcb.h"

namespace {

// Emptied by SetUp, so its size is the number of handler calls since then.
std::vector<int32_t> g_ran;  // the state each handler call found

// Stands in for all nine handlers and changes nothing, so whatever a test sees change in the slot
// was done by the step itself.
int32_t RecordState(ActionRecord*, WeaponSlot* slot, DCB*, int32_t) {
    g_ran.push_back(slot->currentState);
    return 0;
}

// The slot points to the type and the type to the nine actions, all members of the fixture, so the
// pointers hold for the whole test. SetUp rebuilds the three from empty and can be called again
// inside a test to start a new case.
class WpnStateTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_ran.clear();
        slot = WeaponSlot{};
        type = WeaponType{};
        for (int32_t i = 0; i < kWeaponActions; ++i) {
            actions[i] = ActionRecord{};
            actions[i].handler = RecordState;
            // -1 names no animation, which keeps these tests free of animation data.
            actions[i].anim = -1;
            type.actions[i] = &actions[i];
        }
        slot.type = &type;
    }
    ActionRecord actions[kWeaponActions]{};
    WeaponType type{};
    WeaponSlot slot{};
};

TEST_F(WpnStateTest, SwitchesOnlyWhenCountdownOutAndPhaseSettled) {
    struct Case {
        int32_t countdown;
        uint8_t phase;
        int32_t current, requested;
        int32_t wantCurrent, wantRequested, wantPrevious, wantCountdown;
        uint8_t wantPhase;
    };
    // In the first row an idle slot with fire requested switches at once: the request is cleared
    // to 0, idle is remembered as the previous state and the countdown becomes 3. A slot in the
    // network phase switches too but keeps its phase. With a countdown of 2 the step only counts
    // down to 1, and in the shown phase the request waits even at 0.
    const Case cases[] = {
        {0, 0, kWeaponStateIdle, kWeaponStateFire, kWeaponStateFire, 0, kWeaponStateIdle, 3, kWeaponPhaseEntered},
        {0, kWeaponPhaseDone, kWeaponStateFire, kWeaponStateRecoil, kWeaponStateRecoil, 0, kWeaponStateFire, 3,
         kWeaponPhaseEntered},
        {0, kWeaponPhaseNetwork, kWeaponStateIdle, kWeaponStateFire, kWeaponStateFire, 0, kWeaponStateIdle, 3,
         kWeaponPhaseNetwork},
        {2, kWeaponPhaseDone, kWeaponStateIdle, kWeaponStateFire, kWeaponStateIdle, kWeaponStateFire, -1, 1,
         kWeaponPhaseDone},
        {0, kWeaponPhaseShown, kWeaponStateIdle, kWeaponStateFire, kWeaponStateIdle, kWeaponStateFire, -1, 0,
         kWeaponPhaseShown},
        // switchto is never remembered as the state to go back to
        {0, kWeaponPhaseDone, kWeaponStateSwitchTo, kWeaponStateReload, kWeaponStateReload, 0, -1, 3,
         kWeaponPhaseEntered},
        // out of time with nothing requested: back to idle
        {0, kWeaponPhaseDone, kWeaponStateEmpty, kWeaponStateIdle, kWeaponStateIdle, 0, kWeaponStateEmpty, 3,
         kWeaponPhaseEntered},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "from " << c.current << " to " << c.requested << " phase " << int(c.phase));
        SetUp();
        // The same delay on all states lets a wanted countdown of 3 stand for "a state was just
        // entered".
        for (ActionRecord& a : actions) a.delayStart = 3;
        slot.countdown = c.countdown;
        slot.phase = c.phase;
        slot.currentState = c.current;
        slot.requestedState = c.requested;
        // -1 is no state, so it survives exactly where the step remembers nothing.
        slot.previousState = -1;
        // 7 is a marker: entering a state must replace it with kRoundNoForcedId, and a step
        // without a switch must leave it.
        round_Pool.forcedId = 7;
        wpn_StepSlot(&slot);
        EXPECT_EQ(slot.currentState, c.wantCurrent);
        EXPECT_EQ(slot.requestedState, c.wantRequested);
        EXPECT_EQ(slot.previousState, c.wantPrevious);
        EXPECT_EQ(slot.countdown, c.wantCountdown);
        EXPECT_EQ(slot.phase, c.wantPhase);
        ASSERT_EQ(g_ran.size(), 1u);  // every step runs exactly one handler
        // The handler runs after the switch, so it already finds the new state in the same step.
        EXPECT_EQ(g_ran[0], c.wantCurrent);
        EXPECT_EQ(round_Pool.forcedId, c.wantCurrent != c.current ? kRoundNoForcedId : 7);
    }
}

TEST_F(WpnStateTest, DelayStartHoldsTheStateThatManySteps) {
    for (int32_t n : {0, 1, 5}) {
        SetUp();
        actions[kWeaponStateFire].delayStart = n;
        slot.requestedState = kWeaponStateFire;
        // This step enters fire and loads the countdown with n without counting it down, so n more
        // steps bring it to 0. For n = 0 the loop doesn't run at all.
        wpn_StepSlot(&slot);
        int32_t steps = 0;
        while (slot.countdown > 0) {
            wpn_StepSlot(&slot);
            ++steps;
        }
        EXPECT_EQ(steps, n);
        EXPECT_EQ(slot.currentState, kWeaponStateFire);
    }
}

TEST_F(WpnStateTest, NullAndEmptySlotsAreLeftAlone) {
    wpn_StepSlot(nullptr);
    // A slot without a type has no actions to run, so its request is ignored and its trigger
    // refuses.
    WeaponSlot empty{};
    empty.requestedState = kWeaponStateFire;
    wpn_StepSlot(&empty);
    EXPECT_EQ(empty.currentState, kWeaponStateIdle);
    EXPECT_EQ(wpn_PullTrigger(&empty), 0);
    EXPECT_EQ(wpn_PullTrigger(nullptr), 0);
    EXPECT_TRUE(g_ran.empty());
}

TEST_F(WpnStateTest, TriggerPullByTypeAndState) {
    struct Case {
        uint32_t flags;
        int32_t state;
        int32_t taken, wantRequested, ready;
    };
    // Without the auto flag a pull is taken in idle alone; with it also in recoil and during fire,
    // but not in reload.
    const Case cases[] = {
        {0, kWeaponStateIdle, 1, kWeaponStateFire, 1},
        {0, kWeaponStateRecoil, 0, 0, 0},
        {0, kWeaponStateFire, 0, 0, 0},
        {kWeaponAuto, kWeaponStateIdle, 1, kWeaponStateFire, 1},
        {kWeaponAuto, kWeaponStateRecoil, 1, kWeaponStateFire, 1},
        {kWeaponAuto, kWeaponStateFire, 1, 0, 1},  // re-queued instead
        {kWeaponAuto, kWeaponStateReload, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "flags " << c.flags << " state " << c.state);
        type.flags = c.flags;
        slot.currentState = c.state;
        slot.requestedState = 0;
        slot.fireParameter = 9;
        // Asked before the pull, since the pull may change the slot.
        EXPECT_EQ(wpn_IsReadyToFire(&slot), c.ready);
        EXPECT_EQ(wpn_PullTrigger(&slot), c.taken);
        EXPECT_EQ(slot.requestedState, c.wantRequested);
        // The 9 set above must be gone whether the pull was taken or refused.
        EXPECT_EQ(slot.fireParameter, 0);
    }
}

TEST_F(WpnStateTest, SwitchRequests) {
    slot.phase = kWeaponPhaseShown;
    slot.countdown = 5;
    slot.requestedState = kWeaponStateFire;
    // The call returns 1 although the switch itself isn't queued: the pending fire request is
    // withdrawn and the running countdown kept.
    EXPECT_EQ(wpn_RequestSwitchFrom(&slot), 1);
    EXPECT_EQ(slot.requestedState, kWeaponStateIdle);  // mid-presentation: cancelled
    EXPECT_EQ(slot.countdown, 5);
    slot.phase = kWeaponPhaseDone;
    EXPECT_EQ(wpn_RequestSwitchFrom(&slot), 1);
    EXPECT_EQ(slot.requestedState, kWeaponStateSwitchFrom);
    // Once the phase is done the countdown is dropped, so the switch need not wait out the
    // remaining 5 steps.
    EXPECT_EQ(slot.countdown, 0);
    slot.currentState = kWeaponStateSwitchFrom;
    // The slot is already switching away, so there is nothing to request.
    EXPECT_EQ(wpn_RequestSwitchFrom(&slot), 0);

    slot.countdown = 4;
    wpn_RequestSwitchRank(&slot);
    EXPECT_EQ(slot.requestedState, kWeaponStateSwitchRank);
    EXPECT_EQ(slot.countdown, 0);

    // A reload replaces a pending empty idle but not a pending shot.
    slot.requestedState = kWeaponStateEmptyIdle;
    wpn_RequestReload(&slot);
    EXPECT_EQ(slot.requestedState, kWeaponStateReload);
    slot.requestedState = kWeaponStateFire;
    wpn_RequestReload(&slot);
    EXPECT_EQ(slot.requestedState, kWeaponStateFire);
}

TEST(WpnThrow, StrengthByHeldFrames) {
    const struct {
        // The values fit frames x 255 / 93 rounded down and held between 25 and 255: 46 gives 126
        // and 93 gives 255, while 0 and negative counts are raised to 25.
        int32_t frames;
        uint8_t strength;
    } cases[] = {{-5, 25}, {0, 25}, {46, 126}, {93, 255}, {1000, 255}};
    for (const auto& c : cases) EXPECT_EQ(wpn_ThrowStrength(c.frames), c.strength) << c.frames;
}

TEST(WpnHeat, SummedInFullKeptBetweenOldAndMaximum) {
    // recoil delaystart 0, delayend 4: each shot adds 8
    int8_t heat = 0;
    // The third shot would make 24 and is held at the maximum of 20.
    const int8_t want[] = {8, 16, 20, 20};
    for (int8_t w : want) {
        heat = wpn_AddHeat(heat, 8);
        EXPECT_EQ(heat, w);
    }
    // sums that wrap in 8 bits neither go negative nor lower the heat
    EXPECT_EQ(wpn_AddHeat(10, 250), 20);
    EXPECT_EQ(wpn_AddHeat(10, 1 << 30), 20);
    EXPECT_EQ(wpn_AddHeat(10, -300), 10);
}

}  // namespace

namespace {

TEST_F(WpnStateTest, StepAllPeopleStepsOnlyUsedPeopleWithASlot) {
    dcb_AllocArrays();
    // Stands in for an item definition, zeroed because it is static; the pointer to it is what
    // marks a person record as used.
    alignas(16) static unsigned char defBytes[4096];
    ItemDef* def = reinterpret_cast<ItemDef*>(defBytes);
    // A full copy with its type set, so it would count down if it were visited; only the missing
    // def on record 4 keeps it at 2.
    WeaponSlot unused = slot;
    slot.countdown = 2;
    unused.countdown = 2;
    dcb_People[3].def = def;
    dcb_People[3].weapon = &slot;
    dcb_People[4].weapon = &unused;  // a free record
    dcb_People[5].def = def;         // unarmed
    wpn_StepAllPeople();
    EXPECT_EQ(slot.countdown, 1);
    EXPECT_EQ(unused.countdown, 2);
    // Freed before the second call, which then has to cope with having no people at all.
    dcb_FreeArrays();
    wpn_StepAllPeople();  // no arrays: nothing
}

}  // namespace
