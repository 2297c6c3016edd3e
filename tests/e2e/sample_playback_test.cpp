// The sample mission end to end: `kestrel /P sample01.rcf /VT /R` headless,
// in a copy of the game folder that already holds a capture SS00000.tga,
// with the address and undefined-behaviour checkers of the build watching.
// The demo plays 240 frames at the fixed step, two a pass, and a capture is
// written after each pass's draw; the pass of frame 240 leaves the mission
// (the demo's exit) and draws nothing. The test takes every capture as the
// run goes, once the next one exists (so it is complete), checks its size
// and removes it, so that the folder stays small; the first and the last
// are compared with the goldens in golden/. Afterwards the recording the
// run made must hold the demo's header and every one of its records, and
// the device log the release of every object.
//
// The display mode is the configuration's: 800 x 600 while the front end
// gives its defaults (mode 5).
//
// Goldens: tests_e2e --update-goldens writes the run's first and last
// captures there as the pixel tests' golden images, then compares with them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "gfx/image.h"
#include "runtime/file.h"
#include "testkit/files.h"
#include "testkit/gfx8test.h"
#include "testkit/golden.h"
#include "testkit/heaps.h"
#include "testkit/journal.h"
#include "testkit/program.h"

namespace {

namespace fs = std::filesystem;

constexpr uint32_t kWidth = 800, kHeight = 600;
// 240 frames, a draw after each pass of two but the last.
constexpr uint32_t kCaptures = 119;
// What the folder may hold at any time: the game folder and a few captures.
constexpr uintmax_t kFolderLimit = 100u << 20;
// gfx8test's golden tolerance.
constexpr int kTolerance = 2;
constexpr double kMaxBadPercent = 0.5;

std::string captureName(uint32_t n) {
    char name[16];
    std::snprintf(name, sizeof name, "SS%05u.tga", n);
    return name;
}

// A capture's number from its name; 0 for any other name (SS00000 is the
// planted one).
uint32_t captureNumber(const std::string& name) {
    unsigned n = 0;
    char tail = 0;
    if (name.size() != 11 || std::sscanf(name.c_str(), "SS%5u.tg%c", &n, &tail) != 2 || tail != 'a') return 0;
    return n;
}

// What the run left and what the watch saw of it.
struct PlaybackRun {
    ProgramResult result;
    std::set<uint32_t> seen;         // every capture number that appeared
    std::vector<uint32_t> taken;     // in the order taken and removed
    std::vector<std::string> wrong;  // captures whose header is not an 800 x 600 RLE picture
    gfx8test::Image first, last;
    std::vector<std::string> unreadable;
    uintmax_t peakBytes = 0;
    std::string plantedBefore, plantedAfter;
};

// The TGA header the game writes: run-length true colour, bottom row first,
// the render target's size.
bool capture_HeaderFits(const std::string& name) {
    uint8_t h[18] = {};
    std::ifstream in(name, std::ios::binary);
    if (!in.read(reinterpret_cast<char*>(h), sizeof h)) return false;
    const uint32_t w = h[12] | h[13] << 8, hh = h[14] | h[15] << 8;
    return h[2] == 10 && w == kWidth && hh == kHeight && (h[16] == 24 || h[16] == 32);
}

// The picture through the graphics layer's reader, opaque.
bool capture_Read(const std::string& name, gfx8test::Image* image) {
    ImageDesc d;
    img_InitImage(&d);
    file_ResetHandles();
    const bool ok = img_LoadTga(&d, name.c_str()) == kImgOk && d.pixels != nullptr && d.width > 0 && d.height > 0;
    if (ok) {
        image->width = static_cast<uint32_t>(d.width);
        image->height = static_cast<uint32_t>(d.height);
        const uint32_t* p = static_cast<const uint32_t*>(d.pixels);
        image->argb.assign(p, p + static_cast<size_t>(image->width) * image->height);
        for (uint32_t& px : image->argb) px |= 0xFF000000u;
    }
    img_FreeImage(&d);
    return ok;
}

void capture_Take(PlaybackRun& run, uint32_t n, gfx8test::Image* keep) {
    const std::string name = captureName(n);
    if (!capture_HeaderFits(name)) run.wrong.push_back(name);
    if (keep != nullptr && !capture_Read(name, keep)) run.unreadable.push_back(name);
    run.taken.push_back(n);
}

// One look at the folder while the program runs: its size, the captures
// there, and each capture whose successor exists taken and removed.
void folder_Watch(PlaybackRun& run, uint32_t* next) {
    uintmax_t bytes = 0;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(".", ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code sizeError;
        if (it->is_regular_file(sizeError)) {
            const uintmax_t size = it->file_size(sizeError);
            if (!sizeError) bytes += size;
        }
        if (it.depth() == 0) {
            const uint32_t n = captureNumber(it->path().filename().string());
            if (n != 0) run.seen.insert(n);
        }
    }
    run.peakBytes = std::max(run.peakBytes, bytes);
    while (fs::exists(captureName(*next + 1))) {
        capture_Take(run, *next, *next == 1 ? &run.first : nullptr);
        fs::remove(captureName(*next));
        ++*next;
    }
}

class SamplePlayback : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        home = fs::current_path();
        folder = home / "scratch" / ("e2e." + std::to_string(getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
        fs::copy(KESTREL_SAMPLE_GAME_DIR, folder, fs::copy_options::recursive);
        fs::current_path(folder);
        heaps = std::make_unique<GlobalHeaps>(0x800000, 0x10000, 0x40000);  // an 800 x 600 picture
        run = std::make_unique<PlaybackRun>();
        // A capture that was there before the run: never written over.
        run->plantedBefore = "planted capture of an earlier run\n";
        std::ofstream(captureName(0), std::ios::binary) << run->plantedBefore;

        ProgramOptions options;
        options.folder = folder.string();
        options.env = {
            "SDL_VIDEODRIVER=offscreen",
            "SDL_AUDIODRIVER=dummy",
            "KESTREL_HEADLESS=1",
            "LP_NUM_THREADS=0",
            "MESA_SHADER_CACHE_DISABLE=true",
            "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:intercept_tls_get_addr=0",
            "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1",
            std::string("LSAN_OPTIONS=suppressions=") + KESTREL_LSAN_SUPPRESSIONS,
            // A force-feedback block of this run's own.
            "KESTREL_TEST_FFB_NAME=Kestrel Unit Demo e2e " + std::to_string(getpid()),
        };
        uint32_t next = 1;
        options.watch = [&next] { folder_Watch(*run, &next); };
        run->result = program_Run(KESTREL_PROGRAM, {"/P", "sample01.rcf", "/VT", "/R"}, options);
        // The last capture has no successor: taken once the program ended.
        if (fs::exists(captureName(next))) capture_Take(*run, next, &run->last);
        run->plantedAfter = readWholeFile(captureName(0));
    }

    static void TearDownTestSuite() {
        heaps.reset();
        std::error_code ignored;
        fs::current_path(home, ignored);
        fs::remove_all(folder, ignored);
    }

    static inline fs::path home, folder;
    static inline std::unique_ptr<GlobalHeaps> heaps;
    static inline std::unique_ptr<PlaybackRun> run;
};

TEST_F(SamplePlayback, ExitsWithZeroAndNoSanitizerReport) {
    const ProgramResult& r = run->result;
    EXPECT_TRUE(r.exited) << "ended by signal " << r.signal << "\n" << r.err;
    EXPECT_EQ(r.exitCode, 0) << r.err;
    for (const char* report : {"Sanitizer", "runtime error:"}) {
        EXPECT_EQ(r.err.find(report), std::string::npos) << r.err;
    }
}

TEST_F(SamplePlayback, KeepsThePlantedCaptureAndWritesOnePerDrawnFrame) {
    EXPECT_EQ(run->plantedAfter, run->plantedBefore);
    std::vector<uint32_t> expected;
    for (uint32_t n = 1; n <= kCaptures; ++n) expected.push_back(n);
    EXPECT_EQ(std::vector<uint32_t>(run->seen.begin(), run->seen.end()), expected) << "the numbers that appeared";
    EXPECT_EQ(run->taken, expected) << "the captures taken in turn";
    EXPECT_TRUE(run->wrong.empty()) << run->wrong.front() << " is not an 800 x 600 run-length TGA";
    // The device notes every snapshot it takes: one a capture.
    const std::string log = readWholeFile("ghw.txt");
    size_t snapshots = 0;
    for (size_t at = log.find("Taking Snapshot"); at != std::string::npos; at = log.find("Taking Snapshot", at + 1))
        ++snapshots;
    EXPECT_EQ(snapshots, kCaptures);
    EXPECT_LT(run->peakBytes, kFolderLimit);
    std::printf("the folder held at most %.1f MB\n", static_cast<double>(run->peakBytes) / (1 << 20));
}

TEST_F(SamplePlayback, TheFirstAndTheLastCaptureMatchTheirGoldens) {
    ASSERT_TRUE(run->unreadable.empty()) << run->unreadable.front() << " does not read back";
    const struct {
        const gfx8test::Image* image;
        const char* golden;
    } shots[] = {{&run->first, "first.tga"}, {&run->last, "last.tga"}};
    for (const auto& s : shots) {
        SCOPED_TRACE(s.golden);
        ASSERT_EQ(s.image->width, kWidth);
        ASSERT_EQ(s.image->height, kHeight);
        const fs::path goldenPath = fs::path(KESTREL_E2E_GOLDEN_DIR) / s.golden;
        // The first capture is gone by now: the watch kept its pixels.
        if (golden_Updating()) {
            ASSERT_TRUE(gfx8test::tga_Write(goldenPath.string(), *s.image));
        }
        gfx8test::Image golden;
        ASSERT_TRUE(gfx8test::tga_Read(goldenPath.string(), &golden))
            << "no golden " << goldenPath << " (run tests_e2e --update-goldens)";
        EXPECT_TRUE(gfx8test::NearImage(*s.image, golden, s.golden, kTolerance, kMaxBadPercent));
    }
}

TEST_F(SamplePlayback, TheRecordingHoldsTheSamplesHeaderAndEveryPlayedRecord) {
    const JournalFile played = journal_Read("sample01.rcf");
    const JournalFile made = journal_Read("kuvrc000.rcf");
    ASSERT_TRUE(played.complete);
    ASSERT_TRUE(made.complete) << "kuvrc000.rcf has no readable header";
    EXPECT_STREQ(made.header.playerName, "Sample");
    EXPECT_EQ(made.header.playerWords[0], 7u) << "the player's object";
    EXPECT_EQ(made.header.playerWords[1], 0u) << "the character slot";
    EXPECT_STREQ(made.header.missionName, "sample01.bms");
    EXPECT_EQ(made.header.missionWords[0], played.header.missionWords[0]);
    EXPECT_EQ(made.header.missionWords[1], played.header.missionWords[1]);
    // Every played record is journaled again as it runs; the codes the
    // journal leaves out (the typed command line, the fixed step) are live
    // commands only, and the demo holds none.
    ASSERT_EQ(played.records.size(), 18u);
    EXPECT_EQ(made.records, played.records);
    EXPECT_EQ(made.trailing, 0u);
}

TEST_F(SamplePlayback, ReleasesEveryDeviceObject) {
    EXPECT_NE(readWholeFile("ghw.txt").find("All objects have been deallocated\nDestroying device....\n"),
              std::string::npos);
}

}  // namespace
