// The session's words that the program reads and sets: single play with
// local output.
#include <cstring>

#include "session/mission_stats.h"
#include "session/session.h"

// Process lifetime: the command line's switches.
int32_t punt_LogOn = 0;
int32_t score_SaveScores = 0;

// Connection lifetime: the kind of session, its state, the client's and the
// host's counters and buffers.
int32_t mp_IsMultiplayer = 0;
// This word and mp_LocalOutput start at 1, the rest at 0, so clearing them all to zero would leave
// a program that is neither host nor has local output.
int32_t mp_IsHost = 1;
int32_t mp_LocalOutput = 1;
uint32_t mp_GameOptions = 0;
uint8_t mp_LocalClient = 0;
int32_t mp_SessionState = 0;
int32_t mp_GameType = 0;
uint32_t mp_SessionRate = 0;
int32_t mp_MissionOver = 0;
int32_t client_Verbose = 0;
int32_t client_RestartPending = 0;
int32_t client_MedicCooldown = 0;
ClientRespawnTimers client_RespawnTimers{};
int32_t client_StanceStates[2] = {0, 0};
uint32_t client_FrameCount = 0;
int32_t server_Countdown = 0;
// The count goes on rising while a multiplayer countdown holds the step, so server_Frame runs the
// events on its first call after the countdown reaches 0.
int32_t server_EventFrames = 0;
int32_t server_ClientObjectCount = 0;
uint32_t client_BytesReceived = 0;
uint32_t client_LastSendTime = 0;
uint32_t client_LastReceiptTime = 0;
int32_t client_SendNextFrame = 0;
int32_t client_SessionLost = 0;
ScoreTimer score_HostTimer;
uint8_t client_MessageBuffer[kClientMessageBufferSize];
char server_ConsoleBuffer[kServerConsoleSize];

// Repeats the initial values above by hand: a word added there but not here keeps its old value
// across a reset. The command line's switches are cleared too, so they must be set after this
// call.
void session_Reset() {
    punt_LogOn = 0;
    score_SaveScores = 0;
    mp_IsMultiplayer = 0;
    mp_IsHost = 1;
    server_ClientObjectCount = 0;
    mp_LocalOutput = 1;
    mp_GameOptions = 0;
    mp_LocalClient = 0;
    mp_SessionState = 0;
    mp_GameType = 0;
    mp_SessionRate = 0;
    mp_MissionOver = 0;
    client_Verbose = 0;
    client_RestartPending = 0;
    client_MedicCooldown = 0;
    client_RespawnTimers = ClientRespawnTimers{};
    client_StanceStates[0] = client_StanceStates[1] = 0;
    client_FrameCount = 0;
    server_Countdown = 0;
    server_EventFrames = 0;
    client_BytesReceived = client_LastSendTime = client_LastReceiptTime = 0;
    client_SendNextFrame = client_SessionLost = 0;
    score_HostTimer = ScoreTimer{};
    std::memset(client_MessageBuffer, 0, sizeof client_MessageBuffer);
    std::memset(server_ConsoleBuffer, 0, sizeof server_ConsoleBuffer);
    // The toggles are static to their own source file, so only this call can reach them.
    server_ResetToggles();
    score_ClearMissionStats();
}
