// The mission load's steps 1 to 23: lists and streams reset, the particle
// definitions, the mission file and its names, the terrain and the sun,
// the AI nodes, the model manager, the object binding, sounds, music and
// the weapon definitions.
#include <cstdio>
#include <cstring>

#include "ai/ai.h"
#include "combat/ammo.h"
#include "combat/combat.h"
#include "combat/item.h"
#include "combat/player.h"
#include "combat/weapon_types.h"
#include "frontend/frontend.h"
#include "gfx/face.h"
#include "gfx/gfx_device_objects.h"
#include "gfx/glib2/ghw.h"
#include "gfx/gsys.h"
#include "gfx/model_manager.h"
#include "hud/canvas.h"
#include "hud/hud.h"
#include "mission/demo.h"
#include "mission/loading.h"
#include "mission/mission.h"
#include "mission/mission_load_local.h"
#include "mission/mission_passes.h"
#include "particles/particles.h"
#include "particles/ptl_load.h"
#include "render/render.h"
#include "runtime/errlog.h"
#include "runtime/file.h"
#include "runtime/game/game.h"
#include "runtime/game/gameloop.h"
#include "runtime/game/input_cmd.h"
#include "runtime/game/msgline.h"
#include "runtime/game/replay.h"
#include "runtime/game/state_runner.h"
#include "runtime/key_state.h"
#include "runtime/math_fixed.h"
#include "runtime/mem.h"
#include "runtime/sys.h"
#include "runtime/sys_mouse.h"
#include "runtime/text.h"
#include "session/mission_stats.h"
#include "session/session.h"
#include "sound/music.h"
#include "sound/sndtrig_game.h"
#include "terrain/polytrn_config.h"
#include "terrain/polytrn_life.h"
#include "world/animmap.h"
#include "world/bms.h"

namespace {

// Runs the early steps of a mission load, each returning kLoadGoOn, or kLoadStop once the load has
// been abandoned or the state switched. Step 9 may replace mission_Name from a pending save, step
// 11 checks that name and reads the mission file, and later steps take header values from
// mission_World. The kind of load decides how much is rebuilt: a restart keeps terrain and weapon
// definitions that other kinds read again. Progress numbers rise from step to step, so a new
// report has to fit between its neighbours.
constexpr uint32_t kEscapeKey = 27;
constexpr int32_t kSceneFarPlane = 1024;
constexpr float kClearDepth = 0.9999389f;  // 0x3F7FFE00
constexpr uint32_t kWaterWordSet = 0x80000000u;
constexpr uint32_t kMusicRestVariable = 7;
constexpr int32_t kMusicRestValue = 100;
constexpr int32_t kSaveMissionField = 8;
constexpr int32_t kSaveMissionFieldSize = 24;
// The header's extras, in bytes not otherwise read by the mission file's
// loader: the two sun values, the music value, the saves byte.
constexpr int32_t kHeaderSun = 188, kHeaderMusic = 196, kHeaderSaves = 200;

int32_t header_I32(const uint8_t* b) {
    // Assembled low byte first, so neither alignment nor the machine's byte order matters: bytes
    // 1, 2, 0, 0 give 513.
    return static_cast<int32_t>(static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 |
                                static_cast<uint32_t>(b[2]) << 16 | static_cast<uint32_t>(b[3]) << 24);
}

// The client's join stage: 1 starts the load over, 2..4 give it up.
int32_t load_JoinStage(int32_t result) {
    if (result == 1) {
        state_Switch(&gameloop_State);
        return kLoadStop;
    }
    if (result >= 2 && result <= 4) {
        mission_AbandonLoad("the host refused the join");
        return kLoadStop;
    }
    // Any other result, zero included, lets the load continue.
    return kLoadGoOn;
}

// The mission string table, released before the next one is loaded.
void load_StringTable() {
    if (text_MissionTable != nullptr) {
        mem_FreeMem(text_MissionTable);
        text_MissionTable = nullptr;
    }
    char name[kMissionNameSize];
    // A mission without a table of its own gets the default name here, so the load below always
    // has a name to try.
    mission_StringTableName(mission_Name, name);
    text_MissionTable = text_LoadTable(name, kMissionStringModule);
}

}  // namespace

