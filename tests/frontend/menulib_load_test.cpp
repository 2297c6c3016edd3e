// Menu files loaded from a scratch game folder: what a load keeps and what
// it says when it fails, the finds, the string tables made by the table
// compiler and the sound set with its banks.
#include <time.h>

#include <cstdio>
#include <functional>

#include "menulib_fixture.h"
#include "mklwf/lwf_write.h"
#include "mkstrtab/strtab_write.h"
#include "runtime/sys.h"
#include "runtime/text.h"

namespace {

// Notes the bank's state at the moment of the call, so "sound(start,loaded)" also shows that the
// bank was read before the sound was asked for.
int32_t recordSound(const char* name, SoundBank* bank) {
    fake_Record("sound(%s,%s)", name, bank->loaded ? "loaded" : "empty");
    return 0;
}

// A bank whose one entry is named entryName.
std::string bankWith(const char* entryName) {
    // The smallest bank the tests need: one piece of data without content, and one entry with a
    // single layer holding one default member. Just the entry's name matters, as the tests look it
    // up with sndtrig_FindEntry.
    LwfBank b;
    LwfData d;
    d.name = "beep";
    b.data.push_back(d);
    LwfEntry e;
    e.name = entryName;
    LwfLayer l;
    l.members.push_back(LwfMember{});
    e.layers.push_back(l);
    b.entries.push_back(e);
    const std::vector<uint8_t> bytes = lwfwrite_Write(b);
    // Built from a pair of iterators, as the bytes are binary: a string made from a plain pointer
    // would end at the first zero byte.
    return std::string(bytes.begin(), bytes.end());
}

// Turns sections of name and text pairs into the bytes of a string table file, ready for Write.
std::string tableOf(const std::vector<StrtabSection>& sections) {
    const std::vector<uint8_t> bytes = strtab_Write(sections);
    return std::string(bytes.begin(), bytes.end());
}

// Adds to the base a started library, the recording sound hook and a menu.bin whose one entry
// makes exactly one string. Tests that need another table overwrite that file.
class MenuLoad : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        ASSERT_EQ(mnu_Init(800, 600), 1);
        // Has to be set before a test loads a file, because a load plays the start sound by
        // itself.
        mnu_SetSoundHook(recordSound);
        Write("menu.bin", tableOf({{"MENU", {{"EXIT", "Exit"}}}}));
    }
    static int32_t Count(const MenuPrimList& l) { return l.count; }
    // Sums the counts of the twelve lists named here. A list added to MenuLists must be added to
    // this array too, or a primitive left behind in it would go unnoticed.
    static int32_t Primitives() {
        const MenuLists& l = mnu_Lists;
        int32_t n = 0;
        for (const MenuPrimList* p :
             {&l.colours, &l.fonts, &l.strings, &l.texts, &l.windows, &l.images, &l.sprites, &l.cursors,
              &l.buttons, &l.scrollbars, &l.screens, &l.elements})
            n += p->count;
        return n;
    }
};

// The first load makes two primitives, one string from menu.bin and one screen element from WND.
// The failed load must then drop both along with the string table: the old menu does not survive a
// file that cannot be opened.
TEST_F(MenuLoad, AMissingFileLeavesEveryListEmpty) {
    Write("a.mnu", "STRING_RESOURCE s { FILE=menu.bin; }\nSCREEN main { WND=w; }\n");
    ASSERT_EQ(mnu_LoadMenuFile("a.mnu"), 1);
    EXPECT_EQ(Primitives(), 2);
    EXPECT_STREQ(mnu_Lib.loadMessage, "");
    EXPECT_EQ(mnu_LoadMenuFile("nosuch.mnu"), 0);
    EXPECT_EQ(Primitives(), 0);
    EXPECT_EQ(mnu_Lib.strings, nullptr);
    EXPECT_STREQ(mnu_Lib.loadMessage, "nosuch.mnu: could not be opened");
    EXPECT_TRUE(Has(Traces(), "ERROR - Menu resource file (nosuch.mnu) could not be opened."));
}

