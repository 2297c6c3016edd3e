// Missions, scripts and cinematics: what the program shell sets for them and
// calls of them.
#pragma once

#include <cstdint>

struct Canvas;
struct DCB;
struct GImage;
namespace gfx8 {
struct Matrix;
}

// "/LOADBAR": the loading screen shows its progress as a number.
extern int32_t loadscreen_BarOn;
// Redraws the loading screen at its current progress step.
void loading_Tick();
// The mission script: loaded and compiled at the mission's start, run when
// due each game step, freed at its end.
void wac_Load();
void wac_Tick();
void wac_Unload();
// The script's "ssnuse" for the person of the object id: it mounts the
// nearest free emplaced weapon within reach; 1 when there is no such
// person.
int32_t wac_SsnUse(uint32_t id);
// The mission script's voice wave, moved on once a drawn frame.
void wac_UpdateWave();
// The environment cube's scene: one face's sky, terrain and models drawn
// with the face's view.
void scene_DrawEnvCubeFace(const gfx8::Matrix* view, uint32_t face);

// The standard framed box, with a title on its edge, from (x1, y1) to
// (x2, y2) of the canvas's virtual screen.
void stdbox_Draw(Canvas* canvas, int32_t x1, int32_t y1, int32_t x2, int32_t y2, const char* title,
                 int32_t alpha);

// The "Game Loop" state's enter and draw callbacks: a reset of the mission
// code, then the mission start; the frame's world, HUD and overlays, after
// which it counts the frame in gameloop_DrawnFrames and sets
// gameloop_DrawnSinceStep.
void gameloop_OnEnter();
void game_LoopOnDraw();
// The mission start sequence: 0 a first entry, 1 the in-place reload after a
// restart.
void Zeziza_Duzid(int32_t reload);

// Mission lifetime: the mission start record the front end fills and a
// played demo's header restores: the player's name (16 characters, not
// always terminated), the player's object id (the header's word 16), the
// character slot (word 20), the helicopter control option, the two further
// names the load writes to its log (not always terminated), and the header's
// last two words: the global condition bits kept over a restart and a
// further word.
constexpr int32_t kStartPlayerNameSize = 16;
constexpr int32_t kStartLogNameSize = 32;
struct MissionStartRecord {
    char playerName[kStartPlayerNameSize];
    char logNames[2][kStartLogNameSize];
    uint32_t playerObjectId;
    int32_t characterSlot;
    int32_t heliControlOption;
    uint32_t keptConditionBits;
    uint32_t furtherWord;
};
extern MissionStartRecord mission_StartRecord;

// The running mission: its file name ("m01.bms"); the result word (in single
// play 1 won, 2 lost, 0 neutral); the switch bits that mission actions set
// and conditions test.
constexpr int32_t kMissionNameSize = 36;
extern char mission_Name[kMissionNameSize];
extern int32_t mission_Result;
extern uint32_t mission_SwitchBits;
// The events flagged for the mission's end (the mission's events in
// mission/events.h, its dialogs in mission/dlg.h).
void mission_RunEndEvents();
// Cinematic events deleted, and the cinematics' image released.
void cine_ClearEvents();
// One cinematic step: an active cinematic's clock advanced, its events run.
void cine_Frame();
void cine_ReleaseImage();
// The draw frame's cinematic passes: whether one plays; its views prepared
// and its world drawn in place of the game's view; its overlay pass.
int32_t cine_IsPlaying();
void cine_PreDraw();
void cine_DrawWorld();
void cine_DrawOverlay();
// The reload screen while a mission is torn down, unless the mission load
// asked for none; the loading screen's image, none when there is none.
extern int32_t loadscreen_NoReload;
extern GImage* loadscreen_Image;
void loading_ShowReloadPicture();

// Saved games: saving (slot -1 the next free one), a ".bmx" name (at most 31
// characters) to load at the next mission (re)load, and every "*.bmx" file
// of the game folder deleted.
constexpr int32_t kSaveNameSize = 32;
void save_SaveGame(int32_t slot, const char* text);
void save_RequestLoad(const char* fileName);
void save_DeleteAll();
// The restart's deletion of the saved games, and nothing else: regular
// "*.bmx" files of the game folder, the extension matched ignoring case.
void save_DeleteGameFiles();
// The same, except the file of that name (none or "": every one goes).
void save_DeleteGameFilesExcept(const char* keep);
// The next screenshot file.
void game_SaveScreenshot();
// Opens or closes the command map (cmap_Open).
void cmap_Toggle();

// The game's end state (4: the mission has ended) and whether a savegame
// load is pending or the mission comes from a savegame.
constexpr int32_t kMissionEndStateEnded = 4;
extern int32_t mission_EndState;
extern int32_t save_LoadPending;

// The mission's events, triggers and actions freed and their state cleared
// (the world reset).
void mission_ResetEvents();
// Reads the mission file's events, triggers and actions from the stream,
// which stands at the start of the events part.
struct BmsStream;
void mission_LoadEvents(BmsStream* stream);

// The mission load's calls of the cinematics, saved games and scripts not
// built yet: the cinematic render target, the mission's cinematic file, the
// clock set to -1 and a skip to the end; a saved game's 948-byte header
// (1 read) and a pending load failure shown; the mission's start events.
constexpr int32_t kSaveHeaderSize = 948;
void cine_CreateRenderTarget(int32_t width, int32_t height);
void cine_LoadMissionCin();
void cine_ResetClock();
void cine_Skip();
int32_t save_ReadTaggedFile(const char* fileName, uint8_t* header);
void save_ShowLoadFailure();
void mission_RunStartEvents();