void load_Progress(int32_t step) {
    // Without a picture this does nothing, so a step can report progress without checking for one.
    if (loadscreen_Image != nullptr) loading_SetProgress(step);
}

void load_Pump() { sys_PumpMessages(); }
void load_PumpNetwork() { server_PumpNetwork(); }
void load_PumpAndFlush() {
    server_PumpNetwork();
    client_FlushSends();
}

int32_t load_Escaped() {
    // Only the low byte is compared, so higher bits in the key word do not hide an Escape.
    if ((key_GetNext() & 0xFF) != kEscapeKey) return 0;
    mission_AbandonLoad("Escape");
    return 1;
}

uint32_t load_FreeHeap() {
    uint32_t count = 0, total = 0, gaps = 0;
    mem_GetStats(&count, &total, &gaps);
    // Held at zero because the subtraction is unsigned: a size of 100 with 120 in use would
    // otherwise wrap to nearly 4 billion.
    return mem_MainHeap.size > total ? mem_MainHeap.size - total : 0;
}

MissionHeaderExtras load_HeaderExtras() {
    // Reads the header in mission_World, so it has to be filled first; step 11 calls
    // mission_CheckBms before it places the sun on every path.
    const uint8_t* b = mission_World.header.bytes;
    return MissionHeaderExtras{{header_I32(b + kHeaderSun), header_I32(b + kHeaderSun + 4)},
                               header_I32(b + kHeaderMusic),
                               b[kHeaderSaves]};
}

int32_t load_Step1(const MissionLoad*) {
    client_FreeLists();
    server_ResetMissionLists();
    Ghw::Log("<BREAK>");
    Ghw::Log("Zeziza_Duzid()\n");
    load_Pump();
    sys_CenterCursor();
    Ghw::SetDeviceCallbacks(gfx_ReleaseDeviceObjects, gfx_RestoreDeviceObjects);
    loadscreen_NoReload = 0;
    return kLoadGoOn;
}

int32_t load_Step2(const MissionLoad*) {
    server_SetMissionRunning(0);
    load_PumpNetwork();
    // Constant seeds start these three streams from the same point at every load, so a draw added
    // or removed after this step shifts all later values of its stream.
    math_SeedRandom1(kLoadSeedStream1);
    math_SeedRandom2(kLoadSeedStream2);
    math_SeedRandom4(kLoadSeedStream4);
    canvas_ResetClip(&canvas_Main);
    // A zero setting leaves the device mask as it was rather than clearing it.
    if (mission_LoadSettings.inputDevices != 0) input_DeviceMask = kInputDevicesAll;
    return kLoadGoOn;
}

int32_t load_Step3(const MissionLoad*) {
    plrsave_BuildMpDescription();
    hud_SetFriendlyTagMode(1);
    gsys_SetCapsMask(mission_FeatureMask(gamecfg_Config.disable_shaders));
    gsys_ResetScene(kSceneFarPlane);
    load_Pump();
    loading_LoadPicture();
    return kLoadGoOn;
}

int32_t load_Step4(const MissionLoad*) {
    loading_Begin();
    score_ResetRecord();
    client_SizeHostPlayerList();
    return kLoadGoOn;
}

int32_t load_Step5(const MissionLoad*) {
    load_Progress(1);
    return kLoadGoOn;
}

int32_t load_Step6(const MissionLoad*) {
    particle_LoadDefinitions(game_Shell.defReadKey);
    load_Progress(2);
    particle_LoadStockEffects();
    // Debris effects are looked up through particle_FindEffect, so both the definitions and the
    // stock effects have to be loaded before the items resolve theirs.
    item_ResolveDebrisEffects(particle_FindEffect);
    load_Progress(3);
    particle_BuildTexturePages();
    load_Progress(4);
    return kLoadGoOn;
}

