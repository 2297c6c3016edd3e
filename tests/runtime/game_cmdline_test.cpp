// The command-line pass: the switches as a table of command lines, the
// boxes that end the program, and the values the pass fixes.
#include <filesystem>
#include <string>
#include <vector>

#include "game_support.h"
#include "mission/demo.h"
#include "runtime/keys.h"

namespace {

// What a command line changed, as one comparable text.
std::string switchesSeen() {
    const GameShell& g = game_Shell;
    std::string s;
    // Every entry is written as "name=value " with the space at its end. The parameterized test
    // relies on that space to find where a name starts and a value stops.
    const auto add = [&](const char* name, long v) {
        s += std::string(name) + "=" + std::to_string(v) + " ";
    };
    add("D", g.readFromFolders);
    add("WDM", audio_OutputMode);
    add("FRISK", file_LoadLogOn);
    add("L", errlog_On);
    add("BADPACKETS", net_BadPacketReport);
    add("PUNT", punt_LogOn);
    add("shadowmap", terrain_ShadowMapOn);
    add("S", score_SaveScores);
    add("stat", g.statsOn);
    add("device", hw3d_deviceno);
    add("NOPARTICLES", sys_NoParticles);
    add("NOBLOOD", g.noBlood);
    add("NOCASINGS", g.noCasings);
    add("NOSMOKE", g.noSmoke);
    add("VIDTEST", g.videoTest);
    add("NETLOG", g.netLog);
    add("NETFLOW", g.netFlow);
    add("dump", SysMgr.dumpEnabled);
    add("trace", sys_StackTraceOn);
    add("LOADBAR", loadscreen_BarOn);
    add("AA", g.antiAlias);
    add("TD", g.tdFlag);
    add("16", g.depth16);
    add("R", demo_RecordRequested);
    add("VT", game_DebugOptions);
    s += std::string("P=") + demo_PendingPlayback + " ";
    return s;
}

// One command line and what it should do: the result of the pass, the entries of switchesSeen that
// differ from an empty command line, and the captions of the boxes shown. A setting not listed in
// changes is expected to stay as it was.
struct CommandLineCase {
    const char* name;
    std::vector<std::string> args;
    int result;
    std::vector<std::pair<std::string, std::string>> changes;
    std::vector<std::string> boxCaptions;
};

// GoogleTest finds this by argument type and prints the case name; without it a failure would show
// the raw bytes of the struct.
void PrintTo(const CommandLineCase& c, std::ostream* os) { *os << c.name; }

// Serves both TEST_P and TEST_F. Only the TEST_P cases have a parameter, so a TEST_F body must not
// call GetParam.
class CommandLine : public StartupTest, public ::testing::WithParamInterface<CommandLineCase> {
protected:
    void SetUp() override {
        StartupTest::SetUp();
        file_ResetLoadLog();
        SysMgr.dumpEnabled = 0;
        // The baseline is taken after the resets above, so it holds the state that the pass starts
        // from.
        nothing = switchesSeen();
    }
    void TearDown() override {
        file_ResetLoadLog();
        StartupTest::TearDown();
    }
    // Runs the pass on args with a program name put in front as argument 0. The strings live in
    // store and argv points into them, so store must be complete before the first pointer is
    // taken: growing it later could move the strings. Both are members, so the pointers stay valid
    // after the pass has returned. The closing null is not part of the count.
    int parse(const std::vector<std::string>& args) {
        store = {"kestrel"};
        store.insert(store.end(), args.begin(), args.end());
        argv.clear();
        for (std::string& a : store) argv.push_back(a.data());
        argv.push_back(nullptr);
        return game_ParseCommandLine(static_cast<int>(store.size()), argv.data());
    }
    std::vector<std::string> store;
    std::vector<char*> argv;
    std::string nothing;  // what a command line without switches leaves
};

// Recorded boxes read "caption|text"; this keeps the part before the first bar.
std::vector<std::string> captionsOf(const std::vector<std::string>& boxes) {
    std::vector<std::string> v;
    for (const std::string& b : boxes) v.push_back(b.substr(0, b.find('|')));
    return v;
}

// Puts last behind a number of fillers to test the limit on arguments, which includes the program
// name. With 28 fillers last is argv[29], the thirtieth, and still counts; with 29 it is argv[30]
// and is ignored.
std::vector<std::string> manyThen(int fillers, const char* last) {
    std::vector<std::string> v(fillers, "x");
    v.emplace_back(last);
    return v;
}

}  // namespace

