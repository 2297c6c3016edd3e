/*
 * Checks the character attribute table from definition text to query answers. The load helper
 * parses a text and hands it to charattr_LoadConfig, which fills the global charattr_Table; the
 * tests then read slots directly or go through the query calls, which also heed the switches in
 * charattr_Off. Character n sits in slot n - 1, so character 3 of kPinned is charattr_Table[2].
 * Table and switches are process globals, so the fixture resets the combat state on both sides of
 * a test.
 */
#include "combat/charattr.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "child_answers.h"
#include "combat/check.h"
#include "combat/combat.h"
#include "runtime/crc32.h"
#include "runtime/errlog.h"
#include "runtime/file.h"
#include "runtime/labelcfg.h"
#include "testkit/heaps.h"
#include "testkit/scratch.h"

namespace {

class CharAttrTest : public ::testing::Test {
protected:
    void SetUp() override {
        heaps = std::make_unique<GlobalHeaps>();
        // A fatal failure here makes gtest skip the test body, so no test runs without its heaps.
        ASSERT_TRUE(heaps->ok);
        folder = std::make_unique<ScratchFolder>("charattr");
        file_ResetHandles();
        combat_Reset();
    }
    void TearDown() override {
        combat_Reset();
        // The missing-file test turns the log on; left on, it would carry over into later tests of
        // this process.
        errlog_On = 0;
        file_ResetHandles();
        folder.reset();
        heaps.reset();
    }
    // Parses the text and fills the table from it. The config is freed before returning, so tests
    // see just what the loader kept. A failed ASSERT leaves only this helper: the calling test
    // goes on with the table as it was.
    static void load(const std::string& text) {
        LabelConfig config{};
        ASSERT_EQ(config_LoadMemory(text.data(), static_cast<uint32_t>(text.size()), "charattr.def", &config), 1);
        EXPECT_EQ(charattr_LoadConfig(&config), 1);
        config_Free(&config);
    }
    static std::vector<int32_t> loaded() {
        std::vector<int32_t> characters;
        for (const CharAttr& r : charattr_Table)
            if (r.inUse) characters.push_back(r.character);
        return characters;
    }
    std::unique_ptr<GlobalHeaps> heaps;
    std::unique_ptr<ScratchFolder> folder;
};

// Character 3 of kPinned with every field set; the keys out of file order.
const char kPinned[] =
    "[CHARACTER1]\r\nSTEALTH = 1\r\n[CHARACTER2]\r\n"
    "[CHARACTER3]\r\nRUN_MODIFIER = 2\r\nATTRIBUTES = Medic, AutoLob\r\nSCOPE_MUTE = -2.0\r\n"
    "ARCTIC_CAMMO = -1\r\nSTEALTH = .5\r\nHPBONUS = 2\r\nRECOIL_MUTE = 0.25\r\nRELOAD_MUTE = 1.0\r\n"
    "JUNGLE_CAMMO = 5304\r\n";

TEST_F(CharAttrTest, LoadStopsAtTheFirstMissingLabel) {
    struct Case {
        const char* text;
        std::vector<int32_t> characters;
    };
    // A gap ends the load: with 1, 2 and 4 given, 3 is missing and 4 is not read. Without
    // CHARACTER1 nothing loads, text after the bracket does no harm, and of eleven labels in a row
    // ten are kept.
    const Case cases[] = {
        {"[CHARACTER1]\r\n[CHARACTER2]\r\n[CHARACTER4]\r\n", {1, 2}},
        {"[CHARACTER2]\r\nSTEALTH = 1\r\n", {}},
        {"[CHARACTER1] Rook\r\n", {1}},
        {"[CHARACTER1]\r\n[CHARACTER2]\r\n[CHARACTER3]\r\n[CHARACTER4]\r\n[CHARACTER5]\r\n[CHARACTER6]\r\n"
         "[CHARACTER7]\r\n[CHARACTER8]\r\n[CHARACTER9]\r\n[CHARACTER10]\r\n[CHARACTER11]\r\n",
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
    };
    for (const Case& c : cases) {
        // The cases share one table, so the empty list after {1, 2} also shows that a load clears
        // the records of the one before.
        load(c.text);
        EXPECT_EQ(loaded(), c.characters) << c.text;
    }
}

TEST_F(CharAttrTest, ValuesAndAttributeNamesAreRead) {
    load(kPinned);
    const CharAttr& r = charattr_Table[2];
    EXPECT_EQ(r.inUse, 1);
    EXPECT_EQ(r.character, 3);
    EXPECT_FLOAT_EQ(r.stealth, 0.5f);
    EXPECT_FLOAT_EQ(r.hpBonus, 2.0f);
    EXPECT_FLOAT_EQ(r.recoilMute, 0.25f);
    EXPECT_FLOAT_EQ(r.reloadMute, 1.0f);
    EXPECT_FLOAT_EQ(r.scopeMute, -2.0f);
    EXPECT_EQ(r.attributes, 0x18u);
    EXPECT_EQ(r.jungleCammo, 5304);
    EXPECT_EQ(r.arcticCammo, -1);
    EXPECT_EQ(r.runModifier, 2);
    EXPECT_EQ(r.desertCammo, 0);  // missing keys leave 0

    struct Case {
        const char* list;
        uint32_t bits;
    };
    // Commas and blanks both separate names, case does not matter, and unknown words such as
    // Sniper or 7 add no bit. Medic is 0x8 and AutoLob 0x10, together 0x18. An overlong word that
    // merely begins with AutoScope does not count as AutoScope.
    const Case lists[] = {
        {"Medic, AutoLob", 0x18},
        {"AutoScope SpreadBonus KnifeBonus Medic AutoLob WaterGirl", 0x3F},
        {"medic, Sniper, 7", 0x8},
        {"AutoScopeAndMoreThanSixteenCharacters", 0},
        {"", 0},
    };
    for (const Case& c : lists) {
        load(std::string("[CHARACTER1]\r\nATTRIBUTES = ") + c.list + "\r\n");
        EXPECT_EQ(charattr_Table[0].attributes, c.bits) << c.list;
    }
}

TEST_F(CharAttrTest, QueriesAnswerByCode) {
    load(kPinned);
    struct Case {
        int32_t code;
        int32_t got;
        float value;
        int32_t rawGot;
        int32_t raw;
    };
    // Columns: code, whether GetValue answers, its value, whether GetRawValue answers, its value.
    // Codes 10 to 12 answer both ways, 13 only raw, and the lower codes listed only as a float or
    // not at all.
    const Case cases[] = {
        {-1, 0, 0, 0, 0},  {0, 0, 0, 0, 0},    {1, 0, 0, 0, 0},       {2, 1, 0.5f, 0, 0},
        {3, 1, 2.0f, 0, 0}, {5, 1, 0.25f, 0, 0}, {7, 1, -2.0f, 0, 0},   {9, 1, 1.0f, 0, 0},
        {10, 1, 5304.0f, 1, 5304}, {11, 1, 0.0f, 1, 0}, {12, 1, -1.0f, 1, -1}, {13, 0, 0, 1, 2},
        {14, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        // 99 is in none of the expected answers, so finding it afterwards shows that a refused
        // query leaves the output untouched.
        float value = 99.0f;
        int32_t raw = 99;
        EXPECT_EQ(charattr_GetValue(3, c.code, &value), c.got) << c.code;
        EXPECT_FLOAT_EQ(value, c.got ? c.value : 99.0f) << c.code;
        // The form without an output pointer returns the value itself and 0 when refused, so it
        // can't tell code 11, a stored 0, from code 14.
        EXPECT_FLOAT_EQ(charattr_GetValue(3, c.code), c.value) << c.code;
        EXPECT_EQ(charattr_GetRawValue(3, c.code, &raw), c.rawGot) << c.code;
        EXPECT_EQ(raw, c.rawGot ? c.raw : 99) << c.code;
    }
    // A character without a record, and character 0, which reads slot 15.
    float value = 0;
    EXPECT_EQ(charattr_GetValue(4, CHARATTR_CODE_STEALTH, &value), 0);
    EXPECT_EQ(charattr_HasAttribute(4, 0xFFFFFFFFu), 0);
    // Slots wrap at 16: 0 - 1 and 16 - 1 both end in slot 15. Both characters get the same answer,
    // so HasAttribute does not compare the number stored in the record, unlike ChallengeCrc, which
    // refuses character 19 in slot 2.
    charattr_Table[15].inUse = 1;
    charattr_Table[15].attributes = CHARATTR_KNIFEBONUS;
    EXPECT_EQ(charattr_HasAttribute(0, CHARATTR_KNIFEBONUS), 1);
    EXPECT_EQ(charattr_HasAttribute(16, CHARATTR_KNIFEBONUS), 1);
    // One matching bit of the mask is enough: Medic is set and AutoScope is not.
    EXPECT_EQ(charattr_HasAttribute(3, CHARATTR_MEDIC | CHARATTR_AUTOSCOPE), 1);
    EXPECT_EQ(charattr_HasAttribute(3, CHARATTR_AUTOSCOPE), 0);
}

TEST_F(CharAttrTest, OptionWordSwitchesCodesOff) {
    load(kPinned);
    // Each bit switches its one code off and packs back to itself.
    struct Case {
        uint32_t word;
        int32_t code;
    };
    const Case cases[] = {{0x1, 13}, {0x4, 6}, {0x8, 5}, {0x10, 7}, {0x20, 9}, {0x1000, 3}, {0x2000, 4}};
    for (const Case& c : cases) {
        charattr_UnpackServerOptions(c.word | 0x4000);  // an unknown bit is dropped
        EXPECT_EQ(charattr_PackServerOptions(), c.word);
        for (int32_t code = 0; code < kCharAttrCodes; ++code) EXPECT_EQ(charattr_Off[code], code == c.code) << c.word;
        float value = 0;
        int32_t raw = 0;
        // Code 13 has no float answer even when switched on, so only the raw query can show the
        // switch at work.
        const int32_t got = c.code == 13 ? charattr_GetRawValue(3, 13, &raw) : charattr_GetValue(3, c.code, &value);
        EXPECT_EQ(got, 0) << c.word;
        EXPECT_EQ(charattr_GetValue(3, CHARATTR_CODE_STEALTH, &value), 1) << c.word;
        EXPECT_EQ(charattr_IsEnabled(), 1);
    }
    // 0x2: everything answers 0.
    charattr_UnpackServerOptions(CHARATTR_OPT_ALL);
    EXPECT_EQ(charattr_IsEnabled(), 0);
    EXPECT_EQ(charattr_HasAttribute(3, 0xFFFFFFFFu), 0);
    for (int32_t code = 0; code < kCharAttrCodes; ++code) {
        float value = 0;
        int32_t raw = 0;
        EXPECT_EQ(charattr_GetValue(3, code, &value), 0) << code;
        EXPECT_EQ(charattr_GetRawValue(3, code, &raw), 0) << code;
    }
    // The records outlive the switch: Medic answers again without another load.
    charattr_UnpackServerOptions(0);
    EXPECT_EQ(charattr_HasAttribute(3, CHARATTR_MEDIC), 1);
    // SetEnabled answers the stored flag.
    EXPECT_EQ(charattr_SetEnabled(CHARATTR_CODE_RECOIL, 0), 1);
    EXPECT_EQ(charattr_PackServerOptions(), CHARATTR_OPT_RECOIL);
    EXPECT_EQ(charattr_SetEnabled(CHARATTR_CODE_RECOIL, 1), 0);
    // A code one past the last also returns 1, but stores nothing: the packed word stays 0.
    EXPECT_EQ(charattr_SetEnabled(kCharAttrCodes, 0), 1);
    EXPECT_EQ(charattr_PackServerOptions(), 0u);
}

TEST_F(CharAttrTest, SetValueStoresHostValues) {
    load(kPinned);
    struct Case {
        int32_t code;
        float value;
        int32_t stored;
    };
    // Code 0 writes the attribute bits, with 37.9 cut to 37. Code 10 can be queried but not set,
    // so JUNGLE_CAMMO stays 5304.
    const Case cases[] = {{0, 37.9f, 1}, {1, 5.0f, 0}, {2, 0.75f, 1}, {8, 3.0f, 1}, {9, 4.0f, 1}, {10, 1.0f, 0}, {-1, 1.0f, 0}};
    for (const Case& c : cases) EXPECT_EQ(charattr_SetValue(3, c.code, c.value), c.stored) << c.code;
    const CharAttr& r = charattr_Table[2];
    EXPECT_EQ(r.attributes, 37u);
    EXPECT_FLOAT_EQ(r.stealth, 0.75f);
    EXPECT_FLOAT_EQ(r.xhairDxMute, 3.0f);
    EXPECT_FLOAT_EQ(r.reloadMute, 4.0f);
    EXPECT_EQ(r.jungleCammo, 5304);
    // Bits saturate; a record not in use and a switched-off code store nothing.
    for (float v : {-5.0f, 1e20f, std::numeric_limits<float>::quiet_NaN()}) {
        // Converting a float outside the range of uint32_t is undefined in C++, so the setter has
        // to clamp: -5 and NaN give 0, 1e20 gives all bits.
        ASSERT_EQ(charattr_SetValue(3, 0, v), 1);
        EXPECT_EQ(r.attributes, v > 0 ? 0xFFFFFFFFu : 0u) << v;
    }
    EXPECT_EQ(charattr_SetValue(5, 2, 1.0f), 0);
    charattr_SetEnabled(CHARATTR_CODE_STEALTH, 0);
    EXPECT_EQ(charattr_SetValue(3, 2, 9.0f), 0);
    EXPECT_FLOAT_EQ(r.stealth, 0.75f);
}

// The bytes of character 3 of kPinned, written out by hand.
const std::vector<uint8_t> kPinnedForm = {
    0x01, 0x00, 0x00, 0x00,  // in use
    0x03,                    // character
    0x00, 0x00, 0x00, 0x3F,  // STEALTH 0.5
    0x00, 0x00, 0x00, 0x40,  // HPBONUS 2
    0x00, 0x00, 0x00, 0x00,  // MANABONUS
    0x00, 0x00, 0x80, 0x3E,  // RECOIL_MUTE 0.25
    0x00, 0x00, 0x80, 0x3F,  // RELOAD_MUTE 1
    0x00, 0x00, 0x00, 0x00,  // XHAIR_MUTE
    0x00, 0x00, 0x00, 0x00,  // XHAIRDX_MUTE
    0x00, 0x00, 0x00, 0xC0,  // SCOPE_MUTE -2
    0x18, 0x00, 0x00, 0x00,  // Medic, AutoLob
    0xB8, 0x14, 0x00, 0x00,  // JUNGLE_CAMMO 5304
    0x00, 0x00, 0x00, 0x00,  // DESERT_CAMMO
    0xFF, 0xFF, 0xFF, 0xFF,  // ARCTIC_CAMMO -1
    0x02, 0x00, 0x00, 0x00,  // RUN_MODIFIER 2
};

TEST_F(CharAttrTest, CheckFormIsPinnedAndIgnoresPadding) {
    load(kPinned);
    // Packed without gaps: 4 in use + 1 character + 8 floats of 4 + 4 attributes + 12 cammo + 4
    // run modifier = 57 bytes.
    ASSERT_EQ(kPinnedForm.size(), static_cast<size_t>(kCharAttrCheckBytes));
    uint8_t form[kCharAttrCheckBytes];
    check_WriteCharAttr(&charattr_Table[2], form);
    EXPECT_EQ(std::vector<uint8_t>(form, form + kCharAttrCheckBytes), kPinnedForm);
    const uint32_t expected = crc32_Compute(kPinnedForm.data(), kCharAttrCheckBytes) ^ 0x1234ABCDu;
    EXPECT_EQ(charattr_ChallengeCrc(3, 0x1234ABCDu), expected);

    // The same record over garbage padding answers the same.
    CharAttr copy;
    std::memset(static_cast<void*>(&copy), 0xA5, sizeof copy);
    const CharAttr& r = charattr_Table[2];
    // Set field by field, since assigning the whole record could bring its padding along and hide
    // the 0xA5 bytes this test needs.
    copy.inUse = r.inUse;
    copy.character = r.character;
    copy.stealth = r.stealth;
    copy.hpBonus = r.hpBonus;
    copy.manaBonus = r.manaBonus;
    copy.recoilMute = r.recoilMute;
    copy.reloadMute = r.reloadMute;
    copy.xhairMute = r.xhairMute;
    copy.xhairDxMute = r.xhairDxMute;
    copy.scopeMute = r.scopeMute;
    copy.attributes = r.attributes;
    copy.jungleCammo = r.jungleCammo;
    copy.desertCammo = r.desertCammo;
    copy.arcticCammo = r.arcticCammo;
    copy.runModifier = r.runModifier;
    charattr_Table[2] = copy;
    EXPECT_EQ(charattr_ChallengeCrc(3, 0x1234ABCDu), expected);

    // No answer for a slot not in use or holding another character.
    EXPECT_EQ(charattr_ChallengeCrc(4, 0x1234ABCDu), 0u);
    EXPECT_EQ(charattr_ChallengeCrc(19, 0x1234ABCDu), 0u);  // slot 2 too
}

TEST_F(CharAttrTest, AnswerIsTheSameInAnotherProcessAndAfterAReload) {
    load(kPinned);
    const uint32_t here = charattr_ChallengeCrc(3, 0xC0FFEEu);
    const std::vector<uint32_t> there = AnswersInChild(
        [] {
            // The fork inherits the parent's loaded table, so it is reset and loaded again to make
            // the child work out its own answer.
            combat_Reset();
            load(kPinned);
            return std::vector<uint32_t>{charattr_ChallengeCrc(3, 0xC0FFEEu)};
        },
        1);
    // A failed child gives an empty vector; stopping here keeps there[0] in bounds.
    ASSERT_EQ(there.size(), 1u);
    EXPECT_EQ(there[0], here);
    load(kPinned);
    EXPECT_EQ(charattr_ChallengeCrc(3, 0xC0FFEEu), here);
}

TEST_F(CharAttrTest, MissingFileIsLoggedAndLeavesNoCharacter) {
    // Loaded first, so that the empty table below shows the failed load cleared it.
    load(kPinned);
    errlog_On = 1;
    EXPECT_EQ(charattr_Load(), 0);
    EXPECT_TRUE(loaded().empty());
    std::ifstream log("_errlog.txt");
    const std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text.rfind("Server ERROR! Could not load charattr definitions. - ", 0), 0u) << text;
}

TEST_F(CharAttrTest, SampleFileLoadsTenCharacters) {
    std::filesystem::copy_file(std::filesystem::path(KESTREL_SAMPLE_DEFS) / "charattr.def", "charattr.def");
    ASSERT_EQ(charattr_Load(), 1);
    EXPECT_EQ(loaded(), (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    EXPECT_EQ(charattr_HasAttribute(1, CHARATTR_MEDIC), 1);
    EXPECT_EQ(charattr_Table[6].attributes, CHARATTR_MEDIC | CHARATTR_AUTOLOB);
    int32_t look = 0;
    EXPECT_EQ(charattr_GetRawValue(2, CHARATTR_CODE_JUNGLE, &look), 1);
    EXPECT_EQ(look, 5304);
    // With challenge 0 the answer is the bare CRC; 0 would mean that no record answered.
    for (int32_t c = 1; c <= kCharAttrLoaded; ++c) EXPECT_NE(charattr_ChallengeCrc(c, 0), 0u) << c;
}

}  // namespace