// The global condition bits start as the start record keeps them, which a
// demo header records: those a won mission carried over a restart, a played
// demo's own, else none.
int32_t load_Step7(const MissionLoad* load) {
    score_ClearMissionStats();
    // The restart test comes first, so a restart takes the carried switches even during playback.
    // Playback without a restart leaves the record untouched, which keeps the bits the demo
    // supplied.
    if (load->kind == kLoadRestart)
        mission_StartRecord.keptConditionBits = plr_CarriedSwitches;
    else if (!demo_PlaybackActive)
        mission_StartRecord.keptConditionBits = 0;
    mission_SwitchBits = mission_StartRecord.keptConditionBits;
    return kLoadGoOn;
}

int32_t load_Step8(const MissionLoad*) {
    msg_ClearAll();
    return kLoadGoOn;
}

int32_t load_Step9(const MissionLoad*) {
    mp_MissionOver = 0;
    // An empty name means no save is waiting, and mission_Name stays as it was set before the
    // load.
    if (save_PendingLoad[0] == '\0') return kLoadGoOn;
    uint8_t header[kSaveHeaderSize] = {};
    if (save_ReadTaggedFile(save_PendingLoad, header)) {
        // The mission's name lies inside its own field; beyond it is the
        // slot text.
        char name[kMissionNameSize];
        // The field covers header bytes 8 to 31, so a name has at most 23 characters before its
        // terminator. One that runs on into the slot text is refused.
        if (!mission_TakeOutsideName(reinterpret_cast<const char*>(header + kSaveMissionField),
                                     kSaveMissionFieldSize, name)) {
            mission_AbandonLoad("the saved game names no mission of the game folder");
            return kLoadStop;
        }
        std::memcpy(mission_Name, name, sizeof mission_Name);
    }
    save_LoadPending = 1;
    return kLoadGoOn;
}

int32_t load_Step10(const MissionLoad*) {
    // Step 11 sets a countdown only on its path for a full load by a host or single player; a
    // restart or a client keeps this -1 instead of an earlier mission's value.
    mission_Countdown = -1;
    load_PumpNetwork();
    return kLoadGoOn;
}

void load_PlaceSun(int32_t timeOfDay) {
    const MissionHeaderExtras extras = load_HeaderExtras();
    // Settings outside 0 to 2 leave the sun where it is.
    if (timeOfDay == 0) weather_SetSun(extras.sun[0], extras.sun[1]);
    else if (timeOfDay == 1) weather_SetSun(0, 0);
    else if (timeOfDay == 2) weather_SetRandomSun();
}

void load_Terrain(const MissionLoad* load) {
    // A restart puts the loaded level back to its start without reading the terrain file again or
    // reporting steps 10 and 25.
    if (load->kind == kLoadRestart) {
        polytrn_RestartLevel();
        return;
    }
    load_Progress(10);
    const BmsHeader& h = mission_World.header;
    polytrn_ReadTerrainFile(h.terrain, h.environment, h.tileStrip);
    uint32_t water = 0;
    if ((h.flags & BMS_WATER) != 0) {
        // The level is read as signed 16 bits, negated and moved up 15 bits, with the top bit
        // replaced by the marker for water. A stored -2 becomes 2, then 0x10000, and the word is
        // 0x80010000. Level 0 gives 0x80000000, which stays distinct from the plain 0 of a mission
        // without water.
        const int32_t level = -static_cast<int32_t>(static_cast<int16_t>(h.waterLevel));
        water = kWaterWordSet | (static_cast<uint32_t>(level) << 15 & ~kWaterWordSet);
    }
    polytrn_LoadLevel(static_cast<int32_t>(water), (h.flags & BMS_LOW_CHANCE) != 0 ? 1 : 0);
    load_Progress(25);
    Ghw::SetClearDepth(kClearDepth);
}