TEST_F(MenuLoad, AParseStoppedHalfwayKeepsWhatCameBeforeAndLoadsNoSoundSet) {
    Write("menu.lwf", bankWith("start"));
    Write("broken.mnu",
          "SOUND s { FILE=menu.lwf; SSTART=start; }\nSCREEN main { WND=w1; }\nSCREEN bad {\nX = 1;\n}\n"
          "SCREEN late { WND=w2; }\n");
    EXPECT_EQ(mnu_LoadMenuFile("broken.mnu"), 0);
    // Of the three screens "main" alone is left: "bad" was never completed, and "late" comes after
    // the point where the parse stopped.
    ASSERT_EQ(Count(mnu_Lists.screens), 1);
    EXPECT_STREQ(mnu_Lists.screens.entries[0].name, "main");
    EXPECT_EQ(mnu_Lib.sound.loaded, 0);
    EXPECT_EQ(mnu_Lib.sound.bank.loaded, 0);
    EXPECT_TRUE(Calls().empty());
    // The message names the file and the line, for the caller and the trace.
    EXPECT_STREQ(mnu_Lib.loadMessage, "broken.mnu: Expected ';' got '=' at line 4");
    const std::vector<std::string> traces = Traces();
    // A starting line without its ending line is how the trace shows a parse that broke off.
    EXPECT_TRUE(Has(traces, "Starting MN2 Parse"));
    EXPECT_TRUE(Has(traces, "Expected ';' got '=' at line 4"));
    EXPECT_FALSE(Has(traces, "Ending MN2 Parse"));
    EXPECT_TRUE(Has(traces, "ERROR - Menu resource file (broken.mnu) could not be opened."));
}

TEST_F(MenuLoad, AFileEndingInsideABlockLoadsAndSaysWhere) {
    Write("open.mnu", "SCREEN main { WND=w1; }\nSCREEN open {\nWND=w2;\n");
    EXPECT_EQ(mnu_LoadMenuFile("open.mnu"), 1);
    EXPECT_EQ(Count(mnu_Lists.screens), 1);
    EXPECT_STREQ(mnu_Lib.loadMessage, "open.mnu: Unexpected end of file at line 4");
}

// The flag stays at 1 after the failed load, because that load destroys the old menu and puts no
// new one in its place.
TEST_F(MenuLoad, DestroyingSetsMenuChangedAndALoadClearsIt) {
    Write("a.mnu", "SCREEN main { WND=w; }\n");
    mnu_DestroyAll();
    EXPECT_EQ(mnu_MenuChanged, 1);
    EXPECT_EQ(mnu_LoadMenuFile("a.mnu"), 1);
    EXPECT_EQ(mnu_MenuChanged, 0);
    EXPECT_EQ(mnu_LoadMenuFile("nosuch.mnu"), 0);
    EXPECT_EQ(mnu_MenuChanged, 1);
}

// WND and CURSOR make one screen element apiece, hence the 2 for SCREEN, and the one entry of
// menu.bin is the 1 for STRING_RESOURCE. The window list itself stays at 0, since WND in a screen
// merely names a window.
TEST_F(MenuLoad, DestroyingCountsEachKindInItsOrder) {
    Write("a.mnu", "STRING_RESOURCE s { FILE=menu.bin; }\nSCREEN main { WND=w; CURSOR=c; }\n");
    ASSERT_EQ(mnu_LoadMenuFile("a.mnu"), 1);
    // Forgets the lines of the load, so that the exact comparison below starts with the first
    // destroyed kind.
    Traces();
    mnu_DestroyAll();
    EXPECT_EQ(
        Traces(),
        (std::vector<std::string>{
            "[WND] - 0 primatives were destroyed.", "[RGB] - 0 primatives were destroyed.",
            "[FONT] - 0 primatives were destroyed.", "[TEXT] - 0 primatives were destroyed.",
            "[STRING_RESOURCE] - 1 primatives were destroyed.", "[IMAGE] - 0 primatives were destroyed.",
            "[SPRITE] - 0 primatives were destroyed.", "[CURSOR] - 0 primatives were destroyed.",
            "[BUTTON] - 0 primatives were destroyed.", "[SCROLLBAR] - 0 primatives were destroyed.",
            "[ELEMENTS] - 0 primatives were destroyed.", "[SCREEN] - 2 primatives were destroyed."}));
}

