// Screens of menu files activated and deactivated, their pumps on a timer
// the test moves, and callbacks that replace the menu from inside the
// library's loops (clean under the address checker: nothing is touched
// after it was freed).
#include <cmath>
#include <limits>

#include "menulib_fixture.h"
#include "runtime/sys_timer.h"

namespace {

// Time stands still between calls of this, so a test decides on which tick an update falls.
void setTick(uint32_t tick) { sys_TimerTicks.store(tick, std::memory_order_relaxed); }

// Mission and cinematic callbacks are handed the element's text, whereas the init and uninit
// callbacks below get the element itself.
int32_t onMission(void* text, int32_t) {
    fake_Record("bms(%s)", static_cast<const char*>(text));
    return 0;
}
int32_t onCinematic(void* text, int32_t) {
    fake_Record("cine(%s)", static_cast<const char*>(text));
    return 0;
}
int32_t onPump(void*, int32_t) {
    fake_Record("pump");
    return 0;
}
int32_t onRender(void*, int32_t) {
    fake_Record("render");
    return 0;
}
// Runs the pump and the render callback first: both are set by then.
int32_t onInit(void* element, int32_t) {
    mnu_RunPump();
    mnu_RunRenderCallback();
    const auto* e = static_cast<const MenuScreenElement*>(element);
    fake_Record("init(%s,%s)", e->screen, e->text);
    return 0;
}
int32_t onUninit(void* element, int32_t) {
    fake_Record("uninit(%s)", static_cast<const MenuScreenElement*>(element)->text);
    return 0;
}
// Records the state as well, so that a test can see whether it was reset before the refresh
// reached the button.
int32_t onRefresh(void* button, int32_t param) {
    fake_Record("refresh(%s,%d,%d)", static_cast<const MenuButton*>(button)->name, param,
                static_cast<const MenuButton*>(button)->state);
    return 0;
}

// Replace the menu with b.mnu and bind it again, then read what they were
// handed.
const MenuCallback* g_table;
// The text is read after the load has destroyed the element it came from. It must therefore
// outlive that element, or this read touches freed memory.
int32_t loadOnMission(void* text, int32_t) {
    mnu_LoadMenuFile("b.mnu");
    // The new elements hold only callback names until they are bound. The table is reached through
    // g_table because kTable, which lists this very function, is defined further down.
    mnu_BindCallbacks(g_table);
    fake_Record("loaded(%s)", static_cast<const char*>(text));
    return 0;
}
int32_t loadOnElement(void* element, int32_t) {
    mnu_LoadMenuFile("b.mnu");
    mnu_BindCallbacks(g_table);
    fake_Record("loaded(%s)", static_cast<const MenuScreenElement*>(element)->text);
    return 0;
}
// Reads the name before the load, unlike the two above, because the button itself goes with the
// old menu.
int32_t loadOnRefresh(void* button, int32_t) {
    fake_Record("refresh(%s)", static_cast<const MenuButton*>(button)->name);
    mnu_LoadMenuFile("b.mnu");
    return 0;
}
int32_t loadOnPump(void*, int32_t) {
    fake_Record("pump");
    mnu_LoadMenuFile("b.mnu");
    return 0;
}

// Ends with an empty name, as a table must. The two refresh callbacks are left out because the
// tests put them straight into a button's activate.
const MenuCallback kTable[] = {
    {"onBms", onMission, 0},
    {"onCine", onCinematic, 0},
    {"onPump", onPump, 0},
    {"onRender", onRender, 0},
    {"onInit", onInit, 0},
    {"onUninit", onUninit, 0},
    {"loadOnBms", loadOnMission, 0},
    {"loadOnInit", loadOnElement, 0},
    {"loadOnUninit", loadOnElement, 0},
    {"loadOnPump", loadOnPump, 0},
    {"", nullptr, 0},
};

// Starts at tick 1000 with the library ready and the table published for the callbacks that bind
// again. The due times expected in the pump tests are counted from that 1000.
class MenuScreen : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        mnu_Init(800, 600);
        g_table = kTable;
        setTick(1000);
    }
    void TearDown() override {
        // The tick counter is global and would otherwise carry over into the next test.
        setTick(0);
        MenuTest::TearDown();
    }
    // Loads, binds and then empties the call log, so that a test sees just what activation does.
    // Windows and buttons made by hand have to be added after this, because a load destroys the
    // lists.
    static void Load(const char* name) {
        ASSERT_EQ(mnu_LoadMenuFile(name), 1) << mnu_Lib.loadMessage;
        mnu_BindCallbacks(kTable);
        Calls();
    }
    // A pump element with its function already in place, for timer tests that need neither a file
    // nor a binding.
    static MenuScreenElement Pump(MenuFunction f, float rate) {
        MenuScreenElement e{};
        e.kind = kScreenPump;
        e.callback = f;
        e.rate = rate;
        return e;
    }
};

