// Multiplayer sessions: the flags the program shell reads.
#pragma once

#include <cstdint>

extern int32_t mp_IsMultiplayer;  // 1 in a multiplayer game
extern int32_t mp_IsHost;         // 1 on the host, and in single play (its own host)
extern int32_t punt_LogOn;        // "/PUNT.TXT": punts are logged to "_PUNT.TXT"
extern int32_t score_SaveScores;  // "/S": save-scores mode
extern int32_t mp_MissionOver;    // set by the client when the host's results arrive
// The always-running count of client_CountFrame: the chat time base.
extern uint32_t client_FrameCount;

// Seconds left of the host's start delay; 0 outside multiplayer.
int32_t client_GetStartDelayLeft();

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