// Three loads in a row: a.mnu sets the sounds, b.mnu has no SOUND block and so runs with those of
// a.mnu, c.mnu brings its own. The start sound is played on each load, the second time from the
// kept set.
TEST_F(MenuLoad, AFileWithoutSoundKeepsTheSetLoadsItsBankAgainAndPlaysItsStart) {
    Write("menu.lwf", bankWith("start"));
    Write("other.lwf", bankWith("other"));
    Write("a.mnu", "SOUND s { FILE=menu.lwf; SSTART=start; SNEWSCREEN=next; }\n");
    Write("b.mnu", "SCREEN x { WND=w; }\n");
    Write("c.mnu", "SOUND s { FILE=other.lwf; SSTART=other; }\n");
    ASSERT_EQ(mnu_LoadMenuFile("a.mnu"), 1);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"sound(start,loaded)"}));
    ASSERT_EQ(mnu_LoadMenuFile("b.mnu"), 1);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"sound(start,loaded)"}));
    EXPECT_EQ(mnu_Lib.sound.loaded, 1);
    EXPECT_NE(sndtrig_FindEntry("start", &mnu_Lib.sound.bank), nullptr);
    // The bank has no entry "next", yet the hook is called with that name: the library passes
    // event names on without looking them up first.
    mnu_PlayNewScreenSound();
    EXPECT_EQ(Calls(), (std::vector<std::string>{"sound(next,loaded)"}));
    // Another file's bank replaces the one loaded; an empty event name plays
    // nothing.
    ASSERT_EQ(mnu_LoadMenuFile("c.mnu"), 1);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"sound(other,loaded)"}));
    EXPECT_NE(sndtrig_FindEntry("other", &mnu_Lib.sound.bank), nullptr);
    EXPECT_EQ(sndtrig_FindEntry("start", &mnu_Lib.sound.bank), nullptr);
    // c.mnu gives no SNEWSCREEN, so silence here shows that "next" from a.mnu did not carry over
    // into the new set.
    mnu_PlayNewScreenSound();
    EXPECT_TRUE(Calls().empty());
}

// The first FILE is valid and the second too long. The refusal empties the field instead of
// keeping menu.lwf, so no bank is loaded and the start sound is not played, but the load as a
// whole still succeeds.
TEST_F(MenuLoad, ASoundFileLongerThanItsFieldIsRefused) {
    Write("menu.lwf", bankWith("start"));
    // One character more than the 63 that fit, the shortest name that must be refused.
    const std::string name(64, 'f');
    Write("a.mnu", "SOUND s { FILE=menu.lwf; FILE=" + name + "; SSTART=start; }\n");
    ASSERT_EQ(mnu_LoadMenuFile("a.mnu"), 1);
    EXPECT_STREQ(mnu_Lib.sound.fileName, "");
    EXPECT_EQ(mnu_Lib.sound.loaded, 0);
    EXPECT_TRUE(Calls().empty());
    EXPECT_TRUE(Has(Traces(), "ERROR - [SOUND] file name (" + name + ") is longer than 63 characters."));
}

// A button's own name is tried first, and the name of the SOUND block serves when the button has
// none. The hover out event has neither and stays silent, so five calls leave three records.
TEST_F(MenuLoad, TheButtonsOwnSoundsWinOverTheEventSounds) {
    Write("menu.lwf", bankWith("start"));
    Write("a.mnu", "SOUND s { FILE=menu.lwf; SBUTTONDOWN=down; SBUTTONHOVERIN=in; }\n");
    ASSERT_EQ(mnu_LoadMenuFile("a.mnu"), 1);
    Calls();
    MenuButton b{};
    std::snprintf(b.sound, sizeof b.sound, "click");
    // This name silences the button: the event sound "in" is not used in its place, although the
    // file defines it.
    std::snprintf(b.inSound, sizeof b.inSound, "no_sound");
    mnu_PlayButtonDownSound(&b);
    mnu_PlayHoverInSound(&b);
    mnu_PlayHoverOutSound(&b);  // neither the button's nor the event's
    // With both names empty the same two calls now fall back to "down" and "in".
    b.sound[0] = b.inSound[0] = '\0';
    mnu_PlayButtonDownSound(&b);
    mnu_PlayHoverInSound(&b);
    EXPECT_EQ(Calls(),
              (std::vector<std::string>{"sound(click,loaded)", "sound(down,loaded)", "sound(in,loaded)"}));
}

