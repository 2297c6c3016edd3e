/*
 * Drives the force-feedback code with a fake joystick backend and checks its two outputs: the
 * effect calls that the fake records, and the state block published in shared memory. Most tests
 * call Start, set fields of the global FfbState, call ffb_Update with a frame number and look at
 * the recorded calls. The difference between successive frame numbers is the time that has passed,
 * so the numbers normally rise within a test. The published block is read by a separate program,
 * started anew for each check, which sees only what another process would see.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <numbers>
#include <string>

#include "frontend/frontend.h"
#include "joy_support.h"
#include "runtime/game/game.h"
#include "testkit/program.h"
#include "testkit/scratch.h"

namespace {

// The exact flag words expected with a set: kSetPush for push and hitPush, kSetWave for hitShake
// and pulse, which have an envelope, and kSetRumble for rumble, which has none.
constexpr uint32_t kSetPush = 0x20000141;
constexpr uint32_t kSetWave = 0x20000181;
constexpr uint32_t kSetRumble = 0x20000101;

// The published block as the other program read it, or empty when it could
// not.
std::map<std::string, uint64_t> ReadPublished(const std::string& systemName) {
    std::map<std::string, uint64_t> fields;
    ProgramOptions options;
    options.folder = scratch_Folder("ffb").string();
    const ProgramResult r = program_Run(FFB_READER, {systemName}, options);
    std::filesystem::remove_all(options.folder);
    // The reader exits with a nonzero code when there is no block of that name, so an empty map
    // also stands for "not published". Indexing an empty map gives 0, so tests that look at a
    // single field expect a value other than 0.
    if (!r.exited || r.exitCode != 0) return fields;
    const std::string& text = r.out;
    size_t at = 0;
    while (at < text.size()) {
        const size_t end = text.find('\n', at);
        const std::string line = text.substr(at, end - at);
        const size_t space = line.find(' ');
        // The reader prints the mode in octal and the other fields in decimal: "mode 600" becomes
        // 0600, which is 384.
        fields[line.substr(0, space)] =
            std::stoull(line.substr(space + 1), nullptr, line.compare(0, 5, "mode ") == 0 ? 8 : 10);
        // Without a final line end, end is npos: the line above took the rest of the text, and
        // moving to its size ends the loop.
        at = end == std::string::npos ? text.size() : end + 1;
    }
    return fields;
}

}  // namespace

class Ffb : public FakeJoystickTest {
protected:
    void SetUp() override {
        FakeJoystickTest::SetUp();
        math_InitSineTable();
        // The process id keeps test processes that run at the same time from meeting in one block.
        mappingName = "Kestrel Unit Demo test " + std::to_string(getpid());
        ffb_SetMappingName(mappingName.c_str());
        game_UseForceFeedback = 1;
        game_InstallCoreHooks();
    }
    void TearDown() override {
        ffb_ResetGlobals();
        game_UseForceFeedback = 0;
        FakeJoystickTest::TearDown();
    }
    // Force feedback on the fake stick, the block published, the log clear.
    void Start() {
        OpenForceFeedback();
        ffb_Init();
        // Drops the calls made while the device was opened and its effects were made, so that
        // Calls()[0] is the first call the test itself causes.
        joyfake_ClearCalls();
    }
    // The system's name for the block is the mapping name after a slash.
    std::string SystemName() const { return "/" + mappingName; }
    // The sets that reached one effect, in order.
    static std::vector<JoyFakeCall> SetsOf(const PlatJoyEffect* e) {
        // The calls are copied, so the result can still be used after joyfake_ClearCalls.
        std::vector<JoyFakeCall> out;
        for (const JoyFakeCall& c : Calls()) {
            if (c.op == JoyFakeOp::SetEffect && c.effect == Slot(e)) out.push_back(c);
        }
        return out;
    }
    // Refers to the copy of the current record held in ffb_Globals. It can be read even after
    // ffb_Release, when the current pointer is null and the effects in the copy are null too.
    static const FfbDevice& Cur() { return ffb_Globals.currentCopy; }
    std::string mappingName;
};

TEST_F(Ffb, ProbeMakesTheFiveEffectsOnTheSelectedStick) {
    joyfake_AddDevice("Plain Stick");
    JoyFakeDevice* stick = AddForceStick();
    Open();
    // The plain stick is the selected one: no force feedback.
    EXPECT_EQ(ffb_Probe(), -1);
    EXPECT_EQ(ffb_Globals.active, nullptr);
    // The force stick was added second, so it is the tail of the device list.
    joy_SelectDevice(joy_Globals.deviceTail);
    ASSERT_EQ(ffb_Probe(), 0);
    EXPECT_EQ(ffb_Globals.active, joyfake_Backend());
    EXPECT_EQ(ffb_Globals.count, 1);
    ASSERT_NE(ffb_Globals.current, nullptr);
    EXPECT_TRUE(plat_GuidEqual(ffb_Globals.current->guid, stick->instance.guidInstance));
    EXPECT_EQ(Cur().device, joy_Globals.deviceTail->device);
    EXPECT_EQ(stick->autocenter, 1);

    const struct {
        PlatJoyEffect* effect;
        PlatJoyEffectType type;
        // A duration of 1 is only a start value: each later set brings the real one, such as 50000
        // for a jolt or PLATJOY_INFINITE for the rumble.
        uint32_t duration;
        uint32_t hasEnvelope;
        uint32_t waveMagnitude;
    } made[] = {
        {Cur().push, PlatJoyEffectType::Constant, PLATJOY_INFINITE, 0, 0},
        {Cur().hitPush, PlatJoyEffectType::Constant, 1, 1, 0},
        {Cur().hitShake, PlatJoyEffectType::Square, 1, 1, 10000},
        {Cur().rumble, PlatJoyEffectType::Sine, 1, 0, 10000},
        {Cur().pulse, PlatJoyEffectType::Square, 1, 1, 10000},
    };
    for (const auto& m : made) {
        ASSERT_NE(m.effect, nullptr);
        const JoyFakeEffect& e = joyfake_State.effects[Slot(m.effect)];
        // Device 1 is the force stick; the plain stick was added before it.
        EXPECT_EQ(e.device, 1);
        EXPECT_EQ(e.type, m.type);
        EXPECT_EQ(e.current.duration, m.duration);
        EXPECT_EQ(e.current.gain, 10000u);
        EXPECT_EQ(e.current.hasEnvelope, m.hasEnvelope);
        EXPECT_EQ(e.current.envelope.attackLevel, 0u);
        // The effects are made without force and not playing, so probing alone does not move the
        // stick.
        EXPECT_EQ(e.current.magnitude, 0);
        EXPECT_EQ(e.current.direction[0], 0);
        EXPECT_EQ(e.current.direction[1], 0);
        EXPECT_EQ(e.current.periodic.magnitude, m.waveMagnitude);
        if (m.waveMagnitude != 0) {
            EXPECT_EQ(e.current.periodic.period, 50000u);
        }
        EXPECT_EQ(e.playing, 0);
    }
    EXPECT_EQ(Cur().pushReady, 1);
    EXPECT_EQ(Cur().hitReady, 1);
    EXPECT_EQ(Cur().rumbleReady, 1);
    EXPECT_EQ(Cur().pulseReady, 1);

    // Release frees the record and its effects; the device stays the stick's.
    ffb_Release();
    EXPECT_EQ(ffb_Globals.current, nullptr);
    EXPECT_EQ(ffb_Globals.count, 0);
    EXPECT_EQ(ffb_Globals.active, nullptr);
    EXPECT_EQ(Cur().push, nullptr);
    for (const JoyFakeEffect& e : joyfake_State.effects) EXPECT_EQ(e.used, 0);
    EXPECT_EQ(stick->live, 1);
}

TEST_F(Ffb, ProbeFindsNothingWithoutAnInputSystemOrAStick) {
    // First the input system fails to open although a stick is there; after the reset it opens but
    // has no stick. Probing gives -1 both times.
    joyfake_State.openResult = -1;
    AddForceStick();
    Open();
    EXPECT_EQ(ffb_Probe(), -1);
    joy_Release();
    joyfake_Reset();
    Open();  // no stick at all
    EXPECT_EQ(ffb_Probe(), -1);
    EXPECT_EQ(ffb_Globals.head, nullptr);
    // Every effect call returns at once; the block is still published.
    ffb_Init();
    ffb_PlayHit(0, 10000, 100000, 1);
    ffb_SetRumble(5000);
    ffb_SetConstantForce(100, 100);
    ffb_PlayPulse(100, 100);
    ffb_Pause(0);
    EXPECT_EQ(joyfake_State.callCount, 0);
    FfbState.speed = 77;
    ffb_Update(1);
    EXPECT_EQ(ReadPublished(SystemName())["speed"], 77u);
}

TEST_F(Ffb, AnEffectThatCannotBeMadeLeavesItsFunctionsSilent) {
    JoyFakeDevice* stick = AddForceStick();
    // The mask has one bit for each effect type. Square is the type of both hitShake and pulse, so
    // these two cannot be made while the others can.
    stick->failEffects = 1u << static_cast<uint32_t>(PlatJoyEffectType::Square);
    Open();
    ASSERT_EQ(ffb_Probe(), 0);
    EXPECT_NE(Cur().hitPush, nullptr);
    EXPECT_EQ(Cur().hitShake, nullptr);
    EXPECT_EQ(Cur().pulse, nullptr);
    // A hit needs both its parts. hitPush exists, but without hitShake the hit is not ready, and
    // ffb_PlayHit below sends nothing, not even the push.
    EXPECT_EQ(Cur().hitReady, 0);
    EXPECT_EQ(Cur().pulseReady, 0);
    EXPECT_EQ(Cur().rumbleReady, 1);
    joyfake_ClearCalls();
    ffb_PlayHit(0, 10000, 100000, 1);
    ffb_PlayPulse(10000, 100000);
    EXPECT_EQ(joyfake_State.callCount, 0);
    ffb_SetRumble(4000);
    EXPECT_EQ(SetsOf(Cur().rumble).size(), 1u);
}

TEST_F(Ffb, GearTimerGivesAFullJoltAlongPlusYForFiftyMilliseconds) {
    Start();
    // FFB_EVENT marks an event that has just happened. The update plays it first and counts down
    // afterwards, so one frame later the timer holds 254, which no longer counts as an event.
    FfbState.gearTimer = FFB_EVENT;
    ffb_Update(1);
    // There is no separate call to start the effect: the set itself leaves it playing, as checked
    // below.
    ASSERT_EQ(Ops(), (std::vector<JoyFakeOp>{JoyFakeOp::Acquire, JoyFakeOp::SetEffect}));
    const JoyFakeCall set = Calls()[1];
    EXPECT_EQ(set.effect, Slot(Cur().hitPush));
    EXPECT_EQ(set.flags, kSetPush);
    EXPECT_EQ(set.params.direction[0], 0);
    // At angle 0 the sine is 0 and the cosine 1, so the whole strength of 800, shifted up by 16
    // bits, lies in y.
    EXPECT_EQ(set.params.direction[1], 800 << 16);
    EXPECT_EQ(set.params.magnitude, 10000);
    EXPECT_EQ(set.params.duration, 50000u);
    EXPECT_EQ(joyfake_State.effects[Slot(Cur().hitPush)].playing, 1);
    EXPECT_EQ(FfbState.gearTimer, 254);
}

TEST_F(Ffb, EveryTimerEventPlaysItsJolt) {
    const double turn = 2.0 * std::numbers::pi;
    // A jolt's direction is x = k * sin(angle) and y = k * cos(angle). For systemTimer, half a
    // turn gives x = 0 and y = -(600 << 16); for fireTimerA, a third of a turn gives about 0.87 k
    // and -0.5 k. The hit alone takes k and the angle from the state: strength 1 gives 1 << 16,
    // and 0x40000000 of the 2^32 steps in a turn is a quarter.
    const struct {
        uint8_t FfbStateBlock::*timer;
        double angle;  // of a turn
        double k;
        uint32_t pushDuration;
    } cases[] = {
        {&FfbStateBlock::hitTimer, 0.25, 1 << 16, 50000},
        {&FfbStateBlock::systemTimer, 0.5, 600 << 16, 50000},
        {&FfbStateBlock::gearTimer, 0, 800 << 16, 50000},
        {&FfbStateBlock::bayTimer, 0, 800 << 16, 50000},
        {&FfbStateBlock::flareTimer, 0, 200 << 16, 50000},
        {&FfbStateBlock::fireTimerA, 1.0 / 3, 2000 << 16, 100000},
        {&FfbStateBlock::fireTimerB, 2.0 / 3, 2000 << 16, 100000},
    };
    Start();
    int32_t frame = 0;
    for (const auto& c : cases) {
        // Clears the timer of the case before, so that each update sees exactly one event.
        FfbState = FfbStateBlock{};
        FfbState.hitStrength = 1;
        FfbState.hitAngle = 0x40000000;
        FfbState.*c.timer = FFB_EVENT;
        joyfake_ClearCalls();
        ffb_Update(++frame);
        const std::vector<JoyFakeCall> pushes = SetsOf(Cur().hitPush);
        ASSERT_EQ(pushes.size(), 1u);
        const PlatJoyEffectParams& p = pushes[0].params;
        const double x = c.k * std::sin(c.angle * turn);
        const double y = c.k * std::cos(c.angle * turn);
        // The allowed error is half a percent of k, so it grows with the strength: about 328 for
        // the hit, whose k is 65536.
        EXPECT_NEAR(p.direction[0], x, c.k * 0.005) << c.angle;
        EXPECT_NEAR(p.direction[1], y, c.k * 0.005) << c.angle;
        EXPECT_EQ(p.magnitude, 10000);
        EXPECT_EQ(p.duration, c.pushDuration);
        EXPECT_EQ(pushes[0].flags, kSetPush);
        // Only the hit shakes.
        EXPECT_EQ(SetsOf(Cur().hitShake).size(), c.timer == &FfbStateBlock::hitTimer ? 1u : 0u);
    }
}

TEST_F(Ffb, AHitShakesAtHalfStrengthFadingOverTheWholeDuration) {
    Start();
    FfbState.hitTimer = FFB_EVENT;
    // The strength of 768 goes into the push's direction only. The shake's magnitude is 5000, half
    // of the full 10000, whatever the strength is, as long as it is not 0.
    FfbState.hitStrength = 12 * 64;
    ffb_Update(1);
    const std::vector<JoyFakeCall> shakes = SetsOf(Cur().hitShake);
    ASSERT_EQ(shakes.size(), 1u);
    const PlatJoyEffectParams& p = shakes[0].params;
    EXPECT_EQ(shakes[0].flags, kSetWave);
    EXPECT_EQ(p.periodic.magnitude, 5000u);
    EXPECT_EQ(p.periodic.period, 50000u);
    EXPECT_EQ(p.periodic.offset, 0);
    EXPECT_EQ(p.periodic.phase, 0u);
    EXPECT_EQ(p.hasEnvelope, 1u);
    EXPECT_EQ(p.envelope.attackLevel, 5000u);
    EXPECT_EQ(p.envelope.attackTime, 0u);
    EXPECT_EQ(p.envelope.fadeLevel, 0u);
    // The fade takes as long as the shake itself, so it falls evenly from 5000 to 0 and has no
    // steady part.
    EXPECT_EQ(p.envelope.fadeTime, 100000u);
    EXPECT_EQ(p.duration, 100000u);
    // An endless hit neither ends nor fades.
    joyfake_ClearCalls();
    // PLATJOY_INFINITE is a mark and not a length, so it must reach both effects unchanged and
    // must not be used as a fade time.
    ffb_PlayHit(0, 10000, PLATJOY_INFINITE, 1);
    EXPECT_EQ(SetsOf(Cur().hitPush)[0].params.duration, PLATJOY_INFINITE);
    EXPECT_EQ(SetsOf(Cur().hitShake)[0].params.duration, PLATJOY_INFINITE);
    EXPECT_EQ(SetsOf(Cur().hitShake)[0].params.envelope.fadeTime, 0u);
}

TEST_F(Ffb, AHitOfStrengthZeroGivesAnEmptyJolt) {
    Start();
    FfbState.hitTimer = FFB_EVENT;
    // The angle is not 0, to show that it has no influence: a direction scaled by strength 0 is 0
    // on both axes. Both sets are still sent, with their usual durations but no force.
    FfbState.hitAngle = 0x12345678;
    ffb_Update(1);
    const std::vector<JoyFakeCall> pushes = SetsOf(Cur().hitPush);
    const std::vector<JoyFakeCall> shakes = SetsOf(Cur().hitShake);
    ASSERT_EQ(pushes.size(), 1u);
    ASSERT_EQ(shakes.size(), 1u);
    EXPECT_EQ(pushes[0].params.direction[0], 0);
    EXPECT_EQ(pushes[0].params.direction[1], 0);
    EXPECT_EQ(pushes[0].params.magnitude, 0);
    EXPECT_EQ(pushes[0].params.duration, 50000u);
    EXPECT_EQ(shakes[0].params.periodic.magnitude, 0u);
    EXPECT_EQ(shakes[0].params.envelope.attackLevel, 0u);
    EXPECT_EQ(shakes[0].params.duration, 100000u);
}

TEST_F(Ffb, StrongHitsKeepTheirDirectionAndFullMagnitude) {
    // The strengths lie around the point where strength << 16 leaves 32 bits. 32767 << 16 still
    // fits, 32768 << 16 would turn negative, and the low 32 bits of 65536 << 16 are 0, which would
    // lose the hit. A negative strength turns the push round, and INT32_MIN has no positive
    // counterpart in 32 bits.
    const struct {
        int32_t strength;
        int ySign;
    } cases[] = {{1, 1},          {32767, 1}, {32768, 1},      {65536, 1},
                 {0x7FFFFFFF, 1}, {-5, -1},   {INT32_MIN, -1}, {-32768, -1}};
    Start();
    int32_t frame = 0;
    for (const auto& c : cases) {
        FfbState.hitTimer = FFB_EVENT;
        FfbState.hitAngle = 0;
        FfbState.hitStrength = c.strength;
        joyfake_ClearCalls();
        ffb_Update(++frame);
        const std::vector<JoyFakeCall> pushes = SetsOf(Cur().hitPush);
        ASSERT_EQ(pushes.size(), 1u) << c.strength;
        EXPECT_EQ(pushes[0].params.magnitude, 10000) << c.strength;
        EXPECT_EQ(pushes[0].params.direction[0], 0) << c.strength;
        // Only the sign is compared, as the larger strengths cannot appear in full in a 32-bit
        // direction.
        EXPECT_EQ(pushes[0].params.direction[1] > 0 ? 1 : -1, c.ySign) << c.strength;
    }
}

TEST_F(Ffb, TheLaterEventInTableOrderWins) {
    Start();
    FfbState.hitTimer = FFB_EVENT;
    FfbState.hitStrength = 100;
    // Both events use the one hitPush effect. The hit comes first in the table, so its set is sent
    // and then overwritten by that of fireTimerB.
    FfbState.fireTimerB = FFB_EVENT;
    FfbState.gearTimer = 7;  // counting down: no event
    ffb_Update(1);
    const std::vector<JoyFakeCall> pushes = SetsOf(Cur().hitPush);
    ASSERT_EQ(pushes.size(), 2u);
    EXPECT_EQ(pushes[0].params.direction[1], 100 << 16);  // the hit: angle 0
    // Two thirds of a turn has a sine of about -0.87, hence a negative x.
    EXPECT_LT(pushes[1].params.direction[0], 0);          // then firing from the left station
    EXPECT_EQ(pushes[1].params.duration, 100000u);
    // The fire jolt replaced the hit's push; the hit's shake keeps running.
    const JoyFakeEffect& push = joyfake_State.effects[Slot(Cur().hitPush)];
    const JoyFakeEffect& shake = joyfake_State.effects[Slot(Cur().hitShake)];
    EXPECT_EQ(push.current.direction[0], pushes[1].params.direction[0]);
    EXPECT_EQ(push.current.duration, 100000u);
    EXPECT_EQ(shake.playing, 1);
    EXPECT_EQ(shake.current.periodic.magnitude, 5000u);
}

TEST_F(Ffb, TimersCountDownByTheElapsedFrames) {
    Start();
    // Switching the setting off stops the playing, but the timers must go on counting.
    game_UseForceFeedback = 0;
    FfbState.hitTimer = 255;
    FfbState.systemTimer = 10;
    FfbState.gearTimer = 3;
    FfbState.bayTimer = 2;
    FfbState.flareTimer = 1;
    FfbState.fireTimerA = 254;
    FfbState.fireTimerB = 0;
    ffb_Update(3);
    // Each timer loses 3 and stops at 0. In a byte, 2 - 3 would wrap to 255, the value of a new
    // event, so a timer that ran out would start its jolt again.
    const uint8_t after[7] = {252, 7, 0, 0, 0, 251, 0};
    const uint8_t now[7] = {FfbState.hitTimer,   FfbState.systemTimer, FfbState.gearTimer, FfbState.bayTimer,
                            FfbState.flareTimer, FfbState.fireTimerA,  FfbState.fireTimerB};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(now[i], after[i]) << i;
    // The same frame again changes nothing; a long gap ends every timer.
    ffb_Update(3);
    EXPECT_EQ(FfbState.hitTimer, 252);
    // The gap of 1000 frames is more than a byte can hold, so it must not be cut to 8 bits before
    // it is compared with the timer.
    ffb_Update(3 + 1000);
    EXPECT_EQ(FfbState.hitTimer, 0);
    EXPECT_EQ(FfbState.fireTimerA, 0);
    // Without the setting nothing plays.
    EXPECT_EQ(joyfake_State.callCount, 0);
}

TEST_F(Ffb, AFrameCounterThatRestartsLowerResetsTheLastFrames) {
    Start();
    FfbState.rumbleFlag = 1;
    ffb_Update(15);
    EXPECT_EQ(ffb_Globals.lastRumble, 5000);
    ffb_Update(100);
    EXPECT_EQ(ffb_Globals.lastRumbleFrame, 100);
    // A new count: this update only takes the frame.
    FfbState.gearTimer = 10;
    // Frame 5 after frame 100 gives no usable difference, so the timer stays at 10. The next
    // update, at 6, is one frame later and takes it to 9.
    ffb_Update(5);
    EXPECT_EQ(ffb_Globals.lastFrame, 5);
    EXPECT_EQ(FfbState.gearTimer, 10);
    ffb_Update(6);
    EXPECT_EQ(FfbState.gearTimer, 9);
    EXPECT_EQ(ffb_Globals.lastRumbleFrame, 6);
    // The rumble follows the new count.
    FfbState.rumbleFlag = 0;
    FfbState.bayMotion = 255;
    joyfake_ClearCalls();
    // The last rumble turn was at frame 6. Frame 20 is 14 frames later and sends nothing; frame 21
    // is 15 later and sends the 1000 that bayMotion asks for.
    ffb_Update(20);
    EXPECT_TRUE(SetsOf(Cur().rumble).empty());
    ffb_Update(21);
    ASSERT_EQ(SetsOf(Cur().rumble).size(), 1u);
    EXPECT_EQ(SetsOf(Cur().rumble)[0].params.periodic.magnitude, 1000u);
}

TEST_F(Ffb, TheSameRumbleIsNotSentTwice) {
    Start();
    ffb_SetRumble(3000);
    ffb_SetRumble(3000);
    ASSERT_EQ(Ops(), (std::vector<JoyFakeOp>{JoyFakeOp::Acquire, JoyFakeOp::SetEffect}));
    const JoyFakeCall set = Calls()[1];
    EXPECT_EQ(set.flags, kSetRumble);
    EXPECT_EQ(set.params.periodic.magnitude, 3000u);
    EXPECT_EQ(set.params.periodic.period, 50000u);
    EXPECT_EQ(set.params.duration, PLATJOY_INFINITE);
    // Stopping sends magnitude 0 and also changes the remembered value, so the 3000 after it is
    // sent again: three sets in all.
    ffb_StopRumble();
    ffb_SetRumble(3000);
    const std::vector<JoyFakeCall> sets = SetsOf(Cur().rumble);
    ASSERT_EQ(sets.size(), 3u);
    EXPECT_EQ(sets[1].params.periodic.magnitude, 0u);
    EXPECT_EQ(sets[2].params.periodic.magnitude, 3000u);
    // Clamped to the nominal range before the comparison.
    ffb_SetRumble(20000);
    ffb_SetRumble(10000);
    ffb_SetRumble(-5);
    ffb_SetRumble(0);
    const std::vector<JoyFakeCall> more = SetsOf(Cur().rumble);
    ASSERT_EQ(more.size(), 5u);
    EXPECT_EQ(more[3].params.periodic.magnitude, 10000u);
    EXPECT_EQ(more[4].params.periodic.magnitude, 0u);
}

TEST_F(Ffb, RumbleWithTheGearMovingIsSentAtMostOnceEveryFifteenFrames) {
    Start();
    FfbState.rumbleFlag = 1;
    FfbState.gearMotion = 1;
    std::vector<int32_t> sentAt;
    std::vector<uint32_t> sent;
    for (int32_t frame = 1; frame <= 50; ++frame) {
        // The new level comes one frame after the turn at 15 and so waits for the turn at 30. At
        // 45 the value is still 8999, and a repeated value is not sent, so only two sets are seen
        // in 50 frames.
        if (frame == 16) FfbState.rotorLevel = 65535;  // asks for 8999 from now on
        joyfake_ClearCalls();
        ffb_Update(frame);
        for (const JoyFakeCall& c : SetsOf(Cur().rumble)) {
            sentAt.push_back(frame);
            sent.push_back(c.params.periodic.magnitude);
        }
    }
    // The flag and the moving gear together ask for 7000; the flag alone gave 5000 in the test
    // above.
    EXPECT_EQ(sentAt, (std::vector<int32_t>{15, 30}));
    EXPECT_EQ(sent, (std::vector<uint32_t>{7000, 8999}));
    // At rest the rumble stops at the next turn.
    FfbState = FfbStateBlock{};
    joyfake_ClearCalls();
    // The turn at 45 counts although it sent nothing, so the next one is at 60, the last frame of
    // this loop.
    for (int32_t frame = 51; frame <= 60; ++frame) ffb_Update(frame);
    ASSERT_EQ(SetsOf(Cur().rumble).size(), 1u);
    EXPECT_EQ(SetsOf(Cur().rumble)[0].params.periodic.magnitude, 0u);
}

TEST_F(Ffb, ConstantForcePulseAndStopAll) {
    Start();
    ffb_SetConstantForce(3000, 4000);
    ffb_SetConstantForce(3000, 4000);
    ASSERT_EQ(Ops(), (std::vector<JoyFakeOp>{JoyFakeOp::Acquire, JoyFakeOp::SetEffect}));
    const JoyFakeCall push = Calls()[1];
    EXPECT_EQ(push.effect, Slot(Cur().push));
    EXPECT_EQ(push.flags, kSetPush);
    // The magnitude is the length of the vector: the root of 3000² + 4000² is 5000.
    EXPECT_EQ(push.params.magnitude, 5000);
    EXPECT_EQ(push.params.duration, PLATJOY_INFINITE);
    EXPECT_EQ(push.params.direction[0], 3000);
    // Each axis is cut to 10000 on its own. The length would then be about 14142, so the magnitude
    // is cut to 10000 as well.
    ffb_SetConstantForce(20000, -20000);
    EXPECT_EQ(SetsOf(Cur().push).back().params.direction[0], 10000);
    EXPECT_EQ(SetsOf(Cur().push).back().params.direction[1], -10000);
    EXPECT_EQ(SetsOf(Cur().push).back().params.magnitude, 10000);

    joyfake_ClearCalls();
    ffb_PlayPulse(20000, 300000);
    ASSERT_EQ(Ops(), (std::vector<JoyFakeOp>{JoyFakeOp::SetEffect}));  // no acquire
    const PlatJoyEffectParams pulse = Calls()[0].params;
    EXPECT_EQ(Calls()[0].flags, kSetWave);
    EXPECT_EQ(pulse.periodic.magnitude, 10000u);
    EXPECT_EQ(pulse.envelope.attackLevel, 10000u);
    EXPECT_EQ(pulse.envelope.fadeTime, 300000u);
    EXPECT_EQ(pulse.duration, 300000u);

    // With a rumble running, the 0 in lastRumble at the end shows that ffb_StopAll has changed it.
    ffb_SetRumble(2000);
    joyfake_ClearCalls();
    ffb_StopAll();
    // Push, hit (its jolt and its shake), rumble, pulse, in this order.
    const int order[] = {Slot(Cur().push), Slot(Cur().hitPush), Slot(Cur().hitShake), Slot(Cur().rumble),
                         Slot(Cur().pulse)};
    // Only the sets are collected, so the order is checked whether or not the device is acquired
    // in between.
    std::vector<int> sets;
    for (const JoyFakeCall& c : Calls()) {
        if (c.op == JoyFakeOp::SetEffect) sets.push_back(c.effect);
    }
    EXPECT_EQ(sets, std::vector<int>(std::begin(order), std::end(order)));
    EXPECT_EQ(SetsOf(Cur().push)[0].params.magnitude, 0);
    // The pulse is stopped by a set without an end, and as for an endless hit the fade time is
    // then 0.
    EXPECT_EQ(SetsOf(Cur().pulse)[0].params.duration, PLATJOY_INFINITE);
    EXPECT_EQ(SetsOf(Cur().pulse)[0].params.envelope.fadeTime, 0u);
    EXPECT_EQ(ffb_Globals.lastRumble, 0);
}

TEST_F(Ffb, PauseWithoutADeviceDoesNothing) {
    joyfake_AddDevice("Plain Stick");
    Open();
    EXPECT_EQ(ffb_Probe(), -1);
    // Drops the calls made by opening and probing, so that the count below belongs to the two
    // pauses.
    joyfake_ClearCalls();
    ffb_Pause(1);
    ffb_Pause(0);
    EXPECT_EQ(joyfake_State.callCount, 0);
}

TEST_F(Ffb, AnotherProgramReadsThePublishedBlockFieldByField) {
    Start();
    // Four different bytes show the byte order: read the wrong way round, this would be
    // 0x44332211.
    FfbState.roll = 0x11223344;
    FfbState.pitch = 0x80000001;
    FfbState.yaw = 0xFFFFFFFF;
    // The reader prints words without a sign, so -640 is expected as 2^32 - 640, which is
    // 0xFFFFFD80.
    FfbState.hitStrength = -640;
    FfbState.hitAngle = 0x40000000;
    FfbState.speed = 123456;
    FfbState.rotorLevel = 65535;
    FfbState.hitTimer = 255;
    FfbState.systemTimer = 254;
    FfbState.flareTimer = 3;
    FfbState.fireTimerA = 4;
    FfbState.fireTimerB = 5;
    FfbState.rumbleFlag = 1;
    FfbState.bayMotion = 255;
    FfbState.bayTimer = 6;
    FfbState.gearMotion = 1;
    FfbState.gearTimer = 7;
    ffb_Update(1);
    // What the frame reported, before the timers counted down.
    const std::map<std::string, uint64_t> expected = {
        {"reserved0", 0},
        {"roll", 0x11223344},
        {"pitch", 0x80000001},
        {"yaw", 0xFFFFFFFF},
        {"hitStrength", 0xFFFFFD80},
        {"hitAngle", 0x40000000},
        {"speed", 123456},
        {"rotorLevel", 65535},
        {"hitTimer", 255},
        {"systemTimer", 254},
        {"flareTimer", 3},
        {"fireTimerA", 4},
        {"fireTimerB", 5},
        {"rumbleFlag", 1},
        {"bayMotion", 255},
        {"bayTimer", 6},
        {"gearMotion", 1},
        {"gearTimer", 7},
        {"reserved42", 0},
        {"mode", 0600},
    };
    EXPECT_EQ(ReadPublished(SystemName()), expected);
    // The block above still showed 255: the state is published before the countdown, or a reader
    // would never see the event value.
    EXPECT_EQ(FfbState.hitTimer, 254);

    // After a mission ends the reader sees every field 0.
    ffb_ClearState();
    std::map<std::string, uint64_t> zero = expected;
    // mode is the permission of the block and not a field in it, so clearing the state leaves it
    // as it was.
    for (auto& [name, value] : zero) value = name == "mode" ? 0600 : 0;
    EXPECT_EQ(ReadPublished(SystemName()), zero);

    // Closing removes the block's name.
    ffb_Close();
    EXPECT_TRUE(ReadPublished(SystemName()).empty());
    // An empty map could also mean that the reader failed for another reason, so the name is
    // looked up directly as well.
    const int fd = shm_open(SystemName().c_str(), O_RDONLY, 0);
    EXPECT_LT(fd, 0);
    if (fd >= 0) close(fd);
}

TEST_F(Ffb, WithoutTheBlockTheStateIsStillKept) {
    // A name the system cannot take: nothing is published.
    ffb_SetMappingName("no/such/block");
    Start();
    EXPECT_EQ(ffb_Globals.shared.view, nullptr);
    FfbState.gearTimer = FFB_EVENT;
    ffb_Update(1);
    EXPECT_EQ(FfbState.gearTimer, 254);
    EXPECT_EQ(SetsOf(Cur().hitPush).size(), 1u);
    ffb_ClearState();
    EXPECT_EQ(FfbState.gearTimer, 0);
}

TEST_F(Ffb, ACopyThatFindsTheBlockOwnedPublishesNothingSaysSoOnceAndLeavesItAlone) {
    PlatShm first{};
    // Stands in for another running copy by holding the block under the same name.
    ASSERT_EQ(plat_ShmCreate(&first, mappingName.c_str(), FFB_STATE_SIZE), 0);
    // speed begins at byte 24 with its lowest byte, and the rest of the block is 0, so the reader
    // sees 77.
    first.view[24] = 77;  // the first copy's speed
    ::testing::internal::CaptureStderr();
    ffb_Init();
    // Start calls ffb_Init a second time, yet the message is expected just once.
    Start();
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(ffb_Globals.shared.view, nullptr);
    EXPECT_EQ(err, "Force feedback: the block \"" + mappingName +
                       "\" is held by another running copy; this copy publishes nothing\n");
    // The state is kept and played, and the first copy's block not touched.
    FfbState.speed = 5;
    FfbState.gearTimer = FFB_EVENT;
    ffb_Update(1);
    EXPECT_EQ(SetsOf(Cur().hitPush).size(), 1u);
    ffb_ClearState();
    // Closing must not remove the name either, because this copy does not own the block.
    ffb_Close();
    EXPECT_EQ(ReadPublished(SystemName())["speed"], 77u);
    plat_ShmClose(&first);
    // Once the first copy is gone, the next start publishes.
    ffb_Init();
    FfbState.speed = 6;
    ffb_Update(2);
    EXPECT_EQ(ReadPublished(SystemName())["speed"], 6u);
}

TEST_F(Ffb, TheNameIsTheOneSetThenTheEnvironmentsThenTheProgramsOwn) {
    const char* before = std::getenv(FFB_MAPPING_NAME_VARIABLE);
    // Copied because setenv and unsetenv may make the pointer from getenv invalid.
    const std::string saved = before != nullptr ? before : "";
    // A name that was set comes before the environment's. An empty variable counts as none, so the
    // third and fourth cases give the same name.
    const struct {
        const char* set;
        const char* environment;  // none: not in the environment
        const char* name;
    } cases[] = {
        {"Set", "From the environment", "Set"},
        {nullptr, "From the environment", "From the environment"},
        {nullptr, "", "Kestrel Unit Demo"},
        {nullptr, nullptr, "Kestrel Unit Demo"},
    };
    for (const auto& c : cases) {
        ffb_SetMappingName(c.set);
        if (c.environment != nullptr)
            setenv(FFB_MAPPING_NAME_VARIABLE, c.environment, 1);
        else
            unsetenv(FFB_MAPPING_NAME_VARIABLE);
        EXPECT_STREQ(ffb_MappingName(), c.name)
            << (c.set ? c.set : "-") << " " << (c.environment ? c.environment : "-");
    }
    // Restores the variable for later tests, and keeps one that was absent apart from one that was
    // empty.
    if (before != nullptr)
        setenv(FFB_MAPPING_NAME_VARIABLE, saved.c_str(), 1);
    else
        unsetenv(FFB_MAPPING_NAME_VARIABLE);
}

TEST_F(Ffb, AnExitWithoutTheShutdownStillRemovesTheBlock) {
    // The block runs in a child process that ends without calling ffb_Close. Exit code 3 shows
    // that the block did exist there; without this check a block that was never made would look
    // like one that was removed.
    EXPECT_EXIT(
        {
            ffb_Init();
            std::exit(ffb_Globals.shared.view != nullptr ? 3 : 4);
        },
        ::testing::ExitedWithCode(3), "");
    const int fd = shm_open(SystemName().c_str(), O_RDONLY, 0);
    EXPECT_LT(fd, 0);
    if (fd >= 0) close(fd);
    // Removes the name if the child left it behind, so that a failed run does not disturb later
    // ones. When the name is already gone, the call just fails.
    shm_unlink(SystemName().c_str());
}