TEST_P(CommandLine, SetsWhatItsSwitchesSay) {
    const CommandLineCase& c = GetParam();
    EXPECT_EQ(parse(c.args), c.result);
    const std::string seen = switchesSeen();
    // The expected text is the baseline with the listed values replaced, and the whole text is
    // compared, so a switch that also changes something unlisted fails the test.
    std::string want = nothing;
    for (const auto& [name, value] : c.changes) {
        const std::string key = name + "=";
        // The space in front of the key keeps short names apart: "S=" alone would also match the
        // end of "BADPACKETS=". The first entry has no space before it, so it is checked at
        // position 0 on its own.
        size_t at = want.rfind(key, 0) == 0 ? 0 : want.find(" " + key);
        ASSERT_NE(at, std::string::npos) << name;
        if (at != 0) ++at;
        const size_t from = at + key.size();
        // Replaces everything up to the next space, so old and new values may differ in length;
        // the empty P entry grows to "sample01.rcf" this way.
        want.replace(from, want.find(' ', from) - from, value);
    }
    EXPECT_EQ(seen, want);
    EXPECT_EQ(captionsOf(Boxes()), c.boxCaptions);
}

// A result of 0 goes with the help or system box, and whichever comes first ends the pass, so the
// other is not shown. /AA and /P treat their next argument differently: /AA reads its leading
// digits but leaves it to be parsed too, so "/16" gives 0 and still sets the depth. /P uses it up,
// so "/L" after it neither turns on the log nor becomes a demo name. In EveryFlag, /betamp has no
// entry in the changes because switchesSeen does not report it.
INSTANTIATE_TEST_SUITE_P(
    Switches, CommandLine,
    ::testing::Values(
        CommandLineCase{"Nothing", {}, 1, {}, {}}, CommandLineCase{"LowerCaseD", {"/d"}, 1, {{"D", "1"}}, {}},
        CommandLineCase{"UpperCaseD", {"/D"}, 1, {{"D", "1"}}, {}},
        CommandLineCase{"DumpIsNotD", {"/DUMP"}, 1, {}, {}},
        CommandLineCase{"AntiAliasTakesTheNextArgumentAndItStillCounts",
                        {"/AA", "/16"},
                        1,
                        {{"AA", "0"}, {"16", "1"}},
                        {}},
        CommandLineCase{
            "AntiAliasReadsLeadingDigits", {"/aa", "4x", "/TD"}, 1, {{"AA", "4"}, {"TD", "1"}}, {}},
        CommandLineCase{"AntiAliasLastDoesNothing", {"/16", "/AA"}, 1, {{"16", "1"}}, {}},
        CommandLineCase{"SystemBeforeHelpShowsTheSystemOnly", {"/sys", "/?"}, 0, {}, {"System Information"}},
        CommandLineCase{
            "HelpBeforeSystemShowsTheHelpOnly", {"/?", "/SYS"}, 0, {}, {"Command Line Parameters"}},
        CommandLineCase{"DashHIsTheHelp", {"-h"}, 0, {}, {"Command Line Parameters"}},
        CommandLineCase{"DoubleDashHelpIsTheHelp", {"--Help", "/sys"}, 0, {}, {"Command Line Parameters"}},
        CommandLineCase{"UnknownArgumentsAreIgnored", {"/nonsense", "file.rcf", "/l"}, 1, {{"L", "1"}}, {}},
        CommandLineCase{"TheThirtiethArgumentCounts", manyThen(28, "/D"), 1, {{"D", "1"}}, {}},
        CommandLineCase{"TheThirtyFirstArgumentIsIgnored", manyThen(29, "/D"), 1, {}, {}},
        CommandLineCase{"EveryFlag",
                        {"/WDM", "/FRISK", "/betamp", "/BADPACKETS", "/shadowmap", "/S", "/NOSTAT", "/2",
                         "/NOPARTICLES", "/NOBLOOD", "/NOCASINGS", "/NOSMOKE", "/VIDTEST", "/NETLOG",
                         "/NETFLOW", "/SYSDUMP", "/NOSTACKTRACE", "/LOADBAR"},
                        1,
                        {{"WDM", "6"},
                         {"FRISK", "1"},
                         {"BADPACKETS", "1"},
                         {"shadowmap", "1"},
                         {"S", "1"},
                         {"stat", "0"},
                         {"device", "1"},
                         {"NOPARTICLES", "1"},
                         {"NOBLOOD", "1"},
                         {"NOCASINGS", "1"},
                         {"NOSMOKE", "1"},
                         {"VIDTEST", "1"},
                         {"NETLOG", "1"},
                         {"NETFLOW", "1"},
                         {"dump", "1"},
                         {"trace", "0"},
                         {"LOADBAR", "1"}},
                        {}},
        CommandLineCase{"TheDemoSwitches",
                        {"/p", "sample01.rcf", "/VT", "/r"},
                        1,
                        {{"P", "sample01.rcf"}, {"VT", "2"}, {"R", "1"}},
                        {}},
        // The name is never a switch of its own, nor one that leaves the
        // game folder or runs past its field.
        CommandLineCase{"PlaybackTakesTheNextArgumentOnly", {"/P", "/L", "/D"}, 1, {{"D", "1"}}, {}},
        CommandLineCase{"PlaybackOfAPathIsRefused", {"/P", "../kuvrc000.rcf"}, 1, {}, {}},
        CommandLineCase{"PlaybackOfALongNameIsRefused", {"/P", std::string(32, 'a')}, 1, {}, {}},
        CommandLineCase{"PlaybackOfTheLongestName", {"/P", std::string(31, 'a')}, 1, {{"P", std::string(31, 'a')}}, {}},
        CommandLineCase{"PlaybackLastDoesNothing", {"/L", "/P"}, 1, {{"L", "1"}}, {}},
        CommandLineCase{"TheLaterOfTwoSwitchesHolds",
                        {"/NOSTACKTRACE", "/STACKTRACE", "/SYSDUMP", "/NOSYSDUMP"},
                        1,
                        {},
                        {}}),
    [](const ::testing::TestParamInfo<CommandLineCase>& info) { return std::string(info.param.name); });

