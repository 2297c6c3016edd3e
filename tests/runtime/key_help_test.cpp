// Key names, binding texts and the help pages, with keyhelp tables made by
// our string-table writer, the sample game's keyhelp.bin, and the help
// screen drawn through a real font on the null executor.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "fakes/fake_log.h"
#include "game_folder.h"
#include "gfx/font.h"
#include "gfx/gfx_game.h"
#include "gfx/glib2/gfont.h"
#include "gfx/glib2/ghw.h"
#include "gfx/glib2/ghw_local.h"
#include "hud/hud.h"
#include "mkstrtab/strtab_write.h"
#include "platform/window/plat_window.h"
#include "runtime/game/game.h"
#include "runtime/game/input_bind.h"
#include "runtime/game/key_help.h"
#include "runtime/game/key_names.h"
#include "runtime/text.h"
#include "testkit/fnt0_file.h"
#include "testkit/text_capture.h"

namespace {

// Every test works on process-wide state: the binding table, the loaded keyhelp table and the help
// pages. SetUp leaves no keyhelp table loaded, so a test that loads none sees the built-in
// defaults, which start with "XX" for key words and "!" for help texts.
class KeyTexts : public GameFolderTest {
protected:
    void SetUp() override {
        fake_ResetProcess();
        GameFolderTest::SetUp();
        key_SortBindings();
    }
    // The tables are released first, then the base class cleans up, and the reset comes last, so
    // that the next test in the process does not find this test's bindings or texts.
    void TearDown() override {
        text_ReleaseTables();
        GameFolderTest::TearDown();
        fake_ResetProcess();
    }
    // Replaces the current table, so a test may call it several times. The ASSERT leaves only this
    // helper when it fails; the calling test runs on.
    void keyHelp(const std::vector<StrtabSection>& sections) {
        text_ReleaseTables();
        write("keyhelp.bin", strtab_Write(sections));
        text_KeyHelpTable = text_LoadTable("keyhelp.bin", 0x1000);
        ASSERT_NE(text_KeyHelpTable, nullptr);
    }
    void sampleKeyHelp() {
        text_ReleaseTables();
        // copy_file without options throws when the target exists, so this can run once in a
        // folder and not after keyHelp, which writes the same name.
        std::filesystem::copy_file(std::filesystem::path(KESTREL_SAMPLE_DATA) / "keyhelp.bin", "keyhelp.bin");
        text_KeyHelpTable = text_LoadTable("keyhelp.bin", 0x1000);
        ASSERT_NE(text_KeyHelpTable, nullptr);
    }
    static std::string formatted(const KeyBinding& b) {
        // The buffer starts uninitialised, so key_FormatBinding has to terminate it even for a
        // binding that has no text at all.
        char out[kKeyBindingTextSize];
        key_FormatBinding(&b, out);
        return out;
    }
    static KeyBinding binding(int16_t key, int16_t mouse = 0, uint32_t flags = 0, int16_t modifierKey = 0) {
        KeyBinding b{};
        b.command = 1;
        b.key = key;
        b.mouseButtons = mouse;
        b.flags = flags;
        b.modifierKey = modifierKey;
        return b;
    }
    // A table of only the bindings given, each bound to a key.
    static void only(const std::vector<std::pair<uint32_t, uint32_t>>& categoryAndOrder) {
        // Slot 0 stays empty and the bindings start at slot 1. The name records category, help
        // order and slot, so {2, 0} given first becomes "c2_0_1" and a sorted list still tells
        // where each row came from.
        key_Bindings = {};
        int32_t slot = 1;
        for (const auto& [category, order] : categoryAndOrder) {
            KeyBinding& b = key_Bindings[slot];
            b.command = slot;
            b.category = category;
            b.helpOrder = order;
            b.key = 0x41;
            std::snprintf(b.name, sizeof b.name, "c%u_%u_%d", category, order, slot);
            ++slot;
        }
    }
    static std::vector<std::string> pageTitles() {
        std::vector<std::string> v;
        for (int32_t i = 0; i < help_PageCount; ++i) v.emplace_back(help_Pages[i].title);
        return v;
    }
    // Both ends are inclusive, hence the 1 added. On the last page lastRow normally runs on to
    // 767, so there the result is not the number of filled rows.
    static int32_t pageRows(int32_t page) {
        return static_cast<int32_t>(help_Pages[page].lastRow - help_Pages[page].firstRow + 1);
    }
};

}  // namespace