// The file puts INIT_CALLBACK before the music, the pump and the render callback, yet init runs
// after them: it belongs to a later pass, which is why it can already run both. The refresh of
// buttons in the shown window comes last.
TEST_F(MenuScreen, ActivationRunsItsPassesInOrderAndDeactivationUndoesThem) {
    Write("a.mnu",
          "SCREEN main {\n"
          "  BMS=m1.bms; BMS_CALLBACK=onBms;\n"
          "  WND=w1;\n"
          "  CINE=intro; CINE_CALLBACK=onCine;\n"
          "  INIT_CALLBACK=onInit; INIT_DATA=hello;\n"
          "  MUSICVARNUM=3; MUSICVAL=7;\n"
          "  PUMP=onPump;\n"
          "  RENDER_CALLBACK=onRender;\n"
          "  UNINIT_CALLBACK=onUninit; UNINIT_DATA=bye;\n"
          "}\n"
          "SCREEN other { WND=w2; }\n");
    Load("a.mnu");
    MenuWindow* w1 = AddWindow("w1");
    MenuWindow* w2 = AddWindow("w2");
    MenuButton* b = AddButton("b1", w1);
    // This button sits in the window of the other screen. Its refresh must not appear among the
    // calls.
    AddButton("b2", w2)->activate = onRefresh;
    b->activate = onRefresh;
    // Set before the activation; the 0 at the end of "refresh(b1,0,0)" shows that the state is
    // cleared before the callback runs.
    b->state = kMenuButtonSelected;
    mnu_ActivateScreen("MAIN", 0);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"bms(m1.bms)", "cine(intro)", "music_SetVariable(3,7)",
                                                 "pump", "render", "init(main,hello)", "refresh(b1,0,0)"}));
    EXPECT_EQ(w1->visible, 1);
    EXPECT_EQ(w2->visible, 0);
    mnu_DeactivateScreen("main");
    EXPECT_EQ(Calls(), (std::vector<std::string>{"uninit(bye)"}));
    EXPECT_EQ(mnu_Lib.pump, nullptr);
    EXPECT_EQ(mnu_Lib.render, nullptr);
    EXPECT_EQ(w1->visible, 0);
    // With both pointers null these calls must do nothing, as the main loop may go on making them
    // between screens.
    mnu_RunPump();
    mnu_RunRenderCallback();
    EXPECT_TRUE(Calls().empty());
    // A name no element has performs nothing.
    mnu_ActivateScreen("nosuch", 0);
    mnu_DeactivateScreen("nosuch");
    EXPECT_TRUE(Calls().empty());
}

