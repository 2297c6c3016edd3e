// Multiplayer sessions: the flags the program shell reads and the client
// and host operations it calls.
#pragma once

#include <cstdint>

#include "net/net_msg.h"

struct DCB;
struct LaunchPose;
struct WeaponSet;
struct WeaponSlot;

extern int32_t mp_IsMultiplayer;  // 1 in a multiplayer game
extern int32_t mp_IsHost;         // 1 on the host, and in single play (its own host)
extern int32_t mp_LocalOutput;    // 0 only on a dedicated host (no sound, no player view)
// The game option word: 0x200 team damage off, 0x2000 bullet spread in a
// multiplayer game, 0x4000 in single player; the local client number (0 on
// the host and in single player).
extern uint32_t mp_GameOptions;
extern uint8_t mp_LocalClient;
constexpr uint32_t kGameOptionNoTeamDamage = 0x200;
// The host's status screen, drawn in place of the game's view.
void server_DrawStatusScreen();
// The per-player statistics page over a participant's view.
void client_DrawPlayerStats();
extern int32_t mp_SessionState;   // the session state word
extern int32_t mp_GameType;       // 2 is the cooperative game
extern uint32_t mp_SessionRate;   // the rate word: resends wait 310000 / (1000 x rate)
extern int32_t punt_LogOn;        // "/PUNT.TXT": punts are logged to "_PUNT.TXT"
extern int32_t score_SaveScores;  // "/S": save-scores mode
extern int32_t mp_MissionOver;    // set by the client when the host's results arrive
extern int32_t client_Verbose;    // detailed messages
extern int32_t client_RestartPending;
extern int32_t client_MedicCooldown;  // frames until the next medic request
// The always-running count of client_CountFrame: the chat time base.
extern uint32_t client_FrameCount;
// The host's countdown that the game loop lowers while nothing holds it.
extern int32_t server_Countdown;

// The host's client records (slot 0 is the host's own) and the client's
// receive flags, one per player slot.
constexpr int32_t kSessionClientRecords = 17;
constexpr int32_t kClientReceiveSlots = 64;

// The client frame's words that its link steps keep: bytes received from
// the host since the game loop last asked, the tick counts of the last send
// and of the last datagram taken in order, the request that the next frame
// sends, and the transport's report that the session is lost.
extern uint32_t client_BytesReceived;
extern uint32_t client_LastSendTime;
extern uint32_t client_LastReceiptTime;
extern int32_t client_SendNextFrame;
extern int32_t client_SessionLost;

// The host's record of one client (slot 0 is its own client); the host's
// client records fill it in.
struct ClientRecord {
    uint32_t playerId;
    WeaponSet* weapons;  // the client's weapon set, none until it has one
    uint32_t flagWord;   // nonzero: the client plays the alternative character
    int32_t character;   // its character slot, 0 none
};
// The record in slot 0..16 while it is in use, none otherwise.
ClientRecord* server_GetClientSlot(int32_t slot);
// The drop request of the local player's current weapon: where it lands,
// its weapon type and the dropped item's definition index; whether the
// client is connected to a game (single play is, to its own host).
struct FixPose;
void client_SendPlayerState(DCB* object, const FixPose* at, int32_t weaponType, int32_t itemType);
int32_t client_IsConnected();
// The record of a player id, none for a player without one.
ClientRecord* server_FindClientRecord(uint32_t playerId);
// On the host: the client record whose player object it is, and that
// record's weapon slot block; none for any other object.
ClientRecord* server_FindClientByObject(const DCB* object);
// Connection lifetime, on the host: how many client records hold a player
// object; kept by whatever gives a record its object. While it is 0 no
// object belongs to a client, and the weapon-set lookups skip the search.
extern int32_t server_ClientObjectCount;
WeaponSlot* server_GetClientWeaponSlots(const DCB* object);

