// The binding table as built and as the start-up sort leaves it.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "runtime/ascii.h"
#include "runtime/game/cmd_codes.h"
#include "runtime/game/input_bind.h"

namespace {

// Pins down the binding table in its two states: the defaults as key_ResetBindings lays them out,
// and the same table after key_SortBindings has moved bindings to the slot of their command code.
// The table is one global that tests sort and overwrite, so the fixture resets it on both sides of
// each test and no test inherits another's order. A test that needs the sorted state calls the
// sort itself; the others read the defaults in place.
class Bindings : public ::testing::Test {
protected:
    void SetUp() override { key_ResetBindings(); }
    void TearDown() override { key_ResetBindings(); }
};

}  // namespace

TEST_F(Bindings, TheDefaultsFillSlotsNoughtTo128AndTheRestIsZero) {
    EXPECT_STREQ(key_Bindings[0].name, "null");
    EXPECT_STREQ(key_Bindings[61].name, "attack_1");
    EXPECT_EQ(key_Bindings[61].command, 149);
    EXPECT_EQ(key_Bindings[61].key, 0x0D);
    EXPECT_EQ(key_Bindings[61].mouseButtons, 1);
    EXPECT_EQ(key_Bindings[61].joyButton, 1);
    EXPECT_STREQ(key_Bindings[128].name, "hudonoff");
    const KeyBinding zero{};
    // The comparison is of whole bindings, byte by byte, so a stray value in any field of an
    // unused slot fails. ASSERT stops at the first such slot.
    for (int32_t i = kKeyDefaultBindings; i < kKeyBindingSlots; ++i)
        ASSERT_EQ(std::memcmp(&key_Bindings[i], &zero, sizeof zero), 0) << i;
    // Named bindings are found by their names on the command line: no name twice.
    std::set<std::string> names;
    for (int32_t i = 0; i < kKeyDefaultBindings; ++i) {
        // Defaults may be nameless; without this skip the second empty name would count as a
        // duplicate.
        if (key_Bindings[i].name[0] == '\0') continue;
        // insert reports false when the name is already in the set, so the index printed is that
        // of the later duplicate.
        EXPECT_TRUE(names.insert(key_Bindings[i].name).second) << i;
    }
}

TEST_F(Bindings, TheSortPutsEveryCommandInTheSlotOfItsCode) {
    key_SortBindings();
    int32_t codes = 0;
    for (int32_t c = 0; c < kKeyBindingSlots; ++c) {
        bool used = false;
        // The whole table is searched, not just slot c, so a code whose binding ended in some
        // other slot still counts as used and then fails the check below. Zeroed slots read as
        // command 0.
        for (const KeyBinding& b : key_Bindings) used = used || key_CommandOf(b) == c;
        if (!used) continue;
        ++codes;
        EXPECT_EQ(key_CommandOf(key_Bindings[c]), c) << c;
    }
    // 129 bindings with 118 codes leave 11 that share a code with another and cannot sit in its
    // slot.
    EXPECT_EQ(codes, 118);  // the distinct codes of the 129 defaults
}

TEST_F(Bindings, SecondBindingsOfSharedCommandsEndInTheirFreeSlots) {
    key_SortBindings();
    const struct {
        int32_t slot;
        const char* name;
    } cases[] = {
        {50, "strafe_right_alt"}, {67, "Prone_alt"},     {68, "Crouch_alt"},    {69, "Stand_alt"},
        {79, "cycleweaponN"},     {81, "ScopeZeroInc"},  {83, "ScopeZero"},     {86, "alt_move_back"},
        {91, "strafe_left_alt"},  {95, "rudder_alt"},    {109, "move_forward"}, {152, "alt_move_forward"},
        {149, "attack_1"},        {211, "cycleweaponP"}, {212, "ScopeZeroDec"}, {171, "Prone"},
        {176, "useitem"},         {216, "MedicReq"},     {209, "medpack"},      {309, "wingman9"},
    };
    for (const auto& c : cases) EXPECT_STREQ(key_Bindings[c.slot].name, c.name) << c.slot;
    // The dispatcher finds command 152's flags in its slot.
    EXPECT_EQ(key_Bindings[152].flags, key_Bindings[109].flags);
    // 0xC05 includes 0x400, which holds the command back during the start delay, and 0x1, which
    // asks for a living player.
    EXPECT_EQ(key_Bindings[152].flags, 0xC05u);
}

