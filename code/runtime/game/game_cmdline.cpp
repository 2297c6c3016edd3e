// The command-line pass: it runs before the window exists, reads the
// switches, fixes the heap sizes and the product's texts and probes the
// machine.
#include <strings.h>

#include <cstdio>
#include <cstring>

#include "hud/hud.h"
#include "mission/demo.h"
#include "mission/mission.h"
#include "net/net.h"
#include "runtime/errlog.h"
#include "runtime/file.h"
#include "runtime/game/game.h"
#include "runtime/game/gameloop.h"
#include "runtime/game/state_runner.h"
#include "runtime/key_state.h"
#include "runtime/keys.h"
#include "runtime/sys.h"
#include "runtime/sys_dump.h"
#include "runtime/sysinfo.h"
#include "session/session.h"
#include "sound/audio.h"
#include "terrain/terrain.h"
#include "world/world.h"

GameShell game_Shell;
int32_t hw3d_deviceno = 0;
int32_t game_CampaignsAvailable = 0;
int32_t game_ScreenBands[8] = {};
uint8_t sys_NoParticles = 0;

namespace {

// The program's identifier towards the network transports.
constexpr uint8_t kGameAppId[16] = {0x4B, 0x45, 0x53, 0x54, 0x52, 0x45, 0x4C, 0x2D,
                                    0x55, 0x4E, 0x49, 0x54, 0x2D, 0x44, 0x45, 0x4D};

constexpr const char* kHelpText[] = {
    "/d             - Read resources from directory instead of pff.",
    "/r             - Record demo (single player only)",
    "/p filename    - Playback demo.",
    "/l             - Turn on error log.",
    "/s             - Turn on save scores mode.",
    "/vt\t\t\t- record tgas of playback.",
    "/sys           - Get system information.",
    "/?             - Show this list.",
};

// The switches in the order they are compared. A row sets its flag to its
// value, or runs its function, which returns false to end the program;
// "/AA" may move the pass on to the next argument.
struct SwitchPass {
    int argc;
    char** argv;
    int index;        // of the argument being compared
    const char* arg;  // what the remaining switches are compared with
};
using SwitchFn = bool (*)(SwitchPass* pass);
struct SwitchRow {
    const char* name;
    int32_t* flag;
    int32_t value;
    SwitchFn apply;
};

void help_Show() {
    char text[1024];
    size_t used = 0;
    text[0] = '\0';
    for (const char* line : kHelpText) {
        const int n = std::snprintf(text + used, sizeof text - used, "%s%s", used ? "\n" : "", line);
        if (n < 0 || used + static_cast<size_t>(n) >= sizeof text) break;
        used += static_cast<size_t>(n);
    }
    sys_MessageBox(nullptr, text, "Command Line Parameters", kSysMbOk);
}

// Leading decimal digits; 0 when there are none.
int32_t leading_Number(const char* text) {
    int32_t v = 0;
    for (const char* p = text; *p >= '0' && *p <= '9'; ++p) {
        if (v < 100000000) v = v * 10 + (*p - '0');
    }
    return v;
}

bool sw_Frisk(SwitchPass*) {
    file_EnableLoadLog(1);
    return true;
}
bool sw_ErrorLog(SwitchPass*) {
    errlog_Enable(1);
    return true;
}
bool sw_PuntLog(SwitchPass*) {
    punt_LogOn = 1;
    std::remove("_PUNT.TXT");
    punt_Write(-1, "START", "");
    return true;
}
bool sw_SystemInfo(SwitchPass*) {
    game_ShowSystemInfo();
    return false;
}
bool sw_Help(SwitchPass*) {
    help_Show();
    return false;
}
bool sw_NoParticles(SwitchPass*) {
    sys_NoParticles = 1;
    return true;
}
bool sw_NoBlood(SwitchPass*) {
    game_Shell.noBlood = 1;
    return true;
}
bool sw_NoCasings(SwitchPass*) {
    game_Shell.noCasings = 1;
    return true;
}
bool sw_NoSmoke(SwitchPass*) {
    game_Shell.noSmoke = 1;
    return true;
}
bool sw_NoHud(SwitchPass*) {
    hud_SetVisibility(0);
    return true;
}
bool sw_SysDump(SwitchPass*) {
    sys_EnableDump(1);
    return true;
}
bool sw_NoSysDump(SwitchPass*) {
    sys_EnableDump(0);
    return true;
}
// As the last argument it does nothing; otherwise the next argument is its
// number, and the switches after it are compared with that argument.
bool sw_AntiAlias(SwitchPass* pass) {
    if (pass->index + 1 >= pass->argc) return true;
    ++pass->index;
    pass->arg = pass->argv[pass->index];
    game_Shell.antiAlias = leading_Number(pass->arg);
    return true;
}
// "/P name": the next argument is the record file to play back (it is not
// compared as a switch itself); one that is no bare file name of the game
// folder leaves nothing pending, with a line in the error log.
bool sw_Playback(SwitchPass* pass) {
    if (pass->index + 1 >= pass->argc) return true;
    ++pass->index;
    const char* name = pass->argv[pass->index];
    pass->arg = "";
    if (!demo_SetPendingPlayback(name)) {
        char line[96];
        std::snprintf(line, sizeof line, "/P: not a file name of the game folder: %.48s", name);
        errlog_Write(line);
    }
    return true;
}
// "/VT": demo playback at the fixed step, a TGA screenshot every drawn frame.
bool sw_CaptureFrames(SwitchPass*) {
    game_DebugOptions |= kDebugFixedStep;
    return true;
}
bool sw_CodeDump(SwitchPass*) {
    codedump_Run("kurvq", kGameBuildNumber);
    return true;
}

const SwitchRow kSwitches[] = {
    {"/D", &game_Shell.readFromFolders, 1, nullptr},
    {"/WDM", &audio_OutputMode, 6, nullptr},
    {"/FRISK", nullptr, 0, sw_Frisk},
    {"/betamp", &game_Shell.betaMp, 1, nullptr},
    {"/L", nullptr, 0, sw_ErrorLog},
    {"/BADPACKETS", &net_BadPacketReport, 1, nullptr},
    {"/PUNT.TXT", nullptr, 0, sw_PuntLog},
    {"/shadowmap", &terrain_ShadowMapOn, 1, nullptr},
    {"/S", &score_SaveScores, 1, nullptr},
    {"/sys", nullptr, 0, sw_SystemInfo},
    {"/?", nullptr, 0, sw_Help},
    {"-h", nullptr, 0, sw_Help},
    {"--help", nullptr, 0, sw_Help},
    {"/NOSTAT", &game_Shell.statsOn, 0, nullptr},
    {"/2", &hw3d_deviceno, 1, nullptr},
    {"/NOPARTICLES", nullptr, 0, sw_NoParticles},
    {"/NOBLOOD", nullptr, 0, sw_NoBlood},
    {"/NOCASINGS", nullptr, 0, sw_NoCasings},
    {"/NOSMOKE", nullptr, 0, sw_NoSmoke},
    {"/VIDTEST", &game_Shell.videoTest, 1, nullptr},
    {"/NOHUD", nullptr, 0, sw_NoHud},
    {"/NETLOG", &game_Shell.netLog, 1, nullptr},
    {"/NETFLOW", &game_Shell.netFlow, 1, nullptr},
    {"/SYSDUMP", nullptr, 0, sw_SysDump},
    {"/NOSYSDUMP", nullptr, 0, sw_NoSysDump},
    {"/STACKTRACE", &sys_StackTraceOn, 1, nullptr},
    {"/NOSTACKTRACE", &sys_StackTraceOn, 0, nullptr},
    {"/LOADBAR", &loadscreen_BarOn, 1, nullptr},
    {"/AA", nullptr, 0, sw_AntiAlias},
    {"/TD", &game_Shell.tdFlag, 1, nullptr},
    {"/16", &game_Shell.depth16, 1, nullptr},
    {"/DUMP", nullptr, 0, sw_CodeDump},
    {"/R", &demo_RecordRequested, 1, nullptr},
    {"/P", nullptr, 0, sw_Playback},
    {"/VT", nullptr, 0, sw_CaptureFrames},
};

// False when a switch ends the program. Outside the game folder only the
// switches that show something and end the program act.
bool switches_Apply(int argc, char** argv, bool onlyShowing) {
    SwitchPass pass{argc < kGameMaxArguments ? argc : kGameMaxArguments, argv, 1, nullptr};
    for (; pass.index < pass.argc; ++pass.index) {
        pass.arg = argv[pass.index];
        for (const SwitchRow& row : kSwitches) {
            if (strcasecmp(pass.arg, row.name) != 0) continue;
            if (onlyShowing && row.apply != sw_Help && row.apply != sw_SystemInfo) continue;
            if (row.flag != nullptr) *row.flag = row.value;
            if (row.apply != nullptr && !row.apply(&pass)) return false;
        }
    }
    return true;
}

// A redirect of the gateway, where players log in, is for development
// builds only, and says so in the log.
void gateway_DevelopmentMarker() {
#ifndef NDEBUG
    if (!file_ExistsOnDisk("_devvela.txt")) return;
    std::snprintf(net_GatewayHost, sizeof net_GatewayHost, "%s", kDevGatewayHost);
    net_GatewayPort = kNetGatewayPort;
    char line[128];
    std::snprintf(line, sizeof line, "_devvela.txt: the gateway is the development endpoint %s:%i",
                  net_GatewayHost, net_GatewayPort);
    std::fprintf(stderr, "%s\n", line);
    errlog_Write(line);
#endif
}

void box_ToErrorLog(const char* caption, const char* text) {
    char line[1024];
    std::snprintf(line, sizeof line, "%s%s%s", caption, caption[0] != '\0' ? ": " : "", text);
    errlog_Write(line);
}

uint32_t saturated_U32(uint64_t v) { return v > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(v); }
int32_t shown_KiB(uint64_t bytes) {
    const uint64_t k = bytes >> 10;
    return k > INT32_MAX ? INT32_MAX : static_cast<int32_t>(k);
}

}  // namespace