// On the host: a capture request of the object by the team for the person
// who touched its capture zone.
void mp_RequestCapture(DCB* object, int32_t team, DCB* toucher);
// Seconds left of the host's start delay; 0 outside multiplayer.
int32_t client_GetStartDelayLeft();
// A dead player's waits in seconds, 0 when not running: the penalty, the
// respawn point's and the medic's, as the client keeps them (mission
// lifetime).
struct ClientRespawnTimers {
    int32_t penalty, pspRespawn, medic;
};
extern ClientRespawnTimers client_RespawnTimers;
int32_t client_GetPenaltyTimer();
int32_t client_GetPspRespawnTimer();
int32_t client_GetMedicTimer();

// The host's score settings, for the whole run.
void score_InitSettings();
void score_FreeSettings();
// The host side and the client's network state, once at start-up.
void server_Init();
void client_ResetSession();
// The team names of the game text table.
void server_LoadTeamNames();
// "banned.txt" from the host's ban table when it has entries (shutdown).
void server_WriteBanFile();
// Appends an entry to "_PUNT.TXT" while the punt log is on; client -1 is none.
void punt_Write(int32_t client, const char* tag, const char* detail);

// Writes every punt record the host holds to "punt.log".
void server_WritePuntLog();

// The frames of a running mission: the client's three frame counts; the
// host's hold test; the client's and the host's per-step work; the bytes
// received from the host since the last call, taken and cleared.
void client_CountFrame();
int32_t server_IsHolding();
void client_Frame();
void server_Frame();
void client_TakeBytesReceived(uint32_t* out);
// The host receives, flushes the client send queues and ticks resends; at
// a mission's end it returns every client to the waiting state.
void server_PumpNetwork();
void server_ResetClientsForNextMission();
// The host's object event: the object's netTime stamped, the event sent.
void server_BroadcastObjectEvent(DCB* object, int32_t event);
// The flag games on the host: the state of a flag object broadcast; the
// canned notice that the carrier took the object; a flag gone back home
// from the old place; a capture scored for the person.
void server_BroadcastSpecialObject(DCB* object);
void server_SendCannedObjectNotice(DCB* object, DCB* carrier);
void mp_AnnounceFlagReturn(DCB* person, DCB* flag, int32_t x, int32_t y, int32_t z);
void mp_ScoreFlagCapture(DCB* person, DCB* flag);
// The host's broadcast of an object's changed state.
void server_BroadcastObjectState(DCB* object);
// One player of a multiplayer game: its number, team and person.
struct MpPlayerRecord {
    int32_t playerNumber;
    int32_t team;
    DCB* person;
};
// A player's new person placed: at the object the spawn choice names when
// it is valid, else at its pending respawn pose or a start marker; its
// matrix built, its support found, its motion reset.
void mp_PlaceSpawnedPlayer(MpPlayerRecord* player, int32_t spawnChoice);
// The receive flags of a destroyed player's slot cleared.
void client_ClearReceiveFlags(DCB* object);
// The object of the 0-based block index loses its hit points and, unless it
// is dead already, goes through its death handling.
void client_KillPersonByIndex(int32_t index, int32_t a, int32_t b);
// The host's removal of an object: broadcast, then destroyed here.
void server_RemoveObject(DCB* object);
// The local player's hit points and second status word: on the host its
// object's, on a client the last status message's.
int32_t client_GetLocalHitPoints();
int32_t client_GetLocalSecondGauge();
// The local player's two stance states (prone, crouched) as the host's
// answer to a stance change set them; mission lifetime.
extern int32_t client_StanceStates[2];
// On the host: how many more fire missions it grants (the first argument is
// not used).
void server_SetFireMissionCount(int32_t unused, int32_t count);
// The host's score-timer record, zeroed when a mission is left.
struct ScoreTimer {
    int32_t words[4];
};
extern ScoreTimer score_HostTimer;
void score_ClearTimer(ScoreTimer* record);

// Messages to the host, written into the client's message buffer with the
// writers of net/net_msg.h.
constexpr uint32_t kClientMessageBufferSize = 1024;
extern uint8_t client_MessageBuffer[kClientMessageBufferSize];
void client_QueueMessage(uint32_t id, uint32_t reliable, int32_t resend, uint8_t* buffer, uint32_t length);
// The host's u8 kind and a text: 1 + the text's record.
uint32_t net_WriteTagString(uint8_t* buffer, uint32_t size, uint8_t tag, const char* text);

