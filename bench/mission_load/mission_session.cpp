/*
 * Brings the game up once per process, loads and leaves the sample mission on request, and takes
 * everything down at exit. One static Session holds the state that start-up, the exit handler and
 * bench_SampleFiles share. Start-up also makes a logged load of its own, and the names parsed from
 * that log become the file list. bench_StartGame therefore has to succeed before the first
 * bench_LoadSample, and a bench_LeaveMission follows each load.
 */
#include "mission_session.h"

#include <malloc.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "combat/combat.h"
#include "mission/demo.h"
#include "mission/mission.h"
#include "platform/gfx8/core/executor.h"
#include "platform/gfx8/gl/gl_context.h"
#include "platform/gfx8/gl/gl_host.h"
#include "platform/gfx8/null/null_executor.h"
#include "platform/window/plat_window.h"
#include "render/wave.h"
#include "runtime/ffb.h"
#include "runtime/file.h"
#include "runtime/game/game.h"
#include "runtime/game/gameloop.h"
#include "runtime/game/replay.h"
#include "runtime/sys.h"
#include "runtime/sys_clock.h"
#include "runtime/sys_mouse.h"
#include "runtime/sys_timer.h"
#include "session/session.h"
#include "world/dcb.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kExecutorVariable = "KESTREL_BENCH_EXECUTOR";
constexpr const char* kSampleDemo = "sample01.rcf";

// Process lifetime: the folder copy the game runs in, the executor of a
// null run, and whether start-up ran (and so the shutdown is due).
struct Session {
    std::string folder;
    gfx8::NullExecutor nullExecutor;
    bool started = false, platform = false;
    std::string failure;
    std::vector<std::string> sampleFiles;
};
Session& session() {
    static Session s;
    return s;
}

// Each part is undone only if start-up reached it, the game before the window layer it runs on.
void session_End() {
    Session& s = session();
    if (s.started) game_Shutdown();
    if (s.platform) {
        if (SysMgr.hWnd != nullptr) plat_DestroyWindow(SysMgr.hWnd);
        plat_Quit();
    }
    if (!s.folder.empty()) {
        // The process stands inside the copy, so it moves out before deleting it; if that fails,
        // the copy stays.
        if (chdir("/") != 0) return;
        std::error_code ignored;
        // The error_code overload does not throw on a failed removal; an exception leaving an exit
        // handler would call std::terminate.
        fs::remove_all(s.folder, ignored);
    }
}

bool session_Fail(const char* why) {
    session().failure = why;
    return false;
}

// Start-up as the program's entry (sys_Main) and the game's main
// (game_Main) run it, up to where the game enters its first state.
bool session_Start() {
    Session& s = session();
    // The software rasteriser's heap blocks come and go every frame; the
    // allocator's trimming would make a ratio measure page faults.
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
    // Requests below 32 MiB then come from the heap instead of a mapping of their own, which each
    // free would unmap.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    char path[] = "/tmp/kestrel-mission-bench-XXXXXX";
    if (mkdtemp(path) == nullptr) return session_Fail("no folder for the game");
    s.folder = path;
    // Registered after session() has built its static, so at exit the handler runs before Session
    // is destroyed. Registered before the copy, so a half-made folder is removed too.
    std::atexit(session_End);
    std::error_code copied;
    fs::copy(KESTREL_BENCH_GAME_DIR, s.folder, fs::copy_options::recursive, copied);
    if (copied || chdir(path) != 0) return session_Fail("the sample game folder did not copy");

    wave_InitTables(&wave_Shared);
    if (bench_Executor() == BenchExecutor::Egl) {
        gfx8::gl::gl_ForceSoftwareRenderer();
        gfx8::gl::gl_InstallHost();
    } else {
        gfx8::gfx8_SetExecutor(&s.nullExecutor);
    }
    sys_ResetManager();
    if (plat_Init() != 0) return session_Fail("no window layer");
    s.platform = true;
    // A block name of this run's own: the whole-program tests watch the
    // game's.
    static char mapping[64];
    // The pid keeps the name apart from that of the EGL child, which is a process of its own.
    std::snprintf(mapping, sizeof mapping, "Kestrel mission bench %d", static_cast<int>(getpid()));
    ffb_SetMappingName(mapping);
    char program[] = "kestrel";
    char* argv[] = {program, nullptr};
    if (game_ParseCommandLine(1, argv) <= 0) return session_Fail("the command-line pass stopped");
    if (!sys_CreateWindow(nullptr, 1)) return session_Fail("no window");
    sys_ResetTimer();
    SysMgr.active.store(1);
    sys_Timer.increment = 1;
    sys_ResetMouseHandlers();
    sys_Timer.startTime = sys_GetTickCount();
    std::setlocale(LC_NUMERIC, "C");
    SysMgr.timerPeriodMs = 33;
    sys_TimerStart();

    score_InitSettings();
    dcb_AllocArrays();
    // Set ahead of game_Init, so game_Shutdown runs at exit even when game_Init fails part-way.
    s.started = true;
    if (!game_Init()) return session_Fail("game start-up failed (see _errlog.txt)");
    charattr_Load();
    if (bench_Executor() == BenchExecutor::Egl && gfx8::gl::gl_HostMode() != gfx8::gl::HostMode::Surfaceless)
        return session_Fail("no EGL device: the game's device does not draw through GL on EGL surfaceless");

    // The load log of one load names what it reads.
    file_EnableLoadLog(1);
    bench_LoadSample();
    // Logging stops before the leave, so the list holds the load's reads alone and the timed loads
    // write no log.
    file_EnableLoadLog(0);
    bench_LeaveMission();
    std::ifstream log("_filelog.txt");
    for (std::string line; std::getline(log, line);) {
        // The name is what follows the first ": "; in "7: a.dat" the colon is at 1 and the name
        // starts at 3. Lines without one are skipped.
        const size_t colon = line.find(": ");
        if (colon == std::string::npos) continue;
        std::string name = line.substr(colon + 2);
        bool seen = false;
        for (const std::string& f : s.sampleFiles) seen = seen || f == name;
        if (!seen) s.sampleFiles.push_back(name);
    }
    return true;
}

}  // namespace

