// The initialisation sequence and the shutdown: the order of their calls,
// what holds at the points between, each failure and what follows it, the
// device list, the display mode and the binding of item handlers.
#include <gmock/gmock.h>

#include <algorithm>
#include <bit>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "game_support.h"
#include "gfx/font.h"
#include "gfx/gfx_device_objects.h"
#include "gfx/gfx_game.h"
#include "render/render.h"
#include "world/ctrlreg.h"
#include "runtime/file.h"
#include "runtime/game/input_bind.h"
#include "runtime/keys.h"
#include "runtime/le32.h"
#include "runtime/mem.h"
#include "testkit/expect_calls.h"

namespace {

// Test lifetime: what held at some of the calls, by the call's name.
struct Probe {
    // Lines are added as the probes fire, so comparing the whole vector checks the order of the
    // points as well as the values at them.
    std::vector<std::string> seen;
};
// The observers capture nothing and reach the record through this global. GameInit::SetUp empties
// it before the test body runs.
Probe s_probe;

void probe_Note(const std::string& line) { s_probe.seen.push_back(line); }

// The fakes' log of a start-up that succeeds with the video test not asked for. Tests also use
// parts of it: a start-up stopped at the device list is matched against the entries before
// fe_VidtestMatchDevice. A step moved in game_Init has to be moved here too.
const std::vector<std::string> kInitCalls = {
    "server_Init",
    "client_ResetSession",
    "world_InitFixedMatrices",
    "keys_LoadDefaults",
    "gamecfg_Load",
    "fe_VidtestMatchDevice",
    "gamecfg_ApplyResolutionMask",
    "sound_ResetEmitterVolume",
    "item_LoadDefs(items.def,6D2F9C13)",
    "item_LoadNames",
    "item_LoadHitPointTable(hparmdta.csv,6D2F9C13)",
    "server_LoadTeamNames",
    "canvas_ResetClip(800x600)",
    "audio_Init(2)",
};

// The fakes' log of a full shutdown. Two tests depend on positions in it: gamecfg_Write must stay
// first, since it is dropped with begin() + 1, and the browser call is inserted ahead of the last
// two entries.
const std::vector<std::string> kShutdownCalls = {
    "gamecfg_Write",  "powerup_FreeDefs",  "ammo_FreeDefs",       "audio_StopAll",  "music_Close",
    "audio_Shutdown", "netfront_Shutdown", "server_WriteBanFile", "dcb_FreeArrays", "score_FreeSettings",
};

// The clear depth start-up sets: just short of the far plane.
constexpr uint32_t kClearDepthBits = 0x3F7FFE00;

// How many of the game's font records are empty.
std::string fonts_Cleared() {
    int cleared = 0;
    // A record counts only when its font and both scales are empty, so one with no font but a
    // scale of 2 does not count.
    for (const FontRecord& f : game_Fonts) cleared += f.font == nullptr && f.scaleX == 0 && f.scaleY == 0;
    return "fonts cleared " + std::to_string(cleared);
}

// What the graphics layer holds at a point of start-up, in one line.
std::string graphics_State() {
    const GhwRecord& g = ghw_Object;
    std::string line = "root " + std::to_string(g.m_pD3D != nullptr) + " devices " +
                       std::to_string(game_Shell.deviceCount) + " device " +
                       std::to_string(g.m_pDevice != nullptr);
    // Size and clear depth are read only when there is a device. Without one the line ends at
    // "device 0", which is how the probes before the display mode read.
    if (g.m_pDevice != nullptr) {
        line += " " + std::to_string(g.m_PresentParams.BackBufferWidth) + "x" +
                std::to_string(g.m_PresentParams.BackBufferHeight) + " clear depth " +
                std::to_string(std::bit_cast<uint32_t>(ghw_Module.clearDepth) == kClearDepthBits);
    }
    return line;
}

// A profile of the default kind with adapters of the test's own names and
// identifiers.
gfx8::Profile profile_WithAdapters(uint32_t count) {
    gfx8::Profile p = gfx8::gfx8_DefaultProfile();
    p.adapterCount = count;
    // The second bound keeps the writes inside the adapter array if count is larger than it. With
    // a count of 0 nothing is written, which gives the profile without a device.
    for (uint32_t i = 0; i < count && i < gfx8::kMaxAdapters; ++i) {
        gfx8::AdapterIdentifier& id = p.adapters[i].identifier;
        // Starts from the first adapter's identifier, so the fields not set below keep the default
        // profile's values.
        id = p.adapters[0].identifier;
        std::snprintf(id.Description, sizeof id.Description, "Kestrel test device %u", i);
        // The first group differs by adapter: adapter 1 gets 0x4B455354 + 1 = 0x4B455355, which
        // the test of the listed devices reads back as text.
        id.DeviceIdentifier = {0x4B455354u + i, 0x0001, 0x0002, {1, 2, 3, 4, 5, 6, 7, 8}};
    }
    return p;
}

// The first list is taken by value, so appending to it leaves the caller's list, often one of the
// constants above, unchanged.
std::vector<std::string> concat(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

class GameInit : public StartupTest {
protected:
    void SetUp() override {
        // The base sets up the process and the folder; the record is emptied after it, so a test
        // sees no lines from the one before.
        StartupTest::SetUp();
        s_probe = Probe{};
    }
};

class GameInitEmptyPack : public GameInit {
protected:
    // With this pack start-up finds no error table, says so and goes on.
    GamePack pack() const override { return GamePack::Empty; }
};

class GameInitNoPack : public GameInit {
protected:
    // With this pack start-up ends the process, so the tests on this fixture call game_Init inside
    // EXPECT_EXIT, in a child process.
    GamePack pack() const override { return GamePack::None; }
};

}  // namespace

// Checks the order in two ways. The fakes' log gives the sequence of calls, and the observer notes
// the state at chosen calls, which shows what the steps between the fakes had done by then. The
// two graphics callbacks add the points at which the layer starts and its device opens.
TEST_F(GameInit, RunsItsStepsInOrder) {
    fake_Log.observer = [](const char* call) {
        const std::string c = call;
        if (c == "server_Init") {
            // Steps 1 to 7: heaps, keyboard, joystick and force feedback.
            probe_Note("heap " + std::to_string(mem_MainHeap.base != nullptr && mem_SysHeap.base != nullptr &&
                                                mem_TempHeap.base != nullptr));
            probe_Note("joystick " + std::to_string(joy_Globals.initialised) + " block " +
                       std::to_string(ffb_Globals.shared.view != nullptr));
            // Index 256 must hold 4194304, which is 1 << 22, so the table has to be filled before
            // server_Init is called.
            probe_Note("sine " + std::to_string(math_SineTable[256]));
        } else if (c == "world_InitFixedMatrices") {
            // The name is still empty here and is alt_move_forward at keys_LoadDefaults. The pair
            // of lines places the sorting between these two calls.
            probe_Note(std::string("slot 152 ") + key_Bindings[152].name);
        } else if (c == "keys_LoadDefaults") {
            // The bindings were sorted just before.
            probe_Note("campaigns " + std::to_string(game_CampaignsAvailable) + " slot 152 " +
                       key_Bindings[152].name);
        } else if (c == "gamecfg_Load") {
            // The pack has to be mounted before the configuration is loaded, and the screen saver
            // is already blocked at that point.
            probe_Note("pack " + std::to_string(file_GetPackSlot(0) != nullptr) + " screensaver " +
                       std::to_string(SysMgr.blockScreenSaver));
        } else if (c == "fe_VidtestMatchDevice" || c == "server_LoadTeamNames" ||
                   c == "canvas_ResetClip(800x600)") {
            // The font records are cleared between the hit parameters and
            // the team names.
            if (c == "server_LoadTeamNames") probe_Note(fonts_Cleared());
            probe_Note(graphics_State());
        } else if (c == "item_LoadHitPointTable(hparmdta.csv,6D2F9C13)") {
            probe_Note(fonts_Cleared());
        }
    };
    // The scales are set to 2 so that the records do not count as empty beforehand. Without this
    // the clearing would leave no trace in the probes.
    for (FontRecord& f : game_Fonts) f = FontRecord{nullptr, 2.0f, 2.0f};
    // The graphics layer starts after the string tables and opens its
    // device after the hooks.
    startup_Gfx.onRoot = [] {
        probe_Note("tables " + std::to_string(text_ErrTable != nullptr && text_GameTable != nullptr &&
                                              text_KeyHelpTable != nullptr));
    };
    startup_Gfx.onOpen = [] {
        // The hooks must be in place when the device opens, so this line has to come before the
        // one that first shows a device.
        probe_Note("hooks " + std::to_string(SysMgr.onDestroy == game_OnWindowDestroyed &&
                                             SysMgr.onAfterDump == game_OnDumpSaved &&
                                             SysMgr.onExit != nullptr));
    };
    // Asked for with no stick that can do it, so that start-up has a setting to turn off. The test
    // of a force-feedback stick covers the other outcome.
    game_UseForceFeedback = 1;
    ASSERT_EQ(game_Init(), 1);
    EXPECT_EQ(fakeCalls(), kInitCalls);
    // The callbacks' lines fall among the observer's: "tables 1" comes after gamecfg_Load and
    // before the device match, and "hooks 1" after the team names and before the clip reset. Only
    // the last line has a device.
    EXPECT_EQ(s_probe.seen,
              (std::vector<std::string>{"heap 1", "joystick 1 block 1", "sine 4194304", "slot 152 ",
                                        "campaigns 1 slot 152 alt_move_forward", "pack 1 screensaver 1",
                                        "tables 1", "root 1 devices 1 device 0", "fonts cleared 0",
                                        "fonts cleared 4", "root 1 devices 1 device 0",
                                        "hooks 1", "root 1 devices 1 device 1 800x600 clear depth 1"}));
    // The game's full screen, then its alpha reference and gamma.
    using namespace gfx8::rec;
    EXPECT_CALLS_IN_ORDER(DeviceCalls(), {Op(gfx8::Method::CreateDevice,
                                             {0, gfx8::DEVTYPE_HAL, gfx8::CREATE_MIXED_VERTEXPROCESSING, 800,
                                              600, gfx8::FMT_A8R8G8B8, 0, 0, gfx8::FMT_D24S8}),
                                          RS(gfx8::RS_ALPHAFUNC, gfx8::CMP_GREATER),
                                          RS(gfx8::RS_ALPHAREF, 128), Op(gfx8::Method::SetGammaRamp)});
    // No force-feedback stick: the setting goes off.
    EXPECT_EQ(game_UseForceFeedback, 0);
    // The message is evaluated only when the check fails, and then the list has a first element,
    // so the index is in range.
    EXPECT_TRUE(Boxes().empty()) << Boxes()[0];
    EXPECT_EQ(game_Shell.configLoaded, 1);
    EXPECT_EQ(SysMgr.displayWidth, 800);
    EXPECT_EQ(SysMgr.displayHeight, 600);
    EXPECT_EQ(audio_OutputMode, 2);
    EXPECT_EQ(plat_ShowCursor(1), 0);  // hidden (-1) until this
    EXPECT_STREQ(game_Shell.mediaPath, "\\kurvq");
    game_Shutdown();
}

// The graphics layer reads the game through the record start-up hands it,
// and the device-loss pair walks the hooks in the order start-up adds them:
// the fakes' entry points show the subsystems' own calls in each walk.
TEST_F(GameInit, HandsTheGraphicsLayerTheGamesValuesAndTheDeviceHooksInTheirOrder) {
    // The record and the hook list are filled by game_Init, so it must succeed before either is
    // read.
    ASSERT_EQ(game_Init(), 1);
    EXPECT_EQ(gfx_Game.registers, ctrlreg_Values);
    EXPECT_EQ(gfx_Game.registerCount, kCtrlRegCount);
    EXPECT_EQ(gfx_Game.flickerRing, env_Flicker.ring);
    std::vector<std::string> names;
    // Names are gathered in registration order. The list has 14 hooks, but the walks below log 8
    // calls: lights, env cubes, terrain counter, material reset, shared buffers and terrain leave
    // no line in the fakes' log.
    for (int32_t i = 0; i < gfx_DeviceHooks.count; ++i) names.push_back(gfx_DeviceHooks.hooks[i].name);
    EXPECT_EQ(names, (std::vector<std::string>{"lights", "env cubes", "terrain counter", "material reset", "sky",
                                               "water", "shadow", "shared buffers", "wake", "scar", "particles",
                                               "models", "terrain", "optics"}));
    // Drops the calls of start-up, so that the log holds the release walk alone.
    fake_ResetLog();
    gfx_ReleaseDeviceObjects();
    EXPECT_EQ(fakeCalls(), (std::vector<std::string>{"sky_DomeReleaseBuffers", "water_ReleaseDeviceObjects",
                                                     "shadow_ReleaseDeviceObjects", "wake_ReleaseBuffers",
                                                     "scar_ReleaseDeviceObjects", "particle_ReleaseDeviceObjects",
                                                     "gpm_OnDeviceLost", "optics_ReleaseDeviceObjects"}));
    fake_ResetLog();
    // Restoring walks the hooks backwards: optics, the last to be released, comes back first and
    // the sky last. A hook added in another place changes both lists.
    gfx_RestoreDeviceObjects();
    EXPECT_EQ(fakeCalls(), (std::vector<std::string>{"optics_CreateDeviceObjects", "gpm_OnDeviceRestored",
                                                     "particle_CreateDeviceObjects", "scar_CreateDeviceObjects",
                                                     "wake_CreateDeviceObjects", "shadow_RestoreDeviceObjects",
                                                     "water_CreateDeviceObjects", "sky_DomeCreateBuffers"}));
    game_Shutdown();
}

TEST_F(GameInit, AForceFeedbackStickKeepsTheSetting) {
    // The stick is added before game_Init, since start-up is where the setting is checked against
    // the devices found.
    joyfake_AddDevice("Force Stick")->caps.forceFeedback = 1;
    game_UseForceFeedback = 1;
    ASSERT_EQ(game_Init(), 1);
    EXPECT_EQ(game_UseForceFeedback, 1);
    game_Shutdown();
}

TEST_F(GameInit, TheMediaFolderComesFromAssetsCd) {
    // Of "E:\whatever" only the drive "E:" becomes the media folder, and "\kurvq" is appended to
    // it. Without the file the folder part is empty and the path is "\kurvq" alone, as the first
    // test expects. The temporary stream closes at the end of the statement, so the text is on
    // disk before start-up reads it.
    std::ofstream("assets.cd") << "E:\\whatever";
    ASSERT_EQ(game_Init(), 1);
    EXPECT_STREQ(game_Shell.mediaFolder, "E:");
    EXPECT_STREQ(game_Shell.mediaPath, "E:\\kurvq");
    game_Shutdown();
}

TEST_F(GameInit, TheShutdownRunsItsStepsInOrder) {
    ASSERT_EQ(game_Init(), 1);
    // The log is turned on so that the shutdown writes its memory line, which the last probe reads
    // back.
    errlog_Enable(1);
    // Started here so that "timer 0" in the first probe shows a stop made by the shutdown and not
    // a timer that was never running.
    sys_TimerStart();
    // The page has to exist beforehand, or its absence at the browser call would prove nothing.
    std::ofstream("lstartup.htm") << "<html></html>";
    // A page set here makes the shutdown open the browser. The other tests leave it alone, which
    // is why kShutdownCalls has no such entry.
    std::snprintf(fe_ExitPage, sizeof fe_ExitPage, "%s", "https://example.invalid/after");
    fake_ResetLog();
    fake_Log.observer = [](const char* call) {
        const std::string c = call;
        if (c == "audio_Shutdown") {
            // The timer stopped first, so no fill runs on released buffers;
            // the joystick is still open.
            probe_Note("timer " + std::to_string(sys_Timer.running) + " joystick " +
                       std::to_string(joy_Globals.initialised));
        } else if (c == "netfront_Shutdown") {
            // By this call the window's destroy hook is gone and so is the graphics root, which
            // places the closing of the device before the network front end's shutdown.
            probe_Note("destroy hook " + std::to_string(SysMgr.onDestroy != nullptr) + " root " +
                       std::to_string(ghw_Object.m_pD3D != nullptr));
        } else if (c == "fe_OpenInBrowser(https://example.invalid/after)") {
            // The browser is opened late: the pack is already unmounted, the start page deleted
            // and the memory line written.
            probe_Note("pack " + std::to_string(file_GetPackSlot(0) != nullptr) + " start page " +
                       std::to_string(std::filesystem::exists("lstartup.htm")));
            probe_Note(LastLogLine());
        }
    };
    // The device goes after the joystick and the force feedback.
    startup_Gfx.onClose = [] {
        probe_Note("joystick " + std::to_string(joy_Globals.initialised) + " block " +
                   std::to_string(ffb_Globals.shared.view != nullptr));
    };
    game_Shutdown();
    std::vector<std::string> expected = kShutdownCalls;
    // Two places before the end puts the browser call between server_WriteBanFile and
    // dcb_FreeArrays.
    expected.insert(expected.end() - 2, "fe_OpenInBrowser(https://example.invalid/after)");
    EXPECT_EQ(fakeCalls(), expected);
    // Fatal on a mismatch, because the lines below index five elements.
    ASSERT_EQ(s_probe.seen.size(), 5u);
    EXPECT_EQ(s_probe.seen[0], "timer 0 joystick 1");
    EXPECT_EQ(s_probe.seen[1], "joystick 0 block 0");
    EXPECT_EQ(s_probe.seen[2], "destroy hook 0 root 0");
    EXPECT_EQ(s_probe.seen[3], "pack 0 start page 0");
    // rfind from position 0 matches only at the start, so this is a prefix check. The text after
    // the dash is left open.
    EXPECT_EQ(s_probe.seen[4].rfind("Total Memory Used: 0Mb - ", 0), 0u) << s_probe.seen[4];
    EXPECT_EQ(plat_ShowCursor(0), -1);  // shown again (0)
    // Every object of the layer was freed before the device went.
    const std::string log = readWholeFile("ghw.txt");
    EXPECT_NE(log.find("All objects have been deallocated\nDestroying device....\n"), std::string::npos)
        << log;
}

TEST_F(GameInit, AShutdownBeforeTheConfigurationWasReadLeavesTheFileAlone) {
    // Called with no start-up before it, so it also has to cope with nothing having been opened.
    // The one entry missing from the log is gamecfg_Write, which begin() + 1 skips.
    game_Shutdown();
    EXPECT_EQ(fakeCalls(), std::vector<std::string>(kShutdownCalls.begin() + 1, kShutdownCalls.end()));
}

// With nothing shut down between them but the process reset, a second
// start-up runs as the first: the reset gave back what the first took (the
// device and its root object, the heaps, the joystick, the published
// block) and kept the open window the program's.
TEST_F(GameInit, RunsAgainAsAtFirstAfterTheProcessResetAlone) {
    // Clears the fakes' and the device's logs, starts the game and returns copies of the calls,
    // the boxes and the device calls. The copies let the first run be compared after the second
    // has overwritten the logs.
    const auto startUp = [this] {
        fake_ResetLog();
        rec.ClearLog();
        EXPECT_EQ(game_Init(), 1);
        return std::make_tuple(fakeCalls(), Boxes(), DeviceCalls());
    };
    const auto first = startUp();
    // No game_Shutdown comes before this. Calling it would hide a resource that the reset itself
    // fails to give back.
    ResetProcess();
    EXPECT_EQ(startUp(), first);
    game_Shutdown();
}

TEST_F(GameInit, AFailedStartUpIsFollowedByTheWholeShutdown) {
    // Makes the graphics root fail, so game_Init returns 0 part way, after the configuration was
    // loaded.
    startup_Gfx.noRoot = true;
    char name[] = "kestrel";
    // game_Main takes writable strings ended by a null pointer, as main does, hence the local
    // arrays in place of literals.
    char* argv[] = {name, nullptr};
    game_Main(1, argv);
    // The steps before the device list.
    const std::vector<std::string> init(
        kInitCalls.begin(), std::find(kInitCalls.begin(), kInitCalls.end(), "fe_VidtestMatchDevice"));
    // game_Main makes the first two calls itself, before game_Init, and their counterparts end the
    // shutdown list. gamecfg_Write is expected too, because gamecfg_Load had already run when
    // start-up failed.
    EXPECT_EQ(fakeCalls(), concat(concat({"score_InitSettings", "dcb_AllocArrays"}, init), kShutdownCalls));
    EXPECT_EQ(Boxes(),
              (std::vector<std::string>{
                  "Kestrel - 3D Device|Kestrel could not start a 3D device. Check that your graphics "
                  "driver supports OpenGL 3.3 and that no other program holds the display."}));
}

TEST_F(GameInit, TheGameMainRunsMainMenuBetweenStartUpAndShutdown) {
    fake_Log.observer = [](const char* call) {
        // MainMenu leaves at its first step.
        if (std::string(call) == "charattr_Load") SysMgr.windowDestroyed = 1;
    };
    char name[] = "/opt/Kestrel/kestrel";
    char p[] = "/p";
    // The space makes this argument appear in quotes in the rebuilt command line, while the other
    // two stay bare.
    char demo[] = "Demo File.rcf";
    char* argv[] = {name, p, demo, nullptr};
    game_Main(3, argv);
    std::vector<std::string> expected = concat({"score_InitSettings", "dcb_AllocArrays"}, kInitCalls);
    expected.push_back("charattr_Load");
    EXPECT_EQ(fakeCalls(), concat(expected, kShutdownCalls));
    EXPECT_STREQ(SysMgr.dumpFileName, "SYSDUMP.TXT");
    // Names keep their case; the game's comparisons see upper case.
    EXPECT_STREQ(game_Shell.commandLine, "/opt/Kestrel/kestrel /p \"Demo File.rcf\"");
    EXPECT_STREQ(game_Shell.commandLineUpper, "/OPT/KESTREL/KESTREL /P \"DEMO FILE.RCF\"");
}

TEST_F(GameInitEmptyPack, NoErrorTableShowsLineFourAndStartUpGoesOn) {
    ASSERT_EQ(game_Init(), 1);
    EXPECT_EQ(text_ErrTable, nullptr);
    // A box is recorded as its caption, a bar and its text. Nothing stands before the bar here, so
    // this box has an empty caption.
    EXPECT_EQ(Boxes(), (std::vector<std::string>{"|" + earlyLine(4)}));
    game_Shutdown();
}

TEST_F(GameInitNoPack, NoResourcePackShowsLineThreeAndEndsWithoutTheShutdown) {
    // The statement runs in a child process, so the exit ends the child and the message hook is
    // removed there alone. The pattern is anchored at the start, so the line must be the first
    // thing the child prints.
    EXPECT_EXIT(
        {
            sys_SetMessageBoxHook(nullptr);  // to stderr, where the parent sees it
            game_Init();
        },
        ::testing::ExitedWithCode(255), "^" + earlyLine(3) + "\n");
    // The child works in the same folder on disk, so the parent can look for the file after the
    // child has ended.
    EXPECT_TRUE(std::filesystem::exists("_audovr.txt"));
}

// The entry count of a pack's header.
uint32_t packEntries(const std::string& bytes) {
    // Reads bytes 8 to 11 as a little-endian number and does not check the length, so the caller
    // must pass at least 12 bytes.
    return le32_Read(reinterpret_cast<const uint8_t*>(bytes.data()) + 8);
}

TEST_F(GameInit, APackCutShortIsMountedAndSaysOnceWhatItLost) {
    const std::string whole = readWholeFile("demores.pff");
    // Makes sure that the header's count can be read and that there is data left to cut.
    ASSERT_GT(whole.size(), 20u);
    const size_t cut = whole.size() - 1;  // the last entry's last byte
    std::filesystem::resize_file("demores.pff", cut);
    errlog_Enable(1);  // as "/L" leaves it
    ::testing::internal::CaptureStderr();
    ASSERT_EQ(game_Init(), 1);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(file_GetPackSlot(0), nullptr);
    EXPECT_NE(text_ErrTable, nullptr);  // what it still holds serves
    // One byte less touches just the entry that reaches the end of the file, hence 1 damaged entry
    // out of the header's count. The size named is that of the file after the cut.
    const std::string line = "demores.pff is damaged: 1 of " + std::to_string(packEntries(whole)) +
                             " entries lies past its end (" + std::to_string(cut) + " bytes)";
    EXPECT_NE(err.find(line + "\n"), std::string::npos) << err;
    // The first and the last match are at the same place. With the check above, which rules out no
    // match, the line appears exactly once.
    EXPECT_EQ(err.find(line), err.rfind(line)) << err;
    const std::string errors = readWholeFile("_errlog.txt");
    // The line must open the log, followed by a dash; the next check allows no second one.
    EXPECT_EQ(errors.rfind(line + " - ", 0), 0u) << errors;
    EXPECT_EQ(errors.find(line), errors.rfind(line)) << errors;
    EXPECT_TRUE(Boxes().empty()) << Boxes()[0];
    game_Shutdown();
}

TEST_F(GameInit, AWholePackSaysNothing) {
    ::testing::internal::CaptureStderr();
    ASSERT_EQ(game_Init(), 1);
    const std::string err = ::testing::internal::GetCapturedStderr();
    // The counterpart to the test above: the damage line must not appear for an intact pack, so
    // the name must be absent from the error output.
    EXPECT_EQ(err.find("demores.pff"), std::string::npos) << err;
    game_Shutdown();
}

// A pack that is there but cannot serve is named with its reason, and
// start-up ends as it does without one.
TEST_F(GameInitNoPack, APackThatCannotServeIsNamedAndNotCalledMissing) {
    // Read from the game's own directory, because this fixture puts no pack in the test's folder.
    const std::string sample = readWholeFile(std::string(KESTREL_GAME_DIR) + "/demores.pff");
    const std::string ending = ". Kestrel cannot start without its resource pack.\n";
    const struct {
        const char* what;
        const char* path;  // where the pack lies
        bool folder;       // a folder of that name, else a file of these bytes
        std::string bytes;
        std::string box;  // after the caption
    } cases[] = {
        {"empty", "demores.pff", false, "",
         "demores.pff is damaged: it is shorter than its header (0 bytes)"},
        {"100 bytes", "demores.pff", false, sample.substr(0, 100),
         "demores.pff is damaged: its table of " + std::to_string(packEntries(sample)) +
             " entries lies past its end (100 bytes)"},
        {"a folder", "demores.pff", true, "", "demores.pff cannot be read: Is a directory"},
        {"empty on the media", "E:/kurvq/demores.pff", false, "",
         "E:\\kurvq\\demores.pff is damaged: it is shorter than its header (0 bytes)"},
    };
    // Names a media folder for all the cases. In the first three it does not exist, so the message
    // is about the pack in the game folder; in the last the game folder has none.
    std::ofstream("assets.cd") << "E:";
    for (const auto& c : cases) {
        // Clears both places, so that a case meets only its own pack. remove_all also takes the
        // folder one case leaves and does nothing when the path is absent.
        std::filesystem::remove_all("demores.pff");
        std::filesystem::remove_all("E:");
        const std::filesystem::path path(c.path);
        if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path());
        if (c.folder) {
            std::filesystem::create_directory(path);
        } else {
            std::ofstream(path, std::ios::binary) << c.bytes;
        }
        // Runs in a child, since start-up exits the process; the parent goes on to the next case.
        // The box text must open the output, directly followed by the common ending.
        EXPECT_EXIT(
            {
                sys_SetMessageBoxHook(nullptr);  // to stderr, where the parent sees it
                game_Init();
            },
            ::testing::ExitedWithCode(255), ::testing::StartsWith(c.box + ending))
            << c.what;
    }
    EXPECT_TRUE(std::filesystem::exists("_audovr.txt"));
}