// What the system commands ask of the client: an emote 1..9, a receive
// toggle of a player slot, the load-all request, the next score overlay
// mode; typed lines it takes ("SERVER ...", "GETPLAYERLIST") and the coded
// commands, each nonzero when it took the line.
void client_SendEmote(uint16_t emote);
// The owner destroyed a scored target: its points (times the factor) and
// its side's count.
void server_AwardTargetScore(DCB* owner, DCB* object, float factor);
void server_CountTargetDestroyed(DCB* owner, DCB* object);
// A shot of the object from the pose: mode 2 of the weapon type index (its
// round_type, the parameter the speed scale), mode 1 of the ammunition index.
void client_SendFiredRound(LaunchPose* pose, DCB* object, int32_t unused, int32_t mode, int32_t index, int32_t parameter);
// The reload notice of the object's slot (category x 18 + rank) to the host.
void client_SendWeaponSelect(DCB* object, int32_t slot);
int32_t client_SendReceiveToggle(int32_t slot, int32_t column);
void client_RequestLoadAll(int32_t a, int32_t b, int32_t c);
void client_CycleOverlayMode();
int32_t client_HandleConsoleCommand(const char* line);
int32_t client_SendCodedCommand(const char* line);

// The host's console and administration: a typed line on a dedicated host
// (nonzero when taken), the punt and the ban of a player slot, the report of
// the clients' check words, the game reset, the update delay (0..100), the
// last-game and game-lock toggles (each returning the new state), the
// player box and the status screen's second display.
constexpr uint32_t kServerConsoleSize = 256;
extern char server_ConsoleBuffer[kServerConsoleSize];
int32_t server_HandleConsoleCommand(char* console, const char* line);
void server_KickClient(int32_t slot);
void server_BanClientAddress(int32_t slot);
void server_ReportCheckWords();
void server_ResetGame();
constexpr int32_t kServerUpdateDelayMax = 100;
void server_SetUpdateDelay(int32_t value);
int32_t server_ToggleLastGame();
int32_t server_ToggleLocked();
// Both toggles off, as at program start.
void server_ResetToggles();
void server_TogglePlayerBox();
void server_ToggleStatusDetail();

// Every session word back to its value at program start, the host's
// toggles too.
void session_Reset();

// The mission load's calls of the session: lists released and reset, the
// host's mission marked running or not, the client's sends flushed, the
// score record, the host's player list sized, the host's weapon cache (its
// own record filled and the cache cleared, every player's cached), the
// client's join stages 3 and 5 (1 start the load again, 2..4 give up, else
// go on), the loadout and mission check sent, the overlay state and the
// pending record cleared, the host's counters, the mission started, its
// units counted, the spawn-marker lists, the load-game request.
void client_FreeLists();
void server_ResetMissionLists();
void server_SetMissionRunning(int32_t running);
void client_FlushSends();
void score_ResetRecord();
void client_SizeHostPlayerList();
void server_ClearCachePlayerWeapons();
int32_t client_EnterStage3();
int32_t client_EnterStage5();
void client_SendMissionLoadout();
void client_ResetOverlayState();
void server_ClearHostCounters();
void client_SendMissionCheck();
void server_StartMission();
// Mission lifetime, on the host: the server frames since the mission's
// events were last stepped; the level start clears it, and each server
// frame past the 15th steps a quarter of the events
// (mission_RunEventsQuarter) and starts it again. In a multiplayer game the
// step waits for the host's pre-game countdown.
extern int32_t server_EventFrames;
constexpr int32_t kServerEventFrames = 15;
// The mission's outcomes: points of win condition n added to the mission
// score; the mission ended with outcome 1 (won), 2 (lost) or 0, unless it
// has ended already (the mission-over flag set).
void score_AddMissionPoints(int32_t condition, int32_t points);
void mission_EndMission(int32_t outcome);
// On the host: a dialog line the host starts, told to the clients
// (message 36: the dialog's name, terminated, and the u16 line index).
void server_SendDialogLine(const char* dialog, int32_t line);
void client_ClearPendingRecord();
void server_CacheAllPlayerWeapons();
void server_CountMissionUnits();
void server_BuildSpawnLists();
void client_RequestLoadGame();