// A second mnu_Init must replace the old log with a fresh header. The failed parse and the failed
// find after it must add nothing, as such lines go to the error log's trace instead.
TEST_F(MenuLoad, TheLogHoldsItsHeaderAloneInUtc) {
    SysMgr.titleText = "Kestrel";
    SysMgr.versionText = "1.2";
    // Builds the expected header with the current UTC day. tm_mon counts from 0 and tm_year from
    // 1900, hence the 1 and the 1900 added.
    auto header = [] {
        const time_t now = time(nullptr);
        struct tm t {};
        gmtime_r(&now, &t);
        char text[128];
        std::snprintf(text, sizeof text, "\n mnulib.log for Kestrel (1.2) on %d/%d/%d \n\n", t.tm_mon + 1,
                      t.tm_mday, t.tm_year + 1900);
        return std::string(text);
    };
    Write("mnulib.log", "an old log\n");
    // Taken before and after the call, because midnight may fall between them; the log has to
    // equal one of the two.
    const std::string before = header();
    mnu_Init(1024, 768);
    const std::string after = header();
    Write("broken.mnu", "A{X = 1;}");
    EXPECT_EQ(mnu_LoadMenuFile("broken.mnu"), 0);
    mnu_FindButton("nosuch");
    const std::string log = readWholeFile("mnulib.log");
    EXPECT_TRUE(log == before || log == after) << log;
    EXPECT_NE(mnu_Lib.gfx.GetCaps, nullptr);
    // The menu's own space is 800x600, so a width of 1024 gives 1024 / 800 = 1.28 towards the
    // screen, and the height goes the other way with 600 / 768. The values also show that the
    // second mnu_Init replaced the scales of the first.
    EXPECT_FLOAT_EQ(mnu_Lib.toScreenX, 1.28f);
    EXPECT_FLOAT_EQ(mnu_Lib.toMenuY, 600.0f / 768.0f);
}

TEST_F(MenuLoad, TheTraceWritesNothingWhileTheErrorLogIsOff) {
    errlog_On = 0;
    // The set-up ran with the log on and may have left lines in the file, so it is removed before
    // the silent load.
    std::remove("_errlog.txt");
    EXPECT_EQ(mnu_LoadMenuFile("nosuch.mnu"), 0);
    EXPECT_EQ(readWholeFile("_errlog.txt"), "");
}

// Each kind's find over a list made by hand.
struct FindCase {
    // The tag in brackets expected in the trace when the find misses.
    const char* kind;
    MenuPrimList* list;
    // Wraps finds of different return types behind one signature, so that a single loop can
    // compare plain addresses.
    std::function<void*(const char*)> find;
    // True where the names "null" and "" give nothing even if the list holds entries called that.
    bool noneForNull;
    // False for the scrollbar alone, whose find misses without a word.
    bool tracesMiss;
};

