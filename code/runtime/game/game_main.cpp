// The game main: the initialisation sequence, the state runner from
// "MainMenu", and the shutdown, which also follows a failed start-up.
#include <cctype>
#include <cstdio>
#include <cstring>

#include "combat/combat.h"
#include "frontend/frontend.h"
#include "gfx/font.h"
#include "net/net.h"
#include "runtime/core_hooks.h"
#include "runtime/errlog.h"
#include "runtime/ffb.h"
#include "runtime/file.h"
#include "runtime/game/game.h"
#include "runtime/game/gameloop.h"
#include "runtime/game/input_bind.h"
#include "runtime/game/state_runner.h"
#include "runtime/joy.h"
#include "runtime/key_state.h"
#include "runtime/math_fixed.h"
#include "runtime/mem.h"
#include "runtime/pff.h"
#include "runtime/sys.h"
#include "runtime/sys_clock.h"
#include "runtime/sys_mouse.h"
#include "runtime/sys_timer.h"
#include "runtime/sysinfo.h"
#include "runtime/text.h"
#include "session/session.h"
#include "sound/audio.h"
#include "sound/sndtrig_game.h"
#include "world/world.h"

namespace {

constexpr uint32_t kTableModuleId = 0x1000;
constexpr const char* kPackName = "demores.pff";
constexpr const char* kPageFileWarning =
    "Warning:  Your Windows Virtual Memory swap file is less than the minimum recommended size of "
    "140Mb\r\nYou may have to reduce video detail settings in the game in order to play the game.\r\n"
    "Please refer to the README.TXT for more information.";

// Process lifetime: the resource pack of slot 0, closed at shutdown.
PffArchive* s_pack = nullptr;

void exit_Nothing() {}

// The command line as one text, for the parts that read it: as typed (file
// names keep their case) and upper-cased with the user's locale.
void commandLine_Keep(int argc, char** argv) {
    char* out = game_Shell.commandLine;
    size_t used = 0;
    out[0] = '\0';
    for (int i = 0; i < argc; ++i) {
        const bool quote = std::strchr(argv[i], ' ') != nullptr;
        const int n = std::snprintf(out + used, sizeof game_Shell.commandLine - used, "%s%s%s%s",
                                    i ? " " : "", quote ? "\"" : "", argv[i], quote ? "\"" : "");
        if (n < 0 || used + static_cast<size_t>(n) >= sizeof game_Shell.commandLine) break;
        used += static_cast<size_t>(n);
    }
    for (size_t i = 0;; ++i) {
        const unsigned char c = static_cast<unsigned char>(game_Shell.commandLine[i]);
        game_Shell.commandLineUpper[i] = static_cast<char>(std::toupper(c));
        if (c == '\0') break;
    }
}

// The media folder: up to two characters (a drive) from "assets.cd".
void media_Read() {
    game_Shell.mediaFolder[0] = '\0';
    if (file_OpenLoose("assets.cd") >= 0) {
        char drive[2] = {0, 0};
        const uint32_t n = file_Read(drive, sizeof drive);
        file_Close();
        for (uint32_t i = 0; i < n && drive[i] != '\0'; ++i) {
            game_Shell.mediaFolder[i] = drive[i];
            game_Shell.mediaFolder[i + 1] = '\0';
        }
    }
    std::snprintf(game_Shell.mediaPath, sizeof game_Shell.mediaPath, "%s\\%s", game_Shell.mediaFolder,
                  "kurvq");
}

// One line on stderr and in the error log.
void report_Line(const char* text) {
    std::fprintf(stderr, "%s\n", text);
    errlog_Write(text);
}

// A pack that is there but cannot serve: said like an early error, and the
// program stops as it does without one. Headless the box itself goes to
// stderr and the log; with a display they get the text beside the box.
[[noreturn]] void pack_Refuse(const PffOpenReport* report, const char* path) {
    char reason[kPffReportTextSize];
    pff_DescribeReport(report, path, reason, sizeof reason);
    char text[kPffReportTextSize + 64];
    std::snprintf(text, sizeof text, "%s. Kestrel cannot start without its resource pack.", reason);
    if (!plat_IsHeadless()) report_Line(text);
    sys_MessageBox(SysMgr.hWnd, text, "", kSysMbOk);
    sys_FatalExit();
}

// demores.pff in the game folder, else on the media; without it the game
// cannot run. Of two packs that fail, the game folder's is the one spoken
// of unless it is missing. A pack cut short still serves what it holds,
// and says once what it lost.
void pack_Mount() {
    PffOpenReport report;
    const char* path = kPackName;
    s_pack = pff_Open(kPackName, &report);
    char mediaPack[kGameMediaPathSize + 16];
    if (s_pack == nullptr) {
        std::snprintf(mediaPack, sizeof mediaPack, "%s\\%s", game_Shell.mediaPath, kPackName);
        PffOpenReport media;
        s_pack = pff_Open(mediaPack, &media);
        if (s_pack != nullptr || report.status == PffOpenStatus::Missing) {
            report = media;
            path = mediaPack;
        }
    }
    if (s_pack == nullptr) {
        if (report.status != PffOpenStatus::Missing) pack_Refuse(&report, path);
        game_ShowEarlyError(SysMgr.hWnd, kEarlyErrNoPack);
        sys_FatalExit();
    }
    if (report.lostEntries > 0) {
        char text[kPffReportTextSize];
        pff_DescribeReport(&report, path, text, sizeof text);
        report_Line(text);
    }
    file_SetPackSlot(0, s_pack);
}

void tables_Load() {
    text_ErrTable = text_LoadTable("gameerr.bin", kTableModuleId);
    if (text_ErrTable == nullptr) game_ShowEarlyError(SysMgr.hWnd, kEarlyErrNoErrorTable);
    text_GameTable = text_LoadTable("gametext.bin", kTableModuleId);
    text_KeyHelpTable = text_LoadTable("keyhelp.bin", kTableModuleId);
}

void pageFile_Check() {
    SysInfo info;
    sysinfo_Probe(&info);
    if (game_PageFileLow(info.availPageFile))
        sys_MessageBox(nullptr, kPageFileWarning, "Kestrel Unit", kSysMbOk);
}

// A name of a definition's fixed field, "Null" when it is empty.
const char* code_Name(const char* field, size_t size, char* out) {
    if (field[0] == '\0') return "Null";
    std::memcpy(out, field, size);
    out[size] = '\0';
    return out;
}

}  // namespace

