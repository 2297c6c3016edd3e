// Start-up and shutdown: the command-line pass that runs before the window
// exists, the game main with its initialisation sequence and its shutdown,
// the early errors of "earlyerr.txt", fatal-error and message boxes, the
// table of critical errors, the 3D device list and the display mode.
#pragma once

#include <cstdint>

#include "gfx/glib2/ghw.h"

// The product's texts and numbers.
constexpr const char* kGameTitle = "Kestrel Unit, Demo";
constexpr int32_t kGameVersion[4] = {0, 0, 4, 203};
constexpr int32_t kGameBuildNumber = 1227;
constexpr int32_t kGameMaxArguments = 30;  // argument 0, the program, counts
constexpr int32_t kGameMaxDevices = 3;
constexpr int32_t kGameMaxCriticalErrors = 64;
constexpr int32_t kGameMediaPathSize = 128;
constexpr int32_t kGameCommandLineSize = 1024;

// Lines of "earlyerr.txt".
constexpr int32_t kEarlyErrNoMmx = 0;
constexpr int32_t kEarlyErrNoHeap = 2;
constexpr int32_t kEarlyErrNoPack = 3;
constexpr int32_t kEarlyErrNoErrorTable = 4;
constexpr int32_t kEarlyErrLineSize = 1024;

struct DeviceListEntry {
    char name[128];     // the device's description, cut to fit
    char guidText[36];  // "%08X-%04X-%04X-%02X%02X%02X%02X%02X%02X%02X%02X"
    CapsSummary caps;
};

struct CriticalError {
    uint32_t kind;       // 1 memory allocation failed, 2 critical file not found, 3 too much memory
    const char* source;  // the reporting module
    char detail[64];     // may be empty; cut to 63 characters
};

// Process lifetime: what the command-line pass and start-up fix, and what
// other parts read of them.
struct GameShell {
    // Switches.
    int32_t readFromFolders;  // "/D"
    int32_t betaMp = 1;       // "/betamp"; read by nothing
    int32_t statsOn = 1;      // cleared by "/NOSTAT", read by nothing
    uint8_t noBlood, noCasings, noSmoke;
    int32_t videoTest;        // "/VIDTEST"
    int32_t netLog, netFlow;  // read by nothing
    int32_t antiAlias;        // "/AA n"; the configuration's value replaces it
    int32_t tdFlag;           // "/TD", read by nothing
    int32_t depth16;          // "/16"
    // Fixed by the pass.
    char titleText[32];
    char versionText[24];       // "V0.0.4.203"
    char shortVersionText[16];  // "V0.0.4", shown by the front end
    int32_t buildNumber;
    uint32_t defReadKey;  // handed to the definition-file readers
    uint32_t physMemMB;   // rounded, for the configuration defaults
    // Start-up.
    char mediaFolder[3];  // a drive from "assets.cd", or empty
    char mediaPath[kGameMediaPathSize];
    int32_t configLoaded;  // the configuration was read in this run: only then is it written back
    int32_t colourDepth;
    int32_t displayMode, displayWidth, displayHeight;
    DeviceListEntry devices[kGameMaxDevices];
    int32_t deviceCount;
    CriticalError criticalErrors[kGameMaxCriticalErrors];
    int32_t criticalErrorCount;
    // The lock keys as found at start.
    int32_t savedScrollLock, savedCapsLock, savedNumLock;
    // The command line as typed, and in upper case (the game compares the
    // upper-case copy; file names come from the original).
    char commandLine[kGameCommandLineSize];
    char commandLineUpper[kGameCommandLineSize];
};
extern GameShell game_Shell;
// Process lifetime too: names other parts read.
extern int32_t hw3d_deviceno;            // the 3D device number; "/2" sets 1
extern int32_t game_CampaignsAvailable;  // the front end offers the campaigns while set
extern int32_t game_ScreenBands[8];      // set by every display mode change
extern uint8_t sys_NoParticles;          // "/NOPARTICLES"; also set by the front end

// Back to the values before the command-line pass, as at program start.
void game_ResetShell();
// The mounted resource pack forgotten, as at program start. It is not
// closed: game_Shutdown closes it, and its record lived in TEMPMEM, which
// the core's part of the process reset has given back by then.
void game_ResetPack();

// 1 to go on, 0 to end the program ("/sys" and "/?" were shown), -1 to end
// it with a failure (it was started outside its game folder).
int game_ParseCommandLine(int argc, char** argv);
void game_Main(int argc, char** argv);
// The core's calls up into the program (the sound output's refill on the
// timer thread, the sound calls of the window procedure, the punt log when
// the error log closes); game_Init installs them first.
void game_InstallCoreHooks();
// The graphics layer's record of the game values it reads (the control
// registers, the waves, the flicker, what it asks of objects, the canvas,
// the skinning), and every subsystem's device-loss hooks in their order;
// game_Init hands both over after the core's hooks. Run again, they add
// nothing twice.
void game_InstallGfxGame();
void game_AddDeviceHooks();
// 1 on success, 0 when start-up must stop.
int game_Init();
// The sixteen steps after the state runner, also after a failed start-up.
void game_Shutdown();
void game_ShowSystemInfo();
// The "/sys" box's text, ten lines from a probe record.
struct SysInfo;
void game_FormatSystemInfo(const SysInfo* info, char* out, uint32_t size);
// True when the available page file, in whole MiB, is below 140 MiB.
bool game_PageFileLow(uint64_t availPageFile);
// The processor can run the game: MMX is architectural on x86-64 and the
// program needs nothing like it elsewhere, so only 32-bit x86 is asked.
bool game_ProcessorFits(const SysInfo* info);

int game_InitDeviceList();
int game_SetDisplayMode(int32_t mode);
void game_BindItemHandlers();

[[noreturn]] void game_FatalError(const char* text);
[[noreturn]] void game_ProgramErrorMixer(const char* text);
void game_AddCriticalError(uint32_t kind, const char* source, const char* detail);
int32_t game_CountCriticalErrors();
const char* game_FormatCriticalError(int32_t index);  // none past the count
// Line number line of the early-error file into buffer (kEarlyErrLineSize).
void game_ReadEarlyError(const char* path, int32_t line, char* buffer);
// The early error of that line in a box with an empty caption.
void game_ShowEarlyError(void* hWnd, int32_t line);
// The working folder is the game folder when its early-error file can be
// read; the box says which folder was tried and where the program runs.
bool game_InGameFolder();
void game_ShowNotInGameFolder();
void game_MessageBox(const char* caption, const char* text);

// Hooks of the system manager.
void game_OnWindowDestroyed();
void game_OnDumpSaved();