// Bindings that share a code are the risk here: if they traded places on each run, the second sort
// would differ from the first.
TEST_F(Bindings, SortingTwiceChangesNothing) {
    key_SortBindings();
    // A copy of the whole array, not a reference, so the second sort cannot alter it and sizeof
    // covers all the slots.
    const auto once = key_Bindings;
    key_SortBindings();
    EXPECT_EQ(std::memcmp(once.data(), key_Bindings.data(), sizeof once), 0);
}

TEST_F(Bindings, CommandsAreReadAsSigned16BitAndCategoriesAsTheirLowByte) {
    KeyBinding b{};
    // 0x10000 + 152 is 0x10098; its low 16 bits are 0x98, which is 152 again. The category 0x1208
    // likewise keeps just 0x08.
    b.command = 0x10000 + 152;
    b.category = 0x1208;
    EXPECT_EQ(key_CommandOf(b), 152);
    EXPECT_EQ(key_CategoryOf(b), 8u);
    // All 16 low bits set read as -1, not 65535, since the sign bit of the short value is set.
    b.command = 0xFFFF;
    EXPECT_EQ(key_CommandOf(b), -1);
    // Read as 5, it comes after the binding of 5 in slot order and leaves it the slot.
    key_Bindings[700].command = 0x10000 + 5;
    key_Bindings[700].key = 0x41;
    key_SortBindings();
    EXPECT_STREQ(key_Bindings[5].name, "sky");
}