void game_ResetPack() { s_pack = nullptr; }

void game_BindItemHandlers() {
    for (int32_t i = 0; i < itemdef_Count; ++i) {
        ItemDef* d = item_GetDef(i);
        char name[9];
        objclass_BindHandlers(code_Name(d->ai_function, sizeof d->ai_function, name), d);
        if (d->render_function[0] != '\0') {
            objclass_FindByTag(tagclass_Pack(d->render_function), &d->draw, &d->preDraw);
        } else {
            d->draw = nullptr;
            d->preDraw = nullptr;
        }
        ctrlcode_BindHandlers(code_Name(d->move_function, sizeof d->move_function, name), d);
        item_BindPilotHandlers(code_Name(d->input_function, sizeof d->input_function, name), d);
    }
}

void game_OnWindowDestroyed() { mission_EndStatus = 2; }

void game_OnDumpSaved() {
    sys_ShowCursor();
    sys_MessageBox(SysMgr.hWnd, "SYSDUMP.TXT saved", "Program Error", kSysMbOk);
    sys_HideCursor();
}

static void game_AppActivated(int32_t active) {
    if (active != 0) {
        audio_RestoreOutput();
    } else {
        audio_SuspendOutput();
    }
}

static int32_t game_FfbEnabled() { return game_UseForceFeedback; }

void game_InstallCoreHooks() {
    core_Hooks.timerFill.store(audio_DSoundTimerFill);
    core_Hooks.windowDestroyed = audio_Shutdown;
    core_Hooks.appActivated = game_AppActivated;
    core_Hooks.errlogClosed = server_WritePuntLog;
    core_Hooks.ffbEnabled = game_FfbEnabled;
    core_Hooks.programError = game_ProgramErrorMixer;
}