TEST_F(GameInit, ThePackIsFoundOnTheMedia) {
    std::filesystem::create_directories("E:/kurvq");
    // Moved, not copied, so that the game folder has no pack in the first round.
    std::filesystem::rename("demores.pff", "E:/kurvq/demores.pff");
    std::ofstream("assets.cd") << "E:";
    // Missing from the game folder, then damaged there: the media's serves.
    for (const bool damagedHere : {false, true}) {
        // Creates a file of 0 bytes beside the intact pack on the media. A damaged pack found
        // first must not stop the search.
        if (damagedHere) std::ofstream("demores.pff").flush();
        ASSERT_EQ(game_Init(), 1) << damagedHere;
        EXPECT_NE(file_GetPackSlot(0), nullptr);
        EXPECT_NE(text_GameTable, nullptr);
        game_Shutdown();
        // The second round needs the process as it was at the beginning; the files in the folder
        // stay as they are.
        ResetProcess();
    }
}

TEST_F(GameInit, TheReadFromFoldersSwitchPutsLooseFilesFirst) {
    // Set before game_Init, because start-up is what carries the switch over to the file manager.
    game_Shell.readFromFolders = 1;
    ASSERT_EQ(game_Init(), 1);
    EXPECT_EQ(file_LooseFirst, 1);
    game_Shutdown();
}