// key_InitKeyName gives two texts: the id, under which the keyhelp table is searched, and the
// default to show. A key without a name gets the word KEY and its decimal code in both, so 0x88
// gives "KEY 136"; codes outside 0 to 255, such as -3, are numbered in the same way.
TEST_F(KeyTexts, KeysAreNamedByTheTableThenByRule) {
    const struct {
        int32_t key;
        const char* id;
        const char* text;
    } cases[] = {
        {0x41, "A", "A"},
        {0x30, "0", "0"},
        {0x5E, "^", "^"},
        {0x20, "SPACE", "XXSpace"},
        {0x22, "NEXT", "XXPage Down"},
        {0x7F, "F16", "XXF16"},
        {0xDB, "[", "["},
        {0xDD, "]", "]"},
        {0xC0, "`", "XX`"},
        {0xDC, "\\", "XX\\"},
        {0x88, "KEY 136", "KEY 136"},
        {0xFF, "KEY 255", "KEY 255"},
        {0x00, "KEY 0", "KEY 0"},
        {0x1A, "KEY 26", "KEY 26"},
        {0xE9, "KEY 233", "KEY 233"},
        {0xFE, "OEM_CLEAR", "XXOEM_CLEAR"},
        {-3, "KEY -3", "KEY -3"},
    };
    for (const auto& c : cases) {
        char id[kKeyNameTextSize], text[kKeyNameTextSize];
        key_InitKeyName(id, text, c.key);
        EXPECT_STREQ(id, c.id) << c.key;
        EXPECT_STREQ(text, c.text) << c.key;
    }
    // The fixed entries are the ones with the "XX" defaults.
    int32_t fixed = 0;
    // Counting the "XX" defaults over all 256 codes ties the name table to kKeyNamedKeys, so
    // adding or dropping a named key without changing the constant fails here.
    for (int32_t k = 0; k < 256; ++k) {
        char id[kKeyNameTextSize], text[kKeyNameTextSize];
        key_InitKeyName(id, text, k);
        if (std::strncmp(text, "XX", 2) == 0) ++fixed;
    }
    EXPECT_EQ(fixed, kKeyNamedKeys);
    // The word before the number comes from the table; a long one is cut.
    keyHelp({{"Keys", {{"KEY", "Taste"}}}});
    char id[kKeyNameTextSize], text[kKeyNameTextSize];
    key_InitKeyName(id, text, 0x88);
    EXPECT_STREQ(id, "Taste 136");
    // The cut at 31 characters falls inside the 100-letter word, so the number 136 is lost with
    // the rest.
    keyHelp({{"Keys", {{"KEY", std::string(100, 'k')}}}});
    key_InitKeyName(id, text, 0x88);
    EXPECT_EQ(std::string(id), std::string(31, 'k'));
}