int32_t load_Step11(const MissionLoad* load) {
    // The name may have come from a host, a demo header or a saved game.
    char checked[kMissionNameSize];
    // Only the verdict is used: the calls below go on reading mission_Name, and checked is a
    // scratch buffer for the test.
    if (!mission_TakeOutsideName(mission_Name, kMissionNameSize, checked)) {
        mission_AbandonLoad("no mission file of the game folder to load");
        return kLoadStop;
    }
    if (load->kind == kLoadRestart) {
        // The check comes before the sun and terrain because both read the header in
        // mission_World. The full read waits until the terrain is back in its starting state.
        if (!mission_CheckBms(mission_Name, 0)) mission_LoadFatal(kLoadFatalCheck);
        load_PlaceSun(mission_LoadSettings.timeOfDay);
        load_Terrain(load);
        load_PumpNetwork();
        load_Progress(20);
        if (!mission_LoadBms(mission_Name, 0)) mission_LoadFatal(kLoadFatalReload);
        return kLoadGoOn;
    }
    if (load->role != kRoleClient) {
        // Cached weapons are cleared for a single player only, and only when the settings do not
        // ask to keep them.
        if (load->role == kRoleSingle && !mission_LoadSettings.cachedWeapons) server_ClearCachePlayerWeapons();
        load_Progress(5);
        load_StringTable();
        if (!mission_CheckBms(mission_Name, 0)) mission_LoadFatal(kLoadFatalCheck);
        load_PumpNetwork();
        load_Terrain(load);
        load_PumpNetwork();
        load_PlaceSun(mission_LoadSettings.timeOfDay);
        load_Progress(20);
        // A failed read is a critical error: step 37 shows it and leaves.
        if (!mission_LoadBms(mission_Name, 0))
            game_AddCriticalError(2, mission_LoadFatalText(kLoadFatalReload), mission_Name);
        // The helper returns -1 outside multiplayer, for game type 2 and for a limit of zero or
        // less, so this line needs no test of its own.
        mission_Countdown = mission_StartCountdown(mp_IsMultiplayer, mp_GameType, mp_TimeLimit);
        load_PumpNetwork();
        return kLoadGoOn;
    }
    load_Progress(5);
    // A client's load is interleaved with the join: stage 3 precedes the file check, and stage 5
    // follows the terrain. Either can end the load, so work placed after one must not be assumed
    // to have run.
    if (load_JoinStage(client_EnterStage3()) != kLoadGoOn) return kLoadStop;
    if (!mission_CheckBms(mission_Name, 0)) mission_LoadFatal(kLoadFatalCheck);
    load_Terrain(load);
    load_Progress(20);
    if (load_JoinStage(client_EnterStage5()) != kLoadGoOn) return kLoadStop;
    // Zero selects the sun values of the mission header, so a client's own time-of-day setting has
    // no effect here.
    load_PlaceSun(0);
    load_StringTable();
    return kLoadGoOn;
}

int32_t load_Step14(const MissionLoad*) {
    const char* title = text_GetMission("info", "title");
    char line[256];
    const auto& names = mission_StartRecord.logNames;
    // The two names are bounded by their field sizes, so a field filled to its last byte without a
    // terminator is not read past its end. A line that is too long is cut at 255 characters.
    std::snprintf(line, sizeof line, "Mission:\"%s\" - \"%.*s\" - \"%.*s\" - \"%s\"\n", mission_Name,
                  static_cast<int>(strnlen(names[0], sizeof names[0])), names[0],
                  static_cast<int>(strnlen(names[1], sizeof names[1])), names[1], title);
    Ghw::Log(line);
    return kLoadGoOn;
}

int32_t load_Step15(const MissionLoad*) {
    load_Progress(26);
    ainode_Reset();
    load_Progress(27);
    ainode_LoadForMission();
    load_Progress(28);
    ainode_InitPathSearch();
    load_Progress(29);
    return kLoadGoOn;
}

