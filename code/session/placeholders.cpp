// The session's entry points until the session code exists: nothing holds
// the host, no typed line is taken, no message leaves. The frame count
// advances the chat time base; the client's frame runs the local player's
// per-step upkeep while the game runs.
#include "net/net.h"
#include "runtime/game/gameloop.h"
#include "session/session.h"
#include "world/world.h"

int32_t client_GetStartDelayLeft() { return 0; }

void server_WritePuntLog() {}

void score_InitSettings() {}
void score_FreeSettings() {}
void server_Init() {}
void client_ResetSession() {}
void server_LoadTeamNames() {}
void server_WriteBanFile() {}
void punt_Write(int32_t, const char*, const char*) {}

void client_CountFrame() { ++client_FrameCount; }

int32_t server_IsHolding() { return 0; }

void client_Frame() {
    if (game_Paused == 0) player_StepHousekeeping();
}
void server_Frame() {}

void client_TakeBytesReceived(uint32_t* out) { *out = 0; }

void server_PumpNetwork() {}
void server_ResetClientsForNextMission() {}

void score_ClearTimer(ScoreTimer* record) { *record = ScoreTimer{}; }


void client_SendEmote(uint16_t) {}

int32_t client_SendReceiveToggle(int32_t slot, int32_t) { return slot; }

void client_RequestLoadAll(int32_t, int32_t, int32_t) {}

void client_CycleOverlayMode() {}

int32_t client_HandleConsoleCommand(const char*) { return 0; }

int32_t client_SendCodedCommand(const char*) { return 0; }

int32_t server_HandleConsoleCommand(char*, const char*) { return 0; }

void server_KickClient(int32_t) {}
void server_BanClientAddress(int32_t) {}
void server_ReportCheckWords() {}
void server_ResetGame() {}
void server_SetUpdateDelay(int32_t) {}

// Connection lifetime: the host's toggles as they stand.
static int32_t s_lastGame = 0;
static int32_t s_locked = 0;

int32_t server_ToggleLastGame() { return s_lastGame ^= 1; }

int32_t server_ToggleLocked() { return s_locked ^= 1; }

void server_ResetToggles() { s_lastGame = s_locked = 0; }

void server_TogglePlayerBox() {}
void server_ToggleStatusDetail() {}

// Only the host's own client has a record.
ClientRecord* server_FindClientRecord(uint32_t playerId) {
    static ClientRecord own;
    if (playerId != transportLocalPlayerId) return nullptr;
    own.playerId = playerId;
    return &own;
}

// Only the host's own record (slot 0) is in use.
ClientRecord* server_GetClientSlot(int32_t slot) {
    return slot == 0 ? server_FindClientRecord(transportLocalPlayerId) : nullptr;
}

// No client has a player object yet: every weapon set is the local player's.
ClientRecord* server_FindClientByObject(const DCB*) { return nullptr; }
WeaponSlot* server_GetClientWeaponSlots(const DCB*) { return nullptr; }

void mp_RequestCapture(DCB*, int32_t, DCB*) {}
