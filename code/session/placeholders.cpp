// Until the session code exists its entry points do the least they can.
// Nothing holds the host, no typed line is taken, no message leaves and no
// client has a player object.
#include "mission/events.h"
#include "session/session.h"
#include "world/group.h"

int32_t client_GetStartDelayLeft() { return 0; }

void server_WritePuntLog() {}

void score_InitSettings() {}
void score_FreeSettings() {}
void server_Init() {}
void client_ResetSession() {}
void server_LoadTeamNames() {}
void server_WriteBanFile() {}
void punt_Write(int32_t, const char*, const char*) {}

int32_t server_IsHolding() { return 0; }

// The host's server frame does the mission's share of it: every group's
// live members recounted, and a quarter of the events every 16th frame.
void server_Frame() {
    mission_RecountGroupLive();
    if (++server_EventFrames <= kServerEventFrames) return;
    if (mp_IsMultiplayer && server_Countdown != 0) return;
    mission_RunEventsQuarter();
    server_EventFrames = 0;
}

void client_TakeBytesReceived(uint32_t* out) { *out = 0; }

void server_PumpNetwork() {}
void server_ResetClientsForNextMission() {}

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

void server_TogglePlayerBox() {}
void server_ToggleStatusDetail() {}

// No client has a player object yet: every weapon set is the local player's.
ClientRecord* server_FindClientByObject(const DCB*) { return nullptr; }
WeaponSlot* server_GetClientWeaponSlots(const DCB*) { return nullptr; }

void mp_RequestCapture(DCB*, int32_t, DCB*) {}