int32_t load_Step16(const MissionLoad*) {
    const BmsHeader& h = mission_World.header;
    // -1 stands for the value the header does not carry: with BMS_FOG alone the fog level is
    // passed beside -1. With neither flag the call is skipped.
    if ((h.flags & (BMS_FOG | BMS_ENV)) != 0)
        env_SetHeaderValues((h.flags & BMS_FOG) != 0 ? h.fogLevel : -1, (h.flags & BMS_ENV) != 0 ? h.envWord : -1);
    if ((h.flags & BMS_WEATHER) != 0) weather_SetValue(h.weatherKind);
    load_PumpAndFlush();
    return kLoadGoOn;
}

int32_t load_Step17(const MissionLoad* load) {
    load_Progress(30);
    // Only a full load resets the model manager and all faces. Every other kind keeps them and
    // drops just the face instances.
    if (load->kind == kLoadFull) {
        gpm_Reset(mission_FeatureMask(gamecfg_Config.disable_shaders));
        // Texture detail runs opposite to the setting: a setting of 2 is passed on as 0.
        gpm_SetTextureDetail(mission_ModelDetailFor(mission_LoadSettings.detail));
        face_ResetAll();
    } else {
        face_ResetInstances();
    }
    animmap_Init();
    load_Progress(31);
    return kLoadGoOn;
}

int32_t load_Step18(const MissionLoad* load) {
    mission_BindObjectDefinitions(load->kind == kLoadFull ? 1 : 0);
    load_Progress(32);
    return kLoadGoOn;
}

int32_t load_Step19(const MissionLoad*) {
    load_Pump();
    // Messages are pumped first so that a waiting key press can be seen, and Escape ends the load
    // before the sound sets are read.
    if (load_Escaped()) return kLoadStop;
    sound_LoadSoundSets("kuvgame.lwf", "ckuvnew.lwf");
    // Items resolve their sounds against the game bank, so this has to follow the loading of the
    // sound sets.
    item_ResolveSounds(&sound_GameBank);
    return kLoadGoOn;
}

int32_t load_Step20(const MissionLoad*) {
    music_Open("gamemus.SBF", "gamemus.BIN", "kuvmusic");
    music_SetVolume(gamecfg_Config.music_volume);
    music_SetVariable(1, load_HeaderExtras().music);
    // Variable 1 keeps the mission's own value from the line above; 2 to 12 are set to 0 except 7,
    // which gets 100.
    for (uint32_t n = 2; n <= 12; ++n) music_SetVariable(n, n == kMusicRestVariable ? kMusicRestValue : 0);
    return kLoadGoOn;
}

int32_t load_Step21(const MissionLoad* load) {
    // Ammunition and weapon definitions survive a restart, so only the animation objects are reset
    // and progress 33 to 35 is skipped.
    if (load->kind == kLoadRestart) {
        wpn_ResetAnimObjects();
        return kLoadGoOn;
    }
    load_Progress(33);
    ammo_LoadDefs("ammo.def", game_Shell.defReadKey);
    load_Progress(34);
    // The types are initialised before weapon.def is read, since doing it afterwards could undo
    // what the file set.
    wpn_InitTypes();
    wpn_LoadDefs("weapon.def", game_Shell.defReadKey);
    load_Progress(35);
    return kLoadGoOn;
}

int32_t load_Step22(const MissionLoad*) {
    ai_ResetData();
    load_Progress(36);
    mission_LinkObjects();
    load_Progress(37);
    return kLoadGoOn;
}

int32_t load_Step23(const MissionLoad*) {
    char line[48];
    std::snprintf(line, sizeof line, "Weapon Table CRC: %x", wpn_DefaultCrc());
    errlog_Write(line);
    // Failing to load the power-up definitions is only logged; the load goes on.
    if (!powerup_LoadDefs()) errlog_Write("Unable to load powerup.def");
    load_Progress(38);
    if (mp_IsHost) player_LoadClientCharacterModels();
    load_Progress(39);
    return kLoadGoOn;
}