TEST_F(GameInit, ALowPageFileWarnsAndStartUpGoesOn) {
    // The file gives 143257 kB available, which is 143257 / 1024 = about 139.9 Mb, just under the
    // 140 Mb of the warning (143360 kB), with no swap.
    std::ofstream("meminfo") << "MemTotal: 1048576 kB\nMemAvailable: 143257 kB\nSwapTotal: 0 kB\n";
    ASSERT_EQ(game_Init(), 1);
    EXPECT_EQ(Boxes(),
              (std::vector<std::string>{
                  "Kestrel Unit|Warning:  Your Windows Virtual Memory swap file is less than the minimum "
                  "recommended size of 140Mb\r\nYou may have to reduce video detail settings in the game "
                  "in order to play the game.\r\nPlease refer to the README.TXT for more information."}));
    game_Shutdown();
}

// One row of the device list test: what the graphics layer is made to do, how many adapters it
// shows, what game_Init must return and which box must appear. A null box means that no box may
// appear.
struct DeviceListCase {
    const char* name;
    bool oldGraphics, noRoot;
    uint32_t adapters;
    int result;
    const char* box;  // the text after the caption, or none
};

// The test library finds this by argument type and prints the case's name in place of the struct's
// bytes.
void PrintTo(const DeviceListCase& c, std::ostream* os) { *os << c.name; }