// Activation shows windows but hides none, and deactivation hides those of the named screen alone.
// Whoever switches screens has to deactivate the old one first, or w1 stays up as it does here.
TEST_F(MenuScreen, ActivatingAnotherScreenWithoutDeactivatingLeavesTheFirstOnesWindowsShown) {
    Write("a.mnu", "SCREEN one { WND=w1; }\nSCREEN two { WND=w2; WND=w3; }\n");
    Load("a.mnu");
    MenuWindow* w1 = AddWindow("w1");
    MenuWindow* w2 = AddWindow("w2");
    MenuWindow* w3 = AddWindow("w3");
    mnu_ActivateScreen("one", 0);
    mnu_ActivateScreen("two", 0);
    EXPECT_EQ(w1->visible + w2->visible + w3->visible, 3);
    mnu_DeactivateScreen("two");
    EXPECT_EQ(w1->visible, 1);
    EXPECT_EQ(w2->visible + w3->visible, 0);
}

// An element takes over the template's fields when the block is handled. "BAR" finds "bar" in any
// case of letters; "later" has no template and becomes a kScreenNothing element that still takes
// its place in the list.
TEST_F(MenuScreen, ScrollElementsCopyTheirTemplateOnlyWhenItWasReadBefore) {
    MenuScrollTemplate t{};
    std::snprintf(t.name, sizeof t.name, "bar");
    std::snprintf(t.upButton, sizeof t.upButton, "up");
    std::snprintf(t.downButton, sizeof t.downButton, "down");
    std::snprintf(t.callbackName, sizeof t.callbackName, "onScroll");
    std::snprintf(t.thumbButton, sizeof t.thumbButton, "thumb");
    t.flags = 1;
    t.rows = 5;
    t.colour1 = 0xff0000;
    t.colour2 = 0x00ff00;
    const MN2Pair before[] = {
        {"SCROLL", "BAR"}, {"SCROLL", "later"},       {"GROUP", "2"}, {"GROUP_DEF_BUTTON", "x"},
        {"GROUP", "-3"},   {"GROUP_DEF_BUTTON", "y"}, {"PUMP", "p"},  {"PUMP_RATE", "0.5"}};
    ASSERT_NE(mnu_AddScrollTemplate(t), nullptr);
    t.rows = 9;  // a newer template of the same name wins
    ASSERT_NE(mnu_AddScrollTemplate(t), nullptr);
    const MN2Block screen{"SCREEN", "s", before, 8, 1};
    ASSERT_EQ(mnu_HandleBlock(&screen), 1);
    const MenuPrimList& l = mnu_Lists.screens;
    // Eight pairs make five elements: two SCROLL, two GROUP and one PUMP. GROUP_DEF_BUTTON and
    // PUMP_RATE merely add to those.
    ASSERT_EQ(l.count, 5);
    auto element = [&](int i) { return static_cast<const MenuScreenElement*>(l.entries[i].primitive); };
    const MenuScreenElement* s = element(0);
    EXPECT_EQ(s->kind, kScreenScroll);
    EXPECT_STREQ(s->screen, "s");
    EXPECT_STREQ(s->text, "BAR");
    EXPECT_STREQ(s->upButton, "up");
    EXPECT_STREQ(s->downButton, "down");
    EXPECT_STREQ(s->callbackName, "onScroll");
    EXPECT_STREQ(s->thumbButton, "thumb");
    EXPECT_EQ(s->flags, 1u);
    EXPECT_EQ(s->rows, 9);
    EXPECT_EQ(s->colour1, 0xff0000u);
    EXPECT_EQ(s->colour2, 0x00ff00u);
    EXPECT_EQ(element(1)->kind, kScreenNothing);
    // The first pair of a secondary key counts for every element.
    EXPECT_EQ(element(2)->kind, kScreenGroup);
    EXPECT_EQ(element(2)->number, 2);
    EXPECT_STREQ(element(2)->text, "x");
    EXPECT_EQ(element(3)->number, -3);
    EXPECT_STREQ(element(3)->text, "x");
    EXPECT_EQ(element(4)->rate, 0.5f);
    // A screen block without pairs makes nothing.
    const MN2Block empty{"SCREEN", "e", nullptr, 0, 1};
    EXPECT_EQ(mnu_HandleBlock(&empty), 1);
    EXPECT_EQ(l.count, 5);
}

