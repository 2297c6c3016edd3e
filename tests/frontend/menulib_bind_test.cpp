// The game's callback table bound by name: to buttons made the way their
// reader makes them, to the screen elements of a menu file, and to images.
#include "menulib_fixture.h"

namespace {

// The tests of this file compare these three by address to tell which table record won; their
// return values are not read.
int32_t first(void*, int32_t) { return 1; }
int32_t second(void*, int32_t) { return 2; }
int32_t third(void*, int32_t) { return 3; }

// Starts the library at 800x600 over the base fixture, so a test can fill mnu_Lists by hand and
// then bind.
class MenuBind : public MenuTest {
protected:
    void SetUp() override {
        // The base comes first: mnu_Init needs its heaps and must write its files in the scratch
        // folder.
        MenuTest::SetUp();
        mnu_Init(800, 600);
    }
    // Fills in the activate name alone. The other names stay empty because Add zeroes the
    // primitive, and an empty name is neither bound nor traced, so a test sees just the names it
    // sets itself.
    static MenuButton* Button(const char* name, const char* callback) {
        MenuButton* b = AddButton(name);
        std::snprintf(b->callbackName, sizeof b->callbackName, "%s", callback);
        return b;
    }
};

// Names match without regard to case, and the whole table is walked, so a later record overwrites
// an earlier one. For b, "go" first gives first with 1, then "GO" gives second with 2.
TEST_F(MenuBind, ALaterRecordWinsAndOnlyTheActivateCallbackKeepsItsParam) {
    MenuButton* b = Button("b", "go");
    std::snprintf(b->hoverInName, sizeof b->hoverInName, "hover");
    MenuButton* hoverOnly = Button("h", "");
    std::snprintf(hoverOnly->hoverInName, sizeof hoverOnly->hoverInName, "HOVER");
    // The 7 on the hover record is the probe: it must reach neither button, so b ends with the 2
    // of its activate record and h keeps 0.
    const MenuCallback table[] = {{"go", first, 1}, {"hover", third, 7}, {"GO", second, 2}, {"", nullptr, 0}};
    mnu_BindCallbacks(table);
    EXPECT_EQ(b->activate, second);
    EXPECT_EQ(b->param, 2);
    EXPECT_EQ(b->hoverIn, third);
    EXPECT_EQ(hoverOnly->hoverIn, third);
    EXPECT_EQ(hoverOnly->activate, nullptr);
    EXPECT_EQ(hoverOnly->param, 0);
    EXPECT_TRUE(Traces().empty());
}

// An empty name is the terminator even when records follow it. "two" and "twice" stand behind it
// here, so they are reported missing just like "out", which is nowhere in the table.
TEST_F(MenuBind, TheTableEndsAtItsFirstEmptyName) {
    MenuButton* a = Button("a", "one");
    MenuButton* b = Button("b", "two");
    std::snprintf(b->doubleClickName, sizeof b->doubleClickName, "twice");
    std::snprintf(b->hoverOutName, sizeof b->hoverOutName, "out");
    const MenuCallback table[] = {
        {"one", first, 0}, {"", nullptr, 0}, {"two", second, 0}, {"twice", third, 0}};
    mnu_BindCallbacks(table);
    EXPECT_EQ(a->activate, first);
    EXPECT_EQ(b->activate, nullptr);
    // The lines come in the order activate, double click, hover out, and the bound button a adds
    // none. The comparison is exact, so a change of order or wording breaks it.
    EXPECT_EQ(Traces(),
              (std::vector<std::string>{"ERROR - [BUTTON] activate callback function (two) not found.",
                                        "ERROR - [BUTTON] double click callback function (twice) not found.",
                                        "ERROR - [BUTTON] hover out callback function (out) not found."}));
    // A null table is accepted and leaves earlier bindings as they were.
    mnu_BindCallbacks(nullptr);
    EXPECT_EQ(a->activate, first);
}

// The name NULL means no callback, even though the table holds a record called "NULL" with a
// function and a 5. Sound names get the same treatment in either case of letters, while a real
// name such as "whoosh" is left alone.
TEST_F(MenuBind, NullCallbacksBindNothingAndTraceNothingAndNullSoundsAreEmptied) {
    MenuButton* b = Button("b", "NULL");
    std::snprintf(b->sound, sizeof b->sound, "null");
    std::snprintf(b->inSound, sizeof b->inSound, "NULL");
    std::snprintf(b->outSound, sizeof b->outSound, "whoosh");
    const MenuCallback table[] = {{"NULL", first, 5}, {"", nullptr, 0}};
    mnu_BindCallbacks(table);
    EXPECT_EQ(b->activate, nullptr);
    EXPECT_EQ(b->param, 0);
    EXPECT_STREQ(b->sound, "");
    EXPECT_STREQ(b->inSound, "");
    EXPECT_STREQ(b->outSound, "whoosh");
    EXPECT_TRUE(Traces().empty());
}

TEST_F(MenuBind, ScreenElementsBindByTheirCallbackNamesAndTraceWhatIsMissing) {
    MenuScrollTemplate t{};
    std::snprintf(t.name, sizeof t.name, "bar");
    std::snprintf(t.callbackName, sizeof t.callbackName, "onScroll");
    // The template has to be there before the block is handled, because the scroll element takes
    // its callback name "onScroll" from it at that moment.
    ASSERT_NE(mnu_AddScrollTemplate(t), nullptr);
    const MN2Pair pairs[] = {{"SCROLL", "bar"},
                             {"INIT_CALLBACK", "onInit"},
                             {"PUMP", "lost"},
                             {"UNINIT_CALLBACK", "gone"},
                             {"RENDER_CALLBACK", "none"},
                             {"BMS", "m.bms"},
                             {"BMS_CALLBACK", "onBms"},
                             {"CINE", "intro"}};
    // The 8 is the number of pairs in the array above and must follow it when pairs are added.
    const MN2Block block{"SCREEN", "s", pairs, 8, 1};
    ASSERT_EQ(mnu_HandleBlock(&block), 1);
    const MenuCallback table[] = {
        {"onScroll", first, 0}, {"ONINIT", second, 0}, {"onBms", third, 0}, {"", nullptr, 0}};
    // Drops whatever the set-up traced, so that the comparison below sees the lines of the binding
    // alone.
    Traces();
    mnu_BindCallbacks(table);
    const MenuPrimList& l = mnu_Lists.screens;
    ASSERT_EQ(l.count, 8);
    // Entries hold untyped pointers; this cast is right for the screens list alone. Indices 0, 1
    // and 5 are the places of SCROLL, INIT_CALLBACK and BMS among the pairs.
    auto element = [&](int i) { return static_cast<const MenuScreenElement*>(l.entries[i].primitive); };
    EXPECT_EQ(element(0)->callback, first);
    EXPECT_EQ(element(1)->callback, second);
    EXPECT_EQ(element(5)->callback, third);
    // The unmatched render callback "none" leaves no line, whereas CINE, which has no
    // CINE_CALLBACK pair, is reported with an empty name.
    EXPECT_EQ(Traces(),
              (std::vector<std::string>{"ERROR - [SCREEN] CODEPUMP callback function (lost) not found.",
                                        "ERROR - [SCREEN] MENUUNINIT callback function (gone) not found.",
                                        "ERROR - [SCREEN] CINE callback function () not found."}));
}

// A record fills one slot per image. "draw" names both render and init, so the record goes to
// render and init stays null; "done" matches neither of those and reaches uninit.
TEST_F(MenuBind, AnImageRecordSetsTheFirstOfRenderInitAndUninitItNames) {
    auto* image = Add<MenuImage>(&mnu_Lists.images, "pic", kMenuKindImage);
    std::snprintf(image->renderName, sizeof image->renderName, "draw");
    std::snprintf(image->initName, sizeof image->initName, "draw");
    std::snprintf(image->uninitName, sizeof image->uninitName, "done");
    const MenuCallback table[] = {{"draw", first, 0}, {"done", second, 0}, {"", nullptr, 0}};
    mnu_BindCallbacks(table);
    EXPECT_EQ(image->render, first);
    EXPECT_EQ(image->init, nullptr);
    EXPECT_EQ(image->uninit, second);
}

TEST_F(MenuBind, ALongTableBindsAsAShortOne) {
    for (const int records : {3, 600}) {
        MenuButton* b = Button("b", "late");
        // One record more than asked for: the vector zeroes its elements, so the last has an empty
        // name and ends the table.
        std::vector<MenuCallback> table(static_cast<size_t>(records) + 1);
        for (int i = 0; i < records; ++i) {
            std::snprintf(table[i].name, sizeof table[i].name, "cb%d", i);
            table[i].function = first;
        }
        // The first and the last record carry the searched name in different case. The last must
        // win at both lengths, giving second and 9 instead of first and 1.
        std::snprintf(table[0].name, sizeof table[0].name, "LATE");
        table[0].param = 1;
        std::snprintf(table[records - 1].name, sizeof table[records - 1].name, "late");
        table[records - 1].function = second;
        table[records - 1].param = 9;
        mnu_BindCallbacks(table.data());
        EXPECT_EQ(b->activate, second) << records;
        EXPECT_EQ(b->param, 9) << records;
        // Empties the list before the next length, so that the second pass binds a fresh button
        // and not one still holding the first pass's result.
        mnu_DestroyList(&mnu_Lists.buttons);
    }
}

// The plural call writes both words, the singular one captureKeys alone. From 1 and 1 the singular
// 0 leaves the mouse word at 1, and the plural 0 then clears it.
TEST_F(MenuBind, TheKeyboardModesSetTheirCaptureWords) {
    mnu_SetKeyboardModes(1);
    EXPECT_EQ(mnu_Lib.captureMouse, 1);
    EXPECT_EQ(mnu_Lib.captureKeys, 1);
    mnu_SetKeyboardMode(0);
    EXPECT_EQ(mnu_Lib.captureMouse, 1);
    EXPECT_EQ(mnu_Lib.captureKeys, 0);
    mnu_SetKeyboardModes(0);
    EXPECT_EQ(mnu_Lib.captureMouse, 0);
}

}  // namespace