// The parts come in a fixed order: Ctrl, Alt, the modifier key, the key, the joining word, the
// mouse input, and a star for KEYB_REVERSE. The mouse value is a set of bits and only single bits
// have names, so 3, which is 1 and 2 together, gives no name. The joining word is still written
// before it when there is a key.
TEST_F(KeyTexts, BindingTextsJoinModifiersKeysAndMouseInputs) {
    const struct {
        KeyBinding b;
        const char* text;
    } cases[] = {
        {binding(0x22, 2048, KEYB_REVERSE), "XXPage Down XXor XXMouse Whl Dn *"},
        {binding(0x22, 2048), "XXPage Down XXor XXMouse Whl Dn"},
        {binding(0, 1), "XXmouse 1"},
        {binding(0, 2), "XXmouse 2"},
        {binding(0, 16), "XXmouse 3"},
        {binding(0, 1024), "XXMouse Whl Up"},
        {binding(0, 3), ""},  // two buttons: no name
        {binding(0x41, 3), "A XXor "},
        {binding(0x22, 0, 0, VK_CONTROL),
         "XXPage Down"},  // repeatcommand: Ctrl as a modifier key is not shown
        {binding(0x0D, 0, KEYB_CTRL), "XXCtrl - XXEnter"},
        {binding(0x0D, 0, KEYB_ALT), "XXAlt - XXEnter"},
        {binding(0x0D, 0, KEYB_CTRL | KEYB_ALT, VK_SHIFT), "XXCtrl - XXAlt - XXShift - XXEnter"},
        {binding(0, 0, KEYB_CTRL), ""},  // modifiers belong to a key
        {binding(0, 0, KEYB_REVERSE), " *"},
        {binding(0x88), "KEY 136"},
    };
    for (const auto& c : cases) EXPECT_EQ(formatted(c.b), c.text) << c.text;
    // The same with the table's words.
    keyHelp({{"Keys",
              {{"NEXT", "Page Down"},
               {"OR", " or "},
               {"MWHLDN", "Mouse Wheel Down"},
               {"Ctrl-", "Ctrl+"},
               {"RETURN", "Enter"},
               {"LBUTTON", "Left Mouse Button"}}}});
    EXPECT_EQ(formatted(binding(0x22, 2048, KEYB_REVERSE)), "Page Down or Mouse Wheel Down *");
    EXPECT_EQ(formatted(binding(0x0D, 1, KEYB_CTRL)), "Ctrl+Enter or Left Mouse Button");
    // An empty table is no table.
    keyHelp({});
    EXPECT_EQ(formatted(binding(0x22, 2048, KEYB_REVERSE)), "XXPage Down XXor XXMouse Whl Dn *");
    // The text is cut at 127 characters.
    keyHelp({{"Keys", {{"NEXT", std::string(100, 'n')}, {"OR", std::string(100, 'o')}}}});
    // The key name uses 100 of the 127 characters and the joining word gets the remaining 27; the
    // mouse name and the star no longer fit.
    const std::string cut = formatted(binding(0x22, 2048, KEYB_REVERSE));
    EXPECT_EQ(cut.size(), static_cast<size_t>(kKeyBindingTextSize - 1));
    EXPECT_EQ(cut, std::string(100, 'n') + std::string(27, 'o'));
}

TEST_F(KeyTexts, TheDefaultTablesFirstPageIsMovementFromMoveForward) {
    // help_Build sorts a copy of the bindings, splits it into pages and also formats page 0 into
    // help_Text, so the texts can be checked without turning a page. A row holds the binding's
    // name, its keys and its description.
    help_Build();
    ASSERT_GT(help_PageCount, 0);
    EXPECT_EQ(help_Pages[0].category, 1u);
    EXPECT_STREQ(help_Pages[0].title, "!Movement");
    EXPECT_STREQ(help_Bindings[help_Pages[0].firstRow].name, "move_forward");
    EXPECT_STREQ(help_Text.title, "!Help - !Movement");
    EXPECT_EQ(std::string(help_Text.page), "!Page 1 of " + std::to_string(help_PageCount));
    EXPECT_STREQ(help_Text.row[0][0], "move_forward");
    EXPECT_STREQ(help_Text.row[0][1], "W");
    EXPECT_STREQ(help_Text.row[0][2], "!Forward");
    EXPECT_STREQ(help_Text.row[1][0], "move_back");
    EXPECT_EQ(help_CurrentPage, 0);
    // Axis bindings without keys and category 11 are never listed.
    key_Bindings[500] = key_Bindings[149];
    // Slot 500 is now a copy of slot 149 in category 11. The pages are a snapshot, so they must be
    // built again before the loop can see the change.
    key_Bindings[500].category = 11;
    help_Build();
    for (int32_t p = 0; p < help_PageCount; ++p) {
        EXPECT_NE(help_Pages[p].category, 11u);
        for (uint32_t r = help_Pages[p].firstRow; r <= help_Pages[p].lastRow; ++r) {
            EXPECT_STRNE(help_Bindings[r].name, "lookpitch");
            EXPECT_STRNE(help_Bindings[r].name, "rudder");
            EXPECT_NE(key_CategoryOf(help_Bindings[r]), 11u);
        }
    }
    // Categories in order, each on its own pages.
    EXPECT_EQ(pageTitles(), (std::vector<std::string>{"!Movement", "!Weapons", "!Camera", "!Map",
                                                      "!Communications", "!System"}));
    EXPECT_EQ(pageRows(0), 22);  // help orders 1001 to 1022
    // Weapons has exactly 23 rows, the most a page takes, and the titles above list it once: a
    // full page must not start an empty second one.
    EXPECT_EQ(help_Pages[1].lastRow - help_Pages[1].firstRow + 1, 23u);
    // The last page runs to the end of the copy; the formatted rows stop at 23.
    EXPECT_EQ(help_Pages[help_PageCount - 1].lastRow, 767u);
}

