// Ammunition definitions: defaults and inheritance from the first record,
// the effect rows and their fall-back to the first record's, the values'
// units, the 75-record limit and the reports; the check form of a record:
// every field in the file's order at its own width, little-endian, the
// process's own references written as 0, the same in another process and
// after a reload.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "child_answers.h"
#include "combat/ammo.h"
#include "combat/check.h"
#include "combat/combat.h"
#include "combat_fixture.h"
#include "runtime/ascii.h"
#include "runtime/crc32.h"
#include "runtime/defread.h"
#include "runtime/keys.h"
#include "sound/sndtrig.h"
#include "sound/sndtrig_game.h"

namespace {

// Fixture that gives the ammunition loader a game sound bank of three named entries, so the sound
// names in a definition text resolve to known addresses. Tests load a text, then compare the
// pointers in the records with `&sounds[i]`, which proves which row or record an answer came from.
// The bank has to be in place before a load, and the records have to go before the bank and the
// base fixture do.
class AmmoTest : public CombatTest {
protected:
    void SetUp() override {
        CombatTest::SetUp();
        std::strcpy(sounds[0].name, "hit_dirt");
        std::strcpy(sounds[1].name, "whizz");
        // The range is above the cap on purpose: a zip row naming this sound must give 50.0, not
        // 80.
        sounds[1].range = 80;
        std::strcpy(sounds[2].name, "hit_own");
        sound_GameBank.entries = sounds;
        sound_GameBank.entryCount = 3;
    }
    void TearDown() override {
        // Goes first, while the base fixture is still up and the sounds the records point to still
        // exist.
        ammo_FreeDefs();
        // The global bank would otherwise keep pointing into this fixture after it is destroyed.
        sound_GameBank.entries = nullptr;
        sound_GameBank.entryCount = 0;
        CombatTest::TearDown();
    }
    // Each list entry becomes one line of the text, so entry n (from 1) is the line number in a
    // report, and reports from a buffer name the file as "ammo.def". The loader gets a writable
    // copy ending in a 0 byte that the size does not count; key 0 means plain text.
    void Load(const std::vector<std::string>& lines) {
        std::string text = Lines(lines);
        std::vector<char> data(text.begin(), text.end());
        data.push_back('\0');
        ammo_LoadDefsBuffer(data.data(), static_cast<uint32_t>(text.size()), 0);
    }
    SoundEntry sounds[3] = {};
};

// Three records, each with a part to play: the first sets the values others may inherit, the
// second has its own table with only a dirt row, and the third has no table. Where two "end" lines
// follow each other, the first closes the effects table and the second the record.
const std::vector<std::string> kTwo = {
    "ammo first", "velocity 900", "max_age 2", "bullet_mass 0.5", "drag 0.25", "frndlyTrcrID 0",
    "effects_table", "dirt none hit_dirt 0", "zip none whizz 0", "move none none 0", "end", "end",
    "ammo second", "kz_pieslice 91", "light_impact 2 255 128 1 0", "effects_table", "dirt none hit_own 5",
    "end", "end",
    "ammo third", "velocity 10", "max_age 0.5", "bullet_mass 2", "end"};

TEST_F(AmmoTest, UnsetFlightValuesInheritFromTheFirstRecordAndTheRestKeepTheirDefaults) {
    Load(kTwo);
    ASSERT_EQ(ammo_Count, 3);
    const AMMODEFS* first = ammo_GetDef(0);
    const AMMODEFS* second = ammo_GetDef(1);
    EXPECT_EQ(first->velocity, 900);
    // Ages are stored at 62 to the unit: 2 gives 124 here, and the third record's 0.5 gives 31.
    EXPECT_EQ(first->max_age, 124);
    // Masses are 16.16 fixed point, so 0.5 is 32768.
    EXPECT_EQ(first->bullet_mass, 32768);
    EXPECT_EQ(second->velocity, 900);
    EXPECT_EQ(second->max_age, 124);
    EXPECT_EQ(second->bullet_mass, 32768);
    EXPECT_EQ(second->drag, 65536);  // never inherited
    EXPECT_EQ(second->recoil, 24);
    // The angle is halved in whole numbers and then scaled by 2^32 / 360 cut to 11930464: 91 gives
    // 45, and 45 * 11930464 = 536870880. Rounding at either step would give another value.
    EXPECT_EQ(second->kz_pieslice, 536870880);
    EXPECT_EQ(first->kz_pieslice, 0x7FFFFFFF);
    EXPECT_EQ(second->turnrate_maxpit, -1);
    EXPECT_EQ(ammo_GetDef(2)->velocity, 10);
    EXPECT_EQ(ammo_GetDef(2)->max_age, 31);
    // An index outside the table gives the first record, not null, so callers get usable values as
    // long as one record is loaded.
    EXPECT_EQ(ammo_GetDef(99), first);
    EXPECT_EQ(ammo_GetDef(-1), first);
    EXPECT_EQ(ammo_FindByName("SECOND"), 1);
    // An unknown name gives 0, the same answer as the first record's own name; the result alone
    // can't tell a caller that the search failed.
    EXPECT_EQ(ammo_FindByName("none such"), 0);
}

// Material 5 is the dirt row and 3 the zip row. A lookup tries the record's own table, then the
// first record's, and gives null when neither has the row, as for 6 here.
TEST_F(AmmoTest, RowsFallBackToTheFirstRecordsAndTheZipRowSetsTheWhizzDistance) {
    Load(kTwo);
    const AMMODEFS* first = ammo_GetDef(0);
    const AMMODEFS* second = ammo_GetDef(1);
    const AMMODEFS* third = ammo_GetDef(2);
    EXPECT_EQ(first->whizzDistance, 3276800);  // range 80, at most 50.0
    EXPECT_EQ(ammo_GetImpactRow(second, 5)->sound, &sounds[2]);
    EXPECT_EQ(ammo_GetImpactRow(second, 3)->sound, &sounds[1]);  // missing row: the first record's
    EXPECT_EQ(ammo_GetImpactRow(third, 5)->sound, &sounds[0]);   // no table
    EXPECT_EQ(ammo_GetImpactRow(third, 6), nullptr);
    EXPECT_EQ(ammo_GetImpactRow(second, 30), ammo_GetImpactRow(second, 4));
    EXPECT_EQ(ammo_GetDirtImpactSound(1), &sounds[2]);
    EXPECT_EQ(ammo_GetDirtImpactSound(2), &sounds[0]);
    // Unlike ammo_GetDef, an index past the last record gives null here and not the first record's
    // sound.
    EXPECT_EQ(ammo_GetDirtImpactSound(7), nullptr);
    // The three colour values pack as red, green, blue: 255, 128, 1 become 0xFF8001.
    EXPECT_EQ(second->lightImpactColour, 0xFF8001u);
    EXPECT_EQ(second->lightImpactRadius, 2 * 65536);
    // The line's last value is 0, yet the stored duration is 10.
    EXPECT_EQ(second->lightImpactDuration, 10);
}

// The obj row is number 4, so 4 reaches it directly and the other indices, negative ones included,
// are sent to it.
TEST_F(AmmoTest, MaterialIndicesOutsideTheTablePlayTheObjRow) {
    Load({"ammo a", "effects_table", "obj none hit_dirt 0", "end", "end"});
    for (int32_t m : {4, 24, 30, 1000000, -1}) EXPECT_EQ(ammo_GetImpactRow(ammo_GetDef(0), m)->sound, &sounds[0]) << m;
}

TEST_F(AmmoTest, EightyRecordsKeepSeventyFiveAndReportTheRest) {
    std::vector<std::string> lines;
    for (int i = 0; i < 80; ++i) {
        lines.push_back("ammo a" + std::to_string(i) + " p" + std::to_string(i));
        lines.push_back("end");
    }
    Load(lines);
    ASSERT_EQ(ammo_Count, 75);
    EXPECT_STREQ(ammo_GetDef(74)->name, "a74");
    const std::string log = ErrorLog();
    EXPECT_NE(log.find("ammodef: Attempted to allocate too many AMMODEFS"), std::string::npos) << log;
    EXPECT_NE(log.find("Used up ammo def slots"), std::string::npos);
    EXPECT_NE(log.find("ammo.def(151): a75 with param p75: no more space, increase alloc"), std::string::npos) << log;
}

int32_t g_readerRecords = 0;
// Line handler that counts the lines whose first token is "ammo" in any case. It can be called
// without a token list, hence the null test, and it returns 0 for each line so that reading goes
// on.
int32_t countAmmoLines(TokenList* t, int32_t) {
    if (t != nullptr && ascii_SameIgnoringCase(t->token[0], "ammo")) ++g_readerRecords;
    return 0;
}

// The records kept are the ones the line reader itself opens, plain and
// scrambled: every way a line can start, end or be cut.
TEST_F(AmmoTest, TheRecordCountIsTheLineReadersOnEveryForm) {
    using namespace std::string_literals;
    // The texts are std::string because one holds 0 bytes, which end a line early: of its three
    // lines only "ammo\0x" counts. A line is cut at 1000 characters: 996 commas leave room for
    // "ammo" and drop the X, while 997 leave only "amm". Leading spaces don't use up that room. A
    // lone "\r" inside a line does not split it, so "ammo a\rammo b\rammo c\r" is one record.
    const struct {
        std::string text;
        int32_t records;
    } cases[] = {
        {"ammo a\r\nend\r\nammo b\r\nend\r\n", 2},
        {"AMMO a\nAmmo b\naMmO\n", 3},
        {" \t ammo a\n,ammo b\n\t,\t\"\"ammo c\n\"ammo\" d\n", 4},
        {"// ammo a\n; ammo b\nammo// c\nammo;d\n/ammo e\n", 2},
        {"ammox\nammunition\namm o\n\"am\"mo\n\"ammo b\"\n\"ammo\n", 1},
        {"ammo\r\r\nammo\rx\nammo a\rammo b\rammo c\r", 1},
        {"ammo a\r", 1},
        {"ammo", 1},
        {"\nammo\n\n", 1},
        {"x\0ammo\n\0ammo\nammo\0x\n"s, 1},
        {std::string(996, ',') + "ammoX\n", 1},
        {std::string(997, ',') + "ammo\n", 0},
        {std::string(2000, ' ') + "ammo\n", 1},
        {"ammo\r\nammo\r", 2},
        {"", 0},
        {"\r\n\r\n", 0},
    };
    for (uint32_t key : {0u, 0x5EEDu}) {
        for (const auto& c : cases) {
            std::string text = c.text;
            if (key != 0) {
                data_Scramble(text.data(), static_cast<int32_t>(text.size()), key);
                // The prefix goes in after scrambling, so it stays readable in front of the
                // scrambled bytes, and the size passed on includes it.
                text.insert(0, reinterpret_cast<const char*>(kDefScramblePrefix), sizeof kDefScramblePrefix);
            }
            std::vector<char> read(text.begin(), text.end());
            read.push_back('\0');
            // Both readers take a writable buffer, so each gets its own copy and neither sees what
            // the other may have changed.
            std::vector<char> loaded = read;
            g_readerRecords = 0;
            def_ReadKeywordBuffer(read.data(), static_cast<uint32_t>(text.size()), countAmmoLines, key);
            EXPECT_EQ(g_readerRecords, c.records) << key << " " << c.text;
            ammo_LoadDefsBuffer(loaded.data(), static_cast<uint32_t>(text.size()), key);
            // The count covers records never closed by "end", as in the second case, and each load
            // replaces the records of the one before.
            EXPECT_EQ(ammo_Count, c.records) << key << " " << c.text;
        }
    }
}

// A file reads as its text does in memory, plain or scrambled, its reports
// naming it; a missing file leaves no records.
TEST_F(AmmoTest, AFileReadsAsItsTextAndAMissingOneGivesNone) {
    std::vector<std::string> lines = kTwo;
    // Put in as the third line, which is the line number the report must give.
    lines.insert(lines.begin() + 2, "wobble 3");
    Load(lines);
    ASSERT_EQ(ammo_Count, 3);
    // Copied by value because the loads below replace the table. Only its plain values are
    // compared: its effects pointer belongs to the earlier load.
    const AMMODEFS third = ammo_Defs[2];
    for (uint32_t key : {0u, 0x5EEDu}) {
        SCOPED_TRACE(key);
        std::string text = Lines(lines);
        if (key != 0) {
            data_Scramble(text.data(), static_cast<int32_t>(text.size()), key);
            text.insert(0, reinterpret_cast<const char*>(kDefScramblePrefix), sizeof kDefScramblePrefix);
        }
        std::FILE* f = std::fopen("rounds.def", "wb");
        ASSERT_NE(f, nullptr);
        ASSERT_EQ(std::fwrite(text.data(), 1, text.size(), f), text.size());
        std::fclose(f);
        ammo_LoadDefs("rounds.def", key);
        ASSERT_EQ(ammo_Count, 3);
        EXPECT_STREQ(ammo_Defs[2].name, "third");
        EXPECT_EQ(ammo_Defs[2].max_age, third.max_age);
        EXPECT_EQ(ammo_Defs[2].bullet_mass, third.bullet_mass);
        EXPECT_NE(ErrorLog().find("rounds.def(3): first at wobble: unrecognized token"), std::string::npos)
            << ErrorLog();
    }
    ammo_LoadDefs("absent.def", 0);
    // Three records were loaded just before, so this shows that a failed open also drops the old
    // table.
    EXPECT_EQ(ammo_Count, 0);
    EXPECT_EQ(ammo_Defs, nullptr);
}

TEST_F(AmmoTest, BadLinesAreReportedAndDroppedASecondAmmoInsideARecordStopsTheFile) {
    Load({"ammo a", "flag silenced", "flag bogus", "flag shotgun", "kztype rounds_kz_null", "kztype rounds_kz_C4",
          "wobble 3", "frndlyTrcrID 123456", "effects_table", "dirt none", "tar none none 0", "dirt none none 0",
          "dirt none hit_dirt 0", "end", "ammo b", "end"});
    ASSERT_EQ(ammo_Count, 2);
    const AMMODEFS* a = ammo_GetDef(0);
    // The two known flags are combined; the unknown one between them changes nothing.
    EXPECT_EQ(a->flags, 0x20u | 0x200000u);
    EXPECT_EQ(a->kztype, 5);
    EXPECT_EQ(a->frndlyTrcrID, 0);
    // A repeated row is reported, but the later one wins: the first dirt row had no sound, and
    // this one has hit_dirt.
    EXPECT_EQ(ammo_GetImpactRow(a, 5)->sound, &sounds[0]);
    // The short row and the unknown tag take no place, and the repeated dirt row reuses its own.
    EXPECT_EQ(a->effectCount, 1);
    EXPECT_STREQ(ammo_GetDef(1)->name, "");  // never reached
    const std::string log = ErrorLog();
    for (const char* line :
         {"ammo.def(3): a at bogus: unrecognized flag", "ammo.def(5): a at rounds_kz_null: bad kill zone type",
          "ammo.def(7): a at wobble: unrecognized token",
          "ammo.def(8): a at frndlyTrcrID: couldn't find ammodef frndlyTrcrID",
          "ammo.def(10): a at dirt: wrong number of columns", "ammo.def(11): a at tar: unknown effect tag",
          "ammo.def(13): a at dirt: redefining the effect", "ammo.def(15): a: definition missing end"})
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
}

// Values out of range are held to their field's limits instead of wrapping: 31 characters and the
// closing 0 for a name, 2147483647 for 32-bit values, 65535 for kz_damage, and 0 for a negative
// recoil.
TEST_F(AmmoTest, HostileTextsLoadCleanly) {
    const std::string longName(200, 'n');
    Load({"ammo " + longName, "velocity 99999999999999", "max_age 1e30", "kz_pieslice -2147483648",
          "kz_damage 99999", "recoil -5", "light_impact 1e30 999 -1 7 -1e30", "end"});
    ASSERT_EQ(ammo_Count, 1);
    const AMMODEFS* a = ammo_GetDef(0);
    EXPECT_EQ(std::strlen(a->name), 31u);
    EXPECT_EQ(a->velocity, 2147483647);
    EXPECT_EQ(a->max_age, 2147483647);
    EXPECT_EQ(a->kz_damage, 65535);
    EXPECT_EQ(a->recoil, 0);
    // Each colour part is held to 0..255 by itself: 999, -1, 7 become FF, 00, 07.
    EXPECT_EQ(a->lightImpactColour, 0xFF0007u);
    Load({});
    EXPECT_EQ(ammo_Count, 0);
    // With no records there is no first one to fall back to, so callers must expect null after an
    // empty load.
    EXPECT_EQ(ammo_GetDef(0), nullptr);
}

// The test's own writer: little-endian values of the given widths.
struct Bytes {
    std::vector<uint8_t> out;
    // Appends the low `width` bytes of v, lowest first, whatever the byte order of the machine:
    // put(0xBEEF, 2) adds EF, then BE. It returns the object so that fields can be chained.
    Bytes& put(uint64_t v, int width) {
        for (int i = 0; i < width; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
        return *this;
    }
};

// The first record names sounds and has a table, so its references are not null and would change
// the answer if they got into the form.
const std::vector<std::string> kChecked = {"ammo first", "velocity 900", "max_age 2", "bullet_mass 0.5", "ai_launch whizz",
                                           "kz_sound hit_dirt", "effects_table", "dirt none hit_dirt 0", "zip none whizz 0",
                                           "end", "end", "ammo second", "kz_pieslice 91", "light_impact 2 255 128 1 0",
                                           "flag silenced", "recoil 7", "end"};

TEST_F(AmmoTest, TheAmmunitionFormIsPinnedByteByByteAndLeavesReferencesOut) {
    ASSERT_EQ(kAmmoCheckBytes, 182);
    AMMODEFS r;
    std::memset(static_cast<void*>(&r), 0xA5, sizeof r);  // padding and the name's tail
    static EffectRow rows[2];
    // Neighbouring fields get different values, so two written in the wrong order show up in the
    // comparison.
    r.flags = 0x80000021u;
    r.velocity = 900;
    r.max_age = 124;
    r.arm_age = -3;
    r.frndlyTrcrID = 4;
    r.foeTrcrID = 5;
    r.error = 0x10000;
    r.drag = 0x4000;
    r.bullet_mass = 0x8000;
    r.bullet_radius = 7;
    r.impact_damage = 80;
    r.impact_AI_damage = 81;
    r.kztype = 4;
    r.kz_damage = 0xBEEF;
    r.kz_AI_damage = 9;
    r.spread_count = 12;
    r.kz_minradius = 13;
    r.kz_maxradius = 14;
    r.kz_pieslice = 0x7FFFFFFF;
    r.ai_launch = &sounds[0];
    r.ai_launcheffect = 33;
    r.secondary_effect = 34;
    r.kz_sound = &sounds[1];
    r.turnrate_maxpit = -1;
    r.turnrate_maxyaw = 22;
    r.boresight_maxang = 23;
    r.climb_angle = 24;
    r.climb_time = 25;
    r.heat_det_range = 26;
    r.radar_det_range = 27;
    r.effects = rows;
    r.effectCount = 2;
    r.trailParticle = 41;
    r.scorch_id = 28;
    r.scar_type = 29;
    r.lightMoveRadius = 30;
    r.lightMoveColour = 0x102030;
    r.lightImpactColour = 0xFF8001;
    r.lightImpactRadius = 0x20000;
    r.lightImpactDuration = 10;
    r.whizzDistance = 3276800;
    std::strcpy(r.name, "rifle");
    r.secondary_anim = 1;
    r.kz_physics = 2;
    r.tracerRate = 3;
    r.recoil = 24;

    // The expected form is written out by hand and not taken from the struct, so moving a field in
    // AMMODEFS can't shift the form unnoticed.
    Bytes b;
    b.put(0x80000021u, 4);
    for (uint32_t v : {900u, 124u, 0xFFFFFFFDu, 4u, 5u, 0x10000u, 0x4000u, 0x8000u, 7u, 80u, 81u}) b.put(v, 4);
    b.put(4, 2).put(0xBEEF, 2).put(9, 2);
    for (uint32_t v : {12u, 13u, 14u, 0x7FFFFFFFu}) b.put(v, 4);
    // All four are set in the record, the handles to 33 and 34, and still have to come out as 0.
    b.put(0, 4).put(0, 4).put(0, 4).put(0, 4);  // launch sound, two particle handles, kill-zone sound
    for (uint32_t v : {0xFFFFFFFFu, 22u, 23u, 24u, 25u}) b.put(v, 4);
    b.put(26, 2).put(27, 2);
    b.put(0, 4);  // the rows
    // The row count is kept as 2 although the rows' address is left out; the 0 after it stands in
    // for trailParticle, set to 41.
    b.put(2, 2).put(0, 2).put(28, 2).put(29, 2);
    for (uint32_t v : {30u, 0x102030u, 0xFF8001u, 0x20000u, 10u, 3276800u}) b.put(v, 4);
    for (char c : std::string("rifle")) b.put(static_cast<uint8_t>(c), 1);
    // The 27 bytes after "rifle" must be 0, though the record holds 0xA5 from the seventh byte of
    // the name on: the writer has to stop at the name's end and fill up with zeros.
    for (int i = 5; i < 32; ++i) b.put(0, 1);
    b.put(1, 1).put(2, 1).put(3, 1).put(24, 1);
    ASSERT_EQ(b.out.size(), static_cast<size_t>(kAmmoCheckBytes));

    uint8_t form[kAmmoCheckBytes];
    check_WriteAmmo(&r, form);
    EXPECT_EQ(std::vector<uint8_t>(form, form + kAmmoCheckBytes), b.out);

    // Another process's references change nothing; a file value does.
    r.ai_launch = &sounds[1];
    // effectCount stays 2 with no rows behind it, so the writer must take the count from its field
    // and not follow the pointer.
    r.effects = nullptr;
    r.trailParticle = 99;
    uint8_t again[kAmmoCheckBytes];
    check_WriteAmmo(&r, again);
    EXPECT_EQ(std::memcmp(form, again, kAmmoCheckBytes), 0);
    r.recoil = 25;
    check_WriteAmmo(&r, again);
    EXPECT_NE(check_Answer(again, kAmmoCheckBytes, 0), check_Answer(form, kAmmoCheckBytes, 0));
    // The answer is the form's CRC-32 XORed with the caller's key, so with key 0 it is the plain
    // CRC.
    EXPECT_EQ(check_Answer(form, kAmmoCheckBytes, 0x1234ABCDu),
              crc32_Compute(b.out.data(), kAmmoCheckBytes) ^ 0x1234ABCDu);
}

TEST_F(AmmoTest, TheAmmunitionAnswerIsTheSameInAnotherProcessAndAfterAReload) {
    Load(kChecked);
    ASSERT_EQ(ammo_Count, 2);
    const uint32_t here[2] = {check_AmmoAnswer(0, 0xC0FFEEu), check_AmmoAnswer(1, 0xC0FFEEu)};
    EXPECT_NE(here[0], here[1]);
    // Outside the table the answer is 0, with no fall-back to the first record; 2 is the first
    // index past the end.
    for (int32_t index : {-1, 2, 75}) EXPECT_EQ(check_AmmoAnswer(index, 0xC0FFEEu), 0u) << index;
    const std::vector<uint32_t> there = AnswersInChild(
        [this] {
            // The child loads the text again for itself, so its answers come from records built in
            // its own process.
            ammo_FreeDefs();
            Load(kChecked);
            return std::vector<uint32_t>{check_AmmoAnswer(0, 0xC0FFEEu), check_AmmoAnswer(1, 0xC0FFEEu)};
        },
        2);
    // Stops the test if the child gave too few answers, before they are indexed below.
    ASSERT_EQ(there.size(), 2u);
    EXPECT_EQ(there[0], here[0]);
    EXPECT_EQ(there[1], here[1]);
    ammo_FreeDefs();
    Load(kChecked);
    EXPECT_EQ(check_AmmoAnswer(0, 0xC0FFEEu), here[0]);
    EXPECT_EQ(check_AmmoAnswer(1, 0xC0FFEEu), here[1]);
}

}  // namespace