class DeviceList : public GameInit, public ::testing::WithParamInterface<DeviceListCase> {};

TEST_P(DeviceList, ListsAtMostThreeDevicesOrSaysWhyNot) {
    const DeviceListCase& c = GetParam();
    // The failures and the profile are set before game_Init, which builds the device list from
    // them.
    startup_Gfx.oldGraphics = c.oldGraphics;
    startup_Gfx.noRoot = c.noRoot;
    gfx8::gfx8_SetProfileRecord(profile_WithAdapters(c.adapters));
    // Not fatal, so the box and the count are checked for the failing rows too, and the shutdown
    // runs after a failed start-up as well.
    EXPECT_EQ(game_Init(), c.result);
    if (c.box == nullptr) {
        EXPECT_TRUE(Boxes().empty());
    } else {
        EXPECT_EQ(Boxes(), (std::vector<std::string>{std::string("Kestrel - 3D Device|") + c.box}));
    }
    // The list is capped at three: four adapters give min(4, 3) = 3 and one gives 1. A failed
    // start-up must leave the count at 0.
    EXPECT_EQ(game_Shell.deviceCount, c.result ? std::min(static_cast<int32_t>(c.adapters), 3) : 0);
    game_Shutdown();
}

INSTANTIATE_TEST_SUITE_P(
    Devices, DeviceList,
    ::testing::Values(
        DeviceListCase{"OneDevice", false, false, 1, 1, nullptr},
        DeviceListCase{"FourGiveThree", false, false, 4, 1, nullptr},
        DeviceListCase{"NoDevice", false, false, 0, 0, "Kestrel found no 3D device on this computer."},
        DeviceListCase{"OldGraphics", true, false, 1, 0,
                       "The graphics driver is too old for Kestrel. Kestrel needs OpenGL 3.3; please "
                       "install a newer driver for your graphics card."},
        DeviceListCase{"OtherFailure", false, true, 1, 0,
                       "Kestrel could not start a 3D device. Check that your graphics driver supports "
                       "OpenGL 3.3 and that no other program holds the display."}),
    [](const ::testing::TestParamInfo<DeviceListCase>& info) { return std::string(info.param.name); });