TEST_F(KeyTexts, ThirtyRowsOfOneCategoryTakePagesOf23And7) {
    std::vector<std::pair<uint32_t, uint32_t>> rows;
    for (uint32_t i = 0; i < 30; ++i) rows.push_back({3, 3001 + i});
    only(rows);
    help_Build();
    ASSERT_EQ(help_PageCount, 2);
    EXPECT_EQ(pageTitles(), (std::vector<std::string>{"!Camera", "!Camera"}));
    EXPECT_EQ(pageRows(0), 23);
    // The last page's range runs to the end of the copy, so its seven rows can't be counted with
    // pageRows; they are counted in the formatted text instead.
    EXPECT_EQ(help_Pages[1].lastRow, 767u);
    EXPECT_EQ(help_Pages[1].firstRow, help_Pages[0].lastRow + 1);
    help_TurnPage(1);
    int32_t shown = 0;
    // Page 1 had filled all 23 rows, so a count of 7 also shows that turning the page blanks the
    // 16 rows it does not use.
    for (const auto& row : help_Text.row) shown += row[0][0] != '\0';
    EXPECT_EQ(shown, 7);
    EXPECT_STREQ(help_Text.page, "!Page 2 of 2");
}

TEST_F(KeyTexts, HelpOrderSortsWithinTheCategoryWithNoughtLast) {
    // The slots are 1 to 6 in this order. Category decides first, then help order, with 0 after
    // all other orders, so slot 4 with {1, 0} ends category 1 although 0 is the smallest number.
    only({{2, 0}, {1, 5}, {2, 7}, {1, 0}, {1, 2}, {2, 7}});
    help_Build();
    std::vector<std::string> names;
    for (int32_t p = 0; p < help_PageCount; ++p) {
        // A command of 0 marks an unfilled row. Without that check the last page would add empty
        // names up to row 767.
        for (uint32_t r = help_Pages[p].firstRow; r <= help_Pages[p].lastRow && help_Bindings[r].command; ++r)
            names.emplace_back(help_Bindings[r].name);
    }
    // Equal keys keep their slot order.
    EXPECT_EQ(names, (std::vector<std::string>{"c1_2_5", "c1_5_2", "c1_0_4", "c2_7_3", "c2_7_6", "c2_0_1"}));
    // Slot 2 is {1, 5} and slot 1 is {2, 0}: the lower category wins whatever the help orders are.
    EXPECT_LT(help_CompareBindings(&key_Bindings[2], &key_Bindings[1]), 0);
    // Slots 3 and 6 are both {2, 7} and compare equal, so the comparison does not look at the
    // slot; keeping c2_7_3 before c2_7_6 is up to the sort.
    EXPECT_EQ(help_CompareBindings(&key_Bindings[3], &key_Bindings[6]), 0);
    EXPECT_GT(help_CompareBindings(&key_Bindings[4], &key_Bindings[5]), 0);
}

TEST_F(KeyTexts, PagesWrapBothWays) {
    only({{1, 1}, {2, 1}, {3, 1}});
    help_Build();
    ASSERT_EQ(help_PageCount, 3);
    // An argument of 1 turns forward and 0 turns back. From page 0 the forward list passes the end
    // at its third step; the backward list then starts from page 1 and passes the beginning twice.
    const int32_t down[] = {1, 2, 0, 1};
    for (int32_t page : down) {
        help_TurnPage(1);
        EXPECT_EQ(help_CurrentPage, page);
    }
    const int32_t up[] = {0, 2, 1, 0, 2};
    for (int32_t page : up) {
        help_TurnPage(0);
        EXPECT_EQ(help_CurrentPage, page);
    }
    // The walk ends on index 2. Page numbers are shown counting from 1, so this reads as page 3,
    // the page of category 3.
    EXPECT_STREQ(help_Text.title, "!Help - !Camera");
    EXPECT_STREQ(help_Text.page, "!Page 3 of 3");
}

