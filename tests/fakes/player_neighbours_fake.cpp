/*
 * Answers the calls that the local player's commands make into other subsystems. Most are turned
 * into text and appended to one list, so a test can check both arguments and order, while
 * optics_IsActive only answers. The replies come from player_NeighboursFake, which a test sets
 * after resetting it.
 */
#include "fakes/player_neighbours_fake.h"

#include <cstdio>

#include "ai/ai.h"
#include "hud/hud.h"
#include "render/render.h"
#include "session/session.h"
#include "world/dcb.h"
#include "world/obj_motion.h"

PlayerNeighboursFake player_NeighboursFake;

void player_ResetNeighboursFake() { player_NeighboursFake = PlayerNeighboursFake{}; }

namespace {
// All four values are passed whatever the format uses; printf-style functions ignore the surplus.
void record(const char* format, int32_t a, int32_t b = 0, int32_t c = 0, int32_t d = 0) {
    char call[96];
    std::snprintf(call, sizeof call, format, a, b, c, d);
    player_NeighboursFake.calls.emplace_back(call);
}
}  // namespace

void client_QueueMessage(uint32_t id, uint32_t reliable, int32_t resend, uint8_t* buffer, uint32_t length) {
    record("client_QueueMessage(%i,%i,%i,%i)", static_cast<int32_t>(id), static_cast<int32_t>(reliable),
           resend, static_cast<int32_t>(length));
    // Copies the bytes, replacing the previous message, so the caller may reuse its buffer.
    player_NeighboursFake.lastMessage.assign(buffer, buffer + length);
}
int32_t optics_IsActive() { return player_NeighboursFake.opticsActive; }
void seat_SendChange(DCB* rider, DCB* carrier, int32_t mode) {
    record("seat_SendChange(%i,%i,%i)", dcb_GetIndex(rider), dcb_GetIndex(carrier), mode);
}
void seat_ToggleVehicleSeat(DCB* rider) { record("seat_ToggleVehicleSeat(%i)", dcb_GetIndex(rider)); }
int32_t ai_IsObjectAloft(const DCB* object) {
    record("ai_IsObjectAloft(%i)", dcb_GetIndex(object));
    return player_NeighboursFake.aloft;
}
void ai_StartPlayerTeamRoomAttack() { record("ai_StartPlayerTeamRoomAttack", 0); }
void hud_SetDeclutterLevel(int32_t level) { record("hud_SetDeclutterLevel(%i)", level); }
void server_SetFireMissionCount(int32_t unused, int32_t count) {
    record("server_SetFireMissionCount(%i,%i)", unused, count);
}
