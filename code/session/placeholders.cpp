// The session's flags until the session code exists: single play with local
// output. The entry points record their calls; the host's punt log only
// counts them. The message writers write what they are given, bounded by
// the buffer, so that the messages the shell queues can be looked at; the
// frame count advances the chat time base.
#include "session/placeholders.h"

#include <algorithm>
#include <cstring>

#include "runtime/game/placeholders.h"
#include "runtime/le32.h"
#include "session/session.h"
#include "world/world.h"

struct ScoreTimer {
    int32_t words[4];
};

int32_t mp_IsMultiplayer = 0;
int32_t mp_IsHost = 1;
int32_t mp_LocalOutput = 1;
int32_t mp_SessionState = 0;
int32_t mp_GameType = 0;
uint32_t mp_SessionRate = 0;
int32_t punt_LogOn = 0;
int32_t score_SaveScores = 0;
int32_t mp_MissionOver = 0;
int32_t client_Verbose = 0;
int32_t client_RestartPending = 0;
int32_t client_MedicCooldown = 0;
uint32_t client_FrameCount = 0;
int32_t server_Countdown = 0;
ScoreTimer score_HostTimer;
uint8_t client_MessageBuffer[kClientMessageBufferSize];
char server_ConsoleBuffer[kServerConsoleSize];
SessionPlaceholderCalls session_PlaceholderCalls;
SessionPlaceholderSetup session_Placeholder;

void session_ResetPlaceholder() {
    session_Placeholder = SessionPlaceholderSetup{};
    session_PlaceholderCalls = SessionPlaceholderCalls{};
    mp_IsMultiplayer = 0;
    mp_IsHost = 1;
    mp_LocalOutput = 1;
    mp_SessionState = 0;
    mp_GameType = 0;
    mp_SessionRate = 0;
    mp_MissionOver = 0;
    client_Verbose = 0;
    client_RestartPending = 0;
    client_MedicCooldown = 0;
    client_FrameCount = 0;
    server_Countdown = 0;
    score_HostTimer = ScoreTimer{};
    std::memset(client_MessageBuffer, 0, sizeof client_MessageBuffer);
    std::memset(server_ConsoleBuffer, 0, sizeof server_ConsoleBuffer);
}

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

void client_CountFrame() {
    placeholder_Record("client_CountFrame");
    ++client_FrameCount;
}

int32_t server_IsHolding() {
    placeholder_Record("server_IsHolding");
    return session_Placeholder.holding;
}

void client_Frame() { placeholder_Record("client_Frame"); }
void server_Frame() { placeholder_Record("server_Frame"); }

void client_TakeBytesReceived(uint32_t* out) {
    placeholder_Record("client_TakeBytesReceived");
    *out = session_Placeholder.bytesReceived;
    session_Placeholder.bytesReceived = 0;
}

void server_PumpNetwork() { placeholder_Record("server_PumpNetwork"); }
void server_ResetClientsForNextMission() { placeholder_Record("server_ResetClientsForNextMission"); }

void score_ClearTimer(ScoreTimer* record) {
    placeholder_Record("score_ClearTimer");
    *record = ScoreTimer{};
}

void client_QueueMessage(uint32_t id, uint32_t reliable, int32_t resend, uint8_t* buffer, uint32_t length) {
    placeholder_Record("client_QueueMessage(%u,%u,%i,%u)", id, reliable, resend, length);
    SessionPlaceholderCalls& c = session_PlaceholderCalls;
    ++c.messages;
    c.last.id = id;
    c.last.reliable = reliable;
    c.last.resend = resend;
    c.last.length = length < kClientMessageBufferSize ? length : kClientMessageBufferSize;
    std::memcpy(c.last.bytes, buffer, c.last.length);
}

uint32_t net_WriteString(uint8_t* buffer, uint32_t size, const char* text) {
    if (size == 0) return 0;
    const size_t n = std::min<size_t>(std::strlen(text), size - 1);
    std::memcpy(buffer, text, n);
    buffer[n] = 0;
    return static_cast<uint32_t>(n + 1);
}

uint32_t net_WriteU16(uint8_t* buffer, uint32_t size, uint16_t value) {
    if (size < 2) return 0;
    buffer[0] = static_cast<uint8_t>(value);
    buffer[1] = static_cast<uint8_t>(value >> 8);
    return 2;
}

uint32_t net_WriteTagString(uint8_t* buffer, uint32_t size, uint8_t tag, const char* text) {
    if (size < 1) return 0;
    buffer[0] = tag;
    return 1 + net_WriteString(buffer + 1, size - 1, text);
}

uint32_t client_WriteObjectIndex(uint8_t* buffer, uint32_t size, DCB* object) {
    if (size < 4) return 0;
    le32_Write(buffer, static_cast<uint32_t>(dcb_GetIndex(object)));
    return 4;
}

void client_SendEmote(uint16_t emote) { placeholder_Record("client_SendEmote(%u)", emote); }

int32_t client_SendReceiveToggle(int32_t slot, int32_t column) {
    placeholder_Record("client_SendReceiveToggle(%i,%i)", slot, column);
    return slot;
}

void client_RequestLoadAll(int32_t a, int32_t b, int32_t c) {
    placeholder_Record("client_RequestLoadAll(%i,%i,%i)", a, b, c);
}

void client_CycleOverlayMode() { placeholder_Record("client_CycleOverlayMode"); }

int32_t client_HandleConsoleCommand(const char* line) {
    placeholder_Record("client_HandleConsoleCommand(%s)", line);
    return session_Placeholder.consoleTakes;
}

int32_t client_SendCodedCommand(const char* line) {
    placeholder_Record("client_SendCodedCommand(%s)", line);
    return session_Placeholder.codedTakes;
}

int32_t server_HandleConsoleCommand(char*, const char* line) {
    placeholder_Record("server_HandleConsoleCommand(%s)", line);
    return session_Placeholder.consoleTakes;
}

void server_KickClient(int32_t slot) { placeholder_Record("server_KickClient(%i)", slot); }
void server_BanClientAddress(int32_t slot) { placeholder_Record("server_BanClientAddress(%i)", slot); }
void server_ReportCheckWords() { placeholder_Record("server_ReportCheckWords"); }
void server_ResetGame() { placeholder_Record("server_ResetGame"); }
void server_SetUpdateDelay(int32_t value) { placeholder_Record("server_SetUpdateDelay(%i)", value); }

int32_t server_ToggleLastGame() {
    placeholder_Record("server_ToggleLastGame");
    return session_Placeholder.lastGame ^= 1;
}

int32_t server_ToggleLocked() {
    placeholder_Record("server_ToggleLocked");
    return session_Placeholder.locked ^= 1;
}

void server_TogglePlayerBox() { placeholder_Record("server_TogglePlayerBox"); }
void server_ToggleStatusDetail() { placeholder_Record("server_ToggleStatusDetail"); }