TEST_F(KeyTexts, AThirtyThirdPageIsDroppedAndTheLastKeepsItsOwnRows) {
    // Categories 1 to 34 but 11, which is never shown: 33 pages' worth.
    std::vector<std::pair<uint32_t, uint32_t>> rows;
    // Each category gives one page. Indexes 0 to 9 hold categories 1 to 10, and since 11 is
    // skipped, index 10 holds 12 and index 31 holds 33. Category 34 would need index 32, which is
    // past the limit.
    for (uint32_t c = 1; c <= 34; ++c) rows.push_back({c, 1});
    only(rows);
    help_Build();
    ASSERT_EQ(help_PageCount, kHelpMaxPages);
    EXPECT_EQ(help_Pages[31].category, 33u);
    // The last kept page ends at its own row instead of 767, because another category follows it
    // in the copy. If it ran to the end, category 34's row would show up under category 33's
    // title.
    EXPECT_EQ(pageRows(31), 1);
    EXPECT_STREQ(help_Pages[10].title, "!NodeEditor");
    EXPECT_STREQ(help_Pages[11].title, "!Unknown Type");
    // Building starts at page 0, so 31 turns reach the last of the 32 pages.
    for (int32_t i = 0; i < kHelpMaxPages - 1; ++i) help_TurnPage(1);
    EXPECT_STREQ(help_Text.page, "!Page 32 of 32");
    EXPECT_STREQ(help_Text.row[0][0], "c33_1_33");
    EXPECT_STREQ(help_Text.row[1][0], "");  // not category 34's row
}

TEST_F(KeyTexts, NothingBoundGivesNoPagesAndEmptyTexts) {
    // This empties the default table too. With a page count of 0 there is nothing to wrap around
    // to, so turning either way has to leave the current page at 0.
    key_Bindings = {};
    help_Build();
    EXPECT_EQ(help_PageCount, 0);
    help_TurnPage(1);
    help_TurnPage(0);
    EXPECT_EQ(help_CurrentPage, 0);
    EXPECT_STREQ(help_Text.title, "");
    EXPECT_STREQ(help_Text.page, "");
}

// The title template has one text argument and the page template two numbers. A placeholder of the
// wrong kind, or one left over when the arguments are used up, stays as written: in "%s%s%n%x"
// only the first %s becomes "Moves". "%d" counts as a number like "%i", "%%" gives one percent
// sign, and a lone "%" is kept.
TEST_F(KeyTexts, TheTablesTemplatesFillOnlyWhatTheyHaveArgumentsFor) {
    only({{1, 1}});
    const struct {
        const char* title;
        const char* page;
        const char* titleLine;
        const char* pageLine;
    } cases[] = {
        {"Help - %s", "Page %i of %i", "Help - Moves", "Page 1 of 1"},
        {"%s%s%n%x", "%d/%d %s%%", "Moves%s%n%x", "1/1 %s%"},
        {"%i %s", "%s %i", "%i Moves", "%s 1"},
        {"100%", "%", "100%", "%"},
    };
    for (const auto& c : cases) {
        // The lines are formatted when the pages are built, so every new table needs another
        // help_Build before its words appear.
        keyHelp({{"Text", {{"HELPTITLE", c.title}, {"PAGE", c.page}, {"MOVEMENT", "Moves"}}}});
        help_Build();
        EXPECT_STREQ(help_Text.title, c.titleLine) << c.title;
        EXPECT_STREQ(help_Text.page, c.pageLine) << c.page;
    }
}

