// The session's flags until the session code exists: single play. The
// entry points record their calls; the host's punt log only counts them.
#include "session/placeholders.h"

#include "runtime/placeholders.h"
#include "session/session.h"

int32_t mp_IsMultiplayer = 0;
int32_t mp_IsHost = 1;
int32_t punt_LogOn = 0;
int32_t score_SaveScores = 0;
int32_t mp_MissionOver = 0;
uint32_t client_FrameCount = 0;
SessionPlaceholderCalls session_PlaceholderCalls;
SessionPlaceholderSetup session_Placeholder;

int32_t client_GetStartDelayLeft() { return session_Placeholder.startDelayLeft; }

void server_WritePuntLog() { ++session_PlaceholderCalls.writePuntLog; }

void score_InitSettings() { placeholder_Record("score_InitSettings"); }
void score_FreeSettings() { placeholder_Record("score_FreeSettings"); }
void server_Init() { placeholder_Record("server_Init"); }
void client_ResetSession() { placeholder_Record("client_ResetSession"); }
void server_LoadTeamNames() { placeholder_Record("server_LoadTeamNames"); }
void server_WriteBanFile() { placeholder_Record("server_WriteBanFile"); }
void punt_Write(int32_t client, const char* tag, const char*) {
    placeholder_Record("punt_Write(%i,%s)", client, tag);
}