// With a period of 0 the pump runs at once on tick 1000, is held back on the second call of the
// same tick and runs again on 1001, so three updates give two calls.
TEST_F(MenuScreen, APumpWithoutRateRunsOnEveryUpdateWhoseTickMoved) {
    const MenuScreenElement e = Pump(onPump, 0.0f);
    mnu_SetPumpTimer(&e);
    EXPECT_EQ(mnu_Lib.pumpPeriod, 0u);
    mnu_RunPump();
    mnu_RunPump();
    setTick(1001);
    mnu_RunPump();
    EXPECT_EQ(Calls(), (std::vector<std::string>{"pump", "pump"}));
}

// The rate is in seconds of 60 ticks, so 0.5 gives a period of 30. After the call on tick 1000 the
// pump is due when the tick has passed 1030, not when it reaches it.
TEST_F(MenuScreen, APumpRateOfAHalfCallsThirtyOneTicksApart) {
    Write("a.mnu", "SCREEN s { PUMP=onPump; PUMP_RATE=0.5; }\n");
    Load("a.mnu");
    mnu_ActivateScreen("s", 0);
    EXPECT_EQ(mnu_Lib.pumpPeriod, 30u);
    mnu_RunPump();
    EXPECT_EQ(Calls().size(), 1u);
    setTick(1030);
    mnu_RunPump();
    EXPECT_TRUE(Calls().empty());
    setTick(1031);
    mnu_RunPump();
    EXPECT_EQ(Calls().size(), 1u);
}

// The product is cut, not rounded: 0.99 * 60 = 59.4 gives 59. Negative rates and NaN fall to 0,
// and what is too large stops at the highest signed 32-bit value, since converting such floats
// directly would be undefined.
TEST_F(MenuScreen, PumpPeriodsSaturate) {
    const struct {
        float rate;
        uint32_t period;
    } cases[] = {{-2.0f, 0},
                 {std::numeric_limits<float>::quiet_NaN(), 0},
                 {0.99f, 59},
                 {1e30f, 0x7fffffff},
                 {std::numeric_limits<float>::infinity(), 0x7fffffff}};
    for (const auto& c : cases) {
        const MenuScreenElement e = Pump(onPump, c.rate);
        mnu_SetPumpTimer(&e);
        EXPECT_EQ(mnu_Lib.pumpPeriod, c.period) << c.rate;
    }
}

// 0xfffffff0 plus 30 wraps to 0x0e. The pump must stay quiet on that tick and run on 0x0f, just as
// it does away from the wrap.
TEST_F(MenuScreen, APumpKeepsRunningAcrossTheTicksWrap) {
    setTick(0xfffffff0u);
    const MenuScreenElement e = Pump(onPump, 0.5f);
    mnu_SetPumpTimer(&e);
    mnu_RunPump();
    setTick(0x0e);
    mnu_RunPump();
    EXPECT_EQ(Calls().size(), 1u);
    setTick(0x0f);
    mnu_RunPump();
    EXPECT_EQ(Calls().size(), 1u);
}

int32_t switchPump(void*, int32_t) {
    fake_Record("first");
    // Static so that the element still exists after this callback has returned and the new pump is
    // running.
    static MenuScreenElement next{};
    next.kind = kScreenPump;
    next.callback = onPump;
    next.rate = 10.0f;
    mnu_SetPumpTimer(&next);
    return 0;
}

// Both updates fall on tick 1000. The second runs the new pump at once, so the first must not
// write its own due time over the new timer once the callback returns. The period of 600 is 10 *
// 60.
TEST_F(MenuScreen, APumpThatSetsAnotherLeavesItDueAtTheNextUpdate) {
    const MenuScreenElement e = Pump(switchPump, 0.0f);
    mnu_SetPumpTimer(&e);
    mnu_RunPump();
    mnu_RunPump();
    EXPECT_EQ(Calls(), (std::vector<std::string>{"first", "pump"}));
    EXPECT_EQ(mnu_Lib.pumpPeriod, 600u);
}

