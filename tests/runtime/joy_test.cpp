/*
 * Checks how raw controller readings become the bits and axis values of the global JoyState, and
 * how devices are listed, selected and given back. The first tests call the conversion helpers
 * directly, without a device, and clear JoyState before they write to it. The later ones set up
 * fake devices and then call Open, because joy_Init builds the list and picks the device at that
 * moment. From there a test edits the fake's reading, calls joy_Poll and looks at JoyState.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "joy_support.h"

namespace {

// Bit 37, for example, is bit 5 of word 1. There is no range check, so the argument must stay
// below 160, the end of the button words.
bool StateBit(uint32_t bit) { return (JoyState.buttons[bit >> 5] >> (bit & 31)) & 1; }

// The four direction bits of a hat as "u", "d", "l", "r" in that order.
std::string HatBits(uint32_t first) {
    std::string s;
    if (StateBit(first + 0)) s += "u";
    if (StateBit(first + 1)) s += "d";
    if (StateBit(first + 2)) s += "l";
    if (StateBit(first + 3)) s += "r";
    return s;
}

}  // namespace

// The dead zone reaches 2048 to either side of 32768, edges included. Beyond it the distance from
// the edge is scaled and rounded: 40000 lies 5184 past 34816 and gives 173. One step outside, at
// 30719 or 34817, the result still rounds to 0. Nothing is clamped, so raw values far outside 16
// bits give results far beyond 1023.
TEST(JoyAxis, DeadZoneAndScale) {
    const struct {
        int32_t raw, scaled;
    } cases[] = {
        {32768, 0},         {30720, 0},
        {34816, 0},         {30719, 0},
        {34817, 0},         {0, -1023},
        {65535, 1023},      {40000, 173},
        {25536, -173},      {28000, -91},
        {1, -1023},         {65536, 1023},
        {-1000000, -34317}, {0x7FFFFFFF, 71498617},
    };
    for (const auto& c : cases) EXPECT_EQ(joy_ScaleAxis(c.raw), c.scaled) << c.raw;
    // Stored as the low 16 bits by the poll: raw 0 reads 0xFC01.
    EXPECT_EQ(joy_ScaleAxis(0) & 0xFFFF, 0xFC01);
}

// Values are hundredths of a degree clockwise from up, so 9000 is right. Up wraps around zero,
// from 33801 to 2200. Diagonals span 4600 values, such as 2201 to 6800, except down-right, which
// ends at 15000. A low word of 0xFFFF means centred, while 0xFFFE counts as a large angle and
// lands in the up sector.
TEST(JoyHat, EverySectorAndItsBoundaries) {
    const struct {
        uint32_t value;
        const char* bits;
    } cases[] = {
        {0, "u"},     {2200, "u"},  {2201, "ur"},  {4500, "ur"},     {6800, "ur"},  {6801, "r"},
        {9000, "r"},  {11200, "r"}, {11201, "dr"}, {13500, "dr"},    {15000, "dr"}, {15001, "d"},
        {18000, "d"}, {20200, "d"}, {20201, "dl"}, {22500, "dl"},    {24800, "dl"}, {24801, "l"},
        {27000, "l"}, {29200, "l"}, {29201, "ul"}, {31500, "ul"},    {33800, "ul"}, {33801, "u"},
        {35000, "u"}, {35999, "u"}, {0xFFFF, ""},  {0xFFFFFFFF, ""}, {0x1FFFF, ""}, {0xFFFE, "u"},
    };
    for (const auto& c : cases) {
        for (uint32_t k = 0; k < 4; ++k) {
            joy_ClearInput();
            // The neighbours' bits are set and must stay as they are.
            for (uint32_t b = 124; b < 148; ++b) joy_SetBit(b);
            const uint32_t first = JOY_HAT_BITS + 4 * k;
            // The tested hat's own four bits start out set as well, so the conversion must also
            // clear the directions not pointed at. With 9000 on hat 1, bits 132 to 134 go and 135
            // stays.
            joy_PovToBits(c.value, first);
            EXPECT_EQ(HatBits(first), c.bits) << c.value << " hat " << k;
            for (uint32_t b = 124; b < 148; ++b) {
                if (b < first || b >= first + 4) {
                    EXPECT_TRUE(StateBit(b)) << b;
                }
            }
        }
    }
}

TEST(JoyBits, SetAndClearStayInsideTheState) {
    joy_ClearInput();
    joy_SetBit(0);
    joy_SetBit(37);
    joy_SetBit(159);
    EXPECT_EQ(JoyState.buttons[0], 1u);
    EXPECT_EQ(JoyState.buttons[1], 1u << 5);
    EXPECT_EQ(JoyState.buttons[4], 0x80000000u);
    joy_ClearBit(37);
    EXPECT_EQ(JoyState.buttons[1], 0u);
    // Past the 160 bits nothing is written, not even the latch behind them.
    joy_SetBit(160);
    joy_SetBit(191);
    joy_SetBit(0xFFFFFFFF);
    // This hat straddles the end of the state: up and down are bits 158 and 159, while left and
    // right would be 160 and 161 and are dropped.
    joy_PovToBits(0, 158);
    // Here first + 2 wraps round to 0, so clearing "left" could wipe bit 0. The check of
    // buttons[0] below guards against that.
    joy_PovToBits(0, 0xFFFFFFFE);
    for (uint32_t w : JoyState.latch) EXPECT_EQ(w, 0u);
    EXPECT_EQ(JoyState.buttons[0], 1u);
    EXPECT_EQ(JoyState.buttons[4], 0x40000000u);  // bit 158 up, bit 159 (down) cleared
}

using Joy = FakeJoystickTest;

TEST_F(Joy, NoDeviceGivesAClearedState) {
    Open();
    EXPECT_EQ(joy_Globals.selected, nullptr);
    EXPECT_EQ(joy_Globals.deviceCount, 0);
    // The fill makes leftovers visible: the zeros compared below, latches included, must have been
    // written by this poll.
    std::memset(&JoyState, 0x5A, sizeof(JoyState));
    joy_Poll();
    const JoyStateBlock zero{};
    EXPECT_EQ(std::memcmp(&JoyState, &zero, sizeof(zero)), 0);
    EXPECT_EQ(JoyInfo.caps[JOYCAP_PRESENT], 0);
    EXPECT_EQ(JoyInfo.name[0], '\0');
}

TEST_F(Joy, AnInputSystemThatCannotOpenListsNothing) {
    joyfake_AddDevice("Stick");
    // Open asserts that joy_Init returns 0, so an input system that fails to open means a start
    // without a joystick, not an error.
    joyfake_State.openResult = -1;
    Open();
    EXPECT_EQ(joy_Globals.input, nullptr);
    EXPECT_EQ(joy_Globals.deviceHead, nullptr);
    EXPECT_EQ(joy_Globals.selected, nullptr);
    joy_Poll();
    EXPECT_EQ(JoyState.axis[0], 0);
}

TEST_F(Joy, TheFirstPresentDeviceInListOrderIsSelected) {
    JoyFakeDevice* gone = joyfake_AddDevice("Unplugged");
    gone->caps.attached = 0;
    JoyFakeDevice* broken = joyfake_AddDevice("No Caps");
    broken->failCaps = 1;
    JoyFakeDevice* noCreate = joyfake_AddDevice("Refused");
    noCreate->failCreate = 1;
    JoyFakeDevice* first = joyfake_AddDevice("First Stick");
    first->caps.axisPresent[PLATJOY_SLIDER0] = 1;
    first->caps.axisPresent[PLATJOY_RZ] = 1;
    first->caps.hatCount = 2;
    first->caps.forceFeedback = 1;
    std::snprintf(first->instance.product, sizeof(first->instance.product), "First Product");
    joyfake_AddDevice("Second Stick");
    Open();

    // The refused device is not listed; the two that answer no capabilities,
    // or report themselves unplugged, are listed without the present bit.
    ASSERT_EQ(joy_Globals.deviceCount, 4);
    const char* names[] = {"Unplugged", "No Caps", "First Stick", "Second Stick"};
    const uint32_t flags[] = {0, 0, 0x01 | 0x02 | 0x04 | 0x08 | 0x10 | 0x80, 0x01};
    int i = 0;
    for (JoyDevice* d = joy_Globals.deviceHead; d != nullptr; d = d->next, ++i) {
        EXPECT_STREQ(d->name, names[i]);
        EXPECT_EQ(d->flags, flags[i]) << names[i];
        EXPECT_EQ(d->kind, JOY_KIND_INPUT);
        EXPECT_EQ(d->winmmId, -1);
        EXPECT_EQ(d->prev == nullptr, i == 0);
    }
    EXPECT_EQ(joy_Globals.deviceTail->next, nullptr);
    EXPECT_STREQ(joy_Globals.deviceTail->name, "Second Stick");

    ASSERT_NE(joy_Globals.selected, nullptr);
    EXPECT_STREQ(joy_Globals.selected->name, "First Stick");
    EXPECT_STREQ(JoyInfo.name, "First Stick");
    EXPECT_STREQ(JoyInfo.product, "First Product");
    // Each byte matches the flag bit of the same index: this device's flags add up to 0x9F, which
    // has bits 0 to 4 and bit 7 set.
    const uint8_t caps[JOYCAP_COUNT] = {1, 1, 1, 1, 1, 0, 0, 1};
    EXPECT_EQ(std::memcmp(JoyInfo.caps, caps, sizeof(caps)), 0);
    EXPECT_TRUE(plat_GuidEqual(JoyInfo.guidInstance, first->instance.guidInstance));
    EXPECT_TRUE(plat_GuidEqual(JoyInfo.guidProduct, first->instance.guidProduct));
    EXPECT_EQ(joy_FindDevice(&first->instance.guidInstance), joy_Globals.selected);
    EXPECT_EQ(joy_Globals.mode, 3u);
    joy_SetMode(63);
    EXPECT_EQ(joy_Globals.mode, 63u);
}

TEST_F(Joy, LongNamesAreCutInTheSummaryOnly) {
    const std::string longName(100, 'n');
    const std::string longProduct(80, 'p');
    JoyFakeDevice* d = joyfake_AddDevice(longName.c_str());
    std::snprintf(d->instance.product, sizeof(d->instance.product), "%s", longProduct.c_str());
    Open();
    EXPECT_EQ(std::string(joy_Globals.selected->name), longName);
    EXPECT_EQ(std::string(joy_Globals.selected->product), longProduct);
    // The device record keeps the full 100 and 80 characters, while the summary holds 63 and must
    // still be terminated for this comparison to work.
    EXPECT_EQ(std::string(JoyInfo.name), longName.substr(0, 63));
    EXPECT_EQ(std::string(JoyInfo.product), longProduct.substr(0, 63));
}

TEST_F(Joy, PollReadsButtonsHatsAndAxes) {
    JoyFakeDevice* d = joyfake_AddDevice("Stick");
    d->caps.hatCount = 3;
    d->caps.buttonCount = 128;
    Open();
    PlatJoyReading& r = d->reading;
    r.buttons[0] = 0x80;
    r.buttons[1] = 0x7F;  // only the top bit counts
    r.buttons[31] = 0xFF;
    r.buttons[127] = 0x80;
    r.pov[0] = 9000;
    r.pov[1] = 0xFFFF;
    r.pov[2] = 22500;
    r.pov[3] = 0;  // its flag is clear: the bits stay
    const int32_t raw[8] = {0, 65535, 40000, 32768, 30720, 34817, 0x8000, 0x17FFF};
    const PlatJoyAxis slots[8] = {PLATJOY_X,  PLATJOY_Y,  PLATJOY_SLIDER0, PLATJOY_RZ,
                                  PLATJOY_RX, PLATJOY_RY, PLATJOY_Z,       PLATJOY_SLIDER1};
    for (int i = 0; i < 8; ++i) r.axis[slots[i]] = raw[i];
    joy_SetBit(JOY_HAT_BITS + 12);
    joy_Poll();

    EXPECT_EQ(JoyState.buttons[0], 0x80000001u);
    EXPECT_EQ(JoyState.buttons[1], 0u);
    EXPECT_EQ(JoyState.buttons[2], 0u);
    EXPECT_EQ(JoyState.buttons[3], 0x80000000u);
    EXPECT_EQ(HatBits(JOY_HAT_BITS), "r");
    EXPECT_EQ(HatBits(JOY_HAT_BITS + 4), "");
    EXPECT_EQ(HatBits(JOY_HAT_BITS + 8), "dl");
    EXPECT_EQ(HatBits(JOY_HAT_BITS + 12), "u");
    // The first six slots hold scaled values, and X shows that the low 16 bits are kept unsigned.
    // The last two skip the scaling and are sign-extended from the low 16 bits: 0x8000 gives
    // -32768 and 0x17FFF gives 32767.
    const int32_t axis[8] = {0xFC01, 1023, 173, 0, 0, 0, -32768, 32767};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(JoyState.axis[i], axis[i]) << i;
}

TEST_F(Joy, ALatchLastsWhileItsButtonIsDown) {
    JoyFakeDevice* d = joyfake_AddDevice("Stick");
    d->caps.hatCount = 1;
    Open();
    d->reading.buttons[3] = 0x80;
    d->reading.pov[0] = 0;
    joy_Poll();
    // The consumer acts on the press and on the hat, and latches both; a
    // latch set for a button that is up goes at the next poll.
    JoyState.latch[0] |= 1u << 3 | 1u << 4;
    JoyState.latch[4] |= 1u;  // hat 0 up
    // A poll keeps a latch bit where the button bit is set too: latch 0x18 against buttons 0x08
    // leaves 0x08. Repeated polls show that holding the button does not wear the latch out.
    for (int i = 0; i < 3; ++i) {
        joy_Poll();
        EXPECT_EQ(JoyState.latch[0], 1u << 3);
        EXPECT_EQ(JoyState.latch[4], 1u);
    }
    d->reading.buttons[3] = 0;
    joy_Poll();
    EXPECT_EQ(JoyState.latch[0], 0u);
    EXPECT_EQ(JoyState.latch[4], 1u);
    d->reading.pov[0] = 0xFFFF;
    joy_Poll();
    EXPECT_EQ(JoyState.latch[4], 0u);
    // Pressed again: no latch until the consumer sets one.
    d->reading.buttons[3] = 0x80;
    joy_Poll();
    EXPECT_EQ(JoyState.buttons[0], 1u << 3);
    EXPECT_EQ(JoyState.latch[0], 0u);
}

TEST_F(Joy, AFailedReadReportsTheStickCentred) {
    JoyFakeDevice* d = joyfake_AddDevice("Stick");
    d->caps.hatCount = 1;
    Open();
    const struct {
        int JoyFakeDevice::*fail;
        const char* step;
    } cases[] = {{&JoyFakeDevice::failAcquire, "acquire"},
                 {&JoyFakeDevice::failPoll, "poll"},
                 {&JoyFakeDevice::failState, "state"}};
    for (const auto& c : cases) {
        // Full deflection and pressed buttons first...
        for (int32_t& a : d->reading.axis) a = 0;
        d->reading.buttons[0] = 0x80;
        d->reading.pov[0] = 27000;
        // With the flags cleared first, each round fails in a single step. The good poll that
        // follows also shows that the device recovers from the failure of the round before.
        d->failAcquire = d->failPoll = d->failState = 0;
        joy_Poll();
        EXPECT_EQ(JoyState.axis[0], 0xFC01);
        EXPECT_EQ(JoyState.buttons[0], 1u);
        // ...then the read fails: the vehicle must not steer on its own.
        d->*c.fail = 1;
        joy_Poll();
        EXPECT_TRUE(joy_Globals.selected->flags & JOY_PRESENT) << c.step;
        // Zero is the centre of a scaled axis. Converting a zeroed reading would not do instead:
        // raw 0 gives 0xFC01, full deflection, and a hat value of 0 means up.
        for (int i = 0; i < 6; ++i) EXPECT_EQ(JoyState.axis[i], 0) << c.step << " axis " << i;
        EXPECT_EQ(JoyState.buttons[0], 0u) << c.step;
        EXPECT_EQ(HatBits(JOY_HAT_BITS), "") << c.step;
    }
}

TEST_F(Joy, ReleaseGivesBackEveryDeviceAndInitStartsAfresh) {
    JoyFakeDevice* a = joyfake_AddDevice("A");
    JoyFakeDevice* b = joyfake_AddDevice("B");
    Open();
    joy_Poll();
    EXPECT_EQ(a->acquired, 1);
    EXPECT_EQ(a->live, 1);
    EXPECT_EQ(b->live, 1);
    EXPECT_EQ(joyfake_State.openCount, 1);
    // A second start-up lists the devices again, once each.
    Open();
    // joy_Init has now run twice with no joy_Release between, so the second run must give back
    // what the first one opened, or these counts would grow.
    EXPECT_EQ(joyfake_State.openCount, 1);
    EXPECT_EQ(joy_Globals.deviceCount, 2);
    EXPECT_EQ(a->live, 1);
    joy_Release();
    EXPECT_EQ(a->live, 0);
    EXPECT_EQ(b->live, 0);
    EXPECT_EQ(a->acquired, 0);
    EXPECT_EQ(joyfake_State.openCount, 0);
    EXPECT_EQ(joy_Globals.deviceHead, nullptr);
    EXPECT_EQ(joy_Globals.deviceTail, nullptr);
    EXPECT_EQ(joy_Globals.deviceCount, 0);
    EXPECT_EQ(joy_Globals.selected, nullptr);
    EXPECT_EQ(joy_Globals.lastDevice, nullptr);
    EXPECT_EQ(JoyInfo.caps[JOYCAP_PRESENT], 0);
    joy_Poll();
    EXPECT_EQ(JoyState.buttons[0], 0u);
}

TEST_F(Joy, OnlyInputSystemDevicesCanBeAdded) {
    JoyFakeDevice* d = joyfake_AddDevice("Stick");
    Open();
    const int before = joy_Globals.deviceCount;
    // A refusal returns null and leaves the count alone. The second call has the accepted kind and
    // a product identifier, but null in the argument before it.
    EXPECT_EQ(joy_AddDevice(JOY_KIND_MULTIMEDIA, "#1", "#1", nullptr, nullptr, 0), nullptr);
    EXPECT_EQ(joy_AddDevice(JOY_KIND_INPUT, "x", "x", nullptr, &d->instance.guidProduct, -1), nullptr);
    EXPECT_EQ(joy_Globals.deviceCount, before);
}