TEST_F(KeyTexts, TheSampleKeyHelpNamesEveryKeyAndDescribesEveryListedCommand) {
    sampleKeyHelp();
    // text_GetKeyHelp returns this default when the table has no such entry, so a result that
    // differs from it proves that the id was found.
    const char* none = "<missing>";
    for (int32_t k = 0; k < 256; ++k) {
        char id[kKeyNameTextSize], text[kKeyNameTextSize];
        key_InitKeyName(id, text, k);
        // Digits, letters and the two square brackets have plain names without the "XX" mark, so
        // they are added by code. Keys known only by number are skipped, since the table is not
        // expected to name them one by one.
        const bool named = std::strncmp(text, "XX", 2) == 0 || (k >= 0x30 && k <= 0x39) ||
                           (k >= 0x41 && k <= 0x5A) || k == 0xDB || k == 0xDD;
        if (!named) continue;
        EXPECT_STRNE(text_GetKeyHelp("Keys", id, none), none) << id;
    }
    for (const char* id : {"KEY", "Ctrl-", "Alt-", "Shift-", "OR", "MWHLUP", "MWHLDN"})
        EXPECT_STRNE(text_GetKeyHelp("Keys", id, none), none) << id;
    // The end is inclusive: category 0 and the last category both need a title in the table.
    for (uint32_t c = 0; c <= kHelpCategoryCount; ++c)
        EXPECT_STRNE(text_GetKeyHelp("Text", help_CategoryId(c), none), none) << c;
    for (const char* id : {"HELPTITLE", "PAGE", "CHANGE_SCREEN"})
        EXPECT_STRNE(text_GetKeyHelp("Text", id, none), none) << id;
    help_Build();
    for (int32_t p = 0; p < help_PageCount; ++p) {
        // Each listed binding's name is also the id of its description, so a new command in the
        // default table needs an entry in the sample's "Text" section.
        for (uint32_t r = help_Pages[p].firstRow; r <= help_Pages[p].lastRow && help_Bindings[r].command; ++r)
            EXPECT_STRNE(text_GetKeyHelp("Text", help_Bindings[r].name, none), none) << help_Bindings[r].name;
    }
    EXPECT_STREQ(help_Text.title, "Help - Movement");
    EXPECT_STREQ(help_Text.row[0][1], "W");
    EXPECT_STREQ(help_Text.row[0][2], "Move forward");
    EXPECT_EQ(formatted(binding(0x22, 2048, KEYB_REVERSE)), "Page Down or Mouse Wheel Down *");
}

namespace {

// The window exists only so that the device can be created; all its messages get the default
// handling.
PlatResult help_WindowProc(PlatWindow* w, uint32_t m, PlatWParam wp, PlatLParam lp) {
    return plat_DefWindowProc(w, m, wp, lp);
}

// The help screen drawn on an 800 by 600 device of the null executor,
// keeping what it drew, through a font of one page whose glyph c is c % 16
// pixels wide.
class HelpScreen : public KeyTexts {
protected:
    // A failed ASSERT here skips the test body, but TearDown still runs, so TearDown has to cope
    // with a half-finished set-up such as a window that is still null.
    void SetUp() override {
        KeyTexts::SetUp();
        ASSERT_EQ(plat_Init(), 0);
        window = plat_CreateWindow({"help screen", 0, 0, 800, 600, 0, help_WindowProc});
        ASSERT_NE(window, nullptr);
        gfx8::gfx8_SetExecutor(&capture);
        ASSERT_EQ(Ghw::Init(), kGhwOk);
        ASSERT_EQ(Ghw::CreateDevice(nullptr, window, 0, 800, 600, 1, 1, 32, 0), kGhwOk);
        ASSERT_EQ(Ghw::BeginScene(), kGhwOk);
        // The fonts place virtual points on the main canvas as start-up
        // has them do.
        game_InstallGfxGame();
        canvas_Main = Canvas{800, 600};
        const std::vector<uint8_t> file = fnt0_Make();
        // The record takes the font before its data is loaded, so font_Free in TearDown gets the
        // font even if loading fails.
        game_Fonts[0] = FontRecord{GFont::Create(), 1.0f, 1.0f};
        ASSERT_EQ(game_Fonts[0].font->InitFromMemory(file.data(), uint32_t(file.size())), 0);
    }
    // Roughly the reverse of SetUp: the font goes while the device still exists, and the window
    // after the graphics state. The executor is unset because it points at capture, a member that
    // dies with this fixture.
    void TearDown() override {
        font_Free(&game_Fonts[0]);
        gfx_ResetGame();
        ghw_ResetProcess();
        gfx8::gfx8_SetExecutor(nullptr);
        if (window != nullptr) plat_DestroyWindow(window);
        plat_Quit();
        KeyTexts::TearDown();
    }
    // What a text at a virtual point looks like drawn: the canvas scales
    // the point, the font places the line by its width, and the colour
    // reaches the device halved and opaque.
    static DrawnLine expected(const char* text, int32_t x, int32_t y, uint32_t align, uint32_t colour) {
        // Virtual 1024 by 768 points are scaled to 800 by 600 and rounded to the nearest pixel by
        // adding half the divisor: y 40 gives 24384 / 768 = 31. Halving shifts all channels at
        // once, and the mask removes the bit each one receives from its neighbour, so 0xFF30C040
        // becomes 0xFF186020.
        DrawnLine line{
            0, static_cast<float>((600 * y + 384) / 768), {}, (colour >> 1 & 0x7F7F7F) | 0xFF000000};
        float width = 0;
        for (const char* c = text; *c != '\0'; ++c) {
            // The cast keeps characters above 0x7F from giving a negative width. 'W' is 0x57, so
            // it is 7 pixels wide.
            line.widths.push_back(static_cast<float>(static_cast<uint8_t>(*c) % 16));
            width += line.widths.back();
        }
        const float at = static_cast<float>((800 * x + 384) / 1024);
        // Alignment 0 starts at the point, 1 is centred on it and 2 ends there. "W" aligned right
        // at x 472 has its point at pixel 369 and so starts at 362.
        line.left = align == 0 ? at : align == 1 ? at - width / 2 : at - width;
        return line;
    }