// The comparison is exact, tabs and order included, so a change to the help text has to be made
// here as well.
TEST_F(CommandLine, TheHelpBoxHasALineForEachSwitch) {
    EXPECT_EQ(parse({"/?"}), 0);
    EXPECT_EQ(Boxes(),
              (std::vector<std::string>{"Command Line Parameters|"
                                        "/d             - Read resources from directory instead of pff.\n"
                                        "/r             - Record demo (single player only)\n"
                                        "/p filename    - Playback demo.\n"
                                        "/l             - Turn on error log.\n"
                                        "/s             - Turn on save scores mode.\n"
                                        "/vt\t\t\t- record tgas of playback.\n"
                                        "/sys           - Get system information.\n"
                                        "/?             - Show this list."}));
}

TEST_F(CommandLine, TheSystemBoxBeginsWithTheKernel) {
    EXPECT_EQ(parse({"/sys"}), 0);
    ASSERT_EQ(Boxes().size(), 1u);
    // Only the start is compared, because the kernel's version differs between machines.
    EXPECT_EQ(Boxes()[0].rfind("System Information|OS: Linux ", 0), 0u) << Boxes()[0];
    // The memory figures are in kilobytes: 8388608K is 8192 MB, the physMemMB value expected after
    // a pass without switches.
    EXPECT_NE(Boxes()[0].find("\nPhysical Mem: 8388608K\n  Available: 4194304K\n"), std::string::npos);
}

