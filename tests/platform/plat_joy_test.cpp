/*
 * Drives the SDL joystick backend through its function table, with virtual sticks in place of
 * hardware, and checks its conversion helpers directly. A fixture test attaches sticks, enumerates
 * them into a shared list, creates a device from a listed instance identifier, acquires it, reads
 * it and releases it. The fixture opens the backend before each test and detaches the remaining
 * sticks before closing it. The effect tests need no device: they feed parameters to the
 * converters and compare the SDL structures that come out.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <string>
#include <vector>

#include "platform/joystick/plat_joy_sdl.h"
#include "testkit/sdl_inject.h"

namespace {

// One list serves both callbacks and outlives each test, so it has to be cleared before an
// enumeration whose count matters.
std::vector<PlatJoyInstance>& Listed() {
    static std::vector<PlatJoyInstance> l;
    return l;
}
// A nonzero return asks the enumeration to go on to the next stick; list_First returns 0 to end
// it.
int list_Add(const PlatJoyInstance* instance, void*) {
    Listed().push_back(*instance);
    return 1;
}
int list_First(const PlatJoyInstance* instance, void*) {
    Listed().push_back(*instance);
    return 0;
}

// The SDL backend opened over virtual sticks the test attaches.
class SdlJoy : public ::testing::Test {
protected:
    void SetUp() override {
        Listed().clear();
        // Set again for every test, because the background test turns it off and a failed
        // assertion there would skip the line that restores it.
        inject::AllowBackgroundSticks(true);
        ASSERT_EQ(in->open(), 0);
    }
    void TearDown() override {
        for (int s : sticks) inject::DetachStick(s);
        in->close();
        // Also shuts down the video subsystem if the background test ended before its own cleanup.
        SDL_Quit();
    }
    // Remembers the stick so that TearDown detaches it. A test that detaches a stick itself must
    // call Forget, or it would be detached twice.
    int Attach(const char* name, int axes, int buttons, int hats) {
        const int s = inject::AttachStick(name, axes, buttons, hats);
        EXPECT_GE(s, 0);
        if (s >= 0) sticks.push_back(s);
        return s;
    }
    void Forget(int stick) { std::erase(sticks, stick); }
    // The device of the only listed stick, acquired.
    PlatJoyDevice* OpenOnly() {
        // Starts from an empty list, so calling this in a loop counts just the sticks attached
        // now. The caller must release the device it gets.
        Listed().clear();
        in->enumDevices(list_Add, nullptr);
        EXPECT_EQ(Listed().size(), 1u);
        // The fatal ASSERT macros need a function returning void, so the failure is recorded above
        // and the early return protects the index below.
        if (Listed().size() != 1) return nullptr;
        PlatJoyDevice* d = in->createDevice(&Listed()[0].guidInstance);
        EXPECT_NE(d, nullptr);
        if (d != nullptr) {
            EXPECT_EQ(in->acquire(d), 0);
        }
        return d;
    }
    const PlatJoyBackend* in = plat_JoySdlBackend();
    std::vector<int> sticks;
};

}  // namespace

TEST_F(SdlJoy, TwoSticksOfOneKindHaveTheirOwnInstanceAndOneProduct) {
    Attach("Twin Stick", 2, 4, 0);
    Attach("Twin Stick", 2, 4, 0);
    in->enumDevices(list_Add, nullptr);
    ASSERT_EQ(Listed().size(), 2u);
    const PlatJoyInstance& a = Listed()[0];
    const PlatJoyInstance& b = Listed()[1];
    EXPECT_FALSE(plat_GuidEqual(a.guidInstance, b.guidInstance));
    EXPECT_TRUE(plat_GuidEqual(a.guidProduct, b.guidProduct));
    EXPECT_STREQ(a.name, "Twin Stick");
    EXPECT_STREQ(a.product, "Twin Stick");
    // The product identifier is SDL's own.
    const SDL_JoystickGUID sdl = SDL_JoystickGetDeviceGUID(0);
    // Device index 0 will do whichever stick SDL put first, since both have the same product
    // identifier.
    EXPECT_TRUE(plat_GuidEqual(a.guidProduct, plat_GuidFromBytes(sdl.data)));
    // Each instance opens its own device.
    PlatJoyDevice* da = in->createDevice(&a.guidInstance);
    PlatJoyDevice* db = in->createDevice(&b.guidInstance);
    ASSERT_NE(da, nullptr);
    ASSERT_NE(db, nullptr);
    EXPECT_NE(da, db);
    in->releaseDevice(da);
    in->releaseDevice(db);
    // The walk stops when the callback says so; an unknown instance opens nothing.
    Listed().clear();
    // Two sticks are still attached, so a list of one shows that the 0 from list_First ended the
    // walk.
    in->enumDevices(list_First, nullptr);
    EXPECT_EQ(Listed().size(), 1u);
    PlatGuid unknown = a.guidInstance;
    // The other fields still match a listed instance, so a lookup that ignored data1 would wrongly
    // find a device.
    unknown.data1 = 0x7FFFFFF0;
    EXPECT_EQ(in->createDevice(&unknown), nullptr);
}

TEST_F(SdlJoy, LongNamesAreCutTo259Characters) {
    const std::string longName(300, 'x');
    Attach(longName.c_str(), 2, 1, 0);
    in->enumDevices(list_Add, nullptr);
    ASSERT_EQ(Listed().size(), 1u);
    // Building the string from the array stops at the terminator, so this checks that the cut name
    // is terminated as well as its length.
    EXPECT_EQ(std::string(Listed()[0].name), longName.substr(0, 259));
}

TEST_F(SdlJoy, CapabilitiesFollowTheStick) {
    // The last case goes past the reading's limits: 200 buttons are reported as 128 and 6 hats as
    // 4, while 8 axes just fit.
    const struct { int axes, buttons, hats; } cases[] = {{2, 4, 0}, {6, 12, 1}, {8, 200, 6}};
    for (const auto& c : cases) {
        const int s = Attach("Stick", c.axes, c.buttons, c.hats);
        PlatJoyDevice* d = OpenOnly();
        ASSERT_NE(d, nullptr);
        PlatJoyCaps caps{};
        ASSERT_EQ(in->getCaps(d, &caps), 0);
        EXPECT_EQ(caps.attached, 1u);
        EXPECT_EQ(caps.forceFeedback, 0u);
        for (int i = 0; i < 8; ++i) EXPECT_EQ(caps.axisPresent[i], i < c.axes ? 1 : 0) << i;
        EXPECT_EQ(caps.hatCount, static_cast<uint32_t>(std::min(c.hats, 4)));
        EXPECT_EQ(caps.buttonCount, static_cast<uint32_t>(std::min(c.buttons, 128)));
        in->releaseDevice(d);
        // The stick has to be gone before the next round, because OpenOnly accepts exactly one.
        inject::DetachStick(s);
        Forget(s);
    }
}

TEST_F(SdlJoy, AReadingHasRawAxesHatsInDegreesAndButtons) {
    const int s = Attach("Stick", 6, 130, 2);
    PlatJoyDevice* d = OpenOnly();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(in->acquire(d), 1);  // already acquired
    inject::StickAxis(s, 0, -32768);
    inject::StickAxis(s, 1, 32767);
    inject::StickAxis(s, 2, 0);
    inject::StickAxis(s, 5, 7232);
    inject::StickButton(s, 0, true);
    inject::StickButton(s, 127, true);
    // Button 129 lies beyond the 128 a reading holds. Wrapped around it would land on 129 - 128 =
    // 1, which is why buttons[1] is checked to be 0.
    inject::StickButton(s, 129, true);
    inject::StickHat(s, 1, SDL_HAT_LEFTUP);
    ASSERT_EQ(in->poll(d), 0);
    PlatJoyReading r{};
    ASSERT_EQ(in->getState(d, &r), 0);
    // Raw values are SDL's plus 32768, so 7232 reads as 40000. Axes left alone read 32768, the
    // middle, and so do the last two, which this stick lacks.
    const int32_t axes[8] = {0, 65535, 32768, 32768, 32768, 40000, 32768, 32768};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(r.axis[i], axes[i]) << i;
    EXPECT_EQ(r.pov[0], PLATJOY_HAT_CENTRED);
    EXPECT_EQ(r.pov[1], 31500u);
    EXPECT_EQ(r.pov[2], PLATJOY_HAT_CENTRED);  // the stick has two
    EXPECT_EQ(r.buttons[0], 0x80);
    EXPECT_EQ(r.buttons[1], 0);
    EXPECT_EQ(r.buttons[127], 0x80);
    in->releaseDevice(d);
}

TEST_F(SdlJoy, HatPositionsInHundredthsOfADegree) {
    const struct {
        uint8_t hat;
        uint32_t pov;
    } cases[] = {
        {SDL_HAT_CENTERED, 0xFFFF},
        {SDL_HAT_UP, 0},
        {SDL_HAT_RIGHTUP, 4500},
        {SDL_HAT_RIGHT, 9000},
        {SDL_HAT_RIGHTDOWN, 13500},
        {SDL_HAT_DOWN, 18000},
        {SDL_HAT_LEFTDOWN, 22500},
        {SDL_HAT_LEFT, 27000},
        {SDL_HAT_LEFTUP, 31500},
        {SDL_HAT_UP | SDL_HAT_DOWN, 0xFFFF},
        {0xF0, 0xFFFF},
    };
    // Each step clockwise from up adds 4500. Opposite directions together, or bits that name no
    // direction such as 0xF0, count as centred.
    for (const auto& c : cases) EXPECT_EQ(platjoy_HatToPov(c.hat), c.pov) << int(c.hat);
    EXPECT_EQ(platjoy_AxisToRaw(-32768), 0);
    EXPECT_EQ(platjoy_AxisToRaw(0), 32768);
    EXPECT_EQ(platjoy_AxisToRaw(32767), 65535);
}

TEST_F(SdlJoy, AnUnpluggedStickRefusesToBeReadOrAcquired) {
    const int s = Attach("Stick", 2, 2, 0);
    PlatJoyDevice* d = OpenOnly();
    ASSERT_NE(d, nullptr);
    inject::DetachStick(s);
    Forget(s);
    PlatJoyReading r{};
    EXPECT_NE(in->poll(d), 0);
    EXPECT_NE(in->getState(d, &r), 0);
    // Acquiring a device that is already held returns 1, so the hold is dropped first to make the
    // next call a fresh attempt.
    in->unacquire(d);
    EXPECT_EQ(in->acquire(d), -1);
    PlatJoyCaps caps{};
    // Capabilities can still be asked for after the stick is gone; the call succeeds and reports
    // the loss in attached.
    ASSERT_EQ(in->getCaps(d, &caps), 0);
    EXPECT_EQ(caps.attached, 0u);
    in->releaseDevice(d);
}

TEST_F(SdlJoy, InTheBackgroundTheStickIsNotOurs) {
    // Video without a focused window: SDL's rule for joystick input.
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0);
    // SDL ignores joystick input when the program has windows but none has keyboard focus. A
    // hidden window brings that about without depending on the desktop.
    SDL_Window* w = SDL_CreateWindow("bg", 0, 0, 64, 64, SDL_WINDOW_HIDDEN);
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(SDL_GetKeyboardFocus(), nullptr);
    Attach("Stick", 2, 2, 0);
    inject::AllowBackgroundSticks(false);
    in->enumDevices(list_Add, nullptr);
    ASSERT_EQ(Listed().size(), 1u);
    PlatJoyDevice* d = in->createDevice(&Listed()[0].guidInstance);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(in->acquire(d), -1);
    PlatJoyReading r{};
    EXPECT_NE(in->getState(d, &r), 0);
    inject::AllowBackgroundSticks(true);
    // The same device can be acquired once background input is allowed; it need not be created
    // again after a refusal.
    EXPECT_EQ(in->acquire(d), 0);
    in->releaseDevice(d);
    SDL_DestroyWindow(w);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

TEST_F(SdlJoy, AStickWithoutForceFeedbackMakesNoEffects) {
    Attach("Stick", 2, 2, 0);
    PlatJoyDevice* d = OpenOnly();
    ASSERT_NE(d, nullptr);
    const PlatJoyEffectParams p{};
    for (PlatJoyEffectType t :
         {PlatJoyEffectType::Constant, PlatJoyEffectType::Square, PlatJoyEffectType::Sine}) {
        // Null is the answer for every effect type, so a caller has to check for it before using
        // an effect.
        EXPECT_EQ(in->createEffect(d, t, &p), nullptr);
    }
    in->setAutocenter(d, 1);  // nothing to centre
    in->unacquire(d);
    in->releaseDevice(d);
}

TEST(SdlJoyEffect, SquareWavesPlayAsTheClosestShapeTheDeviceOffers) {
    // Sine is preferred to triangle when both are offered, and 0 means that neither is.
    EXPECT_EQ(platjoy_SquareShape(SDL_HAPTIC_SINE | SDL_HAPTIC_TRIANGLE), SDL_HAPTIC_SINE);
    EXPECT_EQ(platjoy_SquareShape(SDL_HAPTIC_TRIANGLE), SDL_HAPTIC_TRIANGLE);
    EXPECT_EQ(platjoy_SquareShape(SDL_HAPTIC_CONSTANT), 0);
    EXPECT_EQ(platjoy_SdlType(PlatJoyEffectType::Square, SDL_HAPTIC_SINE), SDL_HAPTIC_SINE);
    EXPECT_EQ(platjoy_SdlType(PlatJoyEffectType::Constant, SDL_HAPTIC_SINE), 0);
    EXPECT_EQ(platjoy_SdlType(PlatJoyEffectType::Constant, SDL_HAPTIC_CONSTANT), SDL_HAPTIC_CONSTANT);
    // Only square waves have a substitute. A sine or constant effect needs its own bit in the
    // device's features, or the result is 0.
    EXPECT_EQ(platjoy_SdlType(PlatJoyEffectType::Sine, SDL_HAPTIC_TRIANGLE), 0);
}

TEST(SdlJoyEffect, AJoltBecomesAConstantForceInSdlUnits) {
    PlatJoyEffectParams p{};
    p.duration = 50000;
    p.direction[0] = 0;
    p.direction[1] = 800 << 16;
    p.magnitude = 10000;
    p.hasEnvelope = 1;
    // In order: attack level, attack time, fade level, fade time. Levels run to 10000 and times
    // are in microseconds, so level 5000 becomes 5000 * 32767 / 10000 = 16383 and 100000 becomes
    // 100 ms.
    p.envelope = PlatJoyEnvelope{5000, 1500, 0, 100000};
    SDL_HapticEffect e;
    platjoy_ToSdlEffect(SDL_HAPTIC_CONSTANT, p, &e);
    EXPECT_EQ(e.type, SDL_HAPTIC_CONSTANT);
    EXPECT_EQ(e.constant.direction.type, SDL_HAPTIC_CARTESIAN);
    EXPECT_EQ(e.constant.direction.dir[0], 0);
    EXPECT_EQ(e.constant.direction.dir[1], 800 << 16);
    EXPECT_EQ(e.constant.length, 50u);
    EXPECT_EQ(e.constant.level, 32767);
    EXPECT_EQ(e.constant.attack_level, 16383);
    EXPECT_EQ(e.constant.attack_length, 2);  // 1.5 ms, rounded up
    EXPECT_EQ(e.constant.fade_length, 100);
    EXPECT_EQ(e.constant.fade_level, 0);
    // Without an envelope the envelope fields are zero; forces keep their sign.
    p.hasEnvelope = 0;
    // Twice full strength is held to -10000 before scaling, which gives -32767.
    p.magnitude = -20000;
    p.duration = PLATJOY_INFINITE;
    // The same structure is filled again, so zeros in the envelope fields show that the earlier
    // values do not linger.
    platjoy_ToSdlEffect(SDL_HAPTIC_CONSTANT, p, &e);
    EXPECT_EQ(e.constant.level, -32767);
    EXPECT_EQ(e.constant.length, SDL_HAPTIC_INFINITY);
    EXPECT_EQ(e.constant.attack_level, 0);
    EXPECT_EQ(e.constant.fade_length, 0);
}

TEST(SdlJoyEffect, AShakeBecomesAPeriodicEffectInSdlUnits) {
    PlatJoyEffectParams p{};
    p.duration = 0xFFFFFFFE;  // long, but not endless
    // In order: magnitude, offset, phase, period. The phase is 450 degrees in hundredths, and one
    // full turn of 36000 is taken off to leave 9000.
    p.periodic = PlatJoyPeriodic{5000, -10000, 36000 + 9000, 50000};
    p.hasEnvelope = 1;
    p.envelope = PlatJoyEnvelope{5000, 0, 20000, 100000000};
    SDL_HapticEffect e;
    platjoy_ToSdlEffect(SDL_HAPTIC_SINE, p, &e);
    EXPECT_EQ(e.type, SDL_HAPTIC_SINE);
    // 4294967.294 ms rounds up. Adding 999 in 32 bits before dividing would wrap around and give
    // 0.
    EXPECT_EQ(e.periodic.length, 4294968u);
    EXPECT_EQ(e.periodic.period, 50);
    EXPECT_EQ(e.periodic.magnitude, 16383);
    EXPECT_EQ(e.periodic.offset, -32767);
    EXPECT_EQ(e.periodic.phase, 9000);
    EXPECT_EQ(e.periodic.attack_level, 16383);
    EXPECT_EQ(e.periodic.fade_level, 32767);    // levels past full are full
    // 100000000 microseconds are 100000 ms, more than SDL's 16-bit field holds, so the time stops
    // at 65535.
    EXPECT_EQ(e.periodic.fade_length, 0xFFFF);  // as long as SDL can say
}

TEST(SdlJoyEffect, ASetChangesOnlyWhatItsFlagsName) {
    PlatJoyEffectParams current{};
    current.duration = 1;
    current.direction[0] = 5;
    current.magnitude = 7;
    current.periodic.period = 50000;
    PlatJoyEffectParams next{};
    next.duration = 100000;
    next.direction[0] = 9;
    next.hasEnvelope = 1;
    next.envelope.fadeTime = 3;
    next.magnitude = 10000;
    // Every field of next differs from current, so anything copied without its flag would show in
    // the checks below.
    plat_JoyMergeParams(&current, &next, PLATJOY_SET_DURATION | PLATJOY_SET_ENVELOPE);
    EXPECT_EQ(current.duration, 100000u);
    EXPECT_EQ(current.direction[0], 5);
    EXPECT_EQ(current.envelope.fadeTime, 3u);
    EXPECT_EQ(current.magnitude, 7);
    plat_JoyMergeParams(&current, &next,
                        PLATJOY_SET_DIRECTION | PLATJOY_SET_TYPESPECIFIC | PLATJOY_SET_START);
    EXPECT_EQ(current.direction[0], 9);
    EXPECT_EQ(current.magnitude, 10000);
    // The type-specific flag covers the magnitude and the periodic part together. next leaves its
    // period at 0, and that zero replaces 50000 instead of being taken as unset.
    EXPECT_EQ(current.periodic.period, 0u);
}