int game_Init() {
    game_InstallCoreHooks();
    game_InstallGfxGame();
    game_AddDeviceHooks();
    if (mem_Init() == -1) {
        game_ShowEarlyError(SysMgr.hWnd, kEarlyErrNoHeap);
        return 0;
    }
    mem_InitSys();
    mem_InitTemp();
    math_InitSineTable();
    key_InitState();
    file_ResetHandles();
    joy_Init(SysMgr.hInstance, SysMgr.hWnd);
    if (ffb_Probe() == -1) game_UseForceFeedback = 0;
    ffb_Init();
    sys_PumpMessages();
    server_Init();
    client_ResetSession();
    world_InitFixedMatrices();
    media_Read();
    game_CampaignsAvailable = 1;
    key_SortBindings();
    keys_LoadDefaults();
    SysMgr.blockScreenSaver = 1;
    pack_Mount();
    if (game_Shell.readFromFolders) file_SetLooseFirst(1);
    gamecfg_Load();
    // Until the front end copies the sound levels, start-up does.
    sound_SetLevels(gamecfg_Config.SFXLevel, gamecfg_Config.DialogueLevel);
    game_Shell.configLoaded = 1;
    tables_Load();
    pageFile_Check();
    if (!game_InitDeviceList()) return 0;
    if (game_Shell.videoTest || fe_VidtestMatchDevice()) {
        if (!fe_VideoTest()) return 0;
    }
    gamecfg_ApplyResolutionMask();
    sound_ResetEmitterVolume();
    item_LoadDefs("items.def", game_Shell.defReadKey);
    item_LoadNames(text_GameTable);
    item_LoadHitPointTable("hparmdta.csv", game_Shell.defReadKey);
    for (FontRecord& font : game_Fonts) font_InitRecord(&font);
    game_BindItemHandlers();
    server_LoadTeamNames();
    sys_SetDestroyHook(game_OnWindowDestroyed);
    sys_SetAfterDumpHook(game_OnDumpSaved);
    sys_SetExitHook(exit_Nothing);
    game_Shell.colourDepth = gamecfg_Config.bit_depth;
    game_Shell.antiAlias = gamecfg_Config.antialias_mode;
    // Without a device nothing can be shown: say so and stop.
    if (!game_SetDisplayMode(gamecfg_Config.game_res)) {
        sys_MessageBox(nullptr, text_Get("Vidtest", "SETMODE_ERR"), text_Get("Vidtest", "INIT3DHWDEVICELIST"),
                       MB_ICONERROR);
        return 0;
    }
    sys_HideCursor();
    audio_OutputMode = gamecfg_Config.audio_channels;
    audio_Init();
    key_SetScrollLockOff();
    return 1;
}

void game_Shutdown() {
    // A configuration that was never read holds only defaults: the
    // player's file stays as it is.
    if (game_Shell.configLoaded) gamecfg_Write();
    sys_SetDestroyHook(nullptr);
    powerup_FreeDefs();
    ammo_FreeDefs();
    audio_StopAll();
    music_Close();
    sys_Sleep(100);
    // No fill may run on buffers the audio shutdown releases.
    sys_TimerStop();
    audio_Shutdown();
    sys_Sleep(100);
    ffb_ClearState();
    ffb_Close();
    ffb_Release();
    joy_Release();
    Ghw::Shutdown();
    Ghw::ReleaseD3D();
    sys_PumpMessages();
    sys_Sleep(100);
    netfront_Shutdown(&net_Front);
    server_WriteBanFile();
    sys_ShowCursor();
    std::remove("lstartup.htm");
    key_SetLockState(VK_SCROLL, game_Shell.savedScrollLock);
    key_SetLockState(VK_NUMLOCK, game_Shell.savedNumLock);
    key_SetLockState(VK_CAPITAL, game_Shell.savedCapsLock);
    char line[64];
    std::snprintf(line, sizeof line, "Total Memory Used: %ldMb", static_cast<long>(sysinfo_MemUsed() >> 20));
    errlog_Write(line);
    errlog_Close();
    if (s_pack != nullptr) {
        pff_Close(s_pack);
        s_pack = nullptr;
    }
    if (fe_ExitPage[0] != '\0') fe_OpenInBrowser(fe_ExitPage);
    dcb_FreeArrays();
    score_FreeSettings();
}

void game_Main(int argc, char** argv) {
    score_InitSettings();
    dcb_AllocArrays();
    sys_SetDumpFile("SYSDUMP.TXT");
    commandLine_Keep(argc, argv);
    if (game_Init()) {
        charattr_Load();
        state_Run(&fe_MainMenuState);
    }
    game_Shutdown();
}