// Only the exact value "egl" selects EGL; unset or "EGL" gives the null executor.
BenchExecutor bench_Executor() {
    static const BenchExecutor e = [] {
        const char* v = std::getenv(kExecutorVariable);
        return v != nullptr && std::strcmp(v, "egl") == 0 ? BenchExecutor::Egl : BenchExecutor::Null;
    }();
    return e;
}

const char* bench_ExecutorName() { return bench_Executor() == BenchExecutor::Egl ? "EGL" : "null"; }

bool bench_StartGame(std::string* error) {
    // The static runs session_Start on the first call only; a failure is not retried, and later
    // calls report the same reason.
    static const bool ok = session_Start();
    if (!ok) *error = std::string(bench_ExecutorName()) + ": " + session().failure;
    return ok;
}

void bench_LoadSample() {
    // If the demo does not open, the flag keeps its value and the mission start still runs.
    if (replay_OpenPlayback(kSampleDemo)) demo_PlaybackActive = 1;
    mission_EndStatus = kEndStatusRuns;
    Zeziza_Duzid(0);
}

void bench_LeaveMission() { Vavova_Vavar(); }

const std::vector<std::string>& bench_SampleFiles() { return session().sampleFiles; }

void bench_RunWithEgl() {
    if (bench_Executor() == BenchExecutor::Egl) return;
    std::ifstream cmdline("/proc/self/cmdline", std::ios::binary);
    const std::string all((std::istreambuf_iterator<char>(cmdline)), std::istreambuf_iterator<char>());
    std::vector<std::string> words;
    // Arguments are NUL-terminated: for "bench\0-x\0" the ends are 5 and 8, and at reaches the
    // size, 9, which stops the loop.
    for (size_t at = 0; at < all.size();) {
        const size_t end = all.find('\0', at);
        words.push_back(all.substr(at, end == std::string::npos ? std::string::npos : end - at));
        if (end == std::string::npos) break;
        at = end + 1;
    }
    std::vector<char*> argv;
    // The pointers aim into the strings of words, which must stay unchanged until execv.
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    std::printf("\nThe same with the EGL executor:\n");
    // Flushed so that buffered text of this run comes out ahead of the child's.
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t child = fork();
    if (child == 0) {
        // Set in the child alone; there bench_Executor gives Egl, so its own bench_RunWithEgl
        // returns at once and no further run starts.
        setenv(kExecutorVariable, "egl", 1);
        execv("/proc/self/exe", argv.data());
        // _exit skips the inherited exit handlers; session_End here would delete the folder the
        // parent still uses.
        _exit(127);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child)
        std::printf("EGL: the run with the EGL executor did not start\n");
}