TEST_F(GameInit, EachListedDeviceHasItsNameIdentifierAndCaps) {
    // Four adapters for a list of three, so the cap is also in force when the list is built
    // without the rest of start-up.
    gfx8::gfx8_SetProfileRecord(profile_WithAdapters(4));
    ASSERT_EQ(game_InitDeviceList(), 1);
    ASSERT_EQ(game_Shell.deviceCount, 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(std::string(game_Shell.devices[i].name), "Kestrel test device " + std::to_string(i));
        EXPECT_EQ(game_Shell.devices[i].caps.one0, 1u);
        EXPECT_EQ(game_Shell.devices[i].caps.hwTnL, 1u);
        EXPECT_EQ(game_Shell.devices[i].caps.maxTextureWidth, 2048u);
    }
    // The three leading groups are followed by the eight bytes run together, with no dash after
    // the second of them.
    EXPECT_STREQ(game_Shell.devices[1].guidText, "4B455355-0001-0002-0102030405060708");
    EXPECT_STREQ(game_Shell.devices[2].guidText, "4B455356-0001-0002-0102030405060708");
}

TEST_F(GameInit, TheVideoTestRunsWhenAskedOrWhenTheDeviceChanged) {
    // First half: the test is asked for and passes. The second half has a changed device and a
    // test that fails.
    game_Shell.videoTest = 1;
    ASSERT_EQ(game_Init(), 1);
    std::vector<std::string> calls = fakeCalls();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "fe_VideoTest"), calls.end());
    // Asked for, the device comparison is not needed.
    EXPECT_EQ(std::find(calls.begin(), calls.end(), "fe_VidtestMatchDevice"), calls.end());
    game_Shutdown();

    // The shutdown alone does not give back a fresh process; this clears the switch and the log
    // before the second start-up.
    ResetProcess();
    fe_Fake.vidtestMismatch = 1;
    // A result of 0 stops start-up, so fe_VideoTest must be the last call made before game_Init
    // returns.
    fe_Fake.videoTestResult = 0;
    EXPECT_EQ(game_Init(), 0);
    calls = fakeCalls();
    EXPECT_EQ(calls.back(), "fe_VideoTest");
    game_Shutdown();
}