// The code names follow the binding table: each named code is the code of
// the binding of that name, and every binding with a name has its code named.
TEST_F(Bindings, EveryNamedCodeIsTheCodeOfTheBindingOfItsName) {
// The stringised name loses its first four characters, so CMD_SKY becomes the pair "SKY" and the
// value of CMD_SKY. A constant without the four-character CMD_ prefix would give a wrong name.
#define NAMED(code) \
    { &#code[4], code }
    const struct {
        const char* name;
        int32_t code;
    } named[] = {NAMED(CMD_NULL),          NAMED(CMD_COMMAND),        NAMED(CMD_PRINTSCREEN),
                 NAMED(CMD_EXIT),          NAMED(CMD_QUIT),           NAMED(CMD_SKY),
                 NAMED(CMD_SCOPE),         NAMED(CMD_NODES),          NAMED(CMD_HELP),
                 NAMED(CMD_FLIPMOUSE),     NAMED(CMD_RESTART),        NAMED(CMD_SHOWHUD),
                 NAMED(CMD_LIGHTS),        NAMED(CMD_MOUSESCALE),     NAMED(CMD_ESCAPE),
                 NAMED(CMD_HUDDETAIL),     NAMED(CMD_TRACERS),        NAMED(CMD_NEXTWAYPOINT),
                 NAMED(CMD_PAUSE),         NAMED(CMD_BINOCULARS),     NAMED(CMD_MAP_TOGGLE),
                 NAMED(CMD_OLDMESSAGES),   NAMED(CMD_SHOWFRIENDLY),   NAMED(CMD_OBJECTIVES),
                 NAMED(CMD_AUDIOEMOTE),    NAMED(CMD_PUNT),           NAMED(CMD_BOZO),
                 NAMED(CMD_VERBOSE),       NAMED(CMD_SAVESCORES),     NAMED(CMD_DUALCPU),
                 NAMED(CMD_NVG),           NAMED(CMD_PUNTCRC),        NAMED(CMD_PUNTLOG),
                 NAMED(CMD_SCOPESCALE),    NAMED(CMD_BRIEFING),       NAMED(CMD_STALK),
                 NAMED(CMD_TALK),          NAMED(CMD_PLAYERLIST_ALT), NAMED(CMD_NETDELAY),
                 NAMED(CMD_TALKRED),       NAMED(CMD_TALKBLUE),       NAMED(CMD_RESETGAMES),
                 NAMED(CMD_BAN),           NAMED(CMD_LASTGAME),       NAMED(CMD_LOCKGAME),
                 NAMED(CMD_REPEATCOMMAND), NAMED(CMD_HUDONOFF),       NAMED(CMD_LEANROLL_RIGHT),
                 NAMED(CMD_LEANROLL_LEFT), NAMED(CMD_ATTACK_1),       NAMED(CMD_ATTACK_2),
                 NAMED(CMD_MOVE_BACK),     NAMED(CMD_MOVE_FORWARD),   NAMED(CMD_MOVE_JUMP),
                 NAMED(CMD_LOOK_DOWN),     NAMED(CMD_LOOK_UP),        NAMED(CMD_STRAFE_LEFT),
                 NAMED(CMD_STRAFE_RIGHT),  NAMED(CMD_TURN_LEFT),      NAMED(CMD_TURN_RIGHT),
                 NAMED(CMD_TOGGLE_ITEM),   NAMED(CMD_LOOKPITCH),      NAMED(CMD_TURN_LEFT_ABS),
                 NAMED(CMD_CROUCH),        NAMED(CMD_PRONE),          NAMED(CMD_STAND),
                 NAMED(CMD_USEITEM),       NAMED(CMD_KNIFE),          NAMED(CMD_SECONDARY),
                 NAMED(CMD_PRIMARY),       NAMED(CMD_FLASHBANG),      NAMED(CMD_FRAGGRENADE),
                 NAMED(CMD_SMOKEGRENADE),  NAMED(CMD_ACCESSORY),      NAMED(CMD_DETONATOR),
                 NAMED(CMD_MEDPACK),       NAMED(CMD_MAGAZINE),       NAMED(CMD_CYCLEWEAPONN),
                 NAMED(CMD_SCOPEZERO),     NAMED(CMD_DOTSIZE),        NAMED(CMD_MEDICREQ),
                 NAMED(CMD_LOADOUT_MENU),  NAMED(CMD_AUTOTAKEDOWN),   NAMED(CMD_PITCH),
                 NAMED(CMD_RUDDER),        NAMED(CMD_COLLECTIVE),     NAMED(CMD_STRAFE),
                 NAMED(CMD_TEAMMATEMENU),  NAMED(CMD_WINGMAN1),       NAMED(CMD_WINGMAN2),
                 NAMED(CMD_WINGMAN3),      NAMED(CMD_WINGMAN4),       NAMED(CMD_WINGMAN5),
                 NAMED(CMD_WINGMAN6),      NAMED(CMD_WINGMAN7),       NAMED(CMD_WINGMAN8),
                 NAMED(CMD_WINGMAN9),      NAMED(CMD_WINGMAN0),       NAMED(CMD_RADARIN),
                 NAMED(CMD_RADAROUT),      NAMED(CMD_VIEW1ST),        NAMED(CMD_VIEWCOCKPIT),
                 NAMED(CMD_VIEWCHASE),     NAMED(CMD_CAMERALEFT),     NAMED(CMD_CAMERARIGHT),
                 NAMED(CMD_CAMERAUP),      NAMED(CMD_CAMERADOWN),     NAMED(CMD_CAMERAZOOMIN),
                 NAMED(CMD_CAMERAZOOMOUT), NAMED(CMD_CAMERARESTORE),  NAMED(CMD_SAVEGAME),
                 NAMED(CMD_SHOWSCORE),     NAMED(CMD_LAST_MOVE)};
#undef NAMED
    std::set<int32_t> codes;
    for (const auto& n : named) {
        const KeyBinding* found = nullptr;
        // The table is left unsorted here: the defaults fill the slots below kKeyDefaultBindings
        // only until the sort spreads them out.
        for (int32_t i = 0; i < kKeyDefaultBindings && found == nullptr; ++i) {
            // Case is ignored because the constants are in capitals while the table mixes cases,
            // as in "Prone" and "useitem".
            if (ascii_SameIgnoringCase(key_Bindings[i].name, n.name)) found = &key_Bindings[i];
        }
        // ASSERT, since the next line dereferences the pointer.
        ASSERT_NE(found, nullptr) << n.name;
        EXPECT_EQ(key_CommandOf(*found), n.code) << n.name;
        codes.insert(n.code);
    }
    // The opposite direction: a binding such as "strafe_right_alt" has no constant of its own
    // name, but its code must be among those collected above.
    for (int32_t i = 0; i < kKeyDefaultBindings; ++i) {
        if (key_Bindings[i].name[0] == '\0') continue;
        EXPECT_EQ(codes.count(key_CommandOf(key_Bindings[i])), 1u) << i;
    }
}