// "never" is not played because the rest of the old pass is gone, and "neither" is not played
// because the first pass does not start over with b.mnu. The init pass comes later and finds the
// new screen of the same name, hence "fromB".
TEST_F(MenuScreen, AFirstPassCallbackThatReplacesTheMenuEndsThatPassAndTheLaterPassesSeeTheNewFile) {
    Write("a.mnu",
          "SCREEN s { BMS=a.bms; BMS_CALLBACK=loadOnBms; CINE=never; CINE_CALLBACK=onCine; "
          "INIT_CALLBACK=onInit; INIT_DATA=fromA; }\n");
    Write("b.mnu",
          "SCREEN s { CINE=neither; CINE_CALLBACK=onCine; INIT_CALLBACK=onInit; INIT_DATA=fromB; }\n");
    Load("a.mnu");
    mnu_ActivateScreen("s", 0);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"loaded(a.bms)", "init(s,fromB)"}));
}

// A second init callback follows the one that loads, and likewise for uninit; neither may run, as
// its element was destroyed. The new file's onInit belongs to screen t and stays out too.
TEST_F(MenuScreen, InitAndUninitCallbacksThatReplaceTheMenuStopTheirPass) {
    Write("a.mnu",
          "SCREEN s { INIT_CALLBACK=loadOnInit; INIT_DATA=fromA; INIT_CALLBACK=onInit; "
          "UNINIT_CALLBACK=loadOnUninit; UNINIT_DATA=leaving; UNINIT_CALLBACK=onUninit; WND=w; }\n");
    Write("b.mnu", "SCREEN t { INIT_CALLBACK=onInit; }\n");
    Load("a.mnu");
    mnu_ActivateScreen("s", 0);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"loaded(fromA)"}));
    // The first half left b.mnu in place, so the old menu is loaded again. The pointer w is not
    // used after the deactivation, because the load inside it frees the window.
    Load("a.mnu");
    MenuWindow* w = AddWindow("w");
    w->visible = 1;
    mnu_DeactivateScreen("s");
    EXPECT_EQ(Calls(), (std::vector<std::string>{"loaded(leaving)"}));
}

// The second button is gone once the first one's refresh has loaded b.mnu, so "refresh(two)" must
// not appear.
TEST_F(MenuScreen, AButtonRefreshThatReplacesTheMenuStopsTheRefresh) {
    Write("a.mnu", "SCREEN s { WND=w; }\n");
    Write("b.mnu", "SCREEN s { WND=w; }\n");
    Load("a.mnu");
    MenuWindow* w = AddWindow("w");
    AddButton("one", w)->activate = loadOnRefresh;
    AddButton("two", w)->activate = loadOnRefresh;
    mnu_ActivateScreen("s", 0);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"refresh(one)"}));
    // The load emptied the window list, and WND=w in b.mnu makes a screen element, not a window.
    EXPECT_EQ(mnu_Lists.windows.count, 0);
}

TEST_F(MenuScreen, APumpThatReplacesTheMenuKeepsItsTiming) {
    Write("b.mnu", "SCREEN s { WND=w; }\n");
    const MenuScreenElement e = Pump(loadOnPump, 1.0f);
    mnu_SetPumpTimer(&e);
    mnu_RunPump();
    mnu_RunPump();
    EXPECT_EQ(Calls(), (std::vector<std::string>{"pump"}));
    // 1000 plus a period of 60: the load inside the callback left the due time standing, which is
    // also why the second update on the same tick ran nothing.
    EXPECT_EQ(mnu_Lib.nextPump, 1060u);
}

}  // namespace