// Runs the same four entries through ten lists. "DUP" must give &a, the earlier of two names that
// differ only in case, and "null" and "" give their own entries or nothing, as noneForNull says.
TEST_F(MenuLoad, FindsGiveTheFirstOfANameAndNoneForNullWhereTheKindSays) {
    MenuLists& l = mnu_Lists;
    const FindCase cases[] = {
        {"STRING", &l.strings, [](const char* n) { return static_cast<void*>(mnu_FindString(n)); }, true,
         true},
        {"WND", &l.windows, [](const char* n) { return static_cast<void*>(mnu_FindWindow(n)); }, true, true},
        {"BUTTON", &l.buttons, [](const char* n) { return static_cast<void*>(mnu_FindButton(n)); }, false,
         true},
        {"FONT", &l.fonts, [](const char* n) { return static_cast<void*>(mnu_FindFont(n)); }, true, true},
        {"TEXT", &l.texts, [](const char* n) { return static_cast<void*>(mnu_FindText(n)); }, false, true},
        {"SCROLLBAR", &l.scrollbars, [](const char* n) { return static_cast<void*>(mnu_FindScrollbar(n)); },
         false, false},
        {"CURSOR", &l.cursors, [](const char* n) { return static_cast<void*>(mnu_FindCursor(n)); }, false,
         true},
        {"IMAGE", &l.images, [](const char* n) { return static_cast<void*>(mnu_FindImage(n)); }, true, true},
        {"SPRITE", &l.sprites, [](const char* n) { return static_cast<void*>(mnu_FindSprite(n)); }, false,
         true},
        {"RGB", &l.colours, [](const char* n) { return static_cast<void*>(mnu_FindColour(n)); }, false, true},
    };
    // Stand in for primitives: the finds return their addresses, and the contents are not looked
    // at. They live on the stack, so the entries are added without a destroy function.
    int a = 0, b = 0, c = 0, d = 0;
    for (const FindCase& fc : cases) {
        ASSERT_NE(mnu_AddEntry(fc.list, "Dup", &a, 0, nullptr), nullptr);
        ASSERT_NE(mnu_AddEntry(fc.list, "dup", &b, 0, nullptr), nullptr);
        ASSERT_NE(mnu_AddEntry(fc.list, "NULL", &c, 0, nullptr), nullptr);
        ASSERT_NE(mnu_AddEntry(fc.list, "", &d, 0, nullptr), nullptr);
        EXPECT_EQ(fc.find("DUP"), &a) << fc.kind;
        EXPECT_EQ(fc.find("null"), fc.noneForNull ? nullptr : &c) << fc.kind;
        EXPECT_EQ(fc.find(""), fc.noneForNull ? nullptr : &d) << fc.kind;
        // Drops what the finds above may have traced, leaving the miss below alone in the
        // comparison.
        Traces();
        EXPECT_EQ(fc.find("missing"), nullptr) << fc.kind;
        const std::vector<std::string> expected =
            fc.tracesMiss ? std::vector<std::string>{std::string("ERROR - [") + fc.kind +
                                                     "] primative (missing) was not found."}
                          : std::vector<std::string>{};
        EXPECT_EQ(Traces(), expected) << fc.kind;
        // Takes the entries out while the four ints still exist, so that no list keeps a pointer
        // into this function's stack.
        mnu_ClearList(fc.list);
    }
}

// Both the stored and the searched name are cut to 31 characters before they are compared, so 31
// characters plus "zzz" still find the window. It is not a search by prefix: 30 characters find
// nothing.
TEST_F(MenuLoad, NamesAreCutAndFoundByTheirFirstThirtyOneCharacters) {
    const std::string forty = "abcdefghijklmnopqrstuvwxyz0123456789ABCD";
    MenuWindow* w = AddWindow(forty.c_str());
    EXPECT_EQ(std::string(mnu_Lists.windows.entries[0].name), forty.substr(0, 31));
    EXPECT_EQ(mnu_FindWindow(forty.c_str()), w);
    EXPECT_EQ(mnu_FindWindow(forty.substr(0, 31).c_str()), w);
    EXPECT_EQ(mnu_FindWindow((forty.substr(0, 31) + "zzz").c_str()), w);
    EXPECT_EQ(mnu_FindWindow(forty.substr(0, 30).c_str()), nullptr);
}

TEST_F(MenuLoad, ListsGrowAHundredEntriesAtATimeAndDestroyEachPrimitive) {
    // Static because the destroy callback is a plain function pointer and its lambda can capture
    // nothing. The reset in the next line is needed when the test is repeated in one process.
    static int destroyed;
    destroyed = 0;
    for (int i = 0; i < 250; ++i)
        Add<MenuString>(&mnu_Lists.texts, ("t" + std::to_string(i)).c_str(), kMenuKindText,
                        [](void*) { ++destroyed; });
    // 250 entries in steps of 100 need three steps, so 300.
    EXPECT_EQ(mnu_Lists.texts.capacity, 300u);
    // The entries may move when the list grows; the owner must still be the list itself
    // afterwards.
    EXPECT_EQ(mnu_Lists.texts.entries[249].owner, &mnu_Lists.texts);
    EXPECT_EQ(mnu_FindText("T249"), mnu_Lists.texts.entries[249].primitive);
    EXPECT_EQ(mnu_DestroyList(&mnu_Lists.texts), 250);
    EXPECT_EQ(destroyed, 250);
    EXPECT_EQ(mnu_Lists.texts.entries, nullptr);
    EXPECT_EQ(mnu_Lists.texts.capacity, 0u);
}

// Adds nothing to the set-up and just groups the string table tests under a name of their own.
class MenuStrings : public MenuLoad {};

