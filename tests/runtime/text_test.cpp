/*
 * Checks string tables from their bytes to the lookups: strtab_Write turns sections of keys and
 * texts into a table, which is saved in the test's folder, loaded by text_LoadTable and read back
 * by name or by index. The fixture's helpers carry out these steps. A test frees a table it holds
 * itself with mem_FreeMem, while those put in the text_ globals are left for TearDown to release.
 * The BadTables cases each spoil a well-formed table in one way and expect the loader to refuse it
 * and leave the heap as it was.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game_folder.h"
#include "mkstrtab/strtab_write.h"
#include "runtime/game_flags.h"
#include "runtime/le32.h"
#include "runtime/mem.h"
#include "runtime/text.h"

namespace {

class TextTables : public GameFolderTest {
protected:
    void TearDown() override {
        // The global tables outlive a test, and the lookups that expect no table loaded would
        // otherwise find those of an earlier one.
        text_ReleaseTables();
        // Reset here too, so that a test which stops early at an ASSERT does not leave the debug
        // answers switched on.
        game_Flags = 0;
        GameFolderTest::TearDown();
    }
    // Six entries, numbered 0 to 5 straight through the sections. SHARED is in two sections with
    // different texts, EMPTY has a text of no characters, and one section has no keys, so it takes
    // no index.
    static std::vector<StrtabSection> sample() {
        return {{"Misc", {{"STRMISC_TALK", "Say: "}, {"SHARED", "misc shared"}, {"EMPTY", ""}}},
                {"Overlays", {{"SHARED", "overlay shared"}, {"STROVER_SLOT", "Quick Save"}}},
                {"Empty Section", {}},
                {"Keys", {{"NEXT", "Page Down"}}}};
    }
    // Every call writes over the same file. The caller owns the table returned, which is null if
    // the loader refuses the bytes.
    static TextTable* load(const std::vector<uint8_t>& bytes, uint32_t id = 0x1000) {
        write("table.bin", bytes);
        return text_LoadTable("table.bin", id);
    }
    static std::string text(const TextTable* t, const char* section, const char* key) {
        const char* s = text_EntryText(t, text_Lookup(t, section, key));
        return s ? s : "<none>";
    }
};

TEST_F(TextTables, KeysAreFoundInTheNamedSectionIgnoringCase) {
    TextTable* t = load(strtab_Write(sample()));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(text(t, "Misc", "SHARED"), "misc shared");
    EXPECT_EQ(text(t, "Overlays", "SHARED"), "overlay shared");
    EXPECT_EQ(text(t, "mIsC", "strmisc_talk"), "Say: ");
    EXPECT_EQ(text(t, "KEYS", "next"), "Page Down");
    // SHARED exists in Misc and Overlays, but a lookup does not go on to other sections.
    EXPECT_EQ(text(t, "Keys", "SHARED"), "<none>");
    EXPECT_EQ(text(t, "Nowhere", "SHARED"), "<none>");
    EXPECT_EQ(text(t, "Empty Section", "SHARED"), "<none>");
    EXPECT_EQ(text(nullptr, "Misc", "SHARED"), "<none>");
    mem_FreeMem(t);
}

TEST_F(TextTables, LoadingNamesTheBlockAndSetsOnlyModuleIds) {
    TextTable* t = load(strtab_Write(sample()), 0x1000);
    ASSERT_NE(t, nullptr);
    // The heap's header lies directly before the table, kMemHeaderSize bytes back from the
    // pointer.
    const auto* header =
        reinterpret_cast<const MemBlockHeader*>(reinterpret_cast<uint8_t*>(t) - kMemHeaderSize);
    EXPECT_STREQ(header->name, "TEXTMGR Resource");
    EXPECT_EQ(header->id, 0x1000u);
    mem_FreeMem(t);

    // This id is not kept: the block gets one from the automatic range instead, and the table
    // loads all the same.
    TextTable* automatic = load(strtab_Write(sample()), 0x1000c000);
    ASSERT_NE(automatic, nullptr);
    const auto* h2 =
        reinterpret_cast<const MemBlockHeader*>(reinterpret_cast<uint8_t*>(automatic) - kMemHeaderSize);
    EXPECT_GE(h2->id, kMemFirstAutoId);
    EXPECT_NE(h2->id, 0x1000c000u);
    EXPECT_EQ(text(automatic, "Misc", "STRMISC_TALK"), "Say: ");
    mem_FreeMem(automatic);

    EXPECT_EQ(text_LoadTable("missing.bin", 0x1000), nullptr);
}

TEST_F(TextTables, EntriesAndKeyNamesByIndex) {
    TextTable* t = load(strtab_Write(sample()));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(text_GetCount(t), 6u);
    EXPECT_EQ(text_GetCount(nullptr), 0u);
    EXPECT_STREQ(text_EntryText(t, text_GetEntry(t, 0)), "Say: ");
    // Misc has three entries, Overlays two and the empty section none, so the only key of Keys is
    // number 5.
    EXPECT_STREQ(text_EntryText(t, text_GetEntry(t, 5)), "Page Down");
    EXPECT_EQ(text_GetEntry(t, 6), nullptr);
    EXPECT_EQ(text_GetEntry(nullptr, 0), nullptr);
    EXPECT_EQ(text_EntryText(t, nullptr), nullptr);
    // SHARED comes twice, at 1 and 3: a key name alone does not identify an entry.
    const char* keys[] = {"STRMISC_TALK", "SHARED", "EMPTY", "SHARED", "STROVER_SLOT", "NEXT"};
    for (int32_t i = 0; i < 6; ++i) EXPECT_STREQ(text_GetKeyName(t, i), keys[i]) << i;
    EXPECT_EQ(text_GetKeyName(t, 6), nullptr);
    EXPECT_EQ(text_GetKeyName(t, -1), nullptr);
    EXPECT_EQ(text_GetKeyName(nullptr, 0), nullptr);
    // Overlays starts at 3, after the entries of Misc, and STROVER_SLOT is its second key, hence
    // 4. The lookup returns the very entry in the table, not a copy.
    EXPECT_EQ(text_Lookup(t, "Overlays", "STROVER_SLOT"), text_GetEntry(t, 4));
    mem_FreeMem(t);
}

// Past the last key list the key names run into what follows: the walk
// stays inside the table.
TEST_F(TextTables, KeyNamesPastTheKeyListsStayInsideTheTable) {
    std::vector<uint8_t> bytes = strtab_Write({{"S", {{"K1", "a"}, {"K2", "b"}}}});
    // The word at byte 4 of the table says where the section table starts. That begins with the
    // section count, followed by the key list offset and the key count of the first section, so
    // the count is 8 bytes in.
    le32_Write(bytes.data() + le32_Read(bytes.data() + 4) + 8, 1);  // one key listed, two entries
    bytes.resize(bytes.size() - 3);                                 // without "K2"
    TextTable* t = load(bytes);
    ASSERT_NE(t, nullptr);
    EXPECT_STREQ(text_GetKeyName(t, 0), "K1");
    // Entry 1 still exists, but the bytes of its name are gone, so the answer is null.
    EXPECT_EQ(text_GetKeyName(t, 1), nullptr);
    mem_FreeMem(t);

    bytes.push_back('x');  // a last byte without a zero after it
    t = load(bytes);
    ASSERT_NE(t, nullptr);
    // The 'x' stands where the second name would start, but the table ends before any zero does,
    // so it is not taken as a name.
    EXPECT_EQ(text_GetKeyName(t, 1), nullptr);
    mem_FreeMem(t);
}

TEST_F(TextTables, GlobalLookupsAndTheirFallbacks) {
    // With no table loaded the getters answer an empty string or the caller's fallback, not null,
    // so the result can be used unchecked.
    EXPECT_STREQ(text_Get("Misc", "STRMISC_TALK"), "");
    EXPECT_STREQ(text_GetDefault("Misc", "STRMISC_TALK", "fallback"), "fallback");
    EXPECT_STREQ(text_GetKeyHelp("Keys", "NEXT", "XXPage Down"), "XXPage Down");
    EXPECT_STREQ(text_GetMission("Misc", "STRMISC_TALK"), "");
    EXPECT_STREQ(text_GetMissionById("Misc", "STRMISC_TALK"), "");

    text_GameTable = load(strtab_Write(sample()));
    text_KeyHelpTable = load(strtab_Write(sample()));
    text_MissionTable = load(strtab_Write({{"Mission", {{"M1", "Take the bridge"}}}}), 0x3000);
    ASSERT_NE(text_GameTable, nullptr);
    EXPECT_STREQ(text_Get("misc", "strmisc_talk"), "Say: ");
    EXPECT_STREQ(text_Get("Misc", "MISSING"), "");
    EXPECT_STREQ(text_GetDefault("Misc", "MISSING", "fallback"), "fallback");
    // EMPTY is in the table, so its empty text is the answer; the fallback is for missing keys
    // only.
    EXPECT_STREQ(text_GetDefault("Misc", "EMPTY", "fallback"), "");
    EXPECT_STREQ(text_GetKeyHelp("Misc", "EMPTY", "fallback"), "");
    EXPECT_STREQ(text_GetKeyHelp("Keys", "NEXT", "XXPage Down"), "Page Down");
    EXPECT_STREQ(text_GetKeyHelp("Keys", "PRIOR", "XXPage Up"), "XXPage Up");
    EXPECT_STREQ(text_GetMission("Mission", "M1"), "Take the bridge");
    EXPECT_STREQ(text_GetMissionById("Mission", "M1"), "Take the bridge");
    EXPECT_STREQ(text_GetMissionById("Mission", "M2"), "");
    EXPECT_STREQ(text_Get(nullptr, "M1"), "");
}

TEST_F(TextTables, DebugTextFlagAnswersAmpersandForLoadedTables) {
    text_GameTable = load(strtab_Write(sample()));
    game_Flags = kGameFlagDebugText;
    EXPECT_STREQ(text_Get("Misc", "STRMISC_TALK"), "&");
    // The flag is looked at before the key, so a missing key gives "&" as well, and below even the
    // caller's fallback gives way to it.
    EXPECT_STREQ(text_Get("Misc", "MISSING"), "&");
    EXPECT_STREQ(text_GetDefault("Misc", "MISSING", "fallback"), "&");
    // A table that is not loaded still gives the fallback.
    EXPECT_STREQ(text_GetKeyHelp("Keys", "NEXT", "XXPage Down"), "XXPage Down");
    EXPECT_STREQ(text_GetMission("Mission", "M1"), "");
    game_Flags = 0;
    // The flag counts at each lookup, not at loading: the same table gives its texts again.
    EXPECT_STREQ(text_Get("Misc", "STRMISC_TALK"), "Say: ");
}

// A table that breaks its own layout is refused whole and its block released.
struct BadTable {
    // Also becomes part of the test's name, so it may hold only letters, digits and underscores.
    const char* name;
    // Receives a well-formed table of two sections with one key each, and may change its words or
    // its length.
    void (*spoil)(std::vector<uint8_t>* bytes);
};

// Does not check the length: four bytes must exist at the offset.
void setWord(std::vector<uint8_t>* b, size_t at, uint32_t v) { le32_Write(b->data() + at, v); }
// Reads the offset from the table itself, so call it before changing the word at byte 4.
uint32_t tableAt(const std::vector<uint8_t>& b) { return le32_Read(b.data() + 4); }

// The header is 16 bytes, with the section table's offset at 4 and the entry count at 12. Entries
// of 16 bytes follow, each starting with its text offset. Some counts are picked to wrap in 32
// bits: 0x10000000 entries of 16 bytes, or 0x20000000 sections of 8, come to exactly 2^32, which
// would look like 0.
const BadTable kBadTables[] = {
    {"ShorterThanItsHeader", [](std::vector<uint8_t>* b) { b->resize(15); }},
    {"EntriesPastTheEnd", [](std::vector<uint8_t>* b) { setWord(b, 12, 0x10000000); }},
    {"EntryCountWrapping", [](std::vector<uint8_t>* b) { setWord(b, 12, 0xFFFFFFFF); }},
    {"TextOffsetPastTheEnd",
     [](std::vector<uint8_t>* b) { setWord(b, 16, static_cast<uint32_t>(b->size())); }},
    {"TextWithoutItsZero",
     [](std::vector<uint8_t>* b) {
         b->push_back('x');  // the entry's text is this last byte
         // Text offsets count from the end of the entries. With two entries that is byte 48, so
         // for a table of N bytes the last byte has the offset N - 49.
         setWord(b, 16, static_cast<uint32_t>(b->size()) - 16 - 16 * le32_Read(b->data() + 12) - 1);
     }},
    {"SectionTablePastTheEnd",
     [](std::vector<uint8_t>* b) { setWord(b, 4, static_cast<uint32_t>(b->size()) - 2); }},
    {"SectionCountPastTheEnd", [](std::vector<uint8_t>* b) { setWord(b, tableAt(*b), 0x20000000); }},
    {"KeyListOffsetPastTheEnd", [](std::vector<uint8_t>* b) { setWord(b, tableAt(*b) + 4, 0x7FFFFFF0); }},
    {"KeyCountPastTheEnd", [](std::vector<uint8_t>* b) { setWord(b, tableAt(*b) + 8, 1000); }},
    {"KeyListsNotOneAfterTheOther", [](std::vector<uint8_t>* b) { setWord(b, tableAt(*b) + 12, 0); }},
    {"SectionNameWithoutItsZero", [](std::vector<uint8_t>* b) { b->resize(tableAt(*b) + 4 + 16 + 2); }},
};

class BadTables : public TextTables, public ::testing::WithParamInterface<BadTable> {};

TEST_P(BadTables, AreRefusedAndReleased) {
    // Two sections are needed: one case changes the second section's key list offset, at 12 in the
    // section table, and another skips 4 + 2 * 8 bytes to cut the first name after two characters.
    std::vector<uint8_t> bytes = strtab_Write({{"Misc", {{"A", "alpha"}}}, {"Keys", {{"B", "beta"}}}});
    GetParam().spoil(&bytes);
    const HeapStats before = statsOf(&mem_MainHeap);
    EXPECT_EQ(load(bytes), nullptr);
    const HeapStats after = statsOf(&mem_MainHeap);
    // Both the number of blocks and their total size must return to what they were, so a block
    // taken for the refused table may not stay behind.
    EXPECT_EQ(after.count, before.count);
    EXPECT_EQ(after.total, before.total);
}

INSTANTIATE_TEST_SUITE_P(Layout, BadTables, ::testing::ValuesIn(kBadTables),
                         [](const ::testing::TestParamInfo<BadTable>& info) { return info.param.name; });

// The tool's source form: quoting, escapes and the 8-bit code page.
TEST_F(TextTables, CompiledSourceKeepsItsTexts) {
    copyFixture("sample_strings.bin");
    TextTable* t = text_LoadTable("sample_strings.bin", 0x1000);
    ASSERT_NE(t, nullptr);
    // Without quotes around it in the source, a backslash is an ordinary character; the next text
    // shows escapes at work inside quotes.
    EXPECT_EQ(text(t, "Misc", "PLAIN"), "taken as written \\n, \"quotes\" and all");
    EXPECT_EQ(text(t, "Misc", "QUOTED"), "  blanks kept\r\n\ttab\x7f");
    EXPECT_EQ(text(t, "Misc", "EMPTY"), "");
    // Characters above 0x7F stay single bytes and are not turned into UTF-8.
    EXPECT_EQ(text(t, "Misc", "EIGHT_BIT"), "caf\xe9 \x80 \x93quoted\x94");
    // The source form uses these characters itself, yet they must work as key names, since keys on
    // the keyboard are looked up by them.
    EXPECT_EQ(text(t, "Keys", "="), "equals");
    EXPECT_EQ(text(t, "Keys", "["), "left bracket");
    EXPECT_EQ(text(t, "Keys", ";"), "semicolon");
    EXPECT_EQ(text(t, "Item Names", "STR_ITM0001"), "Rifle");
    mem_FreeMem(t);
}

// The sample game folder's tables hold every text the runtime looks up.
TEST_F(TextTables, SampleTablesHoldTheRuntimesTexts) {
    // Copied into the test's folder under their plain names, by which they are loaded below.
    for (const char* name : {"gameerr.bin", "gametext.bin", "keyhelp.bin"})
        std::filesystem::copy_file(std::filesystem::path(KESTREL_SAMPLE_DATA) / name, name);
    text_ErrTable = text_LoadTable("gameerr.bin", 0x1000);
    text_GameTable = text_LoadTable("gametext.bin", 0x1000);
    text_KeyHelpTable = text_LoadTable("keyhelp.bin", 0x1000);
    ASSERT_NE(text_ErrTable, nullptr);
    ASSERT_NE(text_GameTable, nullptr);
    ASSERT_NE(text_KeyHelpTable, nullptr);
    // Stands for a missing key. As a text that is present but empty is returned as it is, these
    // checks ask only whether the key exists.
    const char* none = "<missing>";
    for (const char* key : {"INIT3DHWDEVICELIST", "GHWINIT_ERR_D3DVERSION", "GHWINIT_ERR"})
        EXPECT_STRNE(text_GetDefault("Vidtest", key, none), none) << key;
    for (const char* key :
         {"STRMISC_ENTERCMD", "STRMISC_MOUSESCALE", "STRMISC_FRIENDLYTAGS_FULL", "STRMISC_FRIENDLYTAGS_BRIEF",
          "STRMISC_FRIENDLYTAGS_OFF", "STRMISC_VERBOSE_ON", "STRMISC_VERBOSE_OFF", "STRMISC_TALK",
          "STRMISC_TALKTEAM", "STRMISC_TALKRED", "STRMISC_TALKBLUE", "STRMISC_LASTGAME_ON",
          "STRMISC_LASTGAME_OFF", "STRMISC_LOCKGAME_ON", "STRMISC_LOCKGAME_OFF", "STRMISC_USEGUNMSG"})
        EXPECT_STRNE(text_GetDefault("Misc", key, none), none) << key;
    // The prompt letters take the first character, which must be a capital or a digit.
    for (const char* key : {"STRKEYPRESS_YES", "STRKEYPRESS_NO", "STRKEYPRESS_RESTART",
                            "STRKEYPRESS_ADVANCED", "STRKEYPRESS_SAVE"}) {
        // A missing key gives an empty string, so the first character is then the closing zero and
        // the check fails with the key's name.
        const char c = text_Get("KeyPress", key)[0];
        EXPECT_TRUE((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) << key;
    }
    EXPECT_STREQ(text_Get("KeyPress", "STRKEYPRESS_YES"), "Yes");
    EXPECT_STRNE(text_GetDefault("Overlays", "STROVER_SLOT", none), none);
    for (const char* key :
         {"LBUTTON", "RBUTTON", "MBUTTON", "MWHLUP", "MWHLDN", "Ctrl-", "Alt-",    "Shift-",    "OR",
          "KEY",     "NEXT",    "PRIOR",   "RETURN", "ESCAPE", "F24",   "NUMPAD9", "OEM_CLEAR", "=",
          "[",       "]",       "`",       "\\",     "'",      ";",     "A",       "0"})
        EXPECT_STRNE(text_GetKeyHelp("Keys", key, none), none) << key;
    for (const char* key :
         {"NULL",       "MOVEMENT",  "WEAPONS",   "CAMERA",  "MAP",           "COMMUNICATIONS",
          "SERVER",     "QUILLMARK", "FARP",      "CHEAT",   "SYSTEM",        "DEBUG",
          "NodeEditor", "UNKNOWN",   "HELPTITLE", "PAGE",    "CHANGE_SCREEN", "move_forward",
          "attack_1",   "useitem",   "wingman0",  "hudonoff"})
        EXPECT_STRNE(text_GetKeyHelp("Text", key, none), none) << key;
    // The error table is searched directly with text_Lookup, where null means the key is missing.
    for (const char* key : {"STRE_SYSTEM", "STRE_NOINITPRO", "STRE_CANTHOST", "STRE_NOCREATEHOST"})
        EXPECT_NE(text_Lookup(text_ErrTable, "Generic Error Strings", key), nullptr) << key;
    EXPECT_NE(text_Lookup(text_ErrTable, "MP Errors", "CVSERVERFULL"), nullptr);
}

}  // namespace