TEST_F(GameInit, AFailedDisplayModeIsReportedAndStopsStartUp) {
    gfx8::Profile noDepth = gfx8::gfx8_DefaultProfile();
    // With no depth format to choose, the device cannot be created although the adapter itself is
    // listed.
    noDepth.depthFormats.count = 0;
    gfx8::gfx8_SetProfileRecord(noDepth);
    EXPECT_EQ(game_Init(), 0);
    EXPECT_EQ(Boxes(),
              (std::vector<std::string>{
                  "Kestrel - 3D Device|Kestrel could not set up the 3D device at the configured screen "
                  "size. Choose another screen size or 3D device and start Kestrel again."}));
    // The display mode comes after the team names. Had it succeeded, canvas_ResetClip would
    // follow, and then the sound, whose count is checked below.
    EXPECT_EQ(fakeCalls().back(), "server_LoadTeamNames");
    EXPECT_EQ(Ghw::GetDevice(), nullptr);
    EXPECT_NE(readWholeFile("ghw.txt").find("CreateDevice:  device:0   800x600  Z  Fullscreen  32bpp  aa1\n"),
              std::string::npos);
    EXPECT_EQ(sound_FakeCalls.init, 0);
    game_Shutdown();
}

TEST_F(GameInit, DisplayModesGiveTheirSizesAndTheScreenBands) {
    struct Case {
        int32_t mode, width, height;
    };
    // Modes 3 to 10 stand for fixed sizes. The last row has a number outside them, which serves as
    // both width and height: 700 gives 700 by 700.
    const Case cases[] = {{3, 512, 384},   {4, 640, 480},   {5, 800, 600},    {6, 1024, 768}, {7, 1280, 1024},
                          {8, 1600, 1200}, {9, 1920, 1440}, {10, 2048, 1536}, {700, 700, 700}};
    // Two adapters that show every size of the table, with multisampling.
    gfx8::Profile p = gfx8::gfx8_FindProfile("multisample") != nullptr
                          ? *gfx8::gfx8_FindProfile("multisample")
                          : gfx8::gfx8_DefaultProfile();
    p.adapterCount = 2;
    // The second adapter is a copy of the first, so that device 1, chosen below, can show the same
    // modes.
    p.adapters[1] = p.adapters[0];
    for (const Case& c : cases)
        p.modes[p.modeCount++] = {static_cast<uint32_t>(c.width), static_cast<uint32_t>(c.height)};
    gfx8::gfx8_SetProfileRecord(p);
    // Starts the graphics layer directly, without game_Init. The device list stays empty, which is
    // why the state line below says "devices 0", and the settings below have to be made by hand.
    ASSERT_EQ(Ghw::Init(), kGhwOk);
    gamecfg_Config.gamma = 1.0f;
    gamecfg_Config.antialias_mode = 4;
    game_Shell.colourDepth = 32;
    hw3d_deviceno = 1;
    using namespace gfx8::rec;
    for (const Case& c : cases) {
        // Both logs are cleared for each mode, so the expected calls are those of a single mode
        // change.
        fake_ResetLog();
        rec.ClearLog();
        ASSERT_EQ(game_SetDisplayMode(c.mode), 1);
        const std::string size = std::to_string(c.width) + "x" + std::to_string(c.height);
        EXPECT_EQ(fakeCalls(), (std::vector<std::string>{"canvas_ResetClip(" + size + ")"}));
        const uint32_t w = static_cast<uint32_t>(c.width), h = static_cast<uint32_t>(c.height);
        // The leading 1 is the adapter from hw3d_deviceno, and the closing 4 is the anti-aliasing
        // taken from the configuration.
        EXPECT_CALLS_IN_ORDER(
            DeviceCalls(),
            {Op(gfx8::Method::CreateDevice, {1, gfx8::DEVTYPE_HAL, kAny, w, h, gfx8::FMT_A8R8G8B8, 0, 4}),
             RS(gfx8::RS_ALPHAREF, 128), Op(gfx8::Method::SetGammaRamp)});
        EXPECT_EQ(graphics_State(), "root 1 devices 0 device 1 " + size + " clear depth 1");
        EXPECT_EQ(SysMgr.displayWidth, c.width);
        EXPECT_EQ(game_Shell.displayMode, c.mode);
        // The second and third values follow the height and the others are fixed. Mode 4 gives 0,
        // 480, 480, 0, 768, 768, 0, 768.
        const int32_t bands[8] = {0, c.height, c.height, 0, 768, 768, 0, 768};
        EXPECT_EQ(std::vector<int32_t>(game_ScreenBands, game_ScreenBands + 8),
                  std::vector<int32_t>(bands, bands + 8));
    }
    EXPECT_EQ(SysMgr.windowStyle & 0x00C00000u, 0u);
    EXPECT_NE(SysMgr.messageHook, nullptr);
    // "/16" and an anti-aliasing setting of its own win.
    game_Shell.depth16 = 1;
    // The configuration still says 32 bits and 4 samples, so the 16-bit format and the 2 below can
    // come only from these two settings.
    game_Shell.antiAlias = 2;
    rec.ClearLog();
    ASSERT_EQ(game_SetDisplayMode(4), 1);
    EXPECT_CALLS_IN_ORDER(
        DeviceCalls(),
        {Op(gfx8::Method::CreateDevice, {1, gfx8::DEVTYPE_HAL, kAny, 640, 480, gfx8::FMT_R5G6B5, 0, 2})});
}

