// The program itself, started headless in copies of the sample game folder:
// the boxes that end it before any window, and start-ups that fail early.
// (Running until SIGTERM is kestrel_run.sh, offscreen and under Xvfb.)
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "runtime_support.h"
#include "testkit/program.h"
#include "testkit/scratch.h"

namespace {

class KestrelRun : public ::testing::Test {
protected:
    void SetUp() override {
        folder = scratch_Folder("run");
        std::filesystem::copy(KESTREL_GAME_DIR, folder, std::filesystem::copy_options::recursive);
    }
    void TearDown() override { std::filesystem::remove_all(folder); }
    ProgramResult run(const std::vector<std::string>& args, std::vector<std::string> env = {},
                      rlim_t dataLimit = 0) {
        ProgramOptions o;
        o.folder = folder.string();
        o.dataLimit = dataLimit;
        env.push_back("KESTREL_HEADLESS=1");
        env.push_back("SDL_VIDEODRIVER=offscreen");
        env.push_back("SDL_AUDIODRIVER=dummy");
        // Another copy running on the machine keeps the real block name.
        env.push_back("KESTREL_TEST_FFB_NAME=Kestrel Unit Demo run " + std::to_string(getpid()));
        o.env = env;
        return program_Run(KESTREL_PROGRAM, args, o);
    }
    std::string file(const char* name) { return readWholeFile((folder / name).string()); }
    std::string earlyLine(int n) {
        const std::string text = file("earlyerr.txt");
        size_t at = 0;
        for (int i = 0; i < n; ++i) at = text.find('\n', at) + 1;
        return text.substr(at, text.find('\n', at) - at);
    }
    std::filesystem::path folder;
};

}  // namespace

TEST_F(KestrelRun, HelpPrintsItsBoxAndEndsBeforeAnyWindow) {
    const ProgramResult r = run({"/?"});
    EXPECT_TRUE(r.exited);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(
        r.err.rfind(
            "Command Line Parameters:\n/d             - Read resources from directory instead of pff.\n", 0),
        0u)
        << r.err;
    EXPECT_NE(r.err.find("\n/sys           - Get system information.\n"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("\n/?             - Show this list.\n"), std::string::npos) << r.err;
    EXPECT_EQ(r.out.find("MainMenu"), std::string::npos) << r.out;
}

TEST_F(KestrelRun, SysPrintsTheSystemAndEndsBeforeAnyWindow) {
    const ProgramResult r = run({"/sys"});
    EXPECT_TRUE(r.exited);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.err.rfind("System Information:\nOS: Linux ", 0), 0u) << r.err;
    EXPECT_NE(r.err.find("\nNum CPU's: "), std::string::npos);
    EXPECT_NE(r.err.find("\n  Available: "), std::string::npos);
    EXPECT_EQ(r.out.find("MainMenu"), std::string::npos) << r.out;
}

TEST_F(KestrelRun, NoResourcePackShowsLineThreeAndEndsWithoutTheShutdown) {
    std::filesystem::remove(folder / "demores.pff");
    const ProgramResult r = run({"/L"});
    EXPECT_TRUE(r.exited);
    EXPECT_EQ(r.exitCode, 255);
    EXPECT_EQ(r.err.rfind(earlyLine(3) + "\n", 0), 0u) << r.err;
    // The fatal exit's heap statistics, and no shutdown in the log.
    EXPECT_TRUE(std::filesystem::exists(folder / "_audovr.txt"));
    const std::string log = file("_errlog.txt");
    EXPECT_EQ(log.rfind(earlyLine(3) + " - ", 0), 0u) << log;
    EXPECT_EQ(log.find("Total Memory Used"), std::string::npos) << log;
}

TEST_F(KestrelRun, AnEmptyPackIsDamagedNotMissing) {
    std::filesystem::resize_file(folder / "demores.pff", 0);
    const ProgramResult r = run({"/L"});
    EXPECT_TRUE(r.exited);
    EXPECT_EQ(r.exitCode, 255);
    const std::string said =
        "demores.pff is damaged: it is shorter than its header (0 bytes). Kestrel cannot start without its "
        "resource pack.";
    EXPECT_EQ(r.err.rfind(said + "\n", 0), 0u) << r.err;
    EXPECT_EQ(r.err.find(earlyLine(3)), std::string::npos) << r.err;
    const std::string log = file("_errlog.txt");
    EXPECT_EQ(log.rfind(said + " - ", 0), 0u) << log;
    EXPECT_EQ(log.find("Total Memory Used"), std::string::npos) << log;
}

TEST_F(KestrelRun, NoMainHeapShowsLineTwoAndShutsDown) {
    // The 60 MiB of the main heap refused by the limit the program's
    // allocator honours. The sanitizer's cannot start under the system's
    // limit on data (it maps its shadow as data) and has one of its own; the
    // C library's keeps to the system's, here above the 21 MiB the start
    // takes before the heap and well below what the heap needs on top.
#if defined(__SANITIZE_ADDRESS__)
    const ProgramResult r =
        run({"/L"}, {"ASAN_OPTIONS=allocator_may_return_null=1:max_allocation_size_mb=32:detect_leaks=0"});
#else
    const ProgramResult r = run({"/L"}, {}, rlim_t{48} << 20);
#endif
    EXPECT_TRUE(r.exited) << r.err;
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.err.find(earlyLine(2) + "\n"), std::string::npos) << r.err;
    EXPECT_EQ(r.out.find("MainMenu"), std::string::npos) << r.out;
    const std::string log = file("_errlog.txt");
    const size_t last = log.rfind("\n", log.size() - 2);
    EXPECT_EQ(log.substr(last + 1).rfind("Total Memory Used: ", 0), 0u) << log;
}

namespace {

// What a folder holds besides the run's captured output.
std::vector<std::string> filesLeftIn(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder)) {
        const std::string name = e.path().filename().string();
        if (name != "spawn.out" && name != "spawn.err") names.push_back(name);
    }
    return names;
}

class KestrelOutsideItsFolder : public KestrelRun {
protected:
    void SetUp() override {
        KestrelRun::SetUp();
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
    }
};

}  // namespace

TEST_F(KestrelOutsideItsFolder, SaysWhereItLookedAndWritesNothing) {
    const ProgramResult r = run({"/L", "/PUNT.TXT", "/FRISK"});
    EXPECT_TRUE(r.exited);
    EXPECT_EQ(r.exitCode, 255);
    EXPECT_EQ(r.err, "Error: Unable to open EARLYERR.TXT in " + std::filesystem::canonical(folder).string() +
                         "\nkestrel runs in its game folder (build/game/): start it there, or start it with "
                         "scripts/run.\n");
    EXPECT_EQ(filesLeftIn(folder), std::vector<std::string>{});
}

TEST_F(KestrelOutsideItsFolder, StillShowsTheHelpAndTheSystemAndWritesNothing) {
    for (const char* info : {"--help", "-h", "/?", "/sys"}) {
        const ProgramResult r = run({"/L", "/PUNT.TXT", info});
        EXPECT_TRUE(r.exited) << info;
        EXPECT_EQ(r.exitCode, 0) << info;
        EXPECT_EQ(
            r.err.rfind(std::string(info) == "/sys" ? "System Information:\n" : "Command Line Parameters:\n",
                        0),
            0u)
            << r.err;
        EXPECT_EQ(r.err.find("EARLYERR"), std::string::npos) << r.err;
        EXPECT_EQ(filesLeftIn(folder), std::vector<std::string>{}) << info;
    }
}