TEST_F(CommandLine, ThePassFixesTheHeapsTextsAndDumpFile) {
    demo_FixedStep = 0;  // the pass, not the program's start, is to give 2
    ASSERT_EQ(parse({}), 1);
    // In megabytes the three heaps are 60 for main, 2 for system and 1 for temp.
    EXPECT_EQ(SysMgr.mainHeapSize, 0x3C00000u);
    EXPECT_EQ(SysMgr.sysHeapSize, 0x200000u);
    EXPECT_EQ(SysMgr.tempHeapSize, 0x100000u);
    EXPECT_STREQ(SysMgr.titleText, "Kestrel Unit, Demo");
    EXPECT_STREQ(SysMgr.versionText, "V0.0.4.203");
    EXPECT_STREQ(game_Shell.shortVersionText, "V0.0.4");
    EXPECT_EQ(game_Shell.buildNumber, 1227);
    EXPECT_STREQ(SysMgr.dumpFileName, "SYSDUMP.TXT");
    EXPECT_EQ(game_Shell.defReadKey, kDefReadKey);
    EXPECT_EQ(demo_FixedStep, 2u);
    EXPECT_EQ(game_Shell.betaMp, 1);
    EXPECT_EQ(game_Shell.antiAlias, 0);
    EXPECT_EQ(game_Shell.physMemMB, 8192u);
    // The network front end receives the message pump as a function pointer, and the pass has to
    // have set it.
    EXPECT_EQ(net_Front.pump, sys_PumpMessages);
    // The recorded calls are compared in order. Without switches there are just these two, which
    // is why the tests of single switches look at index 1.
    EXPECT_EQ(fakeCalls(), (std::vector<std::string>{"netfront_Init", "pool_InitObjectList"}));
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(CommandLine, ThePuntLogStartsAfresh) {
    std::ofstream("_PUNT.TXT") << "old punts\n";
    ASSERT_EQ(parse({"/PUNT.TXT"}), 1);
    EXPECT_EQ(punt_LogOn, 1);
    // The old file must be gone. The START line is seen only as a recorded call, so nothing has
    // written the file anew.
    EXPECT_FALSE(std::filesystem::exists("_PUNT.TXT"));
    // With an empty command line index 1 is pool_InitObjectList; here the call made by the switch
    // takes that place.
    EXPECT_EQ(fakeCalls()[1], "punt_Write(-1,START)");
}

TEST_F(CommandLine, NoHudHidesTheHudAndDumpWritesTheCodeListing) {
    ASSERT_EQ(parse({"/NOHUD", "/DUMP"}), 1);
    EXPECT_EQ(fakeCalls()[1], "hud_SetVisibility(0)");
    // The build number, 1227, is part of the file name, so a new build number changes the name
    // expected here.
    const std::string listing = readWholeFile("kurvq1227.cod");
    EXPECT_EQ(listing.rfind("game_Main $", 0), 0u) << listing.substr(0, 80);
    // The newline in the search makes sure that the symbol starts a line of its own.
    EXPECT_NE(listing.find("\nmath_SineTable $"), std::string::npos);
}

TEST_F(CommandLine, TheDevelopmentMarkerMovesTheGatewayOnlyInDevelopmentBuilds) {
    std::ofstream("_devvela.txt") << "\n";
    // The error log has to be on before the pass runs, since that is when the line about the
    // gateway is written. A build with NDEBUG must leave the log empty and the host unset even
    // though the marker exists.
    errlog_Enable(1);
    ASSERT_EQ(parse({}), 1);
#ifdef NDEBUG
    EXPECT_STREQ(net_GatewayHost, "");
    EXPECT_EQ(readWholeFile("_errlog.txt"), "");
#else
    EXPECT_STREQ(net_GatewayHost, kDevGatewayHost);
    EXPECT_EQ(net_GatewayPort, 7597);
    EXPECT_NE(readWholeFile("_errlog.txt").find("_devvela.txt: the gateway is the development endpoint"),
              std::string::npos);
#endif
}

TEST_F(CommandLine, TheDevelopmentMarkerAsAFolderChangesNothing) {
    // A folder with the marker's name is not the marker: the host stays empty in both kinds of
    // build.
    std::filesystem::create_directory("_devvela.txt");
    ASSERT_EQ(parse({}), 1);
    EXPECT_STREQ(net_GatewayHost, "");
}

TEST_F(CommandLine, HeadlessBoxesGoToTheErrorLog) {
    ASSERT_EQ(parse({"/L"}), 1);
    plat_MessageBox(nullptr, "the text", "The Caption", 0);
    // A box becomes one log line of caption and text. Only the beginning is compared, as the line
    // goes on after the dash.
    EXPECT_EQ(LastLogLine().rfind("The Caption: the text - ", 0), 0u) << LastLogLine();
}