    TextCapture capture;
    PlatWindow* window = nullptr;
};

}  // namespace

TEST_F(HelpScreen, IsDrawnThroughTheFontWhileItsFlagIsSet) {
    const int32_t bands[8] = {0, 600, 600, 0, 768, 768, 0, 768};
    std::memcpy(game_ScreenBands, bands, sizeof bands);
    overlay_TextColour = 0xFF30C040;
    help_Build();
    // With the flag still clear neither text nor the box may appear; the same call after setting
    // the flag draws both.
    help_Draw();
    EXPECT_TRUE(capture.draws.empty());
    EXPECT_EQ(fake_Log.count, 0);
    overlay_HelpShown = 1;
    help_Draw();
    ASSERT_EQ(fake_Log.count, 1);
    EXPECT_STREQ(fake_Log.call[0], "stdbox_Draw(16,16,1008,752,255,!Help - !Movement)");
    // The title centred, each row's keys ending left of the middle and its
    // action starting right of it, 25 units a row, then the page and the
    // hint centred under the keys; a row without text draws nothing.
    std::vector<DrawnLine> want = {expected("!Help - !Movement", 512, 40, 1, 0xFF30C040)};
    // The name in column 0 is not drawn. The last of the 23 rows lies at 90 + 25 * 22 = 640, above
    // the page line at 675.
    for (int32_t row = 0; row < kHelpRowsPerPage; ++row) {
        for (const auto& [text, x, align] :
             {std::tuple{help_Text.row[row][1], 472, 2u}, std::tuple{help_Text.row[row][2], 512, 0u}})
            if (text[0] != '\0') want.push_back(expected(text, x, 90 + 25 * row, align, 0xFF30C040));
    }
    want.push_back(expected(help_Text.page, 472, 675, 1, 0xFF30C040));
    want.push_back(expected("!PgUp and PgDn to change pages", 472, 700, 1, 0xFF30C040));
    // The lists are compared as a whole, so the order of drawing counts too: within a row the keys
    // come before the action.
    EXPECT_EQ(capture_Lines(capture), want);
    // The list above was built from help_Text itself and would agree with wrong rows as well.
    // These two checks pin the first row to known words.
    EXPECT_EQ(want[1], expected("W", 472, 90, 2, 0xFF30C040));
    EXPECT_EQ(want[2], expected("!Forward", 512, 90, 0, 0xFF30C040));
    overlay_TextColour = 0xFFFFFFFFu;
}