TEST_F(GameInit, ItemHandlersAreBoundByNameAndTag) {
    // Clears one record more than is used. The zeros also end the names copied below, which are
    // copied without a terminator.
    std::memset(itemdef_Table, 0, sizeof(ItemDef) * 3);
    std::memcpy(itemdef_Table[0].ai_function, "troop", 5);
    // The tag is looked up as a number with its first character in the high byte: b, f, s, t are
    // 62, 66, 73, 74, giving 62667374.
    std::memcpy(itemdef_Table[0].render_function, "bfst", 4);
    // No zero follows the eighth character in this field, so the handler's name has to be taken by
    // the field's length.
    std::memcpy(itemdef_Table[0].move_function, "12345678", 8);  // fills its field
    std::memcpy(itemdef_Table[0].input_function, "pilot", 5);
    // Any address that is not null will do here. The two pointers are only compared, to show that
    // binding a record without a render name clears what was there.
    itemdef_Table[1].draw = reinterpret_cast<TagDrawFn>(&game_BindItemHandlers);
    itemdef_Table[1].preDraw = reinterpret_cast<TagPreDrawFn>(&game_BindItemHandlers);
    itemdef_Count = 2;
    game_BindItemHandlers();
    // Record 0 is bound whole before record 1. The empty names of record 1 are passed on as
    // "Null", except for the render name, for which no tag is looked up.
    EXPECT_EQ(fakeCalls(),
              (std::vector<std::string>{"objclass_BindHandlers(troop)", "objclass_FindByTag(62667374)",
                                        "ctrlcode_BindHandlers(12345678)", "item_BindPilotHandlers(pilot)",
                                        "objclass_BindHandlers(Null)", "ctrlcode_BindHandlers(Null)",
                                        "item_BindPilotHandlers(Null)"}));
    EXPECT_NE(itemdef_Table[0].draw, nullptr);
    EXPECT_NE(itemdef_Table[0].preDraw, nullptr);
    EXPECT_EQ(itemdef_Table[1].draw, nullptr);
    EXPECT_EQ(itemdef_Table[1].preDraw, nullptr);
}

TEST_F(GameInit, HooksForTheWindowAndTheDump) {
    // Set to 0 first, so that the 2 afterwards is known to come from the hook.
    mission_EndStatus = 0;
    game_OnWindowDestroyed();
    EXPECT_EQ(mission_EndStatus, 2);
    game_OnDumpSaved();
    EXPECT_EQ(Boxes(), (std::vector<std::string>{"Program Error|SYSDUMP.TXT saved"}));
}