void game_ResetShell() {
    game_Shell = GameShell{};
    hw3d_deviceno = 0;
    game_CampaignsAvailable = 0;
    std::memset(game_ScreenBands, 0, sizeof game_ScreenBands);
    sys_NoParticles = 0;
}

bool game_PageFileLow(uint64_t availPageFile) { return (availPageFile & ~uint64_t{0xFFFFF}) < 0x8C00000; }

bool game_ProcessorFits(const SysInfo* info) {
#if defined(__i386__)
    return info->hasMMX != 0;
#else
    (void)info;
    return true;
#endif
}

void game_FormatSystemInfo(const SysInfo* i, char* out, uint32_t size) {
    char cache[96];
    if (i->cacheKnown) {
        std::snprintf(cache, sizeof cache, "L1 chip cache: %iK/%iK (code/data)\nL2 chip cache: %iK",
                      i->l1CodeKB, i->l1DataKB, i->l2KB);
    } else {
        std::snprintf(cache, sizeof cache, "chip cache: unknown");
    }
    std::snprintf(
        out, size,
        "OS: %s %s\nNum CPU's: %i\nCPU Vendor: %s\nCPU type/family/model/stepping: %i/%i/%i/%i\n%s\n"
        "MMX/3DNow/SIMD: %i/%i/%i\nPhysical Mem: %iK\n  Available: %iK\nPage File Mem: %iK\n"
        "  Available: %iK",
        i->osName, i->osRelease, i->cpuCount, i->vendor, i->cpuType, i->cpuFamily, i->cpuModel,
        i->cpuStepping, cache, i->hasMMX, i->has3DNow, i->hasSIMD, shown_KiB(i->totalPhys),
        shown_KiB(i->availPhys), shown_KiB(i->totalPageFile), shown_KiB(i->availPageFile));
}

