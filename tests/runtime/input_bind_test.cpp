// The binding table as built and as the start-up sort leaves it.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "runtime/game/input_bind.h"

namespace {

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
    for (int32_t i = kKeyDefaultBindings; i < kKeyBindingSlots; ++i)
        ASSERT_EQ(std::memcmp(&key_Bindings[i], &zero, sizeof zero), 0) << i;
    // Named bindings are found by their names on the command line: no name twice.
    std::set<std::string> names;
    for (int32_t i = 0; i < kKeyDefaultBindings; ++i) {
        if (key_Bindings[i].name[0] == '\0') continue;
        EXPECT_TRUE(names.insert(key_Bindings[i].name).second) << i;
    }
}

TEST_F(Bindings, TheSortPutsEveryCommandInTheSlotOfItsCode) {
    key_SortBindings();
    int32_t codes = 0;
    for (int32_t c = 0; c < kKeyBindingSlots; ++c) {
        bool used = false;
        for (const KeyBinding& b : key_Bindings) used = used || key_CommandOf(b) == c;
        if (!used) continue;
        ++codes;
        EXPECT_EQ(key_CommandOf(key_Bindings[c]), c) << c;
    }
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
    EXPECT_EQ(key_Bindings[152].flags, 0xC05u);
}

TEST_F(Bindings, SortingTwiceChangesNothing) {
    key_SortBindings();
    const auto once = key_Bindings;
    key_SortBindings();
    EXPECT_EQ(std::memcmp(once.data(), key_Bindings.data(), sizeof once), 0);
}

TEST_F(Bindings, CommandsAreReadAsSigned16BitAndCategoriesAsTheirLowByte) {
    KeyBinding b{};
    b.command = 0x10000 + 152;
    b.category = 0x1208;
    EXPECT_EQ(key_CommandOf(b), 152);
    EXPECT_EQ(key_CategoryOf(b), 8u);
    b.command = 0xFFFF;
    EXPECT_EQ(key_CommandOf(b), -1);
    // Read as 5, it comes after the binding of 5 in slot order and leaves it the slot.
    key_Bindings[700].command = 0x10000 + 5;
    key_Bindings[700].key = 0x41;
    key_SortBindings();
    EXPECT_STREQ(key_Bindings[5].name, "sky");
}