// hotPos is the place in the shortened text of the character that followed the marker, and the key
// is that character in upper case. "e{hot}xit" becomes "exit" with 1 and 'X'. A marker at the very
// end, as in "Quit{hot}", is taken out but gives -1 for both, as does a text without a marker.
TEST_F(MenuStrings, EachEntryBecomesAStringWithTheFirstHotMarkerTakenOut) {
    Write("menu.bin",
          tableOf({{"MENU",
                    {{"EXIT", "Exit{hot}X"},
                     {"PLAIN", "Plain"},
                     {"TWO", "A{hot}B{hot}C"},
                     {"END", "Quit{hot}"},
                     {"LOWER", "e{hot}xit"}}},
                   {"MORE", {{"EXIT", "Second"}, {"LONGNAME_ABCDEFGHIJKLMNOPQRSTUVWXYZ", "Long"}}}}));
    Write("a.mnu", "STRING_RESOURCE s { FILE=menu.bin; }\n");
    ASSERT_EQ(mnu_LoadMenuFile("a.mnu"), 1);
    // Five entries of MENU and two of MORE: the sections run on into one list, and the index
    // counts across them.
    ASSERT_EQ(mnu_Lists.strings.count, 7);
    const struct {
        const char* name;
        const char* text;
        int32_t hotPos, hotKey, index;
    } expected[] = {
        {"EXIT", "ExitX", 4, 'X', 0}, {"PLAIN", "Plain", -1, -1, 1}, {"TWO", "AB{hot}C", 1, 'B', 2},
        {"END", "Quit", -1, -1, 3},   {"LOWER", "exit", 1, 'X', 4},
    };
    for (const auto& e : expected) {
        // EXIT stands in both sections; the find gives the one of MENU, with index 0.
        const MenuString* s = mnu_FindString(e.name);
        ASSERT_NE(s, nullptr) << e.name;
        EXPECT_STREQ(s->text, e.text) << e.name;
        EXPECT_EQ(s->hotPos, e.hotPos) << e.name;
        EXPECT_EQ(mnu_StringHotKey(s), e.hotKey) << e.name;
        EXPECT_EQ(s->index, e.index) << e.name;
    }
    // Every entry's name, in entry order, as the table gives it, cut to 31.
    for (int32_t n = 0; n < 7; ++n) {
        // Read by place and not by name, because the second EXIT cannot be reached by a find. The
        // 35 characters of the long name lose their last four here.
        const auto* s = static_cast<const MenuString*>(mnu_Lists.strings.entries[n].primitive);
        EXPECT_EQ(s->index, n);
        EXPECT_EQ(std::string(s->name), std::string(text_GetKeyName(mnu_Lib.strings, n)).substr(0, 31));
    }
}

// The limit is 15 characters with the extension: "abcdefghijk.bin" has exactly 15 and loads, one
// letter more is refused. A missing FILE and an empty one give the same line.
TEST_F(MenuStrings, AStringTableIsRefusedWithoutItsFileOrWithAFileNameLongerThanItsField) {
    Write("abcdefghijk.bin", tableOf({{"MENU", {{"EXIT", "Exit"}}}}));
    const struct {
        const char* block;
        int32_t result;
        const char* trace;
    } cases[] = {
        {"STRING_RESOURCE s { FILE=abcdefghijk.bin; }", 1, nullptr},
        {"STRING_RESOURCE s { FILE=abcdefghijkl.bin; }", 0,
         "ERROR - [STRING_RESOURCE] file name (abcdefghijkl.bin) is longer than 15 characters."},
        {"STRING_RESOURCE s { X=menu.bin; }", 0, "ERROR - [STRING_RESOURCE] resource file not defined."},
        {"STRING_RESOURCE s { FILE=; }", 0, "ERROR - [STRING_RESOURCE] resource file not defined."},
        {"STRING_RESOURCE s { FILE=gone.bin; }", 0,
         "ERROR - [STRING_RESOURCE] file (gone.bin) could not be loaded."},
    };
    for (const auto& c : cases) {
        Write("s.mnu", c.block);
        Traces();
        EXPECT_EQ(mnu_LoadMenuFile("s.mnu"), c.result) << c.block;
        // The result doubles as the expected count, since the one table that loads has a single
        // entry. It also shows that a refused block leaves no strings of the case before it.
        EXPECT_EQ(mnu_Lists.strings.count, c.result) << c.block;
        if (c.trace != nullptr) {
            EXPECT_TRUE(Has(Traces(), c.trace)) << c.block;
        }
    }
}

}  // namespace