void game_ShowSystemInfo() {
    SysInfo info;
    sysinfo_Probe(&info);
    char text[1024];
    game_FormatSystemInfo(&info, text, sizeof text);
    sys_MessageBox(SysMgr.hWnd, text, "System Information", kSysMbOk);
}

int game_ParseCommandLine(int argc, char** argv) {
    plat_SetHeadlessBoxSink(box_ToErrorLog);
    netfront_Init(&net_Front, kGameAppId);
    net_Front.pump = sys_PumpMessages;
    game_Shell.savedScrollLock = key_GetScrollLock();
    game_Shell.savedCapsLock = key_GetCapsLock();
    game_Shell.savedNumLock = key_GetNumLock();
    key_SetNumLock(1);
    sysinfo_MemWatermark();
    game_Shell.antiAlias = 0;
    demo_FixedStep = 2;
    game_Shell.betaMp = 1;

    // Outside its game folder the program answers only the help and the
    // system information, and writes nothing there.
    if (!game_InGameFolder()) {
        if (!switches_Apply(argc, argv, true)) return 0;
        game_ShowNotInGameFolder();
        return -1;
    }
    if (!switches_Apply(argc, argv, false)) return 0;
    gateway_DevelopmentMarker();

    SysMgr.sysHeapSize = kSysSysHeapSize;
    SysMgr.tempHeapSize = kSysTempHeapSize;
    SysMgr.mainHeapSize = kSysMainHeapSize;
    std::snprintf(game_Shell.titleText, sizeof game_Shell.titleText, "%s", kGameTitle);
    std::snprintf(game_Shell.versionText, sizeof game_Shell.versionText, "V%i.%i.%i.%i", kGameVersion[0],
                  kGameVersion[1], kGameVersion[2], kGameVersion[3]);
    std::snprintf(game_Shell.shortVersionText, sizeof game_Shell.shortVersionText, "V%i.%i.%i",
                  kGameVersion[0], kGameVersion[1], kGameVersion[2]);
    game_Shell.buildNumber = kGameBuildNumber;
    SysMgr.titleText = game_Shell.titleText;
    SysMgr.versionText = game_Shell.versionText;
    game_Shell.defReadKey = kDefReadKey;
    sys_SetDumpFile("SYSDUMP.TXT");

    SysInfo info;
    sysinfo_Probe(&info);
    game_Shell.physMemMB = saturated_U32((info.totalPhys + 0xC0000) >> 20);
    if (!game_ProcessorFits(&info)) game_ShowEarlyError(nullptr, kEarlyErrNoMmx);
    pool_InitObjectList();
    return 1;
}
